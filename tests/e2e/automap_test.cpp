// The automap window as a person sees it on the first map: Tab opens it in
// low detail, 'h' (or the switch) shows the scenery as well, and the motion
// sensor used from the hand opens it with the scanner, the living critters
// in red.
#include <gtest/gtest.h>

#include <string>

#include "e2e/golden.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/sample/protos.h"

namespace {

// The temple's map script gives the player a motion sensor and puts it in
// the hand the bar shows.
void give_the_sensor(const testsupport::GameRun& game) {
  const std::string pid = std::to_string(sample::kSampleScanner);
  const std::string body = "  op 0x80BF\n  push " + pid +
                           "\n  push 0\n  push 0\n  push -1\n  op 0x80B7\n  op 0x80D8\n"
                           "  op 0x80BF\n  op 0x80BF\n  push " +
                           pid + "\n  op 0x810D\n  op 0x80DA\n";
  ASSERT_NO_FATAL_FAILURE(e2e::patch_temple_map_script(game, body));
}

// The pixels of a screen rectangle in a dump.
std::string part(const std::string& dump, int x, int y, int w, int h) {
  const std::string_view pixels = testsupport::dump_pixels(dump);
  std::string out;
  for (int row = 0; row < h; ++row) {
    out += pixels.substr(size_t(y + row) * testsupport::kScreenW + size_t(x), size_t(w));
  }
  return out;
}

// The sketch's screen and the detail switch on the screen.
std::string sketch(const std::string& dump) { return part(dump, 119, 4, 411, 408); }
std::string detail_switch(const std::string& dump) { return part(dump, 532, 340, 42, 74); }

}  // namespace

// Tab opens the automap over the map in low detail (walls and the player's
// cross), 'h' adds the scenery and turns the switch up; a click on the
// switch gives low detail back, Tab closes the window and the map stands as
// it was.
TEST(Automap, LowAndHighDetail) {
  testsupport::GameRun game;
  auto screens = e2e::new_game_screens(game, {{8500, "move 600 200"},
                                              {8600, "dump"},
                                              {8700, "Tab"},
                                              {9200, "dump"},
                                              {9300, "H"},
                                              {9700, "dump"},
                                              {9800, "move 553 377"},
                                              {9900, "button 1 down"},
                                              {9950, "button 1 up"},
                                              {10400, "move 600 200"},
                                              {10600, "dump"},
                                              {10700, "Tab"},
                                              {11200, "dump"}});
  ASSERT_EQ(screens.size(), 5u);
  EXPECT_NE(sketch(screens[2]), sketch(screens[1])) << "'h' left the sketch as it was";
  e2e::expect_screen("automap_low_detail", screens[1]);
  e2e::expect_screen("automap_high_detail", screens[2]);
  EXPECT_NE(detail_switch(screens[2]), detail_switch(screens[1])) << "the switch stayed down";
  EXPECT_EQ(sketch(screens[3]), sketch(screens[1])) << "the switch left high detail on";
  EXPECT_EQ(detail_switch(screens[3]), detail_switch(screens[1]));
  EXPECT_TRUE(e2e::same_map_pixels(screens[4], screens[0]));
}

// The sensor in the hand, used from the bar's item slot, opens the automap
// with the scanner on: the living critters show in red.
// Esc gives the map back.
TEST(Automap, TheSensorUsedFromTheHand) {
  testsupport::GameRun game;
  ASSERT_NO_FATAL_FAILURE(give_the_sensor(game));
  auto screens = e2e::new_game_screens(game, {{8500, "move 360 440"},
                                              {8600, "dump"},
                                              {8700, "button 1 down"},
                                              {8760, "button 1 up"},
                                              {9500, "dump"},
                                              {9600, "Escape"},
                                              {10100, "dump"}});
  ASSERT_EQ(screens.size(), 3u);
  e2e::expect_screen("automap_scanner", screens[1]);
  EXPECT_TRUE(e2e::same_map_pixels(screens[2], screens[0]));
}
