// The world map in the real program: opened as the first map is entered,
// a journey on foot with the date moving and the fog lifting, the town list
// scrolled, edge scrolling at a limit, the valley's town map and the tower
// entered from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

// The game global variable that marks the temple's first entry done.
constexpr int kEnteredOnce = 70;

// The temple's script body that asks for the world map (a jump to map 0) on
// the first entry only; on a later one it runs `later`.
std::string world_map_on_first_entry(const std::string& later = "") {
  const std::string flag = std::to_string(kEnteredOnce);
  return "  push @later\n  push " + flag + "\n  op 0x80C5\n  push 0\n  equal\n  if\n" + "  push " +
         flag + "\n  push 1\n  op 0x80C6\n  push 0\n  push 0\n  op 0x80E4\n" +
         "  push @done\n  jmp\nlater:\n" + later + "done:\n";
}

// Entering the temple for the first time asks for the world map; with
// `towns` the party has heard of Fernwick and the hamlets first, with
// `visited` the valley counts as visited. `first` runs on every entry.
void open_on_entry(const testsupport::GameRun& game, bool towns = false, bool visited = false,
                   const std::string& first = "") {
  std::string body = first;
  if (visited) body += "  push 0\n  push 0\n  push 2\n  op 0x80B2\n";
  if (towns) {
    for (int area : {1, 30, 31, 32, 33, 34, 35, 36, 37, 38}) {
      body += "  push 0\n  push " + std::to_string(area) + "\n  push 1\n  op 0x80B2\n";
    }
  }
  body += world_map_on_first_entry();
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, body));
}

// A click of the left button at a screen position, at ms.
std::vector<std::pair<int, std::string>> click(int ms, int x, int y) {
  return {{ms, "move " + std::to_string(x) + " " + std::to_string(y)},
          {ms + 50, "button 1 down"},
          {ms + 100, "button 1 up"}};
}

std::vector<std::pair<int, std::string>> operator+(
    std::vector<std::pair<int, std::string>> a, const std::vector<std::pair<int, std::string>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The party's marker on the screen while the view stands at its start.
constexpr int kPartyX = 173 + 22;
constexpr int kPartyY = 122 + 21;

}  // namespace

// The world map opens on the party in the valley: the fog lifted around
// it, the date, the dial at morning and the valley alone in the town list.
// A click 40 pixels east sets out on foot: 40 passes of half an hour each
// later the party stands there, the fog lifted along the way, the clock 20
// hours on.
TEST(WorldMap, OpensOnTheValleyAndAJourneyMovesTheDate) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game));
  auto screens = e2e::new_game_screens(
      game,
      std::vector<std::pair<int, std::string>>{{9000, "dump"}} +
          click(9100, kPartyX + 39, kPartyY - 1) +
          std::vector<std::pair<int, std::string>>{{9600, "dump"}, {12500, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u) << game.output();
  e2e::expect_screen("worldmap_open", screens[0]);
  e2e::expect_screen("worldmap_travelling", screens[1]);
  e2e::expect_screen("worldmap_arrived", screens[2]);
}

// Fernwick and nine hamlets heard of: eleven towns by name in the list, the
// last four below its end; the list's down arrow slides it smoothly to its
// end (67 pixels on, the seventh row cut short).
TEST(WorldMap, TheTownListScrollsToItsEnd) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game, true));
  auto screens = e2e::new_game_screens(
      game,
      std::vector<std::pair<int, std::string>>{{9000, "dump"}} + click(9100, 485, 157) +
          std::vector<std::pair<int, std::string>>{{9250, "dump"}, {10000, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u) << game.output();
  e2e::expect_screen("worldmap_towns", screens[0]);
  e2e::expect_screen("worldmap_towns_sliding", screens[1]);
  e2e::expect_screen("worldmap_towns_scrolled", screens[2]);
}

// The pointer at the bottom edge scrolls the view south 20 pixels at a
// time with the south arrow until the view reaches the world's south end
// (157), then the arrow turns to its blocked form.
TEST(WorldMap, EdgeScrollingStopsAtTheWorldsEnd) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game));
  auto screens = e2e::new_game_screens(
      game, {{9000, "move 320 479"}, {9120, "dump"}, {11000, "dump"}, {11100, "move 320 240"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u) << game.output();
  e2e::expect_screen("worldmap_edge_scrolling", screens[0]);
  e2e::expect_screen("worldmap_edge_blocked", screens[1]);
}

// A click on the party's marker in the valley, known but not yet visited,
// enters it by its default entrance: the temple.
TEST(WorldMap, TheMarkerEntersTheValleyByItsDefaultEntrance) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game));
  auto screens = e2e::new_game_screens(
      game,
      click(9000, kPartyX, kPartyY) + std::vector<std::pair<int, std::string>>{{10500, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 1u) << game.output();
  e2e::expect_screen("worldmap_temple_entered", screens[0]);
}

// Entered again from the world map, the temple's script sends the party on
// to the tower as the temple loads: that jump is carried out once the world
// map has closed, and the party stands in the tower's hall.
TEST(WorldMap, AJumpAskedForWhileTheMapLoadsIsCarriedOut) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(
      game, world_map_on_first_entry("  push \"vltower.map\"\n  push 0\n  op 0x80E4\n")));
  auto screens = e2e::new_game_screens(
      game,
      click(9000, kPartyX, kPartyY) + std::vector<std::pair<int, std::string>>{{10500, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 1u) << game.output();
  e2e::expect_screen("worldmap_jump_on_entry", screens[0]);
}

// The yard's south side: a click on the exit grid outside the south wall
// walks the player there, out through the gate the yard's post has opened
// meanwhile (14000 ms); stepping on the grid asks for the world map (its
// map 0), which opens on the valley once the yard is kept.
TEST(WorldMap, TheYardsSouthExitGridOpensTheWorldMap) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"vlyard.map\"\n  push 0\n  op 0x80E4\n"));
  auto screens = e2e::new_game_screens(game,
                                       {{8600, "move 480 305"},
                                        {8700, "button 1 down"},
                                        {8750, "button 1 up"},
                                        {14000, "dump"},
                                        {16000, "dump"}},
                                       "DEBUGACTIVE=screen", 2 * e2e::kLaterForTheGameClockMs);
  ASSERT_EQ(screens.size(), 2u) << game.output();
  EXPECT_NE(game.output().find("VLYARD.SAV saved."), std::string::npos) << game.output();
  e2e::expect_screen("yard_exit_gate", screens[0]);
  e2e::expect_screen("yard_exit_world_map", screens[1]);
}

