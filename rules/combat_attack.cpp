// Attack resolution: the chance to hit, the roll, bursts and flames along their lines, stray
// shots and where misses land, damage with knockback, blasts, lines of fire and deaths. Nothing
// is applied here: the filled record goes to the animations and, when they end, to the results.
#include <algorithm>
#include <cstdint>

#include "files/config.h"
#include "game/anim.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/combat.h"
#include "rules/combat_anim.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

// The attack in progress. combat_attack fills it and hands it to the animations, so it has to stay
// untouched until their results are applied; forget_destroyed clears objects that vanish
// meanwhile.
AttackRecord combat_main_attack = {};
// Bits of what is still owed for the main attack. combat_attack sets both before sequencing and
// puts back 0 when no sequence could be registered.
int combat_attack_due = 0;

namespace {

// The player's perks and traits the attacks know.
constexpr int kPerkRangedDamage = 4;   // +2 a round per rank for guns
constexpr int kPerkKeenSight = 14;     // -2 hexes per rank
constexpr int kPerkSureStrike = 23;    // melee and unarmed hits are critical
constexpr int kPerkLuckyAim = 24;      // gun hits may be critical by luck
constexpr int kPerkSilentStrike = 25;  // double damage from behind while sneaking
constexpr int kPerkAnatomy = 97;       // +5 damage
constexpr int kPerkFireLover = 101;    // +5 fire damage
constexpr int kPerkFirmStance = 104;   // knockback halved or none
constexpr int kPerkSureGrip = 106;     // strength counts 3 more
constexpr int kPerkBadLuck = 118;      // half of all misses are critical failures
constexpr int kTraitOneHand = 3;       // -40 two-handed, +20 one-handed
constexpr int kTraitLightTouch = 4;    // +30 resistance of the victims
constexpr int kTraitBadLuck = 9;       // as perk 118
// Kill types that perk 97 does not reach.
constexpr int kAnatomyExemptKillTypes[] = {10, 16};

// Shot lines test a hex every cell width, and shoot-through objects do not stop them.
constexpr int kShotLineStride = 32;
// Hexes of a burst's side lines' pivot from the attacker.
constexpr int kBurstPivotHexes = 3;
// A lit target from this light up: no penalty; the bands below it.
constexpr int kLightBands[3][2] = {{0x6666, -40}, {0x9999, -25}, {0xCCCC, -10}};
constexpr int kToHitCap = 95;
constexpr int kScopeAllowance = 8;

// The chance of special unarmed hits to be critical, by hit mode; 0 none.
constexpr int kSpecialCriticalChance[kHitModeCount] = {0,  0,  0,  0,  0, 0, 0, 0, 0,  5,
                                                       15, 10, 20, 40, 0, 0, 5, 0, 10, 50};

// One shared work record for the damage of extras. damage_of_extra overwrites it, so its results
// must be copied out before the next victim is computed.
AttackRecord scratch_attack = {};
// The pointer is kept, not a copy: the record must outlive its use here or be replaced by null,
// which falls back to the current combat's own.
const CombatStartInfo* start_record_override = nullptr;

// The start record while it is current.
const CombatStartInfo* current_start_record() {
  return start_record_override != nullptr ? start_record_override : combat_start_info_current();
}

// Also the null test for many callers. Critter data is read after this check, because other object
// types keep different data there.
bool is_critter(const Object* object) {
  return object != nullptr && art_fid_type(object->fid) == kArtCritters;
}

int32_t proto_critter_flags(Object* critter) {
  CritterProtoData* data = critter_proto_data(critter);
  return data != nullptr ? data->flags : 0;
}

// A target may be scenery or null; both give no flags instead of reading data that is not a
// critter's.
int32_t results_of(Object* critter) {
  return is_critter(critter) ? critter->data.critter.combat.results : 0;
}

// Without a player or a critter the answer is false, so the difficulty setting then adjusts the
// attack as it does an opponent's.
bool on_player_team(Object* critter) {
  return critter != nullptr && obj_dude != nullptr &&
         critter->data.critter.combat.team == obj_dude->data.critter.combat.team;
}

bool player_has(int perk) { return perk_level(obj_dude, perk) > 0; }

int combat_difficulty() {
  // 1 is the neutral setting, used when the key cannot be read: to-hit and damage stay unadjusted.
  // 0 and 2 shift them down and up.
  int value = 1;
  if (!config_get_value(&game_config, "preferences", "combat_difficulty", &value)) value = 1;
  return value;
}

bool is_unarmed_mode(int hit_mode) {
  return hit_mode == kHitModePunch || hit_mode == kHitModeKick ||
         (hit_mode >= kHitModeFirstSpecial && hit_mode < kHitModeCount);
}

bool is_ranged_class(int attack_class) {
  return attack_class == kAttackClassGun || attack_class == kAttackClassThrown;
}

// Both conditions matter: such a throw scatters around the target when it misses, and its blast
// takes the grenade radius instead of the rocket radius.
bool is_thrown_explosive(int anim, int damage_type) {
  return anim == kAnimThrow && (damage_type == kDamageExplosion || damage_type == kDamagePlasma ||
                                damage_type == kDamagePulse);
}

// The damage type of an attack; one outside the table counts as normal.
int attack_damage_type(AttackRecord* record) {
  const int type = item_weapon_damage_type(record->attacker, record->weapon);
  // The type is added to the base of the threshold and resistance stats, so a value outside the
  // table would read an unrelated stat.
  if (type < 0 || type >= kDamageTypeCount) {
    debug_printf("\nError: damage type %d of an attack counts as normal", type);
    return kDamageNormal;
  }
  return type;
}

// A walk along a shot line: the objects that stop a shot, one after another. Each is met once;
// one met again beside the line (a large critter) is stepped past.
struct LineWalk {
  Object* mover;  // whose elevation the line is on; it is never met
  // Moves forward as the walk goes on, while `end` stays fixed.
  int from;
  int end;
  // The object last met; the next search starts with it and treats meeting it again as a free
  // line.
  Object* skip;
  Object* seen[kAnimLineMax];
  int seen_count;
  // Counts searches over the whole walk, not for one call, so repeated meetings with the same
  // object cannot loop forever.
  int steps;
};

LineWalk line_walk(Object* mover, int from, int end) {
  LineWalk walk{};
  walk.mover = mover;
  walk.from = from;
  walk.end = end;
  // The mover takes the first entry, so a line starting on its own hex does not report it as an
  // obstacle.
  walk.seen[walk.seen_count++] = mover;
  return walk;
}

// Returns the next new object on the line, or null at its end. After handling a result the caller
// must use line_continue; otherwise the same object is found again and stepped past one hex at a
// time.
Object* line_next(LineWalk& walk) {
  while (walk.steps++ < kAnimLineMax && walk.mover != nullptr) {
    Object* found = walk.skip;
    anim_make_straight_path_ex(walk.mover, walk.from, walk.end, nullptr, &found, kShotLineStride,
                               obj_shot_blocking_at);
    // `found` goes in as the object to pass over and comes back as the blocker. Null or unchanged
    // means nothing new stops the line.
    if (found == nullptr || found == walk.skip) return nullptr;
    if (std::find(walk.seen, walk.seen + walk.seen_count, found) != walk.seen + walk.seen_count) {
      // At the end tile there is no further hex to step to, so a repeated object there finishes
      // the walk.
      if (walk.from == walk.end) return nullptr;
      walk.from = tile_along_line(walk.from, walk.end, 1);
      walk.skip = found;
      continue;
    }
    // When the list is full the object is still returned, just not remembered; the step limit
    // bounds the walk in that case.
    if (walk.seen_count < kAnimLineMax) walk.seen[walk.seen_count++] = found;
    return found;
  }
  return nullptr;
}

// Goes on from an object met on the line, from the given tile.
void line_continue(LineWalk& walk, Object* from_object, int tile) {
  walk.from = tile;
  walk.skip = from_object;
}

void forget_in(AttackRecord& record, Object* object) {
  if (record.attacker == object) record.attacker = nullptr;
  if (record.weapon == object) record.weapon = nullptr;
  if (record.defender == object) record.defender = nullptr;
  if (record.aimed_defender == object) record.aimed_defender = nullptr;
  // Closes the gaps in place and keeps the order: with A, B, C and B destroyed, C moves to index 1
  // and the count becomes 2. The five extras arrays are parallel and must move together.
  int kept = 0;
  for (int i = 0; i < record.extras_count && i < kAttackExtrasMax; ++i) {
    if (record.extras[i] == object) continue;
    record.extras[kept] = record.extras[i];
    record.extras_hit_location[kept] = record.extras_hit_location[i];
    record.extras_damage[kept] = record.extras_damage[i];
    record.extras_flags[kept] = record.extras_flags[i];
    record.extras_knockback[kept] = record.extras_knockback[i];
    ++kept;
  }
  record.extras_count = kept;
}

// The attacker and defender of the attack being started: a sequence that ends at once applies
// the results there and then, and their scripts may destroy either.
Object* starting_attacker = nullptr;
Object* starting_defender = nullptr;

// Called for a destroyed object. It clears the two static records and the pointers combat_attack
// holds across the start of a sequence; a record kept elsewhere needs combat_attack_record_forget.
void forget_destroyed(Object* object) {
  if (starting_attacker == object) starting_attacker = nullptr;
  if (starting_defender == object) starting_defender = nullptr;
  forget_in(combat_main_attack, object);
  forget_in(scratch_attack, object);
}

int extra_index(AttackRecord* record, Object* object) {
  for (int i = 0; i < record->extras_count; ++i) {
    if (record->extras[i] == object) return i;
  }
  return -1;
}

// The damage, flags and knockback of one victim, as a hit of `rounds` in a record of its own.
void damage_of_extra(AttackRecord* record, Object* victim, int rounds) {
  // Starts from a blank record so that flags and damage of the main attack do not leak into the
  // extra's. The weapon is looked up again from the attacker and hit mode.
  combat_attack_record_init(&scratch_attack, record->attacker, victim, record->hit_mode,
                            kHitLocationTorso);
  // Without the hit flag compute_damage would take the attacker as the victim.
  scratch_attack.attacker_flags |= kCombatResultHit;
  compute_damage(&scratch_attack, rounds, 2);
}

// A new extra at the torso with the scratch record's results (or none).
void add_extra(AttackRecord* record, Object* victim, bool with_damage) {
  // There is no bounds check here. burst_line and compute_explosion_on_extras test
  // kAttackExtrasMax before they get this far.
  const int i = record->extras_count++;
  record->extras[i] = victim;
  record->extras_hit_location[i] = kHitLocationTorso;
  record->extras_damage[i] = with_damage ? scratch_attack.defender_damage : 0;
  record->extras_flags[i] = with_damage ? scratch_attack.defender_flags : 0;
  record->extras_knockback[i] = with_damage ? scratch_attack.defender_knockback : 0;
}

// The rounds of one line of a burst or flame that hit critters on it; those on the defender
// are the result (always 0 for flames).
int burst_line(AttackRecord* record, int end_tile, int rounds, int anim) {
  Object* attacker = record->attacker;
  const bool flame = anim == kAnimFlame;
  int on_defender = 0;
  LineWalk walk = line_walk(attacker, attacker->tile, end_tile);
  // Flames ignore the round count and pass through critters until something solid, the end of the
  // line or a full extras list stops them.
  while ((flame || rounds > 0) && record->extras_count < kAttackExtrasMax) {
    Object* current = line_next(walk);
    if (current == nullptr || !is_critter(current)) break;
    const int chance =
        determine_to_hit(attacker, attacker->tile, current, kHitLocationTorso, record->hit_mode, 1);
    int left = flame ? 1 : rounds;
    int hits = 0;
    // Rounds strike this critter until the first miss, and the rest fly on. With 5 rounds and a
    // chance of 60, rolls of 20, 55 and 71 give 2 hits and leave 3 rounds for whoever stands
    // behind.
    while (left > 0 && random_between(1, 100) <= chance) {
      ++hits;
      --left;
    }
    if (!flame) rounds -= hits;
    if (hits > 0) {
      if (current == record->defender) {
        // Hits on the defender are just counted. compute_attack rolls their damage in one go from
        // the total, so adding damage here would count it twice.
        if (!flame) on_defender += hits;
      } else {
        const int i = extra_index(record, current);
        // The centre and side lines can catch the same critter. The first line makes it an extra
        // and later ones add to that entry, except for flames, which burn an extra once.
        if (i == -1) {
          damage_of_extra(record, current, hits);
          add_extra(record, current, true);
        } else if (!flame) {
          damage_of_extra(record, current, hits);
          // The sum is taken in 64 bits and clamped, so repeated large hits cannot overflow the
          // field.
          record->extras_damage[i] =
              stat_clamp_int(int64_t(record->extras_damage[i]) + scratch_attack.defender_damage);
          record->extras_knockback[i] = stat_clamp_int(int64_t(record->extras_knockback[i]) +
                                                       scratch_attack.defender_knockback);
          record->extras_flags[i] |= scratch_attack.defender_flags;
        }
      }
    }
    line_continue(walk, current, current->tile);
  }
  return on_defender;
}

// The victim of a blast on a ring tile: damaged, noted as an extra, or passed.
void blast_visit(AttackRecord* record, Object* center, int center_tile, int tile, int elevation,
                 bool no_damage) {
  Object* victim = obj_blocking_at(center, tile, elevation);
  if (!is_critter(victim) || critter_is_dead(victim) != 0 ||
      (victim->flags & kObjectShootThru) != 0) {
    return;
  }
  // Traced from the victim back to the centre: an object that is no critter shields it, while
  // critters standing between do not. The centre object is passed over as the target.
  if (combat_line_of_fire_blocked(victim, victim->tile, center_tile, center, nullptr) != 0) return;
  if (victim == record->attacker) {
    // A large attacker can stand on several ring tiles; the flag keeps its damage from being
    // rolled once for each of them.
    if ((record->attacker_flags & kCombatResultInOwnBlast) != 0) return;
    // compute_damage picks its victim by the hit flag, so the flag is lifted to write to the
    // attacker's fields and then restored; the later steps still need to know whether the defender
    // was hit.
    const int32_t hit = record->attacker_flags & kCombatResultHit;
    record->attacker_flags &= ~kCombatResultHit;
    compute_damage(record, 1, 2);
    record->attacker_flags |= hit | kCombatResultInOwnBlast;
    return;
  }
  // Someone already caught by a burst, or met on another ring tile, is not damaged again by the
  // blast.
  if (extra_index(record, victim) != -1) return;
  if (!no_damage) damage_of_extra(record, victim, 1);
  add_extra(record, victim, !no_damage);
}

// Perk 117: a knock-out blow with strength to spare.
void knockout_weapon_check(AttackRecord* record) {
  if (item_weapon_perk(record->weapon) != kWeaponPerkKnockout) return;
  // The spare strength is the chance in percent: strength 10 gives 2, strength 8 or less gives
  // none. The roll is drawn either way.
  const int64_t spare = int64_t(stat_get_value(record->attacker, kStatStrength)) - 8;
  if (random_between(1, 100) <= spare) record->defender_flags |= kCombatResultKnockedOut;
}

}  // namespace

