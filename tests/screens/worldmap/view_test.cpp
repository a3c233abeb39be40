// The world-map view's rules without the screen: the fog over a sub-tile's
// square (black, darkened, clear) clipped to the view, which circles are
// drawn by their size and place, the edge-scroll cursors and the view's
// scroll limits with the can-scroll flag.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/color.h"
#include "screens/worldmap/worldmap_view.h"
#include "tools/sample/worldmap_art.h"
#include "ui/gmouse.h"

namespace {

// The buffer stands for the whole screen. By the cases below, the view takes columns 22 to 471 and
// rows 21 to 463 of it, so clipping can be told from running off the buffer.
constexpr int kW = 640;
constexpr int kH = 480;
// The three values differ from each other, so a pixel left alone, one darkened and one blacked out
// can be told apart.
constexpr uint8_t kGround = 90;
constexpr uint8_t kDarkened = 17;
constexpr uint8_t kBlack = 3;

struct FogCase {
  const char* what;
  int x, y, fog;
  // The square covered inside the view (inclusive left/top, exclusive
  // right/bottom), or an empty one.
  int x0, y0, x1, y1;
  uint8_t expected;
};

TEST(WorldMapView, FogCoversItsSquareInsideTheViewOnly) {
  // Level 75 of a colour is kDarkened for the ground's colour; black is
  // whatever the colour table gives for (0, 0, 0).
  const uint8_t old_black = color_table[0];
  // The table is indexed by colour in the high byte and level in the low one: (90 << 8) | 75 is
  // entry 23115.
  const uint8_t old_dark = intensity_table[(kGround << 8) | 75];
  color_table[0] = kBlack;
  intensity_table[(kGround << 8) | 75] = kDarkened;
  // A fog square has a side of 50. At x = -10 it ends at 40 and starts at the view's edge, 22; at
  // x = 450 it would end at 500 but is cut at 472; at y = 440 it is cut at 464 instead of 490. A
  // square at x = 480 starts right of the view, so nothing may change.
  const FogCase cases[] = {
      {"dark, inside", 100, 100, 0, 100, 100, 150, 150, kBlack},
      {"seen, inside", 100, 100, 1, 100, 100, 150, 150, kDarkened},
      {"visited leaves it", 100, 100, 2, 0, 0, 0, 0, kGround},
      {"a state beyond the three leaves it", 100, 100, 7, 0, 0, 0, 0, kGround},
      {"across the view's left edge", -10, 30, 0, 22, 30, 40, 80, kBlack},
      {"across its top edge", 60, 0, 1, 60, 21, 110, 50, kDarkened},
      {"across its right edge", 450, 300, 0, 450, 300, 472, 350, kBlack},
      {"across its bottom edge", 300, 440, 1, 300, 440, 350, 464, kDarkened},
      {"wholly on the panel", 480, 100, 0, 0, 0, 0, 0, kGround},
  };
  for (const FogCase& c : cases) {
    std::vector<uint8_t> buf(size_t(kW) * kH, kGround);
    wm_fog_square(buf.data(), kW, c.x, c.y, c.fog);
    // Mismatches are counted over all 307200 pixels, so a bad case gives one message instead of
    // one per pixel.
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        wrong += buf[size_t(y) * kW + size_t(x)] != (inside ? c.expected : kGround);
      }
    }
    EXPECT_EQ(wrong, 0) << c.what;
  }
  // The tables are shared by the whole program, so the borrowed entries go back before another
  // test reads them.
  color_table[0] = old_black;
  intensity_table[(kGround << 8) | 75] = old_dark;
}

