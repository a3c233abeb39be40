// Path finding and lines over the hex map: the search that gives the
// directions of the steps from one hex to another, the straight screen line
// from hex centre to hex centre with its points or its first blocker, the
// climbing line between elevations, and the rule by which critters plan
// through doors they can open.
#pragma once

#include <cstdint>

#include "world/object_query.h"

struct Object;

// Callers' direction buffers hold this many steps; no path is longer.
constexpr int kAnimPathMax = 800;
// A line holds at most this many points.
constexpr int kAnimLineMax = 200;
// Nodes of the open and the closed list.
constexpr int kAnimPathNodes = 2000;

// A point of a line: the hex and elevation, and the pixel offset from the
// hex's centre at which an object stands on the point.
struct AnimPathPoint {
  int32_t tile;
  int32_t elevation;
  int32_t x;
  int32_t y;
};

// The number of steps from `from` to `to` written into `directions` (null:
// only counted), 0 for no path. With `to_free` non-zero a blocked
// destination gives 0; otherwise it is never tested.
int anim_make_path(Object* object, int from, int to, uint8_t* directions, int to_free);
int anim_make_path_ex(Object* object, int from, int to, uint8_t* directions, int to_free,
                      BlockingFunc blocking);
// A search's result kept for the next search of the same question: the same object from the
// same hex on the same elevation, the same destination, rule and `to_free`. That search takes
// it (once) in place of searching again. The caller keeps it only over code that changes
// nothing a search reads, and forgets it at the end of that code; any other search, or a change
// of the occupied hexes, forgets it too.
void anim_path_remember(Object* object, int from, int to, int to_free, BlockingFunc blocking,
                        const uint8_t* directions, int length);
void anim_path_forget();
// dx + dy - min(dx, dy) / 2 over the absolute differences.
int anim_screen_distance(int x1, int y1, int x2, int y2);
// The screen distance between two hexes on the map's elevation.
int anim_tile_heuristic(int a, int b);

// Points every `stride` pixels along the line from hex centre to hex centre
// (null `points`: only counted), 0 when none or a blocker stopped it. With
// `blocker` given, the first object in the way (other than what it holds
// already) is stored there and the result is 0; a clear line leaves null.
int anim_make_straight_path(Object* object, int from, int to, AnimPathPoint* points,
                            Object** blocker, int stride);
int anim_make_straight_path_ex(Object* object, int from, int to, AnimPathPoint* points,
                               Object** blocker, int stride, BlockingFunc blocking);
// The line of a climb between two elevations: a point every 16 pixels on
// the lower elevation, the last one on the destination's.
int anim_make_climb_line(Object* object, int from, int from_elevation, int to, int to_elevation,
                         AnimPathPoint* points, Object** blocker);
// 1 when `mover` may walk through the door `blocker`, else 0.
int anim_can_pass_door(Object* mover, Object* blocker);
