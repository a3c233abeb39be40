/*
 * Turns a resolved attack record into queued animation steps: swing or shot, projectile and blast,
 * and the reactions, falls and deaths of those struck. combat_attack_animation first frees
 * everyone involved, then hands over to the melee or ranged sequence, which queues its steps
 * between anim_begin and anim_end. combat_hit_reactions adds the defender's and attacker's
 * suffering to that sequence; bystanders get sequences of their own once it has been accepted.
 * Hits and damage are read from the record, while violence level, available art and free hexes
 * shape what is shown. Dropped weapons and corpse changes run as callbacks at their place in the
 * queue.
 */
#include "rules/combat_anim.h"

#include <cstdint>

#include "files/config.h"
#include "game/anim.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/light.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

constexpr int kViolenceDefault = 3;
constexpr int kDirections = 6;

// Sequences of attacks and reactions: reserved, and never cut short by
// another registration.
constexpr int kAttackBeginFlags = kAnimBeginReserved;

// Variants of a critter's sound names.
constexpr int kSoundFall = 1;
constexpr int kSoundDeath = 3;
constexpr int kSoundHit = 4;
// Weapon sound actions.
constexpr int kWeaponSoundAttack = 1;
constexpr int kWeaponSoundFlight = 3;
constexpr int kWeaponSoundImpact = 4;

// The death animation tables by damage type.
constexpr int kDamageTypeCount = 7;
// Both tables are indexed by damage type and need one entry for each of the kDamageTypeCount
// types; table_damage_type keeps the index in range.
constexpr int kPlainDeaths[kDamageTypeCount] = {26, 28, 24, 24, 27, 20, 23};
constexpr int kGoryDeaths[kDamageTypeCount] = {25, 28, 33, 32, 30, 20, 31};
constexpr int kDeathBloodyClose = 23;
constexpr int kDeathElectrified = 30;
constexpr int kDeathBlownApart = 31;
// Damage thresholds of the gory and plain deaths, and their exceptions.
constexpr int kBigDamage = 45;
constexpr int kSmallDamage = 15;
constexpr int32_t kPidSearingWeapon = 159;
constexpr int kSearingBigDamage = 15;
constexpr int kSearingSmallDamage = 5;
constexpr int kPerkBurnsAll = 101;
constexpr int kWeaponPerkGory = 67;
constexpr int kGoryDivisor = 3;
constexpr int kTraitBloody = 8;
// A scenery whose touch kills with the electrified death.
constexpr int32_t kPidShockingScenery = 0x20001EB;
// Critter flags: a death that always blows apart (and leaves its pack), and
// a critter that never lets go of its weapon.
constexpr int32_t kCritterFlagBlownApart = 0x1000;

// A burning death runs this far before it collapses.
constexpr int kBurningRunMin = 2;
constexpr int kBurningRunMax = 5;

// Projectiles: their light radius, and the blast ring's first delay.
constexpr int kProjectileLightRadius = 9;
constexpr int kRingDelayPlasma = 4;
constexpr int kRingDelay = 2;
constexpr int kLineStride = 32;

// Thrown flares are lit by a thrower of some wits in the dark.
constexpr int32_t kPidFlare = 79;
constexpr int kFlareMinIntelligence = 2;
constexpr int kFlareDarkness = 55705;

// The prone and dead bits that keep an attacker from drawing its weapon again.
constexpr int32_t kCombatResultDown =
    kCombatResultKnockedOut | kCombatResultKnockedDown | kCombatResultDead;

bool is_critter(Object* o) { return o != nullptr && critter_is_critter(o); }

// Reads critter data, so it must be asked only about critters; dodges tests that first.
bool knocked_out_or_down(Object* critter) {
  return (critter->data.critter.combat.results &
          (kCombatResultKnockedOut | kCombatResultKnockedDown)) != 0;
}

bool critter_flag(Object* critter, int32_t mask) {
  return critter != nullptr && critter_proto_flag_test(critter->pid, mask) != 0;
}

// The critter's art of another animation, with its weapon code and facing.
int anim_fid(Object* o, int anim) {
  return art_id(art_fid_type(o->fid), art_fid_index(o->fid), anim, art_fid_weapon(o->fid),
                o->rotation + 1);
}

bool has_art(Object* o, int anim) { return art_exists(anim_fid(o, anim)) != 0; }

// A missed defender dodges: a standing critter whose art can.
bool dodges(Object* defender) {
  return is_critter(defender) && !knocked_out_or_down(defender) && has_art(defender, kAnimDodge);
}

// The frame at which an animation's blow lands; 0 without art.
int action_frame(Object* o, int anim) {
  CacheEntry* handle = nullptr;
  const Art* art = art_lock(anim_fid(o, anim), &handle);
  if (art == nullptr) return 0;
  const int frame = art_frame_action_frame(art);
  art_unlock(handle);
  return frame;
}

// A damage type outside the tables counts as normal damage.
int table_damage_type(int type) {
  if (type >= 0 && type < kDamageTypeCount) return type;
  debug_printf("\ncombat_anim: damage type %d outside the tables, taken as 0", type);
  return kDamageNormal;
}

int attack_damage_type(AttackRecord* record) {
  return item_weapon_damage_type(record->attacker, record->weapon);
}

// These throws skip the raising of the weapon and end in a blast unless the throw was fumbled.
bool is_thrown_explosive(int anim, int damage_type) {
  return anim == kAnimThrow && (damage_type == kDamagePlasma || damage_type == kDamagePulse ||
                                damage_type == kDamageExplosion);
}

bool is_fall(int anim) { return anim == kAnimFallFromFront || anim == kAnimFallFromBack; }

bool is_misc_art(Object* o, int index) {
  return o != nullptr && art_fid_type(o->fid) == kArtMisc && art_fid_index(o->fid) == index;
}

// Front flag: the victim faces its attacker unless their facings differ by
// at most one step.
int faces_attacker(Object* victim, Object* attacker) {
  return object_rotation_differs(victim, attacker);
}

