// Game scripts: a Script record for every scripted thing of the world (the
// map, trigger areas, timers, items and critters), the list of script
// names "scripts.lst", the standard procedures other modules run as hooks,
// the scripts' local variables, their dialogue texts and the script section
// of map files; and the scripts' links to the running world: object ids,
// the per-frame callback that drives the interpreter and the game clock,
// timer events and the requests that scripts raise for the frame loop.
//
// A sid holds the script type in bits 24-31 and the number within the type
// in bits 0-23; -1 means none.
//
// Script section of a map file (big-endian int32), for the types 0..4 in
// order: N, the number of records; when N > 0, ceil(N / 16) blocks of 16
// record entries, each block followed by its used count (0..16) and a link
// word. A record entry is sid, link, [area, radius for a spatial sid |
// time for a timer sid], flags, list index, program, owner id, local-vars
// offset, local-vars count, return value, current procedure, fixed
// parameter, action being used, override, word 18, how_much, word 20: 18,
// 17 or 16 words by its own sid.
#pragma once

#include <cstdint>

#include "files/message.h"
#include "files/xfile.h"
#include "game/gametime.h"
#include "rules/combat.h"
// Objects get their scripts through obj_create_script.
#include "rules/protinst.h"

struct Object;
struct Program;

enum ScriptType : int {
  kScriptSystem = 0,
  kScriptSpatial = 1,
  kScriptTime = 2,
  kScriptItem = 3,
  kScriptCritter = 4,
  kScriptTypeCount = 5,
};

// The standard procedures, looked up by name in each program.
enum ScriptProc : int {
  kScriptProcNone = 0,
  kScriptProcStart = 1,
  kScriptProcSpatial = 2,
  kScriptProcDescription = 3,
  kScriptProcPickup = 4,
  kScriptProcDrop = 5,
  kScriptProcUse = 6,
  kScriptProcUseObjOn = 7,
  kScriptProcUseSkillOn = 8,
  kScriptProcTalk = 11,
  kScriptProcCritter = 12,
  kScriptProcCombat = 13,
  kScriptProcDamage = 14,
  kScriptProcMapEnter = 15,
  kScriptProcMapExit = 16,
  kScriptProcCreate = 17,
  kScriptProcDestroy = 18,
  kScriptProcLookAt = 21,
  kScriptProcTimedEvent = 22,
  kScriptProcMapUpdate = 23,
  kScriptProcPush = 24,
  kScriptProcIsDropping = 25,
  kScriptProcCombatIsStarting = 26,
  kScriptProcCombatIsOver = 27,
  kScriptProcCount = 28,
};

// The names of the standard procedures, by ScriptProc.
extern const char* const kScriptProcNames[kScriptProcCount];

// Record flags.
constexpr int32_t kScriptLoaded = 0x01;
constexpr int32_t kScriptInactive = 0x02;
constexpr int32_t kScriptRan = 0x04;
constexpr int32_t kScriptNoSave = 0x08;
constexpr int32_t kScriptKeep = 0x10;  // survives scr_remove_all

constexpr int kScriptBlockSize = 16;
constexpr int kScriptNameMax = 13;
// Dialogue message lists, one per "scripts.lst" entry (list n is entry n - 1).
constexpr int kScriptDialogLists = 1450;
// The player's script: a critter script of list index 0.
constexpr int kScriptDudeSid = 0x4000000;
// The unset marker that scr_ptr reports.
constexpr int32_t kScriptUnsetSid = static_cast<int32_t>(0xCCCCCCCCu);

struct Script {
  int32_t sid;
  int32_t link;
  int32_t area;  // spatial: tile + (elevation << 29); timer: the time
  int32_t radius;
  int32_t flags;
  int32_t list_index;
  Program* program;
  int32_t owner_id;
  int32_t local_vars_offset;
  int32_t local_vars_count;
  int32_t return_value;
  int32_t action;  // the procedure being run
  int32_t fixed_param;
  Object* owner;
  Object* source;
  Object* target;
  int32_t action_being_used;
  int32_t override;
  int32_t word18;
  int32_t how_much;
  int32_t word20;
  int32_t procs[kScriptProcCount];  // procedure indexes, 0 when missing
};

