// The hex and square grids: conversions both ways over the whole grid,
// distances and directions worked out by hand, lines, edges and the scroll
// limits of the 640 x 380 view.
#include "world/tile.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/color.h"
#include "world/map.h"

namespace {

constexpr int kViewWidth = 640;
constexpr int kViewHeight = 380;
constexpr int kMiddle = 20100;

std::vector<Rect> blits;
void record_blit(Rect* rect) { blits.push_back(*rect); }

class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The colours of the hex images.
    color_table[(4 << 10) | (4 << 5) | 4] = 1;
    color_table[31] = 2;
    color_table[31 << 10] = 3;
    buffer_.assign(kViewWidth * kViewHeight, 7);
    tile_init(nullptr, 100, 100, 200, 200, buffer_.data(), kViewWidth, kViewHeight, kViewWidth,
              record_blit);
    tile_enable_refresh();
    blits.clear();
    map_elevation = 0;
  }
  std::vector<uint8_t> buffer_;
};

int tile_of(int column, int row) { return row * 200 + column; }

TEST_F(TileTest, CentreCellAndScrollLimits) {
  EXPECT_EQ(tile_center(), kMiddle);
  int x, y;
  ASSERT_EQ(tile_to_screen(kMiddle, &x, &y, 0), 0);
  EXPECT_EQ(x, 304);
  EXPECT_EQ(y, 182);
  int min_c, max_c, min_r, max_r, set;
  tile_scroll_limits(&min_c, &max_c, &min_r, &max_r, &set);
  EXPECT_EQ(set, 1);
  EXPECT_EQ(min_c, 43);
  EXPECT_EQ(max_c, 155);
  EXPECT_EQ(min_r, 44);
  EXPECT_EQ(max_r, 155);
  // Screen column 199 - column: 44..154 and rows 45..154 are allowed.
  EXPECT_EQ(tile_set_center(tile_of(199 - 44, 45), kTileCenterIgnoreLimits), 0);
  EXPECT_EQ(tile_set_center(tile_of(199 - 154, 154), kTileCenterIgnoreLimits), 0);
  EXPECT_EQ(tile_set_center(tile_of(199 - 43, 100), kTileCenterIgnoreLimits), -1);
  EXPECT_EQ(tile_set_center(tile_of(199 - 155, 100), kTileCenterIgnoreLimits), -1);
  EXPECT_EQ(tile_set_center(tile_of(100, 44), kTileCenterIgnoreLimits), -1);
  EXPECT_EQ(tile_set_center(tile_of(100, 155), kTileCenterIgnoreLimits), -1);
  EXPECT_EQ(tile_center(), tile_of(199 - 154, 154));
  EXPECT_EQ(tile_set_center(40000, kTileCenterIgnoreLimits), -1);
  EXPECT_EQ(tile_set_center(-1, kTileCenterIgnoreLimits), -1);
}

TEST_F(TileTest, EveryHexRoundTripsThroughTheScreen) {
  // An even and an odd centre column.
  for (int centre : {kMiddle, kMiddle + 1, tile_of(60, 70)}) {
    ASSERT_EQ(tile_set_center(centre, kTileCenterIgnoreLimits), 0);
    int cx, cy;
    tile_to_screen(centre, &cx, &cy, 0);
    EXPECT_EQ(cx, 304);
    EXPECT_EQ(cy, 182);
    for (int t = 0; t < kHexGridSize; ++t) {
      int x, y;
      ASSERT_EQ(tile_to_screen(t, &x, &y, 1), 0);
      ASSERT_EQ(tile_from_screen(x + 16, y + 8, 2), t) << "tile " << t << " centre " << centre;
      // The cell's middle column from row 0 to 11 belongs to the hex.
      ASSERT_EQ(tile_from_screen(x + 16, y, 0), t);
      ASSERT_EQ(tile_from_screen(x + 16, y + 11, 0), t);
    }
  }
  EXPECT_EQ(tile_to_screen(-1, nullptr, nullptr, 0), -1);
  EXPECT_EQ(tile_to_screen(kHexGridSize, nullptr, nullptr, 0), -1);
}

TEST_F(TileTest, ARowOfPointsFindsTheHexesOfEachPointAlone) {
  for (int centre : {kMiddle, kMiddle + 1, tile_of(60, 71)}) {
    ASSERT_EQ(tile_set_center(centre, kTileCenterIgnoreLimits), 0);
    for (int step : {32, 64, -32, 7}) {
      for (int y = -4000; y < 4000; y += 37) {
        for (int x = -3001; x < -2950; ++x) {
          int row[200];
          tile_from_screen_row(x, y, step, 200, row);
          for (int i = 0; i < 200; ++i) {
            ASSERT_EQ(row[i], tile_from_screen(x + i * step, y, 0))
                << centre << " " << step << " " << x << "," << y << " " << i;
          }
        }
      }
    }
  }
}