int direction_from(Object* attacker, Object* victim) {
  return tile_direction(attacker->tile, victim->tile);
}

void add_critter_sound(Object* critter, int anim, int variant, int delay) {
  anim_add_sound(critter, gsound_build_char_sfx_name(critter, anim, variant), delay);
}

void add_weapon_sound(Object* at, int action, AttackRecord* record, Object* target, int delay) {
  anim_add_sound(at, gsound_build_weapon_sfx_name(action, record->weapon, record->hit_mode, target),
                 delay);
}

// The standing art of a critter, with or without its weapon code.
int standing_fid(Object* critter, int weapon) {
  return art_id(art_fid_type(critter->fid), art_fid_index(critter->fid), kAnimStand, weapon,
                critter->rotation + 1);
}

// The weapon a victim itself holds in its active hand: the attack's weapon
// for the attacker, the item of its own hand for anyone else.
Object* own_weapon(Object* critter, Object* attacker, Object* attack_weapon) {
  // The record's weapon belongs to the attacker. A struck victim that drops or loses a weapon must
  // lose its own, so it is looked up in the victim's hand. Only the player can have the left hand
  // active here; an item that is no weapon gives null, and add_weapon_effects then does nothing.
  if (critter == attacker) return attack_weapon;
  int mode = kHitModeRightPrimary;
  if (critter == obj_dude && intface_active_hand() == 0) mode = kHitModeLeftPrimary;
  Object* held = item_in_hand_for_hit_mode(critter, mode);
  return held != nullptr && item_get_type(held) == kItemTypeWeapon ? held : nullptr;
}

// Has the shape of an animation callback, so the weapon leaves the hand at its place in the
// sequence and not while the sequence is being built.
int drop_weapon(void* holder, void* weapon) {
  obj_drop(static_cast<Object*>(holder), static_cast<Object*>(weapon));
  return 0;
}

// The end of a weapon that blew up: gone from the map, or from its holder's
// hands when the sequence stopped before it was dropped.
int remove_blown_weapon(void* holder, void* weapon_object) {
  Object* critter = static_cast<Object*>(holder);
  Object* weapon = static_cast<Object*>(weapon_object);
  if (weapon == nullptr) return 0;
  // If the drop did not happen, the weapon is still carried and must leave the inventory before it
  // is destroyed. For the player the item display is refreshed as well.
  if (critter != nullptr && item_count(critter, weapon) > 0) {
    item_remove(critter, weapon, 1);
    if (critter == obj_dude) intface_update_items(0, -1, -1);
  }
  Rect rect{};
  // Read before the weapon is destroyed, since the redraw still needs it afterwards.
  const int elevation = weapon->elevation;
  if (obj_destroy(weapon, &rect) == 0) tile_refresh_rect(&rect, elevation);
  return 0;
}

// The weapon effects of a critical failure or a hit that disarms.
void add_weapon_effects(Object* critter, Object* weapon, int flags) {
  if (weapon == nullptr) return;
  // One effect is applied at most, with exploding before fumbling and fumbling before dropping.
  // For an explosion the weapon is first dropped, because the blast is played by the weapon object
  // itself under a changed art; it is removed only after that.
  if ((flags & kCombatResultExplodes) != 0) {
    anim_add_callback_always(critter, weapon, drop_weapon, -1);
    anim_add_change_fid(weapon, art_id(kArtMisc, kBlastArtExplosion, 0, 0, 0), 0);
    anim_add_sound(weapon, gsound_build_weapon_sfx_name(kWeaponSoundImpact, weapon, 0, nullptr), 0);
    anim_add_animate_and_hide(weapon, kAnimStand, 0);
    anim_add_callback_always(critter, weapon, remove_blown_weapon, -1);
  } else if ((flags & kCombatResultFumble) != 0) {
    anim_add_callback_always(critter, weapon, combat_anim_destroy_weapon, -1);
  } else if ((flags & kCombatResultDropsWeapon) != 0) {
    anim_add_callback_always(critter, weapon, drop_weapon, -1);
  }
}

// The hexes of a burning run: 2..5 in a random direction, shorter until the
// straight line is free; the critter's own tile when none is.
int burning_run_tile(Object* critter) {
  // Draws a length and a direction once and then only shortens the run. With 4 drawn and the lines
  // of 4 and 3 hexes blocked, a free line of 2 is used. A tile equal to the critter's own does not
  // count as a run.
  int distance = random_between(kBurningRunMin, kBurningRunMax);
  const int direction = random_between(0, kDirections - 1);
  for (; distance > 0; --distance) {
    const int tile = tile_in_direction(critter->tile, direction, distance);
    Object* blocker = nullptr;
    anim_make_straight_path(critter, critter->tile, tile, nullptr, &blocker, kLineStride / 2);
    if (blocker == nullptr && tile != critter->tile) return tile;
  }
  return critter->tile;
}

// Queues the burning animation, a straight run if there is room, and the collapse. Without a free
// hex the critter burns where it stands. The caller's delay is carried by the first sound.
void add_burning_run(Object* critter, int delay) {
  add_critter_sound(critter, kAnimDeathBurningRun, 0, delay);
  anim_add_animate(critter, kAnimDeathBurningRun, 0);
  const int tile = burning_run_tile(critter);
  if (tile != critter->tile) {
    anim_add_rotate_to_tile(critter, tile);
    anim_add_move_straight_to_tile(critter, tile, critter->elevation, kAnimDeathBurningRun, -1);
  }
  add_critter_sound(critter, kAnimDeathCollapse, 0, -1);
  anim_add_animate(critter, kAnimDeathCollapse, 0);
}

