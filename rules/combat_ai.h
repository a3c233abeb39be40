// Combat AI: the AI packets of "data\\ai.txt" and the critters' choices in combat.
#pragma once

#include <cstdint>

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
// The distance settings' values (their places in kAiDistanceWords).
constexpr int kDistanceStayClose = 0;
constexpr int kDistanceCharge = 1;
constexpr int kDistanceSnipe = 2;
constexpr int kDistanceOnYourOwn = 3;
constexpr int kDistanceStay = 4;

// One set of combat-behaviour settings, a section of "data\\ai.txt". Critters name
// theirs by packet_num; hit_groin_end holds the file's value plus 1.
constexpr int kAiChemDesireCount = 3;
struct AIPacket {
  char* name;
  int packet_num;
  int max_dist;
  int min_to_hit;
  int min_hp;
  int aggression;
  int hurt_too_much;
  int secondary_freq;
  int called_freq;
  int font;
  int color;
  int outline_color;
  int chance;
  int run_start;
  int run_end;
  int move_start;
  int move_end;
  int attack_start;
  int attack_end;
  int miss_start;
  int miss_end;
  int hit_head_start;
  int hit_head_end;
  int hit_left_arm_start;
  int hit_left_arm_end;
  int hit_right_arm_start;
  int hit_right_arm_end;
  int hit_torso_start;
  int hit_torso_end;
  int hit_right_leg_start;
  int hit_right_leg_end;
  int hit_left_leg_start;
  int hit_left_leg_end;
  int hit_eyes_start;
  int hit_eyes_end;
  int hit_groin_start;
  int hit_groin_end;
  int area_attack_mode;
  int run_away_mode;
  int best_weapon;
  int distance;
  int attack_who;
  int chem_use;
  int chem_primary_desire[kAiChemDesireCount];
  int disposition;
  char* body_type;
  char* general_type;
};

struct Object;
struct MessageList;

// The run-away thresholds in percent of the maximum hit points, by run-away mode 0..5.
constexpr int kAiRunAwayModeMax = 5;
inline constexpr int kAiRunAwayThresholds[kAiRunAwayModeMax + 1] = {0, 25, 40, 60, 75, 100};

// Bits of hurt_too_much by its words.
constexpr int kAiHurtBlind = 0x40;
constexpr int kAiHurtCrippled = 0x3C;
constexpr int kAiHurtCrippledLegs = 0x0C;
constexpr int kAiHurtCrippledArms = 0x30;

// The values of a custom packet in a saved game, and its disposition.
constexpr int kAiPacketSavedValues = 45;
constexpr int kAiDispositionCustom = 0;
constexpr int kAiDispositionMax = 4;

// Start-up step: the taunts of "combatai.msg" and the packets of "data\\ai.txt". 0, or -1 (a
// missing or broken file, logged; the game goes on without them).
int combat_ai_init();
// New-game step: nothing, a new game keeps the packets as they are (also the custom ones).
void combat_ai_reset();
// Shutdown step: frees the packets and the taunts. 0, or -1 when the taunts cannot be freed.
int combat_ai_exit();
// Saved-game row: every custom packet of a party-member type (42 settings and the three wanted
// drugs, big-endian), by the types in their order. 0, or -1 (a prototype that cannot be had, a
// failed read or write, or a setting outside its word list; nothing of that packet is taken).
int combat_ai_save(XFile* stream);
int combat_ai_load(XFile* stream);
// One packet's values of the saved block. 0, or -1.
int ai_packet_write(XFile* stream, const AIPacket* packet);
int ai_packet_read(XFile* stream, AIPacket* packet);

// The table: its count, a packet by its place (none outside it), and the name of a packet
// number (none for a number outside 0..count - 1 or one that no packet has).
int combat_ai_packet_count();
AIPacket* combat_ai_packet_at(int index);
const char* ai_packet_name(int number);
// The packet whose packet_num is the critter's AI packet word; when none has it, "Missing AI
// Packet" is logged and the first packet is given; none without packets, for none or for a
// non-critter.
AIPacket* ai_packet_of(Object* critter);
// The same lookup by packet number.
AIPacket* ai_packet_by_number(int number);