TEST_F(TileTest, CornersOfACellBelongToTheHexesAbove) {
  const int t = kMiddle;
  int x, y;
  tile_to_screen(t, &x, &y, 0);
  for (int dx = 0; dx < 16; ++dx) EXPECT_EQ(tile_from_screen(x + dx, y, 0), tile_neighbor(t, 5));
  for (int dx = 17; dx < 32; ++dx) EXPECT_EQ(tile_from_screen(x + dx, y, 0), tile_neighbor(t, 0));
  // Off the grid.
  EXPECT_EQ(tile_from_screen(-100000, 0, 0), -1);
  EXPECT_EQ(tile_from_screen(0, 100000, 0), -1);
}

TEST_F(TileTest, NeighboursLieAtTheSixOffsets) {
  const int offsets[6][2] = {{16, -12}, {32, 0}, {16, 12}, {-16, 12}, {-32, 0}, {-16, -12}};
  for (int t : {kMiddle, kMiddle + 1, kMiddle + 200, kMiddle + 201}) {
    int x, y;
    tile_to_screen(t, &x, &y, 0);
    for (int d = 0; d < 6; ++d) {
      const int n = tile_neighbor(t, d);
      int nx, ny;
      ASSERT_EQ(tile_to_screen(n, &nx, &ny, 0), 0);
      EXPECT_EQ(nx - x, offsets[d][0]) << t << " dir " << d;
      EXPECT_EQ(ny - y, offsets[d][1]) << t << " dir " << d;
      EXPECT_EQ(tile_direction(t, n), d);
      EXPECT_EQ(tile_dist(t, n), 1);
      EXPECT_EQ(tile_in_direction(t, d, 1), n);
    }
  }
}

TEST_F(TileTest, DistanceAndDirectionTable) {
  struct Case {
    int a, b, dist, dir;
  };
  // Straight below two rows down is down-right by the rule (dx 32, dy 24);
  // the same hex faces 2, straight above (dx 0, dy < 0) faces 0.
  const int t = kMiddle;
  const Case cases[] = {
      {t, t, 0, 2},
      {t, t + 400, 2, 2},  // two rows down: (+32, +24), bearing 126 -> 2
      {t, t - 400, 2, 5},  // two rows up: (-32, -24), bearing 306 -> 5
      {t, t + 10, 10, 4},  // ten columns right in numbering: left on screen
      {t, t - 10, 10, 1},  // to the right on screen: (+240, -60), bearing 76 -> 1
      {t, tile_in_direction(t, 3, 7), 7, 3},
      // (+112, -36): bearing 72 -> 1.
      {t, tile_in_direction(tile_in_direction(t, 0, 3), 1, 2), 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tile_dist(c.a, c.b), c.dist) << c.a << " -> " << c.b;
    EXPECT_EQ(tile_direction(c.a, c.b), c.dir) << c.a << " -> " << c.b;
  }
  EXPECT_EQ(tile_dist(-1, t), kTileDistNone);
  EXPECT_EQ(tile_dist(t, -1), kTileDistNone);
  EXPECT_EQ(tile_dist(t, 40000), kTileDistNone);
  // Corner to corner of the grid.
  EXPECT_EQ(tile_dist(0, 39999), tile_dist(39999, 0));
  EXPECT_GE(tile_dist(0, 39999), 199);
}

