#include "rules/item.h"

#include "files/message.h"
#include "game/queue.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "ui/intface.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

constexpr char kItemMessageFile[] = "game\\item.msg";

MessageList item_messages;
bool item_messages_made = false;

}  // namespace

int item_init() {
  if (!item_messages_made) {
    if (message_init(&item_messages) != 1) return -1;
    item_messages_made = true;
  }
  if (message_load(&item_messages, kItemMessageFile) != 1) {
    debug_printf("\nError: item_init: could not load %s\n", kItemMessageFile);
    return -1;
  }
  return 0;
}

void item_reset() {}

void item_exit() {
  if (item_messages_made) message_exit(&item_messages);
  item_messages_made = false;
}

const char* item_message(int number) {
  MessageListItem entry;
  entry.num = number;
  if (!item_messages_made || message_search(&item_messages, &entry) != 1) return nullptr;
  return entry.text;
}

bool item_show_message(int number, std::initializer_list<TextArg> args) {
  const char* text = item_message(number);
  if (text == nullptr) return false;
  monitor_print(text_format(text, args).c_str());
  return true;
}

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
// interim: items have no charges yet.
int item_charge_drain_event(Object* /*object*/, void* /*data*/) { return 0; }
// interim: every charge event goes with the map.
int item_charge_drain_filter(Object* /*object*/, void* /*data*/) { return 1; }

// interim: every attack costs nothing until items are built.
int item_hit_mode_ap_cost(Object* /*critter*/, int /*hit_mode*/, int /*aimed*/) { return 0; }
// interim: the item module keeps nothing in saved games.
int item_save_load(XFile* /*stream*/) { return 0; }

// interim: the prototype's item type.
int item_get_type(Object* item) {
  Proto* proto = nullptr;
  if (item == nullptr || proto_type(item->pid) != kObjTypeItem ||
      proto_ptr(item->pid, &proto) == -1) {
    return kItemTypeMisc;
  }
  return proto->item.type;
}

// interim: the quantity of the item's inventory entry.
int item_count(Object* owner, Object* item) {
  if (owner == nullptr || item == nullptr) return 0;
  for (int i = 0; i < owner->inventory_count; ++i) {
    if (owner->inventory[i].item == item) return owner->inventory[i].quantity;
  }
  return 0;
}

// interim: lowers the entry's quantity, taking the entry out at 0.
int item_remove(Object* owner, Object* item, int quantity) {
  if (owner == nullptr || item == nullptr || quantity < 1) return -1;
  for (int i = 0; i < owner->inventory_count; ++i) {
    InventoryItem& entry = owner->inventory[i];
    if (entry.item != item) continue;
    if (quantity > entry.quantity) return -1;
    entry.quantity -= quantity;
    if (entry.quantity == 0) {
      for (int k = i + 1; k < owner->inventory_count; ++k)
        owner->inventory[k - 1] = owner->inventory[k];
      --owner->inventory_count;
      item->owner = nullptr;
      item->flags &= ~(kObjectInLeftHand | kObjectInRightHand | kObjectWorn);
    }
    return 0;
  }
  return -1;
}

// interim: the prototype's name until items are built.
const char* item_name(Object* item) { return proto_get_name(item->pid); }

// interim: the prototype's description until items are built.
const char* item_description(Object* item) { return proto_get_description(item->pid); }

// interim: inventories stay with their owner until items are built.
int item_drop_all(Object* /*critter*/, int /*tile*/) { return 0; }
// interim: hidden items are not told apart until inventories are built.
void item_destroy_hidden(Object* /*critter*/) {}

// interim: nobody carries weight until weights are built.
int item_total_weight(Object* /*object*/) { return 0; }

namespace {
Proto* item_proto(Object* item) {
  Proto* proto = nullptr;
  if (item == nullptr || proto_type(item->pid) != kObjTypeItem ||
      proto_ptr(item->pid, &proto) == -1) {
    return nullptr;
  }
  return proto;
}
}  // namespace

// interim: the prototype's size until item properties are built.
int item_size(Object* item) {
  Proto* proto = item_proto(item);
  return proto != nullptr ? proto->item.size : 0;
}

// interim: the prototype's animation code until item properties are built.
int item_w_anim_code(Object* item) {
  Proto* proto = item_proto(item);
  return proto != nullptr && proto->item.type == kItemTypeWeapon
             ? proto->item.data.weapon.animation_code
             : 0;
}
