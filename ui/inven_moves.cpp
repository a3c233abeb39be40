// The moves of the own inventory while a window is open: the slot items
// taken out and put back, what a slot code holds, and where a dragged item
// goes when it is let go; opened containers; the check for a dropped armed
// explosive once a window closes.
#include <algorithm>
#include <climits>

#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "world/object.h"

namespace inven {

Lists lists;

namespace {

constexpr int kHitModeExplosive = 4;
constexpr int kLocationTorso = 3;
constexpr int32_t kAttackerHit = 0x100;
constexpr int kRollSuccess = 2;

bool is_armor(Object* item) { return item != nullptr && item_get_type(item) == kItemTypeArmor; }
bool is_container(Object* item) {
  return item != nullptr && item_get_type(item) == kItemTypeContainer;
}

// Forgets an item that left the slots (both hands for one held in both).
void clear_slots_of(Object* item) {
  if (slots.left == item) slots.left = nullptr;
  if (slots.right == item) slots.right = nullptr;
  if (slots.armor == item) slots.armor = nullptr;
}

// Ammunition the weapon takes.
bool loads(Object* weapon, Object* ammo) {
  return item_get_type(weapon) == kItemTypeWeapon && item_get_type(ammo) == kItemTypeAmmo &&
         item_weapon_can_load(weapon, ammo) == 1;
}

// The top-level entry of an item in a holder's list, or -1.
int entry_of(Object* list, Object* item) {
  for (int i = 0; list != nullptr && i < list->inventory_count; ++i) {
    if (list->inventory[i].item == item) return i;
  }
  return -1;
}

// A slot's item back into the list: false when it cannot be added (the slot keeps it).
bool slot_to_list(Object* item, Object** slot) {
  if (item_add(holder(), item, 1) != 0) return false;
  if (slot == &slots.armor) inven_apply_armor_change(lists.stack[0], item, nullptr);
  clear_slots_of(item);
  return true;
}

// The item into a hand or the armour slot; the slot's old item goes to the list, or to the slot
// the item came from. False (nothing changes) when the old item cannot go into the list.
bool put_in_slot(Object* item, Object** slot, Object** source, int source_row) {
  Object* owner = lists.stack[0];
  Object* old = *slot;
  if (old == item) return true;
  if (item_get_type(item) == kItemTypeAmmo && item_get_type(old) == kItemTypeWeapon) return false;
  // Only armour goes into the armour slot: a hand's old item goes to the list instead.
  const bool old_to_source =
      old != nullptr && source != nullptr && (source != &slots.armor || is_armor(old));
  // Out of the list first: the old item going in could stack with it.
  if (source_row != -1 && item_remove(holder(), item, 1) != 0) return false;
  if (old != nullptr && !old_to_source && item_add(holder(), old, 1) != 0) {
    if (source_row != -1) item_add(holder(), item, 1);
    return false;
  }
  // An item held in both hands leaves both; so does the old item of a hand that held both.
  if (source != nullptr) clear_slots_of(item);
  if (old != nullptr) clear_slots_of(old);
  if (old_to_source) *source = old;
  *slot = item;
  if (slot == &slots.armor) inven_apply_armor_change(owner, old, item);
  if (source == &slots.armor) inven_apply_armor_change(owner, item, old_to_source ? old : nullptr);
  return true;
}

// A destroyed object leaves the slots, the opened containers and the owner.
void forget(Object* object) {
  clear_slots_of(object);
  if (slots.holder == object) slots = Slots{};
  for (int level = 1; level <= lists.level; ++level) {
    if (lists.stack[level] != object) continue;
    lists.level = level - 1;
    owner.object = lists.stack[lists.level];
    break;
  }
  if (lists.stack[0] == object) lists = Lists{};
  if (owner.object == object) owner.object = nullptr;
}

bool inside(int x, int y, int ulx, int uly, int w, int h) {
  return x >= ulx && x < ulx + w && y >= uly && y < uly + h;
}

}  // namespace

int list_x(int type) { return type == kWindowLoot ? 176 : type == kWindowBarter ? 29 : 44; }
int list_y(int type) { return type == kWindowLoot ? 37 : 35; }
int picture_x(int type) { return type == kWindowLoot ? 44 : 176; }
int picture_y(int type) { return type == kWindowLoot ? 35 : 37; }

Object* holder() { return lists.stack[lists.level]; }
int& first_row() { return lists.first_row[lists.level]; }

Object** active_slot() {
  return active_hand(lists.stack[0]) == kHandIndexLeft ? &slots.left : &slots.right;
}

void take_out_slots(Object* owner, int type) {
  static const bool listening = obj_add_destroy_listener(forget) == 0;
  (void)listening;
  lists = Lists{};
  lists.type = type;
  lists.stack[0] = owner;
  Object* left = nullptr;
  Object* right = nullptr;
  Object* armor = nullptr;
  for (int i = 0; i < owner->inventory_count; ++i) {
    Object* item = owner->inventory[i].item;
    if ((item->flags & kObjectInLeftHand) != 0) {
      left = item;
      if ((item->flags & kObjectInRightHand) != 0) right = item;
    } else if ((item->flags & kObjectInRightHand) != 0) {
      right = item;
    } else if ((item->flags & kObjectWorn) != 0) {
      armor = item;
    }
  }
  // Taken out, they lose their slot flags: while the screen holds them, no list item has any.
  if (left != nullptr) item_remove(owner, left, 1);
  if (right != nullptr && right != left) item_remove(owner, right, 1);
  if (armor != nullptr) item_remove(owner, armor, 1);
  slots = Slots{owner, left, right, armor};
}

// An item that cannot be added back is put at the owner's feet rather than lost.
void put_back_slots() {
  Object* owner = lists.stack[0];
  const Slots held = slots;
  slots = Slots{};
  auto back = [owner](Object* item, int32_t flags) {
    if (item == nullptr || owner == nullptr) return;
    item->flags |= flags;
    if (item_add(owner, item, 1) == 0) return;
    item->flags &= ~flags;
    debug_printf("\nError: inventory: an item could not go back; it is put down");
    if (owner->tile != -1) obj_connect(item, owner->tile, owner->elevation, nullptr);
  };
  const bool both = held.left != nullptr && held.left == held.right;
  back(held.left, both ? kObjectInLeftHand | kObjectInRightHand : kObjectInLeftHand);
  if (!both) back(held.right, kObjectInRightHand);
  back(held.armor, kObjectWorn);
}

int from_button(int code, Object** item, Object*** slot, Object** owner) {
  *item = nullptr;
  *slot = nullptr;
  *owner = lists.stack[0];
  if (lists.type == kWindowOwn && code >= kCodeRightHand && code <= kCodeArmor) {
    *slot = code == kCodeRightHand  ? &slots.right
            : code == kCodeLeftHand ? &slots.left
                                    : &slots.armor;
    *item = **slot;
    return *item != nullptr ? 1 : 0;
  }
  // The rows of the offer tables in the barter window; the table holds their items.
  if (lists.type == kWindowBarter && code >= kCodePlayerTable && code < kCodePartnerTable + kRows) {
    const bool mine = code < kCodePartnerTable;
    const int row = code - (mine ? kCodePlayerTable : kCodePartnerTable);
    Object* table = mine ? barter.player_table : barter.partner_table;
    *owner = table;
    if (table == nullptr || row >= lists.rows) return 0;
    const int first = mine ? barter.player_table_first : barter.partner_table_first;
    const int64_t position = int64_t(table->inventory_count) - 1 - (int64_t(first) + row);
    if (position < 0 || position >= table->inventory_count) return 0;
    *item = table->inventory[position].item;
    return table->inventory[position].quantity;
  }
  // The rows of the own list, or of the other side's in the loot and barter windows.
  const bool others = (lists.type == kWindowLoot || lists.type == kWindowBarter) &&
                      code >= kCodeOtherRow && code < kCodeOtherRow + lists.rows;
  if (!others && (code < kCodeRow || code >= kCodeRow + lists.rows)) return 0;
  Object* list = others ? other_holder() : holder();
  if (list == nullptr) return 0;
  *owner = list;
  const int first = others ? other.first_row[other.level] : first_row();
  const int row = code - (others ? kCodeOtherRow : kCodeRow);
  const int64_t position = int64_t(list->inventory_count) - 1 - (first + row);
  if (position < 0 || position >= list->inventory_count) return 0;
  *item = list->inventory[position].item;
  return list->inventory[position].quantity;
}

void drop_item(Object* item, Object** slot, int row, int quantity, int x, int y) {
  const int type = lists.type;
  const int lx = kWindowX + list_x(type);
  const int ly = list_y(type);
  if (inside(x, y, lx, ly, kSlotW, kSlotH * lists.rows)) {
    Object* list = holder();
    const int64_t position = int64_t(list->inventory_count) - 1 - (first_row() + (y - ly) / kSlotH);
    const bool listed = position >= 0 && position < list->inventory_count;
    Object* target = listed ? list->inventory[position].item : nullptr;
    if (target != nullptr && target != item) {
      if (is_container(target)) {
        if (inven_drop_into(target, item, row, slot, quantity) == 0) return;
      } else if (loads(target, item)) {
        inven_load_ammo(target, item, slot, quantity, kCodeRow + int(position));
        return;
      }
    }
    if (slot != nullptr) slot_to_list(item, slot);
    return;
  }
  if (type == kWindowOwn) {
    const bool left = inside(x, y, kWindowX + kLeftHandX, kHandY, kHandW, kHandH);
    const bool right = inside(x, y, kWindowX + kRightHandX, kHandY, kHandW, kHandH);
    if (left || right) {
      Object** target = left ? &slots.left : &slots.right;
      Object* held = *target;
      if (held != nullptr && held != item && is_container(held)) {
        inven_drop_into(held, item, row, slot, quantity);
      } else if (held != nullptr && held != item && loads(held, item)) {
        inven_load_ammo(held, item, slot, quantity, left ? kCodeLeftHand : kCodeRightHand);
      } else {
        put_in_slot(item, target, slot, row);
      }
      return;
    }
    if (inside(x, y, kWindowX + kArmorX, kArmorY, kHandW, kHandH)) {
      if (is_armor(item)) put_in_slot(item, &slots.armor, slot, row);
      return;
    }
  }
  if (lists.level > 0 &&
      inside(x, y, kWindowX + picture_x(type), picture_y(type), kPictureW, kPictureH)) {
    inven_drop_into(lists.stack[lists.level - 1], item, row, slot, quantity);
  }
}

bool slot_back_to_list(Object* item, Object** slot) {
  Object* owner = lists.stack[0];
  if (owner == nullptr || item_add(owner, item, 1) != 0) return false;
  if (slot == &slots.armor) inven_apply_armor_change(owner, item, nullptr);
  clear_slots_of(item);
  return true;
}

void forget_slot_item(Object* item) { clear_slots_of(item); }

void put_at_feet(Object* item) {
  debug_printf("\nError: inventory: an item could not go back; it is put down");
  Object* owner = lists.stack[0];
  if (owner != nullptr && owner->tile != -1)
    obj_connect(item, owner->tile, owner->elevation, nullptr);
}

bool open_container(Object* container) {
  if (lists.level + 1 >= kLevels || !is_container(container)) return false;
  ++lists.level;
  lists.stack[lists.level] = container;
  lists.first_row[lists.level] = 0;
  owner.object = container;
  return true;
}

bool leave_container() {
  if (lists.level == 0) return false;
  --lists.level;
  owner.object = holder();
  return true;
}

void check_dropped_explosive() {
  if (!lists.explosive_dropped) return;
  lists.explosive_dropped = false;
  if (obj_dude == nullptr) return;
  AttackRecord record;
  combat_attack_record_init(&record, obj_dude, nullptr, kHitModeExplosive, kLocationTorso);
  record.attacker_flags = kAttackerHit;
  record.target_tile = obj_dude->tile;
  compute_explosion_on_extras(&record, 0, 0, 1);
  Object* noticed = nullptr;
  for (int i = 0; i < record.extras_count; ++i) {
    Object* critter = record.extras[i];
    if (critter == nullptr || critter == obj_dude) continue;
    if (critter->data.critter.combat.team == obj_dude->data.critter.combat.team) continue;
    if (stat_roll(critter, kStatPerception, 0, nullptr) < kRollSuccess) continue;
    critter_set_who_hit_me(critter, obj_dude);
    if (noticed == nullptr) noticed = critter;
  }
  if (noticed == nullptr || isInCombat() != 0) return;
  CombatStartInfo info{};
  info.attacker = noticed;
  info.target = obj_dude;
  info.max_damage = INT_MAX;
  scripts_request_combat(&info);
}

}  // namespace inven