// The distance is the length of a walk from a that steps each time in the screen direction of
// b, none where the walk leaves the grid: the walk below, written plainly, against tile_dist
// from hexes of both column parities in the middle to every hex of the grid (every difference
// of column and row up to 99 hexes apart), and from hexes near each edge and in the corners to
// every hex of the rows near theirs.
TEST_F(TileTest, DistanceIsTheLengthOfTheWalkByScreenDirection) {
  const int even[6] = {-1, 199, 200, 201, 1, -200};
  const int odd[6] = {-201, -1, 200, 1, -199, -200};
  auto walk = [&](int a, int b) {
    int steps = 0;
    while (a != b) {
      a += (a % 200) % 2 == 0 ? even[tile_direction(a, b)] : odd[tile_direction(a, b)];
      if (a < 0 || a >= 40000 || steps > 40000) return kTileDistNone;
      ++steps;
    }
    return steps;
  };
  const struct {
    int a;
    int rows;  // of b, each way from a's
  } cases[] = {
      {tile_of(100, 100), 200}, {tile_of(99, 100), 200}, {tile_of(3, 100), 12},
      {tile_of(196, 100), 12},  {tile_of(100, 2), 12},   {tile_of(101, 197), 12},
      {tile_of(0, 0), 12},      {tile_of(199, 199), 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    int wrong = 0;
    for (int b = 0; b < 40000 && wrong < 5; ++b) {
      if (std::abs(b / 200 - c.a / 200) > c.rows) continue;
      const int want = walk(c.a, b);
      if (tile_dist(c.a, b) != want) {
        ADD_FAILURE() << c.a << " -> " << b << ": " << tile_dist(c.a, b) << ", the walk " << want;
        ++wrong;
      }
    }
  }
}

TEST_F(TileTest, StepsStopAtTheEdge) {
  EXPECT_EQ(tile_on_edge(0), 1);
  EXPECT_EQ(tile_on_edge(199), 1);
  EXPECT_EQ(tile_on_edge(tile_of(0, 50)), 1);
  EXPECT_EQ(tile_on_edge(tile_of(50, 199)), 1);
  EXPECT_EQ(tile_on_edge(tile_of(1, 1)), 0);
  EXPECT_EQ(tile_on_edge(-1), 0);
  EXPECT_EQ(tile_on_edge(40000), 0);
  // From the edge nothing moves; toward it the walk stops on the first edge hex.
  EXPECT_EQ(tile_in_direction(tile_of(0, 50), 4, 5), tile_of(0, 50));
  const int walked = tile_in_direction(tile_of(3, 50), 1, 10);
  EXPECT_EQ(walked % 200, 0);
  EXPECT_EQ(tile_dist(tile_of(3, 50), walked), 3);
  EXPECT_EQ(tile_in_direction(tile_of(3, 50), 4, 0), tile_of(3, 50));
}

TEST_F(TileTest, LinesFollowTheScreenLine) {
  const int t = kMiddle;
  EXPECT_EQ(tile_along_line(t, t, 5), t);
  EXPECT_EQ(tile_along_line(t, t + 400, 0), t);
  // Along a row of the screen: every change is the next hex to the right.
  const int right = tile_in_direction(t, 1, 4);
  EXPECT_EQ(tile_along_line(t, right, 4), right);
  EXPECT_EQ(tile_along_line(t, right, 1), tile_neighbor(t, 1));
  // Beyond the target the line goes on, and stops at the grid's edge.
  EXPECT_EQ(tile_along_line(t, right, 8), tile_in_direction(t, 1, 8));
  const int edge = tile_along_line(t, right, 1000);
  EXPECT_EQ(tile_on_edge(edge), 1);
  EXPECT_EQ(edge, tile_in_direction(t, 1, 1000));
}

TEST_F(TileTest, SquaresHoldTheirMiddleHexes) {
  for (int s = 0; s < kSquareGridSize; ++s) {
    const int c = s % 100;
    const int r = s / 100;
    const int middle = (2 * r + 1) * 200 + 2 * c + 1;
    int x, y;
    ASSERT_EQ(tile_to_screen(middle, &x, &y, 0), 0);
    ASSERT_EQ(tile_square_from_screen(x + 16, y + 8, 0), s) << s;
    int col, row;
    screen_to_roof_coords(x + 16, y + 8 - kRoofHeight, 0, &col, &row);
    ASSERT_EQ(row * 100 + col, s);
    int sx, sy, rx, ry;
    ASSERT_EQ(square_to_screen(s, &sx, &sy, 0), 0);
    ASSERT_EQ(roof_to_screen(s, &rx, &ry, 0), 0);
    EXPECT_EQ(rx, sx);
    EXPECT_EQ(ry, sy - kRoofHeight);
  }
  int x, y;
  EXPECT_EQ(square_to_screen(-1, &x, &y, 0), -1);
  EXPECT_EQ(square_to_screen(10000, &x, &y, 0), -1);
  EXPECT_EQ(tile_square_from_screen(-100000, -100000, 0), -1);
}

TEST_F(TileTest, RedrawsReachOnlyTheCurrentElevation) {
  Rect r{10, 10, 700, 20};
  tile_refresh_rect(&r, 1);
  EXPECT_TRUE(blits.empty());
  tile_refresh_rect(&r, 0);
  ASSERT_EQ(blits.size(), 1u);
  EXPECT_EQ(blits[0].lrx, kViewWidth - 1);  // clipped to the view
  Rect outside{700, 0, 800, 10};
  tile_refresh_rect(&outside, 0);
  EXPECT_EQ(blits.size(), 1u);
  tile_disable_refresh();
  tile_refresh_display();
  EXPECT_EQ(blits.size(), 1u);
  tile_enable_refresh();
  EXPECT_EQ(tile_set_center(kMiddle + 1, kTileCenterRedraw | kTileCenterIgnoreLimits), 0);
  ASSERT_EQ(blits.size(), 2u);
  EXPECT_EQ(blits[1].lry, kViewHeight - 1);
}

TEST_F(TileTest, HexImagesAreOutlinesAndAFilledHex) {
  const uint8_t* outline = tile_hex_image(0);
  const uint8_t* filled = tile_hex_image(2);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(tile_hex_image(3), nullptr);
  // The middle of the cell: empty in the outline, set in the filled hex.
  EXPECT_EQ(outline[8 * 32 + 16], 0);
  EXPECT_NE(filled[8 * 32 + 16], 0);
  EXPECT_EQ(filled[0], 0);  // corner outside the hexagon
}

}  // namespace