void combat_attack_record_forget(AttackRecord* record, Object* object) {
  if (record != nullptr) forget_in(*record, object);
}

// Passing null returns to the start record of the current combat.
void combat_attack_set_start_record(const CombatStartInfo* record) {
  start_record_override = record;
}

int combat_hit_location_modifier(int location) {
  // A location outside the table has no modifier, so callers may pass one unchecked.
  return location >= 0 && location < kHitLocationCount ? kHitLocationModifier[location] : 0;
}

void combat_attack_record_init(AttackRecord* record, Object* attacker, Object* defender,
                               int hit_mode, int hit_location) {
  if (record == nullptr) return;
  // Registered wherever a record is filled, so the static records do not keep pointers to
  // destroyed objects.
  obj_add_destroy_listener(forget_destroyed);
  record->attacker = attacker;
  record->hit_mode = hit_mode;
  record->weapon = item_in_hand_for_hit_mode(attacker, hit_mode);
  record->attacker_hit_location = kHitLocationTorso;
  record->attacker_damage = 0;
  record->attacker_flags = 0;
  record->rounds_used = 0;
  // -1 stands for no critical message.
  record->critical_message = -1;
  record->defender = defender;
  record->target_tile = defender != nullptr ? defender->tile : -1;
  record->defender_hit_location = hit_location;
  record->defender_damage = 0;
  record->defender_flags = 0;
  record->defender_knockback = 0;
  // Kept apart from `defender`, which a stray shot or a landing miss replaces with whatever was
  // struck instead.
  record->aimed_defender = defender;
  // Resetting the count is enough; entries beyond it are stale and must not be read.
  record->extras_count = 0;
}