void inven_note_explosive_dropped(Object* item) {
  if (item != nullptr && (item->pid == kPidArmedExplosive || item->pid == kPidArmedExplosiveBig))
    inven::lists.explosive_dropped = true;
}

// Containers, drops into them and loading ------------------------------------------------

int inven_open_container(int code, int type) {
  using namespace inven;
  if (type != lists.type) return -1;
  Object* item;
  Object** slot;
  Object* holder;
  if (from_button(code, &item, &slot, &holder) == 0 || slot != nullptr) return -1;
  // A container on an offer table stays closed: the tables have no levels.
  if (code >= kCodePlayerTable) return -1;
  if (code < kCodeOtherRow) {
    if (!open_container(item)) return -1;
  } else {
    // The other side's stack, shown in its picture.
    if (other.level + 1 >= kLevels || !is_container(item)) return -1;
    ++other.level;
    other.stack[other.level] = item;
    other.first_row[other.level] = 0;
    if (redraw_other != nullptr) redraw_other();
  }
  redraw_screen();
  return 0;
}

int inven_close_container(int code, int type) {
  using namespace inven;
  if (type != lists.type) return -1;
  if (code == kCodePicture) {
    if (!leave_container()) return -1;
  } else if (code == kCodeOtherPicture && other.level > 0) {
    --other.level;
    if (redraw_other != nullptr) redraw_other();
  } else {
    return -1;
  }
  redraw_screen();
  return 0;
}

