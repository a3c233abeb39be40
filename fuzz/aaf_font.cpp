// Loads arbitrary bytes as "font0.aaf" and draws every character code with
// it: a file the loader accepts must draw inside the line it declares.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/fontmgr.h"
#include "platform/text.h"
#include "scratch.h"

namespace {

std::string font_path;

// The font is found through the file layer's search list, in a folder of
// its own (the working folder stays: corpus paths may be relative to it).
bool setup() {
  const std::string& dir = fuzzscratch::folder();
  if (db_init(dir.c_str(), nullptr, nullptr, 0) != 0) std::abort();
  font_path = std::string(dir) + "/font0.aaf";
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  FILE* file = std::fopen(font_path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  if (fontmgr_init() == 0) {
    std::string text;
    for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
    // One line of the declared height, as wide as the text needs, plus the
    // row and column the shadow adds.
    int width = aaf_width(text.c_str());
    int mono = aaf_mono_width(text.c_str());
    if (mono > width) width = mono;
    width += 1;
    int height = aaf_height() + 2;
    if (width > 0 && static_cast<long>(width) * height < (64L << 20)) {
      std::vector<uint8_t> buf(static_cast<size_t>(width) * height + 1);
      aaf_text_to_buf(buf.data(), text.c_str(), width - 1, width,
                      100 | kTextShadow | kTextUnderline);
      aaf_text_to_buf(buf.data(), text.c_str(), width - 1, width, 100 | kTextMonospace);
    }
  }
  fontmgr_exit();
  return 0;
}
