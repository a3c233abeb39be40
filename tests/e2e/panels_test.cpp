// The skilldex and the elevator panel in the real program on recorded
// input: the skilldex by its key, a skill chosen on it, and a ride in the
// sample lift from its top floor to its bottom map.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

// 's' opens the skilldex above the bar's right end, with the player's
// levels beside the skills, and Esc closes it; the bar's skilldex button
// opens it again, and a click on its second button (its label pressed in
// for a moment) closes it and turns the pointer into the skill's crosshair.
TEST(Panels, TheSkilldexByItsKeyAndFromTheBarAndASkillChosen) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8800, "dump"},
                                              {9000, "S"},
                                              {9600, "dump"},
                                              {9700, "Escape"},
                                              {10200, "dump"},
                                              // The bar's skilldex button.
                                              {10300, "move 534 395"},
                                              {10400, "button 1 down"},
                                              {10450, "button 1 up"},
                                              {11000, "dump"},
                                              {11100, "move 524 99"},
                                              {11200, "button 1 down"},
                                              {11300, "dump"},
                                              {11350, "button 1 up"},
                                              {12000, "dump"}});
  ASSERT_EQ(screens.size(), 6u);
  e2e::expect_screen("skilldex_open", screens[1]);
  EXPECT_TRUE(testsupport::same_pixels(screens[2], screens[0])) << "Esc left the panel";
  e2e::expect_screen("skilldex_from_bar", screens[3]);
  e2e::expect_screen("skilldex_pressed", screens[4]);
  // The panel is gone, the pointer the skill's.
  e2e::expect_screen("skilldex_skill_chosen", screens[5]);
}

// The lift's call post asks for the elevator when its map is entered (the
// test's script; the sample's asks when the post is used). The new game goes
// on from the temple to the lift's top floor, where kind 0's panel opens at
// level 0; '4' rides to level 3, the indicator sliding down the strip, and
// the player stands on the bottom map's lower gallery.
TEST(Panels, ALiftRideByKeyToTheOtherMap) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(
      e2e::patch_temple_map_script(game, "  push \"xlift1.map\"\n  push 0\n  op 0x80E4\n"));
  ASSERT_NO_FATAL_FAILURE(e2e::patch_script(
      game, "vllift", "map_enter_p_proc",
      // Only the floor's post of the top map: current_map_index, script_owner, elevation.
      "  push @away\n  op 0x8101\n  push 14\n  equal\n  if\n"
      "  push @away\n  op 0x80BC\n  op 0x80EC\n  push 0\n  equal\n  if\n"
      "  push 15\n  push -1\n  op 0x810B\n  pop\naway:\n"));
  // The sound system tells what it loads.
  ASSERT_TRUE(game.change_config("initialize=1", "initialize=1\ndebug=1"));
  auto screens =
      e2e::new_game_screens(game,
                            {{8600, "dump"},
                             {9400, "dump"},
                             {10000, "dump"},
                             // The '4' key (scan code 33; a bare number names a scan code).
                             {10100, "key 33 down"},
                             {10150, "key 33 up"},
                             {11900, "dump"},
                             {15000, "dump"}},
                            "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_NE(game.output().find("the start elev level 0"), std::string::npos) << game.output();
  // Three floors of a four-level kind: its ride sound.
  EXPECT_NE(game.output().find("Loading sound file ELV1_1.ACM...succeeded."), std::string::npos)
      << game.output();
  EXPECT_TRUE(testsupport::same_pixels(screens[1], screens[2])) << "the panel did not wait";
  e2e::expect_screen("lift_panel_top", screens[2]);
  e2e::expect_screen("lift_sliding", screens[3]);
  e2e::expect_screen("lift_bottom_gallery", screens[4]);
}
