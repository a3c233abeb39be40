// Path finding over small built maps. Each expected path is worked out by
// hand from the search's rules: 50 a step, 10 more a turn outside combat
// (the start counts as facing 0), the open node with the smallest cost +
// estimate first (ties to the lowest entry, freed entries reused from the
// lowest), a hex fixed by the first node that reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <set>
#include <vector>

#include "game/anim_path.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world/proto.h"
#include "world/tile.h"
#include "world/world_fixture.h"

namespace {

// The hex at the end of a walk from `tile` by direction, count pairs.
int walk(int tile, std::initializer_list<std::pair<int, int>> steps) {
  for (auto [direction, count] : steps) tile = tile_in_direction(tile, direction, count);
  return tile;
}

// The map of a case: hexes that block, tested by anim_make_path_ex.
std::set<int> blocked;
Object blocker_record{};
Object* test_blocking(Object* /*ignore*/, int tile, int /*elevation*/) {
  return blocked.count(tile) != 0 ? &blocker_record : nullptr;
}

// The search's costs: a step, and a turn outside combat.
constexpr int kStepCostForTest = 50;
constexpr int kTurnCostForTest = 10;

// Start in the middle of the map; screen positions below are relative to it.
constexpr int kStart = 20100;

class PathTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    mover_.pid = 0x00000001;  // an item: no critter costs, no doors
    mover_.elevation = 0;
    blocked.clear();
  }
  std::vector<int> path(int from, int to, int to_free) {
    uint8_t directions[kAnimPathMax];
    const int n = anim_make_path_ex(&mover_, from, to, directions, to_free, test_blocking);
    EXPECT_EQ(anim_make_path_ex(&mover_, from, to, nullptr, to_free, test_blocking), n);
    return std::vector<int>(directions, directions + n);
  }
  Object mover_{};
};

