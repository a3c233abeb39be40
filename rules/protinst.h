// Prototype instances: what objects do as items, doors and containers, their
// scripts and their removal from the game.
#pragma once

#include <cstdint>

struct Object;

// interim: takes the object out of its owner's inventory, removes its queued
// events and deletes it.
void obj_dispose(Object* object);
// interim: un-jams every jammed lock of the map.
void obj_unjam_all_locks();
// interim: the object's script from its prototype's script id (the
// object's own sid word until prototypes carry one); 0 or -1.
int obj_create_script(Object* object, int* sid);

// The lock bit of a door's or container's first data word.
constexpr int32_t kDoorLocked = 0x02000000;

// interim: 1 when a container or door is locked (bit kDoorLocked of its door word), else 0.
int obj_locked_state(Object* object);
// interim: opens a closed door or closes an open one through an animation
// sequence (the actor's use procedure is not run yet); 0, or -1 when refused.
int obj_use_door(Object* actor, Object* door, int flag);
// interim: setting or clearing the locked bit (0, or -1 for objects that
// are neither items nor scenery).
int obj_lock(Object* object);
int obj_unlock(Object* object);
// interim: whether a door or container is open, and opening or closing it
// (0, or -1 unless it can be opened).
int obj_is_open(Object* object);
int obj_open(Object* object);
int obj_close(Object* object);
// interim: jams the lock of a door or container; -1 for other objects.
int obj_jam_lock(Object* object);
// interim: moves the object to the tile or the nearest free hex within a
// few rings of it, starting at the radius. 0, or -1.
int obj_place_near(Object* object, int tile, int elevation, int radius);
// interim: shows the object and moves it to the tile, or to the first tile the player can
// reach on a turning walk from the player when the tile cannot be reached.
int obj_place_near_reachable(Object* object, int tile, int elevation);
