// The skilldex and the elevator panel under the headless window system
// over the sample data, driven pass by pass: a background process of the
// test hands in codes at the passes a case names. The clock is the virtual
// one read through a replaced tick, which also lets a case look at the
// screen whenever the panel reads the time.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/win_fixture.h"
#include "sample_ui_fixture.h"
#include "support/support.h"
#include "tools/sample/art.h"
#include "ui/elevator.h"
#include "ui/skilldex.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/map.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPassLimit = 2000;  // then the quit state ends a panel left open

using namespace uitest::passes;

class PanelTest : public uitest::SampleUiFixture {
 protected:
  void SetUp() override {
    SampleUiFixture::SetUp();
    if (HasFatalFailure()) return;
    start(kPassLimit, watched_clock);
    host_delay(1000);
  }

  void TearDown() override {
    stop();
    SampleUiFixture::TearDown();
    EXPECT_FALSE(g_overran) << "a panel did not end by itself";
  }

  // A patched interface art that is no image at all.
  void break_art(const char* file) {
    ASSERT_TRUE(sample::write_file(dir_.path() / "patch" / "art" / "intrface" / file,
                                   std::string_view("no image")));
    art_flush();
  }
};

// ---------------------------------------------------------------------------
// The skilldex.

// Each way out and what it gives; a code past the eighth skill is no choice.
TEST_F(PanelTest, SkilldexResults) {
  struct Case {
    const char* what;
    std::vector<int> codes;
    int result;
  } cases[] = {
      {"Esc", {27}, 0},
      {"Enter", {13}, 0},
      {"the close button", {500}, 0},
      {"the first skill", {501}, 1},
      {"the eighth skill", {508}, 8},
      {"a code past the skills, then Esc", {509, 27}, 0},
      {"a key of no meaning, then the third skill", {'x', 503}, 3},
  };
  const int windows = win_count_windows();
  for (const Case& c : cases) {
    again();
    for (size_t i = 0; i < c.codes.size(); ++i) code_at(int(2 + i), c.codes[i]);
    EXPECT_EQ(skilldex_select(), c.result) << c.what;
    EXPECT_EQ(win_count_windows(), windows) << c.what << ": the panel stayed";
  }
  again();
  g_steps.push_back({3, [] { game_quit_state = 2; }});
  EXPECT_EQ(skilldex_select(), 0) << "the quit state";
  EXPECT_EQ(skilldex_skill_of(1), 8);
  EXPECT_EQ(skilldex_skill_of(8), 13);
  EXPECT_EQ(skilldex_skill_of(9), -1);
}

// A chosen skill keeps the pressed button 111 ms on the screen; closing
// without a choice goes at once. Colour cycling runs again after, and the
// world's background work only when it ran before.
TEST_F(PanelTest, SkilldexHoldsAChoiceAndRestoresTheWorld) {
  uint32_t posted = 0;
  g_steps.push_back({2, [&] {
                       posted = now();
                       enqueue_input(505);
                     }});
  cycle_disable();
  ASSERT_EQ(map_world_processing_disabled(), 1);
  EXPECT_EQ(skilldex_select(), 5);
  const uint32_t held = now() - posted;
  EXPECT_GE(held, 111u);
  EXPECT_LT(held, 111u + 2u);
  EXPECT_EQ(cycle_is_enabled(), 1);
  EXPECT_EQ(map_world_processing_disabled(), 1) << "the world was off before";

  again();
  g_steps.push_back({2, [&] {
                       posted = now();
                       enqueue_input(27);
                     }});
  EXPECT_EQ(skilldex_select(), 0);
  EXPECT_LT(now() - posted, 2u);
}

// Art of any size: a background smaller than the places on it, a short
// digit strip and small button images draw clipped; a missing art refuses
// the panel with everything released.
TEST_F(PanelTest, SkilldexArtOfAnySizeAndMissingArt) {
  patch_art("skilldex.frm", 40, 30, 5);
  patch_art("bignum.frm", 30, 10, 6);
  patch_art("skldxdn.frm", 3, 2, 7);
  patch_art("lsbutdn.frm", 2, 2, 8);
  code_at(2, 501);
  EXPECT_EQ(skilldex_select(), 1);

  const int windows = win_count_windows();
  break_art("skldxup.frm");
  testsupport::DebugCapture debug;
  again();
  EXPECT_EQ(skilldex_select(), -1);
  EXPECT_NE(debug.text().find("Error loading skilldex dialog data!"), std::string::npos);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_EQ(g_pass, 0) << "it waited for input";
}

// ---------------------------------------------------------------------------
// The elevator panel.

