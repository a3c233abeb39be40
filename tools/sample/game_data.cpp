// The game core's own sample files: the game messages "misc.msg" and the
// splash pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace {

// The game's miscellaneous messages (quit box, help, screenshots, quick
// save and load, main menu).
constexpr const char* kMiscMessages =
    "# Miscellaneous game messages.\n"
    "{0}{}{Are you sure you want to quit?}\n"
    "{1}{}{Yes}\n"
    "{2}{}{No}\n"
    "{3}{}{Screenshot saved.}\n"
    "{4}{}{Quick save done.}\n"
    "{5}{}{Quick load done.}\n"
    "{6}{}{Help is not available.}\n"
    "{7}{}{Press a key to go on.}\n"
    "{8}{}{The screenshot could not be saved.}\n"
    "{9}{}{New game}\n"
    "{10}{}{Load game}\n"
    "{11}{}{Options}\n"
    "{12}{}{Credits}\n"
    "{13}{}{Exit}\n";

// A splash picture: 10 header bytes (not read by the game), a 768-byte
// palette of 6-bit entries, 640 x 480 pixel indices. Picture `n` is a
// diagonal band of palette ramps over a dark ground, shifted by n.
std::vector<uint8_t> splash_picture(int n) {
  const uint8_t header[10] = {'R', 'I', 'X', '3', 0x80, 0x02, 0xE0, 0x01, 0xAF, 0};
  std::vector<uint8_t> out(header, header + 10);
  out.reserve(10 + 768 + 640 * 480);
  for (int i = 0; i < 256; ++i) {
    out.push_back(uint8_t((i * 63) / 255));
    out.push_back(uint8_t(((255 - i) * 40) / 255));
    out.push_back(uint8_t((i * (n + 1) * 7) % 64));
  }
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int band = (x + y + n * 40) % 320;
      out.push_back(band < 160 ? uint8_t(band + 64) : uint8_t(8));
    }
  }
  return out;
}

}  // namespace

SAMPLE_WRITER(game_data, sample::kRankLoose) {
  using namespace sample;
  if (!write_file(root / "text" / "english" / "game" / "misc.msg", std::string_view(kMiscMessages)))
    return false;
  for (int n = 0; n < 2; ++n) {
    if (!write_file(root / "art" / "splash" / ("splash" + std::to_string(n) + ".rix"),
                    splash_picture(n))) {
      return false;
    }
  }
  // Seeds of the comma-list parser's fuzz target: a selector byte, then a
  // data-table line.
  fs::path seeds = seed_dir(root, "strparse");
  if (!write_file(seeds / "ints", std::string_view("010, 20,30, -4,,7"))) return false;
  if (!write_file(seeds / "keys", std::string_view("4min:5,max:9,min:,:3,other"))) return false;
  if (!write_file(seeds / "words", std::string_view("2 Melee, FIRE ,plasma,xray,unknown")))
    return false;
  return true;
}
