// The level-up in the real program: the temple's lesson stone east of the
// start gives the player experience for the third level, and 'C' then
// opens the character editor, which grants the two levels and offers a
// perk in its list dialog; the perk of a fourth tag opens the tag dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/messages.h"

namespace {

namespace fs = std::filesystem;

// The walk to the stone: a click on its hex, the player there by 14500 ms.
const std::vector<std::pair<int, std::string>> kToTheStone = {
    {8500, "move 480 140"}, {8600, "button 1 down"}, {8650, "button 1 up"}};

std::vector<std::pair<int, std::string>> with(
    std::vector<std::pair<int, std::string>> steps,
    const std::vector<std::pair<int, std::string>>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

}  // namespace

// Stepping on the stone gives experience for two levels at once: the
// monitor tells of each and the bar shows the new level's hit points and
// its notice.
TEST(Perks, TheLessonStoneGivesTwoLevels) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, with(kToTheStone, {{14500, "dump"}}));
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("lesson_stone_reached", screens[0]);
}

// On the stone, 'C' opens the editor, which grants the two levels and
// offers the third level's perk in its list dialog.
TEST(Perks, TheEditorOffersAPerkAfterTheLevels) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(
      game,
      with(kToTheStone, {{14500, "C"}, {17000, "dump"}, {17500, "Escape"}, {18000, "Escape"}}));
  ASSERT_EQ(screens.size(), 1u);
  e2e::expect_screen("perk_dialog_offered", screens[0]);
}

// With experience for the twelfth level (given on entering), the perk of a
// fourth tag is offered; taking it opens the tag dialog.
TEST(Perks, TheFourthTagPerkOpensTheTagDialog) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, "  push 66000\n  op 0x80A1\n"));
  // The perk is the fifteenth entry of the list sorted by name.
  e2e::TimedSteps steps = {{9000, "C"}, {11500, "dump"}};
  for (int i = 0; i < 15; ++i) steps.push_back({11600 + 100 * i, "Down"});
  steps.push_back({13200, "dump"});
  steps.push_back({13300, "Return"});
  steps.push_back({14000, "dump"});
  steps.push_back({14500, "Escape"});
  steps.push_back({15000, "Escape"});
  auto screens = e2e::new_game_screens(game, steps);
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("perk_dialog_twelfth_level", screens[0]);
  e2e::expect_screen("perk_dialog_fourth_tag", screens[1]);
  e2e::expect_screen("tag_dialog_opened", screens[2]);
}