// The death animation of a victim by what killed it.
int death_anim_of(Object* critter, int damage, Object* weapon, int front, int anim,
                  Object* attacker) {
  // Some deaths have a cause that is no armed critter: blast art, a deadly scenery or a damage
  // effect. These are recognised by the attacker object and settled here, before combat_death_anim
  // would look at a weapon.
  if (is_misc_art(attacker, kBlastArtExplosion))
    return combat_death_anim_allowed(critter, kDeathBlownApart, kViolenceDefault, front);
  if (attacker != nullptr && attacker->pid == kPidShockingScenery)
    return combat_death_anim_allowed(critter, kDeathElectrified, kViolenceDefault, front);
  // For a damage effect, the anim argument is itself the wanted death animation and not an attack,
  // so it is only checked for violence level and art.
  if (attacker != nullptr && attacker->fid == kDamageEffectFid)
    return combat_death_anim_allowed(critter, anim, kViolenceDefault, front);
  return combat_death_anim(attacker, critter, weapon, damage, anim, front);
}

// Blast objects --------------------------------------------------------------------------------

struct Blast {
  Object* ring[kBlastRingCount] = {};
  // Counts the rings made so far, so a ring that is only partly built can be cleaned up.
  int count = 0;
};

// Setting the count to zero makes a second call harmless, for instance when a later failure cleans
// up again.
void destroy_ring(Blast& blast) {
  for (int i = 0; i < blast.count; ++i) obj_destroy(blast.ring[i], nullptr);
  blast.count = 0;
}

// Six hidden ring objects of the blast art round the impact tile; false when
// one cannot be made (none are left then).
bool make_ring(Blast& blast, int fid, int tile, int elevation) {
  for (int direction = 0; direction < kBlastRingCount; ++direction) {
    Object* ring = nullptr;
    if (obj_new(&ring, fid, -1) == -1) {
      destroy_ring(blast);
      return false;
    }
    // The ring is counted before it is placed, so a failure on a later one also destroys this one.
    blast.ring[blast.count++] = ring;
    ring->flags |= kObjectNoSave;
    // The rings start hidden; combat_ranged_sequence queues the step that reveals them when the
    // projectile lands.
    obj_hide(ring, nullptr);
    obj_move_to_tile(ring, tile_in_direction(tile, direction, 1), elevation, nullptr);
  }
  return true;
}

// Pulse and plasma have their own art however they were delivered. Other damage depends on whether
// the weapon was thrown.
int blast_art(int damage_type, bool thrown) {
  if (damage_type == kDamagePulse) return kBlastArtEmp;
  if (damage_type == kDamagePlasma) return kBlastArtPlasma;
  return thrown ? kBlastArtThrown : kBlastArtExplosion;
}

// A thrown weapon that did not fly after all goes back to its thrower.
struct Thrown {
  // Null until throw_weapon takes a weapon, which is how the ranged sequence tells a thrown weapon
  // from a projectile it made. The other fields keep the look, hand and light the weapon had
  // before the throw.
  Object* item = nullptr;
  int fid = -1;
  int32_t hands = 0;
  int light_radius = 0;
  int light_intensity = 0;
};

// Undoes throw_weapon after a failed sequence. The light is turned off and the item taken off the
// map first, and then the saved look and light are put back.
void return_thrown(Object* thrower, const Thrown& thrown) {
  Object* item = thrown.item;
  Rect rect{};
  obj_turn_off_light(item, &rect);
  tile_refresh_rect(&rect, thrower->elevation);
  if (obj_disconnect(item, &rect) == 0) tile_refresh_rect(&rect, thrower->elevation);
  item->flags &= ~kObjectHidden;
  item->fid = thrown.fid;
  item->light_radius = thrown.light_radius;
  item->light_intensity = thrown.light_intensity;
  // refill_hand may have put another item into this hand in the meantime. The hand flag is
  // restored only if the hand is empty, so two items never claim it through this call.
  const bool hand_free = item_in_hand_for_hit_mode(thrower, (thrown.hands & kObjectInLeftHand) != 0
                                                                ? kHitModeLeftPrimary
                                                                : kHitModeRightPrimary) == nullptr;
  if (hand_free) item->flags |= thrown.hands;
  // If the inventory refuses the item, it is laid on the thrower's tile without hand flags, so it
  // is not lost.
  if (item_add(thrower, item, 1) != 0) {
    item->flags &= ~thrown.hands;
    obj_connect(item, thrower->tile, thrower->elevation, nullptr);
  }
  if (thrower == obj_dude) intface_update_items(0, -1, -1);
}

// The thrower's next item like the thrown one goes into the same hand.
void refill_hand(Object* thrower, Object* thrown, int32_t hands) {
  // Finds another item with the same pid, clears its hand flags and puts one unit into the hand.
  // With nothing alike the hand stays empty. The loop ends after the split, because the split may
  // change the inventory it walks.
  for (int i = 0; i < thrower->inventory_count; ++i) {
    Object* item = thrower->inventory[i].item;
    if (item == thrown || item->pid != thrown->pid) continue;
    item->flags &= ~(kObjectInLeftHand | kObjectInRightHand);
    item_split_one_and_flag(thrower, item, hands);
    return;
  }
}

void light_thrown_flare(Object* thrower, Object* item) {
  // A flare is lit only if the thrower's intelligence is above 2 and the ambient light is below
  // kFlareDarkness. Other items pass through unchanged.
  if (item->pid != kPidFlare) return;
  if (stat_get_value(thrower, kStatIntelligence) <= kFlareMinIntelligence) return;
  if (light_get_ambient() >= kFlareDarkness) return;
  obj_use_item(thrower, item);
}

