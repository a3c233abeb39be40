// Wielding and unwielding: the slot flags, the critter's art with its
// put-away and take-out animations, and the light of the light-giving item.
#include <algorithm>

#include "game/anim.h"
#include "platform/debug.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

constexpr int kGenderFemale = 1;
constexpr int kAnimPutAway = 39;
constexpr int kAnimBeginFlags = 2;
constexpr int kPlayerLightRadius = 4;
constexpr int kFullLight = 0x10000;
// Cleared as a pair, so an item leaves whichever hand held it.
constexpr int32_t kHandFlags = kObjectInLeftHand | kObjectInRightHand;

// A critter's art with another index (armour) or weapon code, standing, in its facing.
int critter_art(Object* critter, int index, int weapon) {
  // The facing is 0-based and the id's field 1-based, with 0 for no direction. art_id applies it
  // only to critter animations 20 to 35 except 33, so for the standing animation 0 used here the
  // id comes back without it.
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
  // Without a prototype there is nothing to go back to, so the present light stays.
  if (proto_ptr(critter->pid, &proto) == -1) return;
  set_light(critter, proto->critter.light_radius, proto->critter.light_intensity);
}

// The item's own light: a struck flare burns brighter than its prototype says.
void take_light_of(Object* critter, Object* item) {
  // Radius and intensity are raised separately and never lowered: a critter at radius 4 stays at 4
  // with an item of radius 2 and goes to 8 with one of radius 8.
  const int radius = std::max(critter->light_radius, item->light_radius);
  const int intensity = std::max(critter->light_intensity, item->light_intensity);
  set_light(critter, radius, intensity);
}

// The critter shows a weapon: it is put away with its sound and animation, in the sequence.
void put_away_shown_weapon(Object* critter, bool animated) {
  // The code is read from the art now shown, not from the hand flags, which the callers have
  // already changed.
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

// Armour is dealt with wholly in the first branch; anything else goes to the given hand. The
// checks and anim_begin come before the first flag is changed, so when one of them gives -1 the
// item is still where it was.
int inven_wield(Object* critter, Object* item, int hand, int animate) {
  if (critter == nullptr || item == nullptr || item->owner != critter) return -1;
  const bool animated = animate != 0 && map_world_processing_disabled() == 0;
  if (item_get_type(item) == kItemTypeArmor) {
    if (animated && anim_begin(kAnimBeginFlags) == -1) return -1;
    Object* old = inven_worn_armor(critter);
    // The old flag is cleared before the new one is set, so putting on the armour already worn
    // leaves it worn.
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
  // A critter without attack art for this weapon code could not be drawn using it, so it is
  // refused here, before a sequence is opened that would then need closing.
  const int attack =
      art_id(kArtCritters, art_fid_index(critter->fid),
             item_attack_anim(item, kHitModeRightPrimary), code, critter->rotation + 1);
  if (!art_exists(attack)) {
    debug_printf("\ninven_wield failed!  ERROR ERROR ERROR!");
    return -1;
  }
  if (animated && anim_begin(kAnimBeginFlags) == -1) return -1;
  const int32_t flag = hand == kHandIndexLeft ? kObjectInLeftHand : kObjectInRightHand;
  Object* old =
      hand == kHandIndexLeft ? inven_item_in_left_hand(critter) : inven_item_in_right_hand(critter);
  if (old != nullptr && old != item) {
    old->flags &= ~kHandFlags;
    // Must precede take_light_of, which keeps the larger of present and new light: the light being
    // put down would otherwise win and stay.
    if (old->pid == kPidLightGiver) own_light(critter);
  }
  item->flags |= flag;
  if (item->pid == kPidLightGiver) take_light_of(critter, item);

  // Only the active hand shows in the art; for the other hand just flags and light change, and an
  // animated call ends an empty sequence.
  if (hand == inven::active_hand(critter)) {
    put_away_shown_weapon(critter, animated);
    const int index = art_fid_index(critter->fid);
    if (!animated) {
      show_at_once(critter, critter_art(critter, index, code));
    } else if (item_get_type(item) == kItemTypeWeapon) {
      anim_add_take_out_weapon(critter, code, -1);
    } else {
      // Items that are not weapons have no take-out step: the critter goes to its empty-handed
      // art.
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
      hand == kHandIndexLeft ? inven_item_in_left_hand(critter) : inven_item_in_right_hand(critter);
  // The flags go before any drawing, so -1 from anim_begin below comes with the hand already
  // emptied.
  if (item != nullptr) item->flags &= ~kHandFlags;
  if (hand != inven::active_hand(critter) || art_fid_weapon(critter->fid) == 0) return 0;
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
