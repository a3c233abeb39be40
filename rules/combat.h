// Turn-based combat: the combat frame (the combat words of every critter,
// the combat list with its turn order, the turns, the player's input loop,
// the end of a combat and its saved block), attacks and their results.
#pragma once

#include <cstdint>
#include <string>

struct XFile;
struct Object;
struct MessageList;

// The combat frame ---------------------------------------------------------------
//
// The combat list holds every critter of the combat's elevation in three
// consecutive parts: the active combatants (they take turns), the inactive
// critters and, at the end, those that died during the combat. A critter's
// combat id (Object::cid) is its place in the list, and names its row of
// the AI table; the list keeps that true whenever it moves entries.
//
// Saved block (big-endian int32): the state word; when it has the running
// bit, then the pending animations, the bonus move points, the experience
// gathered, the active, inactive and total counts N, the player's combat
// id, the N combat ids in list order, and N AI rows of four words (the
// flee-from, last target and fetch item object ids, -1 for none, and the
// spare word) in list order: 32 + 20N bytes.

// CombatData status bits (word 0). A combatant whose status is exactly
// kCombatStatusStops leaves the active part at the end of the round.
constexpr int32_t kCombatStatusEngaged = 0x01;
constexpr int32_t kCombatStatusStops = 0x02;
constexpr int32_t kCombatStatusFlees = 0x04;

// The combat state word: kCombatPlayerInput outside combat,
// kCombatRunning | kCombatPlayerInput during one, with kCombatEndRequested
// while the player's request to end it waits.
constexpr int kCombatRunning = 0x1;
constexpr int kCombatPlayerInput = 0x2;
constexpr int kCombatEndRequested = 0x8;
extern int combat_state;
// The bonus move points of the player's turn (perk 3).
extern int combat_free_move;
// Combat sequences playing; every turn waits for them to end.
extern int combat_pending_animations;
// Rounds completed in this combat.
extern int combat_round;
// Experience gathered for the player in this combat.
extern int combat_experience;
// The critter that knocked the player out, or none; while set the rounds
// stop and the end of combat does not wake the player.
extern Object* combat_player_knocked_out_by_critter;

// The record that combat_run may receive: the opening attacker and target
// and the bonuses of the attacks made while it is current.
struct CombatStartInfo {
  Object* attacker;
  Object* target;
  int32_t action_points_bonus;
  int32_t to_hit_bonus;
  int32_t damage_bonus;
  int32_t min_damage;
  int32_t max_damage;  // 2147483647: no limit
  int32_t force_result_flags;
  int32_t attacker_results;  // carried, not applied
  int32_t defender_results;
};

// A combatant's row of the AI table.
struct CombatAIInfo {
  Object* flee_from;
  Object* last_target;
  Object* fetch_item;
  int32_t spare;
};

// Start-up step: state as after a combat, the player's AP full, and
// "combat.msg" loaded. 0, or -1 when the list cannot be loaded.
int combat_init();
// New-game step: as combat_init without loading the messages.
void combat_reset();
// Shutdown step: frees the messages.
void combat_exit();
// The combat messages ("combat.msg").
MessageList* combat_messages();

// 1 while combat runs.
int isInCombat();
// Runs a whole combat (with a start record, or none); returns when it is over.
void combat_run(CombatStartInfo* attack);
// Ends a running combat at once (a game is being loaded).
void combat_end_forced();
// The critter whose turn it is; none outside combat.
Object* combat_current_combatant();
// The start record of the combat while it is current (until the first
// turn completes), else none.
const CombatStartInfo* combat_start_info_current();
// The combat list: its counts and entries (none outside 0..count - 1).
int combat_list_count();
int combat_list_active_count();
int combat_list_inactive_count();
Object* combat_list_entry(int index);
// The place of a critter in the combat list, or -1 (the pointer is only
// compared, so it may name an object that is gone).
int combat_list_find(const Object* critter);
// The first index from start whose object has that combat id, or count.
int combat_find_combat_id(int start, int cid, Object** objects, int count);
// Takes a critter out of the combat list (it left the elevation or goes).
void combat_remove_critter(Object* critter);
// Clears the result flags and the damage taken last turn of a critter.
void combat_data_clear(Object* critter);
// 1 when the critter is hostile to the player: another team, or the
// player's team fighting a team-mate.
int combat_is_hostile_to_player(Object* critter);

