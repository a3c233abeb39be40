// Prototype instances: what objects do as items, doors and containers, their
// scripts and their removal from the game.
#pragma once

#include <cstdint>

struct Object;

// interim: takes the object out of its owner's inventory, removes its queued
// events and deletes it.
void obj_dispose(Object* object);
// Un-jams every jammed lock of the map.
void obj_unjam_all_locks();
// interim: the object's script from its prototype's script id (the
// object's own sid word until prototypes carry one); 0 or -1.
int obj_create_script(Object* object, int* sid);

// The lock bit of a door's or container's first data word.
constexpr int32_t kDoorLocked = 0x02000000;

// 1 when a container or door is locked (bit kDoorLocked of its lock word), else 0.
int obj_locked_state(Object* object);
// interim: opens a closed door or closes an open one through an animation
// sequence (the actor's use procedure is not run yet); 0, or -1 when refused.
int obj_use_door(Object* actor, Object* door, int flag);
// Setting or clearing the locked bit (0, or -1 for objects that
// are neither items nor scenery).
int obj_lock(Object* object);
int obj_unlock(Object* object);
// interim: whether a door or container is open, and opening or closing it
// (0, or -1 unless it can be opened).
int obj_is_open(Object* object);
int obj_open(Object* object);
int obj_close(Object* object);
// Jams the lock of a door or container; -1 for other objects.
int obj_jam_lock(Object* object);
// interim: moves the object to the tile or the nearest free hex within a
// few rings of it, starting at the radius. 0, or -1.
int obj_place_near(Object* object, int tile, int elevation, int radius);
// interim: shows the object and moves it to the tile, or to the first tile the player can
// reach on a turning walk from the player when the tile cannot be reached.
int obj_place_near_reachable(Object* object, int tile, int elevation);

// Where the action texts go; the message monitor unless a caller gives its own.
using ObjOutputFunc = void (*)(const char* text);

// The object's sid, or -1 when it has none.
int obj_get_sid(Object* object, int* sid);

// Looking: the object's look procedure, else "You see ..." (or the words for
// a dead critter) with its name. Always -1.
int obj_look_at(Object* looker, Object* object);
int obj_look_at_to(Object* looker, Object* object, ObjOutputFunc output);
// Examining: the description, then for the player the health of a critter,
// the load of a weapon or the modifiers of ammunition. -1 for a dead looker
// or tile art, else 0.
int obj_examine(Object* looker, Object* object);
int obj_examine_to(Object* looker, Object* object, ObjOutputFunc output);
// The health word of a critter's examine text: 0 (dead or no hit points) to
// 4 (full hit points).
int obj_health_word(Object* critter);

// Taking and leaving.
int obj_pickup_callback(Object* critter, Object* item);
int obj_drop(Object* critter, Object* item);
int obj_remove_item_reset_art(Object* critter, Object* item);

// Using an item by itself: -1 when it cannot be used, 0 when used and kept,
// 1 when used up, 2 when it is to be dropped armed.
int obj_use_item(Object* user, Object* item);
int obj_use_book(Object* book);
int obj_use_flare(Object* user, Object* flare);

// Locks.
int obj_is_lockable(Object* object);
int obj_is_openable(Object* object);
int obj_is_jammed(Object* object);
int obj_unjam_lock(Object* object);

// In combat, takes the action points of an action on an object: 0, or -1
// when too few are left.
int obj_action_ap_check(Object* critter);
