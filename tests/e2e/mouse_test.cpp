// The map mouse in the real program, on the first map: the red cross over
// a hex no path reaches, the command mode's icon, outline and look text over
// an item at rest, the action menu held on a critter, and the scroll arrows
// in a corner.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// The pointer rests on the hex of the pack walker by the path: no path
// ends on a hex a critter stands on, so the hex cursor shows a red "X".
TEST(Mouse, AHexNoPathReachesShowsARedCross) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "move 480 212"}, {9000, "dump"}});
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("mouse_no_path", screens[0]);
}

// The right button turns to command mode; the pointer rests on the spanner
// by the temple's wall: the arrow with the use icon beside it, the spanner
// outlined, and its look text printed once however long the pointer stays
// or moves on it.
TEST(Mouse, CommandModeAtRestOverAnItem) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "button 2 down"},
                                        {8550, "button 2 up"},
                                        {8600, "move 252 202"},
                                        {9000, "dump"},
                                        {9100, "move 251 203"},
                                        {9500, "dump"},
                                        {9600, "move 320 200"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 2u);
  e2e::expect_screen("mouse_item_at_rest", screens[0]);
  EXPECT_EQ(count_of(game.output(), "You see: Spanner."), 1u) << game.output();
}

// In command mode the left button held on the pack walker opens its menu
// (talk, look, use on, skill, cancel) with talk lit; 11 pixels down lights
// look, and the release looks at it and puts the pointer back where the
// menu opened.
TEST(Mouse, TheActionMenuHeldOnACritterMovedAndReleasedOnLook) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "button 2 down"},
                                        {8550, "button 2 up"},
                                        {8600, "move 480 185"},
                                        {9000, "button 1 down"},
                                        {9400, "dump"},
                                        {9450, "motion 0 11"},
                                        {9600, "dump"},
                                        {9700, "button 1 up"},
                                        {9800, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("mouse_menu_open", screens[0]);
  e2e::expect_screen("mouse_menu_moved", screens[1]);
  e2e::expect_screen("mouse_menu_released", screens[2]);
  EXPECT_EQ(count_of(game.output(), "You see: Pack walker."), 1u) << game.output();
}

// The pointer in the top left corner scrolls the view diagonally with the
// north-west arrow until it can go no further, then shows the blocked
// arrow; off the edge the map's own cursor comes back (and keys count
// again, so the game can be left).
TEST(Mouse, ACornerScrollsDiagonallyThenShowsTheBlockedArrow) {
  testsupport::GameRun game;
  // The pointer stops on the screen's first column and row however far it is pushed.
  auto screens = e2e::new_game_screens(game,
                                       {{8500, "move 0 0"},
                                        {8510, "motion -20 -20"},
                                        {8600, "dump"},
                                        {11000, "dump"},
                                        {11100, "move 320 200"},
                                        {11200, "dump"}},
                                       "", e2e::kLaterForTheGameClockMs);
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_FALSE(testsupport::same_pixels(screens[0], screens[1])) << "the view did not scroll";
  e2e::expect_screen("mouse_corner_scrolling", screens[0]);
  e2e::expect_screen("mouse_corner_blocked", screens[1]);
  e2e::expect_screen("mouse_corner_left", screens[2]);
}
