// The map mouse in the real program on the hall map: what its rest actions
// show over a walker standing on a dead one, the dead one alone, stairs in
// the see-through area round the player and stairs under the drawn roof,
// the hall's door; and in a fight the chance to hit in the colour of the
// target's kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/hall_map.h"

namespace {

namespace fs = std::filesystem;

// The hall among the game's maps, and a temple that gives the player the
// starting kit and sends it on to the hall.
void go_to_the_hall(const testsupport::GameRun& game) {
  const fs::path maps = game.game() / "data" / "maps";
  fs::create_directories(maps);
  for (const char* name : {sample::kHallMapFile, sample::kHallGamFile}) {
    fs::copy_file(game.game() / "fixtures" / "maps" / name, maps / name);
  }
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, std::string(sample::kStartingKitCode) + "  push \"" +
                                             sample::kHallMapFile + "\"\n  push 0\n  op 0x80E4\n"));
}

// The position of `part` in `text` from `from` on, npos once lost.
size_t after(const std::string& text, const std::string& part, size_t from) {
  return from == std::string::npos ? from : text.find(part, from);
}

// Command mode at rest, from the grass before the hall: the walker standing
// on the dead one is picked before it (talk), the dead one alone where the
// living one does not cover it (use, that is loot), the door (use), and
// nothing on the roof over the back stairs: the drawn roof hides them.
TEST(Hall, CommandModeOverTheBodiesTheDoorAndTheRoof) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(go_to_the_hall(game));
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "move 600 200"},
                                        {8600, "button 2 down"},
                                        {8650, "button 2 up"},
                                        {8700, "move 443 158"},
                                        {9100, "dump"},
                                        {9200, "move 436 157"},
                                        {9600, "dump"},
                                        {9700, "move 265 130"},
                                        {10100, "dump"},
                                        {10200, "move 224 14"},
                                        {10600, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 4u);
  const std::string out = game.output();
  size_t at = out.find("You see: Pack walker.");
  at = after(out, "The Pack walker lies still.", at);
  at = after(out, "You see: Wooden door.", at);
  EXPECT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find("Stone stairs"), std::string::npos) << out;
  e2e::expect_screen("hall_living_over_dead", screens[0]);
  e2e::expect_screen("hall_dead_alone", screens[1]);
  e2e::expect_screen("hall_door", screens[2]);
  e2e::expect_screen("hall_under_roof", screens[3]);
}

// Walked in through the door, the player stands under the roof, which goes:
// the stairs inside show, and command mode at rest on them offers to use
// them.
TEST(Hall, InsideTheRoofGoesAndTheStairsCanBeUsed) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(go_to_the_hall(game));
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "move 256 140"},
                                        {8600, "button 1 down"},
                                        {8650, "button 1 up"},
                                        {12000, "dump"},
                                        {12100, "button 2 down"},
                                        {12150, "button 2 up"},
                                        {12200, "move 224 60"},
                                        {12600, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(game.output().find("You see: Stone stairs."), std::string::npos) << game.output();
  e2e::expect_screen("hall_inside", screens[0]);
  e2e::expect_screen("hall_stairs", screens[1]);
}

// A click on the slot opens a fight with the pistol ready; the crosshair at
// rest shows the chance to hit in the colour of the target's kind: grey on
// the door, orange on the walker of the player's team, white on the other
// team's.
TEST(Hall, InAFightTheChanceToHitTakesTheTargetsColour) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(go_to_the_hall(game));
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "move 360 440"},
                                        {8600, "button 1 down"},
                                        {8650, "button 1 up"},
                                        {10500, "move 265 130"},
                                        {11000, "dump"},
                                        {11100, "move 288 240"},
                                        {11500, "dump"},
                                        {11600, "move 80 205"},
                                        {12000, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(game.output().find("combat: turn of the player (round 0)"), std::string::npos)
      << game.output();
  e2e::expect_screen("hall_aim_door", screens[0]);
  e2e::expect_screen("hall_aim_friend", screens[1]);
  e2e::expect_screen("hall_aim_foe", screens[2]);
}

}  // namespace
