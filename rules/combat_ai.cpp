#include "rules/combat_ai.h"

#include <algorithm>
#include <vector>

#include "rules/critter.h"
#include "rules/stat.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {
constexpr int kPerceptionHexes = 5;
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

namespace {
// interim: the AI's copy of the combat list.
std::vector<Object*> ai_list;
}  // namespace

// interim: a plain copy until the AI's target choice is built.
void combat_ai_list_copy(int count, Object** list) {
  ai_list.assign(list, list + (list != nullptr && count > 0 ? count : 0));
}
void combat_ai_list_free() { ai_list.clear(); }
void combat_ai_list_remove(Object* critter) {
  ai_list.erase(std::remove(ai_list.begin(), ai_list.end(), critter), ai_list.end());
}
int combat_ai_list_count() { return static_cast<int>(ai_list.size()); }
Object* combat_ai_list_entry(int index) {
  return index >= 0 && index < combat_ai_list_count() ? ai_list[index] : nullptr;
}
