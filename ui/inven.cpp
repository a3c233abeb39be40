/*
 * Answers what a critter holds and wears, searches nested inventories, and works out the armour
 * bonuses, picture and light that follow from the kit. The slot lookups ask the open screen's
 * slots first and fall back to the flags on the listed items, so callers get an answer whether or
 * not a screen has taken the items out. The owner set by inven_set_owner, those lookups and the
 * active hand together decide the picture that inven_update_owner_fid builds. The slots, the owner
 * and the screen flag are shared state of the inventory screens.
 */
#include "ui/inven.h"

#include <algorithm>
#include <climits>

#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "ui/intface.h"
#include "ui/inven_internal.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace inven {

// While holder names a critter, these pointers take precedence over the flagged items in that
// critter's list.
Slots slots;
Owner owner;
bool screen_active = false;

// Only the player's active hand follows the interface bar; any other critter acts with the right
// hand.
int active_hand(const Object* critter) {
  return critter == obj_dude ? intface_active_hand() : kHandIndexRight;
}

}  // namespace inven

using inven::owner;
using inven::slots;

namespace {

constexpr int kGenderFemale = 1;
constexpr int kDamageTypes = 7;
constexpr int kPlayerLightRadius = 4;
constexpr int kLightRadiusOwn = 5;  // an item lights farther than the player's lamp from here
constexpr int kFullLight = 0x10000;

// The first inventory item with one of the flags.
Object* item_with(Object* critter, int32_t flag) {
  if (critter == nullptr) return nullptr;
  for (int i = 0; i < critter->inventory_count; ++i) {
    Object* item = critter->inventory[i].item;
    // One matching bit is enough, so an item flagged for both hands is found by the left and the
    // right lookup alike.
    if (item != nullptr && (item->flags & flag) != 0) return item;
  }
  return nullptr;
}

// The screen's slot item of the critter when a window shows it, else null.
Object* shown_slot(Object* critter, Object* inven::Slots::*slot) {
  // The null test has to come first: with no holder set, a null critter would otherwise compare
  // equal to it.
  if (critter == nullptr || slots.holder != critter) return nullptr;
  return slots.*slot;
}

// Adds a difference to a stored bonus, kept in the int range.
void add_bonus(Object* critter, int stat, int64_t delta) {
  // The sum is made in 64 bits and clamped before it is stored, so a large bonus plus a large
  // difference stops at the int limit instead of wrapping.
  if (delta == 0) return;
  const int64_t value = int64_t(stat_get_bonus(critter, stat)) + delta;
  stat_set_bonus(critter, stat, int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)));
}

}  // namespace

void inven_set_owner_to_player() { inven_set_owner(obj_dude, kDudePid); }

void inven_set_owner(Object* object, int32_t pid) {
  owner.object = object;
  owner.pid = pid;
}

Object* inven_owner() { return owner.object; }

// Lookups -----------------------------------------------------------------------

Object* inven_worn_armor(Object* critter) {
  // An empty slot of the screen does not end the search; the flags in the list are still tried, as
  // in both hand lookups.
  if (Object* shown = shown_slot(critter, &inven::Slots::armor); shown != nullptr) return shown;
  return item_with(critter, kObjectWorn);
}

Object* inven_item_in_right_hand(Object* critter) {
  if (Object* shown = shown_slot(critter, &inven::Slots::right); shown != nullptr) return shown;
  return item_with(critter, kObjectInRightHand);
}

Object* inven_item_in_left_hand(Object* critter) {
  if (Object* shown = shown_slot(critter, &inven::Slots::left); shown != nullptr) return shown;
  return item_with(critter, kObjectInLeftHand);
}

Object* inven_find_id(Object* object, int id) {
  if (object == nullptr) return nullptr;
  if (object->id == id) return object;
  // Carried objects nest no deeper than a map file can hold them.
  for (int i = 0; i < object->inventory_count; ++i) {
    Object* item = object->inventory[i].item;
    if (item == nullptr) continue;
    if (item->id == id) return item;
    // Only containers are entered here, whereas inven_find_pid looks inside every item.
    if (item_get_type(item) != kItemTypeContainer) continue;
    Object* found = inven_find_id(item, id);
    if (found != nullptr) return found;
  }
  return nullptr;
}

Object* inven_find_type(Object* critter, int type, int* position) {
  int first = -1;
  if (position == nullptr) position = &first;
  if (critter == nullptr) return nullptr;
  if (*position < -1) *position = -1;
  // The step comes before the look: a start at -1 examines entry 0, and after a hit at 2 the next
  // call begins at 3. A walk that has ended stays ended, since the position is set back to the
  // count each time.
  while (++*position < critter->inventory_count) {
    Object* item = critter->inventory[*position].item;
    if (item != nullptr && (type == -1 || item_get_type(item) == type)) return item;
  }
  *position = critter->inventory_count;
  return nullptr;
}

