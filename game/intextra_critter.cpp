// The built-ins of critters: stats, skills and rolls, perks and traits, hit
// points, poison and radiation, injuries, fleeing and attacking, seeing and
// hearing, death, and the player's party.
#include <cstdint>
#include <cstdlib>

#include "game/anim.h"
#include "game/anim_path.h"
#include "game/gametime.h"
#include "game/intextra_internal.h"
#include "game/loadsave.h"
#include "game/main.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "ui/intface.h"
#include "world/art.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace intextra {
namespace {

// The highest stat op_do_check rolls against (the primary stats).
constexpr uint32_t kLastPrimaryStat = 6;
// The kinds of op_has_trait and op_critter_add_trait.
constexpr int kTraitKindPerk = 0;
constexpr int kTraitKindProperty = 1;
constexpr int kTraitKindTrait = 2;
// The object properties of kind 1.
constexpr int kPropertyAiPacket = 5;
constexpr int kPropertyTeam = 6;
constexpr int kPropertyRotation = 10;
constexpr int kPropertyVisible = 666;
constexpr int kPropertyWeight = 669;
// Combat status bits of CombatData.
constexpr int32_t kStatusStopAttacking = 0x02;
constexpr int32_t kStatusFleeing = 0x04;
// The injuries a script may give or heal: crippled legs and arms, blinded.
constexpr int32_t kInjuryBits = 0x7C;
// These bits are a subset of the injury bits. op_critter_injure tests them to decide whether the
// player's item display must be refreshed.
constexpr int32_t kInjuryArms = 0x30;
// This bit lies outside the injury bits, so it picks the direction of the change and is never
// stored in a critter's results.
constexpr int32_t kInjuryHeal = 0x800000;
// The damage word of op_critter_damage: the type and two flags.
constexpr int32_t kDamageExact = 0x100;
// Both flags lie above the range of the type, so one word carries all three: 0x203 means type 3,
// not exact, without animation.
constexpr int32_t kDamageNoAnimation = 0x200;
constexpr int kLastDamageType = 6;
// Critter states.
constexpr int kStateDead = 1;
// The value shares no bit with the injury bits, so op_critter_state can join the two in one word.
constexpr int kStateProne = 2;
// Animation codes of a critter lying down, and the first code that is no
// longer a standing one.
constexpr int kAnimFallenBack = 48;
constexpr int kAnimFallenFront = 49;
constexpr int kAnimFirstDown = 48;
// The most critters op_kill_critter_type handles in one call.
constexpr int kKillTypeLimit = 200;
// Death animations op_kill_critter_type's mode 1 cycles through.
constexpr int kKillTypeAnims[] = {62, 51, 52, 53, 63, 62, 54, 56, 59, 62, 63};
// Any mode other than these two also kills, with the fallen-back animation for every critter.
constexpr int kKillModeDestroy = 0;
constexpr int kKillModeCycle = 1;
// The stride of the line of sight, in pixels.
constexpr int kSightStride = 16;

bool is_critter(const Object* object) { return critter_is_critter(object); }

// The running script's record, or null without the error report.
Script* record_if_any(Program* p) {
  // Callers must test for null, since a program need not belong to a script that can be found.
  Script* script = nullptr;
  if (scr_ptr(scr_find_sid_from_program(p), &script) == -1) return nullptr;
  return script;
}

// Gives a report of the running built-in with the program's name.
void report_bad(Program* p, const char* what) {
  intextra_report("\nScript Error: %s: op_%s: %s", p->name, name_of(p), what);
}

// Ends a critter's attack: nobody hit it, it was told to stop, no target.
void stop_attacking(Object* critter) {
  // The object must be a critter, because the combat data is read without a check; both callers
  // test that first.
  CombatData& combat = critter->data.critter.combat;
  combat.who_hit_me = nullptr;
  combat.combat_state |= kStatusStopAttacking;
  combat_ai_info_set_last_target(critter, nullptr);
}

bool valid_perk(int perk) { return perk >= 0 && perk < kPerkTotal; }

}  // namespace