TEST_F(PathTest, SmallMaps) {
  struct Case {
    const char* name;
    int to;
    std::vector<int> walls;
    int to_free;
    std::vector<int> want;
  };
  const int east4 = walk(kStart, {{1, 4}});
  const Case cases[] = {
      // Four steps east: the only 4-step route (the first step turns).
      {"open ground east", east4, {}, 0, {1, 1, 1, 1}},
      // North-east needs no turn at all: the start faces 0.
      {"open ground north-east", walk(kStart, {{0, 3}}), {}, 0, {0, 0, 0}},
      // Target (96, 24): (32, 0) has f 136 and goes first, its east
      // neighbour (64, 0) is reached before any other node can, and (80, 12)
      // from it reaches the target; two turns either way round.
      {"east then south-east", walk(kStart, {{2, 2}, {1, 2}}), {}, 0, {1, 1, 2, 2}},
      // A wall on (64, 0). (32, 0) f 156 is expanded first and fixes its
      // south-east neighbour (48, 12) at cost 120; (80, 12) and (112, 12)
      // follow east of it, and (112, 12) reaches the target north-east at
      // cost 290 before (112, -12) can. The route with two turns (north-east,
      // three east, south-east: cost 270) is never found, since no hex is
      // reached twice.
      {"wall in the way", east4, {walk(kStart, {{1, 2}})}, 0, {1, 2, 1, 1, 0}},
      // The destination itself is never tested while searching.
      {"blocked goal", east4, {east4}, 0, {1, 1, 1, 1}},
      {"blocked goal that must be free", east4, {east4}, 1, {}},
      // Six walls around the start: the open list runs empty at once.
      {"no path",
       east4,
       {walk(kStart, {{0, 1}}), walk(kStart, {{1, 1}}), walk(kStart, {{2, 1}}),
        walk(kStart, {{3, 1}}), walk(kStart, {{4, 1}}), walk(kStart, {{5, 1}})},
       0,
       {}},
      {"no steps to the start", kStart, {}, 0, {}},
      {"no steps to a blocked start that must be free", kStart, {kStart}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blocked = std::set<int>(c.walls.begin(), c.walls.end());
    EXPECT_EQ(path(kStart, c.to, c.to_free), c.want);
  }
}

// A wall of 66 hexes straight across the way, with the goal 8 hexes east
// behind it. Inside a box of 25 x 74 hexes (1850, the map beyond it
// blocked, so fewer nodes than the limit can ever be opened) the search
// walks round the wall's top end; on the open map it spreads over more
// than 2000 hexes first and gives up, though the same route exists.
TEST_F(PathTest, NodeLimitStopsASearchThatWouldSucceed) {
  const int row = kStart / kHexGridWidth;
  const int column = kStart % kHexGridWidth;
  const int wall_column = walk(kStart, {{1, 4}}) % kHexGridWidth;
  const int wall_row = walk(kStart, {{1, 4}}) / kHexGridWidth;
  std::set<int> wall;
  for (int r = wall_row - 25; r <= wall_row + 40; ++r) wall.insert(r * kHexGridWidth + wall_column);
  const int goal = walk(kStart, {{1, 8}});
  blocked = wall;
  EXPECT_EQ(path(kStart, goal, 0).size(), 0u);
  for (int t = 0; t < kHexGridSize; ++t) {
    const int r = t / kHexGridWidth;
    const int c = t % kHexGridWidth;
    if (r < row - 29 || r > row + 44 || c < column - 12 || c > column + 12) blocked.insert(t);
  }
  EXPECT_GT(path(kStart, goal, 0).size(), 8u);
  // A short wall of the same kind is walked round on the open map.
  blocked.clear();
  for (int r = wall_row - 1; r <= wall_row + 1; ++r)
    blocked.insert(r * kHexGridWidth + wall_column);
  EXPECT_GT(path(kStart, goal, 0).size(), 8u);
}

// A corridor that winds over the map is the only way: longer than the
// callers' buffers (800), it counts as no path and nothing is written past
// the buffer; a shorter one is followed to its end.
TEST_F(PathTest, WalkBackNeverPassesTheBuffer) {
  auto corridor = [](int lanes) {
    std::set<int> open;
    int tile = 10 * kHexGridWidth + 20;
    open.insert(tile);
    for (int lane = 0; lane < lanes; ++lane) {
      for (int i = 0; i < 170; ++i)
        open.insert(tile = tile_in_direction(tile, lane % 2 ? 5 : 2, 1));
      for (int i = 0; i < 2; ++i) open.insert(tile = tile_in_direction(tile, 4, 1));
    }
    return std::pair{open, tile};
  };
  const int start = 10 * kHexGridWidth + 20;
  for (int lanes : {2, 6}) {
    auto [open, end] = corridor(lanes);
    blocked.clear();
    for (int t = 0; t < kHexGridSize; ++t)
      if (open.count(t) == 0) blocked.insert(t);
    std::vector<uint8_t> buffer(kAnimPathMax + 16, 0xEE);
    const int n = anim_make_path_ex(&mover_, start, end, buffer.data(), 0, test_blocking);
    for (size_t i = kAnimPathMax; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
    if (lanes == 2) {
      ASSERT_GT(n, 300);
      // Following the directions from the start ends on the goal.
      int tile = start;
      for (int i = 0; i < n; ++i) tile = tile_in_direction(tile, buffer[i], 1);
      EXPECT_EQ(tile, end);
    } else {
      EXPECT_EQ(n, 0);
    }
  }
}

// A remembered result answers the next search of the same question once, without searching:
// steps no search would give show that it did. Any other question, a forgotten result, or a
// change of the occupied hexes searches afresh.
TEST_F(PathTest, ARememberedPathAnswersTheSameQuestionOnce) {
  const int to = walk(kStart, {{1, 4}});
  const std::vector<int> searched = path(kStart, to, 0);
  ASSERT_EQ(searched.size(), 4u);
  const uint8_t made_up[] = {3, 3, 3};
  Object other{};
  other.pid = mover_.pid;
  auto no_block = [](Object*, int, int) -> Object* { return nullptr; };
  struct Case {
    const char* what;
    Object* object;
    int from;
    int to;
    int to_free;
    BlockingFunc blocking;
    bool answered;
  } cases[] = {
      {"the same question", &mover_, kStart, to, 0, test_blocking, true},
      {"another object", &other, kStart, to, 0, test_blocking, false},
      {"another start", &mover_, walk(kStart, {{0, 1}}), to, 0, test_blocking, false},
      {"another goal", &mover_, kStart, walk(kStart, {{1, 3}}), 0, test_blocking, false},
      {"another to_free", &mover_, kStart, to, 1, test_blocking, false},
      {"another rule", &mover_, kStart, to, 0, no_block, false},
  };
  uint8_t directions[kAnimPathMax];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    anim_path_remember(&mover_, kStart, to, 0, test_blocking, made_up, 3);
    const int n = anim_make_path_ex(c.object, c.from, c.to, directions, c.to_free, c.blocking);
    EXPECT_EQ(std::vector<int>(directions, directions + n) == std::vector<int>({3, 3, 3}),
              c.answered);
    // Asked or not, it is gone.
    EXPECT_EQ(path(kStart, to, 0), searched);
  }
  anim_path_remember(&mover_, kStart, to, 0, test_blocking, made_up, 3);
  anim_path_forget();
  EXPECT_EQ(path(kStart, to, 0), searched);
  anim_path_remember(&mover_, kStart, to, 0, test_blocking, made_up, 3);
  mover_.elevation = 1;
  EXPECT_EQ(anim_make_path_ex(&mover_, kStart, to, nullptr, 0, test_blocking), 4);
  mover_.elevation = 0;
  anim_path_remember(&mover_, kStart, to, 0, test_blocking, made_up, 3);
  put(sample::kSampleTree, walk(kStart, {{3, 5}}));
  EXPECT_EQ(path(kStart, to, 0), searched) << "an object came onto an empty hex";
}

TEST_F(PathTest, ScreenDistance) {
  EXPECT_EQ(anim_screen_distance(0, 0, 32, 0), 32);
  EXPECT_EQ(anim_screen_distance(0, 0, 16, -12), 22);  // 16 + 12 - 6
  EXPECT_EQ(anim_screen_distance(10, 10, 7, 12), 4);   // 3 + 2 - 1
  EXPECT_EQ(anim_tile_heuristic(kStart, walk(kStart, {{1, 3}})), 96);
}

TEST_F(PathTest, Lines) {
  AnimPathPoint points[kAnimLineMax];
  // A hex to itself: one point on it, at its centre.
  ASSERT_EQ(anim_make_straight_path(&mover_, kStart, kStart, points, nullptr, 4), 1);
  EXPECT_EQ(points[0].tile, kStart);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[0].y, 0);
  // Three hexes east: 97 pixels, a point every 32 (at 31, 63 and 95 from
  // the start) and one for the last pixel.
  const int east3 = walk(kStart, {{1, 3}});
  ASSERT_EQ(anim_make_straight_path(&mover_, kStart, east3, points, nullptr, 32), 4);
  EXPECT_EQ(points[0].tile, walk(kStart, {{1, 1}}));
  EXPECT_EQ(points[0].x, -1);
  EXPECT_EQ(points[3].tile, east3);
  EXPECT_EQ(points[3].x, 0);
  // With a stride of 1 the line of 97 pixels has 97 points; a longer one
  // would need a 201st point and gives 0.
  EXPECT_EQ(anim_make_straight_path(&mover_, kStart, east3, nullptr, nullptr, 1), 97);
  EXPECT_EQ(anim_make_straight_path(&mover_, kStart, walk(kStart, {{1, 7}}), nullptr, nullptr, 1),
            0);
  // A diagonal runs along its longer axis: 3 hexes south-east are 48 x 36
  // pixels, 49 pixels with a stride of 1.
  EXPECT_EQ(anim_make_straight_path(&mover_, kStart, walk(kStart, {{2, 3}}), nullptr, nullptr, 1),
            49);
}

