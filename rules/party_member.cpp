#include "rules/party_member.h"

#include <cstdio>
#include <string>
#include <vector>

#include "files/config.h"
#include "game/strparse.h"
#include "platform/debug.h"
#include "rules/combat_ai.h"
#include "rules/skill.h"
#include "world/object.h"
#include "world/proto.h"

namespace {

constexpr char kPartyFile[] = "data\\party.txt";
constexpr char kSectionFormat[] = "Party Member %d";

struct PartyMemberType {
  int32_t pid;
  PartyMemberConfig config;
  PartyMemberLevelState level;
};

std::vector<PartyMemberType> types;

PartyMemberType player_type() {
  PartyMemberType type{};
  type.pid = kDudePid;
  type.config.level_pids[0] = -1;
  return type;
}

// The words of a comma list set the flags at their positions in the list.
void read_flags(Config* config, const char* section, const char* key, const char** words, int count,
                int32_t* flags) {
  char* value = nullptr;
  if (config_get_string(config, section, key, &value) != 1 || value == nullptr) return;
  std::string text(value);
  char* cursor = text.data();
  while (*cursor != '\0') {
    char* before = cursor;
    int index = -1;
    if (strParseStrFromList(&cursor, &index, words, count) == 0 && index >= 0 && index < count)
      flags[index] = 1;
    if (cursor == before) break;
  }
}

void read_levels(Config* config, const char* section, PartyMemberConfig& c) {
  c.level_pids[0] = -1;
  int every = 0;
  if (config_get_value(config, section, "level_up_every", &every) != 1) return;
  c.level_up_every = every;
  int minimum = 0;
  if (config_get_value(config, section, "level_minimum", &minimum) == 1) c.level_minimum = minimum;
  char* value = nullptr;
  if (config_get_string(config, section, "level_pids", &value) != 1 || value == nullptr) {
    debug_printf("\nERROR:partyMember_init: Failed to load level information properly!\n");
    c.level_minimum = 0;
    c.level_up_every = 0;
    return;
  }
  std::string text(value);
  char* cursor = text.data();
  while (*cursor != '\0' && c.level_pid_count < kPartyMemberLevelPidsMax) {
    int pid = -1;
    strParseInt(&cursor, &pid);
    c.level_pids[c.level_pid_count++] = pid;
  }
}

}  // namespace

int partyMember_init() {
  types.clear();
  Config config;
  if (config_init(&config) != 1) return -1;
  config_load(&config, kPartyFile, 1);
  for (int number = 0;; ++number) {
    char section[32];
    std::snprintf(section, sizeof(section), kSectionFormat, number);
    int pid = 0;
    if (config_get_value(&config, section, "party_member_pid", &pid) != 1) break;
    PartyMemberType type{};
    type.pid = pid;
    PartyMemberConfig& c = type.config;
    read_flags(&config, section, "area_attack_mode", kAiAreaAttackModeWords, kAiAreaAttackModeCount,
               c.area_attack_mode);
    read_flags(&config, section, "run_away_mode", kAiRunAwayModeWords, kAiRunAwayModeCount,
               c.run_away_mode);
    read_flags(&config, section, "best_weapon", kAiBestWeaponWords, kAiBestWeaponCount,
               c.best_weapon);
    read_flags(&config, section, "distance", kAiDistanceWords, kAiDistanceCount, c.distance);
    read_flags(&config, section, "attack_who", kAiAttackWhoWords, kAiAttackWhoCount, c.attack_who);
    read_flags(&config, section, "chem_use", kAiChemUseWords, kAiChemUseCount, c.chem_use);
    read_flags(&config, section, "disposition", kAiDispositionWords, kAiDispositionCount,
               c.disposition);
    read_levels(&config, section, c);
    types.push_back(type);
  }
  config_exit(&config);
  // Type 0 is the player's, whatever the file says.
  if (types.empty()) types.push_back(player_type());
  return 0;
}

void partyMember_reset() {
  for (PartyMemberType& type : types) type.level = PartyMemberLevelState{};
}

void partyMember_exit() {
  types.clear();
  types.shrink_to_fit();
}

int partyMemberTypeCount() { return types.empty() ? 1 : int(types.size()); }

int partyMemberTypePid(int type) {
  if (types.empty()) return type == 0 ? kDudePid : -1;
  return type >= 0 && type < int(types.size()) ? types[size_t(type)].pid : -1;
}

const PartyMemberConfig* partyMemberTypeConfig(int type) {
  return type >= 0 && type < int(types.size()) ? &types[size_t(type)].config : nullptr;
}

PartyMemberLevelState* partyMemberTypeLevelState(int type) {
  return type >= 0 && type < int(types.size()) ? &types[size_t(type)].level : nullptr;
}

// interim: the entries of the interim party (the player alone).
Object* partyMemberBestAtSkill(int skill) {
  Object* best = nullptr;
  int best_level = 0;
  for (int index = 0; index < partyMemberCount(); ++index) {
    Object* member = partyMemberAt(index);
    if (member == nullptr || (member->flags & kObjectHidden) != 0) continue;
    const int level = skill_level(member, skill);
    if (level > best_level) {
      best = member;
      best_level = level;
    }
  }
  return best;
}

// interim: as the party module will answer it.
int partyMemberBestSkill(Object* critter) {
  if (critter == nullptr || proto_type(critter->pid) != kObjTypeCritter) return 0;
  int best = 0;
  int best_level = skill_level(critter, 0);
  for (int skill = 1; skill < kSkillTotal; ++skill) {
    const int level = skill_level(critter, skill);
    if (level > best_level) {
      best = skill;
      best_level = level;
    }
  }
  return best;
}

// interim: members do not level until the party is built.
void partyMemberIncLevels() {}

// interim: every critter is taken until the party tables are built.
int partyMemberAdd(Object* critter) { return critter != nullptr ? 0 : -1; }
// interim: there is no party yet beyond the player.
void partyMemberRemoveAll() {}
// interim: there is no party yet beyond the player, so nobody leaves it.
int partyMemberRemove(Object* critter) { return critter != nullptr ? 0 : -1; }
// interim: reactions are not kept until the party and reaction rules are built.
void reaction_set(Object* /*critter*/, int /*value*/) {}

// interim: only the player until the party is built.
int partyMemberIsInParty(Object* object) { return object != nullptr && object == obj_dude ? 1 : 0; }
// interim: the party block; nothing is written until the module is built.
int partyMemberWriteSave(XFile* /*stream*/) { return 0; }

// interim: the party block; nothing is read until the module is built.
int partyMemberReadSave(XFile* /*stream*/) { return 0; }

// interim: no party is kept yet, so there is nothing to suspend.
int partyMemberSuspendForSave() { return 0; }

// interim: no party is kept yet, so there is nothing to resume.
int partyMemberResumeAfterSave() { return 0; }

// interim: the party is only the player until party members are built.
void partyMemberPrepLoad() {}
// interim: the party is only the player until party members are built.
void partyMemberRecoverLoad() {}
// interim: the party is only the player until party members are built.
void partyMemberPlaceNearPlayer() {}
// interim: the party is only the player until party members are built.
void partyMemberSaveProtos() {}
// interim: the party is only the player until party members are built.
void partyMemberPrepItemSaveAll() {}

// interim: the party is only the player until party members are built.
int partyMemberCount() { return obj_dude != nullptr ? 1 : 0; }

// interim: the party is only the player until party members are built.
Object* partyMemberAt(int index) { return index == 0 ? obj_dude : nullptr; }