Object* inven_find_pid(Object* container, int pid) {
  if (container == nullptr) return nullptr;
  for (int n = 0; n < container->inventory_count; ++n) {
    Object* item = container->inventory[n].item;
    if (item == nullptr) continue;
    if (item->pid == pid) return item;
    if (Object* inner = inven_find_pid(item, pid); inner != nullptr) return inner;
  }
  return nullptr;
}

namespace {
// The container must not be null; inven_count_pid checks the outermost one and the loop skips
// empty entries. The total stays in 64 bits so that the cap is applied once, at the end.
int64_t count_deep(Object* container, int pid) {
  int64_t total = 0;
  for (int n = 0; n < container->inventory_count; ++n) {
    const InventoryItem& entry = container->inventory[n];
    if (entry.item == nullptr) continue;
    if (entry.item->pid == pid) total += entry.quantity;
    total += count_deep(entry.item, pid);
  }
  return total;
}
}  // namespace

int inven_count_pid(Object* container, int pid) {
  if (container == nullptr) return 0;
  return int(std::min<int64_t>(count_deep(container, pid), INT_MAX));
}

int inven_has_pid_deep(Object* container, int pid) {
  return inven_find_pid(container, pid) != nullptr ? 1 : 0;
}

Object* inven_item_at(Object* container, int index) {
  if (container == nullptr || index < 0 || index >= container->inventory_count) return nullptr;
  return container->inventory[index].item;
}

// Armour, art and light ---------------------------------------------------------

void inven_apply_armor_change(Object* critter, Object* old_armor, Object* new_armor) {
  // Bonuses move by differences, so this must run exactly once for each change of armour. Going
  // from armour class 10 to 25 adds 15, and the change back takes the same 15 off.
  if (critter == nullptr || old_armor == new_armor) return;
  add_bonus(critter, kStatArmorClass,
            int64_t(item_armour_ac(new_armor)) - item_armour_ac(old_armor));
  for (int type = 0; type < kDamageTypes; ++type) {
    add_bonus(critter, kStatDamageResistance + type,
              int64_t(item_armour_dr(new_armor, type)) - item_armour_dr(old_armor, type));
    add_bonus(critter, kStatDamageThreshold + type,
              int64_t(item_armour_dt(new_armor, type)) - item_armour_dt(old_armor, type));
  }
  if (partyMemberIsInParty(critter) == 0) return;
  // A perk of -1 means the armour grants none. The old perk goes before the new one comes.
  if (old_armor != nullptr && item_armour_perk(old_armor) != -1)
    perk_remove_effect(critter, item_armour_perk(old_armor));
  if (new_armor != nullptr && item_armour_perk(new_armor) != -1)
    perk_add_effect(critter, item_armour_perk(new_armor));
}

int inven_update_owner_fid() {
  Object* o = owner.object;
  if (o == nullptr) return -1;
  if (art_fid_type(o->fid) != kArtCritters) return o->fid;
  // The sample critter's list index stands in for a prototype that cannot be read.
  int index = art_male_base;
  Proto* proto = nullptr;
  if (proto_ptr(owner.pid, &proto) == 0) index = art_fid_index(proto->any.fid);
  if (Object* armor = inven_worn_armor(o); armor != nullptr) {
    const int fid = stat_get_value(o, kStatGender) == kGenderFemale ? item_armour_female_fid(armor)
                                                                    : item_armour_male_fid(armor);
    // Armour without art for this gender gives -1, which is no fid to take an index from, so the
    // base figure is used.
    index = fid == -1 ? art_male_base : art_fid_index(fid);
  }
  Object* held = inven::active_hand(o) == kHandIndexLeft ? inven_item_in_left_hand(o)
                                                         : inven_item_in_right_hand(o);
  // An empty active hand gives weapon code 0. The hand is chosen first, so a weapon in the other
  // hand does not show in the picture.
  const int weapon = held != nullptr ? item_weapon_art_code(held) : 0;
  return art_id(kArtCritters, index, 0, weapon, 0);
}

void inven_update_light(Object* held) {
  if (obj_dude == nullptr) return;
  const int radius = held != nullptr && held->light_radius >= kLightRadiusOwn ? held->light_radius
                                                                              : kPlayerLightRadius;
  Rect rect;
  // The rectangle is used only when the light was set, so a failure redraws nothing.
  if (obj_set_light(obj_dude, radius, kFullLight, &rect) == 0)
    tile_refresh_rect(&rect, obj_dude->elevation);
}

// Screens ------------------------------------------------------------------------

int inven_screen_active() { return inven::screen_active ? 1 : 0; }