TEST_F(PathTest, LineBlockers) {
  const int wall_tile = walk(kStart, {{1, 2}});
  blocked = {wall_tile};
  Object* blocker = nullptr;
  AnimPathPoint points[kAnimLineMax];
  const int east4 = walk(kStart, {{1, 4}});
  const int n =
      anim_make_straight_path_ex(&mover_, kStart, east4, points, &blocker, 4, test_blocking);
  EXPECT_EQ(blocker, &blocker_record);
  EXPECT_GT(n, 0);
  EXPECT_NE(points[n - 1].tile, east4);
  // With a stride of 32 an object flagged shoot-through is looked through.
  blocker_record.flags = kObjectShootThru;
  blocker = nullptr;
  EXPECT_EQ(anim_make_straight_path_ex(&mover_, kStart, east4, points, &blocker, 32, test_blocking),
            5);
  EXPECT_EQ(blocker, nullptr);
  blocker_record.flags = 0;
  // A blocker on the start hex gives no line, unless it is the one held.
  blocked = {kStart};
  blocker = nullptr;
  EXPECT_EQ(anim_make_straight_path_ex(&mover_, kStart, east4, points, &blocker, 4, test_blocking),
            0);
  EXPECT_EQ(blocker, &blocker_record);
  EXPECT_GT(anim_make_straight_path_ex(&mover_, kStart, east4, points, &blocker, 4, test_blocking),
            0);
}

