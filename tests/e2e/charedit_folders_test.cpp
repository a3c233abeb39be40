// The character editor in game in the real program on recorded input: 'C'
// on the map opens it; a click on the level box shows the level's card and
// every panel, clicks on the tabs turn to the perks, karma and kills
// folders, each showing its own card, and a click on a line of the derived
// panel shows that line's card. Esc leaves the editor.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

using Steps = std::vector<std::pair<int, std::string>>;

// The pointer moved to (x, y) at `at` ms, pressed 100 ms later and let go
// 50 ms after that; the screen dumped 400 ms after the move.
void click_and_dump(Steps& steps, int at, int x, int y) {
  steps.push_back({at, "move " + std::to_string(x) + " " + std::to_string(y)});
  steps.push_back({at + 100, "button 1 down"});
  steps.push_back({at + 150, "button 1 up"});
  steps.push_back({at + 400, "dump"});
}

}  // namespace

TEST(CharEditFolders, LevelPerksKarmaKillsAndACard) {
  testsupport::GameRun game;
  Steps steps = {{8600, "C"}};
  click_and_dump(steps, 9000, 140, 284);   // the level box
  click_and_dump(steps, 9500, 61, 340);    // the perks tab
  click_and_dump(steps, 10000, 159, 340);  // the karma tab
  click_and_dump(steps, 10500, 257, 340);  // the kills tab
  click_and_dump(steps, 11000, 270, 202);  // the derived panel's third line
  steps.push_back({11500, "Escape"});
  const auto screens = e2e::new_game_screens(game, steps);
  ASSERT_EQ(screens.size(), 5u);
  e2e::expect_screen("charedit_level_card", screens[0]);
  e2e::expect_screen("charedit_folder_perks", screens[1]);
  e2e::expect_screen("charedit_folder_karma", screens[2]);
  e2e::expect_screen("charedit_folder_kills", screens[3]);
  e2e::expect_screen("charedit_card_derived", screens[4]);
}