// Takes the weapon out of the thrower's hands and lays it on its tile as
// the flying object. False when it cannot be taken.
bool throw_weapon(Object* thrower, Object* weapon, int projectile_fid, Thrown& thrown) {
  // The state is saved before item_remove, because taking the weapon out and turning it into a
  // projectile changes it and return_thrown needs the former values.
  thrown.item = weapon;
  thrown.fid = weapon->fid;
  thrown.hands = weapon->flags & (kObjectInLeftHand | kObjectInRightHand);
  thrown.light_radius = weapon->light_radius;
  thrown.light_intensity = weapon->light_intensity;
  if (item_remove(thrower, weapon, 1) != 0) return false;
  // Done after the removal, so that the hand is free for the next item of the kind.
  refill_hand(thrower, weapon, thrown.hands);
  weapon->fid = projectile_fid;
  light_thrown_flare(thrower, weapon);
  if (thrower == obj_dude) intface_update_items(0, -1, -1);
  // A weapon that cannot be placed on the map gets its own art back and returns to the inventory.
  // The caller then gives up the whole sequence.
  if (obj_connect(weapon, thrower->tile, thrower->elevation, nullptr) != 0) {
    weapon->fid = thrown.fid;
    item_add(thrower, weapon, 1);
    return false;
  }
  return true;
}

// The hexes of the projectile's line to its target, less one.
int impact_delay(Object* projectile, int to) { return tile_dist(projectile->tile, to); }

}  // namespace

// Reads the setting on each call, so a change applies to the next animation. A missing setting
// counts as level 3.
int combat_violence_level() {
  int level = kViolenceDefault;
  if (config_get_value(&game_config, "preferences", "violence_level", &level) != 1)
    level = kViolenceDefault;
  return level;
}

// Gives the hex in front of the object on the way to the target, where a projectile starts its
// flight.
int combat_adjacent_tile_toward(Object* object, Object* target) {
  return tile_in_direction(object->tile, tile_direction(object->tile, target->tile), 1);
}

// Entry point for showing an attack. Attacker, defender and bystanders must all be free; -2 from
// anim_clear_object means one of them cannot be interrupted, and the attack is then refused before
// a step is queued.
int combat_attack_animation(AttackRecord* record) {
  if (record == nullptr || record->attacker == nullptr || record->defender == nullptr) return -1;
  if (anim_clear_object(record->attacker) == -2) return -1;
  if (anim_clear_object(record->defender) == -2) return -1;
  for (int i = 0; i < record->extras_count; ++i) {
    if (anim_clear_object(record->extras[i]) == -2) return -1;
  }
  const int anim = item_attack_anim_for_mode(record->attacker, record->hit_mode);
  // Throws and the animations from kAnimSingleShot upwards go to the ranged sequence, and the rest
  // are blows at close quarters.
  if (anim == kAnimThrow || anim >= kAnimSingleShot) return combat_ranged_sequence(record, anim);
  return combat_melee_sequence(record, anim);
}

int combat_melee_sequence(AttackRecord* record, int anim) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  if (anim_begin(kAttackBeginFlags) == -1) return -1;
  anim_set_uninterruptible(1);
  // The frame of contact. The impact sound and the dodge of a missed defender are timed against
  // it.
  const int blow = action_frame(attacker, anim);
  anim_add_rotate_to_tile(attacker, defender->tile);
  const bool unarmed = anim == kAnimPunch || anim == kAnimKick;
  // Queues the sound of the swing, from the critter when unarmed and otherwise from the weapon.
  // The swing animation follows with delay 0, so a delay given here shifts both.
  auto add_swing = [&](int delay) {
    if (unarmed)
      add_critter_sound(attacker, anim, 0, delay);
    else
      add_weapon_sound(attacker, kWeaponSoundAttack, record, defender, delay);
  };
  combatai_msg(attacker, record, kAiMsgAttack, -1);
  const bool hit = (record->attacker_flags & kCombatResultHit) != 0;
  // A critical without a hit also comes here. combat_hit_reactions then lets the attacker suffer
  // instead of the defender.
  if ((record->attacker_flags & (kCombatResultHit | kCombatResultCritical)) != 0) {
    add_swing(0);
    anim_add_animate(attacker, anim, 0);
    if (unarmed)
      add_critter_sound(attacker, anim, kSoundHit, blow);
    else
      add_weapon_sound(attacker, kWeaponSoundImpact, record, defender, blow);
    combat_hit_reactions(record, anim, 0);
  } else if (!dodges(defender)) {
    add_swing(0);
    anim_add_animate(attacker, anim, 0);
  } else {
    const int dodge = action_frame(defender, kAnimDodge);
    // The later contact frame starts first, so that dodge and blow meet. With a dodge frame of 8
    // and a blow frame of 5 the defender starts and the swing waits 3. With 3 and 5 the swing
    // starts and the dodge waits 2.
    if (dodge > blow) {
      add_critter_sound(defender, kAnimDodge, 0, 0);
      anim_add_animate(defender, kAnimDodge, 0);
      add_swing(dodge - blow);
      anim_add_animate(attacker, anim, 0);
    } else {
      add_swing(0);
      anim_add_animate(attacker, anim, 0);
      add_critter_sound(defender, kAnimDodge, 0, blow - dodge);
      anim_add_animate(defender, kAnimDodge, 0);
    }
  }
  if (is_critter(defender)) {
    // The defender comments on a miss or on a hit it survived; a killed one says nothing.
    if (!hit)
      combatai_msg(defender, record, kAiMsgMissed, -1);
    else if ((record->defender_flags & kCombatResultDead) == 0)
      combatai_msg(defender, record, kAiMsgHit, -1);
  }
  if (anim_end() == -1) return -1;
  // Bystanders get their own sequences, and only after this one has been accepted. If it was
  // refused, they must not react to an attack that is not shown.
  combat_extras_reaction_sequences(record);
  return 0;
}

