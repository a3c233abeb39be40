// Party members: the critters that travel with the player, from
// "data\\party.txt".
#pragma once

#include <cstdint>

struct XFile;

struct Object;

// What a party-member type allows and how it levels: the allowed-option
// flags (0/1) of the AI settings' word lists in their order, then the level
// information.
constexpr int kPartyMemberLevelPidsMax = 5;
struct PartyMemberConfig {
  int32_t area_attack_mode[5];
  int32_t run_away_mode[7];
  int32_t best_weapon[8];
  int32_t distance[5];
  int32_t attack_who[5];
  int32_t chem_use[6];
  int32_t disposition[6];
  int32_t level_minimum;
  int32_t level_up_every;
  int32_t level_pid_count;
  int32_t level_pids[kPartyMemberLevelPidsMax];  // the first is -1 when there are none
};
static_assert(sizeof(PartyMemberConfig) == 50 * sizeof(int32_t));

// The level-up state of a party-member type.
struct PartyMemberLevelState {
  int32_t levels_gained;
  int32_t level_ups;
  int32_t early;
};

// Start-up step: reads the party-member types of "data\\party.txt" (a
// missing file leaves only type 0, the player). 0; -1 when a table cannot
// be allocated (which ends start-up).
int partyMember_init();
// New-game step: the level-up states := 0.
void partyMember_reset();
// Shutdown step: frees the tables.
void partyMember_exit();

// The party-member types: their number (at least 1, type 0 being the
// player), each one's prototype id (-1 for a bad type), its configuration
// and its level-up state (null for a bad type).
int partyMemberTypeCount();
int partyMemberTypePid(int type);
const PartyMemberConfig* partyMemberTypeConfig(int type);
PartyMemberLevelState* partyMemberTypeLevelState(int type);

// interim: the party entry (the player included) with the highest level in a skill, the first on
// ties; null when all are 0. Only the player until the party is built.
Object* partyMemberBestAtSkill(int skill);
// interim: the critter's skill with the highest level (the first on ties); 0 for a non-critter.
int partyMemberBestSkill(Object* critter);
// interim: the party's level-ups after each level of the player; nothing until the party is built.
void partyMemberIncLevels();

// interim: adds a critter to the party. 0, or -1 when refused.
int partyMemberAdd(Object* critter);
// interim: removes every party member but the player.
void partyMemberRemoveAll();
// interim: takes a critter out of the party (on its death). 0, or -1.
int partyMemberRemove(Object* critter);
// interim: sets a critter's reaction to the player (a hit sets -3).
void reaction_set(Object* critter, int value);
// interim: 1 when the object is a member of the party; only the player until the party is built.
int partyMemberIsInParty(Object* object);
// interim: saved-game row: the party block; writes and reads nothing until the module is built. 0.
int partyMemberWriteSave(XFile* stream);
int partyMemberReadSave(XFile* stream);
// interim: prepares the party for a save and restores it after. 0, or -1.
int partyMemberSuspendForSave();
int partyMemberResumeAfterSave();
// interim: the party around a map change and a save.
void partyMemberPrepLoad();
void partyMemberRecoverLoad();
void partyMemberPlaceNearPlayer();
void partyMemberSaveProtos();
void partyMemberPrepItemSaveAll();
// interim: the members of the party, the player first (index 0); only the player until the party
// is built. The member at an index, null when out of range.
int partyMemberCount();
Object* partyMemberAt(int index);