// Computes the attack, applies the start record, starts the sequence and then charges the action
// points. A return of -1 means that nothing was charged.
int combat_attack(Object* attacker, Object* defender, int hit_mode, int hit_location) {
  if (attacker == nullptr) return -1;
  // Someone other than the player kicks instead of punching about one time in four, provided the
  // art for it exists. The swap comes before the record is filled, so skill, cost and animation
  // follow the final mode.
  if (attacker != obj_dude && hit_mode == kHitModePunch && random_between(1, 4) == 1 &&
      art_exists(art_id(kArtCritters, art_fid_index(attacker->fid), kAnimKick, 0,
                        attacker->rotation + 1)) != 0) {
    hit_mode = kHitModeKick;
  }
  AttackRecord& record = combat_main_attack;
  combat_attack_record_init(&record, attacker, defender, hit_mode, hit_location);
  debug_printf("computing attack...\n");
  if (compute_attack(&record) == -1) return -1;

  if (const CombatStartInfo* start = current_start_record()) {
    // The bonus comes first, then the lower and last the upper limit, so the maximum wins: 12
    // damage with a bonus of 5 and a maximum of 10 ends at 10.
    int64_t damage = int64_t(record.defender_damage) + start->damage_bonus;
    damage = std::max<int64_t>(damage, start->min_damage);
    damage = std::min<int64_t>(damage, start->max_damage);
    record.defender_damage = stat_clamp_int(damage);
    // Replaces the computed flags as a whole; it does not add to them.
    if (start->force_result_flags != 0) record.defender_flags = start->defender_results;
  }

  int aimed = 0;
  // A particular body part makes the attack an aimed one. For the player's torso or uncalled
  // attacks the interface decides, and a failed query counts as not aimed.
  if (hit_location != kHitLocationTorso && hit_location != kHitLocationUncalled) {
    aimed = 1;
  } else if (attacker == obj_dude) {
    int mode = 0;
    if (intface_get_attack(&mode, &aimed) == -1) aimed = 0;
  }
  // Taken before the sequence starts, while attacker and weapon are sure to be there.
  const int cost = item_attack_ap_cost(attacker, record.hit_mode, aimed);

  debug_printf("sequencing attack...\n");
  // Marked before the sequence starts: one that ends at once still applies its results.
  combat_attack_due = kCombatDueResults | kCombatDueMessages;
  starting_attacker = attacker;
  starting_defender = defender;
  if (combat_attack_animation(&record) == -1) {
    combat_attack_due = 0;
    starting_attacker = starting_defender = nullptr;
    return -1;
  }
  // Read back because the listener may have nulled either pointer while the sequence started; the
  // local copies could point to destroyed objects.
  attacker = starting_attacker;
  defender = starting_defender;
  starting_attacker = starting_defender = nullptr;
  // The attack did take place, so this is a success, but nobody is left to pay for it.
  if (attacker == nullptr) return 0;

  CombatData& combat = attacker->data.critter.combat;
  // The cost is not checked against the points here; that is combat_attack_check's task. A cost of
  // 6 with 5 points left gives 0.
  combat.ap = std::max(0, combat.ap - cost);
  if (attacker == obj_dude) {
    intface_update_action_points(combat.ap, combat_free_move);
    critter_set_who_hit_me(attacker, defender);
  }
  combat_ai_info_set_last_target(attacker, defender);
  debug_printf("running attack...\n");
  return 0;
}

