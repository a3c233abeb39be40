// Objects: every critter, item, scenery object, wall and misc object of a
// map or an inventory, and the player's own object. Placed objects stand in
// per-hex lists in drawing order; every operation that changes what an
// object covers on screen reports the changed area in an optional Rect.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;

// Object flags.
constexpr int32_t kObjectHidden = 0x1;
constexpr int32_t kObjectNoSave = 0x4;
constexpr int32_t kObjectFlat = 0x8;
constexpr int32_t kObjectNoBlock = 0x10;
constexpr int32_t kObjectLightOn = 0x20;
constexpr int32_t kObjectNoRemove = 0x400;
constexpr int32_t kObjectMultiHex = 0x800;
constexpr int32_t kObjectNoHighlight = 0x1000;
constexpr int32_t kObjectQueued = 0x2000;
constexpr int32_t kObjectTransRed = 0x4000;
constexpr int32_t kObjectTransNone = 0x8000;
constexpr int32_t kObjectTransWall = 0x10000;
constexpr int32_t kObjectTransGlass = 0x20000;
constexpr int32_t kObjectTransSteam = 0x40000;
constexpr int32_t kObjectTransEnergy = 0x80000;
constexpr int32_t kObjectTransMask = 0xFC000;
constexpr int32_t kObjectInLeftHand = 0x1000000;
constexpr int32_t kObjectInRightHand = 0x2000000;
constexpr int32_t kObjectWorn = 0x4000000;
constexpr int32_t kObjectWallTransEnd = 0x10000000;
constexpr int32_t kObjectLightThru = 0x20000000;
constexpr int32_t kObjectSeen = 0x40000000;
constexpr int32_t kObjectShootThru = static_cast<int32_t>(0x80000000u);

// Outline word: colour bits, and the bit that keeps an outline undrawn.
constexpr int32_t kOutlineColorMask = 0xFFFFFF;
constexpr int32_t kOutlineDisabled = static_cast<int32_t>(0x80000000u);

// CombatData result flags.
constexpr int32_t kCombatResultKnockedOut = 0x01;
constexpr int32_t kCombatResultKnockedDown = 0x02;
constexpr int32_t kCombatResultDead = 0x80;

// The player's object id.
constexpr int32_t kDudeId = 18000;
// The exit grids: misc pids 0x5000010 to 0x5000017.
constexpr int32_t kExitGridFirstPid = 0x5000010;
constexpr int32_t kExitGridLastPid = 0x5000017;

// The combat words of every critter.
struct CombatData {
  int32_t combat_state;  // 0x01 fighting, 0x02 told to stop, 0x04 fleeing
  int32_t ap;            // action points left
  int32_t results;       // kCombatResult... bits
  int32_t damage_last_turn;
  int32_t ai_packet;
  int32_t team;
  Object* who_hit_me;  // in files the attacker's cid, -1 for none
};

struct InventoryItem {
  Object* item;
  int32_t quantity;
};

// The per-type words that follow updated_flags.
union ObjectData {
  struct {
    CombatData combat;
    int32_t hp;
    int32_t radiation;
    int32_t poison;
  } critter;
  // Items: ammo count, quantity, charges or key code; a weapon's ammo pid.
  // Scenery: door word, destination map or elevator kind; destination or
  // level.
  struct {
    int32_t first;
    int32_t second;
  } item, scenery;
  struct {
    int32_t map;
    int32_t tile;
    int32_t elevation;
    int32_t rotation;
  } exit_grid;
  int32_t words[10];
};

struct Object {
  int32_t id;
  int32_t tile;
  int32_t x;
  int32_t y;
  int32_t sx;
  int32_t sy;
  int32_t frame;
  int32_t rotation;
  int32_t fid;
  int32_t flags;
  int32_t elevation;
  int32_t inventory_count;
  int32_t inventory_capacity;
  InventoryItem* inventory;
  int32_t updated_flags;
  ObjectData data;
  int32_t pid;
  int32_t cid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t outline;
  int32_t sid;
  Object* owner;
  int32_t script_index;
};

struct ObjectListNode {
  Object* object;
  ObjectListNode* next;
};

