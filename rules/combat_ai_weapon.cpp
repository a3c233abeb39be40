// The AI's weapons and items: weapon choice, hit modes, ammunition and reloading, armour,
// wanted drugs, fetching items from the ground, friendly-fire tests and item-use lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "files/message.h"
#include "files/textfmt.h"
#include "game/anim.h"
#include "game/game.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "sound/gsound.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/art.h"
#include "world/light.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

// Stands for a class missing from a preference row. It is larger than any index into a row, so an
// unranked side loses the final rank comparison in ai_better_weapon.
constexpr int kNoRank = 999;
constexpr int kClassRowLength = 5;
// Attack classes in order of preference, by best_weapon + 1 (unset first).
constexpr int kClassRows[kAiBestWeaponCount + 1][kClassRowLength] = {
    {4, 3, 2, 1, 0},  // unset
    {4, 3, 2, 1, 0},  // no_pref
    {2, 0, 0, 0, 0},  // melee
    {2, 4, 0, 0, 0},  // melee_over_ranged
    {4, 2, 0, 0, 0},  // ranged_over_melee
    {4, 0, 0, 0, 0},  // ranged
    {1, 0, 0, 0, 0},  // unarmed
    {1, 3, 0, 0, 0},  // unarmed_over_thrown
    {0, 0, 0, 0, 0},  // random
};
// This and the next constant are best_weapon values, so their rows in the table sit one further
// on: 7 is row 8 and 6 is row 7.
constexpr int kBestWeaponRandom = 7;
constexpr int kBestWeaponUnarmedOverThrown = 6;
// Two weapon scores that differ by this much or less count as equal, and another rule decides.
constexpr int kScoreMargin = 5;
constexpr int kPerkScoreFactor = 5;

constexpr int32_t kHealingDrugPids[] = {40, 144, 273};
constexpr int kBrightLight = 0xF333;
constexpr int kLongRangeHexes = 10;
constexpr int kCleverIntelligence = 6;
constexpr int kLoadsFromAfarRange = 3;
constexpr int kMaxHurtKillType = 4;
constexpr int kDrugSenseIntelligence = 3;
constexpr int kNearbyExtraHexes = 5;
constexpr int kBlastSenseIntelligence = 5;
constexpr int kArmourDamageTypes = 7;
constexpr int kAnimUseItem = 11;
constexpr int kAnimBeginFlags = 2;
constexpr int kSfxReload = 0;
constexpr int kCombatResultBothArms = kCombatResultCrippledLeftArm | kCombatResultCrippledRightArm;

// The to-hit floor of each secondary-attack caution (be_sure, be_careful, be_absolutely_sure).
constexpr int kAreaAttackAlways = 0;
constexpr int kAreaAttackSometimes = 1;
constexpr int kAreaAttackBeSure = 2;
constexpr int kAreaAttackBeCareful = 3;
constexpr int kAreaAttackBeAbsolutelySure = 4;
int careful_floor(int mode) {
  switch (mode) {
    case kAreaAttackBeSure:
      return 85;
    case kAreaAttackBeCareful:
      return 50;
    case kAreaAttackBeAbsolutelySure:
      return 95;
    default:
      return -1;
  }
}

// Picks the row for a packet. A null packet, or a best_weapon outside -1 to kAiBestWeaponCount -
// 1, gets the unset row, which keeps the index into the table in bounds.
const int* class_row(const AIPacket* packet) {
  const int best = packet != nullptr ? packet->best_weapon : -1;
  if (best < -1 || best >= kAiBestWeaponCount) return kClassRows[0];
  return kClassRows[best + 1];
}

// A rank is the column of the first match, so a lower rank is preferred. With ranged_over_melee,
// {4, 2, 0, 0, 0}, class 4 ranks 0, class 2 ranks 1 and class 3 gets kNoRank. Every row holds a 0
// somewhere, so class 0 finds a rank in every row.
int class_rank(const AIPacket* packet, int attack_class) {
  const int* row = class_row(packet);
  for (int i = 0; i < kClassRowLength; ++i) {
    if (row[i] == attack_class) return i;
  }
  return kNoRank;
}