TEST_F(PathTest, ClimbLineEndsOnTheOtherElevation) {
  AnimPathPoint points[kAnimLineMax];
  const int n =
      anim_make_climb_line(&mover_, kStart, 0, walk(kStart, {{0, 2}}), 1, points, nullptr);
  ASSERT_GT(n, 1);
  for (int i = 0; i < n - 1; ++i) EXPECT_EQ(points[i].elevation, 0);
  EXPECT_EQ(points[n - 1].elevation, 1);
}

// Critters pay 400 more for a hex holding scenery of lines 985 to 988 (here
// not blocking): two hexes east, the item goes straight, the bot round by
// north-east (cost 50, no turn from the start's 0), east and south-east
// (60 each): 170 against 510 through the hex. Its neighbour (32, 0) is
// fixed at 460 when the start is expanded, so (16, -12) cannot take it,
// and (48, -12) reaches the goal first.
TEST_F(PathTest, CrittersAvoidTheMarkedScenery) {
  Object* marked = nullptr;
  ASSERT_EQ(obj_new(&marked, art_id(kArtScenery, 1, 0, 0, 0), (kObjTypeScenery << 24) | 985), 0);
  marked->flags |= kObjectNoBlock;
  obj_move_to_tile(marked, walk(kStart, {{1, 1}}), 0, nullptr);
  Object* bot = put(sample::kSampleBot, kStart);
  const int goal = walk(kStart, {{1, 2}});
  uint8_t directions[kAnimPathMax];
  ASSERT_EQ(anim_make_path(bot, kStart, goal, directions, 0), 3);
  EXPECT_EQ(std::vector<int>(directions, directions + 3), std::vector<int>({0, 1, 2}));
  EXPECT_EQ(path(kStart, goal, 0), std::vector<int>({1, 1}));
}

// The door rule and the walls of the real map with the sample's bot (a
// biped of kill type 3) and door.
TEST_F(PathTest, CrittersPlanThroughDoorsTheyCanOpen) {
  Object* bot = put(sample::kSampleBot, kStart);
  const int door_tile = walk(kStart, {{1, 2}});
  Object* door = put(sample::kSampleDoor, door_tile);
  const int goal = walk(kStart, {{1, 4}});
  uint8_t directions[kAnimPathMax];
  EXPECT_EQ(anim_can_pass_door(bot, door), 1);
  EXPECT_EQ(anim_make_path(bot, kStart, goal, directions, 0), 4);
  // Locked, the door is walked round; an item never opens it.
  door->data.scenery.first |= 0x02000000;
  EXPECT_EQ(anim_can_pass_door(bot, door), 0);
  EXPECT_EQ(anim_make_path(bot, kStart, goal, directions, 0), 5);
  door->data.scenery.first &= ~0x02000000;
  Object* crate = put(sample::kSampleCrate, walk(kStart, {{4, 3}}));
  EXPECT_EQ(anim_can_pass_door(crate, door), 0);
  // A wall is no door.
  Object* wall = put(sample::kSampleWallEw, walk(kStart, {{2, 3}}));
  EXPECT_EQ(anim_can_pass_door(bot, wall), 0);
}

// The search as plainly written: every open node in a numbered entry, the
// next one found by a scan for the least cost + estimate (ties to the
// lowest entry), new nodes in the lowest free entry, the way back through
// a scan of the closed list. Only what an item needs: no critter costs, no
// combat.
std::vector<uint8_t> grid_blocked;
Object* grid_blocking(Object* /*ignore*/, int tile, int /*elevation*/) {
  return grid_blocked[size_t(tile)] != 0 ? &blocker_record : nullptr;
}

