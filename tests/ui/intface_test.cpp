// The interface bar's rules and drawing under the headless window system:
// the unarmed hit modes, the hit point counter's stretches and the counters'
// clamps, the action point lights, the ammunition levels, its saved block,
// and art of any size.
#include "ui/intface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "files/db.h"
#include "files/xfile.h"
#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/win.h"
#include "ui/monitor.h"
#include "world/art.h"

namespace {

TEST(BarRules, UnarmedHitModesTakeTheFirstLineTheSkillsAllow) {
  struct Case {
    int hand;
    bool secondary;
    int unarmed, agility, strength, level;
    int mode;
  };
  const Case cases[] = {
      {0, false, 100, 7, 5, 9, 10}, {0, false, 100, 7, 5, 8, 9},  {0, false, 75, 6, 5, 6, 9},
      {0, false, 55, 6, 1, 1, 8},   {0, false, 54, 6, 9, 20, 4},  {0, false, 200, 5, 9, 20, 4},
      {0, true, 130, 7, 5, 16, 13}, {0, true, 130, 7, 5, 15, 12}, {0, true, 115, 7, 5, 12, 12},
      {0, true, 75, 7, 5, 5, 11},   {0, true, 75, 7, 4, 5, 4},    {1, false, 80, 6, 6, 9, 16},
      {1, false, 80, 6, 5, 9, 15},  {1, false, 60, 6, 1, 6, 15},  {1, false, 40, 6, 1, 1, 14},
      {1, false, 39, 6, 1, 1, 5},   {1, true, 125, 8, 6, 15, 19}, {1, true, 125, 7, 6, 15, 18},
      {1, true, 60, 7, 6, 6, 17},   {1, true, 60, 7, 6, 5, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        intface_unarmed_hit_mode(c.hand, c.secondary, c.unarmed, c.agility, c.strength, c.level),
        c.mode)
        << c.hand << " " << c.secondary << " " << c.unarmed << "/" << c.agility << "/" << c.strength
        << "/" << c.level;
  }
}

TEST(BarRules, TheHitPointRollChangesColourAtTheQuarterAndTheHalf) {
  using S = CounterStretch;
  auto same = [](const std::vector<S>& got, const std::vector<S>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, want[i].from) << i;
      EXPECT_EQ(got[i].to, want[i].to) << i;
      EXPECT_EQ(got[i].colour, want[i].colour) << i;
      EXPECT_EQ(got[i].delay, want[i].delay) << i;
    }
  };
  // 80 -> 10 of 100: the normal colour to 50, the second to 25, the third to 10.
  same(intface_hit_point_stretches(80, 0, 10, 100),
       {{80, 50, 0, 250 / 31}, {50, 25, 120, 250 / 26}, {25, 10, 240, 250 / 16}});
  // Rising from the third colour, back through both thresholds.
  same(intface_hit_point_stretches(10, 240, 80, 100),
       {{10, 25, 240, 250 / 16}, {25, 50, 120, 250 / 26}, {50, 80, 0, 250 / 31}});
  // Within one band: one stretch in the colour shown.
  same(intface_hit_point_stretches(60, 0, 55, 100), {{60, 55, 0, 250 / 6}});
  same(intface_hit_point_stretches(30, 120, 30, 100), {{30, 30, 120, 250}});
  // The step delay of the widest roll needs no more than 64 bits.
  EXPECT_EQ(intface_counter_delay(INT_MIN, INT_MAX), 0);
  EXPECT_EQ(intface_counter_delay(INT_MAX, INT_MIN), 0);
  EXPECT_EQ(intface_counter_delay(7, 7), 250);
}