// Reads the critter part of the object's data, so the caller must already know that the object is
// a critter.
CombatData& combat_of(Object* critter) { return critter->data.critter.combat; }

// Builds the art the critter would need to attack with this weapon in this mode. ai_can_use_weapon
// asks whether it exists and so rejects weapons the critter has no animation for.
int right_hand_mode_art(Object* critter, Object* weapon, int hit_mode) {
  return art_id(kArtCritters, art_fid_index(critter->fid), item_attack_anim(weapon, hit_mode),
                item_weapon_art_code(weapon), critter->rotation + 1);
}

// The item a fetch waits for; the destruction listener forgets it.
Object* fetching = nullptr;
// Set once registration succeeds, so the listener is added a single time and a failed attempt is
// repeated at the next fetch.
bool listener_added = false;
void forget_destroyed(Object* object) {
  if (object == fetching) fetching = nullptr;
}

// Takes a used-up box of ammunition out of the critter's inventory and destroys it.
void dispose_empty_ammo(Object* critter, Object* ammo) {
  // The box is destroyed only after it has left the inventory and has no owner; otherwise an
  // inventory would keep pointing at a destroyed object.
  if (item_remove(critter, ammo, 1) == 0 && ammo->owner == nullptr) obj_destroy(ammo, nullptr);
}

// The friendly-fire damage test: what is left of the maximum damage past the threshold, scaled by
// the resistance itself, would hurt.
bool would_hurt(Object* critter, int max_damage, int damage_type) {
  // The sums are done in 64 bits because the product of two large stats could overflow an int.
  const int64_t past =
      int64_t(max_damage) - stat_get_value(critter, kStatDamageThreshold + damage_type);
  const int64_t scaled = past * stat_get_value(critter, kStatDamageResistance + damage_type) / 100;
  return scaled > 0;
}

// A team-mate of the attacker whose hurt would count.
bool counts_as_friend(Object* critter, Object* attacker, Object* target) {
  // The critter test comes before the team and result reads, since a list of blast or burst
  // victims may also hold objects without combat data.
  return critter != nullptr && critter != attacker && critter != target &&
         critter_is_critter(critter) && combat_of(critter).team == combat_of(attacker).team &&
         critter_is_dead(critter) == 0 && combat_of(critter).who_hit_me != critter;
}

int area_attack_hurts_friends(Object* attacker, Object* weapon, int hit_mode, Object* target,
                              int* back_off, Object* friend_critter) {
  // Cleared before the early returns, so the caller can read it whatever the result.
  if (back_off != nullptr) *back_off = 0;
  if (attacker == nullptr || target == nullptr || attacker->pid == kAiCarefreeCritterPid) return 0;
  int radius = item_weapon_area_radius(weapon, hit_mode);
  int max_damage = 0;
  item_weapon_damage_range(weapon, nullptr, &max_damage);
  const int damage_type = item_weapon_damage_type(attacker, weapon);
  // The type is added to the threshold and resistance stats in would_hurt, so a value outside the
  // seven types must not get that far.
  if (damage_type < 0 || damage_type >= kArmourDamageTypes) return 0;

  if (radius >= 1) {
    const int intelligence = stat_get_value(attacker, kStatIntelligence);
    // Below intelligence 5 the attacker judges the blast too small, by one hex for each missing
    // point. At 3, a radius of 4 is taken as 2, and friends two or more hexes from the target go
    // unnoticed.
    if (intelligence < kBlastSenseIntelligence) {
      radius = std::max(0, radius - (kBlastSenseIntelligence - intelligence));
    }
    // The named friend counts by distance alone, while the loop below also asks whether the damage
    // would hurt.
    if (friend_critter != nullptr && obj_dist(friend_critter, target) < radius) {
      debug_printf("Friendly was in the way!");
      return 1;
    }
    for (int i = 0; i < combat_list_count(); ++i) {
      Object* critter = combat_list_entry(i);
      if (!counts_as_friend(critter, attacker, target)) continue;
      if (obj_dist(critter, target) < radius && would_hurt(critter, max_damage, damage_type)) {
        return 1;
      }
    }
    // The attacker standing in its own blast is reported in one of two ways. Without back_off the
    // result is 1. With it the result stays 0 and back_off gets the hexes to retreat: radius 3 at
    // distance 2 gives 2, which puts the attacker at 4, just outside.
    const int distance = obj_dist(attacker, target);
    if (distance > radius) return 0;
    if (back_off == nullptr) return 1;
    *back_off = radius - distance + 1;
    return 0;
  }

  const int anim = item_attack_anim(weapon, hit_mode);
  // Without a blast radius only bursts and flames are tested for bystanders, so other attacks end
  // here.
  if (anim != kAnimBurst && anim != kAnimFlame) return 0;
  // The burst is worked out on a local record, and its extras are then read as the bystanders the
  // rounds would reach.
  AttackRecord record;
  combat_attack_record_init(&record, attacker, target, hit_mode, kHitLocationTorso);
  record.weapon = weapon;
  int rounds_hit = 0;
  int rounds_fired = 0;
  combat_burst(&record,
               determine_to_hit(attacker, attacker->tile, target, kHitLocationTorso, hit_mode, 1),
               &rounds_hit, &rounds_fired, anim);
  for (int i = 0; i < record.extras_count; ++i) {
    Object* extra = record.extras[i];
    if (friend_critter != nullptr && extra == friend_critter) {
      debug_printf("Friendly was in the way!");
      return 1;
    }
    if (counts_as_friend(extra, attacker, target) && would_hurt(extra, max_damage, damage_type)) {
      return 1;
    }
  }
  return 0;
}

