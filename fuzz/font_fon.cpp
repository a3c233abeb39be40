// Loads arbitrary bytes as "font0.fon", then measures and draws with the
// font when it loads: nothing may read or write outside the font's data or
// the drawing buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/text.h"
#include "scratch.h"

namespace {

std::string font_path;

// The font is found through the file layer's search list, in a folder of
// its own (the working folder stays as it is: the corpus paths may be
// relative to it).
bool setup() {
  const std::string& dir = fuzzscratch::folder();
  if (db_init(dir.c_str(), nullptr, nullptr, 0) != 0) std::abort();
  font_path = std::string(dir) + "/font0.fon";
  text_add_manager(&builtin_font_manager);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setup();
  (void)ready;
  FILE* f = std::fopen(font_path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  if (fon_load(0) != 0) return 0;
  text_set_font(0);

  // Every byte value as text, in a few pieces.
  std::string text;
  for (int c = 1; c < 256; c++) text += char(c);
  const int height = text_height();
  const int width = 300;
  const int pitch = width + 1;
  std::vector<uint8_t> buf(size_t(pitch) * (height + 1) + 1, 0);
  const int flags[] = {0, kTextUnderline, kTextMonospace,
                       kTextShadow | kTextUnderline | kTextMonospace};
  for (int fl : flags) {
    for (size_t at = 0; at < text.size(); at += 40) {
      text_to_buf(buf.data(), text.substr(at, 40).c_str(), width, pitch, fl | 7);
    }
  }
  volatile int sum = text_width(text.c_str()) + text_mono_width(text.c_str()) + text_max() +
                     text_spacing() + text_char_width(65) + text_char_width(-3) + text_size("abc");
  (void)sum;
  return 0;
}
