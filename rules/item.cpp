/*
 * Answers what an item is, weighs, costs and does in an attack, and moves items between
 * inventories, the floor and weapons. Getters go from the object's pid to its prototype and fall
 * back to a neutral value when that is missing or of the wrong kind. What differs between objects
 * of one pid sits in data.item: first counts rounds, charges or money, second is the loaded
 * ammunition's pid. Moves run item_remove, then item_add, which merges identical items into one
 * entry. A charged device is on while its drain event stands in the queue. Message texts need
 * item_init first.
 */
#include "rules/item.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "files/message.h"
#include "game/queue.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "platform/rect.h"
#include "rules/critter.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/worldmap/automap.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/light.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

namespace {

constexpr char kItemMessageFile[] = "game\\item.msg";

MessageList item_messages;
// Set once message_init has succeeded. It guards the lookups and item_exit, so that neither
// touches a list that was not made.
bool item_messages_made = false;

}  // namespace

// The list is made once, and a second call loads the file into the same list. When loading fails
// the list still counts as made, so item_exit must run to release it.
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

// Null before item_init, after item_exit and for a number the file does not have, so callers must
// test the result.
const char* item_message(int number) {
  MessageListItem entry;
  entry.num = number;
  if (!item_messages_made || message_search(&item_messages, &entry) != 1) return nullptr;
  return entry.text;
}

// False when the text cannot be had. The device code below ignores the result, so a missing text
// costs the player a line on the monitor and nothing else.
bool item_show_message(int number, std::initializer_list<TextArg> args) {
  const char* text = item_message(number);
  if (text == nullptr) return false;
  monitor_print(text_format(text, args).c_str());
  return true;
}

int item_save_load(XFile* /*stream*/) { return 0; }

// Plain properties --------------------------------------------------------------

namespace {

// The pid of "no item", which answers as a misc item.
constexpr int32_t kNoItemPid = 383;
// Armour that counts half its weight.
constexpr int32_t kHalfWeightPids[] = {3, 232, 348, 349};

// A pid of -1, as in a weapon without an ammunition type, keeps a top byte that is not 0 and ends
// here as null, so callers need no test of their own for it.
Proto* proto_of_pid(int pid) {
  Proto* proto = nullptr;
  // The type is the pid's top byte; item pids have type 0.
  if ((pid >> 24) != kObjTypeItem || proto_ptr(pid, &proto) == -1) return nullptr;
  return proto;
}

Proto* item_proto(Object* item) { return item != nullptr ? proto_of_pid(item->pid) : nullptr; }

// A type outside the table counts as a misc item, which keeps the switches below total.
// proto_of_kind compares the raw type instead, so such an item answers as misc here but gets no
// misc data block there.
int type_of(const Proto* proto) {
  const int type = proto->item.type;
  return type >= 0 && type < kItemTypeCount ? type : kItemTypeMisc;
}

// The box quantity of ammunition; below 1 counts as 1, so that nothing
// divides by it or hands out empty boxes.
int box_quantity(const ProtoAmmoData* ammo) { return std::max(1, ammo->quantity); }

bool holds_critter_art(const Object* object) { return art_fid_type(object->fid) == kArtCritters; }

// Declared early because these two and carried_sum call each other: a container's weight or cost
// takes in what it holds, down through containers inside containers.
int64_t weight_of(Object* item);
int64_t cost_of(Object* item);

// Weight or value of what a holder carries, by a function of one item.
template <int64_t (*one)(Object* item, int64_t quantity)>
int64_t carried_sum(Object* holder) {
  if (holder == nullptr) return 0;
  int64_t sum = 0;
  for (int i = 0; i < holder->inventory_count; ++i) {
    const InventoryItem& entry = holder->inventory[i];
    sum += one(entry.item, entry.quantity);
  }
  // Held and worn things normally stand in the list with their slot flag set, and the loop has
  // counted them. Those the slot getters return without the flag are added here, so that one item
  // is not counted twice.
  if (holds_critter_art(holder)) {
    Object* left = inven_item_in_left_hand(holder);
    Object* right = inven_item_in_right_hand(holder);
    Object* worn = inven_worn_armor(holder);
    if (left != nullptr && (left->flags & kObjectInLeftHand) == 0) sum += one(left, 1);
    // An item that both getters return is counted once, by the line for the left hand.
    if (right != nullptr && right != left && (right->flags & kObjectInRightHand) == 0)
      sum += one(right, 1);
    if (worn != nullptr && (worn->flags & kObjectWorn) == 0) sum += one(worn, 1);
  }
  return sum;
}

int64_t weight_times(Object* item, int64_t quantity) { return weight_of(item) * quantity; }

// With a box quantity of 20 and a cost of 100, three boxes whose top one holds 5 rounds cost 100 *
// 5 / 20 + 2 * 100 = 225.
int64_t cost_times(Object* item, int64_t quantity) {
  Proto* proto = item_proto(item);
  // A stack of boxes: the top box by its rounds, every other one full.
  if (proto != nullptr && type_of(proto) == kItemTypeAmmo)
    return cost_of(item) + (quantity - 1) * int64_t(proto->item.cost);
  return cost_of(item) * quantity;
}

// A hidden item weighs 0 together with its contents, as does one without a prototype. The result
// is 64 bits wide so that stacks and nested containers can be summed before the public functions
// narrow it.
int64_t weight_of(Object* item) {
  Proto* proto = item_proto(item);
  if (proto == nullptr || (proto->item.extended_flags & kItemHiddenFlag) != 0) return 0;
  int64_t weight = proto->item.weight;
  switch (type_of(proto)) {
    case kItemTypeContainer:
      weight += carried_sum<weight_times>(item);
      break;
    case kItemTypeWeapon: {
      // Loaded rounds weigh as whole boxes, a started box counting in full: 25 rounds in boxes of
      // 20 give 24 / 20 + 1 = 2 boxes. With no rounds the division is skipped, as the formula
      // would give 1 box for 0 rounds.
      const int64_t rounds = item->data.item.first;
      Proto* ammo = proto_of_pid(item->data.item.second);
      if (rounds > 0 && proto->item.data.weapon.max_ammo > 0 && ammo != nullptr) {
        // Both fit in 32 bits, where division is quicker.
        const int32_t boxes = int32_t(rounds - 1) / box_quantity(&ammo->item.data.ammo) + 1;
        weight += int64_t(boxes) * ammo->item.weight;
      }
      break;
    }
    default:
      break;
  }
  // Halving comes last and rounds down, so a weight of 45 counts as 22.
  if (std::find(std::begin(kHalfWeightPids), std::end(kHalfWeightPids), item->pid) !=
      std::end(kHalfWeightPids))
    weight /= 2;
  return weight;
}

int64_t cost_of(Object* item) {
  Proto* proto = item_proto(item);
  if (proto == nullptr) return 0;
  int64_t cost = proto->item.cost;
  switch (type_of(proto)) {
    case kItemTypeContainer:
      cost += carried_sum<cost_times>(item);
      break;
    case kItemTypeWeapon: {
      const int64_t rounds = item->data.item.first;
      Proto* ammo = proto_of_pid(item->data.item.second);
      // The rounds are multiplied before the division to keep the fraction of a box: 30 rounds
      // from boxes of 40 at a cost of 100 add 3000 / 40 = 75, whereas dividing first would add 60.
      if (rounds > 0 && proto->item.data.weapon.max_ammo > 0 && ammo != nullptr)
        cost += rounds * ammo->item.cost / box_quantity(&ammo->item.data.ammo);
      break;
    }
    case kItemTypeAmmo:
      // The prototype's cost is that of a full box, and this box is worth its share of rounds, so
      // an empty one costs 0.
      cost = cost * item->data.item.first / box_quantity(&proto->item.data.ammo);
      break;
    default:
      break;
  }
  return cost;
}

// Adds the prototype sizes of the direct entries. A container inside counts with its own size,
// whatever it holds, unlike weight and cost, which go down into it.
int64_t used_size(Object* container) {
  int64_t size = 0;
  for (int i = 0; i < container->inventory_count; ++i) {
    const InventoryItem& entry = container->inventory[i];
    size += int64_t(item_size(entry.item)) * entry.quantity;
  }
  return size;
}

}  // namespace