// One side of the weapon comparison.
struct WeaponSide {
  // Null stands for bare fists.
  Object* weapon;
  int score = 0;
  // Stays at kNoRank when friendly fire rules the weapon out or when fists cannot reach.
  int rank = kNoRank;
};

}  // namespace

int ai_is_healing_drug(Object* item) {
  if (item == nullptr) return 0;
  return std::find(std::begin(kHealingDrugPids), std::end(kHealingDrugPids), item->pid) !=
                 std::end(kHealingDrugPids)
             ? 1
             : 0;
}

int ai_prefers_attack_class(const AIPacket* packet, int attack_class) {
  return class_rank(packet, attack_class) != kNoRank ? 1 : 0;
}

// Turns a weapon down on the first failed test: arms, art, skill, then preferred class. One
// crippled arm rules out two-handed weapons, and two rule out every weapon.
int ai_can_use_weapon(Object* critter, Object* weapon, int hit_mode) {
  if (critter == nullptr || weapon == nullptr) return 0;
  const int32_t arms = combat_of(critter).results & kCombatResultBothArms;
  if (arms == kCombatResultBothArms) return 0;
  if (arms != 0 && item_weapon_is_two_handed(weapon) != 0) return 0;
  if (art_exists(right_hand_mode_art(critter, weapon, hit_mode)) == 0) return 0;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return 0;
  if (skill_level(critter, item_attack_skill(weapon, hit_mode)) < packet->min_to_hit) return 0;
  // This asks about the primary mode even when hit_mode is the secondary one; ai_pick_hit_mode
  // tests the secondary class itself.
  return ai_prefers_attack_class(packet, item_attack_class(weapon, kHitModeRightPrimary));
}