// The settings of the critter's packet: -1 without one.
int ai_get_area_attack_mode(Object* critter);
int ai_get_best_weapon(Object* critter);
int ai_get_distance(Object* critter);
int ai_get_attack_who(Object* critter);
int ai_get_chem_use(Object* critter);
// The stored run-away mode, or when it is unset the mode of min_hp's share of the maximum hit
// points; -1 for none, no packet or no maximum hit points.
int ai_get_run_away_mode(Object* critter);
// The setters change the packet, so every critter of that packet number with it. 0, or -1 for a
// value outside its list (nothing changes) or no packet.
int ai_set_area_attack_mode(Object* critter, int value);
int ai_set_best_weapon(Object* critter, int value);
int ai_set_distance(Object* critter, int value);
int ai_set_attack_who(Object* critter, int value);
int ai_set_chem_use(Object* critter, int value);
// Also sets min_hp to the hit points the mode flees below.
int ai_set_run_away_mode(Object* critter, int value);
// The packet's disposition; 0 for none, -1 without a packet.
int ai_get_disposition(Object* critter);
// Switches the critter to its character's packet of that disposition (0..4; the packets of one
// character are numbered down from the custom one). 0, or -1.
int ai_set_disposition(Object* critter, int value);

// A critter's team: its attacker is forgotten when it is on the new team (or never resolved),
// its last target always; in combat its outline changes with the team. Nothing for a
// non-critter.
void combat_ai_set_team(Object* critter, int team);
// A critter's AI packet word, and its prototype's when it is of a party-member type. 0, or -1
// for a non-critter or a prototype that cannot be had.
int combat_ai_set_ai_packet(Object* critter, int packet);

// The taunts of "combatai.msg": loading (filtered when preferences.language_filter is 1),
// freeing, applying a changed language filter, and the list itself (none while not loaded).
int combat_ai_load_messages();
int combat_ai_free_messages();
int combat_ai_refresh_messages();
MessageList* combat_ai_messages();

// Target choice and perception ----------------------------------------------------------------

// The AI's own copy of the combat list (all of its entries), which the
// searches reorder as they like: taken at the start of a combat and after a
// saved combat is loaded, shrunk when a critter leaves the combat or is
// destroyed, freed at its end. A failed copy leaves it empty.
void combat_ai_list_copy(int count, Object** list);
void combat_ai_list_free();
// The critter's entry changes places with the last one and the count drops
// by 1; nothing when it is not listed.
void combat_ai_list_remove(Object* critter);
int combat_ai_list_count();
Object* combat_ai_list_entry(int index);

// Relations of the searches to a reference's team.
constexpr int kAiRelationFriends = 1;
constexpr int kAiRelationEnemies = 2;
// The nearest entry of the AI list to the critter that is not the critter, not dead and a friend
// or enemy of the reference's team (the list is left sorted by distance); the fighting one also
// has a who_hit_me. None when there is no such entry.
Object* ai_find_nearest_critter(Object* critter, Object* reference, int relation);
Object* ai_find_nearest_fighting_critter(Object* critter, Object* reference, int relation);
// The order of std::stable_sort by hex distance from the reference set last (nearer first, none
// after everything).
void ai_set_distance_reference(Object* reference);
bool ai_compare_distance(Object* a, Object* b);

// How dangerous a critter is: its best damage (melee, or a weapon in either hand) plus its armour
// class; 0 for one without critter art, knocked out or dead.
int combat_ai_threat(Object* critter);
// 1 when the looker notices the critter: within 5 x perception hexes when facing it (half for a
// see-through one), else perception hexes (twice in combat); less for the player sneaking.
int combat_ai_within_perception(Object* looker, Object* critter);

// The critter it should fight, or none: for a party member by its attack_who setting (the
// player's last target, or the strongest, weakest or closest of its attackers, fleeing ones
// skipped unless it charges or is berserk); for any other critter a living who_hit_me at once,
// else the nearest that it perceives and can reach or attack of: the team-mate of a dead
// attacker, its own attacker, a team-mate's attacker and an enemy that hit its team.
Object* ai_danger_source(Object* critter);
// 1 when an inactive critter joins the fight: one input step; 0 for a hidden critter, one on
// another elevation than the player, knocked out or dead; 1 when it took damage since its last
// turn; else after its combat procedure (fixed parameter 5): 1 when engaged, 0 when stopping or
// fleeing, else 1 when it has a target. A critter destroyed or taken out of the combat meanwhile
// does not join.
int combat_ai_wants_to_join(Object* critter);
// 1 when a combatant gives up: one input step; 1 when it stops attacking, is knocked out or dead,
// or flees; else 1 unless it has a target it perceives (1 as well when it went meanwhile).
int combat_ai_is_out_of_fight(Object* critter);

// Every other entry of the AI list on the critter's team that perceives it becomes engaged.
void combat_ai_engage_team_of(Object* critter);
// Every other unengaged entry that perceives the critter becomes engaged; when the critter is
// dead and such an onlooker does not perceive its killer, the onlooker flees from the corpse.
void combat_ai_notice_death(Object* critter);
// The attacker becomes the critter's who_hit_me unless the one it has is at least as dangerous.
void combat_ai_consider_attacker(Object* critter, Object* attacker);