// Outlines: a critter's outline by its line of fire from the player (shown
// or hidden); every listed critter's shown, or hidden; and the options
// screen's change of the target highlight preference.
void combat_update_critter_outline(Object* critter, int show);
void combat_outlines_show();
void combat_outlines_hide();
void combat_outline_pref_changed();

// Pumps the input until the pending combat animations have ended.
void combat_wait_for_animations();
// A knocked-down critter gets up (3 AP, 1 for the player with perk 102).
void combat_stand_up(Object* critter);
// The same without waiting for the sequence (from inside the animation driver).
void combat_stand_up_begin(Object* critter);
// 1 when an active combatant stands within the critter's perception in hexes.
int combat_critter_near_combatant(Object* critter);

// The AI table, by the critter's combat id: none/0 outside combat; -1 for
// no critter, a combat id of -1 or one outside the table. The flee-from
// setter refuses the critter itself; the last-target setter stores none
// for a dead target.
Object* combat_ai_info_get_flee_from(Object* critter);
int combat_ai_info_set_flee_from(Object* critter, Object* object);
Object* combat_ai_info_get_last_target(Object* critter);
int combat_ai_info_set_last_target(Object* critter, Object* target);
Object* combat_ai_info_get_fetch_item(Object* critter);
int combat_ai_info_set_fetch_item(Object* critter, Object* item);
int combat_ai_info_get_spare(Object* critter);
int combat_ai_info_set_spare(Object* critter, int value);
// Copies row `from` over row `to` (combat ids). 0, or -1 outside the table.
int combat_ai_info_move(int from, int to);
// Every row none/0.
void combat_ai_info_clear_all();

// Saved-game row 11. 0, or -1.
int combat_save(XFile* stream);
int combat_load(XFile* stream);

// Experience for the player with the monitor's line and a remark; nothing for points <= 0 or a
// dead player.
void combat_award_experience(int points);
// The team of the critter that knocked the player out; -1 when none or
// when the player is dead.
int combat_player_knocked_out_by();

// The target highlight preference as the combat last read it (0 off, 2 shown while
// attacks play, others shown).
int combat_target_highlight();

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
// Forgets an object that is being destroyed wherever the record names it (an extra leaves the
// list).
void combat_attack_record_forget(AttackRecord* record, Object* object);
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

// Attack results, messages and the player's attack order ---------------------------------------

// Applies an attack's record once its animations have played: the result flags, the damage, the
// scripts of everyone involved, deaths with experience and kill counts (animated: the hit point
// counter counts down).
void combat_apply_results(AttackRecord* record, int animated);
// The lasting result flags (and a knock-out's wake-up event) of a critter; nothing for objects
// that are not critters and critters that take no damage.
void combat_apply_result_flags(Object* critter, int32_t flags);
// Damage to a critter (its damage procedure unless stray, or both are of the party), and its
// death when it has the dead bit: destroy procedure, experience and kill count for the player's
// side unless the script overrides, the script removed, out of the party.
void combat_apply_damage(Object* critter, int damage, int animated, int stray, Object* attacker);
// The attack's sentences from "combat.msg" to the monitor, each ended with ".".
void combat_show_attack_messages(AttackRecord* record);
// Appends the sentence head of the damage a critter took (0, 1 or more points).
void combat_damage_message(std::string& text, Object* critter, int damage);
// Appends the list of a critter's result flags (", " between them, message 108 before the last).
void combat_result_flags_message(std::string& text, int32_t flags, Object* critter);
// The body part's name for a critter's art kind, or none.
const char* combat_body_part_name(Object* critter, int location);
// Hooks of sequences that play in combat: one started, one ended. The last one to end applies
// the results due of the attack in progress, shows its messages, runs the map script's combat
// procedure and lets a knocked-down attacker stand up.
void combat_attack_anim_started();
void combat_attack_anim_ended();
// The player's chance to hit the target with the current action: 1 with the chance, 0 when no
// attack is possible now.
int combat_player_to_hit_chance(Object* target, int* chance);
// The player's attack order on a target: the refusal's message, or the attack (a called shot
// asks for the location first); outside combat it starts one.
void combat_player_attack_target(Object* target);
// The called-shot window: 0 with the chosen location, -1 when cancelled (the quit state cancels).
// A target that is not a critter gives the torso at once.
int called_shot_select(Object* target, int* location, int hit_mode);
// Kills a critter other than the player with a text in the monitor: the text, its destroy
// procedure, then death without a death animation.
void combat_kill_with_message(Object* critter, const char* text);
