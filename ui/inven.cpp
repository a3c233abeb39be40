#include "ui/inven.h"

#include "rules/item.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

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

constexpr int kHandLeft = 0;
constexpr int kHandRight = 1;
constexpr int32_t kHandFlags = kObjectInLeftHand | kObjectInRightHand;

// The hand whose item the critter shows: the bar's for the player, else the right.
int active_hand(const Object* critter) {
  return critter == obj_dude ? intface_active_hand() : kHandRight;
}

// The critter's art with another weapon code, when that art exists.
void show_weapon_code(Object* critter, int weapon) {
  const int fid = critter->fid;
  const int wanted = art_id(art_fid_type(fid), art_fid_index(fid), art_fid_anim(fid), weapon,
                            art_fid_rotation(fid));
  if (wanted == fid || !art_exists(wanted)) return;
  Rect rect;
  if (obj_change_fid(critter, wanted, &rect) == 0) tile_refresh_rect(&rect, critter->elevation);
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

// interim: by the flags at once until the inventory screens are built.
int inven_wield_animated(Object* critter, Object* item, int hand) {
  if (critter == nullptr || item == nullptr || item->owner != critter) return -1;
  if (item_get_type(item) == kItemTypeArmor) {
    Object* old = inven_worn_armor(critter);
    if (old != nullptr) old->flags &= ~kObjectWorn;
    item->flags |= kObjectWorn;
    if (critter != obj_dude) inven_apply_armor_change(critter, old, item);
    return 0;
  }
  const int32_t flag = hand == kHandLeft ? kObjectInLeftHand : kObjectInRightHand;
  Object* old =
      hand == kHandLeft ? inven_item_in_left_hand(critter) : inven_item_in_right_hand(critter);
  if (old != nullptr && old != item) old->flags &= ~kHandFlags;
  item->flags |= flag;
  if (hand == active_hand(critter)) show_weapon_code(critter, item_weapon_art_code(item));
  return 0;
}

// interim: by the flags at once until the inventory screens are built.
int inven_unwield_animated(Object* critter, int hand) {
  if (critter == nullptr) return -1;
  Object* item =
      hand == kHandLeft ? inven_item_in_left_hand(critter) : inven_item_in_right_hand(critter);
  if (item != nullptr) item->flags &= ~kHandFlags;
  if (hand == active_hand(critter) && art_fid_weapon(critter->fid) != 0) {
    show_weapon_code(critter, 0);
  }
  return 0;
}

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

namespace {
// interim: the answer the timer dialog gives.
int timer_answer = -1;
constexpr int kTimerMin = 10;
constexpr int kTimerMax = 180;
}  // namespace

// interim: no dialog is shown until the inventory screen is built.
int inven_ask_timer(Object* /*explosive*/) {
  if (timer_answer == -1) return -1;
  return timer_answer < kTimerMin ? kTimerMin : timer_answer > kTimerMax ? kTimerMax : timer_answer;
}

void inven_set_timer_answer(int seconds) { timer_answer = seconds; }
