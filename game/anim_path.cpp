#include "game/anim_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/protinst.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

namespace {

// Costs of the search: a step, a turn outside combat, and the hexes of the
// scenery lines critters avoid.
constexpr int kStepCost = 50;
constexpr int kTurnCost = 10;
constexpr int kAvoidCost = 400;
constexpr int kAvoidCostTolerant = 100;
constexpr int kAvoidFirstLine = 985;
constexpr int kAvoidLastLine = 988;
// The kill type that minds the avoided hexes less and cannot open doors.
constexpr int kKillTypeTolerant = 15;
// A line of this stride looks through objects flagged kObjectShootThru.
constexpr int kShotStride = 32;
constexpr int kClimbStride = 16;
// Body types that open doors: biped and robotic.
constexpr int kBodyBiped = 0;
constexpr int kBodyRobotic = 2;
// The scenery subtype of doors.
constexpr int kSceneryDoor = 0;
// A hex's centre from its cell's top-left corner.
constexpr int kCentreX = 16;
constexpr int kCentreY = 8;

// A node of the search. `parent` is the closed-list entry it was reached
// from (-1 for the start): each hex enters the lists at most once, so that
// entry is the one holding the parent's hex.
struct PathNode {
  int32_t tile;
  int32_t parent;
  uint8_t direction;
  int32_t estimate;
  int32_t cost;
};

// An open node in the heap: its cost + estimate above its open-list entry,
// so that the least key is the node the search takes next, among equals
// the one in the lowest entry. Both are never negative.
using OpenKey = uint64_t;
OpenKey open_key(int32_t total, int32_t slot) {
  return (uint64_t(uint32_t(total)) << 32) | uint32_t(slot);
}

constexpr int kFreeWords = (kAnimPathNodes + 63) / 64;

// The working storage of one search (the search is not re-entrant). Open
// nodes live in numbered entries; a new node takes the lowest free entry.
struct PathStore {
  PathNode open[kAnimPathNodes];
  PathNode closed[kAnimPathNodes];
  uint8_t visited[kHexGridSize / 8];
  // Hexes found blocked: the blocking test is a question about the map,
  // which does not change while the search runs.
  uint8_t blocked[kHexGridSize / 8];
  OpenKey heap[kAnimPathNodes];
  int heap_size;
  // A set bit for each free entry; no free entry lies in the words below
  // `lowest_free_word`.
  uint64_t free_entries[kFreeWords];
  int lowest_free_word;
};
PathStore store;

// The one result kept by anim_path_remember.
struct RememberedPath {
  bool held = false;
  Object* object = nullptr;
  int from = 0;
  int to = 0;
  int elevation = 0;
  int to_free = 0;
  BlockingFunc blocking = nullptr;
  uint32_t occupied_changes = 0;
  int length = 0;
  uint8_t directions[kAnimPathMax];
};
RememberedPath remembered;

// The remembered result when it answers this search (and it is forgotten either way); -1 when
// the search has to run.
int take_remembered(Object* object, int from, int to, uint8_t* directions, int to_free,
                    BlockingFunc blocking) {
  if (!remembered.held) return -1;
  remembered.held = false;
  if (remembered.object != object || remembered.from != from || remembered.to != to ||
      remembered.elevation != object->elevation || remembered.to_free != to_free ||
      remembered.blocking != blocking || remembered.occupied_changes != obj_occupied_changes()) {
    return -1;
  }
  if (directions != nullptr) memcpy(directions, remembered.directions, remembered.length);
  return remembered.length;
}

bool bit(const uint8_t* bits, int tile) { return (bits[tile >> 3] & (1 << (tile & 7))) != 0; }
void set_bit(uint8_t* bits, int tile) { bits[tile >> 3] |= static_cast<uint8_t>(1 << (tile & 7)); }
bool visited(int tile) { return bit(store.visited, tile); }
void mark(int tile) { set_bit(store.visited, tile); }

void reset_slots() {
  for (int w = 0; w < kFreeWords; ++w) {
    const int first = w * 64;
    const int bits = std::min(64, kAnimPathNodes - first);
    store.free_entries[w] = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
  }
  store.lowest_free_word = 0;
}

// The lowest free entry, taken. The open list never holds more nodes than
// it has entries, so one is always free.
int take_slot() {
  int w = store.lowest_free_word;
  while (store.free_entries[w] == 0) ++w;
  store.lowest_free_word = w;
  const int bit = __builtin_ctzll(store.free_entries[w]);
  store.free_entries[w] &= store.free_entries[w] - 1;
  return w * 64 + bit;
}

void free_slot(int slot) {
  store.free_entries[slot / 64] |= uint64_t(1) << (slot % 64);
  store.lowest_free_word = std::min(store.lowest_free_word, slot / 64);
}

void push_open(int slot) {
  const PathNode& n = store.open[slot];
  store.heap[store.heap_size++] = open_key(n.cost + n.estimate, slot);
  std::push_heap(store.heap, store.heap + store.heap_size, std::greater<OpenKey>());
}

int pop_open() {
  std::pop_heap(store.heap, store.heap + store.heap_size, std::greater<OpenKey>());
  return int(uint32_t(store.heap[--store.heap_size]));
}

// A hex's list holds its objects by elevation, lowest first.
bool avoided_scenery_at(int tile, int elevation) {
  for (ObjectListNode* node = obj_tile_list(tile); node != nullptr; node = node->next) {
    const Object* o = node->object;
    if (o->elevation > elevation) break;
    if (o->elevation != elevation || proto_type(o->pid) != kObjTypeScenery) continue;
    const int line = o->pid & 0xFFFFFF;
    if (line >= kAvoidFirstLine && line <= kAvoidLastLine &&
        art_type_is_hidden(art_fid_type(o->fid)) == 0)
      return true;
  }
  return false;
}

int screen_distance_to(int tile, int x, int y) {
  int tx = 0;
  int ty = 0;
  tile_to_screen(tile, &tx, &ty, map_elevation);
  return anim_screen_distance(tx, ty, x, y);
}

// One line: where tiles are computed, the elevation of its points and of
// its last point, and how blockers are tested.
struct LineRule {
  int stride;
  int tile_elevation;
  int point_elevation;
  int last_elevation;
  bool climb;  // every blocker counts; the last point takes last_elevation
};

bool counts_as_blocker(const Object* blocker, Object* const* held, int stride, bool climb) {
  if (blocker == nullptr) return false;
  if (climb) return true;
  if (held != nullptr && blocker == *held) return false;
  return !(stride == kShotStride && (blocker->flags & kObjectShootThru) != 0);
}

void record_point(AnimPathPoint* points, int count, int tile, int elevation, int x, int y) {
  if (points == nullptr) return;
  int tx = 0;
  int ty = 0;
  tile_to_screen(tile, &tx, &ty, elevation);
  points[count] = {tile, elevation, x - tx - kCentreX, y - ty - kCentreY};
}

int trace_line(Object* object, int from, int to, AnimPathPoint* points, Object** blocker,
               const LineRule& rule, BlockingFunc blocking) {
  int x = 0;
  int y = 0;
  int end_x = 0;
  int end_y = 0;
  tile_to_screen(from, &x, &y, object->elevation);
  tile_to_screen(to, &end_x, &end_y, object->elevation);
  x += kCentreX;
  y += kCentreY;
  end_x += kCentreX;
  end_y += kCentreY;
  const int dx = end_x - x;
  const int dy = end_y - y;
  const int ax = 2 * std::abs(dx);
  const int ay = 2 * std::abs(dy);
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  // The major axis steps every pixel; the minor one by the error term.
  const bool x_major = ax > ay;
  int* major = x_major ? &x : &y;
  int* minor = x_major ? &y : &x;
  const int major_end = x_major ? end_x : end_y;
  const int major_step = x_major ? sx : sy;
  const int minor_step = x_major ? sy : sx;
  const int major_delta = x_major ? ax : ay;
  const int minor_delta = x_major ? ay : ax;
  int error = minor_delta - major_delta / 2;

  int count = 0;
  int pixels = 0;
  int tile = from;
  int last_tested = from;
  for (;;) {
    tile = tile_from_screen(x, y, rule.tile_elevation);
    ++pixels;
    if (pixels == rule.stride) {
      if (count >= kAnimLineMax) return 0;
      record_point(points, count, tile, rule.point_elevation, x, y);
      ++count;
      pixels = 0;
    }
    if (*major == major_end) {
      if (blocker != nullptr) *blocker = nullptr;
      break;
    }
    if (error >= 0) {
      *minor += minor_step;
      error -= major_delta;
    }
    *major += major_step;
    error += minor_delta;
    if (blocker != nullptr && tile != last_tested) {
      Object* b = blocking(object, tile, object->elevation);
      if (counts_as_blocker(b, blocker, rule.stride, rule.climb)) {
        *blocker = b;
        break;
      }
      last_tested = tile;
    }
  }
  if (pixels > 0) {
    if (count >= kAnimLineMax) return 0;
    record_point(points, count, tile, rule.last_elevation, x, y);
    ++count;
  } else if (rule.climb && points != nullptr && count > 0) {
    points[count - 1].elevation = rule.last_elevation;
  }
  return count;
}

}  // namespace

