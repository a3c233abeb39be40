// Fuzz target: the preferences' block of a saved game. Whatever it holds,
// the values that come out lie in their ranges, and once loaded they save
// as 80 bytes that load and save again byte for byte the same.
#include <cmath>
#include <cstdint>
#include <string>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "scratch.h"
#include "screens/options.h"

namespace {

int load(const char* name) { return fuzzscratch::load_row(name, options_load); }

std::string save(const char* name) { return fuzzscratch::save_row(name, options_save); }

void check_ranges() {
  const Preferences& p = preferences;
  auto in = [](double v, double lo, double hi) { return !std::isnan(v) && v >= lo && v <= hi; };
  if (!in(p.violence_level, 0, 3) || !in(p.combat_speed, 0, 50) || !in(p.master_volume, 0, 32767) ||
      !in(p.speech_volume, 0, 32767) || !in(p.text_base_delay, 1.0, 6.0) ||
      !in(p.brightness, kBrightnessMin, kBrightnessMax) || !in(p.mouse_sensitivity, 1.0, 2.5) ||
      !in(p.player_speedup, 0, 1)) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = config_init(&game_config) == 1;
  if (!ready) return 0;
  if (!fuzzscratch::put("block.sav", data, size)) return 0;
  const int result = load("block.sav");
  if (result == -2) return 0;
  check_ranges();
  const std::string first = save("first.sav");
  if (first.size() != size_t(kOptionsBlockSize)) __builtin_trap();
  if (load("first.sav") != 0) __builtin_trap();
  if (save("second.sav") != first) __builtin_trap();
  return 0;
}