TEST(BarRules, AmmunitionLevelsRoundDownWithinTheColumn) {
  struct Case {
    int amount, maximum, level;
  };
  const Case cases[] = {
      {0, 10, 0},       {10, 10, 70},   {5, 10, 35}, {1, 3, 23}, {2, 3, 46},
      {-5, 10, 0},      {25, 10, 70},   {1, 0, 0},   {4, -3, 0}, {INT_MAX, INT_MAX, 70},
      {INT_MAX, 1, 70}, {INT_MIN, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(intface_ammo_level(c.amount, c.maximum), c.level) << c.amount << "/" << c.maximum;
  }
}

class BarTest : public bartest::BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    ASSERT_EQ(intface_init(), 0);
  }

  static uint8_t bar_pixel(int x, int y) {
    return win_get_buf(intface_window())[size_t(y) * kBarWidth + size_t(x)];
  }

  // The first pixel of an interface art.
  static uint8_t art_pixel(int number, int x = 0, int y = 0) {
    CacheEntry* handle = nullptr;
    int w = 0;
    int h = 0;
    const uint8_t* p =
        art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &handle, &w, &h);
    const uint8_t pixel = p != nullptr && x < w && y < h ? p[size_t(y) * size_t(w) + x] : 0;
    if (handle != nullptr) art_unlock(handle);
    return pixel;
  }

  // The bar's pixels of a rectangle.
  static std::string area(int x, int y, int w, int h) {
    std::string out;
    const uint8_t* buf = win_get_buf(intface_window());
    for (int row = 0; row < h; ++row) {
      out.append(reinterpret_cast<const char*>(buf) + size_t(y + row) * kBarWidth + x, size_t(w));
    }
    return out;
  }

  // A 9 x 17 cell of the counter strip (art 82) from a column.
  static std::string strip_cell(int column) {
    CacheEntry* handle = nullptr;
    int w = 0;
    int h = 0;
    const uint8_t* p =
        art_lock_frame_data_size(art_id(kArtInterface, 82, 0, 0, 0), &handle, &w, &h);
    std::string cell;
    for (int row = 0; row < 17; ++row) {
      cell.append(reinterpret_cast<const char*>(p) + size_t(row) * size_t(w) + size_t(column), 9);
    }
    art_unlock(handle);
    return cell;
  }

  std::string saved_block() {
    const std::string path = (dir_.path() / "bar.sav").string();
    XFile* out = db_fopen_trusted(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(intface_save(out), 0);
    db_fclose(out);
    return testsupport::read_file(path);
  }

  int load_block(const std::vector<int>& words) {
    const std::string path = (dir_.path() / "bar.in").string();
    XFile* out = db_fopen_trusted(path.c_str(), "wb");
    for (int w : words) db_fwrite_int(out, w);
    db_fclose(out);
    XFile* in = db_fopen_trusted(path.c_str(), "rb");
    const int result = intface_load(in);
    db_fclose(in);
    return result;
  }
};

TEST_F(BarTest, TheLightsShowPointsThenBonusPointsOrAllForAnotherTurn) {
  constexpr int kX = 316;
  constexpr int kY = 14;
  const uint8_t background = bar_pixel(kX + 2, kY + 2);
  const uint8_t point = art_pixel(83, 2, 2);
  const uint8_t bonus = art_pixel(84, 2, 2);
  const uint8_t other = art_pixel(85, 2, 2);
  ASSERT_NE(point, bonus);
  struct Case {
    int points, bonus;
    int lit_points, lit_bonus;
    bool others_turn;
  };
  const Case cases[] = {{-1, -1, 0, 0, true}, {12, 3, 10, 0, false}, {3, 2, 3, 2, false},
                        {0, 0, 0, 0, false},  {8, 5, 8, 2, false},   {-7, 4, 0, 4, false}};
  for (const Case& c : cases) {
    intface_update_action_points(c.points, c.bonus);
    for (int k = 0; k < 10; ++k) {
      uint8_t want = background;
      if (c.others_turn) {
        want = other;
      } else if (k < c.lit_points) {
        want = point;
      } else if (k < c.lit_points + c.lit_bonus) {
        want = bonus;
      }
      EXPECT_EQ(bar_pixel(kX + 9 * k + 2, kY + 2), want) << c.points << "/" << c.bonus << " " << k;
    }
  }
}