// Stats, skills and rolls --------------------------------------------------------

void op_give_exp_points(Program* p) {
  const Args a = pop_args(p);
  if (stat_pc_add_experience(a.i(0)) != 0) report_bad(p, "stat_pc_set failed");
}

// The argument is the number of the statistic itself; no object is taken, because these values
// belong to the player alone.
void op_get_pc_stat(Program* p) {
  const Args a = pop_args(p);
  push_int(p, stat_pc_get(a.i(0)));
}

void op_get_critter_stat(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  // Each path pushes exactly one value, so the script's stack stays balanced even when the object
  // is null.
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, -1);
    return;
  }
  push_int(p, stat_get_value(critter, a.i(1)));
}

// Adds the third argument to the player's base value of a stat; it does not replace the value.
// With a base of 5, an argument of 2 stores 7 and -2 stores 3.
void op_set_critter_stat(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  const int stat = a.i(1);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, -1);
    return;
  }
  if (critter != obj_dude) {
    op_error_follows(p, " Can't modify anyone except obj_dude!");
    push_int(p, -1);
    return;
  }
  // The sum is formed in 64 bits so that it cannot overflow. A base of 2147483647 plus 1 fails the
  // range test below and leaves the stat as it was.
  const int64_t value = int64_t(stat_get_base(critter, stat)) + a.i(2);
  if (value >= INT32_MIN && value <= INT32_MAX) stat_set_base(critter, stat, int(value));
  // The script gets 3 whether or not the new value was stored, so the result does not tell it
  // about a refusal.
  push_int(p, 3);
}

void op_has_skill(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  // An object that is no critter has no skill: the answer is 0, and no error is reported.
  push_int(p, is_critter(object) ? skill_level(object, a.i(1)) : 0);
}

void op_using_skill(Program* p) {
  const Args a = pop_args(p);
  // Sneaking is the one skill that can be in use here, and only for the player; any other skill or
  // critter gives 0.
  const bool sneaking = a.i(1) == kSkillSneaking && a.obj(0) == obj_dude &&
                        critter_player_flag_test(kPlayerFlagSneak) != 0;
  push_int(p, sneaking ? 1 : 0);
}

void op_roll_vs_skill(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  Script* record = record_if_any(p);
  // A missing record or an object that is no critter gives 0 quietly; only a null object is
  // reported.
  if (record == nullptr || !is_critter(critter)) {
    push_int(p, 0);
    return;
  }
  // The roll is also given the address of how_much in the script's record, which is why a record
  // is required before rolling.
  push_int(p, skill_roll(critter, a.i(1), a.i(2), &record->how_much));
}

void op_skill_contest(Program* p) {
  pop_args(p);
  op_error(p, kOpErrorUnimped);
  push_int(p, 0);
}