int item_get_type(Object* item) {
  // Null and the "no item" pid are answered before any prototype is looked up, so callers may pass
  // an empty hand.
  if (item == nullptr || item->pid == kNoItemPid) return kItemTypeMisc;
  Proto* proto = item_proto(item);
  return proto != nullptr ? type_of(proto) : kItemTypeMisc;
}

int item_size(Object* item) {
  Proto* proto = item_proto(item);
  return proto != nullptr ? proto->item.size : 0;
}

int item_is_hidden(Object* item) {
  Proto* proto = item_proto(item);
  return proto != nullptr && (proto->item.extended_flags & kItemHiddenFlag) != 0 ? 1 : 0;
}

// This and the next three functions narrow the 64-bit sums through stat_clamp_int, so that a huge
// stack does not wrap to a negative number.
int item_weight(Object* item) { return stat_clamp_int(weight_of(item)); }

int item_cost(Object* item) { return stat_clamp_int(cost_of(item)); }

int item_total_weight(Object* holder) { return stat_clamp_int(carried_sum<weight_times>(holder)); }

int item_total_cost(Object* holder) { return stat_clamp_int(carried_sum<cost_times>(holder)); }

// An item that is no container has capacity 0, which is also the answer for one without a
// prototype.
int item_container_capacity(Object* container) {
  Proto* proto = item_proto(container);
  if (proto == nullptr || type_of(proto) != kItemTypeContainer) return 0;
  return proto->item.data.container.capacity;
}

int item_container_used_size(Object* container) {
  if (container == nullptr) return 0;
  return stat_clamp_int(used_size(container));
}

// Inventories and money ----------------------------------------------------------

namespace {

constexpr int kInventoryGrowth = 10;
constexpr int32_t kHandFlags = kObjectInLeftHand | kObjectInRightHand;
// The marks of an item in a hand or worn. They belong to its place in one inventory: item_remove
// clears them, and item_is_same refuses to stack an item that has one.
constexpr int32_t kSlotFlags = kHandFlags | kObjectWorn;
// The per-type words two identical items share.
constexpr int kSameWords = 8;

bool is_container(Object* item) { return item_get_type(item) == kItemTypeContainer; }

bool is_money(const Object* item) { return item->pid == kItemPidMoney; }

// 1 when `inner` is `outer` or lies anywhere inside it.
bool contains(Object* outer, Object* inner) {
  if (outer == inner) return true;
  for (int i = 0; i < outer->inventory_count; ++i) {
    if (contains(outer->inventory[i].item, inner)) return true;
  }
  return false;
}

// Compares pointers, not kinds, and looks at the direct entries alone; item_count and item_remove
// are the ones that go into containers.
int find_entry(const Object* owner, const Object* item) {
  for (int i = 0; i < owner->inventory_count; ++i) {
    if (owner->inventory[i].item == item) return i;
  }
  return -1;
}

// Makes room for one more entry, ten slots at a time. The array may move, so references and
// pointers into the inventory must not be used across an item_add. On failure the list and its
// capacity stay as they were.
bool grow(Object* owner) {
  if (owner->inventory_count < owner->inventory_capacity) return true;
  const int64_t capacity = int64_t(owner->inventory_capacity) + kInventoryGrowth;
  // Keeps the array's size in bytes within a 32-bit integer.
  if (capacity > INT32_MAX / int64_t(sizeof(InventoryItem))) return false;
  void* grown = internal_realloc(owner->inventory, sizeof(InventoryItem) * size_t(capacity));
  if (grown == nullptr) return false;
  owner->inventory = static_cast<InventoryItem*>(grown);
  owner->inventory_capacity = int(capacity);
  return true;
}

void redraw(Object* object) {
  Rect rect;
  obj_bound(object, &rect);
  tile_refresh_rect(&rect, object->elevation);
}

// A critter would carry more than it can: the weight of `quantity` more
// items on top of what it holds.
bool too_heavy(Object* critter, Object* item, int quantity) {
  // The limit itself is allowed: with a carry weight of 150 and 140 held, two items of 5 fit and
  // two of 6 do not. move_with takes the item out first, so a move within one critter does not
  // count it twice.
  const int64_t weight = int64_t(quantity) * item_weight(item) + item_total_weight(critter);
  return weight > stat_get_value(critter, kStatCarryWeight);
}

// Puts an item on a tile of the map, off any list it stood in. 0, or -1.
int place(Object* item, int tile, int elevation) {
  obj_disconnect(item, nullptr);
  return obj_connect(item, tile, elevation, nullptr);
}

// Calls `fn` once for each entry the owner holds now, skipping those that
// are gone by their turn; items that come back to the list are not tried
// again. The number of failures.
template <typename Fn>
int each_entry_once(Object* owner, Fn fn) {
  std::vector<Object*> items;
  items.reserve(size_t(owner->inventory_count));
  for (int i = 0; i < owner->inventory_count; ++i) items.push_back(owner->inventory[i].item);
  int failures = 0;
  for (Object* item : items) {
    // Only a pointer still in the list is followed: others may be freed.
    const int index = find_entry(owner, item);
    if (index == -1) continue;
    // The index was looked up afresh for this turn, because an earlier call may have removed
    // entries and moved the later ones down.
    if (fn(index, item) != 0) ++failures;
  }
  return failures;
}

// Gives refused items a home: the giver, else the floor under the giver's
// outermost holder, else the receiver unchecked; destroyed when none takes
// them, so nothing is left unowned.
void return_items(Object* from, Object* to, Object* item, int quantity) {
  if (item_add(from, item, quantity) == 0) return;
  // A giver that has no owner stands for itself; a tile of -1 means that this holder is not on the
  // map and offers no floor.
  Object* top = obj_get_top_owner(from);
  if (top == nullptr) top = from;
  if (top->tile != -1 && place(item, top->tile, top->elevation) == 0) return;
  if (item_add(to, item, quantity) == 0) return;
  debug_printf("\nError: an item refused by both holders was destroyed\n");
  obj_destroy(item, nullptr);
}

using AddFn = int (*)(Object* owner, Object* item, int quantity);

// The item leaves the giver before the receiver is asked, so the receiver's tests see it gone. A
// refusal of any kind comes back as -1, without the -5 or -6 of item_add_checked. After a refusal
// the item may have been merged elsewhere or destroyed, so the caller should look it up again
// before using it.
int move_with(AddFn add, Object* from, Object* to, Object* item, int quantity) {
  if (from == nullptr || to == nullptr || item == nullptr) return -1;
  if (item_remove(from, item, quantity) == -1) return -1;
  if (add(to, item, quantity) == 0) {
    item->owner = to;
    return 0;
  }
  return_items(from, to, item, quantity);
  return -1;
}

int move_entries(Object* from, Object* to, bool hidden_only) {
  if (from == nullptr || to == nullptr) return -1;
  // Whole stacks go by the unchecked move, so weight and capacity do not stop them. One failure
  // does not end the walk; it makes the final result -1.
  const int failures = each_entry_once(from, [&](int index, Object* item) {
    if (hidden_only && item_is_hidden(item) == 0) return 0;
    return item_move_force(from, to, item, from->inventory[index].quantity);
  });
  return failures == 0 ? 0 : -1;
}

// In an inventory the amount of money is the entry's quantity, not the object's own count word.
// That word is what item_drop_all fills in when a stack goes to the floor.
int64_t money_sum(Object* owner) {
  int64_t sum = 0;
  for (int i = 0; i < owner->inventory_count; ++i) {
    const InventoryItem& entry = owner->inventory[i];
    if (is_money(entry.item)) {
      sum += entry.quantity;
    } else if (is_container(entry.item)) {
      sum += money_sum(entry.item);
    }
  }
  return sum;
}

// Takes a whole entry out and destroys its object.
void destroy_entry(Object* owner, int index) {
  Object* item = owner->inventory[index].item;
  // Removing the full quantity takes this very object out, with no copy left behind, so the list
  // no longer points to it when it is destroyed.
  item_remove(owner, item, owner->inventory[index].quantity);
  obj_destroy(item, nullptr);
}

}  // namespace