// Compares two weapons, either of which may be null for bare fists, and returns the winner. A null
// result can therefore mean that fists won or that neither side is usable.
Object* ai_better_weapon(Object* critter, Object* a, Object* b, Object* target) {
  if (critter == nullptr) return nullptr;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return nullptr;
  // The random preference is an even toss that skips the tests below: 51 to 100 picks b.
  if (packet->best_weapon == kBestWeaponRandom) return random_between(1, 100) > 50 ? b : a;

  AttackRecord record;
  combat_attack_record_init(&record, critter, target, kHitModeRightPrimary, kHitLocationTorso);
  WeaponSide sides[2] = {{a}, {b}};
  for (WeaponSide& side : sides) {
    int attack_class = -1;
    bool friendly_fire = false;
    if (Object* weapon = side.weapon; weapon != nullptr) {
      attack_class = item_attack_class(weapon, kHitModeRightPrimary);
      int min_damage = 0;
      int max_damage = 0;
      if (item_weapon_damage_range(weapon, &min_damage, &max_damage) == -1) return nullptr;
      // The score starts from half the spread of damage, so 10 to 30 gives 10. Two extra victims
      // in a blast triple that to 30, and a weapon perk multiplies it by 5 to 150.
      side.score = (max_damage - min_damage) / 2;
      if (item_weapon_area_radius(weapon, kHitModeRightPrimary) > 0 && target != nullptr) {
        // Each weapon's blast counts its own victims.
        record.weapon = weapon;
        record.extras_count = 0;
        compute_explosion_on_extras(&record, 0, item_weapon_area_damage(weapon), 1);
        side.score *= record.extras_count + 1;
      }
      if (item_weapon_perk(weapon) != -1) side.score *= kPerkScoreFactor;
      if (target != nullptr) {
        friendly_fire =
            combat_check_friendly_fire(critter, weapon, kHitModeRightPrimary, target, nullptr) != 0;
      }
      // A hidden weapon wins outright, whatever the other side is. When both are hidden, a is met
      // first.
      if (item_is_hidden(weapon) != 0) return weapon;
    } else if (target == nullptr ||
               obj_dist(critter, target) <= item_attack_range(critter, kHitModePunch)) {
      // Without a target, reach does not matter and fists get the unarmed class at once.
      attack_class = kAttackClassUnarmed;
    }
    // Fists that cannot reach the target have no rank.
    if (!friendly_fire && attack_class != -1) side.rank = class_rank(packet, attack_class);
  }

  const WeaponSide& sa = sides[0];
  const WeaponSide& sb = sides[1];
  // With equal ranks, two unusable sides give null. Otherwise scores more than 5 apart decide, and
  // closer ones go by cost, with a kept on a tie. Scores of 12 and 17 are settled by cost, 12 and
  // 18 by score.
  if (sa.rank == sb.rank) {
    if (sa.rank == kNoRank) return nullptr;
    if (std::abs(sa.score - sb.score) > kScoreMargin) return sa.score > sb.score ? a : b;
    return item_cost(b) > item_cost(a) ? b : a;
  }
  // Once the ranks differ, a flare yields to the other weapon even if its own class is preferred.
  // Against fists it is judged by the rules below.
  if (a != nullptr && a->pid == kAiPidFlare && b != nullptr) return b;
  if (b != nullptr && b->pid == kAiPidFlare && a != nullptr) return a;
  // The random preference has already returned, so this serves the unset and unarmed_over_thrown
  // ones: a clear lead in score outweighs the order of classes.
  if ((packet->best_weapon == -1 || packet->best_weapon >= kBestWeaponUnarmedOverThrown) &&
      std::abs(sa.score - sb.score) > kScoreMargin) {
    return sa.score >= sb.score ? a : b;
  }
  return sa.rank > sb.rank ? b : a;
}

// Runs through the carried weapons and keeps the winner of each comparison. The first is measured
// against null, that is fists, so null comes back both when nothing is usable and when fists are
// preferred. The weapon in the right hand is left out, so the result is something to switch to.
Object* ai_best_inventory_weapon(Object* critter, int check_ap, Object* target) {
  if (critter == nullptr || !critter_is_critter(critter)) return nullptr;
  const int body = critter_body_type(critter);
  if (body != kBodyTypeBiped && body != kBodyTypeRobotic && critter->pid != kAiArmedBeastPid) {
    return nullptr;
  }
  Object* held = inven_item_in_right_hand(critter);
  Object* best = nullptr;
  // The search cursor, which inven_find_type moves on; -1 starts at the beginning.
  int position = -1;
  while (Object* weapon = inven_find_type(critter, kItemTypeWeapon, &position)) {
    if (weapon == held) continue;
    // With check_ap set, weapons whose primary attack costs more than the remaining action points
    // are passed over.
    if (check_ap != 0 && item_weapon_ap_primary(weapon) > combat_of(critter).ap) continue;
    if (ai_can_use_weapon(critter, weapon, kHitModeRightPrimary) == 0) continue;
    // A gun counts only if it is loaded or ai_find_ammo can feed it.
    if (item_attack_class(weapon, kHitModeRightPrimary) == kAttackClassGun &&
        item_ammo_count(weapon) <= 0 && ai_find_ammo(critter, weapon, nullptr) == 0) {
      continue;
    }
    best = ai_better_weapon(critter, best, weapon, target);
  }
  return best;
}