// The player's object and the see-through object that follows it; alive for
// the whole program.
extern Object* obj_dude;
extern Object* obj_see_through;

// The list heads: one per hex (shared by the elevations), and the off-map
// list.
ObjectListNode* obj_tile_list(int tile);
// The list heads of every hex (kHexGridSize), for passes over many hexes.
ObjectListNode* const* obj_tile_lists();
// A bit a hex (bit tile % 64 of word tile / 64), set while the hex's list
// holds an object, and a count that moves whenever one of the bits changes.
const uint64_t* obj_occupied_hexes();
uint32_t obj_occupied_changes();
ObjectListNode* obj_offmap_list();

// Start-up: the tile lists, the light grid and its offsets, the player and
// the see-through object. 0, or -1.
int obj_init(uint8_t* buffer, int width, int height, int pitch);
void obj_reset();
void obj_exit();

// A record with the defaults of a new object (all 0, id, tile, cid, pid, sid
// and script index -1).
void obj_clear_record(Object* object);

int obj_new(Object** object, int fid, int pid);
int obj_pid_new(Object** object, int pid);
int obj_copy(Object** object, Object* source);
int obj_connect(Object* object, int tile, int elevation, Rect* rect);
int obj_disconnect(Object* object, Rect* rect);
int obj_destroy(Object* object, Rect* rect);
void obj_remove_all();
// previous: the node before `node` in its list, null for the head, or
// `node` itself for a temporary node in no list.
int obj_free_node(ObjectListNode* node, ObjectListNode* previous);
// Listeners told of every object obj_free_node frees (obj_destroy and map
// unloads pass there), before its record goes, so holders can forget it.
// Registration order is call order. 0, or -1 when the list is full.
using ObjDestroyListener = void (*)(Object* object);
int obj_add_destroy_listener(ObjDestroyListener listener);
// Calls `fn` for every object in the map's lists (carried objects are in
// none), leaving the iteration of obj_find_first alone. `fn` must not add
// or remove objects.
void obj_for_each(void (*fn)(Object* object, void* context), void* context);
void obj_inventory_free(Object* object);

int obj_place_node(ObjectListNode* node, int tile, int elevation, Rect* rect);
void obj_insert_node(ObjectListNode* node);
int obj_find_node(Object* object, ObjectListNode** node, ObjectListNode** previous);
int obj_move_to_tile(Object* object, int tile, int elevation, Rect* rect);
int obj_move_to_screen(Object* object, int x, int y, int elevation, Rect* rect);
int obj_offset(Object* object, int dx, int dy, Rect* rect);

int obj_change_fid(Object* object, int fid, Rect* rect);
int obj_set_frame(Object* object, int frame, Rect* rect);
int obj_inc_frame(Object* object, Rect* rect);
int obj_dec_frame(Object* object, Rect* rect);
int obj_set_rotation(Object* object, int rotation, Rect* rect);
int obj_inc_rotation(Object* object, Rect* rect);
int obj_dec_rotation(Object* object, Rect* rect);
int obj_toggle_flat(Object* object, Rect* rect);

int obj_set_light(Object* object, int radius, int intensity, Rect* rect);
int obj_turn_on_light(Object* object, Rect* rect);
int obj_turn_off_light(Object* object, Rect* rect);
void obj_rebuild_all_light();
int obj_get_visible_light(Object* object);

// Shows or hides an object. 0, or -1.
int obj_show(Object* object, Rect* rect);
int obj_hide(Object* object, Rect* rect);
int obj_enable_outline(Object* object, Rect* rect);
int obj_disable_outline(Object* object, Rect* rect);
void obj_show_player_roof();
void obj_toggle_wall_translucency(int redraw);

int obj_action_can_use(Object* object);
int obj_action_can_talk_to(Object* object);
int obj_door_lets_player_pass(Object* object);
Object* obj_find_by_id(int id);
Object* obj_get_top_owner(Object* object);

// Script handles: the 32-bit number by which scripts hold an object
// (40000 and up, never reused), and the object of such a number, or null
// when it is unknown or the object is gone.
int32_t obj_to_handle(Object* object);
Object* obj_from_handle(int32_t handle);