// Decides whether two objects may share one inventory entry, where a single object stands for the
// whole stack. Anything that would be lost by dropping one of the two must therefore differ here:
// two boxes with 5 and 12 rounds match, two weapons with 5 and 12 rounds loaded do not.
int item_is_same(Object* a, Object* b) {
  if (a == nullptr || b == nullptr) return 0;
  if (a->pid != b->pid || a->sid != b->sid) return 0;
  // An item in a slot or with a queued event keeps its own entry, since merging destroys one of
  // the two objects and the flag or event belongs to that object.
  if (((a->flags | b->flags) & (kSlotFlags | kObjectQueued)) != 0) return 0;
  if (is_container(a)) return 0;
  // Items that are no containers can hold things too: item_add_checked lets a misc item take its
  // power item.
  if (a->inventory_count != 0 || b->inventory_count != 0) return 0;
  // The charges word of a box or a money object is its count, not its kind.
  const int first = is_money(a) || item_get_type(a) == kItemTypeAmmo ? 1 : 0;
  for (int i = first; i < kSameWords; ++i) {
    if (a->data.words[i] != b->data.words[i]) return 0;
  }
  return 1;
}

// Adds without weight or size tests. When an equal entry exists, the new object takes its place
// and the old one is destroyed, so pointers to the old stack object are dead afterwards while the
// one passed in stays good. An object already in the list changes nothing and returns 0.
int item_add(Object* owner, Object* item, int quantity) {
  if (owner == nullptr || item == nullptr || quantity < 1) return -1;
  // A container inside itself would make every walk over it endless.
  if (contains(item, owner)) return -1;
  if (find_entry(owner, item) != -1) {
    debug_printf("Warning! Attempt to add same item twice in item_add()\n");
    return 0;
  }
  int found = -1;
  for (int i = 0; i < owner->inventory_count && found == -1; ++i) {
    if (item_is_same(owner->inventory[i].item, item) != 0) found = i;
  }
  if (found != -1) {
    InventoryItem& entry = owner->inventory[found];
    int64_t gained = quantity;
    int64_t rounds = item->data.item.first;
    Proto* proto = item_proto(item);
    // A stack of boxes keeps one open box on top and full ones below, so the two open boxes are
    // poured together. With boxes of 20, a stack of 3 with 15 on top gains one box of 10: 25
    // rounds make a full box and 5 over, giving 4 boxes with 5 on top. Had the top held 4, the 14
    // rounds would fit in one box and the stack would stay at 3.
    if (proto != nullptr && type_of(proto) == kItemTypeAmmo) {
      const int64_t box = box_quantity(&proto->item.data.ammo);
      rounds += entry.item->data.item.first;
      gained = quantity - 1;
      if (rounds > box) {
        rounds -= box;
        ++gained;
      }
    }
    const int64_t total = int64_t(entry.quantity) + gained;
    // Tested before anything is written, so a refused merge leaves both the stack and the new item
    // unchanged.
    if (total > INT32_MAX || rounds > INT32_MAX || rounds < INT32_MIN) return -1;
    // For anything but ammunition this writes back the item's own value.
    item->data.item.first = int32_t(rounds);
    Object* old = entry.item;
    entry.item = item;
    entry.quantity = int32_t(total);
    obj_destroy(old, nullptr);
  } else {
    if (!grow(owner)) return -1;
    owner->inventory[owner->inventory_count++] = InventoryItem{item, quantity};
    // Hand flags must be set before the item is added for the holder to turn translucent here.
    // Entries that merge need no such step, because an item with a hand flag does not merge.
    if (item->pid == kPidConcealmentOn && (item->flags & kHandFlags) != 0) {
      owner->flags |= kObjectTransGlass;
      redraw(owner);
    }
  }
  item->owner = owner;
  return 0;
}

// Returns -6 when the item is too large or too heavy, -5 for a critter whose body type is not 0,
// and -1 for an item that cannot hold this one. An owner that is neither an item nor drawn as a
// critter goes straight to item_add.
int item_add_checked(Object* owner, Object* item, int quantity) {
  if (owner == nullptr || item == nullptr || quantity < 1) return -1;
  if (proto_type(owner->pid) == kObjTypeItem) {
    switch (item_get_type(owner)) {
      case kItemTypeContainer: {
        // The sizes of the whole quantity and of what is inside must fit together: with a capacity
        // of 50 and 44 used, three items of 2 go in and four do not.
        const int64_t size = int64_t(quantity) * item_size(item) + used_size(owner);
        if (size > item_container_capacity(owner)) return -6;
        Object* top = obj_get_top_owner(owner);
        // Filling a bag also loads the critter who carries it, so the outermost holder's carry
        // weight is tested as well.
        if (top != nullptr && holds_critter_art(top) && too_heavy(top, item, quantity)) return -6;
        break;
      }
      case kItemTypeMisc: {
        // A misc item accepts one kind of thing, the power item its prototype names.
        Proto* proto = item_proto(owner);
        if (proto == nullptr || item->pid != proto->item.data.misc.power_type_pid) return -1;
        break;
      }
      default:
        return -1;
    }
  } else if (holds_critter_art(owner)) {
    if (critter_body_type(owner) != 0) return -5;
    if (too_heavy(owner, item, quantity)) return -6;
  }
  return item_add(owner, item, quantity);
}

// The object passed in is the one that leaves, even when part of a stack is taken; a copy stays
// behind for the rest. Containers in the list are searched too. Returns -1 when the item is not
// found or its entry holds fewer than asked, and 0 once it is out, with no owner and no slot
// flags.
int item_remove(Object* owner, Object* item, int quantity) {
  if (owner == nullptr || item == nullptr || quantity < 1) return -1;
  for (int i = 0; i < owner->inventory_count; ++i) {
    InventoryItem& entry = owner->inventory[i];
    if (entry.item != item) {
      if (is_container(entry.item) && item_remove(entry.item, item, quantity) == 0) return 0;
      continue;
    }
    if (quantity > entry.quantity) return -1;
    // Taking 1 from a stack of 5 puts a copy in the entry with quantity 4, and the caller's
    // pointer now stands for the single item outside. The copy is made first, so a failure there
    // changes nothing.
    if (quantity < entry.quantity) {
      Object* copy = nullptr;
      if (obj_copy(&copy, item) == -1) return -1;
      obj_disconnect(copy, nullptr);
      // The open box goes with the object that leaves, so the ones that stay are full. From 3
      // boxes of 20 with 5 rounds on top, taking 2 removes 25 rounds and leaves one box of 20.
      Proto* proto = item_proto(copy);
      if (proto != nullptr && type_of(proto) == kItemTypeAmmo)
        copy->data.item.first = box_quantity(&proto->item.data.ammo);
      entry.item = copy;
      entry.quantity -= quantity;
    } else {
      item_remove_entry(i, owner);
    }
    // This must come before the slot flags are cleared below, because the test reads the hand
    // flags.
    if ((item->pid == kPidConcealment || item->pid == kPidConcealmentOn) &&
        (item->flags & kHandFlags) != 0)
      item_holder_clear_translucent(owner, item);
    item->owner = nullptr;
    item->flags &= ~kSlotFlags;
    return 0;
  }
  return -1;
}

// Closes the gap and keeps the order of the rest. It changes the list alone: the item's owner and
// flags are left to the caller, and the capacity does not shrink.
int item_remove_entry(int index, Object* owner) {
  if (owner == nullptr || index < 0 || index >= owner->inventory_count) return -1;
  for (int k = index + 1; k < owner->inventory_count; ++k)
    owner->inventory[k - 1] = owner->inventory[k];
  --owner->inventory_count;
  return 0;
}

// The move that respects weight, size and body type. item_move_force skips those tests, yet both
// refuse to put a container into itself, since that test is in item_add.
int item_move(Object* from, Object* to, Object* item, int quantity) {
  return move_with(item_add_checked, from, to, item, quantity);
}

int item_move_force(Object* from, Object* to, Object* item, int quantity) {
  return move_with(item_add, from, to, item, quantity);
}

int item_move_all(Object* from, Object* to) { return move_entries(from, to, false); }

int item_move_all_hidden(Object* from, Object* to) { return move_entries(from, to, true); }