int anim_screen_distance(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  return dx + dy - std::min(dx, dy) / 2;
}

int anim_tile_heuristic(int a, int b) {
  int ax = 0;
  int ay = 0;
  int bx = 0;
  int by = 0;
  tile_to_screen(a, &ax, &ay, map_elevation);
  tile_to_screen(b, &bx, &by, map_elevation);
  return anim_screen_distance(ax, ay, bx, by);
}

void anim_path_remember(Object* object, int from, int to, int to_free, BlockingFunc blocking,
                        const uint8_t* directions, int length) {
  remembered.held = false;
  if (object == nullptr || directions == nullptr || length < 0 || length > kAnimPathMax) return;
  remembered.object = object;
  remembered.from = from;
  remembered.to = to;
  remembered.elevation = object->elevation;
  remembered.to_free = to_free;
  remembered.blocking = blocking;
  remembered.occupied_changes = obj_occupied_changes();
  remembered.length = length;
  memcpy(remembered.directions, directions, length);
  remembered.held = true;
}

void anim_path_forget() { remembered.held = false; }

int anim_make_path(Object* object, int from, int to, uint8_t* directions, int to_free) {
  return anim_make_path_ex(object, from, to, directions, to_free, obj_blocking_at);
}

int anim_make_path_ex(Object* object, int from, int to, uint8_t* directions, int to_free,
                      BlockingFunc blocking) {
  if (object == nullptr || from < 0 || from >= kHexGridSize || to < 0 || to >= kHexGridSize) {
    remembered.held = false;
    return 0;
  }
  const int known = take_remembered(object, from, to, directions, to_free, blocking);
  if (known != -1) return known;
  const int elevation = object->elevation;
  if (to_free != 0 && blocking(object, to, elevation) != nullptr) return 0;

  const bool critter = proto_type(object->pid) == kObjTypeCritter;
  const int kill_type = critter ? critter_kill_type(object) : -1;
  const bool combat = isInCombat() != 0;

  memset(store.visited, 0, sizeof(store.visited));
  memset(store.blocked, 0, sizeof(store.blocked));
  store.heap_size = 0;
  reset_slots();
  store.open[take_slot()] = {from, -1, 0, anim_tile_heuristic(from, to), 0};
  push_open(0);
  mark(from);
  int open_count = 1;
  int closed_count = 0;
  int to_x = 0;
  int to_y = 0;
  tile_to_screen(to, &to_x, &to_y, elevation);

  PathNode found{};
  bool reached = false;
  int neighbours[kRotationCount];
  while (open_count > 0) {
    const int best = pop_open();
    PathNode node = store.open[best];
    free_slot(best);
    --open_count;
    if (node.tile == to) {
      found = node;
      reached = true;
      break;
    }
    const int parent = closed_count;
    store.closed[closed_count++] = node;
    if (closed_count == kAnimPathNodes) return 0;

    tile_neighbours(node.tile, neighbours);
    for (int d = 0; d < kRotationCount; ++d) {
      const int next = neighbours[d];
      if (visited(next) || bit(store.blocked, next)) continue;
      if (next != to) {
        Object* b = blocking(object, next, elevation);
        if (b != nullptr && anim_can_pass_door(object, b) == 0) {
          set_bit(store.blocked, next);
          continue;
        }
      }
      const int slot = take_slot();
      ++open_count;
      if (open_count == kAnimPathNodes) return 0;
      PathNode& n = store.open[slot];
      mark(next);
      n.tile = next;
      n.parent = parent;
      n.direction = static_cast<uint8_t>(d);
      n.estimate = screen_distance_to(next, to_x, to_y);
      n.cost = node.cost + kStepCost;
      if (!combat && d != node.direction) n.cost += kTurnCost;
      if (critter && avoided_scenery_at(next, elevation))
        n.cost += kill_type == kKillTypeTolerant ? kAvoidCostTolerant : kAvoidCost;
      push_open(slot);
    }
  }
  if (!reached) return 0;

  // Back from the destination to the start. A path longer than the
  // callers' buffers counts as none: its first steps would be lost.
  int count = 0;
  for (PathNode node = found; node.tile != from; node = store.closed[node.parent]) {
    if (count == kAnimPathMax) return 0;
    if (directions != nullptr) directions[count] = node.direction;
    ++count;
  }
  if (directions != nullptr) std::reverse(directions, directions + count);
  return count;
}

