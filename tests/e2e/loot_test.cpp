// A person loots and steals in the real program: the temple's map script
// (patched by the test) lays two bodies with their kit on one hex beside the
// player and puts a living critter with a key and darts a hex off. The
// first body is looted from the map mouse's command mode, PgDn shows the
// second, 'A' (with shift) takes everything it has; the living one is robbed
// through the skilldex's stealing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/protos.h"

namespace {

constexpr int kBodyTile = 19702;
constexpr int kMarkTile = 19904;
// The pack walker: no party member's kind, so the map keeps one without a script.
constexpr int kWalker = 0x01000003;

// create_object(pid, tile, elevation 0, no script): the object on the stack.
std::string create(int pid, int tile) {
  return "  push " + std::to_string(pid) + "\n  push " + std::to_string(tile) +
         "\n  push 0\n  push -1\n  op 0x80B7\n";
}
// A new item into the object on the stack, which stays there.
std::string give(int pid) { return "  dup\n" + create(pid, 0) + "  op 0x80D8\n"; }

void lay_out_the_map(const testsupport::GameRun& game) {
  using namespace sample;
  std::string body;
  // The two bodies: darts and a spanner, then a coat and tonics.
  body += create(kWalker, kBodyTile) + give(kSampleDarts) + give(kSampleSpanner) +
          "  push -1\n  op 0x80ED\n";
  body += create(kWalker, kBodyTile) + give(kSampleCoat) + give(kSampleTonic) + give(kSampleTonic) +
          "  push -1\n  op 0x80ED\n";
  // The living one.
  body += create(kWalker, kMarkTile) + give(kSampleKey) + give(kSampleDarts) + "  pop\n";
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, body));
}

using Steps = std::vector<std::pair<int, std::string>>;

// Command mode (a right click) and a click on the bodies: the player steps
// over and the loot screen stands on the first body by 11000 ms; `then`
// follows.
Steps at_the_first_body(const Steps& then) {
  Steps steps = {{8600, "button 2 down"},
                 {8650, "button 2 up"},
                 {8800, "move 275 192"},
                 {9000, "button 1 down"},
                 {9050, "button 1 up"}};
  steps.insert(steps.end(), then.begin(), then.end());
  return steps;
}

}  // namespace

// At the first body the loot screen shows its darts and spanner beside the player's empty list;
// PgDn shows the second body's coat and tonics; 'A' moves them all to the player; Esc closes the
// screen.
TEST(Loot, ABodyLootedTheNextBodyAndTakeAll) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(lay_out_the_map(game));
  auto screens =
      e2e::new_game_screens(game, at_the_first_body({{11000, "dump"},
                                                     {11200, "PageDown"},
                                                     {11600, "dump"},
                                                     {11800, "key 225 down"},  // left shift
                                                     {11820, "key A down"},
                                                     {11840, "key A up"},
                                                     {11860, "key 225 up"},
                                                     {12200, "dump"},
                                                     {12400, "Escape"},
                                                     {13000, "dump"}}));
  ASSERT_EQ(screens.size(), 4u);
  e2e::expect_screen("loot_first_body", screens[0]);
  e2e::expect_screen("loot_second_body", screens[1]);
  e2e::expect_screen("loot_all_taken", screens[2]);
  e2e::expect_screen("loot_closed", screens[3]);
}

// The skilldex's stealing ('s', its third button) and a click on the living walker: the theft
// screen shows the walker standing with its darts and key, without the take-all and body
// buttons; the darts are dragged over unseen (the monitor says so), and Esc closes the screen
// with the experience of the one clean theft in the monitor.
TEST(Loot, ATheftThroughTheSkilldex) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(lay_out_the_map(game));
  auto screens = e2e::new_game_screens(game, {{8600, "S"},
                                              {9100, "move 524 135"},
                                              {9200, "button 1 down"},
                                              {9300, "button 1 up"},
                                              {9800, "move 240 190"},
                                              {10000, "button 1 down"},
                                              {10050, "button 1 up"},
                                              {13500, "dump"},
                                              {13600, "move 409 61"},
                                              {13800, "button 1 down"},
                                              {14000, "move 288 61"},
                                              {14200, "button 1 up"},
                                              {14700, "dump"},
                                              {14900, "Escape"},
                                              {15500, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("loot_theft_open", screens[0]);
  e2e::expect_screen("loot_theft_taken", screens[1]);
  e2e::expect_screen("loot_theft_closed", screens[2]);
}

// In the item-hand cursor (a second right click, in the loot screen) a held button on the first
// body's spanner opens the item menu over the window with what another's item offers (look and
// cancel); let go on its first row, the spanner's look text goes to the monitor and it stays
// with the body.
TEST(Loot, TheItemMenuOnABodysItem) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(lay_out_the_map(game));
  auto screens = e2e::new_game_screens(game, at_the_first_body({{11000, "button 2 down"},
                                                                {11050, "button 2 up"},
                                                                {11200, "move 409 61"},
                                                                {11300, "button 1 down"},
                                                                {11700, "dump"},
                                                                {11800, "button 1 up"},
                                                                {12200, "dump"},
                                                                {12400, "Escape"}}));
  ASSERT_EQ(screens.size(), 2u);
  e2e::expect_screen("loot_item_menu", screens[0]);
  e2e::expect_screen("loot_item_looked", screens[1]);
}
