// Fuzz target: the death screen's subtitle texts (text\<language>\cuts\
// <narration>.TXT), read and split into lines in the sample's first font as
// the death screen splits them. Every line starts inside the text, after
// the one before, and the lines fit the screen above the box's bottom.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/death.h"
#include "game/game.h"
#include "platform/text.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

// The bottom row of the death screen's subtitle box.
constexpr int kBoxBottom = 471;
constexpr int kScreenW = 640;
constexpr int kBoxX = 40;

bool set_up() {
  const fs::path dir = fuzzscratch::folder();
  std::error_code ec;
  fs::copy_file(fs::path(VL_SAMPLE_DIR) / "font0.fon", dir / "font0.fon", ec);
  if (ec) return false;
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  if (db_init(dir.c_str(), nullptr, nullptr, 0) != 0) return false;
  text_add_manager(&builtin_font_manager);
  if (fon_load(0) != 0) return false;
  text_set_font(0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("text/english/cuts/fuzz.TXT", data, size)) {
    return 0;
  }
  char text[kDeathSubtitleSize];
  if (DeathLoadSubtitles("narrator\\fuzz", text) != 0) return 0;
  const size_t length = std::strlen(text);
  if (length >= size_t(kDeathSubtitleSize)) std::abort();
  uint16_t offsets[kDeathMaxLines + 1];
  int count = 0;
  if (DeathSplitLines(text, kDeathSubtitleWidth, offsets, &count) != 0) return 0;
  if (count < 0 || count > kDeathMaxLines) std::abort();
  const int height = text_height();
  const int top = kBoxBottom - count * height;
  if (top < 0) std::abort();  // the box would start above the screen
  std::vector<uint8_t> screen(size_t(kScreenW) * (kBoxBottom + 2), 0);
  for (int i = 0; i < count; ++i) {
    if (offsets[i] > length || (i > 0 && offsets[i] < offsets[i - 1])) std::abort();
    text_to_buf(screen.data() + size_t(top + 1 + i * height) * kScreenW + kBoxX, text + offsets[i],
                kDeathSubtitleWidth, kScreenW, 1);
  }
  return 0;
}
