// Combat AI: the AI packets of "data\\ai.txt" and the critters' choices in combat.
#pragma once

struct XFile;

// The word lists of the AI settings, each in its order; a list that starts
// with "none" stores the position minus 1. Party-member types and the custom
// panel read the same lists.
constexpr int kAiAreaAttackModeCount = 5;
constexpr int kAiRunAwayModeCount = 7;
constexpr int kAiBestWeaponCount = 8;
constexpr int kAiDistanceCount = 5;
constexpr int kAiAttackWhoCount = 5;
constexpr int kAiChemUseCount = 6;
constexpr int kAiDispositionCount = 6;
extern const char* kAiAreaAttackModeWords[kAiAreaAttackModeCount];
extern const char* kAiRunAwayModeWords[kAiRunAwayModeCount];
extern const char* kAiBestWeaponWords[kAiBestWeaponCount];
extern const char* kAiDistanceWords[kAiDistanceCount];
extern const char* kAiAttackWhoWords[kAiAttackWhoCount];
extern const char* kAiChemUseWords[kAiChemUseCount];
extern const char* kAiDispositionWords[kAiDispositionCount];

struct Object;
// interim: sets a critter's AI packet word; nothing for a non-critter.
void combat_ai_set_ai_packet(Object* critter, int packet);
// interim: 1 when the target is within perception x 5 hexes of the looker (facing, light and
// sneaking not looked at), else 0.
int combat_ai_within_perception(Object* looker, Object* target);

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int combat_ai_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void combat_ai_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void combat_ai_exit();
// interim: saved-game row: the AI packets of the party members; writes and reads nothing until the
// module is built. 0.
int combat_ai_save(XFile* stream);
int combat_ai_load(XFile* stream);

struct Object;
// interim: sets a critter's team word; nothing for a non-critter.
void combat_ai_set_team(Object* critter, int team);
// interim: the AI's own copy of the combat list (all of its entries): taken, freed, a critter
// taken out; its count and entries (none outside 0..count - 1).
void combat_ai_list_copy(int count, Object** list);
void combat_ai_list_free();
void combat_ai_list_remove(Object* critter);
int combat_ai_list_count();
Object* combat_ai_list_entry(int index);