// Works on a record prepared by combat_attack_record_init: it rolls, resolves a hit or miss, adds
// blast victims and marks deaths. It returns -1 without a defender, out of range, for a burst
// without rounds or when the round adjustment fails.
int compute_attack(AttackRecord* record) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  if (attacker == nullptr || defender == nullptr) return -1;
  const int hit_mode = record->hit_mode;
  const int distance = obj_dist(attacker, defender);
  if (item_attack_range(attacker, hit_mode) < distance) return -1;

  const int anim = item_attack_anim_for_mode(attacker, hit_mode);
  const int to_hit = determine_to_hit(attacker, attacker->tile, defender,
                                      record->defender_hit_location, hit_mode, 1);
  const int damage_type = attack_damage_type(record);
  const bool thrown_explosive = is_thrown_explosive(anim, damage_type);
  // Turned into the torso after the chance was computed, so the chance uses the uncalled
  // location's modifier and the later steps see a real body part.
  if (record->defender_hit_location == kHitLocationUncalled) {
    record->defender_hit_location = kHitLocationTorso;
  }
  const int attack_class = item_attack_class(record->weapon, hit_mode);

  int rounds_hit = 1;
  int rounds_fired = 1;
  int result;
  if (anim == kAnimBurst || anim == kAnimFlame) {
    result = combat_burst(record, to_hit, &rounds_hit, &rounds_fired, anim);
    if (result == -1) return -1;
  } else {
    // A negative location modifier raises the critical chance: a chance of 5 and a modifier of -40
    // give 45. Bursts make their own roll and leave the location out.
    const int64_t critical = int64_t(stat_get_value(attacker, kStatCriticalChance)) -
                             combat_hit_location_modifier(record->defender_hit_location);
    result = random_roll_check(to_hit, stat_clamp_int(critical), nullptr);
  }

  // Bad luck of the player's turns every attacker's misses into critical failures half the
  // time; the roll is drawn only when the player has it.
  if (result == ROLL_FAILURE &&
      (trait_is_selected(kTraitBadLuck) == 1 || player_has(kPerkBadLuck)) &&
      random_between(0, 1) == 1) {
    result = ROLL_CRITICAL_FAILURE;
  }

  // compute_damage halves the product, so 2 means plain damage and 4 double.
  int multiplier = 2;
  if (attacker == obj_dude && result == ROLL_SUCCESS &&
      (attack_class == kAttackClassMelee || attack_class == kAttackClassUnarmed)) {
    if (player_has(kPerkSureStrike)) result = ROLL_CRITICAL_SUCCESS;
    // Attacker and target must face the same way, give or take one direction, which puts the
    // attacker behind. A critter that already has the player as its last assailant is not
    // surprised.
    if (player_has(kPerkSilentStrike) && object_rotation_differs(attacker, defender) == 0 &&
        critter_player_flag_test(kPlayerFlagSneak) != 0 &&
        (!is_critter(defender) || defender->data.critter.combat.who_hit_me != attacker)) {
      multiplier = 4;
    }
    const int special =
        hit_mode >= 0 && hit_mode < kHitModeCount ? kSpecialCriticalChance[hit_mode] : 0;
    // The table is indexed by hit mode: mode 12 turns 20 percent of its hits into criticals, mode
    // 19 half of them.
    if (special > 0 && random_between(1, 100) <= special) result = ROLL_CRITICAL_SUCCESS;
  }

  if (attack_class == kAttackClassGun) {
    // Rounds are spent whether or not they hit: a burst uses what it fired, a single shot 1. Other
    // weapons with an ammo capacity use 1 for an attack.
    record->rounds_used = rounds_fired;
    if (attacker == obj_dude && result == ROLL_SUCCESS && player_has(kPerkLuckyAim) &&
        random_between(1, 10) <= stat_get_value(obj_dude, kStatLuck)) {
      result = ROLL_CRITICAL_SUCCESS;
    }
  } else if (item_ammo_capacity(record->weapon) > 0) {
    record->rounds_used = 1;
  }
  if (record->weapon != nullptr &&
      item_weapon_adjust_rounds(record->weapon, &record->rounds_used) == -1) {
    return -1;
  }

  switch (result) {
    case ROLL_CRITICAL_FAILURE:
      combat_critical_failure(record);
      break;
    case ROLL_FAILURE:
      // A stray hit replaces the defender and sets the hit flag, which keeps the landing step
      // below from moving the shot again.
      if (is_ranged_class(attack_class)) combat_stray_shot(record);
      break;
    case ROLL_SUCCESS:
      record->attacker_flags |= kCombatResultHit;
      knockout_weapon_check(record);
      compute_damage(record, rounds_hit, multiplier);
      break;
    case ROLL_CRITICAL_SUCCESS:
    default:
      // This multiplier takes the place of the one chosen above, including the 4 of an attack from
      // behind.
      multiplier = combat_critical_hit(record);
      record->attacker_flags |= kCombatResultHit;
      knockout_weapon_check(record);
      compute_damage(record, rounds_hit, multiplier);
      break;
  }

  // Reached by ranged misses that struck nobody on the way; a critical result is settled by its
  // own handling.
  if (is_ranged_class(attack_class) &&
      (record->attacker_flags & (kCombatResultHit | kCombatResultCritical)) == 0) {
    const int landing = combat_miss_landing_tile(record, thrown_explosive ? 1 : 0);
    record->target_tile = landing;
    Object* origin = record->defender != nullptr ? record->defender : attacker;
    // The walk starts at the defender, since the stretch before it was searched by the stray shot,
    // and runs to the landing tile.
    LineWalk walk = line_walk(origin, origin->tile, landing);
    Object* landed = line_next(walk);
    if (landed != nullptr) {
      record->target_tile = landed->tile;
    } else {
      landed = obj_blocking_at(nullptr, landing, attacker->elevation);
    }
    if (landed != nullptr && (landed->flags & kObjectShootThru) == 0) {
      record->defender = landed;
      // The flag must be set before compute_damage, which would otherwise damage the attacker. For
      // an object that is no critter the damage is 0.
      record->attacker_flags |= kCombatResultHit;
      compute_damage(record, 1, 2);
    }
  }

  // An explosive goes off after a hit or an ordinary miss, around the struck object or the landing
  // tile. After a critical failure it takes the explodes flag, and then the blast is centred on
  // the attacker.
  if ((damage_type == kDamageExplosion || thrown_explosive) &&
      ((record->attacker_flags & kCombatResultHit) != 0 ||
       (record->attacker_flags & kCombatResultCritical) == 0)) {
    compute_explosion_on_extras(record, 0, thrown_explosive ? 1 : 0, 0);
  } else if ((record->attacker_flags & kCombatResultExplodes) != 0) {
    compute_explosion_on_extras(record, 1, thrown_explosive ? 1 : 0, 0);
  }
  // Must come last: damage from strays, landings and blasts has to be in the record before it is
  // compared with hit points.
  combat_mark_deaths(record);
  return 0;
}

