#include "ui/inven.h"

#include "world/object.h"

namespace {
// The first inventory item with one of the flags.
Object* item_with(Object* critter, int32_t flag) {
  if (critter == nullptr) return nullptr;
  for (int i = 0; i < critter->inventory_count; ++i) {
    Object* item = critter->inventory[i].item;
    if (item != nullptr && (item->flags & flag) != 0) return item;
  }
  return nullptr;
}
}  // namespace

// interim: the inventory screens are not built yet.
void inven_set_owner_to_player() {}

// interim: found by the item flags until the inventory screens are built.
Object* inven_worn_armor(Object* critter) { return item_with(critter, kObjectWorn); }

// interim: found by the item flags until the inventory screens are built.
Object* inven_item_in_right_hand(Object* critter) { return item_with(critter, kObjectInRightHand); }

// interim: found by the item flags until the inventory screens are built.
Object* inven_item_in_left_hand(Object* critter) { return item_with(critter, kObjectInLeftHand); }
