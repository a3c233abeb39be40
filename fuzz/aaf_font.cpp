// Loads arbitrary bytes as "font0.aaf" and draws every character code with
// it; a file the loader accepts must draw inside the line it declares.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fontmgr.h"
#include "platform/text.h"

namespace {

bool enter_work_dir() {
  char pattern[] = "/tmp/fuzz_aaf_XXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir != nullptr && chdir(dir) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = enter_work_dir();
  if (!ready) return 0;
  FILE* file = fopen("font0.aaf", "wb");
  if (file == nullptr) return 0;
  fwrite(data, 1, size, file);
  fclose(file);

  if (fontmgr_init() == 0) {
    std::string text;
    for (int c = 1; c < 256; ++c) text.push_back(static_cast<char>(c));
    // One line of the declared height, as wide as the text needs (the shadow
    // adds one row and one column).
    int width = aaf_width(text.c_str()) + 1;
    int mono = aaf_mono_width(text.c_str()) + 1;
    if (mono > width) width = mono;
    int height = aaf_height() + 2;
    if (width > 0 && static_cast<long>(width) * height < (64L << 20)) {
      std::vector<uint8_t> buf(static_cast<size_t>(width) * height + 1);
      aaf_text_to_buf(buf.data(), text.c_str(), width - 1, width, 100 | kTextShadow | kTextUnderline);
      aaf_text_to_buf(buf.data(), text.c_str(), width - 1, width, 100 | kTextMonospace);
    }
  }
  fontmgr_exit();
  return 0;
}
