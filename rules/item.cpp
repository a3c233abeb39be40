#include "rules/item.h"

#include "platform/mem.h"
#include "world/object.h"

// interim: the module has no tables yet, so there is nothing to load.
int item_init() { return 0; }

// interim: the module keeps no game state yet.
void item_reset() {}

// interim: the module holds nothing to free yet.
void item_exit() {}

// interim: the entry is appended without stacking, weight or space rules until items are built.
int item_add(Object* owner, Object* item, int quantity) {
  if (owner == nullptr || item == nullptr || quantity < 1) return -1;
  if (owner->inventory_count == owner->inventory_capacity) {
    const int capacity = owner->inventory_capacity + 10;
    void* grown = internal_realloc(owner->inventory, sizeof(InventoryItem) * capacity);
    if (grown == nullptr) return -1;
    owner->inventory = static_cast<InventoryItem*>(grown);
    owner->inventory_capacity = capacity;
  }
  owner->inventory[owner->inventory_count++] = InventoryItem{item, quantity};
  item->owner = owner;
  return 0;
}
