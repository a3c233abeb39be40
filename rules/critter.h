// Critters: the critter block of a critter prototype and its file form, the
// player's character file, names, hit points, poison and radiation with
// their timed effects, kill counters and kill types, death, rest healing,
// the player's state flags with the sneak checks, and the state tests the
// combat, AI, interface and map code ask about critters.
//
// Character file (big-endian): the player's critter block (372 bytes), the
// name (32 bytes, NUL inside), 4 tag skills and 2 traits (int32, -1 empty),
// the editor's remaining character points (int32): 432 bytes.
#pragma once

#include <cstdint>

#include "files/xfile.h"

struct Object;
struct CritterProtoData;

// Player flags, bits of the flags word of the player's critter block.
constexpr int kPlayerFlagSneak = 0;
constexpr int kPlayerFlagIrradiated = 1;
constexpr int kPlayerFlagLevelUp = 3;
constexpr int kPlayerFlagAddicted = 4;

// Critter prototype flags the rules test.
constexpr int kCritterFlagNoDamage = 0x400;
constexpr int kCritterFlagCorpseBlocks = 0x800;
constexpr int kCritterFlagLongReach = 0x2000;
constexpr int kCritterFlagNoKnockBack = 0x4000;

// Body types.
constexpr int kBodyTypeBiped = 0;
constexpr int kBodyTypeQuadruped = 1;
constexpr int kBodyTypeRobotic = 2;

constexpr int kKillTypeCount = 19;
// The bytes of a critter block and of a character file.
constexpr int kCritterDataBytes = 372;
constexpr int kCritterFileBytes = 432;
constexpr int kCritterNameSize = 32;

// Event data of a radiation event (queue type 6), saved with the event.
struct RadiationEvent {
  int32_t level;  // 1..6
  int32_t undo;   // 0 apply, 1 undo
};

// Start-up step: the name "None", the kill counters 0 and "scrname.msg"
// loaded (a missing list is logged; names then come from the prototypes).
// 0, or -1 when the list cannot be made.
int critter_init();
// New-game step: the name "None" and the kill counters 0.
void critter_reset();
// Shutdown step: frees the name list.
void critter_exit();

// Saved-game rows: the sneak-success state and the player's critter block;
// the 19 kill counters. 0, or -1.
int critter_save(XFile* stream);
int critter_load(XFile* stream);
int critter_save_kill_counts(XFile* stream);
int critter_load_kill_counts(XFile* stream);

// 1 for an object whose prototype is a critter's; 0 for none.
bool critter_is_critter(const Object* object);
// The prototype data that holds a critter's stats 0..34 (shared by every
// critter of its prototype); null for other objects and when the prototype
// cannot be had.
CritterProtoData* critter_proto_data(Object* critter);

// The 372-byte block (prototype files use it too). A block that ends before
// its last word (the damage type) reads it as 0. 0, or -1 on a failed
// mandatory word (the block then is unchanged).
int critter_read_data(XFile* stream, CritterProtoData* data);
int critter_write_data(XFile* stream, const CritterProtoData* data);
void critter_copy_data(CritterProtoData* destination, const CritterProtoData* source);
int critter_read_data_file(CritterProtoData* data, const char* path);
int critter_write_data_file(const CritterProtoData* data, const char* path);

// The character file into / from the player. A failed read changes
// nothing; the writer writes a temporary file and renames it, and refuses
// a name with a drive, a root or "..". 0, or -1.
int critter_read_player_file(const char* path);
int critter_write_player_file(const char* path);

// The display name: the player's own for the player, else the name of the
// critter's script index in "scrname.msg", else the prototype's.
const char* critter_name(Object* critter);
// At most 31 characters; 0, or -1 for a longer text (the name stays).
int critter_set_player_name(const char* name);
void critter_reset_player_name();

// Hit points, poison and radiation (stats 35..37); 0 for a non-critter.
int critter_get_hit_points(Object* critter);
int critter_get_poison(Object* critter);
int critter_get_radiation(Object* critter);
// Adds to the hit points (at most the maximum); a critter at 0 or less
// dies. 0.
int critter_adjust_hit_points(Object* critter, int delta);
// The player only (-1 for another critter); resistance reduces a positive delta. 0.
int critter_adjust_poison(Object* critter, int delta);
int critter_adjust_radiation(Object* critter, int delta);
// The player's daily radiation check, run at midnight. 0.
int critter_daily_radiation_check(Object* critter);
// Applies (or undoes) a radiation effect level 0..6.
void critter_apply_radiation_effect(Object* critter, int level, int undo);

// Kills a critter with a death animation (-1 for the default), redrawing it
// when asked.
void critter_kill(Object* critter, int death_animation, int redraw);
// The kill counters: -1 / 0 outside 0..18.
int critter_kill_count_add(int kill_type);
int critter_kill_count(int kill_type);
void critter_kill_counts_clear();
// The kill type (the player's by gender); -1 for a non-critter.
int critter_kill_type(Object* critter);
// "proto.msg" names and descriptions of the kill types; empty outside 0..18.
const char* critter_kill_type_name(int kill_type);
const char* critter_kill_type_description(int kill_type);
int critter_experience_value(Object* critter);
int critter_damage_type(Object* critter);
// 0 biped, 1 quadruped, 2 robotic; 0 for a non-critter.
int critter_body_type(Object* critter);

// State tests: 0 for none or a non-critter.
int critter_is_active(Object* critter);
int critter_is_dead(Object* critter);
int critter_is_crippled(Object* critter);
int critter_is_prone(Object* critter);
int critter_combat_status_04(Object* critter);
int critter_is_overloaded(Object* critter);
// Action points for moving that many hexes (more with crippled legs).
int critter_movement_cost(Object* critter, int hexes);
// 1 when no living critter on the player's elevation is after the player.
int critter_area_is_safe();
int critter_proto_flag_test(int pid, int mask);
void critter_proto_flag_set(int pid, int mask);
void critter_proto_flag_clear(int pid, int mask);

// The player flags. Setting sneaking checks at once; clearing it ends the
// checks.
void critter_player_flag_set(int flag);
void critter_player_flag_clear(int flag);
void critter_player_flag_toggle(int flag);
int critter_player_flag_test(int flag);
// The last sneak roll's result while sneaking, else 0.
int critter_sneak_succeeded();
// Sets the sneak-success state (tests and the sneak check).
void critter_set_sneak_succeeded(int succeeded);

// Records who hit a critter (none clears it). 0, or -1.
int critter_set_who_hit_me(Object* critter, Object* attacker);
// Heals a critter for hours of rest. 0, or -1 for a non-critter.
int critter_rest_heal(Object* critter, int hours);

// Timed events: knock-out (type 1), poison (5), radiation (6), sneak (10).
int critter_knockout_wake(Object* critter, void* data);
int critter_knockout_map_change(Object* critter, void* data);
int critter_poison_event(Object* critter, void* data);
int critter_radiation_event(Object* critter, void* data);
int critter_radiation_event_read(XFile* stream, void** data);
int critter_radiation_event_write(XFile* stream, void* data);
int critter_sneak_check(Object* critter, void* data);
int critter_sneak_map_change(Object* critter, void* data);
