// Turn-based combat: the combat loop, attacks and their results.
#pragma once

#include <cstdint>

struct XFile;
struct Object;

// Start-up step: clears the combat state and loads the combat messages.
// 0 on success; non-zero ends start-up.
// interim: no combat state exists yet, so start-up always succeeds.
int combat_init();
// New-game step: combat back to idle.
// interim: no combat state exists yet.
void combat_reset();
// Shutdown step.
// interim: no combat state exists yet.
void combat_exit();

// interim: clears the per-attack results and the damage taken last turn of a critter.
void combat_data_clear(Object* critter);
// interim: 1 while combat runs.
int isInCombat();
// interim: gives a critter its combat outline after it moved, during combat.
void combat_update_critter_outline(Object* critter, int keep);
// interim: takes a critter out of the combat list.
void combat_remove_critter(Object* critter);
// interim: the index of the first object from start whose cid is cid, or count.
int combat_find_combat_id(int start, int cid, Object** objects, int count);

// interim: the record that starts a combat with a first attack.
struct CombatStartInfo {
  Object* attacker;
  Object* target;
  int32_t action_points_bonus;
  int32_t to_hit_bonus;
  int32_t damage_bonus;
  int32_t min_damage;
  int32_t max_damage;  // 2147483647: no limit
  int32_t force_result_flags;
  int32_t attacker_results;
  int32_t defender_results;
};

// interim: kills a critter other than the player with a text in the monitor: the text, its
// destroy procedure, then death without a death animation.
void combat_kill_with_message(Object* critter, const char* text);

// interim: the combat state word; kCombatRunning while combat runs.
constexpr int kCombatRunning = 0x1;
extern int combat_state;
// interim: the start record of the combat while it is current; none until the turn sequence is
// built.
const CombatStartInfo* combat_start_info_current();
// interim: runs combat (with a first attack, or none).
void combat_run(CombatStartInfo* attack);
// interim: the team of the critter that knocked the player out, or -1.
int combat_player_knocked_out_by();
// interim: hooks of sequences marked as combat animations: one started, one ended.
void combat_attack_anim_started();
void combat_attack_anim_ended();
// interim: the free move points of the critter whose turn it is.
extern int combat_free_move;
// interim: saved-game row: the combat state; writes and reads nothing until the module is built. 0.
int combat_save(XFile* stream);
int combat_load(XFile* stream);
// interim: ends a running combat at once.
void combat_end_forced();
// interim: the critter whose turn it is; none until the turn sequence is built.
Object* combat_current_combatant();
// interim: forgets the critter's last target of the AI; nothing until the AI keeps one.
void combat_ai_info_set_last_target(Object* critter, Object* target);

// Attacks and critical hits ------------------------------------------------------------------

// CombatResult bits of an attack; 0x01 (knocked out), 0x02 (knocked down) and 0x80 (dead) are
// named in world/object.h. The bits 0..7 and 0x8000 last in a critter's combat words.
constexpr int32_t kCombatResultCrippledLeftLeg = 0x04;
constexpr int32_t kCombatResultCrippledRightLeg = 0x08;
constexpr int32_t kCombatResultCrippledLeftArm = 0x10;
constexpr int32_t kCombatResultCrippledRightArm = 0x20;
constexpr int32_t kCombatResultBlinded = 0x40;
constexpr int32_t kCombatResultHit = 0x100;          // the attack struck its defender
constexpr int32_t kCombatResultCritical = 0x200;     // a critical hit or failure
constexpr int32_t kCombatResultBurning = 0x400;      // read by the death animations
constexpr int32_t kCombatResultBypassArmor = 0x800;  // threshold and resistance count 20%
constexpr int32_t kCombatResultExplodes = 0x1000;    // the weapon blows up on its user
constexpr int32_t kCombatResultFumble = 0x2000;      // a message and an animation only
constexpr int32_t kCombatResultDropsWeapon = 0x4000;
constexpr int32_t kCombatResultLosesTurn = 0x8000;
constexpr int32_t kCombatResultHitsSelf = 0x10000;
constexpr int32_t kCombatResultEmptiesGun = 0x20000;
constexpr int32_t kCombatResultThrowFumble = 0x40000;  // read by the throwing animation
constexpr int32_t kCombatResultHurtsSelf = 0x80000;    // 1..5 damage to the attacker
constexpr int32_t kCombatResultRandomTarget = 0x100000;
constexpr int32_t kCombatResultRandomLimb = 0x200000;  // becomes one limb bit at once
constexpr int32_t kCombatResultInOwnBlast = 0x400000;
// The bits that last in a critter's combat words.
constexpr int32_t kCombatResultLastingMask = 0x80FF;
// Critter prototype flags the attacks test (besides kCritterFlagNoDamage and
// kCritterFlagNoKnockBack of rules/critter.h).
constexpr int32_t kCritterFlagKeepsWeapon = 0x40;
// Weapon perks the attacks know.
constexpr int kWeaponPerkLongRange = 58;
constexpr int kWeaponPerkAccurate = 59;
constexpr int kWeaponPerkPenetrate = 60;
constexpr int kWeaponPerkKnockback = 61;
constexpr int kWeaponPerkScope = 64;
constexpr int kWeaponPerkNightSight = 66;
constexpr int kWeaponPerkKnockout = 117;

