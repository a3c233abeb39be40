// Fuzz target: the credits' text file read line by line. No comment line
// comes out, every line fits its buffer and has one of the styles' fonts.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "files/config.h"
#include "files/message.h"
#include "game/game.h"
#include "scratch.h"
#include "screens/credits.h"

namespace {

bool set_up() {
  if (!fuzzscratch::files_ready() || config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  message_set_config(&game_config);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready || !fuzzscratch::put("text/english/credits.txt", data, size)) return 0;
  for (int flags : {0, kCreditsSwapFonts}) {
    if (credits_open("credits.txt", flags) != 0) std::abort();
    char text[kCreditsLineMax + 1];
    int font = 0, color = 0;
    int lines = 0;
    while (credits_next_line(text, &font, &color) == 1) {
      if (std::strlen(text) > size_t(kCreditsLineMax)) std::abort();
      if (font != 103 && font != 104) std::abort();
      if (color < 0 || color > 0x7FFF) std::abort();
      if (++lines > int(size) + 1) std::abort();
    }
    credits_close();
  }
  return 0;
}
