#include "ui/inven.h"

#include <algorithm>

#include "game/anim.h"
#include "platform/debug.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/map.h"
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

Object* inven_find_type(Object* critter, int type, int* position) {
  int first = -1;
  if (position == nullptr) position = &first;
  if (critter == nullptr) return nullptr;
  if (*position < -1) *position = -1;
  while (++*position < critter->inventory_count) {
    Object* item = critter->inventory[*position].item;
    if (item != nullptr && (type == -1 || item_get_type(item) == type)) return item;
  }
  *position = critter->inventory_count;
  return nullptr;
}

namespace {
constexpr int kGenderFemale = 1;
constexpr int kAnimPutAway = 39;
constexpr int kAnimBeginFlags = 2;
constexpr int32_t kPidLightGiver = 205;
constexpr int kPlayerLightRadius = 4;
constexpr int kFullLight = 0x10000;

// A critter's art with another index (armour) or weapon code, standing, in its facing.
int critter_art(Object* critter, int index, int weapon) {
  return art_id(kArtCritters, index, 0, weapon, critter->rotation + 1);
}

void set_light(Object* critter, int radius, int intensity) {
  Rect rect;
  if (obj_set_light(critter, radius, intensity, &rect) == 0) {
    tile_refresh_rect(&rect, critter->elevation);
  }
}

// The light a critter has of its own: the player's lamp, else its prototype's.
void own_light(Object* critter) {
  if (critter == obj_dude) {
    set_light(critter, kPlayerLightRadius, kFullLight);
    return;
  }
  Proto* proto = nullptr;
  if (proto_ptr(critter->pid, &proto) == -1) return;
  set_light(critter, proto->critter.light_radius, proto->critter.light_intensity);
}

void take_light_of(Object* critter, Object* item) {
  Proto* proto = nullptr;
  if (proto_ptr(item->pid, &proto) == -1) return;
  const int radius = std::max(critter->light_radius, proto->item.light_radius);
  const int intensity = std::max(critter->light_intensity, proto->item.light_intensity);
  set_light(critter, radius, intensity);
}

// The critter shows a weapon: it is put away with its sound and animation, in the sequence.
void put_away_shown_weapon(Object* critter, bool animated) {
  const int code = art_fid_weapon(critter->fid);
  if (code == 0 || !animated) return;
  anim_add_sound(critter, gsound_build_char_sfx_name(critter, kAnimPutAway, code), 0);
  anim_add_animate(critter, kAnimPutAway, 0);
}

// The art at once, for a critter not animated.
void show_at_once(Object* critter, int fid) {
  if (fid == critter->fid || !art_exists(fid)) return;
  Rect rect;
  if (obj_change_fid(critter, fid, &rect) == 0) tile_refresh_rect(&rect, critter->elevation);
}

int end_sequence(bool animated) { return animated ? anim_end() : 0; }
}  // namespace

int inven_wield(Object* critter, Object* item, int hand, int animate) {
  if (critter == nullptr || item == nullptr || item->owner != critter) return -1;
  const bool animated = animate != 0 && map_world_processing_disabled() == 0;
  if (item_get_type(item) == kItemTypeArmor) {
    if (animated && anim_begin(kAnimBeginFlags) == -1) return -1;
    Object* old = inven_worn_armor(critter);
    if (old != nullptr) old->flags &= ~kObjectWorn;
    item->flags |= kObjectWorn;
    int index = stat_get_value(critter, kStatGender) == kGenderFemale ? item_armour_female_fid(item)
                                                                      : item_armour_male_fid(item);
    if (index == -1) index = 1;
    if (critter != obj_dude) {
      inven_apply_armor_change(critter, old, item);
    } else if (animated) {
      anim_add_change_fid(
          critter, critter_art(critter, art_fid_index(index), art_fid_weapon(critter->fid)), 0);
    }
    return end_sequence(animated);
  }

  const int code = item_weapon_art_code(item);
  const int attack =
      art_id(kArtCritters, art_fid_index(critter->fid),
             item_attack_anim(item, kHitModeRightPrimary), code, critter->rotation + 1);
  if (!art_exists(attack)) {
    debug_printf("\ninven_wield failed!  ERROR ERROR ERROR!");
    return -1;
  }
  if (animated && anim_begin(kAnimBeginFlags) == -1) return -1;
  const int32_t flag = hand == kHandLeft ? kObjectInLeftHand : kObjectInRightHand;
  Object* old =
      hand == kHandLeft ? inven_item_in_left_hand(critter) : inven_item_in_right_hand(critter);
  if (old != nullptr && old != item) {
    old->flags &= ~kHandFlags;
    if (old->pid == kPidLightGiver) own_light(critter);
  }
  item->flags |= flag;
  if (item->pid == kPidLightGiver) take_light_of(critter, item);

  if (hand == active_hand(critter)) {
    put_away_shown_weapon(critter, animated);
    const int index = art_fid_index(critter->fid);
    if (!animated) {
      show_at_once(critter, critter_art(critter, index, code));
    } else if (item_get_type(item) == kItemTypeWeapon) {
      anim_add_take_out_weapon(critter, code, -1);
    } else {
      anim_add_change_fid(critter, critter_art(critter, index, 0), -1);
    }
  }
  return end_sequence(animated);
}

int inven_wield_animated(Object* critter, Object* item, int hand) {
  return inven_wield(critter, item, hand, 1);
}

int inven_unwield(Object* critter, int hand, int animate) {
  if (critter == nullptr) return -1;
  Object* item =
      hand == kHandLeft ? inven_item_in_left_hand(critter) : inven_item_in_right_hand(critter);
  if (item != nullptr) item->flags &= ~kHandFlags;
  if (hand != active_hand(critter) || art_fid_weapon(critter->fid) == 0) return 0;
  const int unarmed = critter_art(critter, art_fid_index(critter->fid), 0);
  const bool animated = animate != 0 && map_world_processing_disabled() == 0;
  if (!animated) {
    show_at_once(critter, unarmed);
    return 0;
  }
  if (anim_begin(kAnimBeginFlags) == -1) return -1;
  put_away_shown_weapon(critter, true);
  anim_add_change_fid(critter, unarmed, -1);
  return anim_end();
}

int inven_unwield_animated(Object* critter, int hand) { return inven_unwield(critter, hand, 1); }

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
