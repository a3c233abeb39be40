#include "rules/combat_ai.h"

#include "game/scripts.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {
constexpr int kPerceptionHexes = 5;
constexpr int kFixedParamJoin = 5;

Object** ai_list = nullptr;
int ai_list_count = 0;
}  // namespace

const char* kAiAreaAttackModeWords[kAiAreaAttackModeCount] = {"always", "sometimes", "be_sure",
                                                              "be_careful", "be_absolutely_sure"};
const char* kAiRunAwayModeWords[kAiRunAwayModeCount] = {
    "none", "coward", "finger_hurts", "bleeding", "not_feeling_good", "tourniquet", "never"};
const char* kAiBestWeaponWords[kAiBestWeaponCount] = {
    "no_pref", "melee",   "melee_over_ranged",   "ranged_over_melee",
    "ranged",  "unarmed", "unarmed_over_thrown", "random"};
const char* kAiDistanceWords[kAiDistanceCount] = {"stay_close", "charge", "snipe", "on_your_own",
                                                  "stay"};
const char* kAiAttackWhoWords[kAiAttackWhoCount] = {"whomever_attacking_me", "strongest", "weakest",
                                                    "whomever", "closest"};
const char* kAiChemUseWords[kAiChemUseCount] = {
    "clean", "stims_when_hurt_little", "stims_when_hurt_lots", "sometimes", "anytime", "always"};
const char* kAiDispositionWords[kAiDispositionCount] = {"none",      "custom",     "coward",
                                                        "defensive", "aggressive", "berserk"};

// interim: no packets are loaded yet.
AIPacket* ai_packet_of(Object* /*critter*/) { return nullptr; }

// interim: no packets are loaded yet.
AIPacket* ai_packet_by_number(int /*number*/) { return nullptr; }

// interim: the module has no tables yet, so there is nothing to load.
int combat_ai_init() { return 0; }

// interim: the module keeps no game state yet.
void combat_ai_reset() {}

// interim: the module holds nothing to free yet.
void combat_ai_exit() {}

// interim: the packet word alone until the AI keeps its own tables.
void combat_ai_set_ai_packet(Object* critter, int packet) {
  if (critter == nullptr || !critter_is_critter(critter)) return;
  critter->data.critter.combat.ai_packet = packet;
}

// interim: the range from perception alone, without light or facing.
int combat_ai_within_perception(Object* looker, Object* target) {
  if (looker == nullptr || target == nullptr) return 0;
  const int range = stat_get_value(looker, kStatPerception) * kPerceptionHexes;
  return obj_dist(looker, target) <= range ? 1 : 0;
}

// interim: the AI packets of the party members; nothing is written until the module is built.
int combat_ai_save(XFile* /*stream*/) { return 0; }

// interim: the AI packets of the party members; nothing is read until the module is built.
int combat_ai_load(XFile* /*stream*/) { return 0; }

// interim: the team word alone until the AI keeps its own tables.
void combat_ai_set_team(Object* critter, int team) {
  if (critter == nullptr || proto_type(critter->pid) != kObjTypeCritter) return;
  critter->data.critter.combat.team = team;
}

// The AI's list copy ------------------------------------------------------------------------------

void combat_ai_list_copy(int count, Object** list) {
  combat_ai_list_free();
  if (count <= 0 || list == nullptr) return;
  ai_list = static_cast<Object**>(internal_malloc(sizeof(Object*) * static_cast<size_t>(count)));
  if (ai_list == nullptr) return;
  for (int i = 0; i < count; ++i) ai_list[i] = list[i];
  ai_list_count = count;
}

void combat_ai_list_free() {
  if (ai_list != nullptr) internal_free(ai_list);
  ai_list = nullptr;
  ai_list_count = 0;
}

void combat_ai_list_remove(Object* critter) {
  for (int i = 0; i < ai_list_count; ++i) {
    if (ai_list[i] != critter) continue;
    ai_list[i] = ai_list[ai_list_count - 1];
    --ai_list_count;
    return;
  }
}

int combat_ai_list_count() { return ai_list_count; }

Object* combat_ai_list_entry(int index) {
  return index >= 0 && index < ai_list_count ? ai_list[index] : nullptr;
}

// Joining and giving up
// -----------------------------------------------------------------------------

namespace {

bool out_of_action(const Object* critter) {
  return (critter->data.critter.combat.results & (kCombatResultKnockedOut | kCombatResultDead)) !=
         0;
}

// The input step and the procedure may take the critter out of the combat, or destroy it.
bool gone(const Object* critter) { return isInCombat() != 0 && combat_list_find(critter) == -1; }

}  // namespace