TEST_F(BarTest, CountersClampToThreeDigitsAndFillWithZeros) {
  constexpr int kX = 473;
  constexpr int kY = 40;
  intface_draw_counter(kX, kY, 999, 999, 0, 0);
  const std::string most = area(kX, kY, 33, 17);
  intface_draw_counter(kX, kY, 0, 1234, 0, 0);
  EXPECT_EQ(area(kX, kY, 33, 17), most);
  intface_draw_counter(kX, kY, -999, -999, 0, 0);
  const std::string least = area(kX, kY, 33, 17);
  EXPECT_NE(least, most);
  intface_draw_counter(kX, kY, 0, INT_MIN, 0, 0);
  EXPECT_EQ(area(kX, kY, 33, 17), least);
  // 7 shows 0 in the hundreds and the tens; the colours are 120 columns apart.
  intface_draw_counter(kX, kY, 7, 7, 0, 0);
  const std::string seven = area(kX + 6, kY, 9, 17);
  EXPECT_EQ(area(kX + 15, kY, 9, 17), seven);
  intface_draw_counter(kX, kY, 0, 0, 0, 0);
  EXPECT_EQ(area(kX + 6, kY, 9, 17), seven);
  intface_draw_counter(kX, kY, 0, 0, 120, 0);
  EXPECT_NE(area(kX + 6, kY, 9, 17), seven);
}

TEST_F(BarTest, TheSavedBlockLoadsBackAndABadHandIsRefused) {
  const std::string first = saved_block();
  ASSERT_EQ(first.size(), 16u);
  // enabled 1, hidden 1, left hand, panel closed.
  EXPECT_EQ(first, std::string("\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0", 16));
  // Flags other than 0 count as 1; the right hand; a disabled bar.
  ASSERT_EQ(load_block({0, 7, 1, 0}), 0);
  EXPECT_EQ(intface_active_hand(), 1);
  EXPECT_EQ(intface_is_enabled(), 0);
  EXPECT_EQ(intface_is_hidden(), 1);
  const std::string second = saved_block();
  EXPECT_EQ(second, std::string("\0\0\0\0\0\0\0\1\0\0\0\1\0\0\0\0", 16));
  // Save, load, save: the same bytes, the combat panel's flag with them.
  ASSERT_EQ(load_block({1, 0, 0, 5}), 0);
  EXPECT_EQ(intface_combat_panel_open(), 1);
  const std::string third = saved_block();
  EXPECT_EQ(third, std::string("\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\1", 16));
  {
    const std::string path = (dir_.path() / "bar.sav").string();
    XFile* in = db_fopen_trusted(path.c_str(), "rb");
    ASSERT_EQ(intface_load(in), 0);
    db_fclose(in);
    EXPECT_EQ(saved_block(), third);
  }
  // A hand other than 0 or 1, and a short block: refused, nothing changes.
  for (const std::vector<int>& bad :
       {std::vector<int>{0, 1, 2, 0}, std::vector<int>{0, 1, -1, 0}, std::vector<int>{0, 1}}) {
    EXPECT_EQ(load_block(bad), -1);
    EXPECT_EQ(saved_block(), third);
  }
  intface_exit();
  const std::string path = (dir_.path() / "bar.sav").string();
  XFile* out = db_fopen_trusted(path.c_str(), "wb");
  EXPECT_EQ(intface_save(out), -1) << "no bar, no block";
  db_fclose(out);
}