std::vector<int> reference_path(Object* mover, int from, int to) {
  struct Node {
    int tile, parent, direction, estimate, cost;
  };
  std::vector<Node> open(kAnimPathNodes, Node{-1, -1, 0, 0, 0});
  std::vector<Node> closed;
  std::vector<bool> seen(kHexGridSize, false);
  int to_x = 0;
  int to_y = 0;
  tile_to_screen(to, &to_x, &to_y, 0);
  open[0] = {from, -1, 0, anim_tile_heuristic(from, to), 0};
  seen[size_t(from)] = true;
  int open_count = 1;
  while (open_count > 0) {
    int best = -1;
    for (int i = 0; i < kAnimPathNodes; ++i) {
      if (open[size_t(i)].tile == -1) continue;
      const Node& n = open[size_t(i)];
      if (best == -1 || n.cost + n.estimate < open[size_t(best)].cost + open[size_t(best)].estimate)
        best = i;
    }
    const Node node = open[size_t(best)];
    open[size_t(best)].tile = -1;
    --open_count;
    if (node.tile == to) {
      std::vector<int> directions;
      for (Node n = node; n.tile != from;) {
        directions.push_back(n.direction);
        auto parent = std::find_if(closed.begin(), closed.end(),
                                   [&](const Node& c) { return c.tile == n.parent; });
        n = *parent;
      }
      if (directions.size() > size_t(kAnimPathMax)) return {};
      std::reverse(directions.begin(), directions.end());
      return directions;
    }
    closed.push_back(node);
    if (closed.size() == size_t(kAnimPathNodes)) return {};
    for (int d = 0; d < kRotationCount; ++d) {
      const int next = tile_in_direction(node.tile, d, 1);
      if (seen[size_t(next)]) continue;
      if (next != to) {
        Object* b = grid_blocking(mover, next, 0);
        if (b != nullptr && anim_can_pass_door(mover, b) == 0) continue;
      }
      int slot = 0;
      while (open[size_t(slot)].tile != -1) ++slot;
      if (++open_count == kAnimPathNodes) return {};
      seen[size_t(next)] = true;
      int x = 0;
      int y = 0;
      tile_to_screen(next, &x, &y, 0);
      const int cost = node.cost + kStepCostForTest + (d != node.direction ? kTurnCostForTest : 0);
      open[size_t(slot)] = {next, node.tile, d, anim_screen_distance(x, y, to_x, to_y), cost};
    }
  }
  return {};
}

// Random maps, from open ground to mazes that wall the goal in: the search
// takes the same steps as the plain one, or gives up where it does.
TEST_F(PathTest, SameStepsAsThePlainSearchOnRandomMaps) {
  std::mt19937 random(2026);
  int found = 0;
  for (int map = 0; map < 120; ++map) {
    SCOPED_TRACE(map);
    grid_blocked.assign(kHexGridSize, 0);
    const int density = int(random() % 50);
    const int row = kStart / kHexGridWidth;
    const int column = kStart % kHexGridWidth;
    for (int r = row - 30; r <= row + 30; ++r) {
      for (int c = column - 30; c <= column + 30; ++c) {
        if (int(random() % 100) < density) grid_blocked[size_t(r * kHexGridWidth + c)] = 1;
      }
    }
    grid_blocked[size_t(kStart)] = 0;
    int to = (row + int(random() % 51) - 25) * kHexGridWidth + column + int(random() % 51) - 25;
    // Now and then the map's edge.
    if (map % 10 == 9) to = int(random() % 200);
    const std::vector<int> want = reference_path(&mover_, kStart, to);
    uint8_t directions[kAnimPathMax];
    const int n = anim_make_path_ex(&mover_, kStart, to, directions, 0, grid_blocking);
    ASSERT_EQ(std::vector<int>(directions, directions + n), want) << "to " << to;
    if (n > 0) ++found;
  }
  // The maps are not all open or all closed.
  EXPECT_GT(found, 20);
  EXPECT_LT(found, 110);
}

}  // namespace