// The valley visited: the marker opens its town map with a marker for each
// entrance that is on; the ninth, the yard's back gate, is off and has
// none, yet '9' (scancode 38) still chooses it: the yard.
TEST(WorldMap, TheValleysTownMapLeadsThroughAnEntranceThatIsOff) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game, false, true));
  auto screens = e2e::new_game_screens(
      game,
      click(9000, kPartyX, kPartyY) +
          std::vector<std::pair<int, std::string>>{{9500, "dump"}, {9600, "38"}, {11000, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u) << game.output();
  e2e::expect_screen("worldmap_town_map", screens[0]);
  e2e::expect_screen("worldmap_yard_entered", screens[1]);
}

// The temple's script takes 10 of the player's 30 hit points on each entry.
// A journey of 100 passes on the meadow takes a little over four seconds of
// the clock: the party heals once each of those seconds, by the player's
// healing rate of 1, whatever the 50 hours that pass. Outside any area the
// marker leads to map 0, the temple, whose bar then shows 30 - 10 + 4 - 10.
TEST(WorldMap, TheJourneyHealsThePartyOnceEachSecond) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(
      open_on_entry(game, false, false, "  op 0x80BF\n  push -10\n  op 0x80E8\n"));
  auto screens = e2e::new_game_screens(
      game,
      click(9000, kPartyX + 99, kPartyY - 1) + click(14000, kPartyX, kPartyY) +
          std::vector<std::pair<int, std::string>>{{13800, "dump"}, {15500, "dump"}},
      "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u) << game.output();
  e2e::expect_screen("worldmap_healed_journey", screens[0]);
  e2e::expect_screen("worldmap_healed_temple", screens[1]);
}

// The game failed (its variable 7 set): the deadline check of the world
// map's first pass plays the failure movie and ends the game.
TEST(WorldMap, TheDeadlineCheckEndsTheGameFromTheWorldMap) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game, false, false, "  push 7\n  push 1\n  op 0x80C6\n"));
  e2e::new_game_screens(game, {{9500, "dump"}}, "DEBUGACTIVE=screen");
  const std::string out = game.output();
  const size_t opened = out.find("Saving \".SAV\" map.VLTEMPLE.SAV saved.");
  const size_t movie = out.find("Playing movie: vfailed.mve");
  ASSERT_NE(opened, std::string::npos) << out;
  ASSERT_NE(movie, std::string::npos) << out;
  EXPECT_LT(opened, movie);
  EXPECT_EQ(testsupport::count_of(out, "Saving \".SAV\" map."), 1u) << out;
}

// Into the car (metarule 31): the world map opens with the car on the panel
// and a full fuel gauge; a journey of 40 pixels by car takes 10 passes of
// 4 steps, burning 100 a pass: the gauge a pair of pixels lower.
TEST(WorldMap, TheCarsJourneyBurnsFuel) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, "  push 31\n  push 0\n  op 0x810B\n"));
  auto screens =
      e2e::new_game_screens(game,
                            std::vector<std::pair<int, std::string>>{{9000, "dump"}} +
                                click(9100, kPartyX + 39, kPartyY - 1) +
                                std::vector<std::pair<int, std::string>>{{11000, "dump"}},
                            "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u) << game.output();
  e2e::expect_screen("worldmap_car", screens[0]);
  e2e::expect_screen("worldmap_car_arrived", screens[1]);
}

// A world tile's picture that cannot be read: the screen is torn down
// before its first pass and the party is back on the temple it left, which
// was kept on leaving.
TEST(WorldMap, ABrokenTilePictureLeavesThePartyOnTheMapItLeft) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(open_on_entry(game));
  const std::filesystem::path art = game.game() / "data" / "art" / "intrface";
  std::filesystem::create_directories(art);
  std::ofstream(art / "wmtile0.frm", std::ios::binary) << "not a picture";
  auto screens = e2e::new_game_screens(game, {{9500, "dump"}}, "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 1u) << game.output();
  const std::string out = game.output();
  EXPECT_NE(out.find("Couldn't load a world tile's picture"), std::string::npos) << out;
  EXPECT_NE(out.find("VLTEMPLE.SAV"), std::string::npos) << out;
  e2e::expect_screen("worldmap_broken_tile", screens[0]);
}