// Every picture of the bar may have any size: tiny or far too big, it is cut
// to where it goes, and buttons read no further than their own images.
TEST_F(BarTest, ArtOfAnySizeIsClippedToWhereItGoes) {
  const std::vector<std::string> names = {
      "ibar.frm",     "invbutup.frm", "invbutdn.frm", "optbutup.frm", "optbutdn.frm",
      "bigredup.frm", "bigreddn.frm", "mapup.frm",    "mapdn.frm",    "chaup.frm",
      "chadn.frm",    "wrsup.frm",    "wrsdn.frm",    "slotup.frm",   "slotdn.frm",
      "slotno.frm",   "numbers.frm",  "lightgrn.frm", "lightyel.frm", "lightred.frm",
      "panelanm.frm", "turnup.frm",   "turndn.frm",   "doneup.frm",   "donedn.frm",
      "panelgo.frm",  "panelwt.frm",  "boxback.frm",  "aptag.frm",    "apnums.frm"};
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{700, 120}, std::pair{3, 40}}) {
    intface_exit();
    for (const std::string& name : names) patch_art(name.c_str(), w, h, 77);
    ASSERT_EQ(intface_init(), 0) << w << "x" << h;
    intface_show();
    for (int points : {-1, 4, 10}) intface_update_action_points(points, 2);
    intface_draw_counter(473, 40, -12, 345, 120, 0);
    intface_draw_counter(473, 75, 5, 5, 240, 0);
    intface_show_combat_panel(0);
    intface_combat_turn_start();
    intface_combat_turn_end();
    intface_hide_combat_panel(0);
    monitor_print("A long enough message to wrap over the monitor's width once or twice.");
    // The bar's own picture covers what it reaches; black beyond it.
    EXPECT_EQ(bar_pixel(0, 0), 77);
    EXPECT_EQ(bar_pixel(2, 1), w > 2 && h > 1 ? 77 : color_table[0]);
  }
}

// The roll as it shows, watched at every read of the clock its waits make:
// from 80 down to 79 the units turn over their two wheel pictures, the tens
// turn over theirs in between, then both show their new digits.
std::vector<std::string> g_frames;
uint32_t g_roll_now = 0;
uint32_t watching_clock() {
  const uint8_t* buf = win_get_buf(intface_window());
  std::string frame;
  for (int row = 0; row < 17; ++row) {
    frame.append(reinterpret_cast<const char*>(buf) + size_t(40 + row) * kBarWidth + 473, 33);
  }
  if (g_frames.empty() || g_frames.back() != frame) g_frames.push_back(frame);
  return ++g_roll_now;
}

TEST_F(BarTest, TheCounterRollsThroughItsWheelPictures) {
  constexpr int kX = 473;
  constexpr int kY = 40;
  // Each state as drawn at once: digits of the strip, the wheels at 90 and 99.
  auto state = [&](int hundreds, int tens, int units) {
    intface_draw_counter(kX, kY, 0, 0, 0, 0);
    auto glyph = [&](int place, int column) {
      const std::string cell = strip_cell(column);
      uint8_t* buf = win_get_buf(intface_window());
      for (int row = 0; row < 17; ++row) {
        for (int x = 0; x < 9; ++x) {
          buf[size_t(kY + row) * kBarWidth + size_t(kX + 6 + 9 * place + x)] =
              uint8_t(cell[size_t(row) * 9 + size_t(x)]);
        }
      }
    };
    glyph(0, hundreds);
    glyph(1, tens);
    glyph(2, units);
    return area(kX, kY, 33, 17);
  };
  constexpr int A = 90;
  constexpr int B = 99;
  const std::vector<std::string> want = {state(0, 72, A), state(0, 72, B), state(0, A, B),
                                         state(0, B, B), state(0, 63, 81)};
  intface_draw_counter(kX, kY, 80, 80, 0, 0);
  g_frames.clear();
  host_set_tick_func(watching_clock);
  intface_draw_counter(kX, kY, 80, 79, 0, 3);
  host_set_tick_func(bartest::fake_clock);
  ASSERT_EQ(g_frames.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(g_frames[i], want[i]) << "frame " << i;
}

}  // namespace