int combat_miss_landing_tile(AttackRecord* record, int thrown_explosive) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  if (attacker == nullptr) return -1;
  if (defender == nullptr) return record->target_tile;
  if (thrown_explosive != 0) {
    const int direction = random_between(0, kRotationCount - 1);
    // The scatter reaches up to half the distance and at least one hex: a throw over 9 hexes lands
    // 1 to 4 hexes off.
    const int most = std::max(1, obj_dist(attacker, defender) / 2);
    const int hexes = random_between(1, most);
    return tile_in_direction(defender->tile, direction, hexes);
  }
  // Other shots fly on along the line through the defender to the weapon's full range.
  return tile_along_line(attacker->tile, defender->tile,
                         item_attack_range(attacker, record->hit_mode));
}

BurstSplit combat_burst_split(int rounds, int anim) {
  BurstSplit split{1, 1, 1, 1};
  if (anim == kAnimFlame) return split;
  // Ten rounds split into 3 for the centre, 3 left and 4 right, which takes the remainder; one of
  // the centre's three is rolled directly at the target.
  split.center = std::max(1, rounds / 3);
  split.left = rounds / 3;
  split.right = rounds - split.center - split.left;
  split.direct = split.center / 2;
  // Even the smallest burst rolls one round at the target, taken from the centre. A single round
  // gives direct 1, centre 0 and nothing for the sides.
  if (split.direct == 0) {
    split.direct = 1;
    split.center -= 1;
  }
  return split;
}

int combat_burst(AttackRecord* record, int to_hit, int* rounds_hit, int* rounds_fired, int anim) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  // A nearly empty weapon fires what it has: 7 rounds left of a 10-round burst make 7.
  const int rounds =
      std::min(item_ammo_count(record->weapon), item_weapon_burst_rounds(record->weapon));
  *rounds_fired = rounds;
  *rounds_hit = 0;
  if (rounds < 1 || defender == nullptr) return -1;
  const int range = item_attack_range(attacker, record->hit_mode);
  const int defender_tile = defender->tile;
  const int end_tile = tile_along_line(attacker->tile, defender_tile, range);

  int result = random_roll_check(to_hit, stat_get_value(attacker, kStatCriticalChance), nullptr);
  // Leaves before a round is resolved, with no hits or extras but with the rounds already counted
  // as fired.
  if (result == ROLL_CRITICAL_FAILURE) return result;
  int chance = to_hit;
  if (result == ROLL_CRITICAL_SUCCESS) chance = stat_clamp_int(int64_t(chance) + 20);

  const BurstSplit split = combat_burst_split(rounds, anim);
  int hits = 0;
  for (int i = 0; i < split.direct; ++i) {
    // Relies on the roll results being ordered from critical failure to critical success; so do
    // the comparisons at the end.
    if (random_roll_check(chance, 0, nullptr) >= ROLL_SUCCESS) ++hits;
  }
  // When no direct round hits, one may find another victim, which becomes the record's defender.
  // The lines below then count their hits on that one.
  if (hits == 0 && combat_stray_shot(record) == 1) hits = 1;

  // Direct hits come out of the centre's share: 3 rounds with 1 hit leave 2 to fly on. A negative
  // rest fires nothing.
  hits += burst_line(record, end_tile, split.center - hits, anim);
  // The side lines pass beside the pivot. For a close target it is pushed out to 3 hexes, as a
  // nearer one would spread them at too wide an angle.
  const int pivot = tile_dist(attacker->tile, defender_tile) <= kBurstPivotHexes
                        ? tile_along_line(attacker->tile, defender_tile, kBurstPivotHexes)
                        : defender_tile;
  const int back = tile_direction(pivot, attacker->tile);
  // The two neighbours of the pivot that lie half towards the attacker: with the way back in
  // direction 3 they are in directions 4 and 2.
  const int left_tile = tile_in_direction(pivot, (back + 1) % kRotationCount, 1);
  const int right_tile = tile_in_direction(pivot, (back + 5) % kRotationCount, 1);
  hits += burst_line(record, tile_along_line(attacker->tile, left_tile, range), split.left, anim);
  hits += burst_line(record, tile_along_line(attacker->tile, right_tile, range), split.right, anim);

  *rounds_hit = hits;
  // The opening roll is reconciled with what the rounds did: a failure that caught someone becomes
  // a success, and a success that caught nobody a failure.
  const bool caught = hits > 0 || record->extras_count > 0;
  if (result == ROLL_FAILURE && caught) result = ROLL_SUCCESS;
  if (result >= ROLL_SUCCESS && !caught) result = ROLL_FAILURE;
  return result;
}

