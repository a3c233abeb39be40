// Object queries on a small built map: blocking for walking, shots and
// sight, large creatures, distances, kind lists, the shared iteration
// cursor and switched-off art types.
#include "world/object_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tools/sample/art.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world_fixture.h"

namespace {

constexpr int kCentre = 20100;

using QueryTest = WorldTest;

TEST_F(QueryTest, BlockingForWalkingShotsAndSight) {
  const int t = kCentre;
  Object* bot = put(sample::kSampleBot, t);
  Object* wall = put(sample::kSampleWallEw, t + 2);
  Object* tree = put(sample::kSampleTree, t + 4);
  Object* key = put(sample::kSampleKey, t + 6);
  struct Case {
    const char* name;
    BlockingFunc test;
    int tile;
    Object* expected;
  };
  const Case cases[] = {
      {"walk: critter", obj_blocking_at, t, bot},
      {"walk: wall", obj_blocking_at, t + 2, wall},
      {"walk: scenery", obj_blocking_at, t + 4, tree},
      {"walk: an item does not block", obj_blocking_at, t + 6, nullptr},
      {"walk: an empty hex", obj_blocking_at, t + 8, nullptr},
      {"walk: off the grid", obj_blocking_at, 40000, nullptr},
      {"shot: critter", obj_shot_blocking_at, t, bot},
      {"shot: wall", obj_shot_blocking_at, t + 2, wall},
      {"sight: the critter does not", obj_sight_blocking_at, t, nullptr},
      {"sight: wall", obj_sight_blocking_at, t + 2, wall},
      {"sight: scenery", obj_sight_blocking_at, t + 4, tree},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(nullptr, c.tile, 0), c.expected) << c.name;
  // The object to ignore, other elevations and hidden objects never count.
  EXPECT_EQ(obj_blocking_at(bot, t, 0), nullptr);
  EXPECT_EQ(obj_blocking_at(nullptr, t, 1), nullptr);
  obj_hide(tree, nullptr);
  EXPECT_EQ(obj_blocking_at(nullptr, t + 4, 0), nullptr);
  EXPECT_EQ(obj_sight_blocking_at(nullptr, t + 4, 0), nullptr);
  // A wall that lets walkers through still stops shots, unless shots pass too.
  wall->flags |= kObjectNoBlock;
  EXPECT_EQ(obj_blocking_at(nullptr, t + 2, 0), nullptr);
  EXPECT_EQ(obj_shot_blocking_at(nullptr, t + 2, 0), wall);
  wall->flags |= kObjectShootThru;
  EXPECT_EQ(obj_shot_blocking_at(nullptr, t + 2, 0), nullptr);
  // Light passing through clears sight.
  wall->flags |= kObjectLightThru;
  EXPECT_EQ(obj_sight_blocking_at(nullptr, t + 2, 0), nullptr);
  EXPECT_EQ(obj_tile_occupied(t + 6, 0), 1);
  EXPECT_EQ(obj_tile_occupied(t + 8, 0), 0);
  EXPECT_EQ(obj_tile_occupied(t + 6, 1), 0);
  (void)key;
}

TEST_F(QueryTest, LargeCreaturesBlockTheirNeighbours) {
  const int t = kCentre;
  Object* big = put(sample::kSampleBot, t);
  Object* small = put(sample::kSampleBot, tile_in_direction(t, 1, 2));
  const int next = tile_neighbor(t, 3);
  EXPECT_EQ(obj_blocking_at(nullptr, next, 0), nullptr);
  big->flags |= kObjectMultiHex;
  for (int d = 0; d < 6; ++d) EXPECT_EQ(obj_blocking_at(nullptr, tile_neighbor(t, d), 0), big);
  EXPECT_EQ(obj_blocking_at(nullptr, tile_in_direction(t, 3, 2), 0), nullptr);
  // A small critter next to another does not block that one's hex.
  EXPECT_EQ(obj_blocking_at(nullptr, tile_neighbor(small->tile, 0), 0), nullptr);
  // Distances: two hexes apart, less one for the large one.
  EXPECT_EQ(obj_dist(big, small), 1);
  small->flags |= kObjectMultiHex;
  EXPECT_EQ(obj_dist(big, small), 0);
  obj_move_to_tile(small, tile_neighbor(t, 1), 0, nullptr);
  EXPECT_EQ(obj_dist(big, small), 0);
  EXPECT_EQ(obj_dist(big, nullptr), 0);
  EXPECT_EQ(obj_dist_with_tiles(big, t, small, tile_in_direction(t, 4, 5)), 3);
  // The first critter met is remembered, a later blocker returned.
  Object* wall = put(sample::kSampleWallEw, next);
  obj_first_blocking_critter = nullptr;
  EXPECT_EQ(obj_blocking_at_first_critter_passable(nullptr, next, 0), wall);
  EXPECT_EQ(obj_first_blocking_critter, nullptr);  // the wall is first in its own hex
  obj_destroy(wall, nullptr);
  obj_first_blocking_critter = nullptr;
  EXPECT_EQ(obj_blocking_at_first_critter_passable(nullptr, next, 0), nullptr);
  EXPECT_EQ(obj_first_blocking_critter, big);
}

TEST_F(QueryTest, ListsAndIteration) {
  const int t = kCentre;
  Object* a = put(sample::kSampleTree, t);
  Object* b = put(sample::kSampleTree, t + 3);
  Object* c = put(sample::kSampleTree, t + 3, 1);
  Object* bot = put(sample::kSampleBot, t + 5);
  Object** list = nullptr;
  EXPECT_EQ(obj_create_list(-1, 0, kArtScenery, &list), 2);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], b);
  obj_delete_list(list);
  Object** untouched = reinterpret_cast<Object**>(0x1);
  EXPECT_EQ(obj_create_list(t + 5, 0, kArtScenery, &untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<Object**>(0x1));
  obj_hide(b, nullptr);
  EXPECT_EQ(obj_create_list(t + 3, 0, kArtScenery, &list), 0);
  obj_delete_list(nullptr);
  // Whole-map iteration in hex order, elevations mixed.
  std::vector<Object*> seen;
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) seen.push_back(o);
  EXPECT_EQ(seen, (std::vector<Object*>{a, b, c, bot}));
  seen.clear();
  for (Object* o = obj_find_first_at_tile(1, t + 3); o != nullptr; o = obj_find_next_at_tile()) {
    seen.push_back(o);
  }
  EXPECT_EQ(seen, (std::vector<Object*>{c}));
  // One cursor: a second iteration moves the first one's position.
  EXPECT_EQ(obj_find_first_at(0), a);
  EXPECT_EQ(obj_find_first_at_tile(0, t + 5), bot);
  EXPECT_EQ(obj_find_next_at(), nullptr);
  // Removing the node under the cursor ends the iteration.
  EXPECT_EQ(obj_find_first_at(0), a);
  obj_destroy(a, nullptr);
  EXPECT_EQ(obj_find_next_at(), nullptr);
  // Switched-off critter art is skipped.
  art_toggle_type_hidden(kArtCritters);
  seen.clear();
  for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) seen.push_back(o);
  art_toggle_type_hidden(kArtCritters);
  EXPECT_EQ(seen, (std::vector<Object*>{b, c}));
}

