// The game's scripts in the real program on recorded input: the temple's
// map script and its guard's critter script run on a new game, their
// effects show on the screen, the temple's trigger area speaks to the
// player who walks onto it, and a map script's jump lands on the tower.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// The game with its scripts' debug output on (debug.show_script_messages).
void show_script_messages(const testsupport::GameRun& game) {
  ASSERT_TRUE(game.change_config("show_script_messages=0", "show_script_messages=1"));
}

}  // namespace

// On entering the temple its map script and the guard's enter procedure
// run, then the guard's per-frame procedure (a line at its first frame and
// every hundredth), and the guard's timer once 5 s of game time have gone
// by (the timer waits on the game clock).
TEST(MapScripts, EnterAndPerFrameProceduresRunAndGameTimePasses) {
  testsupport::GameRun game;
  show_script_messages(game);
  e2e::new_game_screens(game, {{12000, "dump"}}, "DEBUGACTIVE=screen");
  const std::string out = game.output();
  const size_t enter = out.find("\nvlmap: map_enter_p_proc\n");
  ASSERT_NE(enter, std::string::npos) << out;
  const size_t greet = out.find("\nvlguard: map_enter_p_proc\n", enter);
  ASSERT_NE(greet, std::string::npos) << out;
  const size_t frame = out.find("\nvlguard: critter_p_proc\n", greet);
  ASSERT_NE(frame, std::string::npos) << out;
  EXPECT_NE(out.find("\nvlguard: timed_event_p_proc\n", frame), std::string::npos) << out;
  EXPECT_GE(testsupport::count_of(out, "\nvlguard: critter_p_proc\n"), 3u) << out;
}

// On entering, the guard calls out over its head; when its timer fires it
// leaves a crate where it stood, steps on and speaks again (at about
// 11100 ms: the timer counts game time from the map's entering).
TEST(MapScripts, TheGreetingAndTheTimedEventShowOnTheMap) {
  testsupport::GameRun game;
  // The timer runs on the game's clock (see e2e::new_game_screens).
  auto screens =
      e2e::new_game_screens(game, {{7500, "dump"}, {11700 + e2e::kLaterForTheGameClockMs, "dump"}});
  ASSERT_EQ(screens.size(), 2u);
  e2e::expect_screen("temple_greeting", screens[0]);
  e2e::expect_screen("temple_guard_moved", screens[1]);
}

// A click on the grass left of the door walks the player onto the temple's
// trigger hex. A hex short of it (12000 ms) nothing is said; on it (12800
// ms) the trigger's words stand over the player's head in yellow and go to
// the interface's monitor (its stand-in prints them), its spatial
// procedure ran once, and its harmless blast goes off on the player's hex,
// the ring of six around it, while the player reels.
TEST(MapScripts, TheTriggerSpeaksWhenThePlayerStepsOnIt) {
  testsupport::GameRun game;
  show_script_messages(game);
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "dump"},
                                        {8500, "move 208 250"},
                                        {8600, "button 1 down"},
                                        {8650, "button 1 up"},
                                        {12000, "dump"},
                                        {12800, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u);
  const std::string out = game.output();
  EXPECT_EQ(testsupport::count_of(out, "\nvltrig: spatial_p_proc"), 1u) << out;
  // Once in the monitor's output and once as the script's message.
  EXPECT_EQ(testsupport::count_of(out, "Something clicks underfoot."), 2u) << out;
  EXPECT_EQ(testsupport::count_of(out, "You were hit for no damage."), 1u) << out;
  e2e::expect_screen("first_map", screens[0]);
  e2e::expect_screen("trigger_approached", screens[1]);
  e2e::expect_screen("trigger_stepped_on", screens[2]);
}

// A map script that sends the player to the tower by name, entrance 7: the
// entrance is in game global variable 27 when the jump is asked for, and the
// frame loop lands on the tower's hall.
TEST(MapScripts, LoadMapByNameLandsOnTheOtherMap) {
  testsupport::GameRun game;
  show_script_messages(game);
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game,
                                   "  push \"vltower.map\"\n  push 7\n  op 0x80E4\n"
                                   "  push @done\n  push 27\n  op 0x80C5\n  push 7\n  equal\n  if\n"
                                   "  push \"vlmap: entrance 7 kept\"\n  op 0x8154\n"
                                   "done:\n"));
  auto screens = e2e::new_game_screens(game, {{8500, "dump"}}, "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_NE(game.output().find("\nvlmap: entrance 7 kept\n"), std::string::npos) << game.output();
  e2e::expect_screen("tower_by_script", screens[0]);
}
