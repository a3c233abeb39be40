// Seeds of the preferences' fuzz targets: a saved block of values inside
// their ranges and one of values outside them, and a configuration's
// preferences with values in, out of and beside their ranges.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/sample/sample.h"

namespace {

uint32_t bits_of(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

// Thirteen integers, the text delay, four volumes, brightness and mouse.
std::vector<uint8_t> block(const std::vector<int>& ints, float delay,
                           const std::vector<int>& volumes, float brightness, float mouse) {
  std::vector<uint8_t> out;
  for (int v : ints) sample::put_be32(out, uint32_t(v));
  sample::put_be32(out, bits_of(delay));
  for (int v : volumes) sample::put_be32(out, uint32_t(v));
  sample::put_be32(out, bits_of(brightness));
  sample::put_be32(out, bits_of(mouse));
  return out;
}

}  // namespace

SAMPLE_WRITER(options_seeds, sample::kRankLast) {
  const sample::fs::path blocks = sample::seed_dir(root, "options_block");
  if (!sample::write_file(blocks / "inside.bin",
                          block({2, 0, 3, 1, 1, 0, 1, 0, 1, 1, 0, 25, 1}, 4.25f,
                                {100, 32767, 0, 22281}, 1.1f, 2.0f))) {
    return false;
  }
  if (!sample::write_file(blocks / "outside.bin",
                          block({9, -1, 7, 5, 2, 3, 4, 2, 9, -4, 8, 99, 2}, 0.5f,
                                {-7, 40000, 65536, 1}, 3.0f, -1.0f))) {
    return false;
  }
  const char* config =
      "[preferences]\n"
      "game_difficulty=2\nviolence_level=7\ncombat_speed=-5\ntarget_highlight=1\n"
      "text_base_delay=nan\nbrightness=1.1\nmouse_sensitivity=9.0\n"
      "[sound]\nmaster_volume=40000\nmusic_volume=12000\n";
  return sample::write_file(sample::seed_dir(root, "options_config") / "prefs.cfg", config);
}