void op_do_check(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  // The record is looked up only when there is a critter. Unlike in op_roll_vs_skill, its absence
  // is reported, under the same error as a null object.
  Script* record = critter != nullptr ? record_if_any(p) : nullptr;
  if (critter == nullptr || record == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  // The unsigned comparison rejects negative numbers too: -1 is read as 4294967295, which is above
  // 6.
  if (a.u(1) > kLastPrimaryStat) {
    report_bad(p, "Stat out of range");
    push_int(p, 0);
    return;
  }
  push_int(p, stat_roll(critter, a.i(1), a.i(2), &record->how_much));
}

void op_critter_mod_skill(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  const int skill = a.i(1);
  const int amount = a.i(2);
  if (critter == nullptr || amount == 0) {
    op_error(p, kOpErrorNullObject);
  } else if (critter != obj_dude) {
    op_error_follows(p, " Can't modify anyone except obj_dude!");
  } else {
    // The size is taken in 64 bits because the lowest int, -2147483648, has no positive
    // counterpart in 32.
    int64_t count = std::llabs(int64_t(amount));
    // A tagged skill takes half as many steps, rounded down: an amount of 10 gives 5 calls, and 7
    // gives 3.
    if (skill_is_tagged(skill)) count /= 2;
    // A refused point refuses all the rest: stop there.
    for (int64_t n = 0; n < count; ++n) {
      const int result =
          amount > 0 ? skill_inc_point(critter, skill) : skill_dec_point(critter, skill);
      if (result != 0) break;
    }
    int left = -1;
    int right = -1;
    // The current item actions are read and handed straight back, so the refresh keeps what the
    // player had chosen.
    intface_get_item_actions(&left, &right);
    intface_update_items(0, left, right);
  }
  push_int(p, 0);
}

void op_reaction_influence(Program* p) {
  const Args a = pop_args(p);
  push_int(p, reaction_influence_stub(a.i(0), a.i(1), a.i(2)));
}

// Perks and traits ---------------------------------------------------------------

void op_has_trait(Program* p) {
  const Args a = pop_args(p);
  const int kind = a.i(0);
  Object* object = a.obj(1);
  const int trait = a.i(2);
  if (object == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  int result = 0;
  if (kind == kTraitKindPerk) {
    if (!valid_perk(trait)) {
      // A bad number is reported and the result stays 0, so perk_level is never asked about it
      // here.
      report_bad(p, "Perk out of range");
    } else {
      result = perk_level(object, trait);
    }
  } else if (kind == kTraitKindProperty) {
    switch (trait) {
      case kPropertyAiPacket:
        // Packet and team live in the critter part of the object's data, so another kind of object
        // answers 0 instead of showing unrelated words.
        if (is_critter(object)) result = object->data.critter.combat.ai_packet;
        break;
      case kPropertyTeam:
        if (is_critter(object)) result = object->data.critter.combat.team;
        break;
      case kPropertyRotation:
        result = object->rotation;
        break;
      case kPropertyVisible:
        // The flag records hiding while the script asks about visibility, so the sense is turned
        // round: hidden gives 0, shown gives 1.
        result = (object->flags & kObjectHidden) == 0 ? 1 : 0;
        break;
      case kPropertyWeight:
        result = item_total_weight(object);
        break;
      default:
        break;
    }
  } else if (kind == kTraitKindTrait && trait >= 0 && trait < kTraitCount) {
    // The object plays no part in this answer: chosen traits are looked up by number alone, so any
    // object that is not null gets the same result.
    result = trait_is_selected(trait);
  } else {
    // An unknown kind ends up here as well as a trait number outside the table.
    report_bad(p, "Trait out of range");
  }
  push_int(p, result);
}

// Pushes -1 on every path, success included, so a script cannot learn from the result whether the
// change was made.
void op_critter_add_trait(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  const int kind = a.i(1);
  const int trait = a.i(2);
  const int amount = a.i(3);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, -1);
    return;
  }
  if (is_critter(critter)) {
    if (kind == kTraitKindPerk) {
      if (!valid_perk(trait)) {
        report_bad(p, "Perk out of range");
      } else {
        intextra_report("\nintextra::critter_add_trait: Adding Perk %s to %s", perk_name(trait),
                        critter_name(critter));
        // The amount is a switch, not a count: 1 and 5 both make a single perk_add_force call, and
        // 0 makes a single perk_sub call.
        if (amount != 0) {
          if (perk_add_force(critter, trait) != 0) {
            report_bad(p, "perk_add_force failed");
            intextra_report("Perk: %d", trait);
          }
        } else if (perk_sub(critter, trait) != 0) {
          report_bad(p, "per_sub failed");
          intextra_report("Perk: %d", trait);
        }
        if (critter == obj_dude) intface_update_hit_points(1);
      }
    } else if (kind == kTraitKindProperty) {
      if (trait == kPropertyAiPacket) {
        combat_ai_set_ai_packet(critter, amount);
      } else if (trait == kPropertyTeam) {
        // A team change is skipped for party members, for a critter already on that team, and
        // while a game is being loaded.
        if (!partyMemberIsInParty(critter) && critter->data.critter.combat.team != amount &&
            !LoadGameInProgress()) {
          combat_ai_set_team(critter, amount);
        }
      }
    } else {
      report_bad(p, "Trait out of range");
    }
  }
  push_int(p, -1);
}

