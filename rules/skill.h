// Skills: the 18 skills, their table, the player's four tag skills, the
// level formula, point costs, the skill roll, and the built-in effects of
// using the healing, repair and stealing skills on a target with the
// three-uses-a-day rule. Skill points live in the critter's prototype data.
#pragma once

struct XFile;
struct CritterProtoData;
struct Object;

// SkillId.
constexpr int kSkillFirearms = 0;
constexpr int kSkillHeavyFirearms = 1;
constexpr int kSkillEnergyWeapons = 2;
constexpr int kSkillUnarmed = 3;
constexpr int kSkillMelee = 4;
constexpr int kSkillThrowing = 5;
constexpr int kSkillLightHealing = 6;
constexpr int kSkillFullHealing = 7;
constexpr int kSkillSneaking = 8;
constexpr int kSkillHandiwork = 9;
constexpr int kSkillStealing = 10;
constexpr int kSkillExplosives = 11;
constexpr int kSkillDevices = 12;
constexpr int kSkillRobotRepair = 13;
constexpr int kSkillPersuasion = 14;
constexpr int kSkillBartering = 15;
constexpr int kSkillChance = 16;
constexpr int kSkillTravel = 17;
constexpr int kSkillTotal = 18;
constexpr int kSkillTagSlots = 4;
constexpr int kSkillLevelCap = 300;
constexpr int kSkillUseSlots = 3;

// Results of the point functions.
constexpr int kSkillErrorBadId = -5;
constexpr int kSkillErrorNoPoints = -4;
constexpr int kSkillErrorAtCap = -3;
constexpr int kSkillErrorNothingToTake = -2;

// Start-up step: loads "skill.msg", fills the texts, clears tags and use
// times. 0, or -1 when the list cannot be made or loaded.
int skill_init();
// New-game step: no tags, no use times.
void skill_reset();
// Shutdown step: frees the message list.
void skill_exit();
// Saved-game rows: the tag skills (4 int32) and the use times (54 uint32).
int skill_save_tags(XFile* stream);
int skill_load_tags(XFile* stream);
int skill_save_use_times(XFile* stream);
int skill_load_use_times(XFile* stream);

// Copy the first count (at most 4) tag slots; a value that is neither -1
// nor a skill becomes -1 (with a debug line).
void skill_set_tags(const int* values, int count);
void skill_get_tags(int* values, int count);
int skill_is_tagged(int skill);
// The 18 point counters of a data block := 0.
void skill_clear_points(CritterProtoData* data);

// The level by the formula; -5 for a bad id, 0 for a non-critter.
int skill_level(Object* critter, int skill);
int skill_base(int skill);
int skill_points(Object* critter, int skill);
const char* skill_name(int skill);
const char* skill_description(int skill);
const char* skill_attribute_text(int skill);
int skill_image(int skill);
// Spending and taking back points: 0 (or the stat_pc_set result), or one of
// the kSkillError results.
int skill_inc_point(Object* critter, int skill);
int skill_inc_point_free(Object* critter, int skill);
int skill_dec_point(Object* critter, int skill);
int skill_dec_point_free(Object* critter, int skill);
// Skill points that one point costs at a level.
int skill_point_cost(int level);
// The skill roll (a party member may roll for the player): a RollResult; 1
// for a bad id. The margin is stored when the pointer is given.
int skill_roll(Object* critter, int skill, int modifier, int* margin);
// The built-in effect of skills 6..13 on a target: 0 done, -1 refused.
int skill_perform(Object* user, Object* target, int skill, int modifier);
// The stealing check (planting with planting != 0): 1 unnoticed, 0
// noticed, -1 when a message is missing.
int skill_check_stealing(Object* thief, Object* victim, Object* item, int planting);
// Experience for successes of a use (the player only).
void skill_give_experience(Object* user, int skill, Object* target, int successes, int modifier);
// The three-uses-a-day rule: the slot to use, or -1 when refused.
int skill_use_slot_available(int skill);
int skill_use_slot_record(int skill);
void skill_use_times_reset();
int skill_difficulty_modifier(int skill);
// A random remark of a party member doing a skill for the player (kind 0
// or 1); "" when the message is missing, null for a bad kind.
const char* skill_party_member_remark(Object* critter, int kind);
// a rolls; when it succeeds b rolls, and when b succeeds too a's margin is
// reduced by b's and classified again.
int skill_opposed_roll(Object* a, Object* b, int skill, int modifier_a, int modifier_b,
                       int* margin);