TEST(WorldMapView, ACircleIsDrawnOnlyWhollyInsideTheViewsFrame) {
  struct Case {
    int size, x, y, fits;
  } cases[] = {
      {sample::kCircleSmall, 0, 0, 1},
      {sample::kCircleSmall, -1, 0, 0},
      {sample::kCircleSmall, 0, -1, 0},
      {sample::kCircleSmall, 472 - 24, 465 - 24, 1},
      {sample::kCircleSmall, 473 - 24, 100, 0},
      {sample::kCircleSmall, 100, 466 - 24, 0},
      {sample::kCircleMedium, 472 - 40, 465 - 40, 1},
      {sample::kCircleMedium, 473 - 40, 465 - 40, 0},
      {sample::kCircleLarge, 472 - 60, 465 - 60, 1},
      {sample::kCircleLarge, 472 - 60, 466 - 60, 0},
  };
  // The circle's frame starts at 0, not at the fog's 22, and its far edges may reach 472 and 465
  // but not pass them. A small circle of 24 fits at x = 448 (448 + 24 = 472) and is refused at
  // 449.
  for (const Case& c : cases) {
    EXPECT_EQ(wm_circle_fits(c.x, c.y, c.size, c.size), c.fits)
        << c.size << " at " << c.x << ", " << c.y;
  }
}

TEST(WorldMapView, EdgeCursorsGoClockwiseFromTheNorthWest) {
  struct Case {
    int dx, dy, cursor;
  } cases[] = {
      {-1, -1, 4}, {0, -1, 5},  {1, -1, 6},
      {1, 0, 7},   {1, 1, 8},   {0, 1, 9},
      {-1, 1, 10}, {-1, 0, 11}, {0, 0, kMouseCursorArrow},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wm_edge_cursor(c.dx, c.dy), c.cursor) << c.dx << ", " << c.dy;
    // Each of the eight directions must have a blocked twin at a fixed shift within the blocked
    // range; the arrow has none.
    if (c.cursor != kMouseCursorArrow) {
      EXPECT_GE(c.cursor + kMouseCursorBlockedShift, kMouseCursorBlockedFirst);
      EXPECT_LE(c.cursor + kMouseCursorBlockedShift, kMouseCursorBlockedLast);
    }
  }
}

TEST(WorldMapView, TheViewStaysWithinItsLimitsAndSaysWhenItCannotScroll) {
  // The sample world: 3 x 2 tiles, limits 600 across and 157 down.
  wmSetScrollLimits(600, 157);
  wmSetViewOrigin(0, 0);
  int can = -1;
  struct Step {
    const char* what;
    int dx, dy, x, y, can;
  } steps[] = {
      {"west at 0", -1, 0, 0, 0, 0},   {"north at 0", 0, -1, 0, 0, 0}, {"east", 1, 0, 20, 0, 1},
      {"south-east", 1, 1, 40, 20, 1}, {"west", -1, 0, 20, 20, 1},
  };
  // The steps build on each other: each starts at the origin the last one left, so their order
  // matters.
  for (const Step& s : steps) {
    ASSERT_EQ(wmScrollView(20, 20, s.dx, s.dy, &can, 0), 0);
    int x = -1, y = -1;
    wmViewOrigin(&x, &y);
    EXPECT_EQ(x, s.x) << s.what;
    EXPECT_EQ(y, s.y) << s.what;
    EXPECT_EQ(can, s.can) << s.what;
  }
  // One step would give 610 and 170; both are cut to the limits, 600 and 157.
  wmSetViewOrigin(590, 150);
  wmScrollView(20, 20, 1, 1, &can, 0);
  int x = -1, y = -1;
  wmViewOrigin(&x, &y);
  EXPECT_EQ(x, 600) << "clamped, not past the limit";
  EXPECT_EQ(y, 157);
  EXPECT_EQ(can, 1) << "short of the limit a step still scrolls";
  wmScrollView(20, 20, 1, 0, &can, 0);
  EXPECT_EQ(can, 0) << "at the limit";
  wmSetViewOrigin(-50, 9999);
  wmViewOrigin(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 157);
  // Limits and origin outlive the test, so both are set back to zero.
  wmSetScrollLimits(0, 0);
  wmSetViewOrigin(0, 0);
}

}  // namespace
