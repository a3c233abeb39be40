// Object queries on a small built map: blocking for walking, shots and
// sight, large creatures, distances, kind lists, the shared iteration
// cursor and switched-off art types.
#include "world/object_query.h"

#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
