// Objects: every critter, item, scenery object, wall and misc object of a
// map or an inventory, and the player's own object.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;

// Object flags.
constexpr int32_t kObjectHidden = 0x1;
constexpr int32_t kObjectFlat = 0x8;

// CombatData result flags.
constexpr int32_t kCombatResultKnockedOut = 0x01;
constexpr int32_t kCombatResultDead = 0x80;

// The combat words of every critter.
struct CombatData {
  int32_t combat_state;  // 0x01 fighting, 0x02 told to stop, 0x04 fleeing
  int32_t ap;            // action points left
  int32_t results;       // kCombatResult... bits
  int32_t damage_last_turn;
  int32_t ai_packet;
  int32_t team;
  Object* who_hit_me;
};

struct InventoryItem {
  Object* item;
  int32_t quantity;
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
  union {
    struct {
      CombatData combat;
      int32_t hp;
      int32_t radiation;
      int32_t poison;
    } critter;
    int32_t words[10];
  } data;
  int32_t pid;
  int32_t cid;
  int32_t light_radius;
  int32_t light_intensity;
  int32_t outline;
  int32_t sid;
  Object* owner;
  int32_t script_index;
};

// The player's object, alive for the whole program.
// interim: a bare player record until the object module makes the real one.
extern Object* obj_dude;

// Shows or hides an object; the changed screen area goes to `rect` when it
// is not null. 0, or -1.
// interim: only the hidden flag changes until the object module draws objects.
int obj_show(Object* object, Rect* rect);
// interim: only the hidden flag changes until the object module draws objects.
int obj_hide(Object* object, Rect* rect);
