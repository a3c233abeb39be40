#include "ui/inven.h"

#include "rules/item.h"
#include "world/object.h"
#include "world/proto.h"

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
Object* inven_find_id(Object* object, int id) {
  if (object == nullptr) return nullptr;
  if (object->id == id) return object;
  // Carried objects nest no deeper than a map file can hold them.
  for (int i = 0; i < object->inventory_count; ++i) {
    Object* item = object->inventory[i].item;
    if (item == nullptr) continue;
    if (item->id == id) return item;
    if (item_get_type(item) != kItemTypeContainer) continue;
    Object* found = inven_find_id(item, id);
    if (found != nullptr) return found;
  }
  return nullptr;
}
// interim: the loot window is not built yet.
void inven_open_loot(Object* /*looter*/, Object* /*target*/) {}
// interim: the steal window is not built yet.
void inven_loot_or_steal(Object* /*thief*/, Object* /*target*/) {}

// interim: the inventory screen is not built yet; it closes at once.
void inven_open_inventory() {}

// interim: armour has no effect on stats until the rules are built.
void inven_apply_armor_change(Object* /*critter*/, Object* /*old_armor*/, Object* /*new_armor*/) {}

// interim: nothing is taken until the loot screen is built.
int inven_loot_taken_count() { return 0; }

// interim: a plain walk of the entries until the inventory screen is built.
Object* inven_find_pid(Object* container, int pid) {
  if (container == nullptr) return nullptr;
  for (int n = 0; n < container->inventory_count; ++n) {
    Object* item = container->inventory[n].item;
    if (item->pid == pid) return item;
    if (Object* inner = inven_find_pid(item, pid); inner != nullptr) return inner;
  }
  return nullptr;
}

// interim: a plain walk of the entries until the inventory screen is built.
int inven_count_pid(Object* container, int pid) {
  if (container == nullptr) return 0;
  int64_t total = 0;
  for (int n = 0; n < container->inventory_count; ++n) {
    const InventoryItem& entry = container->inventory[n];
    if (entry.item->pid == pid) total += entry.quantity;
    total += inven_count_pid(entry.item, pid);
  }
  return total > INT32_MAX ? INT32_MAX : int(total);
}

// interim: the entry's object until the inventory screen is built.
Object* inven_item_at(Object* container, int index) {
  if (container == nullptr || index < 0 || index >= container->inventory_count) return nullptr;
  return container->inventory[index].item;
}