void op_critter_rm_trait(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  const int kind = a.i(1);
  const int trait = a.i(2);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
  } else if (is_critter(critter)) {
    if (kind == kTraitKindPerk) {
      while (perk_level(critter, trait) > 0) {
        // Each pass takes away one perk_sub step until the level reaches 0. Stopping at a refusal
        // matters, because the level would otherwise stay above 0 and the loop would never end.
        if (perk_sub(critter, trait) != 0) {
          intextra_report("\nScript Error: op_critter_rm_trait: perk_sub failed");
          break;
        }
      }
    } else {
      report_bad(p, "Trait out of range");
    }
  }
  push_int(p, -1);
}

// Health and condition -----------------------------------------------------------

void op_critter_heal(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    // A null object gives -1 without an error report, unlike in most built-ins here; success gives
    // 0.
    push_int(p, -1);
    return;
  }
  critter_adjust_hit_points(critter, a.i(1));
  if (critter == obj_dude) intface_update_hit_points(1);
  push_int(p, 0);
}

// Gives 0 for a sound, standing critter, 1 for a dead one, and otherwise 2 for lying down, injury
// bits, or both. A null object or one that is no critter is reported and counts as dead.
void op_critter_state(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr || !is_critter(critter)) {
    op_error(p, kOpErrorNullObject);
    push_int(p, kStateDead);
    return;
  }
  int state;
  if (!critter_is_active(critter)) {
    // An inactive critter gets just dead or prone; its injuries are not added.
    state = critter_is_dead(critter) ? kStateDead : kStateProne;
  } else {
    const int anim = art_fid_anim(critter->fid);
    state = anim == kAnimFallenBack || anim == kAnimFallenFront ? kStateProne : 0;
    // Posture and injuries are joined for an active critter: animation 48 with results of 0x14
    // gives 2 | 0x14, which is 0x16. Result bits outside the injury mask are dropped.
    state |= critter->data.critter.combat.results & kInjuryBits;
  }
  push_int(p, state);
}

void op_radiation_inc(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  critter_adjust_radiation(critter, a.i(1));
}

void op_radiation_dec(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  const int amount = a.i(1);
  // The amount is negated to lower the level. A level already below 0 gets a change of 0, and the
  // lowest int becomes INT32_MAX because negating it would overflow.
  const int delta = critter_get_radiation(critter) < 0 ? 0
                    : amount == INT32_MIN              ? INT32_MAX
                                                       : -amount;
  critter_adjust_radiation(critter, delta);
}

void op_poison(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (critter_adjust_poison(critter, a.i(1)) != 0) {
    intextra_report("\nScript Error: poison: adjust failed!");
  }
}

void op_get_poison(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  if (!is_critter(critter)) {
    intextra_report("\nScript Error: get_poison: who is not a critter!");
    push_int(p, 0);
    return;
  }
  push_int(p, critter_get_poison(critter));
}

void op_critter_injure(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  const int32_t bits = a.i(1);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  // Only a critter has result flags; other objects keep their own words.
  if (!is_critter(critter)) return;
  int32_t& results = critter->data.critter.combat.results;
  // The heal bit turns the same injury bits from set to clear: 0x30 cripples both arms, and
  // 0x800030 heals both. Bits outside the injury mask never reach the results.
  if ((bits & kInjuryHeal) != 0) {
    results &= ~(bits & kInjuryBits);
  } else {
    results |= bits & kInjuryBits;
  }
  // The test looks at the bits asked for, not at whether they changed, so repeating an arm injury
  // refreshes the items again.
  if (critter == obj_dude && (bits & kInjuryArms) != 0) {
    int left = -1;
    int right = -1;
    intface_get_item_actions(&left, &right);
    intface_update_items(1, left, right);
  }
}