// The walks over an elevation and the lists of one art type against a plain walk over every
// hex, on a random scatter that reaches both ends of the grid, with hidden objects and a hidden
// art type; after a list the cursor stands past the last object listed.
TEST_F(QueryTest, ElevationWalksAndListsMatchAPlainWalkOverEveryHex) {
  std::mt19937 rng(7);
  const int pids[] = {sample::kSampleTree, sample::kSampleBot, sample::kSampleKey};
  std::vector<int> tiles = {0, 1, 63, 64, kHexGridSize - 1};
  for (int i = 0; i < 150; ++i) tiles.push_back(int(rng() % kHexGridSize));
  for (int tile : tiles) {
    Object* o = put(pids[rng() % 3], tile, int(rng() % 2));
    if (rng() % 5 == 0) obj_hide(o, nullptr);
  }
  auto visible = [](const Object* o) { return art_type_is_hidden(art_fid_type(o->fid)) == 0; };
  auto plain_walk = [&](int elevation) {
    std::vector<Object*> all;
    for (int t = 0; t < kHexGridSize; ++t) {
      for (ObjectListNode* n = obj_tile_list(t); n != nullptr; n = n->next) {
        if (n->object->elevation == elevation && visible(n->object)) all.push_back(n->object);
      }
    }
    return all;
  };
  for (bool hide_critters : {false, true}) {
    if (hide_critters) art_toggle_type_hidden(kArtCritters);
    for (int elevation : {0, 1}) {
      const std::vector<Object*> all = plain_walk(elevation);
      std::vector<Object*> walked;
      for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
        walked.push_back(o);
      }
      EXPECT_EQ(walked, all);
      for (int type : {kArtScenery, kArtCritters, kArtItems}) {
        std::vector<Object*> wanted;
        for (Object* o : all) {
          if ((o->flags & kObjectHidden) == 0 && art_fid_type(o->fid) == type) wanted.push_back(o);
        }
        Object** list = nullptr;
        const int count = obj_create_list(-1, elevation, type, &list);
        ASSERT_EQ(count, int(wanted.size()));
        if (count == 0) {
          EXPECT_EQ(obj_find_next_at(), nullptr) << "the cursor is spent";
          continue;
        }
        EXPECT_EQ(std::vector<Object*>(list, list + count), wanted);
        obj_delete_list(list);
        const auto last = std::find(all.begin(), all.end(), wanted.back());
        std::vector<Object*> rest;
        for (Object* o = obj_find_next_at(); o != nullptr; o = obj_find_next_at())
          rest.push_back(o);
        EXPECT_EQ(rest,
                  std::vector<Object*>(last + 2 <= all.end() ? last + 2 : all.end(), all.end()))
            << "type " << type << " elevation " << elevation;
      }
    }
    if (hide_critters) art_toggle_type_hidden(kArtCritters);
  }
}

}  // namespace