// Queues a shot or throw from raising the weapon to lowering it. Objects are made while the
// sequence is still being built, so each failure after that point has to undo them: made
// projectiles and rings are destroyed, and a thrown weapon goes back to its thrower.
int combat_ranged_sequence(AttackRecord* record, int anim) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  const int damage_type = attack_damage_type(record);
  const bool thrown_explosive = is_thrown_explosive(anim, damage_type);
  const bool hit = (record->attacker_flags & kCombatResultHit) != 0;
  if (anim_begin(kAttackBeginFlags) == -1) return -1;
  anim_set_uninterruptible(1);
  const int shot = action_frame(attacker, anim);
  anim_add_rotate_to_tile(attacker, defender->tile);
  if (!thrown_explosive) anim_add_animate(attacker, kAnimRaiseWeapon, -1);
  combatai_msg(attacker, record, kAiMsgAttack, -1);
  // An attacker whose art carries no weapon code makes its own sound in place of a weapon's.
  if (art_fid_weapon(attacker->fid) != 0)
    add_weapon_sound(attacker, kWeaponSoundAttack, record, defender, -1);
  else
    add_critter_sound(attacker, anim, 0, -1);
  anim_add_animate(attacker, anim, 0);

  Object* projectile = nullptr;
  bool made_projectile = false;
  bool blasts = false;
  Thrown thrown;
  Blast blast;
  int delay = 0;
  // A critical miss sends out no projectile, as the mishap strikes the attacker. Flames have none
  // either.
  const bool fumbled = (record->attacker_flags & kCombatResultCritical) != 0 && !hit;
  Object* weapon = record->weapon;
  if (anim != kAnimFlame && !fumbled) {
    const int pid = item_weapon_projectile_pid(weapon);
    Proto* proto = nullptr;
    // A weapon without a projectile only lets a missed defender dodge, timed to the frame of the
    // shot.
    if (pid == -1 || proto_ptr(pid, &proto) == -1 || proto == nullptr) {
      if (!hit && dodges(defender)) anim_add_animate(defender, kAnimDodge, shot);
    } else {
      const int fid = proto->any.fid;
      bool placed = false;
      // In a throw the weapon itself flies and stays in the world afterwards. Any other attack
      // makes a projectile object just for the flight.
      if (anim == kAnimThrow && weapon != nullptr) {
        placed = throw_weapon(attacker, weapon, fid, thrown);
        if (placed) projectile = weapon;
      } else if (obj_new(&projectile, fid, pid) == 0) {
        made_projectile = true;
        placed = true;
      }
      if (!placed) {
        // The registration is open since anim_begin, so it has to be cancelled before leaving.
        anim_cancel_registration();
        return -1;
      }
      projectile->flags |= made_projectile ? kObjectNoSave : 0;
      // Hidden until the frame of the shot, when the queued clearing of the flag reveals it;
      // otherwise it would hang in the air during the aiming.
      obj_hide(projectile, nullptr);
      obj_set_light(projectile, kProjectileLightRadius, projectile->light_intensity, nullptr);
      const int start = combat_adjacent_tile_toward(attacker, defender);
      obj_move_to_tile(projectile, start, attacker->elevation, nullptr);
      obj_set_rotation(projectile, tile_direction(attacker->tile, defender->tile), nullptr);
      anim_add_clear_flags(projectile, kObjectHidden, shot);
      add_weapon_sound(projectile, kWeaponSoundFlight, record, defender, 0);
      // A miss flies to the tile the record names, a hit to the defender's own tile.
      int impact = record->target_tile;
      if (hit) {
        impact = defender->tile;
        anim_add_move_straight_to_tile(projectile, impact, defender->elevation, kAnimStand, 0);
        // The projectile already stands one hex ahead, so a defender 5 hexes from the attacker on
        // a straight line gives a delay of 4. The impact sound or the reactions then wait for the
        // flight.
        delay = impact_delay(projectile, impact);
      } else {
        anim_add_move_straight_to_tile(projectile, impact, defender->elevation, kAnimStand, 0);
      }
      const bool explosive = thrown_explosive || damage_type == kDamageExplosion;
      // A fumbled throw does not go off: the weapon lands as it is, with only the impact sound.
      if (explosive && (record->attacker_flags & kCombatResultThrowFumble) == 0) {
        const int art = art_id(kArtMisc, blast_art(damage_type, anim == kAnimThrow), 0, 0, 0);
        if (!make_ring(blast, art, impact, defender->elevation)) {
          // The registration is cancelled first, because steps already queued refer to the
          // projectile that is about to be destroyed or handed back.
          anim_cancel_registration();
          if (made_projectile) obj_destroy(projectile, nullptr);
          if (thrown.item != nullptr) return_thrown(attacker, thrown);
          return -1;
        }
        blasts = true;
        if (thrown.item != nullptr) anim_add_change_fid(projectile, thrown.fid, -1);
        anim_add_change_fid(projectile, art, -1);
        add_weapon_sound(projectile, kWeaponSoundImpact, record, defender, 0);
        anim_add_animate_and_hide(projectile, kAnimStand, 0);
        for (int i = 0; i < blast.count; ++i) {
          // Only the first ring object carries a delay, 4 for plasma and 2 otherwise. The rest are
          // revealed with 0, so the ring opens together.
          const int first = damage_type == kDamagePlasma ? kRingDelayPlasma : kRingDelay;
          anim_add_clear_flags(blast.ring[i], kObjectHidden, i == 0 ? first : 0);
          anim_add_animate_and_hide(blast.ring[i], kAnimStand, 0);
        }
        // The queued blast already follows the flight, so the reactions need no further wait for
        // the distance.
        delay = 0;
      } else {
        // A made projectile disappears on impact. A thrown weapon stays visible, since it remains
        // lying where it fell.
        if (thrown.item == nullptr) anim_add_hide_always(projectile);
        add_weapon_sound(projectile, kWeaponSoundImpact, record, defender, delay);
      }
    }
  }

  combat_hit_reactions(record, anim, delay);
  if (is_critter(defender)) {
    if (!hit)
      combatai_msg(defender, record, kAiMsgMissed, -1);
    else if ((record->defender_flags & kCombatResultDead) == 0)
      combatai_msg(defender, record, kAiMsgHit, -1);
  }
  if (projectile != nullptr) {
    // Settles how the projectile is left. After a blast it is hidden; a thrown weapon that did not
    // go off gets its own art back in place of the flying one.
    if (blasts)
      anim_add_hide_always(projectile);
    else if (thrown.item != nullptr)
      anim_add_change_fid(projectile, thrown.fid, -1);
  }
  for (int i = 0; i < blast.count; ++i) anim_add_hide_always(blast.ring[i]);

  // An attacker that its own attack knocked out, knocked down or killed does not handle its weapon
  // again, as that would break its fall.
  if ((record->attacker_flags & kCombatResultDown) == 0) {
    if (anim == kAnimThrow) {
      // After a throw the hand may hold the next weapon put there by refill_hand, which is then
      // drawn. With nothing to show in the hand, the attacker goes back to standing without a
      // weapon.
      Object* held = item_in_hand_for_hit_mode(attacker, record->hit_mode);
      const int code = item_weapon_art_code(held);
      if (held != nullptr && code != 0)
        anim_add_take_out_weapon(attacker, code, -1);
      else
        anim_add_change_fid(attacker, standing_fid(attacker, 0), -1);
    } else {
      anim_add_animate(attacker, kAnimLowerWeapon, -1);
    }
  }

  // No step of the sequence will run, so what was made or moved for it is undone here.
  if (anim_end() == -1) {
    debug_printf("Something went wrong with a ranged attack sequence!\n");
    if (made_projectile) obj_destroy(projectile, nullptr);
    if (thrown.item != nullptr) return_thrown(attacker, thrown);
    destroy_ring(blast);
    return -1;
  }
  combat_extras_reaction_sequences(record);
  return 0;
}