int item_drop_all(Object* critter, int tile) {
  if (critter == nullptr) return -1;
  const int elevation = critter->elevation;
  bool art_changes = false;
  int art_index = art_fid_index(critter->fid);
  const int failures = each_entry_once(critter, [&](int index, Object* item) {
    const int quantity = critter->inventory[index].quantity;
    // Money goes down as a single object for the whole stack, so its amount passes from the
    // entry's quantity into the object's count word.
    if (is_money(item)) {
      item_remove(critter, item, quantity);
      if (place(item, tile, elevation) == 0) {
        item_money_set_amount(item, quantity);
        return 0;
      }
      if (item_add(critter, item, quantity) == -1) obj_destroy(item, nullptr);
      return -1;
    }
    if ((item->flags & kSlotFlags) != 0) {
      art_changes = true;
      // Done while the armour still has its worn flag, which item_remove clears. The body's art
      // goes back to the one in the critter's prototype.
      if ((item->flags & kObjectWorn) != 0) {
        Proto* proto = nullptr;
        if (proto_ptr(critter->pid, &proto) == 0) art_index = art_fid_index(proto->any.fid);
        inven_apply_armor_change(critter, item, nullptr);
      }
    }
    // One at a time: after each, the entry's object is the next item.
    for (int k = 0; k < quantity; ++k) {
      // The entry is read again on each turn because item_remove puts a new copy into it. The
      // index stays right: the entry goes away with the last unit, when the loop ends too.
      Object* one = critter->inventory[index].item;
      if (item_remove(critter, one, 1) == -1) return -1;
      if (place(one, tile, elevation) == 0) continue;
      if (item_add(critter, one, 1) == -1) obj_destroy(one, nullptr);
      return -1;
    }
    return 0;
  });
  if (art_changes) {
    // Rebuilds the critter's art with a weapon code of 0, keeping its animation and rotation,
    // since what it held is being dropped.
    const int fid = art_id(kArtCritters, art_index, art_fid_anim(critter->fid), 0,
                           art_fid_rotation(critter->fid));
    Rect rect;
    obj_change_fid(critter, fid, &rect);
    if (art_fid_anim(critter->fid) == 0) tile_refresh_rect(&rect, critter->elevation);
  }
  return failures == 0 ? 0 : -1;
}

void item_destroy_hidden(Object* critter) {
  if (critter == nullptr) return;
  // The index stays where it is after a removal, because the next entry has moved into that place.
  for (int i = 0; i < critter->inventory_count;) {
    if (item_is_hidden(critter->inventory[i].item) != 0) {
      destroy_entry(critter, i);
    } else {
      ++i;
    }
  }
}

// Looks for this very object, not for others of its pid, and gives the quantity of the entry it
// stands for. 0 means it was found neither here nor in a container inside.
int item_count(Object* owner, Object* item) {
  if (owner == nullptr || item == nullptr) return 0;
  for (int i = 0; i < owner->inventory_count; ++i) {
    const InventoryItem& entry = owner->inventory[i];
    if (entry.item == item) return entry.quantity;
    if (is_container(entry.item)) {
      const int count = item_count(entry.item, item);
      if (count != 0) return count;
    }
  }
  return 0;
}

// Looks at the flag on the object and on everything it holds, at any depth; the queue itself is
// not searched.
int item_has_queued_event(Object* object) {
  if (object == nullptr) return 0;
  if ((object->flags & kObjectQueued) != 0) return 1;
  for (int i = 0; i < object->inventory_count; ++i) {
    if (item_has_queued_event(object->inventory[i].item) != 0) return 1;
  }
  return 0;
}

const char* item_name(Object* item) {
  return item != nullptr ? proto_get_name(item->pid) : proto_missing_name;
}

const char* item_description(Object* item) {
  return item != nullptr ? proto_get_description(item->pid) : proto_missing_name;
}

int item_money_total(Object* owner) {
  return owner != nullptr ? stat_clamp_int(money_sum(owner)) : 0;
}

// Adds a positive amount or spends a negative one. The owner's own stacks are used first, then
// those in containers.
int item_money_adjust(Object* owner, int amount) {
  if (owner == nullptr) return -1;
  const int64_t total = money_sum(owner);
  int64_t left = amount;
  // Settled before any stack is touched, so an owner who cannot pay the whole sum loses nothing.
  if (left < 0 && total < -left) return -1;
  // Without a stack anywhere there is none to raise, so a new money object is made and taken off
  // the map before it joins the list.
  if (left > 0 && total == 0) {
    Object* money = nullptr;
    if (obj_pid_new(&money, kItemPidMoney) == -1) return -1;
    obj_disconnect(money, nullptr);
    if (item_add(owner, money, amount) == -1) {
      obj_destroy(money, nullptr);
      return -1;
    }
    return 0;
  }
  // Own stacks first, starting over after each stack spent whole.
  for (int i = 0; i < owner->inventory_count && left != 0;) {
    InventoryItem& entry = owner->inventory[i];
    if (!is_money(entry.item)) {
      ++i;
      continue;
    }
    // Spending 30 from stacks of 20 and 50 destroys the first, leaves 10 to pay and turns the
    // second into 40. A stack that matches the debt exactly takes the other branch and is
    // destroyed, so no entry with quantity 0 stays behind.
    if (left > 0 || -left < entry.quantity) {
      const int64_t sum = entry.quantity + left;
      if (sum > INT32_MAX) return -1;
      entry.quantity = int32_t(sum);
      left = 0;
    } else {
      // The quantity is read before destroy_entry, after which the reference points to another
      // entry or past the end.
      left += entry.quantity;
      destroy_entry(owner, i);
      i = 0;
    }
  }
  for (int i = 0; i < owner->inventory_count && left != 0; ++i) {
    Object* container = owner->inventory[i].item;
    if (!is_container(container)) continue;
    const int64_t held = money_sum(container);
    if (held == 0) continue;
    // A container that can cover the rest settles it in one call; otherwise it gives all it holds
    // and the next one is asked. Added money goes into the first container that already has some.
    if (left > 0 || held >= -left) {
      if (item_money_adjust(container, int(left)) == -1) return -1;
      left = 0;
    } else {
      if (item_money_adjust(container, int(-held)) == -1) return -1;
      left += held;
    }
  }
  return 0;
}

int item_money_get_amount(Object* money) {
  if (money == nullptr || !is_money(money)) return -1;
  return money->data.item.first;
}

int item_money_set_amount(Object* money, int amount) {
  if (money == nullptr || !is_money(money)) return -1;
  money->data.item.first = amount;
  return 0;
}

// Item properties -------------------------------------------------------------