int combat_stray_shot(AttackRecord* record) {
  Object* attacker = record->attacker;
  Object* defender = record->defender;
  // Reset even if nothing is struck, because a shot that went astray no longer aims at a body
  // part.
  record->defender_hit_location = kHitLocationTorso;
  if (attacker == nullptr || defender == nullptr) return 0;
  const int end_tile = tile_along_line(attacker->tile, defender->tile,
                                       item_attack_range(attacker, record->hit_mode));
  Object* hit = nullptr;
  LineWalk walk = line_walk(attacker, attacker->tile, end_tile);
  while (Object* found = line_next(walk)) {
    if (!is_critter(found)) {
      hit = found;
      break;
    }
    // The defender was already missed, so the shot passes it without another roll.
    if (found != defender) {
      // A living bystander is struck at a third of the normal chance, a corpse at 5 percent: a
      // chance of 60 becomes 20.
      const int chance = critter_is_dead(found) != 0
                             ? 5
                             : determine_to_hit(attacker, attacker->tile, found, kHitLocationTorso,
                                                record->hit_mode, 1) /
                                   3;
      if (random_between(1, 100) <= chance) {
        hit = found;
        break;
      }
    }
    line_continue(walk, found, found->tile);
  }
  if (hit == nullptr || (hit->flags & kObjectShootThru) != 0) return 0;
  // The flag, defender and location go in before compute_damage because it reads them to pick the
  // victim and the armour.
  record->defender = hit;
  record->target_tile = hit->tile;
  record->attacker_flags |= kCombatResultHit;
  record->defender_hit_location = kHitLocationTorso;
  compute_damage(record, 1, 2);
  return 1;
}

// `tile` is where the attacker is imagined to stand, so a move can be weighed without making it.
// Without `check_range` distance penalties and critters in the way are left out, but a bonus for
// closeness stays.
int determine_to_hit(Object* attacker, int tile, Object* target, int location, int hit_mode,
                     int check_range) {
  if (attacker == nullptr) return 0;
  Object* weapon = item_in_hand_for_hit_mode(attacker, hit_mode);
  const bool player = attacker == obj_dude;
  const bool blinded = (results_of(attacker) & kCombatResultBlinded) != 0;
  const bool reload = hit_mode == kHitModeLeftReload || hit_mode == kHitModeRightReload;
  int64_t chance = 0;
  bool ranged = false;
  if (is_unarmed_mode(hit_mode) || weapon == nullptr) {
    chance = skill_level(attacker, kSkillUnarmed);
  } else if (!reload) {
    chance = item_attack_skill_level(attacker, hit_mode);
  }
  if (!reload) {
    const int attack_class = item_attack_class(weapon, hit_mode);
    const int perk = item_weapon_perk(weapon);
    ranged = is_ranged_class(attack_class);
    if (ranged) {
      // The factor tells how many hexes each point of perception makes up for.
      const int factor = perk == kWeaponPerkLongRange ? 4 : perk == kWeaponPerkScope ? 5 : 2;
      const int allowance = perk == kWeaponPerkScope ? kScopeAllowance : 0;
      const int distance =
          target != nullptr ? obj_dist_with_tiles(attacker, tile, target, target->tile) : 0;
      const int64_t perception = stat_get_value(attacker, kStatPerception);
      int64_t effective;
      if (distance < allowance) {
        // A scope hinders up close: at 3 hexes the target counts as 11 away and perception does
        // not help.
        effective = int64_t(distance) + allowance;
      } else {
        // At 20 hexes with perception 6 and factor 2, others get 20 - 12 = 8 and so -32, while the
        // player, whose perception counts 2 less, gets 20 - 8 = 12 and so -48.
        effective = distance - factor * (player ? perception - 2 : perception);
      }
      // Limits the bonus for closeness: perception 6 stops at -12, which is worth +48. The perk
      // below is applied after this limit and can go beyond it.
      effective = std::max(effective, -2 * perception);
      if (player) effective -= 2 * int64_t(perk_level(obj_dude, kPerkKeenSight));
      const int64_t modifier = effective >= 0 ? -effective * (blinded ? 12 : 4) : -4 * effective;
      if (check_range != 0 || modifier > 0) chance += modifier;
      if (target != nullptr && check_range != 0) {
        int count = 0;
        // Just the count is used here. A wall in between does not lower the chance;
        // combat_attack_check refuses such an attack.
        combat_line_of_fire_blocked(attacker, tile, target->tile, target, &count);
        chance -= 10 * int64_t(count);
      }
    }
    if (hit_mode >= kHitModeLeftPrimary && hit_mode <= kHitModeRightSecondary &&
        weapon != nullptr) {
      if (player && trait_is_selected(kTraitOneHand) == 1) {
        chance += item_weapon_is_two_handed(weapon) == 1 ? -40 : 20;
      }
      // Each missing point of strength costs 20: a weapon needing 7 in hands of strength 5 gives
      // -40. The perk covers up to 3 missing points.
      int64_t shortfall =
          int64_t(item_weapon_min_strength(weapon)) - stat_get_value(attacker, kStatStrength);
      if (player && player_has(kPerkSureGrip)) shortfall -= 3;
      if (shortfall > 0) chance -= 20 * shortfall;
      if (perk == kWeaponPerkAccurate) chance += 20;
    }
  }
  if (is_critter(target)) {
    // Ammunition may lower the armour class, but the sum stops at 0 so that it cannot turn into a
    // bonus.
    const int64_t armour =
        int64_t(stat_get_value(target, kStatArmorClass)) + item_ammo_ac_mod(weapon);
    chance -= std::max<int64_t>(armour, 0);
  }
  const int location_modifier = combat_hit_location_modifier(location);
  // Melee and unarmed attacks feel half of a location's modifier: -40 becomes -20.
  chance += ranged ? location_modifier : location_modifier / 2;
  if (target != nullptr && (target->flags & kObjectMultiHex) != 0) chance += 15;
  if (player) {
    // Light matters for the player's attacks alone, and no target counts as darkness. The first
    // matching band applies, so they must stay in ascending order: 0x8000 passes 0x6666 and costs
    // 25.
    int light = target != nullptr ? obj_get_visible_light(target) : 0;
    if (item_weapon_perk(weapon) == kWeaponPerkNightSight) light = 0x10000;
    for (const auto& band : kLightBands) {
      if (light <= band[0]) {
        chance += band[1];
        break;
      }
    }
  }
  if (const CombatStartInfo* start = current_start_record()) chance += start->to_hit_bonus;
  if (blinded) chance -= 25;
  if (is_critter(target) &&
      (results_of(target) & (kCombatResultKnockedOut | kCombatResultKnockedDown)) != 0) {
    chance += 40;
  }
  if (!on_player_team(attacker)) {
    const int difficulty = combat_difficulty();
    if (difficulty == 0) chance -= 20;
    if (difficulty == 2) chance += 20;
  }
  // Capped after the other modifiers, so large bonuses can still cancel large penalties. There is
  // no lower limit: a very low value is logged and returned as it is.
  chance = std::min<int64_t>(chance, kToHitCap);
  if (chance < -100) debug_printf("Whoa! Bad skill value in determine_to_hit!\n");
  return stat_clamp_int(chance);
}