// The start level of a kind for where the caller stands, kept within the
// kind's levels whatever the elevation (which may come from a map file).
TEST(ElevatorTables, StartLevels) {
  struct Case {
    int kind, map, elevation, level;
  } cases[] = {
      {0, 14, 0, 0},       {0, 14, 1, 1},       {0, 15, 0, 2},  {0, 15, 1, 3}, {12, 29, 0, 3},
      {12, 28, 2, 2},      {1, 24, 0, 1},       {4, 35, 0, 2},  {5, 43, 1, 1}, {11, 48, 2, 0},
      {0, 99, 2, 2},       {1, 99, 3, 1},       {11, 48, 1, 0},  // the rule gives -1
      {0, 99, 7, 3},   // a map not in the table keeps the elevation: 7 - 3 is past the last
      {2, 26, 50, 2},  // an entry of a later kind
      {23, 62, 5, 1},  // an entry past the 96 of the list
      {0, 14, INT_MAX, 3}, {0, 14, INT_MIN, 0}, {5, 99, -4, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(elevator_start_level(c.kind, c.map, c.elevation), c.level)
        << "kind " << c.kind << " on map " << c.map << " at " << c.elevation;
  }
  EXPECT_EQ(elevator_start_level(24, 14, 0), -1);
  EXPECT_EQ(elevator_start_level(-1, 14, 0), -1);
  EXPECT_EQ(elevator_indicator_image(4, 3), 12);
  EXPECT_EQ(elevator_indicator_image(4, 2), 8);
  EXPECT_EQ(elevator_indicator_image(3, 1), 6);
  EXPECT_EQ(elevator_indicator_image(2, 1), 12);
  EXPECT_EQ(elevator_indicator_image(4, 7), 12);
  EXPECT_EQ(elevator_indicator_image(4, -2), 0);
}

TEST(ElevatorTables, KeysSoundsAndRides) {
  struct Key {
    int kind, code, level;
  } keys[] = {
      {1, 'g', 1},  {1, 'G', 1},  {1, '1', 2}, {1, '2', 0}, {0, '4', 4},
      {0, '5', 0},  {7, '6', 3},  {7, '1', 0}, {2, 27, 0},  {0, 256 + '3', 3},  // the low 8 bits
      {24, '1', 0}, {-1, '1', 0},
  };
  for (const Key& k : keys) {
    EXPECT_EQ(elevator_level_for_key(k.kind, k.code), k.level)
        << "kind " << k.kind << " code " << k.code;
  }
  struct Sound {
    int levels, distance;
    const char* name;
  } sounds[] = {
      {2, 1, "ELV1_1"}, {3, 1, "ELV1_2"}, {3, 2, "ELV1_1"}, {4, 1, "ELV1_3"},
      {4, 2, "ELV2_3"}, {4, 3, "ELV1_1"}, {2, 3, "ELV1_1"},  // the nearest listed distance
      {4, 9, "ELV1_1"}, {4, 0, nullptr},  {5, 1, nullptr},
  };
  for (const Sound& s : sounds) {
    const char* got = elevator_ride_sound(s.levels, s.distance);
    EXPECT_STREQ(got != nullptr ? got : "(none)", s.name != nullptr ? s.name : "(none)")
        << s.levels << " levels, " << s.distance << " travelled";
  }
  // A whole strip in about 3.3 s whatever the count: 48 frames of 69 ms,
  // 72 of 46, 144 of 23.
  EXPECT_EQ(elevator_ride_frames(4, 0, 3), 48);
  EXPECT_EQ(elevator_ride_frames(4, 3, 1), 32);
  EXPECT_EQ(elevator_ride_frames(3, 2, 0), 72);
  EXPECT_EQ(elevator_ride_frames(2, 0, 1), 144);
  EXPECT_EQ(elevator_ride_frames(4, 2, 2), 0);
  EXPECT_EQ(elevator_frame_ms(4), 69);
  EXPECT_EQ(elevator_frame_ms(3), 46);
  EXPECT_EQ(elevator_frame_ms(2), 23);
  ASSERT_NE(elevator_kind_info(0), nullptr);
  EXPECT_EQ(elevator_kind_info(0)->levels, 4);
  EXPECT_EQ(elevator_kind_info(23)->destinations[1].map, 63);
  EXPECT_EQ(elevator_kind_info(24), nullptr);
}

// The panel's image row of the indicator's lit mark (the sample strip's
// mark lies 3 rows lower for each image): the image shown, -1 when none.
int shown_indicator() {
  const int id = win_at_point(320, 190);
  if (id <= 0) return -1;
  const uint8_t* buf = win_get_buf(id);
  const int width = win_width(id);
  const uint8_t mark = sample::sample_shade(1.0, 0.85, 0.3, 1.0);
  for (int row = 0; row < 40; ++row) {
    if (buf[size_t(41 + row) * size_t(width) + 121 + 20] == mark) return (row - 2) / 3;
  }
  return -1;
}

// Kind 0 from its top level: '4' rides to level 3, the indicator stepping
// down the strip from image 0 to 12 in 48 frames of 69 ms, then 200 ms
// before the panel closes with the bottom map's gallery.
TEST_F(PanelTest, ElevatorRideFromTheTopToTheBottom) {
  std::vector<int> images;
  g_on_tick = [&] {
    const int image = shown_indicator();
    if (image != -1 && (images.empty() || images.back() != image)) images.push_back(image);
  };
  uint32_t posted = 0;
  g_steps.push_back({2, [&] {
                       posted = now();
                       enqueue_input('4');
                     }});
  int map = 14, elevation = 0, tile = -1;
  testsupport::DebugCapture debug;
  ASSERT_EQ(elevator_choose_level(0, &map, &elevation, &tile), 0);
  EXPECT_EQ(map, 15);
  EXPECT_EQ(elevation, 1);
  EXPECT_EQ(tile, 21340);
  EXPECT_NE(debug.text().find("the start elev level 0"), std::string::npos);
  const uint32_t took = now() - posted;
  EXPECT_GE(took, 48u * 69u + 200u);
  EXPECT_LT(took, 48u * 69u + 200u + 5u) << "more than 48 frames of 69 ms";
  std::vector<int> want;
  for (int i = 0; i <= 12; ++i) want.push_back(i);
  EXPECT_EQ(images, want);
}

// Choosing the level shown plays no slide and still gives its destination;
// Esc leaves the panel open; a release code past the kind's levels is
// ignored; the quit state closes it with the outputs as they were.
TEST_F(PanelTest, ElevatorChoicesWithoutARide) {
  uint32_t posted = 0;
  g_steps.push_back({2, [&] {
                       posted = now();
                       enqueue_input(500);
                     }});
  int map = 14, elevation = 0, tile = -1;
  ASSERT_EQ(elevator_choose_level(0, &map, &elevation, &tile), 0);
  EXPECT_EQ(map, 14);
  EXPECT_EQ(elevation, 0);
  EXPECT_EQ(tile, 18940);
  EXPECT_GE(now() - posted, 200u);
  EXPECT_LT(now() - posted, 200u + 5u) << "a slide ran";

  // Kind 1 has two levels: 503 and Esc do nothing, 'g' is level 0.
  again();
  code_at(2, 27);
  code_at(3, 503);
  code_at(4, 'g');
  map = 23, elevation = 0, tile = -1;
  ASSERT_EQ(elevator_choose_level(1, &map, &elevation, &tile), 0);
  EXPECT_EQ(map, 23);
  EXPECT_EQ(tile, 18557);
  EXPECT_GE(g_pass, 4);

  const int windows = win_count_windows();
  again();
  g_steps.push_back({3, [] { game_quit_state = 1; }});
  map = 14, elevation = 1, tile = 77;
  EXPECT_EQ(elevator_choose_level(0, &map, &elevation, &tile), -1);
  EXPECT_EQ(map, 14);
  EXPECT_EQ(elevation, 1);
  EXPECT_EQ(tile, 77);
  EXPECT_EQ(win_count_windows(), windows);
}

// A kind outside 0..23 opens nothing; a missing art refuses the panel with
// the world restored; art of any size draws clipped.
TEST_F(PanelTest, ElevatorRefusalsAndArtOfAnySize) {
  const int windows = win_count_windows();
  for (int kind : {24, -1, INT_MAX}) {
    int map = 14, elevation = 0, tile = 5;
    EXPECT_EQ(elevator_choose_level(kind, &map, &elevation, &tile), -1);
    EXPECT_EQ(map, 14);
    EXPECT_EQ(tile, 5);
    EXPECT_EQ(win_count_windows(), windows);
  }
  EXPECT_EQ(g_pass, 0);

  cycle_disable();
  break_art("elind.frm");
  int map = 14, elevation = 0, tile = 5;
  EXPECT_EQ(elevator_choose_level(0, &map, &elevation, &tile), -1);
  EXPECT_EQ(tile, 5);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_EQ(cycle_is_enabled(), 1);

  // A strip shorter than 13 rows, a plate taller than the background,
  // buttons smaller than art 141.
  patch_art("elind.frm", 50, 7, 9);
  patch_art("elpanel1.frm", 30, 20, 10);
  patch_art("elplate1.frm", 90, 90, 11);
  patch_art("elbutup.frm", 2, 3, 12);
  code_at(2, '1');
  map = 23, elevation = 0, tile = -1;
  EXPECT_EQ(elevator_choose_level(1, &map, &elevation, &tile), 0);
  EXPECT_EQ(map, 24);
  EXPECT_EQ(tile, 18158);
}

}  // namespace