namespace {

// The attack tables have rows 0 to 8, while a nibble can reach 15. attack_nibble turns the higher
// values into 0, the row for no attack.
constexpr int kAttackNibbles = 9;
// By the attack-kind nibble: class, animation and skill (-2: the gun rule).
constexpr int kNibbleClass[kAttackNibbles] = {
    kAttackClassNone,  kAttackClassUnarmed, kAttackClassUnarmed,
    kAttackClassMelee, kAttackClassMelee,   kAttackClassThrown,
    kAttackClassGun,   kAttackClassGun,     kAttackClassGun};
constexpr int kNibbleAnim[kAttackNibbles] = {0,           kAnimPunch, kAnimKick,       kAnimSwing,
                                             kAnimThrust, kAnimThrow, kAnimSingleShot, kAnimBurst,
                                             kAnimFlame};
// Apart from -1, which means no skill. item_attack_skill then chooses by damage type and the heavy
// weapon flag.
constexpr int kGunRule = -2;
constexpr int kNibbleSkill[kAttackNibbles] = {-1,          kSkillUnarmed, kSkillUnarmed,
                                              kSkillMelee, kSkillMelee,   kSkillThrowing,
                                              kGunRule,    kGunRule,      kGunRule};

// Perks and traits the attack rules read.
constexpr int kPerkBonusHthAttacks = 1;
constexpr int kPerkBonusRateOfFire = 5;
constexpr int kPerkHeaveHo = 35;
constexpr int kPerkWeaponFastReload = 65;
constexpr int kTraitFastShot = 7;

// Unarmed damage bonus of each hit mode.
constexpr int kUnarmedBonus[kHitModeCount] = {0, 0, 0, 0,  0, 0, 0, 0, 3, 5,
                                              7, 3, 7, 10, 5, 7, 9, 7, 9, 12};
// Action points of the special unarmed attacks (0: by the general rule).
constexpr int kSpecialApCost[kHitModeCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 3, 6, 8, 4, 4, 4, 7, 7, 9};
constexpr int kUnarmedApCost = 3;
constexpr int kReloadApCost = 2;
constexpr int kNonWeaponApCost = 2;

// Weapons that spend two rounds for every one an attack counts.
constexpr int32_t kDoubleRoundPids[] = {399, 407};

// Ambient light above which the solar weapon charges (of kLightMax).
constexpr int kSolarLightMin = 62259;

// Charge drain intervals in ticks, and the messages of devices.
constexpr int kConcealmentDrainTicks = 600;
constexpr int kDrainTicks = 3000;
constexpr int kMsgNoCharges = 5;
constexpr int kMsgSwitchedOn = 6;
constexpr int kMsgSwitchedOff = 7;
constexpr int kMsgCounterReads = 8;
constexpr int kMsgNoHolder = 9;
constexpr int kMsgTooDark = 500;

// Result flags of the player's arms.
constexpr int32_t kCrippledLeftArm = 0x10;
constexpr int32_t kCrippledRightArm = 0x20;

// The prototype of an item of a kind, or null.
ProtoItem* proto_of_kind(Object* item, int kind) {
  Proto* proto = item_proto(item);
  return proto != nullptr && proto->item.type == kind ? &proto->item : nullptr;
}

ProtoWeaponData* weapon_data(Object* item) {
  ProtoItem* p = proto_of_kind(item, kItemTypeWeapon);
  return p != nullptr ? &p->data.weapon : nullptr;
}

// Unlike proto_of_pid this insists on ammunition, so a weapon whose loaded pid names anything else
// answers as if nothing were loaded.
ProtoAmmoData* ammo_data_of_pid(int32_t pid) {
  Proto* proto = nullptr;
  if (proto_type(pid) != kObjTypeItem || proto_ptr(pid, &proto) == -1) return nullptr;
  return proto->item.type == kItemTypeAmmo ? &proto->item.data.ammo : nullptr;
}

ProtoAmmoData* ammo_data(Object* item) {
  ProtoItem* p = proto_of_kind(item, kItemTypeAmmo);
  return p != nullptr ? &p->data.ammo : nullptr;
}

// The ammunition loaded in a weapon, or null.
ProtoAmmoData* loaded_ammo_data(Object* weapon) {
  return weapon_data(weapon) != nullptr ? ammo_data_of_pid(weapon->data.item.second) : nullptr;
}

ProtoArmorData* armour_data(Object* item) {
  ProtoItem* p = proto_of_kind(item, kItemTypeArmor);
  return p != nullptr ? &p->data.armor : nullptr;
}

ProtoMiscItemData* misc_data(Object* item) {
  ProtoItem* p = proto_of_kind(item, kItemTypeMisc);
  return p != nullptr ? &p->data.misc : nullptr;
}

// The attack-kind nibble a hit mode reads; kinds past the tables count as
// none.
int attack_nibble(Object* weapon, int hit_mode) {
  Proto* proto = item_proto(weapon);
  if (proto == nullptr) return 0;
  const int32_t flags = proto->item.extended_flags;
  const bool primary = hit_mode == kHitModeLeftPrimary || hit_mode == kHitModeRightPrimary;
  // The low four bits describe the primary attack and the next four the secondary. Flags ending in
  // 0x43 give row 3, a swing, for a primary mode and row 4, a thrust, for the others; reload modes
  // also read the second nibble.
  const int nibble = primary ? flags & 0xF : (flags >> 4) & 0xF;
  return nibble < kAttackNibbles ? nibble : 0;
}

bool is_kick(int hit_mode) {
  return hit_mode == kHitModeKick ||
         (hit_mode >= kHitModeFirstSpecialKick && hit_mode < kHitModeCount);
}

bool is_reload(int hit_mode) {
  return hit_mode == kHitModeLeftReload || hit_mode == kHitModeRightReload;
}

bool uses_no_weapon(int hit_mode) {
  return hit_mode == kHitModePunch || hit_mode == kHitModeKick ||
         (hit_mode >= kHitModeFirstSpecial && hit_mode < kHitModeCount);
}

bool is_primary(int hit_mode) {
  return hit_mode == kHitModeLeftPrimary || hit_mode == kHitModeRightPrimary;
}

bool is_concealment(int32_t pid) { return pid == kPidConcealment || pid == kPidConcealmentOn; }

// Guards the resistance and threshold arrays of armour: a damage type outside them becomes -1, and
// the armour getters then answer 0.
int damage_index(int damage_type) {
  return damage_type >= 0 && damage_type < kDamageTypeCount ? damage_type : -1;
}

bool show_named(int number, Object* item) {
  return item_show_message(number, {text_arg(item_name(item))});
}

}  // namespace

int item_material(Object* item) {
  Proto* proto = item_proto(item);
  return proto != nullptr ? proto->item.material : -1;
}

int item_inventory_fid(Object* item) {
  Proto* proto = item_proto(item);
  return proto != nullptr ? proto->item.inventory_fid : -1;
}

// Null stands both for an empty hand and for modes tied to no hand, such as a punch or kick. The
// attack functions below read null as an unarmed attack.
Object* item_in_hand_for_hit_mode(Object* critter, int hit_mode) {
  if (critter == nullptr) return nullptr;
  switch (hit_mode) {
    case kHitModeLeftPrimary:
    case kHitModeLeftSecondary:
    case kHitModeLeftReload:
      return inven_item_in_left_hand(critter);
    case kHitModeRightPrimary:
    case kHitModeRightSecondary:
    case kHitModeRightReload:
      return inven_item_in_right_hand(critter);
    default:
      return nullptr;
  }
}

int item_attack_class(Object* weapon, int hit_mode) {
  if (weapon == nullptr) return kAttackClassUnarmed;
  return kNibbleClass[attack_nibble(weapon, hit_mode)];
}

// Bare hands use the unarmed skill, and an item whose nibble is 0 or out of range gives -1, which
// callers must not use as a skill number.
int item_attack_skill(Object* weapon, int hit_mode) {
  if (weapon == nullptr) return kSkillUnarmed;
  const int skill = kNibbleSkill[attack_nibble(weapon, hit_mode)];
  if (skill != kGunRule) return skill;
  // The energy damage types are asked first, so such a gun uses the energy skill even when it also
  // has the heavy weapon flag.
  switch (item_weapon_damage_type(nullptr, weapon)) {
    case kDamageLaser:
    case kDamagePlasma:
    case kDamageElectrical:
      return kSkillEnergyWeapons;
    default:
      break;
  }
  // A prototype exists here: without one attack_nibble gives 0, and row 0 has skill -1, which has
  // already returned.
  Proto* proto = item_proto(weapon);
  return (proto->item.extended_flags & kItemFlagHeavyWeapon) != 0 ? kSkillHeavyFirearms
                                                                  : kSkillFirearms;
}

int item_attack_skill_level(Object* critter, int hit_mode) {
  const int skill = item_attack_skill(item_in_hand_for_hit_mode(critter, hit_mode), hit_mode);
  // An item that makes no attack has no skill to ask for.
  return skill >= 0 ? skill_level(critter, skill) : 0;
}

int item_attack_anim(Object* weapon, int hit_mode) {
  // Asked before the weapon, so a kick stays a kick whatever is passed in.
  if (is_kick(hit_mode)) return kAnimKick;
  if (weapon == nullptr) return kAnimPunch;
  return kNibbleAnim[attack_nibble(weapon, hit_mode)];
}

int item_attack_anim_for_mode(Object* critter, int hit_mode) {
  return item_attack_anim(item_in_hand_for_hit_mode(critter, hit_mode), hit_mode);
}

// Either pointer may be null when the caller wants one bound. With -1 neither is written.
int item_weapon_damage_range(Object* weapon, int* min_damage, int* max_damage) {
  ProtoWeaponData* w = weapon_data(weapon);
  if (w == nullptr) return -1;
  if (min_damage != nullptr) *min_damage = w->min_damage;
  if (max_damage != nullptr) *max_damage = w->max_damage;
  return 0;
}

int item_weapon_damage_type(Object* attacker, Object* weapon) {
  if (weapon != nullptr) {
    ProtoWeaponData* w = weapon_data(weapon);
    return w != nullptr ? w->damage_type : kDamageNormal;
  }
  return attacker != nullptr ? critter_damage_type(attacker) : kDamageNormal;
}