// Adds the reactions of defender and attacker to the open sequence. A hit affects the defender,
// and the attacker too if it stands in its own blast. A miss affects only the attacker, and only
// after a critical or in its own blast.
void combat_hit_reactions(AttackRecord* record, int anim, int delay) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  // Queues one wake step for each struck critter. combat_extras_reaction_sequences uses the same
  // critter test, so the number of steps matches the sequences it tries to register.
  for (int i = 0; i < record->extras_count; ++i) {
    if (!is_critter(record->extras[i])) continue;
    anim_add_wake_slot(kAnimBeginReserved, delay);
    // The delay is spent once: the first wake step carries it, and the defender's reaction then
    // starts with 0. Without bystanders the defender keeps the full delay.
    delay = 0;
  }
  auto own_reaction = [&] {
    if (!is_critter(attacker)) return;
    // The attacker's own mishap counts as coming from the front and without knockback, and -1
    // takes the place of the flight delay.
    combat_critter_reaction(attacker, record->attacker_damage, record->attacker_flags,
                            record->weapon, 1, 0, attacker->rotation, anim, attacker, -1);
  };
  const bool in_own_blast = (record->attacker_flags & kCombatResultInOwnBlast) != 0;
  if ((record->attacker_flags & kCombatResultHit) != 0) {
    if (is_critter(defender)) {
      combat_critter_reaction(defender, record->defender_damage, record->defender_flags,
                              record->weapon, faces_attacker(defender, attacker),
                              record->defender_knockback, direction_from(attacker, defender), anim,
                              attacker, delay);
    }
    if (in_own_blast) own_reaction();
  } else if ((record->attacker_flags & kCombatResultCritical) != 0 || in_own_blast) {
    own_reaction();
  }
}

// Registers a separate sequence for each struck critter, with its own damage, flags and knockback
// from the record. Entries at one index belong together.
void combat_extras_reaction_sequences(AttackRecord* record) {
  Object* attacker = record->attacker;
  // An attack may come from an object that is no critter and has no attack animation, so standing
  // is passed on for it.
  const int anim =
      is_critter(attacker) ? item_attack_anim_for_mode(attacker, record->hit_mode) : kAnimStand;
  for (int i = 0; i < record->extras_count; ++i) {
    Object* extra = record->extras[i];
    if (!is_critter(extra)) continue;
    // A refused registration costs only this bystander its reaction; the others still get theirs.
    if (anim_begin(kAttackBeginFlags) == -1) continue;
    anim_set_uninterruptible(1);
    combat_critter_reaction(extra, record->extras_damage[i], record->extras_flags[i],
                            record->weapon, faces_attacker(extra, attacker),
                            record->extras_knockback[i], direction_from(attacker, extra), anim,
                            attacker, 0);
    anim_end();
  }
}

