// The wrist computer in the real program on recorded input. The temple's
// map script plays the movie that brings it and sets the global variables
// of the sample's quests and datadisks: two quests of one place (one of
// them done), one of another, and both disks found.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

// Global variable, value.
constexpr std::pair<int, int> kFound[] = {{450, 1}, {451, 2}, {452, 1}, {453, 1}, {454, 1}};

std::string enter_body() {
  std::string body;
  for (const auto& [gvar, value] : kFound) {
    body +=
        "  push " + std::to_string(gvar) + "\n  push " + std::to_string(value) + "\n  op 0x80C6\n";
  }
  return body + "  push 3\n  op 0x8115\n";
}

using Steps = std::vector<std::pair<int, std::string>>;

// The pointer moved to a point at `at` ms, pressed there 100 ms later and
// let go 50 ms after that.
void click(Steps& steps, int at, int x, int y) {
  steps.push_back({at, "move " + std::to_string(x) + " " + std::to_string(y)});
  steps.push_back({at + 100, "button 1 down"});
  steps.push_back({at + 150, "button 1 up"});
}

// The rows of the interface bar of a dump.
std::string_view bar_pixels(std::string_view dump) {
  constexpr size_t kBarTop = 380;
  const std::string_view pixels = testsupport::dump_pixels(dump);
  return pixels.size() < kBarTop * testsupport::kScreenW
             ? std::string_view()
             : pixels.substr(kBarTop * testsupport::kScreenW);
}

}  // namespace

// The pages one after another: the status page with the places of the
// shown quests and the found disks, a place's quests (the done one struck
// through), the long disk's two pages (the counter on both), the short
// disk's one page, the automaps, the archives with the movie seen, and the
// alarm clock before and after an hour's rest. Two minutes without input
// later the idle animation runs over the panel; the pointer moved ends it
// and Esc gives the map back; 'Z' opens the alarm clock at once.
TEST(Vex, EveryPage) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, enter_body()));
  Steps steps = {{10000, "dump"}, {10500, "P"}};
  click(steps, 11000, 58, 346);  // status
  steps.push_back({11600, "dump"});
  click(steps, 11700, 300, 70);  // the first place
  steps.push_back({12300, "dump"});
  click(steps, 12400, 440, 451);  // back
  click(steps, 12800, 450, 70);   // the first disk
  steps.push_back({13400, "dump"});
  steps.push_back({13500, "PageDown"});
  steps.push_back({14000, "dump"});
  click(steps, 14100, 500, 451);  // past the last page: the list
  click(steps, 14500, 450, 90);   // the second disk
  steps.push_back({15100, "dump"});
  click(steps, 15200, 58, 400);  // automaps
  steps.push_back({15800, "dump"});
  click(steps, 15900, 58, 427);  // archives
  steps.push_back({16500, "dump"});
  click(steps, 16600, 130, 20);  // the alarm clock
  steps.push_back({17200, "dump"});
  click(steps, 17300, 300, 141);  // one hour
  steps.push_back({19000, "dump"});
  steps.push_back({150000, "dump"});
  steps.push_back({150500, "move 320 300"});
  steps.push_back({150600, "move 300 141"});
  steps.push_back({151000, "dump"});
  steps.push_back({151100, "Escape"});
  steps.push_back({151800, "dump"});
  steps.push_back({151900, "Z"});
  steps.push_back({152500, "dump"});
  steps.push_back({152600, "Escape"});
  auto screens = e2e::new_game_screens(game, steps);
  ASSERT_EQ(screens.size(), 14u);
  e2e::expect_screen("vex_status", screens[1]);
  e2e::expect_screen("vex_quests", screens[2]);
  e2e::expect_screen("vex_datadisk", screens[3]);
  e2e::expect_screen("vex_datadisk_second_page", screens[4]);
  e2e::expect_screen("vex_datadisk_short", screens[5]);
  e2e::expect_screen("vex_automaps", screens[6]);
  e2e::expect_screen("vex_archives", screens[7]);
  e2e::expect_screen("vex_alarm", screens[8]);
  e2e::expect_screen("vex_alarm_rested", screens[9]);
  e2e::expect_screen("vex_idle", screens[10]);
  EXPECT_TRUE(testsupport::same_pixels(screens[11], screens[9])) << "the idle animation stayed";
  // The map stands again under the bar as it was (the hour rested has
  // moved the critters on).
  EXPECT_EQ(bar_pixels(screens[12]), bar_pixels(screens[0]));
  // 'Z' opens the alarm clock at once.
  EXPECT_TRUE(testsupport::same_pixels(screens[13], screens[9])) << "not the alarm clock";
}

// A level stored on leaving a kept map shows on the automaps page: the new
// game goes on from the temple to the lift's top floor, whose call post asks
// for the elevator at once (as in the lift's own test); '4' rides to the
// bottom map, storing the top floor. The wrist computer lists the lift's
// place, and choosing it lists the stored level and draws its sketch.
TEST(Vex, AStoredAutomapLevel) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(
      game, enter_body() + "  push \"xlift1.map\"\n  push 0\n  op 0x80E4\n"));
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_script(game, "vllift", "map_enter_p_proc",
                        "  push @away\n  op 0x8101\n  push 14\n  equal\n  if\n"
                        "  push @away\n  op 0x80BC\n  op 0x80EC\n  push 0\n  equal\n  if\n"
                        "  push 15\n  push -1\n  op 0x810B\n  pop\naway:\n"));
  Steps steps = {{11500, "key 33 down"}, {11550, "key 33 up"}, {17000, "dump"}, {17100, "P"}};
  click(steps, 17500, 58, 400);  // automaps
  steps.push_back({18100, "dump"});
  click(steps, 18200, 300, 70);  // the first place
  steps.push_back({18900, "dump"});
  steps.push_back({19000, "Escape"});
  auto screens = e2e::new_game_screens(game, steps);
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("vex_automap_places", screens[1]);
  e2e::expect_screen("vex_automap_level", screens[2]);
}

// Before the movie that brings it, the hot key only tells that there is no
// wrist computer yet.
TEST(Vex, NotBeforeTheMovie) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8600, "P"}, {9200, "dump"}, {9300, "Return"}});
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("vex_not_yet", screens[0]);
}