// Rolls between the weapon's bounds, or between unarmed ones when the hand holds no weapon. A null
// critter has no melee damage to add.
int item_weapon_roll_damage(Object* critter, int hit_mode) {
  Object* weapon = item_in_hand_for_hit_mode(critter, hit_mode);
  const int64_t melee = critter != nullptr ? stat_get_value(critter, kStatMeleeDamage) : 0;
  ProtoWeaponData* w = weapon_data(weapon);
  if (w != nullptr) {
    int64_t most = w->max_damage;
    const int attack_class = item_attack_class(weapon, hit_mode);
    // Melee damage raises the upper bound alone: with 4 of it, a 3 to 10 blade rolls 3 to 14,
    // while a 3 to 10 gun stays as it is.
    if (attack_class == kAttackClassUnarmed || attack_class == kAttackClassMelee) most += melee;
    return random_between(w->min_damage, stat_clamp_int(most));
  }
  const int bonus = hit_mode >= 0 && hit_mode < kHitModeCount ? kUnarmedBonus[hit_mode] : 0;
  // The mode's bonus lifts both bounds and melee damage the upper one. With melee damage 2, a
  // plain punch rolls 1 to 4 and a mode with bonus 5 rolls 6 to 9.
  return random_between(1 + bonus, stat_clamp_int(melee + 2 + bonus));
}

int item_attack_range(Object* critter, int hit_mode) {
  Object* weapon = item_in_hand_for_hit_mode(critter, hit_mode);
  ProtoWeaponData* w = weapon_data(weapon);
  // Without a weapon the reach is 1, or 2 for a critter whose prototype has the long reach flag.
  if (w == nullptr || uses_no_weapon(hit_mode)) {
    CritterProtoData* data = critter_proto_data(critter);
    return data != nullptr && (data->flags & kCritterFlagLongReach) != 0 ? 2 : 1;
  }
  int64_t range = is_primary(hit_mode) ? w->max_range1 : w->max_range2;
  // A throw reaches three tiles per point of strength, up to the weapon's own range. Strength 5
  // with a range of 20 gives 15; for the player one level of the perk counts as two points, so 3 *
  // 7 = 21 is cut to 20.
  if (item_attack_class(weapon, hit_mode) == kAttackClassThrown) {
    int64_t strength = stat_get_value(critter, kStatStrength);
    if (critter == obj_dude) strength += 2 * int64_t(perk_level(obj_dude, kPerkHeaveHo));
    range = std::min(range, 3 * strength);
  }
  return stat_clamp_int(range);
}

// Finds the base cost by reload, special attack, bare hands or weapon, then applies the player's
// perks and the aimed shot. It does not ask whether aiming is allowed; item_aimed_shot_allowed
// does that.
int item_attack_ap_cost(Object* critter, int hit_mode, int aimed) {
  Object* weapon = item_in_hand_for_hit_mode(critter, hit_mode);
  // Reloading returns before the perks and the aimed shot, so neither changes its cost.
  if (is_reload(hit_mode)) {
    if (weapon != nullptr && item_weapon_perk(weapon) == kPerkWeaponFastReload) return 1;
    if (weapon != nullptr && weapon->pid == kPidSolarWeapon) return 0;
    return kReloadApCost;
  }
  ProtoWeaponData* w = weapon_data(weapon);
  int64_t cost;
  if (hit_mode >= 0 && hit_mode < kHitModeCount && kSpecialApCost[hit_mode] != 0) {
    cost = kSpecialApCost[hit_mode];
  } else if (w == nullptr || uses_no_weapon(hit_mode)) {
    cost = kUnarmedApCost;
  } else {
    cost = is_primary(hit_mode) ? w->action_point_cost1 : w->action_point_cost2;
    // The trait makes weapon attacks cheaper when they reach beyond 2 tiles, which leaves out
    // ordinary close combat.
    if (critter == obj_dude && trait_is_selected(kTraitFastShot) == 1 &&
        item_attack_range(critter, hit_mode) > 2) {
      cost -= 1;
    }
  }
  if (critter == obj_dude) {
    // An item that is no weapon is passed as null, so it counts as an unarmed attack, in line with
    // the base cost chosen above.
    const int attack_class = item_attack_class(w != nullptr ? weapon : nullptr, hit_mode);
    if ((attack_class == kAttackClassUnarmed || attack_class == kAttackClassMelee) &&
        perk_level(obj_dude, kPerkBonusHthAttacks) > 0) {
      cost -= 1;
    }
    if (attack_class == kAttackClassGun && perk_level(obj_dude, kPerkBonusRateOfFire) > 0) {
      cost -= 1;
    }
  }
  if (aimed != 0) cost += 1;
  // Reductions add up but the cost does not fall below 1. A gun of 5 points costs 4 with the rate
  // of fire perk, and 5 again when aimed.
  return stat_clamp_int(std::max<int64_t>(cost, 1));
}

int item_hit_mode_ap_cost(Object* critter, int hit_mode, int aimed) {
  Object* item = item_in_hand_for_hit_mode(critter, hit_mode);
  // Using a thing that is no weapon has a fixed cost; an empty hand goes on to the attack rules.
  if (item != nullptr && item_get_type(item) != kItemTypeWeapon) return kNonWeaponApCost;
  return item_attack_ap_cost(critter, hit_mode, aimed);
}

// Refuses the player with the fast shot trait, then bursts and flames, then damage types that a
// weapon does not place on one body part. Plasma is refused when thrown and allowed when fired.
int item_aimed_shot_allowed(Object* critter, int hit_mode) {
  if (critter == obj_dude && trait_is_selected(kTraitFastShot) == 1) return 0;
  const int anim = item_attack_anim_for_mode(critter, hit_mode);
  if (anim == kAnimBurst || anim == kAnimFlame) return 0;
  const int damage_type =
      item_weapon_damage_type(critter, item_in_hand_for_hit_mode(critter, hit_mode));
  if (damage_type == kDamageFire || damage_type == kDamagePulse || damage_type == kDamageExplosion)
    return 0;
  if (damage_type == kDamagePlasma && anim == kAnimThrow) return 0;
  return 1;
}

// The radius depends on the attack mode as well as the weapon: 3 for a single explosive shot, 2
// for a thrown plasma, pulse or explosive weapon, 0 otherwise. item_weapon_area_damage looks at
// the damage type alone, so the two can differ for one weapon.
int item_weapon_area_radius(Object* weapon, int hit_mode) {
  if (weapon_data(weapon) == nullptr) return 0;
  const int attack_class = item_attack_class(weapon, hit_mode);
  const int damage_type = item_weapon_damage_type(nullptr, weapon);
  if (attack_class == kAttackClassGun && item_attack_anim(weapon, hit_mode) == kAnimSingleShot &&
      damage_type == kDamageExplosion) {
    return item_rocket_radius();
  }
  if (attack_class == kAttackClassThrown &&
      (damage_type == kDamagePlasma || damage_type == kDamagePulse ||
       damage_type == kDamageExplosion)) {
    return item_grenade_radius();
  }
  return 0;
}

int item_grenade_radius() { return 2; }

int item_rocket_radius() { return 3; }

int item_weapon_area_damage(Object* weapon) {
  if (weapon_data(weapon) == nullptr) return 0;
  const int damage_type = item_weapon_damage_type(nullptr, weapon);
  return damage_type == kDamagePlasma || damage_type == kDamagePulse ||
                 damage_type == kDamageExplosion
             ? 1
             : 0;
}

// Changes the count in place, so it must be called once for an attack: a second call would turn 5
// into 20 instead of 10.
int item_weapon_adjust_rounds(Object* weapon, int* rounds) {
  if (weapon == nullptr || rounds == nullptr) return -1;
  if (std::find(std::begin(kDoubleRoundPids), std::end(kDoubleRoundPids), weapon->pid) !=
      std::end(kDoubleRoundPids)) {
    *rounds = stat_clamp_int(2 * int64_t(*rounds));
  }
  return 0;
}

// Three answers: -1 for no object, 0 for an object that is no weapon, and otherwise the weapon's
// own code.
int item_weapon_art_code(Object* weapon) {
  if (weapon == nullptr) return -1;
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->animation_code : 0;
}

int item_weapon_min_strength(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->min_strength : -1;
}

int item_weapon_crit_fail_row(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->critical_failure_type : -1;
}

int item_weapon_perk(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->perk : -1;
}

int item_weapon_burst_rounds(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->rounds : -1;
}

int item_weapon_projectile_pid(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->projectile_pid : -1;
}