int combat_to_hit(Object* attacker, Object* target, int location, int hit_mode) {
  if (attacker == nullptr) return 0;
  return determine_to_hit(attacker, attacker->tile, target, location, hit_mode, 1);
}

int combat_to_hit_no_range(Object* attacker, Object* target, int location, int hit_mode) {
  // Keeps the bonus for a close target and drops the penalties of distance and of critters in the
  // way.
  if (attacker == nullptr) return 0;
  return determine_to_hit(attacker, attacker->tile, target, location, hit_mode, 0);
}

int combat_to_hit_from_tile(Object* attacker, int tile, Object* target, int location,
                            int hit_mode) {
  return determine_to_hit(attacker, tile, target, location, hit_mode, 1);
}

void compute_damage(AttackRecord* record, int rounds, int multiplier) {
  // The hit flag selects the victim and the fields to write: set for the defender, clear for the
  // attacker's own harm. Callers set or lift it before the call.
  const bool on_defender = (record->attacker_flags & kCombatResultHit) != 0;
  Object* victim = on_defender ? record->defender : record->attacker;
  int32_t* damage = on_defender ? &record->defender_damage : &record->attacker_damage;
  int32_t* flags = on_defender ? &record->defender_flags : &record->attacker_flags;
  *damage = 0;
  // Scenery ends with damage 0, and its flags and knockback are left alone.
  if (!is_critter(victim)) return;
  Object* attacker = record->attacker;
  Object* weapon = record->weapon;
  const bool player = attacker == obj_dude;
  const int type = attack_damage_type(record);
  int64_t threshold = stat_get_value(victim, kStatDamageThreshold + type);
  int64_t resistance = stat_get_value(victim, kStatDamageResistance + type);
  // Leaves a fifth of threshold and resistance: 10 and 40 become 2 and 8. Pulse damage does not
  // get this cut.
  if ((*flags & kCombatResultBypassArmor) != 0 && type != kDamagePulse) {
    threshold = threshold * 20 / 100;
    resistance = resistance * 20 / 100;
  } else {
    const int mode = record->hit_mode;
    // Penetration cuts the threshold alone; resistance stays whole.
    if (item_weapon_perk(weapon) == kWeaponPerkPenetrate || mode == 12 || mode == 13 ||
        mode == 18 || mode == 19) {
      threshold = threshold * 20 / 100;
    }
    if (player && trait_is_selected(kTraitLightTouch) == 1) resistance += 30;
  }
  const int attack_class = item_attack_class(weapon, record->hit_mode);
  const int64_t bonus = player && attack_class == kAttackClassGun
                            ? 2 * int64_t(perk_level(obj_dude, kPerkRangedDamage))
                            : 0;
  int difficulty = 100;
  if (!on_player_team(attacker)) {
    const int setting = combat_difficulty();
    if (setting == 0) difficulty = 75;
    if (setting == 2) difficulty = 125;
  }
  // Clamped after the ammunition's modifier: above 100 a hit would heal, and below 0 it would gain
  // damage.
  resistance = std::clamp<int64_t>(resistance + item_ammo_dr_mod(weapon), 0, 100);
  const int64_t times = int64_t(multiplier) * item_ammo_damage_mult(weapon);
  const int64_t divisor = item_ammo_damage_div(weapon);
  int64_t total = 0;
  // Armour works on each round by itself, so many weak rounds can all be stopped. A roll of 20
  // with multiplier 2 and neutral ammunition is 20 after the halving; threshold 4 leaves 16, and
  // 25 percent resistance leaves 12.
  for (int i = 0; i < rounds; ++i) {
    int64_t d = (int64_t(item_weapon_roll_damage(attacker, record->hit_mode)) + bonus) * times;
    // A divisor of 0 is taken as no division.
    if (divisor != 0) d /= divisor;
    d /= 2;
    d = d * difficulty / 100;
    d -= threshold;
    if (d > 0) {
      d -= d * resistance / 100;
      if (d > 0) total += d;
    }
  }
  // These bonuses are added once for the whole attack, after armour, however many rounds hit.
  if (player) {
    const int kill_type = critter_kill_type(victim);
    if (player_has(kPerkAnatomy) &&
        std::find(std::begin(kAnatomyExemptKillTypes), std::end(kAnatomyExemptKillTypes),
                  kill_type) == std::end(kAnatomyExemptKillTypes)) {
      total += 5;
    }
    if (player_has(kPerkFireLover) && type == kDamageFire) total += 5;
  }
  *damage = stat_clamp_int(total);

  // The record has no knockback field for the attacker, so its own damage ends here.
  if (!on_defender) return;
  int32_t knockback = 0;
  if ((victim->flags & kObjectMultiHex) == 0 &&
      (type == kDamageExplosion || weapon == nullptr || attack_class == kAttackClassMelee) &&
      (proto_critter_flags(victim) & kCritterFlagNoKnockBack) == 0) {
    // One hex for 10 points, or for 5 with the weapon perk: 27 damage throws the victim 2 or 5
    // hexes.
    knockback = *damage / (item_weapon_perk(weapon) == kWeaponPerkKnockback ? 5 : 10);
  }
  if (victim == obj_dude && player_has(kPerkFirmStance)) {
    // The lower half of the rolls cancels the knockback; otherwise it is halved, rounding down, so
    // 1 becomes 0.
    if (random_between(0, 100) < 50) {
      knockback = 0;
    } else {
      knockback /= 2;
    }
  }
  record->defender_knockback = knockback;
}

