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

// Membership. Add: 0 when added or already in the party (or a member of
// the same pid is), -1 for the see-through object, when full or while
// suspended. Remove: 0, or -1 for
// the player, a critter not in the party or while suspended.
int partyMemberAdd(Object* critter);
int partyMemberRemove(Object* critter);
// New game and loading: every member but the player leaves, the scripts
// but the kept ones go and the saved item scripts are forgotten.
void partyMemberRemoveAll();
// 1 when the object is in the party (the player included).
int partyMemberIsInParty(Object* object);
// The member with that prototype id or that object id, or null.
Object* partyMemberFindByPid(int pid);
Object* partyMemberFindObjectById(int id);
// 1 when the critter's prototype is one of the party-member types'.
int partyMemberIsPartyType(Object* critter);
// The type record of the critter's pid (types 1 and up) into *config; 0,
// or -1 when none.
int partyMemberFindConfig(Object* critter, PartyMemberConfig* config);
// The level-up state of the critter's type (null when none) and clearing it.
PartyMemberLevelState* partyMemberLevelState(Object* critter);
int partyMemberClearLevelState(Object* critter);
// 1 when the critter's type allows an AI setting's stored value (for the
// run-away mode and the disposition the word's position minus 1).
int partyMemberSupportsAreaAttackMode(Object* critter, int value);
int partyMemberSupportsRunAwayMode(Object* critter, int value);
int partyMemberSupportsBestWeapon(Object* critter, int value);
int partyMemberSupportsDistance(Object* critter, int value);
int partyMemberSupportsAttackWho(Object* critter, int value);
int partyMemberSupportsChemUse(Object* critter, int value);
int partyMemberSupportsDisposition(Object* critter, int value);

// The entries of the party, the player first (index 0): their number and
// the object at an index (null when out of range).
int partyMemberCount();
Object* partyMemberAt(int index);
// The entries less the members that are not critters, dead or hidden.
int partyMemberActiveCount();
// The critter's skill with the highest level (the first on ties); 0 for a
// non-critter.
int partyMemberBestSkill(Object* critter);
// The visible critter entry with the highest level in a skill (the first on
// ties; null when all are 0), and that level.
Object* partyMemberBestAtSkill(int skill);
int partyMemberHighestSkillLevel(int skill);
// Healing: whether a living, visible member below its maximum hit points
// needs it, the largest shortfall, and resting for hours (0 under 3 hours,
// else 1).
int partyMemberNeedsHealing();
int partyMemberMostHitPointsMissing();
int partyMemberHealAll(int hours);

// The members around the player after a map entry.
void partyMemberPlaceNearPlayer();
// The members' level-ups after each level of the player.
void partyMemberIncLevels();
// A member takes the stats and skills of a level prototype. 0, or -1.
int partyMemberChangeLevel(Object* critter, int level_pid);

// Leaving a map: the members' scripts with their map-local variables and
// the scripts of the items they carry are kept aside. -1 when already
// suspended.
int partyMemberPrepLoad();
// Arriving: the kept scripts come back on the new map. -1 when not
// suspended.
int partyMemberRecoverLoad();
// The scripts of a critter's items kept aside, and all kept item scripts
// brought back.
int partyMemberItemSaveAll(Object* critter);
int partyMemberItemRecoverAll();
// A map's copies of party members that are not the members themselves go.
int partyMemberFixDoubles();
// Before a map is saved: the members' item scripts are kept out of the map
// file, and the members' prototypes written.
void partyMemberPrepItemScriptsForSave();
void partyMemberSaveProtos();
// A new object id for a carried item: one no object of the map has.
int partyMemberNextItemId();
// The counter of the kept item scripts' numbers.
int partyMemberItemScriptCounter();
// Applies the critter's pending drug effects (queue type 0) at once, in
// their queued order, and takes them off the queue. 1 when the critter died
// of them (the rest are dropped), else 0.
int partyMemberFlushDrugEffects(Object* critter);

// Saved-game row: the entries' object ids, the item-script counter and the
// level-up states. Reading fails (-1) on a count outside the party's room
// or levels gained outside a type's level prototypes.
int partyMemberWriteSave(XFile* stream);
int partyMemberReadSave(XFile* stream);
// Around a save: the members and their scripts are saved with the map.
int partyMemberSuspendForSave();
int partyMemberResumeAfterSave();

// Reaction: a critter's attitude to the player, its script's local
// variable 0. Bands: 0 bad (up to -10), 1 neutral (-9..10), 2 good.
int reaction_get(Object* critter);
int reaction_set(Object* critter, int value);
int reaction_band(int value);
// The nine levels -4..4 into the script's local variable 1; the band.
int reaction_set_level(int sid, int value);
// Always 0.
int reaction_influence_stub(int a, int b, int c);