int item_weapon_ap_primary(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->action_point_cost1 : -1;
}

int item_weapon_ap_secondary(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  return w != nullptr ? w->action_point_cost2 : -1;
}

int item_weapon_sound_code(Object* weapon) {
  ProtoWeaponData* w = weapon_data(weapon);
  // The cast keeps a code above 127 from turning negative where char is signed, so that -1 keeps
  // its meaning of no weapon.
  return w != nullptr ? static_cast<unsigned char>(w->sound_code) : -1;
}

int item_weapon_is_two_handed(Object* weapon) {
  Proto* proto = item_proto(weapon);
  return proto != nullptr && (proto->item.extended_flags & kItemFlagTwoHanded) != 0 ? 1 : 0;
}

int item_weapon_ammo_pid(Object* weapon) {
  return weapon_data(weapon) != nullptr ? weapon->data.item.second : -1;
}

// Reads the player's injuries, whoever holds the weapon. Two crippled arms block any weapon, one
// blocks a two-handed one.
int item_weapon_blocked_by_arms(Object* weapon) {
  if (weapon_data(weapon) == nullptr || obj_dude == nullptr) return 0;
  const int32_t results = obj_dude->data.critter.combat.results;
  const bool left = (results & kCrippledLeftArm) != 0;
  const bool right = (results & kCrippledRightArm) != 0;
  if (left && right) return 1;
  return (left || right) && item_weapon_is_two_handed(weapon) == 1 ? 1 : 0;
}

// For ammunition this is the box size, at least 1; for a weapon the magazine. Anything else has 0.
int item_ammo_capacity(Object* item) {
  if (ProtoAmmoData* a = ammo_data(item)) return box_quantity(a);
  ProtoWeaponData* w = weapon_data(item);
  return w != nullptr ? std::max(0, w->max_ammo) : 0;
}

int item_ammo_count(Object* item) { return item != nullptr ? item->data.item.first : 0; }

int item_set_ammo_count(Object* item, int rounds) {
  if (item == nullptr) return -1;
  // An item without ammunition capacity ends at 0. Misc items keep their charges in the same word,
  // so item_set_charges must be used for them.
  item->data.item.first = std::clamp(rounds, 0, item_ammo_capacity(item));
  return 0;
}

// For a weapon this is the calibre of what is loaded, not the one its prototype accepts, and 0
// when no ammunition is known. item_weapon_can_load compares the prototypes instead.
int item_ammo_caliber(Object* item) {
  if (ProtoAmmoData* a = ammo_data(item)) return a->caliber;
  ProtoAmmoData* loaded = loaded_ammo_data(item);
  return loaded != nullptr ? loaded->caliber : 0;
}

int item_ammo_ac_mod(Object* weapon) {
  ProtoAmmoData* a = loaded_ammo_data(weapon);
  return a != nullptr ? a->armor_class_modifier : 0;
}

int item_ammo_dr_mod(Object* weapon) {
  ProtoAmmoData* a = loaded_ammo_data(weapon);
  return a != nullptr ? a->damage_resistance_modifier : 0;
}

// 1 is the neutral value for the multiplier and the divisor, while the two modifiers above use 0,
// so a weapon without ammunition leaves the damage as it is.
int item_ammo_damage_mult(Object* weapon) {
  ProtoAmmoData* a = loaded_ammo_data(weapon);
  return a != nullptr ? a->damage_multiplier : 1;
}

int item_ammo_damage_div(Object* weapon) {
  ProtoAmmoData* a = loaded_ammo_data(weapon);
  return a != nullptr ? a->damage_divisor : 1;
}

// This and the next three take a box of ammunition itself, where the four above take a weapon and
// look at what it has loaded.
int item_ammo_proto_ac_mod(Object* ammo) {
  ProtoAmmoData* a = ammo_data(ammo);
  return a != nullptr ? a->armor_class_modifier : 0;
}

int item_ammo_proto_dr_mod(Object* ammo) {
  ProtoAmmoData* a = ammo_data(ammo);
  return a != nullptr ? a->damage_resistance_modifier : 0;
}

int item_ammo_proto_damage_mult(Object* ammo) {
  ProtoAmmoData* a = ammo_data(ammo);
  return a != nullptr ? a->damage_multiplier : 1;
}

int item_ammo_proto_damage_div(Object* ammo) {
  ProtoAmmoData* a = ammo_data(ammo);
  return a != nullptr ? a->damage_divisor : 1;
}

int item_weapon_can_load(Object* weapon, Object* ammo) {
  // The solar weapon is dealt with before the ammunition is looked at, since reloading passes null
  // for it. A refusal here also shows a message.
  if (weapon != nullptr && weapon->pid == kPidSolarWeapon) {
    if (light_get_ambient() > kSolarLightMin) return 1;
    item_show_message(kMsgTooDark);
    return 0;
  }
  ProtoWeaponData* w = weapon_data(weapon);
  ProtoAmmoData* a = ammo_data(ammo);
  if (w == nullptr || a == nullptr || a->caliber != w->caliber) return 0;
  // Kinds of ammunition do not mix: a weapon stores one pid for all its rounds, so another kind of
  // the same calibre must wait until it is empty.
  return item_ammo_count(weapon) == 0 || weapon->data.item.second == ammo->pid ? 1 : 0;
}

// Returns the rounds left in the box, so 0 means it is used up and the caller has to remove it.
// The solar weapon is filled outright and also returns 0; -1 means that nothing was loaded.
int item_weapon_load(Object* weapon, Object* ammo) {
  if (item_weapon_can_load(weapon, ammo) != 1) return -1;
  const int magazine = item_ammo_capacity(weapon);
  if (weapon->pid == kPidSolarWeapon) {
    item_set_ammo_count(weapon, magazine);
    return 0;
  }
  const int loaded = item_ammo_count(weapon);
  const int rounds = item_ammo_count(ammo);
  if (loaded >= magazine) return rounds;
  // A magazine of 12 with 5 loaded takes 7 from a box of 20 and leaves 13. A box of 4 gives all it
  // has, making 9 in the weapon and 0 in the box.
  const int moved = std::min(magazine - loaded, std::max(0, rounds));
  weapon->data.item.second = ammo->pid;
  item_set_ammo_count(weapon, loaded + moved);
  item_set_ammo_count(ammo, rounds - moved);
  return item_ammo_count(ammo);
}

int item_weapon_reload_from_inventory(Object* critter, Object* weapon) {
  if (critter == nullptr || weapon_data(weapon) == nullptr) return -1;
  if (item_ammo_count(weapon) >= item_ammo_capacity(weapon)) return -1;
  if (weapon->pid == kPidSolarWeapon) return item_weapon_load(weapon, nullptr);
  const int32_t loaded_pid = weapon->data.item.second;
  // The first pass accepts the kind that was loaded last, the second any kind that fits, so a
  // critter stays with its ammunition while it has some. Boxes inside containers are not
  // considered.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < critter->inventory_count; ++i) {
      Object* ammo = critter->inventory[i].item;
      if (item_get_type(ammo) != kItemTypeAmmo) continue;
      if (pass == 0 && ammo->pid != loaded_pid) continue;
      if (item_weapon_can_load(weapon, ammo) != 1) continue;
      // A used-up box leaves the stack (the rest of it stays) and goes.
      if (item_weapon_load(weapon, ammo) == 0 && item_remove(critter, ammo, 1) == 0 &&
          ammo->owner == nullptr) {
        obj_destroy(ammo, nullptr);
      }
      // One box is loaded per call, even when the magazine is not full yet. The walk cannot simply
      // go on, as the removal may have changed the list.
      return 0;
    }
  }
  return -1;
}

int item_weapon_can_unload(Object* item) {
  if (weapon_data(item) == nullptr || item->pid == kPidSolarWeapon) return 0;
  return item_ammo_capacity(item) > 0 && item_ammo_count(item) > 0 && item->data.item.second != -1
             ? 1
             : 0;
}