namespace {

// Where the Part's placement rule puts frame 0 of a sample image on a hex:
// the middle of the cell plus the shift, bottom middle at that point.
Rect placed(const sample::FrmImage& image, int tile, int rotation) {
  int x, y;
  tile_to_screen(tile, &x, &y, 0);
  const sample::FrmFrame& frame = image.directions[0][0];
  const int cx = x + 16 + image.shift_x[rotation];
  const int cy = y + 8 + image.shift_y[rotation];
  const int left = cx - frame.width / 2;
  return Rect{left, cy - frame.height + 1, left + frame.width - 1, cy};
}

TEST_F(QueryTest, BoundsHitsAndThePointList) {
  const sample::FrmImage image = sample::sample_art_image("scenery", "tree01.frm");
  ASSERT_FALSE(image.directions.empty());
  Object* tree = put(sample::kSampleTree, kCentre);
  Rect bound;
  obj_bound(tree, &bound);
  const Rect expected = placed(image, kCentre, 0);
  EXPECT_EQ(bound.ulx, expected.ulx);
  EXPECT_EQ(bound.uly, expected.uly);
  EXPECT_EQ(bound.lrx, expected.lrx);
  EXPECT_EQ(bound.lry, expected.lry);
  // An outline grows it by a pixel on every side, drawn or not.
  tree->outline = 2 | kOutlineDisabled;
  obj_bound(tree, &bound);
  EXPECT_EQ(bound.ulx, expected.ulx - 1);
  EXPECT_EQ(bound.lry, expected.lry + 1);
  tree->outline = 0;
  // Art that cannot be had: zeros.
  Object* lost;
  ASSERT_EQ(obj_new(&lost, 0x2000FFF, -1), 0);
  obj_move_to_tile(lost, kCentre + 1, 0, nullptr);
  obj_bound(lost, &bound);
  EXPECT_EQ(bound.ulx, 0);
  EXPECT_EQ(bound.lrx, 0);

  // A pixel of the tree and a transparent one.
  const sample::FrmFrame& frame = image.directions[0][0];
  int opaque = -1;
  int clear = -1;
  for (int i = 0; i < frame.width * frame.height; ++i) {
    if (frame.pixels[i] != 0 && opaque == -1) opaque = i;
    if (frame.pixels[i] == 0 && clear == -1) clear = i;
  }
  ASSERT_NE(opaque, -1);
  const int ox = expected.ulx + opaque % frame.width;
  const int oy = expected.uly + opaque / frame.width;
  EXPECT_EQ(obj_hit_test(tree, ox, oy) & kHitPixel, kHitPixel);
  if (clear != -1) {
    EXPECT_EQ(
        obj_hit_test(tree, expected.ulx + clear % frame.width, expected.uly + clear / frame.width),
        0);
  }
  EXPECT_EQ(obj_hit_test(tree, expected.lrx + 1, expected.lry), 0);
  tree->flags |= kObjectTransGlass;
  EXPECT_EQ(obj_hit_test(tree, ox, oy), kHitTranslucent);
  tree->flags = (tree->flags & ~kObjectTransMask) | kObjectTransNone;
  EXPECT_EQ(obj_hit_test(tree, ox, oy), kHitPixel);
  tree->flags &= ~kObjectTransMask;
  // The list under the point holds the tree, and not on another elevation.
  ObjectUnderPoint* list = nullptr;
  ASSERT_EQ(obj_list_under_point(ox, oy, 0, -1, &list), 1);
  EXPECT_EQ(list[0].object, tree);
  obj_free_under_point_list(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(obj_list_under_point(ox, oy, 1, -1, &list), 0);
  EXPECT_EQ(obj_list_under_point(ox, oy, 0, kArtWalls, &list), 0);
  // Hidden: never hit.
  obj_hide(tree, nullptr);
  EXPECT_EQ(obj_hit_test(tree, ox, oy), 0);
}

TEST_F(QueryTest, MovesReportTheAreasTheyChange) {
  const sample::FrmImage image = sample::sample_art_image("scenery", "tree01.frm");
  Object* tree = put(sample::kSampleTree, kCentre);
  Rect rect;
  ASSERT_EQ(obj_move_to_tile(tree, kCentre + 400, 0, &rect), 0);
  const Rect before = placed(image, kCentre, 0);
  const Rect after = placed(image, kCentre + 400, 0);
  EXPECT_EQ(rect.ulx, std::min(before.ulx, after.ulx));
  EXPECT_EQ(rect.uly, std::min(before.uly, after.uly));
  EXPECT_EQ(rect.lrx, std::max(before.lrx, after.lrx));
  EXPECT_EQ(rect.lry, std::max(before.lry, after.lry));
  // An offset moves the frame by as much.
  ASSERT_EQ(obj_offset(tree, 5, -3, &rect), 0);
  EXPECT_EQ(rect.ulx, after.ulx);
  EXPECT_EQ(rect.uly, after.uly - 3);
  EXPECT_EQ(rect.lrx, after.lrx + 5);
  EXPECT_EQ(rect.lry, after.lry);
  // A light's move reports at least the light's rectangle of radius 4
  // around both hexes.
  Object* post = put(sample::kSampleLampPost, kCentre);
  ASSERT_EQ(obj_move_to_tile(post, kCentre + 10, 0, &rect), 0);
  for (int tile : {kCentre, kCentre + 10}) {
    int x, y;
    tile_to_screen(tile, &x, &y, 0);
    const int w = 96 + 64 * 4;
    const int h = 42 + 32 * 4;
    EXPECT_LE(rect.ulx, x + 16 - w / 2);
    EXPECT_LE(rect.uly, y + 8 - h / 2);
    EXPECT_GE(rect.lrx, x + 16 - w / 2 + w);
    EXPECT_GE(rect.lry, y + 8 - h / 2 + h);
  }
  // Frames: the count bounds the frame; the last wraps to 0.
  CacheEntry* handle;
  Art* art = art_lock(tree->fid, &handle);
  ASSERT_NE(art, nullptr);
  const int frames = art_frame_count(art);
  art_unlock(handle);
  EXPECT_EQ(obj_set_frame(tree, frames, nullptr), -1);
  ASSERT_EQ(obj_set_frame(tree, frames - 1, nullptr), 0);
  ASSERT_EQ(obj_inc_frame(tree, nullptr), 0);
  EXPECT_EQ(tree->frame, 0);
  ASSERT_EQ(obj_dec_frame(tree, nullptr), 0);
  EXPECT_EQ(tree->frame, frames - 1);
}

}  // namespace

namespace {

TEST_F(QueryTest, AWallInFrontOfThePlayerIsSeeThroughWhereTheMaskIs) {
  const sample::FrmImage wall_image = sample::sample_art_image("walls", "wallew.frm");
  const sample::FrmImage mask_image = sample::sample_art_image("intrface", "arrow.frm");
  ASSERT_FALSE(wall_image.directions.empty());
  ASSERT_FALSE(mask_image.directions.empty());
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre, 0, nullptr), 0);
  // One row below the player: in front of it for a plain wall.
  const int wall_tile = kCentre + 200;
  ASSERT_EQ(tile_below_row_line(kCentre, wall_tile), 1);
  Object* wall = put(sample::kSampleWallEw, wall_tile);
  const Rect w = placed(wall_image, wall_tile, 0);
  const Rect m = placed(mask_image, kCentre, 0);
  const sample::FrmFrame& wf = wall_image.directions[0][0];
  const sample::FrmFrame& mf = mask_image.directions[0][0];
  int both_x = -1, both_y = -1, wall_only_x = -1, wall_only_y = -1;
  for (int y = w.uly; y <= w.lry; ++y) {
    for (int x = w.ulx; x <= w.lrx; ++x) {
      if (wf.pixels[(y - w.uly) * wf.width + (x - w.ulx)] == 0) continue;
      const bool in_mask = x >= m.ulx && x <= m.lrx && y >= m.uly && y <= m.lry &&
                           mf.pixels[(y - m.uly) * mf.width + (x - m.ulx)] != 0;
      if (in_mask && both_x == -1) {
        both_x = x;
        both_y = y;
      } else if (!in_mask && wall_only_x == -1) {
        wall_only_x = x;
        wall_only_y = y;
      }
    }
  }
  ASSERT_NE(wall_only_x, -1);
  EXPECT_EQ(obj_hit_test(wall, wall_only_x, wall_only_y), kHitPixel);
  ASSERT_NE(both_x, -1);
  // The see-through object is tested even though it is hidden.
  EXPECT_NE(obj_see_through->flags & kObjectHidden, 0);
  EXPECT_EQ(obj_hit_test(wall, both_x, both_y), kHitPixel | kHitSeeThrough);
  // With the player below the wall, it no longer stands in front.
  ASSERT_EQ(obj_move_to_tile(obj_dude, kCentre + 400, 0, nullptr), 0);
  EXPECT_EQ(obj_hit_test(wall, both_x, both_y) & kHitSeeThrough, 0);
}

}  // namespace
