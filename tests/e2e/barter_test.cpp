// Barter in the real program on recorded input: the temple's map script
// (patched by the test) puts a trader with the sample trader's script two
// hexes from the player, with darts, a coat and a spanner, and gives the
// player a spanner and two tonics. The trader asks for a conversation; its
// first option asks for the barter panel and talks on, its second asks for
// it after the last option.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/support.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"
#include "tools/sample/trade_scripts.h"

namespace {

using Steps = std::vector<std::pair<int, std::string>>;

// create_object(pid, tile 0, elevation 0, no script) into the inventory of the object on the
// stack, which stays there.
std::string give(int pid) {
  return "  dup\n  push " + std::to_string(pid) + "\n  push 0\n  push 0\n  push -1\n  op 0x80B7\n" +
         "  op 0x80D8\n";
}

// The temple map's enter procedure: the trader with its goods, two hexes from the player, and
// the player's goods.
std::string trader_comes() {
  using namespace sample;
  const int script = sample_script_index(kTraderScript) + 1;
  return "  push " + std::to_string(kSampleKeeper) +
         "\n"
         "  op 0x80BF\n  op 0x80D4\n  push 2\n  push 2\n  op 0x80D5\n"
         "  op 0x80BF\n  op 0x80EC\n"
         "  push " +
         std::to_string(script) + "\n  op 0x80B7\n" + give(kSampleSpanner) + give(kSampleCoat) +
         give(kSampleDarts) + "  pop\n  op 0x80BF\n" + give(kSampleSpanner) + give(kSampleTonic) +
         give(kSampleTonic) + "  pop\n";
}

// A drag from one screen position to another from `at` ms on.
void drag(Steps& steps, int at, int x0, int y0, int x1, int y1) {
  steps.push_back({at, "move " + std::to_string(x0) + " " + std::to_string(y0)});
  steps.push_back({at + 100, "button 1 down"});
  steps.push_back({at + 200, "move " + std::to_string(x1) + " " + std::to_string(y1)});
  steps.push_back({at + 300, "button 1 up"});
}

// Screen middles of the first rows: the player's list, the player's table, the partner's table
// and the partner's list.
constexpr int kRowY = 290 + 35 + 24;
constexpr int kTableY = 290 + 20 + 24;
constexpr int kOwnX = 80 + 29 + 32;
constexpr int kMineX = 80 + 165 + 32;
constexpr int kTheirsX = 80 + 250 + 32;
constexpr int kPartnerX = 80 + 395 + 32;

}  // namespace

// '1' asks for the barter panel: the talk panel slides away and the barter screen shows both
// lists (the trader's spanner withheld as its weapon) and the empty tables. The trader's darts go
// to its table (their price under it), one tonic of the player's (the number dialog's one) to the
// player's: 'm' is refused, it is not enough; the second tonic makes it do, and 'm' swaps the
// tables. In the item-hand cursor (a right click) a held button on the player's darts opens the
// item menu; let go on its first row, the darts' look text shows in the reply window. 't' goes
// back to talk, where the trader asks on, and "Not today." ends the conversation on the map.
TEST(Barter, AnOfferRefusedThenAcceptedAndBackToTalk) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, trader_comes()));
  Steps steps;
  steps.push_back({9500, "dump"});
  // The '1' key (scan code 30).
  steps.push_back({9600, "key 30 down"});
  steps.push_back({9650, "key 30 up"});
  steps.push_back({11200, "dump"});
  drag(steps, 11300, kPartnerX, kRowY, kTheirsX, kTableY);
  drag(steps, 11800, kOwnX, kRowY, kMineX, kTableY);
  steps.push_back({12300, "Return"});  // one of the two
  steps.push_back({12600, "dump"});
  steps.push_back({12700, "M"});
  steps.push_back({13000, "dump"});
  drag(steps, 13100, kOwnX, kRowY, kMineX, kTableY);
  steps.push_back({13700, "M"});
  steps.push_back({14000, "dump"});
  steps.push_back({14100, "button 2 down"});
  steps.push_back({14150, "button 2 up"});
  steps.push_back({14300, "move " + std::to_string(kOwnX) + " " + std::to_string(kRowY)});
  steps.push_back({14400, "button 1 down"});
  steps.push_back({14800, "dump"});
  steps.push_back({14900, "button 1 up"});
  steps.push_back({15200, "dump"});
  steps.push_back({15300, "T"});
  steps.push_back({16800, "dump"});
  // The '2' key (scan code 31): "Not today."
  steps.push_back({16900, "key 31 down"});
  steps.push_back({16950, "key 31 up"});
  steps.push_back({18500, "dump"});
  auto screens = e2e::new_game_screens(game, steps);
  ASSERT_EQ(screens.size(), 9u) << game.output();
  e2e::expect_screen("barter_greeting", screens[0]);
  e2e::expect_screen("barter_open", screens[1]);
  e2e::expect_screen("barter_both_tables", screens[2]);
  e2e::expect_screen("barter_refused", screens[3]);
  e2e::expect_screen("barter_accepted", screens[4]);
  e2e::expect_screen("barter_item_menu", screens[5]);
  e2e::expect_screen("barter_item_looked", screens[6]);
  e2e::expect_screen("barter_back_to_talk", screens[7]);
  e2e::expect_screen("barter_talk_ended", screens[8]);
}

// '2' asks for the barter panel and adds no option: the conversation's end finds the request
// pending, closes the panels and ends on the map; the player keeps every item.
TEST(Barter, ABarterAskedForAfterTheLastOption) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, trader_comes()));
  auto screens = e2e::new_game_screens(game, {{9600, "key 31 down"},
                                              {9650, "key 31 up"},
                                              {11500, "dump"},
                                              {11600, "I"},
                                              {12500, "dump"},
                                              {12600, "Escape"}});
  ASSERT_EQ(screens.size(), 2u) << game.output();
  e2e::expect_screen("barter_after_the_last_option", screens[0]);
  e2e::expect_screen("barter_after_the_last_option_kit", screens[1]);
}
