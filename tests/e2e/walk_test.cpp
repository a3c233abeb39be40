// A person walks the player on the first map: a left click on a free hex
// a few hexes away, and the player goes there along a found path; a click
// inside the temple takes the player through its door, which swings open.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

// The player stands before the temple's door; the click lands on the sand
// path some hexes down and to the right, on open ground. Half way the player
// is between the two; by 14500 ms the player stands on the clicked hex and
// stays there.
TEST(Walk, AClickWalksThePlayerToTheHex) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "dump"},
                                              {8500, "move 420 300"},
                                              {8600, "button 1 down"},
                                              {8650, "button 1 up"},
                                              {11000, "dump"},
                                              {14500, "dump"},
                                              {15000, "dump"}});
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_FALSE(screens[1] == screens[0]) << "the player did not set out";
  EXPECT_FALSE(screens[2] == screens[1]) << "the player stopped half way";
  // The palette's cycling colours go on; the pixels stay.
  EXPECT_TRUE(testsupport::same_pixels(screens[3], screens[2]))
      << "the player did not come to rest";
  e2e::expect_screen("walk_half_way", screens[1]);
  e2e::expect_screen("walk_arrived", screens[2]);
}

// The click lands inside the temple, behind the door the player stands
// before. At 9300 ms the player has walked up to the closed door (the roof
// already lifted); stepping through it the door swings open over its
// frames (9400 ms), and by 12000 ms the player stands inside, the door
// left open.
TEST(Walk, WalkingThroughTheDoorSwingsItOpen) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "move 272 154"},
                                              {8600, "button 1 down"},
                                              {8650, "button 1 up"},
                                              {9300, "dump"},
                                              {9400, "dump"},
                                              {12000, "dump"},
                                              {14000, "dump"}});
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_TRUE(testsupport::same_pixels(screens[3], screens[2]))
      << "the player did not come to rest";
  e2e::expect_screen("door_reached", screens[0]);
  e2e::expect_screen("door_swinging", screens[1]);
  e2e::expect_screen("door_open_inside", screens[2]);
}