// A fight between two groups (random encounters): every critter on A's elevation but the player
// becomes engaged; at the next combat start each listed critter of A's team is given the nearest
// living critter of B's team as its attacker and the other way round. Forgotten at that start,
// by the player's request to end combat, or when a side is destroyed. 0; the start -1 without a
// list.
int combat_ai_begin_team_fight(Object* a, Object* b);
int combat_ai_combat_start(Object** list, int count);
int combat_ai_forget_team_fight();

// The AI's turn of a critter (with a preferred target or none): it flees when hurt, takes drugs,
// positions itself, attacks, falls back or follows its leader. The target it dealt with, or none.
Object* combat_ai_turn(Object* critter, Object* target);
struct AttackRecord;
// Taunt kinds of combatai_msg.
constexpr int kAiMsgRun = 0;
constexpr int kAiMsgMove = 1;
constexpr int kAiMsgAttack = 2;
constexpr int kAiMsgMissed = 3;
constexpr int kAiMsgHit = 4;
// A taunt of the kind (0 running away, 1 moving, 2 attacking, 3 missed, 4 hit at the record's
// defender location) as floating text, by a step added to the sequence being registered. 0, or
// -1 when nothing is said.
int combatai_msg(Object* critter, AttackRecord* record, int kind, int delay);

// Weapons and items ------------------------------------------------------------------------------
//
// The AI's equipment sense: the best weapon of an inventory against a target, the attack mode,
// ammunition and reloading, armour for party members, the drugs a critter likes, items on the
// ground worth fetching, and whether a blast or burst would hurt the attacker's friends.

// Items the AI singles out.
constexpr int32_t kAiPidFlare = 79;
constexpr int32_t kAiCarefreeCritterPid = 0x10001E0;  // never minds its friends in a blast
constexpr int32_t kAiArmedBeastPid = 0x1000098;       // takes up weapons though not a biped
// 1 for the healing drugs.
int ai_is_healing_drug(Object* item);
// 1 when the attack class is in the preference row of the packet's best_weapon.
int ai_prefers_attack_class(const AIPacket* packet, int attack_class);
// 1 when the critter can use the weapon in the hit mode: its arms, its art for the attack, its
// skill against the packet's min_to_hit, and the packet's preference for the primary class.
int ai_can_use_weapon(Object* critter, Object* weapon, int hit_mode);
// The better of two weapons (either may be none: the critter's fists) against a target or none;
// none when neither ranks or a damage range cannot be read.
Object* ai_better_weapon(Object* critter, Object* a, Object* b, Object* target);
// The best usable weapon of the inventory other than the one in the right hand (with check_ap
// only those whose primary attack the AP pay for); guns need rounds loaded or at hand.
Object* ai_best_inventory_weapon(Object* critter, int check_ap, Object* target);
// The armour a party member should wear: one that scores above the worn one, else none.
Object* ai_best_inventory_armour(Object* critter);
// Reloads the right-hand weapon from the inventory; party members are heard (and with announce
// seen) doing it.
void ai_reload_wielded_weapon(Object* critter, int announce);
// Takes up the best weapon of the inventory, else one on the ground, else the fists; the hit mode
// and weapon come back. 0 when the AP pay for an attack with it, else -1.
int ai_switch_weapons(Object* critter, int* hit_mode, Object** weapon, Object* target);
// The hit mode to attack with: punch without a weapon, else the primary or secondary attack.
int ai_pick_hit_mode(Object* critter, Object* weapon, Object* target);
// Ammunition of the inventory that fits the weapon (the light-powered weapon needs bright
// light): 1 with it in *ammo (none for that weapon), else 0.
int ai_find_ammo(Object* critter, Object* weapon, Object** ammo);
// 1 when the critter wants the drug: one of its packet's favourites, or a healing drug.
int ai_wants_drug(Object* critter, Object* item);
// The nearest item of the type on the critter's elevation, within PE + 5 hexes, that the critter
// wants (drugs and misc items), can use (weapons) or can load (ammunition); none else.
Object* ai_find_nearby_item(Object* critter, int item_type);
// The critter goes to pick the item up: the item as it now is in the critter's inventory, or
// none (then it remembers to go on fetching it while the item lies about).
Object* ai_fetch_item(Object* critter, Object* item);
// The critter's using animation and "<name> <text> <item>." in the monitor (misc.msg number,
// -1 none).
void ai_show_item_use(Object* critter, Object* item, int message);
// 1 when the attack would hurt the attacker's team-mates (blast or burst). With an out, an
// attacker standing in its own blast gets the hexes to back off and 0.
int combat_check_friendly_fire(Object* attacker, Object* weapon, int hit_mode, Object* target,
                               int* back_off);
// 1 when the friend stands in the blast or spray of the attacker's primary attack on the target.
int combat_check_friend_in_fire(Object* attacker, Object* target, Object* friend_critter,
                                Object* weapon);
