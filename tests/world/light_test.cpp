// Light: the falloff of one light worked out by hand, shadows of critters
// and walls on a small built map, lights removed leaving the grid as it
// was, the caps of readers and the ambient level.
#include "world/light.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/sample/protos.h"
#include "world/object_query.h"
#include "world_fixture.h"

namespace {

constexpr int kCentre = 20100;
constexpr int kStep = (0x10000 - kLightBase) / 9;  // radius 8 at full intensity

class LightTest : public WorldTest {
 protected:
  std::vector<int> grid() {
    std::vector<int> all;
    all.reserve(3 * kHexGridSize);
    for (int e = 0; e < 3; ++e) {
      for (int t = 0; t < kHexGridSize; ++t) all.push_back(light_get_tile_true(e, t));
    }
    return all;
  }
  // A lamp without a prototype, placed on a hex.
  Object* lamp(int tile, int radius, int intensity, int elevation = 0) {
    Object* o;
    EXPECT_EQ(obj_new(&o, 0x5000000, -1), 0);
    obj_set_light(o, radius, intensity, nullptr);
    EXPECT_EQ(obj_move_to_tile(o, tile, elevation, nullptr), 0);
    return o;
  }
  int at(int tile) { return light_get_tile_true(0, tile); }
};

TEST_F(LightTest, FalloffByRing) {
  const std::vector<int> before = grid();
  Object* o = lamp(kCentre, 8, 0x10000);
  EXPECT_EQ(at(kCentre), kLightBase + 0x10000);
  for (int d = 0; d < 6; ++d) {
    for (int ring = 1; ring <= 8; ++ring) {
      EXPECT_EQ(at(tile_in_direction(kCentre, d, ring)), kLightBase + 0x10000 - ring * kStep)
          << "dir " << d << " ring " << ring;
    }
    EXPECT_EQ(at(tile_in_direction(kCentre, d, 9)), kLightBase);
  }
  // Readers cap the sum; the true value is the sum.
  EXPECT_EQ(light_get_tile(0, kCentre), kLightMax);
  EXPECT_EQ(light_get_tile(1, kCentre), kLightBase);
  EXPECT_EQ(light_get_tile(3, kCentre), 0);
  EXPECT_EQ(light_get_tile(0, -1), 0);
  EXPECT_EQ(light_get_tile_true(0, 40000), 0);
  // Every one of the 216 hexes of the rings got light.
  int lit = 0;
  for (int t = 0; t < kHexGridSize; ++t) lit += at(t) != kLightBase;
  EXPECT_EQ(lit, 217);
  ASSERT_EQ(obj_turn_off_light(o, nullptr), 0);
  EXPECT_EQ(grid(), before);
}

TEST_F(LightTest, RadiusZeroAndBadRadiiStayOnTheTable) {
  const std::vector<int> before = grid();
  Object* o = lamp(kCentre, 0, 0x8000);
  EXPECT_EQ(at(kCentre), kLightBase + 0x8000);
  EXPECT_EQ(at(tile_in_direction(kCentre, 1, 1)), kLightBase);
  obj_turn_off_light(o, nullptr);
  EXPECT_EQ(grid(), before);
  // A radius of -1 or less, or above 8, as a file could give it.
  for (int radius : {-1, -7, 12}) {
    o->light_radius = radius;
    Rect area;
    ASSERT_EQ(obj_turn_on_light(o, &area), 0) << radius;
    EXPECT_GE(o->light_radius, 0);
    EXPECT_LE(o->light_radius, kLightRadiusMax);
    EXPECT_LE(area.ulx, area.lrx);
    ASSERT_EQ(obj_turn_off_light(o, nullptr), 0);
    EXPECT_EQ(grid(), before) << radius;
  }
  // Intensity 0: no light, radius 0, flag off.
  obj_set_light(o, 5, 0, nullptr);
  EXPECT_EQ(o->light_radius, 0);
  EXPECT_EQ(o->flags & kObjectLightOn, 0);
  EXPECT_EQ(obj_adjust_light(o, 0, nullptr), -1);
  obj_set_light(o, 12, 0x4000, nullptr);
  EXPECT_EQ(o->light_radius, 8);
}

TEST_F(LightTest, CrittersShadowTheHexesBehindThem) {
  const std::vector<int> before = grid();
  // A critter one hex down-right (direction 2) receives no light from the
  // lamp and shadows the hexes behind it.
  const int below = tile_in_direction(kCentre, 2, 1);
  Object* bot = put(sample::kSampleBot, below);
  // The critter prototype lets light through; this one does not.
  bot->flags &= ~kObjectLightThru;
  Object* o = lamp(kCentre, 8, 0x10000);
  EXPECT_EQ(at(below), kLightBase);
  EXPECT_EQ(at(tile_in_direction(kCentre, 2, 2)), kLightBase);
  EXPECT_EQ(at(tile_in_direction(kCentre, 2, 5)), kLightBase);
  // The other directions are untouched by it.
  EXPECT_EQ(at(tile_in_direction(kCentre, 5, 2)), kLightBase + 0x10000 - 2 * kStep);
  obj_turn_off_light(o, nullptr);
  EXPECT_EQ(grid(), before);
  // Up-right (direction 0): its own hex is lit, those behind are not.
  const int above = tile_in_direction(kCentre, 0, 1);
  obj_move_to_tile(bot, above, 0, nullptr);
  obj_turn_on_light(o, nullptr);
  EXPECT_EQ(at(above), kLightBase + 0x10000 - kStep);
  EXPECT_EQ(at(tile_in_direction(kCentre, 0, 2)), kLightBase);
  // Light passes a critter that lets it through; another elevation's
  // critter does not count.
  obj_turn_off_light(o, nullptr);
  bot->flags |= kObjectLightThru;
  obj_turn_on_light(o, nullptr);
  EXPECT_EQ(at(tile_in_direction(kCentre, 0, 2)), kLightBase + 0x10000 - 2 * kStep);
  obj_turn_off_light(o, nullptr);
  bot->flags &= ~kObjectLightThru;
  obj_move_to_tile(bot, above, 1, nullptr);
  obj_turn_on_light(o, nullptr);
  EXPECT_EQ(at(tile_in_direction(kCentre, 0, 2)), kLightBase + 0x10000 - 2 * kStep);
  obj_turn_off_light(o, nullptr);
  obj_destroy(bot, nullptr);
  EXPECT_EQ(grid(), before);
}

TEST_F(LightTest, WallsStopLight) {
  const std::vector<int> before = grid();
  // A row of plain walls two hexes to the left of the lamp.
  std::vector<Object*> walls;
  const int wall_tile = tile_in_direction(kCentre, 4, 2);
  walls.push_back(put(sample::kSampleWallEw, wall_tile));
  walls.push_back(put(sample::kSampleWallEw, tile_in_direction(wall_tile, 0, 1)));
  walls.push_back(put(sample::kSampleWallEw, tile_in_direction(wall_tile, 3, 1)));
  Object* o = lamp(kCentre, 8, 0x10000);
  // From direction 4 a plain wall stays dark, and the hexes behind it too.
  EXPECT_EQ(at(wall_tile), kLightBase);
  for (int ring = 3; ring <= 8; ++ring) {
    EXPECT_EQ(at(tile_in_direction(kCentre, 4, ring)), kLightBase) << ring;
  }
  EXPECT_EQ(at(tile_in_direction(kCentre, 4, 1)), kLightBase + 0x10000 - kStep);
  // A wall lit from the east (directions 4 and 5) is lit but still shadows.
  obj_turn_off_light(o, nullptr);
  obj_destroy(walls[0], nullptr);
  walls[0] = put(sample::kSampleWallNs, wall_tile);
  obj_turn_on_light(o, nullptr);
  EXPECT_EQ(at(wall_tile), kLightBase + 0x10000 - 2 * kStep);
  EXPECT_EQ(at(tile_in_direction(kCentre, 4, 3)), kLightBase);
  obj_turn_off_light(o, nullptr);
  for (Object* w : walls) obj_destroy(w, nullptr);
  EXPECT_EQ(grid(), before);
}

TEST_F(LightTest, RebuildCastsEveryPlacedLightOnce) {
  lamp(kCentre, 3, 0x6000);
  lamp(kCentre + 5, 2, 0x3000, 2);
  const std::vector<int> cast = grid();
  obj_rebuild_all_light();
  EXPECT_EQ(grid(), cast);
  light_reset_tiles();
  EXPECT_EQ(at(kCentre), kLightBase);
  obj_rebuild_all_light();
  EXPECT_EQ(grid(), cast);
}

TEST_F(LightTest, AmbientStaysInItsRange) {
  struct Case {
    int level;
    int stored;
  };
  const Case cases[] = {
      {0, kLightAmbientMin}, {0x8000, 0x8000}, {0x20000, kLightMax}, {-5, kLightAmbientMin}};
  for (const Case& c : cases) {
    light_set_ambient(c.level, 0);
    EXPECT_EQ(light_get_ambient(), c.stored) << c.level;
  }
  light_set_ambient(0x8000, 0);
  light_increase_ambient(0x1000, 0);
  EXPECT_EQ(light_get_ambient(), 0x9000);
  light_decrease_ambient(0x9000, 0);
  EXPECT_EQ(light_get_ambient(), kLightAmbientMin);
}

TEST_F(LightTest, RingsAndOffsetsCoverTheWedges) {
  // Position k of direction d is m steps in d + 1 and l in d.
  int k = 0;
  for (int m = 0; m < 8; ++m) {
    for (int l = 1; l <= 8 - m; ++l, ++k) {
      EXPECT_EQ(light_ring(k), m + l);
      for (int start : {kCentre, kCentre + 1}) {
        for (int d = 0; d < 6; ++d) {
          const int hex = tile_in_direction(tile_in_direction(start, (d + 1) % 6, m), d, l);
          EXPECT_EQ(start + light_offset(start & 1, d, k), hex);
          EXPECT_EQ(tile_dist(start, hex), m + l);
        }
      }
    }
  }
  EXPECT_EQ(k, kLightWedgePositions);
}

}  // namespace
