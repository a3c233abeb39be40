// The game's message boxes in the real program on recorded input: the
// yes/no questions of the save screen and of Ctrl-Q, both answered 'n'.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

// A game saved in slot 1; F4 again and Return on the used slot asks whether
// to save over it (the big frame with the yes and no buttons); 'n' leaves
// the save screen as it was and saves nothing. Esc closes the screen; Ctrl-Q
// asks whether to quit; 'n' leaves the map as it was and the game goes on.
TEST(MessageBox, TheSaveAndQuitQuestionsAnsweredNo) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game,
                                       {{20000, "F4"},
                                        {20800, "Return"},
                                        {21300, "Return"},
                                        {22000, "dump"},
                                        {22200, "F4"},
                                        {23000, "dump"},
                                        {23200, "Return"},
                                        {23800, "dump"},
                                        {24000, "N"},
                                        {24600, "dump"},
                                        {24800, "Escape"},
                                        // Left Ctrl (224) held over Q.
                                        {25500, "key 224 down"},
                                        {25550, "key Q down"},
                                        {25600, "key Q up"},
                                        {25650, "key 224 up"},
                                        {26300, "dump"},
                                        {26500, "N"},
                                        {27100, "dump"}},
                                       "DEBUGACTIVE=screen");
  ASSERT_EQ(screens.size(), 6u);
  const std::string out = game.output();
  EXPECT_EQ(testsupport::count_of(out, "LOADSAVE: Save name: data\\SAVEGAME\\SLOT01\\SAVE.DAT"), 1u)
      << "'n' to the question saved over the slot\n"
      << out;
  e2e::expect_screen("save_over_slot_box", screens[2]);
  EXPECT_TRUE(testsupport::same_pixels(screens[3], screens[1]))
      << "'n' did not close the box, or the save screen did not stay as it was";
  e2e::expect_screen("quit_box", screens[4]);
  EXPECT_TRUE(testsupport::same_pixels(screens[5], screens[0]))
      << "'n' did not close the quit box, or the map did not stay as it was";
}
