// The conversation's side panels in the real program on recorded input: a
// field bot joins the party as the temple map is entered and asks the
// player for a conversation; its talk panel has the control button, the
// control panel shows its gear and dispositions, one is chosen, and the
// custom panel's popup stores an area attack mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/talk_panel_scripts.h"

namespace {

// The temple map's enter procedure: a field bot with the conversation's
// script two hexes from the player.
std::string bot_joins() {
  const int script = sample::sample_script_index(sample::kBotChatScript) + 1;
  return "  push 16777217\n"
         "  op 0x80BF\n  op 0x80D4\n  push 2\n  push 2\n  op 0x80D5\n"
         "  op 0x80BF\n  op 0x80EC\n"
         "  push " +
         std::to_string(script) + "\n  op 0x80B7\n  pop\n";
}

// A click at a screen position from `at` ms on: the pointer there, pressed and released.
void click(std::vector<std::pair<int, std::string>>& steps, int at, int x, int y) {
  steps.push_back({at, "move " + std::to_string(x) + " " + std::to_string(y)});
  steps.push_back({at + 100, "button 1 down"});
  steps.push_back({at + 200, "button 1 up"});
}

}  // namespace

TEST(TalkPanels, ThePartyMembersControlAndCustomPanels) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, bot_joins()));
  std::vector<std::pair<int, std::string>> steps;
  steps.push_back({9000, "dump"});
  click(steps, 9200, 600, 413);  // the control button
  steps.push_back({11000, "dump"});
  click(steps, 11200, 488, 398);  // defensive
  steps.push_back({11800, "dump"});
  click(steps, 12000, 500, 465);  // custom
  steps.push_back({14000, "dump"});
  click(steps, 14200, 159, 311);  // the area attack setting
  steps.push_back({15000, "dump"});
  click(steps, 15200, 320, 205);  // a row of the popup
  steps.push_back({15800, "dump"});
  steps.push_back({16000, "Return"});
  steps.push_back({16600, "dump"});
  // Back to the control panel, to talk, and the goodbye.
  steps.push_back({16800, "Return"});
  steps.push_back({18500, "Escape"});
  // The '2' key (scan code 31).
  steps.push_back({20200, "key 31 down"});
  steps.push_back({20250, "key 31 up"});
  steps.push_back({21500, "dump"});
  auto screens = e2e::new_game_screens(game, steps);
  ASSERT_EQ(screens.size(), 8u) << game.output();
  // The talk panel of a party member has the control button.
  e2e::expect_screen("talk_party_member", screens[0]);
  // The control panel: nothing held or worn, the bot's picture and statistics, custom (its
  // packet's disposition) checked and only custom and defensive enabled.
  e2e::expect_screen("control_panel", screens[1]);
  e2e::expect_screen("control_defensive_chosen", screens[2]);
  // The custom label's button: the custom panel with the custom packet's settings.
  e2e::expect_screen("custom_panel", screens[3]);
  // The area attack popup: the current value highlighted, the modes the bot's type does not
  // allow in grey; a click highlights another.
  e2e::expect_screen("custom_popup", screens[4]);
  e2e::expect_screen("custom_popup_highlighted", screens[5]);
  // Enter stored it: the panel shows the new mode.
  e2e::expect_screen("custom_choice_stored", screens[6]);
  // Back through control and talk, the goodbye ends the conversation on the map.
  e2e::expect_screen("talk_panels_ended", screens[7]);
}
