// Prototype instances: what critters do to particular objects. Looking,
// examining, taking and leaving, using items by themselves and on others,
// skills on objects, scenery and its exits, doors and containers with their
// locks, explosives, placing objects near a tile, and the scripts objects
// get from their prototypes. Each built-in action first runs the object's
// script procedure for it; a script that overrides skips the action.
#pragma once

#include <cstdint>

struct Object;

// Scripts ------------------------------------------------------------------

// Creates the script named by the object's prototype (script type in bits
// 24-31, "scripts.lst" index below), links it with the object (which gets
// an id when it has none) and stores its sid. 0, or -1 when the object has
// no prototype or the prototype no script.
int obj_create_script(Object* object, int* sid);
// The same for a script of the given type and "scripts.lst" index; the
// object always gets a new id. 0, or -1.
int obj_attach_script(Object* object, int type, int index);
// The object's sid, or -1 when it has none.
int obj_get_sid(Object* object, int* sid);

// Where the action texts go; the message monitor unless a caller gives its own.
using ObjOutputFunc = void (*)(const char* text);

// Looking and examining ------------------------------------------------------

// Looking: the object's look procedure, else "You see ..." (or the words for
// a dead critter) with its name. Always -1.
int obj_look_at(Object* looker, Object* object);
int obj_look_at_to(Object* looker, Object* object, ObjOutputFunc output);
// Examining: the description, then for the player the health of a critter,
// the load of a weapon, the modifiers of ammunition or the fuel of the car.
// -1 for a dead looker or tile art, else 0.
int obj_examine(Object* looker, Object* object);
int obj_examine_to(Object* looker, Object* object, ObjOutputFunc output);
// The health word of a critter's examine text: 0 (dead or no hit points) to
// 4 (full hit points).
int obj_health_word(Object* critter);

// Taking and leaving -----------------------------------------------------------

int obj_pickup_callback(Object* critter, Object* item);
int obj_drop(Object* critter, Object* item);
int obj_remove_item_reset_art(Object* critter, Object* item);
// Takes the object out of its owner's inventory, removes its queued events,
// destroys it and redraws where it lay. 0, or -1 for none.
int obj_dispose(Object* object);

// Using ---------------------------------------------------------------------

// Results of using an item.
constexpr int kUseRefused = -1;
constexpr int kUseKept = 0;
constexpr int kUseUsedUp = 1;
constexpr int kUseDropArmed = 2;

// Using an item by itself: kUseRefused, kUseKept, kUseUsedUp or
// kUseDropArmed (an explosive to be placed on the floor).
int obj_use_item(Object* user, Object* item);
int obj_use_book(Object* book);
int obj_use_flare(Object* user, Object* flare);
int obj_use_explosive(Object* explosive);
// Using the item in the user's hands: a used-up item is disposed of, an
// armed explosive is put on the floor and raises the alarm; an identical
// item takes over the hand. 0, or -1 when it could not be used.
int obj_use_item_from_hand(Object* user, Object* item);
// Tells the critters around the player who saw an explosive being armed;
// the first of them starts combat outside it.
void obj_explosive_alarm(Object* explosive);

// Using an item on a target: healing kits, drugs, flares and fuel cells, or
// what the item's and the target's scripts make of it. The results of
// obj_use_item (or a script's result word).
int obj_use_item_on(Object* user, Object* target, Object* item);
// What an item does on a target without a script to say otherwise.
int obj_use_item_on_default(Object* user, Object* target, Object* item);
// obj_use_item_on from an action: a used-up item is disposed of, then the
// map scripts update. 0.
int obj_use_item_on_callback(Object* user, Object* target, Object* item);
// A fuel cell poured into the car. kUseUsedUp.
int obj_use_fuel_cell(Object* user, Object* cell);
// A skill used on an object: its skill procedure, else the skill's own
// effect. 0, or -1 when the target has no prototype.
int skill_use_on_callback(Object* user, Object* target, int skill);
// In combat, takes the action points of an action on an object: 0, or -1
// when too few are left.
int obj_action_ap_check(Object* critter);

// Using scenery: doors open and close, stairs and ladders lead elsewhere.
// 0, or -1 when the object is no scenery and the user is the player.
int obj_use_callback(Object* user, Object* scenery);
// Opens a closed door or closes an open one through an animation sequence;
// with the flag it swings back again. 0, or -1 when refused.
int obj_use_door(Object* user, Object* door, int flag);
// Opens or closes a container (an item of container type). 0, or -1.
int obj_open_container_callback(Object* user, Object* container);

// Locks and doors ----------------------------------------------------------------

// The lock word: the first data word of a door or container.
constexpr int32_t kDoorOpen = 0x01;  // set while it opens and while it is open
constexpr int32_t kDoorLocked = 0x02000000;
constexpr int32_t kDoorJammed = 0x04000000;

// 1 when a container or door is locked, else 0.
int obj_locked_state(Object* object);
// Setting or clearing the locked bit (0, or -1 for objects that are neither
// items nor scenery).
int obj_lock(Object* object);
int obj_unlock(Object* object);
// 1 for doors and containers.
int obj_is_lockable(Object* object);
int obj_is_openable(Object* object);
// The jammed bit of a lockable object; -1 for others.
int obj_is_jammed(Object* object);
int obj_jam_lock(Object* object);
int obj_unjam_lock(Object* object);
// Un-jams every jammed lock of the map.
void obj_unjam_all_locks();
// Whether a door or container is open (its frame is not 0), and opening or
// closing it through its sequence: 0, or -1 unless it is lockable and
// unlocked. obj_open and obj_close act only on a closed or an open one.
int obj_is_open(Object* object);
int obj_toggle_open(Object* object);
int obj_open(Object* object);
int obj_close(Object* object);

// Placing ---------------------------------------------------------------------

// Moves the object to the tile or, when something blocks it, to a free
// tile the player can reach, ring by ring from the start radius (at least 2)
// out to 6. 0, or -1 for tile -1.
int obj_place_near(Object* object, int tile, int elevation, int radius);
// Shows the object and moves it to the tile, or to the first tile the
// player can reach on a turning walk from the player when the tile cannot be
// reached.
int obj_place_near_reachable(Object* object, int tile, int elevation);