// Decides between the two modes of a weapon. Punch is the answer for a missing weapon or an item
// that is none; otherwise the primary mode is the fallback when the secondary fails a test.
int ai_pick_hit_mode(Object* critter, Object* weapon, Object* target) {
  if (critter == nullptr || weapon == nullptr || item_get_type(weapon) != kItemTypeWeapon) {
    return kHitModePunch;
  }
  const int secondary = item_attack_class(weapon, kHitModeRightSecondary);
  if (secondary == kAttackClassNone) return kHitModeRightPrimary;
  const AIPacket* packet = ai_packet_of(critter);
  if (packet == nullptr) return kHitModePunch;
  if (ai_can_use_weapon(critter, weapon, kHitModeRightSecondary) == 0) return kHitModeRightPrimary;

  bool wanted = false;
  const int mode = packet->area_attack_mode;
  // With no mode set, a critter of intelligence 6 or more keeps to the primary attack at 10 hexes
  // or beyond. Otherwise the secondary has one chance in secondary_freq, so a value of 4 gives 25
  // per cent.
  if (mode == -1) {
    const bool far = target != nullptr && obj_dist(critter, target) >= kLongRangeHexes;
    wanted = !(stat_get_value(critter, kStatIntelligence) >= kCleverIntelligence && far) &&
             random_between(1, packet->secondary_freq) == 1;
  } else if (mode == kAreaAttackAlways) {
    wanted = true;
  } else if (mode == kAreaAttackSometimes) {
    wanted = random_between(1, packet->secondary_freq) == 1;
  } else if (careful_floor(mode) != -1 && target != nullptr) {
    // The cautious modes need both the to-hit floor and no friend in the way: under be_sure 84 is
    // refused and 85 accepted. Without a target this branch is not entered and the primary mode
    // stays.
    wanted =
        combat_to_hit(critter, target, kHitLocationTorso, kHitModeRightSecondary) >=
            careful_floor(mode) &&
        combat_check_friendly_fire(critter, weapon, kHitModeRightSecondary, target, nullptr) == 0;
  }
  if (wanted && ai_prefers_attack_class(packet, secondary) == 0) wanted = false;
  if (!wanted) return kHitModeRightPrimary;
  if (secondary != kAttackClassThrown) return kHitModeRightSecondary;
  // Throwing the weapon itself: only with another to fall back on, or without the wit to care.
  if (ai_best_inventory_weapon(critter, 0, target) != nullptr ||
      stat_roll(critter, kStatIntelligence, 0, nullptr) <= 1) {
    return kHitModeRightSecondary;
  }
  return kHitModeRightPrimary;
}

// Tells whether the critter can feed the weapon and, if asked, hands back the first box that fits.
// A result of 1 does not promise a box: the solar weapon needs only enough ambient light and
// leaves the pointer null.
int ai_find_ammo(Object* critter, Object* weapon, Object** ammo) {
  if (ammo != nullptr) *ammo = nullptr;
  if (critter == nullptr || weapon == nullptr) return 0;
  if (weapon->pid == kPidSolarWeapon) return light_get_ambient() > kBrightLight ? 1 : 0;
  int position = -1;
  while (Object* item = inven_find_type(critter, kItemTypeAmmo, &position)) {
    if (item_weapon_can_load(weapon, item) == 1) {
      if (ammo != nullptr) *ammo = item;
      return 1;
    }
    if (item_weapon_art_code(weapon) == 0 ||
        item_attack_range(critter, kHitModeRightPrimary) < kLoadsFromAfarRange) {
      inven_unwield_animated(critter, 1);
    }
  }
  return 0;
}