int anim_make_straight_path(Object* object, int from, int to, AnimPathPoint* points,
                            Object** blocker, int stride) {
  return anim_make_straight_path_ex(object, from, to, points, blocker, stride, obj_blocking_at);
}

int anim_make_straight_path_ex(Object* object, int from, int to, AnimPathPoint* points,
                               Object** blocker, int stride, BlockingFunc blocking) {
  if (object == nullptr || stride <= 0 || from < 0 || from >= kHexGridSize || to < 0 ||
      to >= kHexGridSize)
    return 0;
  const int elevation = object->elevation;
  if (blocker != nullptr) {
    Object* b = blocking(object, from, elevation);
    if (counts_as_blocker(b, blocker, stride, false)) {
      *blocker = b;
      return 0;
    }
  }
  const LineRule rule{stride, elevation, elevation, elevation, false};
  return trace_line(object, from, to, points, blocker, rule, blocking);
}

int anim_make_climb_line(Object* object, int from, int from_elevation, int to, int to_elevation,
                         AnimPathPoint* points, Object** blocker) {
  if (object == nullptr || from < 0 || from >= kHexGridSize || to < 0 || to >= kHexGridSize)
    return 0;
  if (blocker != nullptr) *blocker = nullptr;
  const int lower = std::min(from_elevation, to_elevation);
  const LineRule rule{kClimbStride, lower, lower, to_elevation, true};
  return trace_line(object, from, to, points, blocker, rule, obj_blocking_at);
}

int anim_can_pass_door(Object* mover, Object* blocker) {
  if (mover == nullptr || blocker == nullptr) return 0;
  if (mover == obj_dude && obj_door_lets_player_pass(blocker) != 1) return 0;
  if (art_fid_type(mover->fid) != kArtCritters || art_fid_type(blocker->fid) != kArtScenery)
    return 0;
  const int body = critter_body_type(mover);
  if (body != kBodyBiped && body != kBodyRobotic) return 0;
  Proto* proto = nullptr;
  if (proto_ptr(blocker->pid, &proto) == -1 || proto == nullptr) return 0;
  if (proto->scenery.type != kSceneryDoor) return 0;
  if (obj_locked_state(blocker) != 0) return 0;
  return critter_kill_type(mover) == kKillTypeTolerant ? 0 : 1;
}
