// What the inventory modules share: the owner and the slot items a screen
// holds while it is open.
#pragma once

#include <cstdint>

struct Object;

namespace inven {

struct Slots {
  Object* holder = nullptr;  // the critter the three items belong to; null while no window is open
  Object* left = nullptr;
  Object* right = nullptr;  // the left item too when it is held in both hands
  Object* armor = nullptr;
};

struct Owner {
  Object* object = nullptr;
  int32_t pid = -1;
};

extern Slots slots;
extern Owner owner;
extern bool screen_active;

// The hand whose item the critter shows: the bar's for the player, else the right.
int active_hand(const Object* critter);

}  // namespace inven