// Queues what one critter does when struck. The cases exclude each other and are tried from worst
// to mildest: death, being knocked out or down, burning, knockback, and a plain flinch. Weapon
// effects and, for a death, the final callback come after them.
void combat_critter_reaction(Object* critter, int damage, int flags, Object* weapon, int front,
                             int knockback, int direction, int anim, Object* attacker, int delay) {
  // Cleared here as well as tested in combat_anim_knockback, because the choice of case below
  // depends on the distance.
  if (critter_flag(critter, kCritterFlagNoKnockBack)) knockback = 0;
  const bool dies = (flags & kCombatResultDead) != 0;
  // A critter already lying down does not fall again. If it dies now, only the follow-up for its
  // present pose is queued, and the steps below are skipped.
  if (critter_is_prone(critter) != 0) {
    if (dies && critter_is_dead(critter) == 0)
      combat_anim_gore_follow_up(critter, art_fid_anim(critter->fid), delay);
    return;
  }
  int death = -1;
  if (dies) {
    death = death_anim_of(critter, damage, weapon, front, anim, attacker);
    if (death == kAnimDeathBurningRun && has_art(critter, kAnimDeathBurningRun)) {
      add_burning_run(critter, delay);
    } else if (knockback > 0 && is_fall(death)) {
      combat_anim_knockback(critter, &death, knockback, direction, delay);
      combat_anim_gore_follow_up(critter, death, -1);
    } else {
      add_critter_sound(critter, death, kSoundDeath, delay);
      // This may turn the fall round, so it has to run before the animation is queued. The changed
      // value is also what the final callback receives.
      combat_anim_fall_direction(critter, &death);
      anim_add_animate(critter, death, 0);
      if (is_fall(death)) combat_anim_gore_follow_up(critter, death, -1);
    }
  } else if ((flags & (kCombatResultKnockedOut | kCombatResultKnockedDown)) != 0) {
    int fall = front != 0 ? kAnimFallFromFront : kAnimFallFromBack;
    if (knockback > 0) {
      combat_anim_knockback(critter, &fall, knockback, direction, delay);
    } else {
      add_critter_sound(critter, fall, kSoundFall, delay);
      combat_anim_fall_direction(critter, &fall);
      anim_add_animate(critter, fall, 0);
    }
  } else if ((flags & kCombatResultBurning) != 0 && has_art(critter, kAnimDeathBurningRun)) {
    // A critter that burns but lives plays the burning animation in place and then returns to its
    // standing art with its weapon code.
    anim_add_animate(critter, kAnimDeathBurningRun, delay);
    anim_add_change_fid(critter, standing_fid(critter, art_fid_weapon(critter->fid)), -1);
  } else if (knockback > 0) {
    int fall = front != 0 ? kAnimFallFromFront : kAnimFallFromBack;
    combat_anim_knockback(critter, &fall, knockback, direction, delay);
    // The critter was thrown back but not knocked down, so it gets up again. combat_anim_knockback
    // may have changed the fall, and the rising animation must match the side it now lies on.
    anim_add_animate(critter,
                     fall == kAnimFallFromFront ? kAnimProneToStanding : kAnimBackToStanding, -1);
  } else {
    // The flinch from behind is used only if the critter has art for it; otherwise the front one
    // serves both sides.
    const int hurt = front == 0 && has_art(critter, kAnimHitBack) ? kAnimHitBack : kAnimHitFront;
    add_critter_sound(critter, hurt, 0, delay);
    anim_add_animate(critter, hurt, 0);
  }
  add_weapon_effects(critter, own_weapon(critter, attacker, weapon), flags);
  if (dies) {
    // The callback takes pointers only, so the animation number travels inside one and
    // combat_death_finish turns it back into an int.
    anim_add_callback_always(critter, reinterpret_cast<void*>(static_cast<intptr_t>(death)),
                             combat_death_finish, -1);
  }
}

// Picks a death by damage type, amount of damage, manner of attack and violence level. Two
// thresholds divide the damage: below small a plain fall, below big the plain table, and from big
// on the gory table.
int combat_death_anim(Object* attacker, Object* victim, Object* weapon, int damage, int anim,
                      int front) {
  int type = table_damage_type(item_weapon_damage_type(attacker, weapon));
  int big = kBigDamage;
  int small = kSmallDamage;
  if (weapon != nullptr && weapon->pid == kPidSearingWeapon) {
    big = kSearingBigDamage;
    small = kSearingSmallDamage;
    // Treated as a fire shot whatever the attack was. This has to come before the perk test, which
    // looks for fire damage.
    type = kDamageFire;
    anim = kAnimSingleShot;
  }
  if (attacker == obj_dude && type == kDamageFire && perk_level(obj_dude, kPerkBurnsAll) != 0) {
    big = 1;
    small = 1;
  }
  if (weapon != nullptr && item_weapon_perk(weapon) == kWeaponPerkGory) {
    // The thresholds are lowered to a third, so 45 and 15 become 15 and 5. This works on whatever
    // the rules above have set, so 15 and 5 become 5 and 1.
    big /= kGoryDivisor;
    small /= kGoryDivisor;
  }
  if (critter_flag(victim, kCritterFlagBlownApart))
    return combat_death_anim_allowed(victim, kDeathBlownApart, 2, front);
  const bool bloody = attacker == obj_dude && trait_is_selected(kTraitBloody) != 0;
  const int violence = combat_violence_level();
  // Blows and throws that do not explode count as close. They end in a fall unless the player has
  // the bloody trait and the violence level is 3.
  const bool close = (anim == kAnimPunch && type == kDamageNormal) || anim == kAnimKick ||
                     anim == kAnimThrust || anim == kAnimSwing ||
                     (anim == kAnimThrow && type != kDamageExplosion);
  int result;
  if (close) {
    result = violence == 3 && bloody ? kDeathBloodyClose : kAnimFallFromFront;
  } else if (anim == kAnimSingleShot && type == kDamageNormal) {
    result = violence == 3 && (bloody || damage >= big) ? kDeathBloodyClose : kAnimFallFromFront;
  } else if (violence <= 1 || (!bloody && damage < small)) {
    // At level 3 without the trait, explosion damage of 10 gives a fall, 30 the plain table and 50
    // the gory one. With the trait the amount of damage no longer matters.
    result = kAnimFallFromFront;
  } else if (violence <= 2 || (!bloody && damage < big)) {
    result = kPlainDeaths[type];
  } else {
    const int gory = kGoryDeaths[type];
    // Comparing the answer with the request shows whether the gory death is possible. If not, the
    // plain table is used instead of the fall that combat_death_anim_allowed would put in its
    // place.
    result = combat_death_anim_allowed(victim, gory, 3, front) == gory ? gory : kPlainDeaths[type];
  }
  if (front == 0 && result == kAnimFallFromFront) result = kAnimFallFromBack;
  // A minimum of 0 leaves mainly the art test: a death the victim has no art for becomes a fall.
  return combat_death_anim_allowed(victim, result, 0, front);
}

// Returns the wanted animation if the violence level and the critter's art permit it, and
// otherwise a fall. The front fall is the last resort and is returned without testing its art.
int combat_death_anim_allowed(Object* critter, int anim, int min_violence, int front) {
  if (combat_violence_level() >= min_violence && has_art(critter, anim)) return anim;
  if (front != 0) return kAnimFallFromFront;
  return has_art(critter, kAnimFallFromBack) ? kAnimFallFromBack : kAnimFallFromFront;
}

