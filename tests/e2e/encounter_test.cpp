// A random encounter met on the world map in the real program: the party
// sets out across the meadow, the encounter marker shows where it stands,
// and the encounter's map loads with the entry's group placed in its
// formation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

// The party's marker on the screen while the view stands at its start.
constexpr int kPartyX = 173 + 22;
constexpr int kPartyY = 122 + 21;

// Every hour of the meadow has its encounter ("forced"): the world-map
// tables in the patches folder, which goes before the archive.
void force_meadow_encounters(const testsupport::GameRun& game) {
  std::string text = testsupport::read_file(game.game() / "data" / "worldmap.txt");
  const std::string from = "uncommon, rare, none, Meadow Roads";
  size_t replaced = 0;
  for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced) {
    text.replace(at, from.size(), "forced, forced, forced, Meadow Roads");
  }
  ASSERT_GT(replaced, 0u);
  std::filesystem::create_directories(game.game() / "data" / "data");
  std::ofstream(game.game() / "data" / "data" / "worldmap.txt", std::ios::binary) << text;
}

}  // namespace

// Entering the temple opens the world map; a click south-west of the valley
// sets out on foot. The first check outside the valley's circle (1500 ms
// after the one inside it) rolls an encounter: the marker shows in place of
// the party's while it blinks, and then the herders' map loads, two herders
// in their double line from the map's start point (one lying dead), the
// monitor telling of it.
TEST(Encounter, AJourneyAcrossTheMeadowMeetsTheHerders) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(force_meadow_encounters(game));
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, "  push 0\n  push 0\n  op 0x80E4\n"));
  auto screens = e2e::new_game_screens(
      game,
      {{9100, "move " + std::to_string(kPartyX - 110) + " " + std::to_string(kPartyY + 140)},
       {9150, "button 1 down"},
       {9200, "button 1 up"},
       {11100, "dump"},
       {12900, "dump"},
       {13500, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u) << game.output();
  const std::string out = game.output();
  EXPECT_NE(out.find("wmSetupCritterObjs: typeIdx: 3, Formation: double_line"), std::string::npos)
      << out;
  EXPECT_TRUE(testsupport::same_pixels(screens[1], screens[2])) << "the herders do not move";
  e2e::expect_screen("encounter_marker", screens[0]);
  e2e::expect_screen("encounter_herders", screens[1]);
}