// HitLocation.
enum HitLocation : int {
  kHitLocationHead = 0,
  kHitLocationLeftArm = 1,
  kHitLocationRightArm = 2,
  kHitLocationTorso = 3,
  kHitLocationRightLeg = 4,
  kHitLocationLeftLeg = 5,
  kHitLocationEyes = 6,
  kHitLocationGroin = 7,
  kHitLocationUncalled = 8,
  kHitLocationCount = 9,
};
// The to-hit penalty of each location; the critical chance rises by as much.
inline constexpr int kHitLocationModifier[kHitLocationCount] = {-40, -30, -30, 0, -20,
                                                                -20, -60, -30, 0};
// 0 for a location outside the table.
int combat_hit_location_modifier(int location);

// One attack: attacker, defender, hit mode, weapon, the locations, damage and result flags of
// everyone caught, and up to six other victims.
constexpr int kAttackExtrasMax = 6;
struct AttackRecord {
  Object* attacker;
  int32_t hit_mode;
  Object* weapon;  // the item of the hit mode, or none
  int32_t attacker_hit_location;
  int32_t attacker_damage;
  int32_t attacker_flags;
  int32_t rounds_used;
  int32_t critical_message;  // combat.msg number, -1 none
  Object* defender;
  int32_t target_tile;  // the defender's tile, or where a miss landed; -1 none
  int32_t defender_hit_location;
  int32_t defender_damage;
  int32_t defender_flags;
  int32_t defender_knockback;
  Object* aimed_defender;
  int32_t extras_count;
  Object* extras[kAttackExtrasMax];
  int32_t extras_hit_location[kAttackExtrasMax];
  int32_t extras_damage[kAttackExtrasMax];
  int32_t extras_flags[kAttackExtrasMax];
  int32_t extras_knockback[kAttackExtrasMax];
};
// The attack in progress. Objects it names are forgotten when they are destroyed.
extern AttackRecord combat_main_attack;
// Marks of the attack in progress whose animations still play: its results are to be applied,
// its messages to be shown.
constexpr int kCombatDueResults = 0x1;
constexpr int kCombatDueMessages = 0x2;
extern int combat_attack_due;

// For tests: the start record the attacks take as current in place of the combat's (none gives
// the combat's back).
void combat_attack_set_start_record(const CombatStartInfo* record);

// A fresh record (the extras' arrays are left as they are).
void combat_attack_record_init(AttackRecord* record, Object* attacker, Object* defender,
                               int hit_mode, int hit_location);
// The attack order: computes the attack, builds its animation and spends its action points. 0,
// or -1 (out of range, no animation; nothing is spent).
int combat_attack(Object* attacker, Object* defender, int hit_mode, int hit_location);
// Fills the record: the roll, bursts, stray shots, damage, criticals, blasts and deaths. 0, or -1
// (out of range, or no rounds).
int compute_attack(AttackRecord* record);
// The chance to hit in percent: at most 95, possibly negative.
int determine_to_hit(Object* attacker, int tile, Object* target, int location, int hit_mode,
                     int check_range);