struct ScriptBlock {
  Script records[kScriptBlockSize];
  int count;
  ScriptBlock* next;
};

// The type of a sid (0..255) and its number.
inline int sid_type(int32_t sid) { return static_cast<int>(static_cast<uint32_t>(sid) >> 24); }

// Records ------------------------------------------------------------------

// Runs a standard procedure of the script (loading its program on first
// use). A program that lacks the procedure runs its procedure 1. 0 (also
// when the program may not run now), -1 when scripts are off, the sid has
// no record or the program cannot be loaded.
int exec_script_proc(int sid, int proc);
// 1 when the loaded program has the procedure.
int scr_has_proc(int sid, int proc);
// 0 and the record, or -1.
int scr_ptr(int sid, Script** script);
// A new record of the type; 0 and its sid, or -1.
int scr_new(int* sid, int type);
// After a record's sid was written in place (a record taking a number of its
// own, as the party's scripts do), so that lookups find it by the new sid.
void scr_sid_written(int sid);
// A new trigger area on a hex (radius 0); 0 and its sid, or -1.
int scr_new_spatial(int* sid, int tile, int elevation);
// The number the type's next new record gets (the first free one from the
// type's counter), without taking it; -1 for a bad type or when no number
// is free.
int scr_next_number(int type);
// 0, or -1 when not found. Records flagged kScriptKeep stay.
int scr_remove(int sid);
// As scr_remove, also for a record flagged kScriptKeep.
int scr_remove_ignore(int sid);
int scr_remove_all();
// As scr_remove_all, for every record (the player's too), without the
// per-record clean-up.
int scr_remove_all_force();
int scr_set_dude_script();
int scr_clear_dude_script();
// Number of records of a type, and of the blocks that hold them (0 for a
// bad type).
int scr_type_count(int type);
int scr_type_count_blocks(int type);
// The record at a position of a type's list (block index / 16, slot % 16).
Script* scr_at(int type, int index);

// Local variables: a slice of the map's local variables per script.
int scr_set_local_vars_count(int list_index, int unused, int sid);
int scr_get_local_var(int sid, int index, int* value);
int scr_set_local_var(int sid, int index, int value);
int scr_remove_local_vars(Script* script);

// Spatial triggers.
Script* scr_find_first_at(int elevation);
Script* scr_find_next_at();
// 1 when a trigger area covers the hex on the elevation: its own hex, or
// with a radius any hex at most that far.
int scr_spatial_in_range(const Script* script, int tile, int elevation);
// Runs spatial_p_proc of the triggers that the object entering the tile
// sets off. 1 when the test ran, 0 when skipped.
int scr_check_spatials(Object* object, int tile, int elevation);
void scr_spatials_enable();
void scr_spatials_disable();
int scr_spatials_enabled();

// Procedures run on all scripts.
int scr_load_all_scripts();
void scr_map_enter_scripts();
void scr_map_update_scripts();
void scr_map_exit_scripts();
void scr_exec_map_update_scripts(int proc);
// 1 when the map script's combat_p_proc overrode.
int scr_map_combat_proc();
int scr_explosion_damage_scripts(Object* source, int tile, int radius, int elevation);

// Texts.
int scr_get_dialog_msg(int list, MessageList** out);
// Frees every loaded dialogue message list, so that each is loaded (and
// filtered) anew when next asked for. 0, or -1 when one could not be freed.
int scr_message_free();
// The text of a script message; list and number both 0 or both -1 give an
// empty text, both -2 the prototype message 650; null when the list cannot
// be loaded, "Error" for a missing number.
char* message_str(int list, int num, int speak);
char* message_str_silent(int list, int num);
// "%s.int" of the entry into out (at least 20 bytes). 0, or -1 with a debug
// line for an index outside the list.
int scr_index_to_name(int index, char* out);
// Number of "scripts.lst" entries and an entry's local-variable count.
int scr_list_size();
int scr_list_local_vars(int index);
// An entry's name (without ".int"), or null outside the list.
const char* scr_list_name(int index);
// The index of the entry of a name (any case, without ".int"), or -1.
int scr_list_find(const char* name);
// Looks for the name in the file "scripts.lst" itself: -1 when it is
// listed there, 0 when not.
int scr_list_index_of(const char* name);
// Appends "<name>.int" to the file (a name already listed is written as the
// file's line number instead, "%08d"); 0, or -1 for a name the list cannot
// hold (empty, longer than 13 characters, with blanks, '.', ';' or '#') or
// a file that cannot be written.
int scr_list_append(const char* name);
// Forgets the entries read.
void scr_list_free();