// Tops up the weapon in the right hand. Nothing happens when the hand is empty, the weapon is full
// or the load fails. Sound and message are for party members alone.
void ai_reload_wielded_weapon(Object* critter, int announce) {
  Object* weapon = inven_item_in_right_hand(critter);
  if (weapon == nullptr) return;
  if (item_ammo_count(weapon) >= item_ammo_capacity(weapon)) return;
  Object* ammo = nullptr;
  if (ai_find_ammo(critter, weapon, &ammo) == 0) return;
  // A result of -1 is a failed load, and 0 means the box is used up and has to leave the
  // inventory. The null test below covers the weapon that loads from light and has no box.
  const int left = item_weapon_load(weapon, ammo);
  if (left == -1) return;
  if (left == 0 && ammo != nullptr) dispose_empty_ammo(critter, ammo);
  if (partyMemberIsInParty(critter) == 0) return;
  const char* sound =
      gsound_build_weapon_sfx_name(kSfxReload, weapon, kHitModeRightPrimary, nullptr);
  if (sound != nullptr) gsound_play_sfx_file_volume(sound, gsound_compute_relative_volume(critter));
  if (announce != 0) ai_show_item_use(critter, weapon, 5002);
}

// Looks for a weapon in the inventory, then on the ground, and falls back on fists. It returns 0
// when the critter has the action points to attack with the outcome, and -1 when it has not or
// when a fetch brought nothing. Both outputs are optional and are filled on each path that has a
// critter.
int ai_switch_weapons(Object* critter, int* hit_mode, Object** weapon, Object* target) {
  Object* chosen = nullptr;
  int mode = kHitModePunch;
  if (critter == nullptr) return -1;
  chosen = ai_best_inventory_weapon(critter, 1, target);
  if (chosen != nullptr) {
    mode = ai_pick_hit_mode(critter, chosen, target);
  } else {
    Object* lying = ai_find_nearby_item(critter, kItemTypeWeapon);
    // Finding no weapon anywhere still allows an attack: punch with a null weapon, judged by the
    // cost of a punch.
    if (lying == nullptr) {
      if (hit_mode != nullptr) *hit_mode = mode;
      if (weapon != nullptr) *weapon = nullptr;
      return item_attack_ap_cost(critter, kHitModePunch, 0) <= combat_of(critter).ap ? 0 : -1;
    }
    // The fetch may end without the item being carried. The outputs are then punch and null, and
    // the result is -1.
    chosen = ai_fetch_item(critter, lying);
    if (chosen != nullptr) mode = ai_pick_hit_mode(critter, chosen, target);
  }
  if (hit_mode != nullptr) *hit_mode = mode;
  if (weapon != nullptr) *weapon = chosen;
  if (chosen == nullptr) return -1;
  inven_wield_animated(critter, chosen, 1);
  // The wield is left to finish before the cost of the attack is worked out.
  combat_wait_for_animations();
  return item_attack_ap_cost(critter, mode, 0) <= combat_of(critter).ap ? 0 : -1;
}

// Returns an armour that beats the worn one, or null when none does, so a change is suggested only
// for a gain. It serves party members with biped bodies.
Object* ai_best_inventory_armour(Object* critter) {
  if (critter == nullptr || partyMemberIsInParty(critter) == 0 ||
      critter_body_type(critter) != kBodyTypeBiped) {
    return nullptr;
  }
  // Reduces an armour to one number: item_armour_ac plus item_armour_dr and item_armour_dt for
  // each of the seven damage types. Values of 10, 20 and 2 throughout give 10 + 7 * 22 = 164.
  auto score = [](Object* armour) {
    int64_t total = item_armour_ac(armour);
    for (int t = 0; t < kArmourDamageTypes; ++t) {
      total += int64_t(item_armour_dr(armour, t)) + item_armour_dt(armour, t);
    }
    return total;
  };
  Object* worn = inven_worn_armor(critter);
  int64_t best_score = worn != nullptr ? score(worn) : 0;
  Object* best = nullptr;
  int position = -1;
  while (Object* armour = inven_find_type(critter, kItemTypeArmor, &position)) {
    if (armour == worn) continue;
    const int64_t s = score(armour);
    // A strictly higher score is needed, so a tie keeps the worn or earlier armour, and with
    // nothing worn an armour scoring 0 is passed over.
    if (s > best_score) {
      best_score = s;
      best = armour;
    }
  }
  return best;
}

