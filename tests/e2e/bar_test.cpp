// The interface bar as a person sees it on the first map: after a new game,
// its item slot turned by the hand and action keys, its monitor scrolled
// back by a click on the upper half, and a click on the slot that opens a
// combat with the bar's combat panel.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "ui/intface.h"
#include "ui/monitor.h"

namespace {

// The pixels of a rectangle of the bar (bar coordinates) in a dump.
std::string bar_part(const std::string& dump, int x, int y, int w, int h) {
  const std::string_view pixels = testsupport::dump_pixels(dump);
  std::string out;
  for (int row = 0; row < h; ++row) {
    out += pixels.substr(size_t(kBarY + y + row) * testsupport::kScreenW + size_t(x), size_t(w));
  }
  return out;
}

std::string slot_of(const std::string& dump) { return bar_part(dump, 267, 26, 188, 67); }
std::string monitor_of(const std::string& dump) {
  return bar_part(dump, kMonitorX, kMonitorY, kMonitorWidth, kMonitorHeight);
}

}  // namespace

// 'b' makes the right hand active (the empty hand kicks), 'n' steps its
// action on.
TEST(Bar, TheSlotFollowsTheHandAndActionKeys) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "move 600 200"},
                                              {8600, "dump"},
                                              {8700, "b"},
                                              {9500, "dump"},
                                              {9700, "n"},
                                              {10200, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_NE(slot_of(screens[1]), slot_of(screens[0])) << "'b' left the slot as it was";
  EXPECT_NE(slot_of(screens[2]), slot_of(screens[1])) << "'n' left the slot as it was";
  e2e::expect_screen("bar_new_game", screens[0]);
  e2e::expect_screen("bar_right_hand", screens[1]);
  e2e::expect_screen("bar_next_action", screens[2]);
}

// Two date lines ('/') in the monitor; a click on its upper half shows one
// line further back. The pointer jumps from the map straight onto the
// monitor: the hex cursor leaves the map all the same.
TEST(Bar, AClickOnTheMonitorScrollsItBack) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "/"},
                                              {8800, "/"},
                                              {9000, "move 100 412"},
                                              {9200, "dump"},
                                              {9300, "button 1 down"},
                                              {9350, "button 1 up"},
                                              {9600, "dump"}});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(monitor_of(screens[1]), monitor_of(screens[0])) << "the click did not scroll";
  e2e::expect_screen("bar_monitor_printed", screens[0]);
  e2e::expect_screen("bar_monitor_scrolled", screens[1]);
}

// A click on the slot with the punch ready starts a combat: the panel slides
// open beside the bar.
TEST(Bar, AClickOnTheSlotOpensTheCombatPanel) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "move 360 440"},
                                              {8600, "dump"},
                                              {8700, "button 1 down"},
                                              {8750, "button 1 up"},
                                              {10500, "dump"}});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_NE(bar_part(screens[1], 580, 38, 57, 58), bar_part(screens[0], 580, 38, 57, 58))
      << "no combat panel";
  e2e::expect_screen("bar_combat_panel", screens[1]);
}
