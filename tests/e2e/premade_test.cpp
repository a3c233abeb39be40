// The premade selection in the real program on recorded input: the three
// rows in turn, wrapping both ways.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

// Right steps through the three rows and wraps to the first; Left on the
// first shows the third. Esc then goes back to the main menu.
TEST(Premade, TheThreeRowsWrapBothWays) {
  testsupport::GameRun game;
  const int shown = e2e::kNewGameStartMs + e2e::kPremadeDelayMs + 500;
  const e2e::TimedSteps steps = {{e2e::kNewGameStartMs, "N"}, {shown, "dump"},
                                 {shown + 100, "Right"},      {shown + 500, "dump"},
                                 {shown + 600, "Right"},      {shown + 1000, "dump"},
                                 {shown + 1100, "Right"},     {shown + 1500, "dump"},
                                 {shown + 1600, "Left"},      {shown + 2000, "dump"}};
  int dumps = 0;
  int last = 0;
  std::string events = e2e::step_events(game, steps, "premade", &dumps, &last);
  events += testsupport::key_press(last + 500, "Escape") + testsupport::key_press(last + 1500, "E");
  auto result = game.run("", events);
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> screens = e2e::read_dumps(game, "premade", dumps);
  ASSERT_EQ(screens.size(), 5u);
  e2e::expect_screen("premade_first", screens[0]);
  e2e::expect_screen("premade_second", screens[1]);
  e2e::expect_screen("premade_third", screens[2]);
  EXPECT_TRUE(testsupport::same_pixels(screens[3], screens[0])) << "Right on the third";
  EXPECT_TRUE(testsupport::same_pixels(screens[4], screens[2])) << "Left on the first";
}
