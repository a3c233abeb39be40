// The real program on sample sets with one damaged file each in the patch
// folder (which comes before the archives): a new game is started and left.
// Each failure is said, with its file, on standard error and in the debug
// output, and the game goes on (a data file never ends the program).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"
#include "tools/sample/art.h"
#include "tools/sample/maps.h"
#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
  if (bytes.size() > size) bytes.resize(size);
  return bytes;
}

std::vector<uint8_t> sample_bytes(const fs::path& file) {
  std::string text = testsupport::read_file(fs::path(VL_SAMPLE_DIR) / file);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(DamagedData, EachFailureIsSaidWithItsFileAndTheGameGoesOn) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path& data)> damage;
    const char* said;  // on standard error and in the debug output
    int code;
  };
  const Case cases[] = {
      {"a map cut after its squares began",
       [](const fs::path& data) {
         std::vector<uint8_t> map = sample::map_file_bytes(sample::sample_temple());
         return sample::write_file(data / "maps" / "vltemple.map", cut(map, 300));
       },
       "MAP: maps\\VLTEMPLE.MAP cannot be loaded (Error reading squares); no map is loaded.", 0},
      {"an item list without the map's items",
       [](const fs::path& data) {
         return sample::write_file(data / "proto" / "items" / "items.lst",
                                   std::string_view("00000001.pro\r\n"));
       },
       "PROTO: pid 0x00000006 is past the end of the prototype list of proto\\items (line 6 of 1).",
       0},
      {"an item list naming a missing file",
       [](const fs::path& data) {
         std::string lines;
         for (int i = 0; i < 8; ++i) lines += "nothing" + std::to_string(i) + ".pro\r\n";
         return sample::write_file(data / "proto" / "items" / "items.lst", lines);
       },
       "PROTO: proto\\items\\nothing5.pro (pid 0x00000006) cannot be opened.", 0},
      {"a colour table of garbage",
       [](const fs::path& data) {
         std::vector<uint8_t> garbage(768, 0xC8);
         return sample::write_file(data / "color.pal", sample::color_file_bytes(garbage, true));
       },
       "color: color.pal is damaged: 256 of its 256 colours are out of range and show black", 0},
      {"critter art cut short",
       [](const fs::path& data) {
         std::string file = std::string(sample::kSampleCritter) + "aa.frm";
         std::vector<uint8_t> frm =
             sample::frm_file_bytes(sample::sample_art_image("critters", file));
         return sample::write_file(data / "art" / "critters" / file, cut(frm, 100));
       },
       "FRM: art\\critters\\hmwarraa.frm: a frame is short or does not fit the file", 0},
      {"a critter script cut short",
       [](const fs::path& data) {
         return sample::write_file(data / "scripts" / "vlguard.int",
                                   cut(sample_bytes("scripts/vlguard.int"), 40));
       },
       "programLoad: scripts\\vlguard.int is not a valid program: shorter than its header", 0},
  };
  // A new game, some seconds on its map, then the quit box and the menu's
  // exit.
  std::string events = testsupport::key_press(3000, "N") + testsupport::key_press(9000, "F10") +
                       testsupport::key_press(9200, "Return") + testsupport::key_press(9700, "E");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::GameRun game;
    ASSERT_TRUE(c.damage(game.game() / "data"));
    auto result = game.run("", e2e::taking_first_premade(events), "DEBUGACTIVE=screen");
    EXPECT_EQ(result.code, c.code) << result.err;
    EXPECT_NE(result.err.find(std::string(c.said) + "\n"), std::string::npos) << result.err;
    // Said once on standard error, however often the file is tried.
    EXPECT_EQ(testsupport::count_of(result.err, c.said), 1u) << result.err;
    EXPECT_NE(result.out.find(c.said), std::string::npos) << "not in the debug output";
    EXPECT_NE(result.out.find("\nGame Exit\n"), std::string::npos) << "the game did not end";
  }
}