void op_critter_damage(Program* p) {
  const Args a = pop_args(p);
  // The guard is a local object, so it covers the whole call and ends with it on each early
  // return.
  Blocked blocked(p);
  Object* critter = a.obj(0);
  const int amount = a.i(1);
  const int32_t word = a.i(2);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (!is_critter(critter)) {
    op_error_follows(p, " Can't call on non-critters!");
    return;
  }
  // With the two flags removed, whatever remains must be a type from 0 to 6. Any other stray bit
  // makes the number too large or negative, and the word is refused.
  const int type = word & ~(kDamageExact | kDamageNoAnimation);
  if (type < 0 || type > kLastDamageType) {
    op_error_follows(p, " Damage type out of range!");
    return;
  }
  // Ownership is settled before the damage is dealt, since the critter's state may be different
  // afterwards.
  const bool own = critter == own_object(p);
  // Already done in memory: a who_hit_me of -1 (none, as files hold it) is
  // null.
  action_damage_critter(critter->tile, critter->elevation, amount, amount, type,
                        (word & kDamageNoAnimation) == 0 ? 1 : 0, (word & kDamageExact) != 0);
  // The flag is set whenever the script damages its own critter; whether the critter died is not
  // looked at.
  if (own) p->flags |= kProgOwnObjectGone;
}

void op_kill_critter_type(Program* p) {
  const Args a = pop_args(p);
  Blocked blocked(p);
  const int pid = a.i(0);
  const int mode = a.i(1);
  // While a game is being loaded nothing is touched; the attempt is only reported.
  if (LoadGameInProgress()) {
    intextra_report("\nError: attempt to destroy critter in load/save-game: %s!", p->name);
    return;
  }
  Object* own = own_object(p);
  // This pointer is only compared, never followed, because the object behind it may already have
  // been destroyed.
  const Object* last = nullptr;
  int handled = 0;
  // The position in the animation table starts afresh with each call and advances only for
  // critters killed in mode 1.
  size_t anim_index = 0;
  // The loop header has no step. A skipped object moves on with obj_find_next, while a handled one
  // restarts the search from the beginning, because removing or killing it may disturb the walk.
  for (Object* o = obj_find_first(); o != nullptr;) {
    const bool critter = is_critter(o);
    // Dead, hidden and fallen objects are passed over. Since each success restarts the search,
    // this filter is what keeps the same victim from being picked again and lets the loop finish.
    // Objects that are no critters qualify only in destroy mode.
    if (art_fid_anim(o->fid) >= kAnimFirstDown || (o->flags & kObjectHidden) != 0 ||
        o->pid != pid || (critter && critter_is_dead(o)) ||
        (mode != kKillModeDestroy && !critter)) {
      o = obj_find_next();
      continue;
    }
    // Meeting the last victim again means it did not drop out of the search, so going on would
    // repeat forever. The limit stops a run that is merely too long.
    if (o == last || handled > kKillTypeLimit) {
      op_error_follows(p, " Infinite loop destroying critters!");
      break;
    }
    // The flag is set before the object is touched, while the pointer comparison with the script's
    // own object still holds.
    if (o == own) p->flags |= kProgOwnObjectGone;
    anim_clear_object(o);
    if (mode == kKillModeDestroy) {
      Rect rect;
      // The elevation is copied first, because the object must not be read once obj_destroy has
      // run and the refresh still needs it.
      const int elevation = o->elevation;
      if (obj_destroy(o, &rect) == 0) tile_refresh_rect(&rect, elevation);
    } else if (mode == kKillModeCycle) {
      combat_remove_critter(o);
      const int anim = kKillTypeAnims[anim_index];
      // The index wraps after the eleven entries, so the twelfth critter gets the first animation,
      // 62, again.
      anim_index = (anim_index + 1) % std::size(kKillTypeAnims);
      critter_kill(o, intextra_death_anim(o, anim, 1), 1);
    } else {
      // Each remaining mode value comes here. As in mode 1, the critter leaves combat before it is
      // killed.
      combat_remove_critter(o);
      critter_kill(o, kAnimFallenBack, 1);
    }
    last = o;
    ++handled;
    map_set_time_mark(uint32_t(game_time_ticks()));
    o = obj_find_first();
  }
}