int inven_drop_into(Object* container, Object* item, int source_row, Object** source_slot,
                    int quantity) {
  using namespace inven;
  if (container == nullptr || item == nullptr || container == item || quantity < 1) return -1;
  Object* list = holder();
  if (source_slot == nullptr && (source_row == -1 || list == nullptr)) return -1;
  int count = 1;
  if (quantity > 1) {
    count = inven_quantity_dialog(kWindowMoveItems, item, quantity);
    if (count == -1) return -1;
  }
  if (source_slot != nullptr) {
    if (item_add_checked(container, item, 1) != 0) return -1;
    if (source_slot == &slots.armor) inven_apply_armor_change(lists.stack[0], item, nullptr);
    clear_slots_of(item);
    return 0;
  }
  // Out of the list first: the container may stand in it.
  if (item_remove(list, item, count) != 0) return -1;
  const int result = item_add_checked(container, item, count);
  if (result == 0) return 0;
  if (item_add(list, item, count) != 0) put_at_feet(item);
  return result;
}

int inven_load_ammo(Object* weapon, Object* ammo, Object** source_slot, int quantity,
                    int /*code*/) {
  using namespace inven;
  if (weapon == nullptr || ammo == nullptr || weapon == ammo || !loads(weapon, ammo)) return -1;
  Object* list = holder();
  if (source_slot == nullptr && entry_of(list, ammo) == -1) return -1;
  int boxes = 1;
  if (source_slot == nullptr && quantity > 1) {
    boxes = inven_quantity_dialog(kWindowMoveItems, ammo, quantity);
    if (boxes == -1) return -1;
  }
  // The weapon leaves the list while it loads: loaded, it no longer stacks with its likes.
  const bool weapon_listed = entry_of(list, weapon) != -1;
  if (weapon_listed && item_remove(list, weapon, 1) != 0) return -1;
  const int ammo_entry = source_slot == nullptr ? entry_of(list, ammo) : -1;
  const int before = item_ammo_count(weapon);
  Object* box = ammo;
  for (int n = 0; n < boxes && box != nullptr; ++n) {
    if (item_weapon_load(weapon, box) != 0) break;
    // A used-up box leaves its slot or the list and goes; the stack's next box comes next.
    Object* next = nullptr;
    if (source_slot != nullptr) {
      clear_slots_of(box);
    } else if (ammo_entry != -1) {
      // A stack of several keeps its entry with a fresh box in it.
      const bool more = list->inventory[ammo_entry].quantity > 1;
      if (item_remove(list, box, 1) == 0 && more) next = list->inventory[ammo_entry].item;
    }
    if (box->owner == nullptr) obj_destroy(box, nullptr);
    box = next;
  }
  if (weapon_listed && item_add(list, weapon, 1) != 0) put_at_feet(weapon);
  if (item_ammo_count(weapon) == before) return -1;
  gsound_play_sfx_file(gsound_build_weapon_sfx_name(0, weapon, kHitModeRightPrimary, nullptr));
  return 0;
}