// The packet's own wish list comes first and holds for any body type. Healing drugs are the second
// chance, for bipeds of kill type 0 to 4 with intelligence of at least 3.
int ai_wants_drug(Object* critter, Object* item) {
  if (critter == nullptr || item == nullptr) return 0;
  const AIPacket* packet = ai_packet_of(critter);
  // A packet whose number is not the critter's own counts as no packet, so its wishes are not
  // followed.
  if (packet == nullptr || packet->packet_num != combat_of(critter).ai_packet) return 0;
  for (int pid : packet->chem_primary_desire) {
    if (pid == item->pid) return 1;
  }
  const int kill_type = critter_kill_type(critter);
  return critter_body_type(critter) == kBodyTypeBiped && kill_type >= 0 &&
                 kill_type <= kMaxHurtKillType &&
                 stat_get_value(critter, kStatIntelligence) >= kDrugSenseIntelligence &&
                 ai_is_healing_drug(item) != 0
             ? 1
             : 0;
}

namespace {

// The items of obj_create_list for the critter's elevation that lie within
// `reach` of the critter, in that list's order (hex by hex, each hex's list
// in order), then nearest first, equal distances keeping that order.
std::vector<Object*> items_within(Object* critter, int reach) {
  std::vector<std::pair<int, Object*>> near;
  auto take = [&](Object* item) {
    const int dist = obj_dist(critter, item);
    if (dist <= reach) near.emplace_back(dist, item);
  };
  // A walk of the hex distance moves at most one row and one column a step
  // unless it passes a side of the grid, which it cannot reach within `span`
  // steps from farther away: the hexes in reach then lie in the box of
  // `span` rows and columns round the critter's (obj_dist is one less for
  // each multi-hex object). Nearer a side every item is measured.
  const int span = reach + 2;
  const int tile = critter->tile;
  const int column = tile % kHexGridWidth;
  const int elevation = critter->elevation;
  // The box search needs full rows on both sides of the critter. This test makes sure of that, so
  // below only the rows need clamping. For a reach of 10 the span is 12, and the column must lie
  // between 13 and the grid width less 14.
  if (tile < 0 || tile >= kHexGridSize || span >= kHexGridWidth / 2 || column < span + 1 ||
      column > kHexGridWidth - 2 - span) {
    Object** list = nullptr;
    const int count = obj_create_list(-1, elevation, kArtItems, &list);
    for (int i = 0; i < count; ++i) take(list[i]);
    if (count > 0) obj_delete_list(list);
  } else if (art_type_is_hidden(kArtItems) == 0) {
    const int row = tile / kHexGridWidth;
    const uint64_t* occupied = obj_occupied_hexes();
    // Hexes are visited in rising order, because that is the order items at equal distance have to
    // keep.
    for (int r = std::max(0, row - span); r <= std::min(kHexGridHeight - 1, row + span); ++r) {
      for (int t = r * kHexGridWidth + column - span; t <= r * kHexGridWidth + column + span; ++t) {
        // The map holds one bit per hex, 64 to a word: hex 130 is bit 2 of word 2. An empty hex is
        // skipped without touching its object list.
        if ((occupied[t >> 6] >> (t & 63) & 1) == 0) continue;
        for (ObjectListNode* node = obj_tile_list(t); node != nullptr; node = node->next) {
          Object* o = node->object;
          if ((o->flags & kObjectHidden) == 0 && o->elevation == elevation &&
              art_fid_type(o->fid) == kArtItems) {
            take(o);
          }
        }
      }
    }
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Object*> items;
  for (const auto& each : near) items.push_back(each.second);
  return items;
}

}  // namespace

// Looks as far as perception plus 5, so 11 hexes at perception 6. Candidates arrive nearest first,
// so the first wanted one is the nearest.
Object* ai_find_nearby_item(Object* critter, int item_type) {
  if (critter == nullptr || critter_body_type(critter) != kBodyTypeBiped) return nullptr;
  const int reach = stat_get_value(critter, kStatPerception) + kNearbyExtraHexes;
  for (Object* item : items_within(critter, reach)) {
    if (item_get_type(item) != item_type) continue;
    bool wanted = false;
    switch (item_type) {
      // Drugs and miscellaneous items share one test. A type without a case here is never wanted,
      // and the search then ends in null.
      case kItemTypeDrug:
      case kItemTypeMisc:
        wanted = ai_wants_drug(critter, item) != 0;
        break;
      case kItemTypeWeapon:
        wanted = ai_can_use_weapon(critter, item, kHitModeRightPrimary) != 0;
        break;
      case kItemTypeAmmo:
        // Ammunition is judged against what the right hand holds now, not against other carried
        // weapons.
        wanted = item_weapon_can_load(inven_item_in_right_hand(critter), item) == 1;
        break;
      default:
        break;
    }
    if (wanted) return item;
  }
  return nullptr;
}

// Sends the critter to pick up the item, waits for the animations and returns the item if it is
// then carried. If the item is still lying there, it is recorded as the critter's fetch item.
Object* ai_fetch_item(Object* critter, Object* item) {
  if (critter == nullptr || item == nullptr) return nullptr;
  if (!listener_added && obj_add_destroy_listener(forget_destroyed) == 0) listener_added = true;
  // Saved beforehand, because the object may be destroyed during the pick-up and could not be read
  // afterwards.
  const int id = item->id;
  if (action_pick_up_object(critter, item) == -1) return nullptr;
  // From here the listener can clear the pointer during the wait. One pointer serves all critters,
  // so one fetch is followed at a time.
  fetching = item;
  combat_wait_for_animations();
  Object* found = inven_find_id(critter, id);
  // A picked-up item may have joined a stack and gone; one that went is not waited for.
  const bool done = found != nullptr || fetching == nullptr || fetching->owner != nullptr;
  fetching = nullptr;
  // The item is passed on only while the pointer was still set and the item had no owner, so a
  // destroyed object is not recorded.
  combat_ai_info_set_fetch_item(critter, done ? nullptr : item);
  return found;
}

// Plays the use animation and prints a line on the monitor. A failed animation does not stop the
// message, and a message of -1 asks for the animation alone.
void ai_show_item_use(Object* critter, Object* item, int message) {
  if (critter == nullptr) return;
  if (anim_begin(kAnimBeginFlags) != -1) {
    anim_add_animate(critter, kAnimUseItem, 0);
    // In combat the turn waits for the animation; outside it the animation runs on by itself.
    if (anim_end() == 0 && isInCombat() != 0) combat_wait_for_animations();
  }
  if (message == -1) return;
  MessageListItem entry{};
  entry.num = message;
  if (message_search(&game_misc_messages, &entry) != 1) return;
  const std::string line =
      item != nullptr
          ? text_format("%s %s %s.", {text_arg(critter_name(critter)), text_arg(entry.text),
                                      text_arg(item_name(item))})
          : text_format("%s %s.", {text_arg(critter_name(critter)), text_arg(entry.text)});
  monitor_print(line.c_str());
}

// The attacker's own danger is told through back_off when that is given, so a caller that passes
// it has to look there as well as at the result.
int combat_check_friendly_fire(Object* attacker, Object* weapon, int hit_mode, Object* target,
                               int* back_off) {
  return area_attack_hurts_friends(attacker, weapon, hit_mode, target, back_off, nullptr);
}

// Asks about the primary mode and passes no back_off, so 1 can also mean that another team-mate or
// the attacker itself stands in the blast.
int combat_check_friend_in_fire(Object* attacker, Object* target, Object* friend_critter,
                                Object* weapon) {
  return area_attack_hurts_friends(attacker, weapon, kHitModeRightPrimary, target, nullptr,
                                   friend_critter);
}