void compute_explosion_on_extras(AttackRecord* record, int center_on_attacker, int thrown,
                                 int no_damage) {
  Object* center = nullptr;
  if (center_on_attacker != 0) {
    center = record->attacker;
  } else if ((record->attacker_flags & kCombatResultHit) != 0) {
    center = record->defender;
  }
  // With no struck object the blast is centred on the tile where the shot landed.
  const int center_tile = center != nullptr ? center->tile : record->target_tile;
  if (center_tile < 0 || center_tile >= kHexGridSize || record->attacker == nullptr) {
    debug_printf("\nError: compute_explosion_on_extras: Called with bad target/tileNum");
    return;
  }
  const int elevation = (center != nullptr ? center : record->attacker)->elevation;
  const int radius = thrown != 0 ? item_grenade_radius() : item_rocket_radius();
  constexpr int kRingDirections[kRotationCount] = {2, 3, 4, 5, 0, 1};
  // Rings begin at 1 because the centre object has its damage from the hit itself.
  for (int ring = 1; ring <= radius; ++ring) {
    int tile = tile_in_direction(center_tile, 0, ring);
    for (int step = 0; step < kRotationCount * ring; ++step) {
      if (record->extras_count >= kAttackExtrasMax) return;
      // Walks the six sides of the ring, `ring` steps each, from the corner in direction 0. Ring 2
      // has 12 hexes: steps 1 and 2 go in direction 2, steps 3 and 4 in direction 3, and step 11
      // in direction 1.
      if (step > 0) tile = tile_in_direction(tile, kRingDirections[(step - 1) / ring], 1);
      blast_visit(record, center, center_tile, tile, elevation, no_damage != 0);
    }
  }
}

// Returns 1 when something other than a critter stands in the way. Critters do not block; the
// living ones are counted, a large one as two, and the target is left out.
int combat_line_of_fire_blocked(Object* shooter, int from, int to, Object* target, int* count) {
  if (count != nullptr) *count = 0;
  if (shooter == nullptr) return 0;
  LineWalk walk = line_walk(shooter, from, to);
  while (Object* found = line_next(walk)) {
    if (found == target) {
      line_continue(walk, found, found->tile);
      continue;
    }
    // The count keeps the critters met before the obstacle.
    if (!is_critter(found)) return 1;
    const bool large = (found->flags & kObjectMultiHex) != 0;
    if (critter_is_dead(found) == 0 && count != nullptr) *count += large ? 2 : 1;
    // The walk goes on from the hex beyond a large critter's own tile, since it reaches into the
    // neighbouring ones.
    line_continue(walk, found, large ? tile_along_line(found->tile, to, 1) : found->tile);
  }
  return 0;
}

void combat_mark_deaths(AttackRecord* record) {
  auto mark = [](Object* victim, int32_t damage, int32_t* flags) {
    if (!is_critter(victim) || (proto_critter_flags(victim) & kCritterFlagNoDamage) != 0) return;
    // Compared with current hit points, as the damage is not applied yet: 12 damage kills a
    // critter with 12 left. Zero damage does not mark a death, even at 0 hit points.
    if (damage > 0 && damage >= critter_get_hit_points(victim)) *flags |= kCombatResultDead;
  };
  mark(record->attacker, record->attacker_damage, &record->attacker_flags);
  mark(record->defender, record->defender_damage, &record->defender_flags);
  for (int i = 0; i < record->extras_count; ++i) {
    mark(record->extras[i], record->extras_damage[i], &record->extras_flags[i]);
  }
}

// 0 means the attack is possible. Other codes name the first obstacle found, so the order of the
// tests decides what is reported when several apply: a dead target comes before crippled arms,
// then points, range, ammunition and the line of fire.
int combat_attack_check(Object* attacker, Object* target, int hit_mode, int aimed) {
  if (attacker == nullptr) return 2;
  // Without a target the range test assumes a neighbouring hex.
  int distance = 1;
  if (target != nullptr) {
    distance = obj_dist(attacker, target);
    if (critter_is_dead(target) != 0) return 4;
  }
  Object* weapon = item_in_hand_for_hit_mode(attacker, hit_mode);
  const int32_t results = results_of(attacker);
  const bool left = (results & kCombatResultCrippledLeftArm) != 0;
  const bool right = (results & kCombatResultCrippledRightArm) != 0;
  if (left && right) return 7;
  if ((left || right) && item_weapon_is_two_handed(weapon) == 1) return 6;
  if (item_attack_ap_cost(attacker, hit_mode, aimed) > attacker->data.critter.combat.ap) return 3;
  const int range = item_attack_range(attacker, hit_mode);
  if (range < distance) return 2;
  // A capacity of 0 marks a weapon that needs no ammunition.
  if (weapon != nullptr && item_ammo_capacity(weapon) > 0 && item_ammo_count(weapon) == 0) {
    return 1;
  }
  // Adjacent melee skips the line test; a reach of 2 or more can have something in between.
  if (is_ranged_class(item_attack_class(weapon, hit_mode)) || range >= 2) {
    if (combat_line_of_fire_blocked(attacker, attacker->tile, target != nullptr ? target->tile : -1,
                                    target, nullptr) != 0) {
      return 5;
    }
  }
  return 0;
}

int object_rotation_differs(Object* a, Object* b) {
  if (a == nullptr || b == nullptr) return 1;
  const int difference =
      ((a->rotation - b->rotation) % kRotationCount + kRotationCount) % kRotationCount;
  // 0 is the answer for facing the same way within one step, 1 for differing; a null object counts
  // as differing.
  return difference == 0 || difference == 1 || difference == kRotationCount - 1 ? 0 : 1;
}

int object_faces_toward(Object* looker, Object* object) {
  if (looker == nullptr || object == nullptr) return 0;
  const int direction = tile_direction(looker->tile, object->tile);
  const int difference =
      ((direction - looker->rotation) % kRotationCount + kRotationCount) % kRotationCount;
  // True for the direction straight ahead and the one on either side, half of the six.
  return difference == 0 || difference == 1 || difference == kRotationCount - 1 ? 1 : 0;
}
