// The level-up in the real program: the temple's lesson stone east of the
// start gives the player experience for the third level.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

// A click on the stone's hex walks the player there; stepping on it gives
// experience for two levels at once: the monitor tells of each and the bar
// shows the new level's hit points and its notice.
TEST(Perks, TheLessonStoneGivesTwoLevels) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(
      game,
      {{8500, "move 480 140"}, {8600, "button 1 down"}, {8650, "button 1 up"}, {14500, "dump"}});
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("lesson_stone_reached", screens[0]);
}
