// Polygon regions: the winding rule over a table of polygons, worked out by
// hand quadrant by quadrant, and the messages for a null region.
#include "int/region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace {

// Builds polygons point by point and checks which probes fall inside, then the derived fields and
// the null paths. Each table row goes through make, is probed once and deleted. The last test
// starts its capture before the null calls, so their messages compare as one text in call order.
struct Point {
  int x;
  int y;
};

struct Case {
  const char* polygon;
  std::vector<Point> points;
  Point probe;
  int inside;
};

// Bounds depend on the points, so they are computed after the last one is added. The caller must
// pass the result to regionDelete.
Region* make(const std::vector<Point>& points) {
  Region* r = regionCreate(0);
  for (const Point& p : points) regionAddPoint(r, p.x, p.y);
  regionComputeBounds(r);
  return r;
}

const std::vector<Point> kSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The corners of kSquare in reverse order: the winding sum changes sign, but the centre must still
// count as inside.
const std::vector<Point> kSquareClockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
const std::vector<Point> kL = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
// The slant is x + y = 10: (4, 5) sums to 9 and is inside, while (5, 5) lies on it and is outside.
const std::vector<Point> kTriangle = {{0, 0}, {10, 0}, {0, 10}};
const std::vector<Point> kLine = {{0, 0}, {10, 0}, {20, 0}};
const std::vector<Point> kDot = {{3, 3}};

TEST(RegionContains, WindingRuleOverPolygons) {
  // Left and top edges count as inside, right and bottom ones as outside, so squares side by side
  // never both claim their shared edge.
  const Case cases[] = {
      {"square centre", kSquare, {5, 5}, 1},
      {"square top-left corner", kSquare, {0, 0}, 1},
      {"square left edge", kSquare, {0, 5}, 1},
      {"square top edge", kSquare, {5, 0}, 1},
      {"square right edge", kSquare, {10, 5}, 0},
      {"square bottom edge", kSquare, {5, 10}, 0},
      {"square bottom-right corner", kSquare, {10, 10}, 0},
      {"square outside", kSquare, {11, 5}, 0},
      {"clockwise square centre (sum -4)", kSquareClockwise, {5, 5}, 1},
      {"L arm", kL, {15, 5}, 1},
      {"L leg", kL, {5, 15}, 1},
      {"L notch, inside the bounds", kL, {15, 15}, 0},
      {"triangle inside", kTriangle, {2, 2}, 1},
      {"triangle, left of the slant", kTriangle, {4, 5}, 1},
      {"triangle on the slant", kTriangle, {5, 5}, 0},
      {"triangle beyond the slant", kTriangle, {6, 6}, 0},
      {"collinear points", kLine, {5, 0}, 0},
      {"single point", kDot, {3, 3}, 0},
  };
  for (const Case& c : cases) {
    Region* r = make(c.points);
    EXPECT_EQ(regionContainsPoint(r, c.probe.x, c.probe.y), c.inside)
        << c.polygon << " at (" << c.probe.x << ", " << c.probe.y << ")";
    regionDelete(r);
  }
}

TEST(RegionContains, ClosedBoundedAndCentred) {
  Region* r = make(kL);
  EXPECT_EQ(r->count, 6);
  // The slot after the six counted points repeats the first, closing the polygon.
  EXPECT_EQ(r->points[6].x, 0);
  EXPECT_EQ(r->points[6].y, 0);
  EXPECT_EQ(r->minX, 0);
  EXPECT_EQ(r->maxX, 20);
  EXPECT_EQ(r->maxY, 20);
  // The mean of the corners, not of the area: x gives 0 + 20 + 20 + 10 + 10 + 0 = 60.
  EXPECT_EQ(r->centreX, 60 / 6);
  EXPECT_EQ(r->centreY, 60 / 6);
  regionDelete(r);
  // Before any point the region holds nothing; a fresh one covers everything.
  Region* empty = regionCreate(3);
  // One slot more than the three points asked for.
  EXPECT_EQ(empty->capacity, 4);
  EXPECT_EQ(regionContainsPoint(empty, 1, 1), 0);
  EXPECT_EQ(regionContainsPoint(nullptr, 1, 1), 0);
  regionDelete(empty);
}

TEST(RegionContains, NullRegionIsReported) {
  testsupport::DebugCapture debug;
  regionAddPoint(nullptr, 1, 2);
  regionDelete(nullptr);
  regionAddName(nullptr, "x");
  EXPECT_STREQ(regionGetName(nullptr), "<null>");
  EXPECT_EQ(regionGetUserData(nullptr), 0);
  regionSetUserData(nullptr, 3);
  EXPECT_EQ(debug.text(),
            "regionAddPoint(): null region ptr\nregionDelete(): null region ptr\n"
            "regionAddName(): null region ptr\nregionGetName(): null region ptr\n"
            "regionGetUserData(): null region ptr\nregionSetUserData(): null region ptr\n");
  Region* r = regionCreate(0);
  regionAddName(r, "a name that is longer than thirty-one characters");
  // Only the first 31 characters are kept.
  EXPECT_EQ(std::string(regionGetName(r)), "a name that is longer than thir");
  regionDelete(r);
}

}  // namespace