// interim: the target search of a critter outside the player's party: who hit it, else the player.
Object* ai_danger_source(Object* critter) {
  if (critter == nullptr || !critter_is_critter(critter)) return nullptr;
  Object* who = critter->data.critter.combat.who_hit_me;
  if (who != nullptr && who != critter && critter_is_dead(who) == 0) return who;
  if (obj_dude != nullptr && critter != obj_dude && combat_is_hostile_to_player(critter) != 0 &&
      combat_ai_within_perception(critter, obj_dude) != 0) {
    return obj_dude;
  }
  return nullptr;
}

int combat_ai_wants_to_join(Object* critter) {
  process_input();
  if (critter == nullptr || gone(critter) || !critter_is_critter(critter)) return 0;
  if ((critter->flags & kObjectHidden) != 0 || critter->elevation != obj_dude->elevation ||
      out_of_action(critter)) {
    return 0;
  }
  if (critter->data.critter.combat.damage_last_turn > 0) return 1;
  if (critter->sid != -1) {
    scr_set_objs(critter->sid, nullptr, nullptr);
    scr_set_fixed_param(critter->sid, kFixedParamJoin);
    exec_script_proc(critter->sid, kScriptProcCombat);
    if (gone(critter)) return 0;
  }
  const int32_t status = critter->data.critter.combat.combat_state;
  if ((status & kCombatStatusEngaged) != 0) return 1;
  if ((status & (kCombatStatusStops | kCombatStatusFlees)) != 0) return 0;
  return ai_danger_source(critter) != nullptr ? 1 : 0;
}

int combat_ai_is_out_of_fight(Object* critter) {
  process_input();
  if (critter == nullptr || gone(critter) || !critter_is_critter(critter)) return 1;
  const int32_t status = critter->data.critter.combat.combat_state;
  if ((status & (kCombatStatusStops | kCombatStatusFlees)) != 0 || out_of_action(critter)) return 1;
  Object* target = ai_danger_source(critter);
  return target != nullptr && combat_ai_within_perception(critter, target) != 0 ? 0 : 1;
}

// interim: one attack without moving, with the weapon in the right hand or the fists: on the start
// record's target, else on who hit it, else on the player when it is hostile to the player.
Object* combat_ai_turn(Object* critter, Object* target) {
  if (critter == nullptr || !critter_is_critter(critter) || critter_is_dead(critter) != 0) {
    return nullptr;
  }
  if (target == nullptr || target == critter || !critter_is_critter(target) ||
      critter_is_dead(target) != 0) {
    target = critter->data.critter.combat.who_hit_me;
    if (target == critter || !critter_is_critter(target) || critter_is_dead(target) != 0) {
      target = nullptr;
    }
  }
  if (target == nullptr && obj_dude != nullptr && critter != obj_dude &&
      combat_is_hostile_to_player(critter) != 0 && critter_is_dead(obj_dude) == 0) {
    target = obj_dude;
  }
  if (target == nullptr) return nullptr;
  Object* weapon = item_in_hand_for_hit_mode(critter, kHitModeRightPrimary);
  const int hit_mode = weapon != nullptr && item_get_type(weapon) == kItemTypeWeapon
                           ? kHitModeRightPrimary
                           : kHitModePunch;
  if (combat_attack_check(critter, target, hit_mode, 0) != 0) return nullptr;
  if (combat_attack(critter, target, hit_mode, kHitLocationUncalled) == -1) return nullptr;
  combat_wait_for_animations();
  return target;
}

// interim: no fights between groups yet.
int combat_ai_combat_start(Object** list, int /*count*/) { return list == nullptr ? -1 : 0; }

// interim: nobody is drawn in by a team-mate yet.
void combat_ai_engage_team_of(Object* /*critter*/) {}

// interim: no fights between groups yet.
int combat_ai_forget_team_fight() { return 0; }

// interim: no critter reloads yet.
void ai_reload_wielded_weapon(Object* /*critter*/, int /*announce*/) {}

// interim: nobody looks on until perception is built.
void combat_ai_notice_death(Object* /*critter*/) {}

// interim: the threat of the one it fights is not weighed yet.
void combat_ai_consider_attacker(Object* critter, Object* attacker) {
  if (critter == nullptr || attacker == nullptr || !critter_is_critter(critter)) return;
  if (critter->data.critter.combat.who_hit_me == nullptr) critter_set_who_hit_me(critter, attacker);
}

// interim: no taunts are loaded yet.
int combatai_msg(Object* /*critter*/, AttackRecord* /*record*/, int /*kind*/, int /*delay*/) {
  return -1;
}
