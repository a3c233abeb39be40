// Fuzz target: the preferences read from a configuration text. Whatever the
// text holds, the values that come out lie in their ranges, and written back
// and read again they stay the same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "files/config.h"
#include "game/game.h"
#include "scratch.h"
#include "screens/options.h"

namespace {

bool in(double v, double lo, double hi) { return !std::isnan(v) && v >= lo && v <= hi; }

void check_ranges() {
  const Preferences& p = preferences;
  if (!in(p.game_difficulty, 0, 2) || !in(p.violence_level, 0, 3) ||
      !in(p.target_highlight, 0, 2) || !in(p.combat_speed, 0, 50) ||
      !in(p.music_volume, 0, 32767) || !in(p.text_base_delay, 1.0, 6.0) ||
      !in(p.brightness, kBrightnessMin, kBrightnessMax) || !in(p.mouse_sensitivity, 1.0, 2.5)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzscratch::file("prefs.cfg");
  if (!fuzzscratch::put("prefs.cfg", data, size)) return 0;
  static bool initialised = false;
  if (initialised) config_exit(&game_config);
  config_reset_current_section();
  initialised = config_init(&game_config) == 1;
  if (!initialised) return 0;
  config_load(&game_config, path.c_str(), 0);
  preferences_read_config();
  check_ranges();
  const Preferences first = preferences;
  preferences_write_config(0);
  preferences_read_config();
  // The doubles go through their six-digit text form.
  const Preferences& again = preferences;
  if (again.violence_level != first.violence_level || again.combat_speed != first.combat_speed ||
      again.master_volume != first.master_volume ||
      std::fabs(again.brightness - first.brightness) > 1e-6 ||
      std::fabs(again.text_base_delay - first.text_base_delay) > 1e-6) {
    __builtin_trap();
  }
  check_ranges();
  return 0;
}