// Gives back at most one box per call, so a weapon with 30 rounds and boxes of 20 yields 20, then
// 10. The new box is on no list and belongs to the caller. The weapon keeps its ammunition pid, so
// the next reload looks for that kind first.
Object* item_weapon_unload(Object* weapon) {
  if (item_weapon_can_unload(weapon) != 1) return nullptr;
  ProtoAmmoData* a = ammo_data_of_pid(weapon->data.item.second);
  if (a == nullptr) return nullptr;
  Object* box = nullptr;
  if (obj_pid_new(&box, weapon->data.item.second) == -1 || box == nullptr) return nullptr;
  obj_disconnect(box, nullptr);
  const int rounds = item_ammo_count(weapon);
  const int given = std::min(rounds, box_quantity(a));
  box->data.item.first = given;
  weapon->data.item.first = rounds - given;
  return box;
}

int item_armour_ac(Object* armour) {
  ProtoArmorData* a = armour_data(armour);
  return a != nullptr ? a->armor_class : 0;
}

int item_armour_dr(Object* armour, int damage_type) {
  ProtoArmorData* a = armour_data(armour);
  const int index = damage_index(damage_type);
  return a != nullptr && index >= 0 ? a->damage_resistance[index] : 0;
}

int item_armour_dt(Object* armour, int damage_type) {
  ProtoArmorData* a = armour_data(armour);
  const int index = damage_index(damage_type);
  return a != nullptr && index >= 0 ? a->damage_threshold[index] : 0;
}

int item_armour_perk(Object* armour) {
  ProtoArmorData* a = armour_data(armour);
  return a != nullptr ? a->perk : -1;
}

int item_armour_male_fid(Object* armour) {
  ProtoArmorData* a = armour_data(armour);
  return a != nullptr ? a->male_fid : -1;
}

int item_armour_female_fid(Object* armour) {
  ProtoArmorData* a = armour_data(armour);
  return a != nullptr ? a->female_fid : -1;
}

int item_misc_power_pid(Object* item) {
  ProtoMiscItemData* m = misc_data(item);
  return m != nullptr ? m->power_type_pid : -1;
}

int item_misc_power_type(Object* item) {
  ProtoMiscItemData* m = misc_data(item);
  return m != nullptr ? m->power_type : -1;
}

// A device without charges in its prototype has 0 here; item_is_charged_type rests on that.
int item_charges_max(Object* item) {
  ProtoMiscItemData* m = misc_data(item);
  return m != nullptr ? std::max(0, m->charges) : 0;
}

int item_charges_left(Object* item) {
  return misc_data(item) != nullptr ? item->data.item.first : 0;
}

int item_charges_get(Object* item) { return item_charges_left(item); }

int item_set_charges(Object* item, int charges) {
  if (misc_data(item) == nullptr) return -1;
  item->data.item.first = std::clamp(charges, 0, item_charges_max(item));
  return 0;
}

int item_use_charge(Object* item) {
  const int left = item_charges_left(item);
  if (left <= 0) return -1;
  // A count above the maximum is cut to it: 12 left with a maximum of 10 becomes 10, while 8
  // becomes 7.
  return item_set_charges(item, std::min(left - 1, item_charges_max(item)));
}

int item_is_charged_type(Object* item) { return item_charges_max(item) > 0 ? 1 : 0; }

int item_use_charged(Object* /*user*/, Object* item) {
  if (item == nullptr) return -1;
  switch (item->pid) {
    case kPidRadiationCounter:
    case kPidRadiationCounterOn:
    case kPidConcealment:
    case kPidConcealmentOn:
      // One use toggles the device. Its state comes from the queue, so either pid of the pair
      // leads to the right branch.
      return item_charged_is_on(item) == 1 ? item_charged_turn_off(item)
                                           : item_charged_turn_on(item);
    case kPidScanner:
      if (item_use_charge(item) == -1) {
        show_named(kMsgNoCharges, item);
        return -1;
      }
      automap_run(1, 1);
      return 0;
    default:
      return -1;
  }
}

// Switching on takes a holder, a charge and a queued drain event, in that order. The pid changes
// after the event is queued, so a device does not turn into its active kind without anything to
// drain it.
int item_charged_turn_on(Object* item) {
  if (item == nullptr) return -1;
  Object* holder = obj_get_top_owner(item);
  if (holder == nullptr) {
    item_show_message(kMsgNoHolder);
    return -1;
  }
  if (item_use_charge(item) == -1) {
    show_named(kMsgNoCharges, item);
    return -1;
  }
  const bool concealment = is_concealment(item->pid);
  if (queue_add(concealment ? kConcealmentDrainTicks : kDrainTicks, item, nullptr,
                kQueueChargeDrain) == -1) {
    return -1;
  }
  if (concealment) {
    item->pid = kPidConcealmentOn;
    item_holder_set_translucent(holder);
  } else {
    item->pid = kPidRadiationCounterOn;
  }
  // Messages are for the player's own devices; others switch on silently.
  if (holder == obj_dude) {
    show_named(kMsgSwitchedOn, item);
    if (!concealment) {
      item_show_message(kMsgCounterReads, {text_arg(critter_get_radiation(obj_dude))});
    }
  }
  return 0;
}

// Made for the two kinds of device alone: any item that is not a concealment device gets the
// radiation counter's pid. The drain event goes first, so the device is off even when it has no
// holder.
int item_charged_turn_off(Object* item) {
  if (item == nullptr) return -1;
  queue_remove_object_type(item, kQueueChargeDrain);
  Object* holder = obj_get_top_owner(item);
  const bool concealment = is_concealment(item->pid);
  // The item is passed along so that it does not count as a device still at work; its pid is
  // changed back after this.
  if (concealment && holder != nullptr) item_holder_clear_translucent(holder, item);
  item->pid = concealment ? kPidConcealment : kPidRadiationCounter;
  if (holder != nullptr && holder == obj_dude) {
    intface_update_items(0, -1, -1);
    show_named(kMsgSwitchedOff, item);
  }
  return 0;
}

// The queued drain event is the state, not the pid, so whatever removes that event also switches
// the device off as far as this test goes.
int item_charged_is_on(Object* item) {
  return item != nullptr && queue_find(item, kQueueChargeDrain) == 1 ? 1 : 0;
}

int item_holder_set_translucent(Object* holder) {
  if (holder == nullptr) return -1;
  holder->flags |= kObjectTransGlass;
  redraw(holder);
  return 0;
}

// The item passed in is the one being switched off or taken away and is ignored. An active device
// in the other hand keeps the holder translucent. -1 means nothing changed, which the callers here
// accept.
int item_holder_clear_translucent(Object* holder, Object* item) {
  if (holder == nullptr) return -1;
  for (Object* held : {inven_item_in_left_hand(holder), inven_item_in_right_hand(holder)}) {
    if (held != nullptr && held != item && held->pid == kPidConcealmentOn) return -1;
  }
  if ((holder->flags & kObjectTransGlass) == 0) return -1;
  holder->flags &= ~kObjectTransGlass;
  redraw(holder);
  return 0;
}

// Takes one unit off a stack and marks it, for instance as held. Null means that nothing was split
// or that the unit was destroyed, so the caller must go on with the returned pointer.
Object* item_split_one_and_flag(Object* owner, Object* model, int flags) {
  if (owner == nullptr || model == nullptr) return nullptr;
  if (item_remove(owner, model, 1) != 0) return nullptr;
  // Set between the removal and the add: item_remove clears the slot flags, and with one set
  // item_add keeps the unit in an entry of its own instead of merging it back into the stack.
  model->flags |= flags;
  if (item_add(owner, model, 1) == 0) return model;
  // If the marked unit is refused it is offered once more without the new flags, when it may merge
  // with the rest.
  model->flags &= ~flags;
  if (item_add(owner, model, 1) == 0) return model;
  obj_destroy(model, nullptr);
  return nullptr;
}

// Spends a charge at each interval and queues the next one itself. A device with 3 charges uses
// one when switched on, one at each of the next two events, and goes off at the third.
int item_charge_drain_event(Object* object, void* /*data*/) {
  if (object == nullptr) return 0;
  if (item_use_charge(object) == -1) {
    if (obj_get_top_owner(object) == obj_dude) show_named(kMsgNoCharges, object);
    item_charged_turn_off(object);
    return 0;
  }
  queue_add(is_concealment(object->pid) ? kConcealmentDrainTicks : kDrainTicks, object, nullptr,
            kQueueChargeDrain);
  return 0;
}

int item_charge_drain_map_change(Object* object, void* /*data*/) {
  // Switching off also takes the device's drain events out of the queue and gives it back its
  // inactive pid.
  item_charged_turn_off(object);
  return 1;
}