// Combat behaviour and perception ------------------------------------------------

void op_critter_is_fleeing(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  // The critter test comes first and guards the read of the combat data; another kind of object is
  // simply not fleeing.
  const bool fleeing =
      is_critter(critter) && (critter->data.critter.combat.combat_state & kStatusFleeing) != 0;
  push_int(p, fleeing ? 1 : 0);
}

void op_critter_set_flee_state(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  // Other objects are left alone without a report, since they have no combat state to change.
  if (!is_critter(critter)) return;
  int32_t& state = critter->data.critter.combat.combat_state;
  if (a.i(1) != 0) {
    state |= kStatusFleeing;
  } else {
    state &= ~kStatusFleeing;
  }
}

void op_critter_stop_attacking(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  if (is_critter(critter)) stop_attacking(critter);
}

void op_end_combat_for_owner(Program* p) {
  pop_args(p);
  if (!isInCombat()) return;
  // This is set for any script that calls during combat, even one without an owner; only the
  // clearing of the attack below depends on the owner being a critter.
  game_quit_state = 1;
  Object* owner = own_object(p);
  if (owner != nullptr && is_critter(owner)) stop_attacking(owner);
}

// Sight needs the same elevation, a place on the map for both, perception in range, and then a
// straight line that ends at the target.
void op_obj_can_see_obj(Program* p) {
  const Args a = pop_args(p);
  Object* looker = a.obj(0);
  Object* target = a.obj(1);
  if (looker == nullptr || target == nullptr) {
    op_error(p, kOpErrorNullObject);
    push_int(p, 0);
    return;
  }
  int result = 0;
  // The tests run in this order so that a tile of -1, an object not on the map, never reaches the
  // perception test or the path search.
  if (looker->elevation == target->elevation && looker->tile != -1 && target->tile != -1 &&
      combat_ai_within_perception(looker, target)) {
    Object* blocker = nullptr;
    anim_make_straight_path(looker, looker->tile, target->tile, nullptr, &blocker, kSightStride);
    // The target must itself be what the line runs into. Another object in between gives 0, and so
    // does a line that meets nothing, because the blocker is then still null.
    result = blocker == target ? 1 : 0;
  }
  push_int(p, result);
}

// Hearing uses the same elevation, tile and perception tests as sight but traces no line, so
// objects in between do not matter. A null object gives 0 without a report.
void op_obj_can_hear_obj(Program* p) {
  const Args a = pop_args(p);
  Object* listener = a.obj(0);
  Object* source = a.obj(1);
  int result = 0;
  if (listener != nullptr && source != nullptr && listener->elevation == source->elevation &&
      listener->tile != -1 && source->tile != -1) {
    result = combat_ai_within_perception(listener, source);
  }
  push_int(p, result);
}

// Party ------------------------------------------------------------------------

void op_party_add(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  partyMemberAdd(critter);
}

// Like op_party_add, this pushes no result, so a script learns nothing about whether the party
// changed.
void op_party_remove(Program* p) {
  const Args a = pop_args(p);
  Object* critter = a.obj(0);
  if (critter == nullptr) {
    op_error(p, kOpErrorNullObject);
    return;
  }
  partyMemberRemove(critter);
}

void op_party_member_obj(Program* p) {
  const Args a = pop_args(p);
  // The lookup's result is pushed as it comes, with no check or error report here.
  push_object(p, partyMemberFindByPid(a.i(0)));
}

}  // namespace intextra
