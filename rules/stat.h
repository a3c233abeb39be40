// Stats: the 38 numbers that describe a critter (StatId) and the five that
// only the player has (PcStatId). Stats 0..34 are stored in the critter's
// prototype data (base and bonus; critters of one prototype share them),
// 35..37 are the current hit points, poison and radiation levels of the
// critter object. The effective value is computed on every read.
#pragma once

#include <algorithm>
#include <cstdint>

#include "world/proto.h"

struct XFile;
struct CritterProtoData;
struct Object;

// StatId. Maximum hit points (7), maximum action points (8) and gender (34)
// are named in world/proto.h.
constexpr int kStatStrength = 0;
constexpr int kStatPerception = 1;
constexpr int kStatEndurance = 2;
constexpr int kStatCharisma = 3;
constexpr int kStatIntelligence = 4;
constexpr int kStatAgility = 5;
constexpr int kStatLuck = 6;
constexpr int kStatArmorClass = 9;
constexpr int kStatMeleeDamage = 11;
constexpr int kStatCarryWeight = 12;
constexpr int kStatSequence = 13;
constexpr int kStatHealingRate = 14;
constexpr int kStatCriticalChance = 15;
constexpr int kStatBetterCriticals = 16;
constexpr int kStatDamageThreshold = 17;   // 17..23, one per damage type
constexpr int kStatDamageResistance = 24;  // 24..30, one per damage type
constexpr int kStatRadiationResistance = 31;
constexpr int kStatPoisonResistance = 32;
constexpr int kStatAge = 33;
constexpr int kStatCurrentHitPoints = 35;
constexpr int kStatPoisonLevel = 36;
constexpr int kStatRadiationLevel = 37;
constexpr int kStatPrimaryCount = 7;

// PcStatId.
constexpr int kPcStatUnspentSkillPoints = 0;
constexpr int kPcStatLevel = 1;
constexpr int kPcStatExperience = 2;
constexpr int kPcStatReputation = 3;
constexpr int kPcStatKarma = 4;
constexpr int kPcStatCount = 5;
constexpr int kPcLevelMax = 99;

// A sum or product of values from scripts and files, taken wide, held to
// the range of a stored 32-bit value.
inline int stat_clamp_int(int64_t value) {
  return int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Results of the stat setters.
constexpr int kStatErrorBadId = -5;
constexpr int kStatErrorNotStored = -1;
constexpr int kStatErrorBelowMin = -2;
constexpr int kStatErrorAboveMax = -3;

// Start-up step: the player statistics to their defaults, "stat.msg"
// loaded and the texts filled. 0, or -1 when the list cannot be loaded (the
// names then stay null).
int stat_init();
// New-game step: the player statistics back to their defaults.
void stat_reset();
// Shutdown step: frees the message list.
void stat_exit();
// Saved-game row: the five player statistics (5 int32). 0, or -1.
int stat_save(XFile* stream);
int stat_load(XFile* stream);

// The effective value of a stat; 0 for an id outside 0..37 and for an object
// that is not a critter.
int stat_get_value(Object* critter, int stat);
// The stored base plus, for the player, the trait modifier. For 35..37 the
// current value (scripts may pass any id); 0 for other ids.
int stat_get_base(Object* critter, int stat);
// The stored base alone (0..34; 0 otherwise).
int stat_get_base_direct(Object* critter, int stat);
// The stored bonus of 0..34; 0 otherwise.
int stat_get_bonus(Object* critter, int stat);
// Sets a base: 0, or one of the kStatError results (nothing changes then).
// 7..32 are derived or bonus-only (-1). For 35..37 the difference goes to
// the critter's adjust function, whose result comes back.
int stat_set_base(Object* critter, int stat, int value);
int stat_inc_base(Object* critter, int stat);
int stat_dec_base(Object* critter, int stat);
// Stores the bonus of 0..34 (no range check); for 35..37 adds the value
// through the adjust function. -5 for a bad id or a non-critter.
int stat_set_bonus(Object* critter, int stat, int value);
// Every base stat 0..34 := its default, every bonus := 0.
void stat_fill_defaults(CritterProtoData* data);
// Recomputes the derived base stats from the effective primary stats.
void stat_recalc_derived(Object* critter);
// The table's texts and skilldex image, null (0) outside 0..37.
const char* stat_name(int stat);
const char* stat_description(int stat);
int stat_image(int stat);
// The word for a primary value (clamped to 1..10 first).
const char* stat_value_word(int value);
// Rolls 1..10 against the stat plus modifier: 2 (success) or 1 (failure);
// margin := value + modifier - roll when the pointer is given.
int stat_roll(Object* critter, int stat, int modifier, int* margin);
// The table's minimum, maximum and default of a stat (0 outside 0..37).
int stat_minimum(int stat);
int stat_maximum(int stat);
int stat_default(int stat);

// Player statistics.
int stat_pc_get(int id);
const char* stat_pc_name(int id);
const char* stat_pc_description(int id);
// 0 (or the level-up's result) on success, -5 bad id, -2 / -3 out of range.
int stat_pc_set(int id, int value);
void stat_pc_reset();
// The experience that reaches a level; -1 for 99 and above.
int stat_pc_exp_for_level(int level);
int stat_pc_next_level_exp();
// Adds experience and runs the level-ups (with the party's level-ups).
int stat_pc_add_experience(int amount);
// The level-up loop; the party's level-ups only with party_flag. Returns 0.
int stat_pc_add_experience_levels(int amount, int party_flag);
// Stores a lower experience and lowers the level to match. Returns 0.
int stat_pc_lower_experience(int experience);