// Map files and saved games.
int scr_save(XFile* stream);
int scr_load(XFile* stream);
int scr_save_global_vars(XFile* stream);
int scr_load_global_vars(XFile* stream);
int scr_skip_global_vars(XFile* stream);

// Life cycle.
int scr_init();
int scr_reset();
int scr_exit();
int scr_game_init();
int scr_game_reset();
int scr_game_exit();
// 0; scr_enable gives -1 before scr_game_init.
int scr_enable();
int scr_disable();
int scr_is_enabled();
int scr_enable_critters();
int scr_disable_critters();
void scr_print_script_usage();

// Links to the running world ---------------------------------------------

// The ids below 18000 are for map objects, 18000 is the player's.
constexpr int kObjectIdPlayer = 18000;

int new_obj_id();
int scr_find_sid_from_program(Program* program);
// The script's owner; a spatial script without owner gets a hidden one.
Object* scr_find_object_from_program(Program* program);
Object* scr_find_object_from_sid(int sid);
const char* scr_name(int sid);
int scr_set_objs(int sid, Object* source, Object* target);
int scr_set_fixed_param(int sid, int value);
int scr_set_action_num(int sid, int value);
Program* scr_load_program(const char* name);
void scr_get_path(char* out);

// The background process registered by scr_game_init.
void scr_frame_callback();
void scr_run_critter_procs();
void scr_clock_update();

// Script timers (queue type 3): {sid, fixed parameter}.
int scr_add_timer_event(int sid, GameTime delay, int fixed_param);
int scr_timer_event_process(Object* object, void* data);
int scr_timer_event_read(XFile* stream, void** data);
int scr_timer_event_write(XFile* stream, void* data);
void scr_timer_filter_set(Object* object, int fixed_param);
int scr_timer_filter(Object* object, void* data);

// Requests: raised by scripts, carried out by the frame loop.
enum ScriptRequest : int {
  kRequestCombat = 0x001,
  kRequestWorldMapMode1 = 0x002,
  kRequestWorldMap = 0x004,
  kRequestElevator = 0x008,
  kRequestExplosion = 0x010,
  kRequestDialog = 0x020,
  kRequestCombatNoRecord = 0x040,
  kRequestEndgame = 0x080,
  kRequestLoot = 0x100,
  kRequestSteal = 0x200,
  kRequestCombatLocked = 0x400,
};

// The pending request bits.
int scripts_requests();
// A combat request holds its attacker and target until the frame loop
// starts the fight: when either is destroyed meanwhile, the request goes.
int scripts_request_combat(const CombatStartInfo* attack);
int scripts_request_combat_locked(const CombatStartInfo* attack);
// The record of the pending combat request, or none (no request, or one
// without a record).
const CombatStartInfo* scripts_requested_combat();
int scripts_request_worldmap_mode1();
int scripts_request_worldmap(Object* object);
int scripts_request_elevator(Object* object, int kind);
int scripts_request_explosion(int tile, int elevation, int minimum, int maximum);
// The pending explosion request: 0 and its values, or -1 without one.
int scripts_requested_explosion(int* tile, int* elevation, int* minimum, int* maximum);
int scripts_request_dialog(Object* object);
int scripts_request_endgame();
int scripts_request_loot(Object* looter, Object* target);
int scripts_request_steal(Object* thief, Object* target);
int scripts_handle_requests();
int scripts_handle_requests_in_combat();
int scripts_clear_requests();
int scripts_cancel_combat_request(Script* script);
