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

// The world-map tables in the patches folder, which goes before the
// archive: every hour of the meadow has its encounter ("forced"). With
// `seen_first` every world tile's encounter difficulty is 90 as well, which
// lifts the party's scouting past any roll: it always sees the encounter
// first and is asked whether to enter.
void force_meadow_encounters(const testsupport::GameRun& game, bool seen_first = false) {
  std::string text = testsupport::read_file(game.game() / "data" / "worldmap.txt");
  const std::string from = "uncommon, rare, none, Meadow Roads";
  size_t replaced = 0;
  for (size_t at; (at = text.find(from)) != std::string::npos; ++replaced) {
    text.replace(at, from.size(), "forced, forced, forced, Meadow Roads");
  }
  ASSERT_GT(replaced, 0u);
  if (seen_first) {
    const std::string key = "encounter_difficulty=";
    size_t tiles = 0;
    for (size_t at = 0; (at = text.find(key, at)) != std::string::npos; ++tiles) {
      at += key.size();
      text.replace(at, text.find('\n', at) - at, "90");
    }
    ASSERT_GT(tiles, 0u);
  }
  std::filesystem::create_directories(game.game() / "data" / "data");
  std::ofstream(game.game() / "data" / "data" / "worldmap.txt", std::ios::binary) << text;
}

// A journey from the valley to a point `dx`, `dy` from the party, set out on
// by a click at 9100 ms, then `later` steps.
std::vector<std::pair<int, std::string>> journey(int dx, int dy,
                                                 std::vector<std::pair<int, std::string>> later) {
  std::vector<std::pair<int, std::string>> steps = {
      {9100, "move " + std::to_string(kPartyX + dx) + " " + std::to_string(kPartyY + dy)},
      {9150, "button 1 down"},
      {9200, "button 1 up"}};
  steps.insert(steps.end(), later.begin(), later.end());
  return steps;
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
      game, journey(-110, 140, {{11100, "dump"}, {12900, "dump"}, {13500, "dump"}}),
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u) << game.output();
  const std::string out = game.output();
  EXPECT_NE(out.find("wmSetupCritterObjs: typeIdx: 3, Formation: double_line"), std::string::npos)
      << out;
  EXPECT_TRUE(testsupport::same_pixels(screens[1], screens[2])) << "the herders do not move";
  e2e::expect_screen("encounter_marker", screens[0]);
  e2e::expect_screen("encounter_herders", screens[1]);
}

// Seen first, the encounter asks once the marker has blinked: the box over
// the world map. A short journey south-west, the same way as above, whose
// end lies just past the first check outside the valley's circle: 'N'
// avoids the encounter and the party goes on to stand there, no marker
// shown; 'Y' enters the herders' map.
TEST(Encounter, SeenFirstItAsksWhetherToEnter) {
  struct Case {
    const char* key;
    const char* outcome;
  } cases[] = {{"N", "encounter_avoided"}, {"Y", "encounter_entered"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testsupport::GameRun game;
    ASSERT_NO_FATAL_FAILURE(force_meadow_encounters(game, true));
    ASSERT_NO_FATAL_FAILURE(
        e2e::patch_temple_map_script(game, "  push 0\n  push 0\n  op 0x80E4\n"));
    auto screens = e2e::new_game_screens(
        game, journey(-44, 56, {{12900, "dump"}, {13000, c.key}, {14500, "dump"}}),
        "DEBUGACTIVE=screen");
    ASSERT_EQ(screens.size(), 2u) << game.output();
    EXPECT_NE(game.output().find("Encounter Difficulty Mod: 90"), std::string::npos)
        << game.output();
    e2e::expect_screen("encounter_question", screens[0]);
    e2e::expect_screen(c.outcome, screens[1]);
  }
}