// From the attacker's tile; from its tile without distance penalties; from a given tile.
int combat_to_hit(Object* attacker, Object* target, int location, int hit_mode);
int combat_to_hit_no_range(Object* attacker, Object* target, int location, int hit_mode);
int combat_to_hit_from_tile(Object* attacker, int tile, Object* target, int location, int hit_mode);
// Damage, flags and knockback of the current victim (the defender when the attacker flags have
// the hit bit, else the attacker): rounds that hit, multiplier in halves.
void compute_damage(AttackRecord* record, int rounds, int multiplier);
// Adds the critters of a blast to the extras: centred on the attacker, else on the defender hit,
// else on the target tile; thrown explosives reach 2 hexes, others 3.
void compute_explosion_on_extras(AttackRecord* record, int center_on_attacker, int thrown,
                                 int no_damage);
// 1 when a non-critter other than the target stands on the straight line, else 0; the critters
// on it (2 for a multi-hex one) are counted into `count` when given.
int combat_line_of_fire_blocked(Object* shooter, int from, int to, Object* target, int* count);
// Sets the dead bit of every victim whose damage reaches its hit points.
void combat_mark_deaths(AttackRecord* record);
// The rounds of a burst of `rounds` (animation 46) or a flame (47) along its lines.
struct BurstSplit {
  int direct;
  int center;
  int left;
  int right;
};
BurstSplit combat_burst_split(int rounds, int anim);
// The burst or flame roll: the roll result, the rounds that hit the defender and those fired.
int combat_burst(AttackRecord* record, int to_hit, int* rounds_hit, int* rounds_fired, int anim);
// A miss flies on along its line: 1 when it hit something (then the record's defender).
int combat_stray_shot(AttackRecord* record);
// Where a plain miss of a gun or thrown weapon lands: a thrown explosive scatters 1..distance/2
// hexes in a random direction from the defender, others fly to the end of their range.
int combat_miss_landing_tile(AttackRecord* record, int thrown_explosive);
// Whether an attack can be made now: 0, or 1 no ammunition, 2 out of range, 3 too few action
// points, 4 a dead target, 5 no clear line of fire, 6 one crippled arm with a two-handed
// weapon, 7 both arms crippled.
int combat_attack_check(Object* attacker, Object* target, int hit_mode, int aimed);
// 0 when the two face the same way or one step beside it, else 1.
int object_rotation_differs(Object* a, Object* b);
// 1 when the direction from the looker to the object is the looker's facing or one step beside
// it, else 0.
int object_faces_toward(Object* looker, Object* object);

// One entry of a critical table.
struct CriticalEntry {
  int32_t multiplier;  // damage multiplier in halves
  int32_t flags;       // given to the defender
  int32_t check_stat;  // stat of the defender's roll; -1 no roll
  int32_t check_modifier;
  int32_t failure_flags;  // added when the roll fails
  int32_t message;        // combat.msg number on no roll or a success
  int32_t failure_message;
};
constexpr int kCriticalBands = 6;
constexpr int kCriticalFailureRows = 7;
constexpr int kCriticalFailureBands = 5;
// The entries: of a kill type (one outside 0..18 reads kill type 0), of the player as defender,
// and of the critical-failure table (a row outside 0..6 reads row 0). Location and band are
// held to their tables.
const CriticalEntry* combat_critical_entry(int kill_type, int location, int band);
const CriticalEntry* combat_player_critical_entry(int location, int band);
int32_t combat_critical_failure_entry(int row, int band);
// The band of a critical hit's roll (1..100 plus better criticals) and of a failure's.
int combat_critical_hit_band(int roll);
int combat_critical_failure_band(int roll);
// A critical hit: flags and message for the defender; the damage multiplier in halves.
int combat_critical_hit(AttackRecord* record);
// A critical failure: flags and their effects for the attacker. 0.
int combat_critical_failure(AttackRecord* record);
// The result bits a critter cannot receive (with its weapon, or none).
int combat_result_immunities(Object* critter, Object* weapon);
// Another combatant that the attacker faces and can attack, or none.
Object* combat_random_target(AttackRecord* record);
// The flags with the random-limb bit replaced by one limb bit.
int combat_cripple_random_limb(int flags);