// Queues the lying pose that belongs to a fall. Nothing happens at violence level 0, after other
// deaths, or without art for the pose.
void combat_anim_gore_follow_up(Object* critter, int fall, int delay) {
  if (combat_violence_level() == 0 || !is_fall(fall)) return;
  const int lying = fall == kAnimFallFromFront ? kAnimLyingAfterFront : kAnimLyingAfterBack;
  if (has_art(critter, lying)) anim_add_animate(critter, lying, delay);
}

// Throws the critter back up to the given distance and returns the tile where it ends, or -1 if it
// cannot be knocked back. The fall is passed by pointer because missing art can change it, and
// callers go on with the result.
int combat_anim_knockback(Object* critter, int* fall, int distance, int direction, int delay) {
  if (critter_flag(critter, kCritterFlagNoKnockBack)) return -1;
  if (*fall == kAnimFallFromBack && !has_art(critter, kAnimFallFromBack))
    *fall = kAnimFallFromFront;
  int end = critter->tile;
  for (int i = 1; i <= distance; ++i) {
    const int tile = tile_in_direction(critter->tile, direction, i);
    // The slide ends at the last free hex: with a distance of 4 and the third hex blocked it
    // covers 2. A tile that no longer changes also ends it.
    if (tile == end || obj_blocking_at(critter, tile, critter->elevation) != nullptr) break;
    end = tile;
  }
  add_critter_sound(critter, *fall, kSoundFall, delay);
  // With no free hex at all the critter falls on the spot.
  if (end != critter->tile)
    anim_add_knockback(critter, end, critter->elevation, *fall, 0);
  else
    anim_add_animate(critter, *fall, 0);
  return end;
}

// Turns a fall round when there is no room for it. Two hexes must be free on the side where the
// body lands: ahead for a fall from behind, behind for a fall from the front.
void combat_anim_fall_direction(Object* critter, int* fall) {
  auto blocked = [critter](int direction) {
    for (int i = 1; i <= 2; ++i) {
      const int tile = tile_in_direction(critter->tile, direction, i);
      if (obj_blocking_at(critter, tile, critter->elevation) != nullptr) return true;
    }
    return false;
  };
  if (*fall == kAnimFallFromBack) {
    if (blocked(critter->rotation)) *fall = kAnimFallFromFront;
  } else if (*fall == kAnimFallFromFront) {
    // Three steps of six is the opposite direction, so a critter with rotation 4 is tested towards
    // 1.
    if (blocked((critter->rotation + 3) % kDirections)) *fall = kAnimFallFromBack;
  }
  // The art decides last: without art for the fall from behind the front one is used, even where
  // its side is blocked.
  if (*fall == kAnimFallFromBack && !has_art(critter, kAnimFallFromBack))
    *fall = kAnimFallFromFront;
}

// Runs at the end of a death and makes the critter a corpse that no longer blocks its hex, unless
// its prototype flag says that it does.
int combat_death_finish(void* first, void* anim_word) {
  Object* critter = static_cast<Object*>(first);
  const int anim = static_cast<int>(reinterpret_cast<intptr_t>(anim_word));
  if (critter == nullptr) return 0;
  Rect rect{};
  // Taken before the changes and widened by each of them, so the single redraw at the end covers
  // both the old and the new picture.
  obj_bound(critter, &rect);
  if (!critter_flag(critter, kCritterFlagCorpseBlocks)) {
    critter->flags |= kObjectNoBlock;
    Rect flat{};
    if ((critter->flags & kObjectFlat) == 0 && obj_toggle_flat(critter, &flat) == 0)
      rect_union(&rect, &flat, &rect);
  }
  Rect outline{};
  if (obj_disable_outline(critter, &outline) == 0) rect_union(&rect, &outline, &rect);
  // These two deaths scatter what the critter carried on its tile. Critters with one of the two
  // flags keep their belongings.
  if ((anim == kDeathElectrified || anim == kDeathBlownApart) &&
      !critter_flag(critter, kCritterFlagBlownApart) &&
      !critter_flag(critter, kCritterFlagKeepsWeapon)) {
    item_drop_all(critter, critter->tile);
  }
  tile_refresh_rect(&rect, critter->elevation);
  return 0;
}

// Callback for a fumble. A weapon that can no longer be taken out of the inventory is left alone,
// so it is destroyed only while its holder still had it.
int combat_anim_destroy_weapon(void* holder, void* weapon_object) {
  Object* critter = static_cast<Object*>(holder);
  Object* weapon = static_cast<Object*>(weapon_object);
  if (critter == nullptr || weapon == nullptr) return 0;
  if (item_remove(critter, weapon, 1) != 0) return 0;
  obj_destroy(weapon, nullptr);
  if (critter == obj_dude) intface_update_items(0, -1, -1);
  return 0;
}

// Shows the defender's reaction without an attack before it, as a sequence of its own. It returns
// -1 if the defender is no critter or the sequence cannot be opened, and otherwise what anim_end
// reports.
int combat_defender_reaction_sequence(AttackRecord* record, int anim, int delay) {
  if (record == nullptr || !is_critter(record->defender)) return -1;
  if (anim_begin(kAttackBeginFlags) == -1) return -1;
  anim_set_uninterruptible(1);
  Object* defender = record->defender;
  combat_critter_reaction(defender, record->defender_damage, record->defender_flags, record->weapon,
                          faces_attacker(defender, record->attacker), record->defender_knockback,
                          direction_from(record->attacker, defender), anim, record->attacker,
                          delay);
  return anim_end();
}

// Changes an object's art at once, outside any sequence, and redraws the area that obj_change_fid
// reports.
int throw_change_fid(Object* object, int fid) {
  if (object == nullptr) return -1;
  debug_printf("\n[throw_change_fid!]: %d", fid);
  Rect rect{};
  obj_change_fid(object, fid, &rect);
  tile_refresh_rect(&rect, object->elevation);
  return 0;
}
