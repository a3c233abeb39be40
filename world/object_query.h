// Questions put to the map: iteration over objects, the screen rectangle of
// an object, blocking for walking, shots and sight, distances counting
// large creatures, lists of one kind, outlines, the mouse hit test and the
// hexes the player has seen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rect.h"
#include "world/object.h"

// An entry of obj_list_under_point: the hit bits and the object.
struct ObjectUnderPoint {
  int flags;  // kHit... bits
  Object* object;
};

// obj_hit_test bits.
constexpr int kHitPixel = 0x1;
constexpr int kHitTranslucent = 0x2;
constexpr int kHitSeeThrough = 0x4;

// A blocking test: (object to ignore, tile, elevation) -> the blocking
// object, or null.
using BlockingFunc = Object* (*)(Object* ignore, int tile, int elevation);

// Iteration over the placed objects in hex and list order; one at a time.
Object* obj_find_first();
Object* obj_find_next();
Object* obj_find_first_at(int elevation);
Object* obj_find_next_at();
Object* obj_find_first_at_tile(int elevation, int tile);
Object* obj_find_next_at_tile();
// Ends the iteration when `node` is the node under the cursor (a node is
// added or removed).
void obj_iteration_forget(const ObjectListNode* node);
// Appends the ids of `minimum` or more among the objects obj_find_first and
// obj_find_next give, and leaves their cursor where such a walk ends.
void obj_collect_ids(int minimum, std::vector<int>* ids);
// What obj_collect_ids finds above a floor changes only where it is counted
// here: an object whose id is above the floor joins or leaves a hex list, or
// changes its art or id. Who keeps what it found compares the count. Code
// that writes the id or art of an object in a hex list by hand calls
// obj_ids_note before and after (obj_change_fid counts itself).
void obj_ids_set_floor(int floor);
uint32_t obj_ids_changes();
void obj_ids_note(const Object* object);
// Counts a change whatever the ids.
void obj_ids_changed();

void obj_bound(Object* object, Rect* rect);
int obj_dist(Object* a, Object* b);
int obj_dist_with_tiles(Object* a, int tile_a, Object* b, int tile_b);

Object* obj_blocking_at(Object* ignore, int tile, int elevation);
Object* obj_shot_blocking_at(Object* ignore, int tile, int elevation);
Object* obj_blocking_at_first_critter_passable(Object* ignore, int tile, int elevation);
Object* obj_sight_blocking_at(Object* ignore, int tile, int elevation);
// The first blocking scenery or wall of the movement test, critters passed by.
Object* obj_scenery_blocking_at(Object* ignore, int tile, int elevation);
// The first blocking critter obj_blocking_at_first_critter_passable met;
// the caller clears it before the test.
extern Object* obj_first_blocking_critter;
int obj_tile_occupied(int tile, int elevation);
// 0 when a scroll blocker stands on the hex, else -1.
int obj_scroll_blocked(int tile, int elevation);

int obj_create_list(int tile, int elevation, int art_type, Object*** list);
void obj_delete_list(Object** list);

int obj_outline_object(Object* object, int kind, Rect* rect);
int obj_remove_outline(Object* object, Rect* rect);
void obj_clear_all_outlines();
void obj_highlight_items(int elevation, int kind, Rect* rect);
void obj_unhighlight_items(int elevation, Rect* rect);
void obj_toggle_item_highlight(int elevation, Rect* rect);

int obj_hit_test(Object* object, int x, int y);
int obj_list_under_point(int x, int y, int elevation, int art_type, ObjectUnderPoint** list);
void obj_free_under_point_list(ObjectUnderPoint** list);

void obj_set_seen_tile(int tile);
int obj_seen_tile(int tile);
void obj_clear_seen_tiles();
void obj_process_seen();
