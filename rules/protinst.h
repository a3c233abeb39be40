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

// interim: moves the object to the tile or, when it is taken, the nearest
// free hex within 1..6 from the start radius.
void obj_place_near(Object* object, int tile, int elevation, int radius);

// The lock bit of a door's or container's first data word.
constexpr int32_t kDoorLocked = 0x02000000;

// interim: 1 when a container or door is locked (bit kDoorLocked of its door word), else 0.
int obj_locked_state(Object* object);
// interim: opens a closed door or closes an open one through an animation
// sequence (the actor's use procedure is not run yet); 0, or -1 when refused.
int obj_use_door(Object* actor, Object* door, int flag);
