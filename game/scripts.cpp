// Script records and their blocks, running procedures, spatial triggers,
// local variables, dialogue texts and the life cycle of the script manager.
#include "game/scripts.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "game/game.h"
#include "game/queue.h"
#include "game/scripts_internal.h"
#include "int/export.h"
#include "int/intrpret.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "rules/combat.h"
#include "rules/party_member.h"
#include "rules/protinst.h"
#include "ui/gdialog.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace scripts_detail {

// One list per script type. Appends go to the tail and removals refill gaps from the tail, so
// every block before the tail stays full; scr_at and record_at divide by the block size and depend
// on this.
ScriptList script_lists[kScriptTypeCount];
// While false, exec_script_proc returns -1 before it looks up or loads anything.
bool scripts_enabled = false;
bool critters_enabled = false;
// True from scr_game_init to scr_game_exit; scr_enable refuses to switch scripts on outside that
// span.
bool game_scripts_initialised = false;
// A plain flag, not a count: one enable ends any number of disables, including those of an outer
// caller that is still running.
bool spatials_enabled = false;

namespace {

// Where each sid's record stands in its list (block n x 16 + slot), with
// the list's blocks in order. Every record's sid is in it, so a sid it does
// not hold has no record. A position is only a hint: the record found there
// must still carry the sid, else the sid is looked for along the list, so
// the first record of a sid in list order is always the one found. With two
// records of one sid in the list (a damaged map) every look goes along the
// list.
struct RecordIndex {
  std::unordered_map<int32_t, int32_t> position;
  std::vector<ScriptBlock*> blocks;
  // The number of records indexed, which is also the position the next appended record will take.
  int32_t count = 0;
  // Cleared when records change without the index being updated; index_of_type then rebuilds it at
  // the next lookup.
  bool valid = false;
  bool duplicates = false;
};
RecordIndex record_index[kScriptTypeCount];

// Numbers the records straight through the blocks. With 16 records in the first block and 3 in the
// second, the last one gets position 18.
void rebuild_index(int type) {
  RecordIndex& ix = record_index[type];
  ix.position.clear();
  ix.blocks.clear();
  ix.count = 0;
  ix.duplicates = false;
  for (ScriptBlock* block = script_lists[type].head; block != nullptr; block = block->next) {
    ix.blocks.push_back(block);
    for (int i = 0; i < block->count; ++i) {
      // emplace keeps the position already stored for a sid and reports false for the second one,
      // so the map holds the first record in list order.
      if (!ix.position.emplace(block->records[i].sid, ix.count + i).second) ix.duplicates = true;
    }
    ix.count += block->count;
  }
  ix.valid = true;
}

RecordIndex& index_of_type(int type) {
  if (!record_index[type].valid) rebuild_index(type);
  return record_index[type];
}

// Turns a position back into block and slot: 18 gives block 1, slot 2. A position outside the
// indexed records gives null.
Script* record_at(const RecordIndex& ix, int32_t position) {
  if (position < 0 || position >= ix.count) return nullptr;
  return &ix.blocks[size_t(position / kScriptBlockSize)]->records[position % kScriptBlockSize];
}

Script* search_list(int type, int sid) {
  for (ScriptBlock* block = script_lists[type].head; block != nullptr; block = block->next) {
    for (int i = 0; i < block->count; ++i) {
      if (block->records[i].sid == sid) return &block->records[i];
    }
  }
  return nullptr;
}

// The indexed position of the record `script` of `sid`, -1 when unknown.
int32_t indexed_position(const RecordIndex& ix, int sid, const Script* script) {
  // The stored position counts only if it leads to this very record. A stale entry, or another
  // record with the same sid, gives -1, and scr_remove then drops the whole index.
  auto it = ix.position.find(sid);
  if (it == ix.position.end() || record_at(ix, it->second) != script) return -1;
  return it->second;
}

}  // namespace

// Must follow any change to a list's records or sids made outside scr_new and scr_remove, since
// find_record takes a sid missing from a valid index as proof that no record exists.
void forget_record_index(int type) { record_index[type].valid = false; }

// The pointer holds only until the next removal, which may copy another record into this slot or
// free the block. Code that runs scripts in between must look the sid up again.
Script* find_record(int sid) {
  if (sid == -1) return nullptr;
  int type = sid_type(sid);
  if (type >= kScriptTypeCount) return nullptr;
  const RecordIndex& ix = index_of_type(type);
  if (!ix.duplicates) {
    auto it = ix.position.find(sid);
    if (it == ix.position.end()) return nullptr;
    Script* script = record_at(ix, it->second);
    // The slot's own sid has the last word; on a mismatch the lookup falls through to the walk
    // along the list.
    if (script != nullptr && script->sid == sid) return script;
  }
  return search_list(type, sid);
}

void free_blocks(ScriptList* list) {
  // The caller may pass a list that is not one of script_lists; such a list has no index to
  // forget.
  if (list >= script_lists && list < script_lists + kScriptTypeCount)
    forget_record_index(int(list - script_lists));
  ScriptBlock* block = list->head;
  while (block != nullptr) {
    // The link is read before the block that holds it is freed.
    ScriptBlock* next = block->next;
    internal_free(block);
    block = next;
  }
  // next_number is left alone, so a caller that wants numbering to restart sets it itself, as
  // scr_remove_all_force does.
  list->head = nullptr;
  list->tail = nullptr;
  list->blocks = 0;
}

}  // namespace scripts_detail

using namespace scripts_detail;

// A name's place in this table is the procedure number used for Script::procs and by
// exec_script_proc, so entries must not be reordered or dropped; unused numbers keep a filler
// name.
const char* const kScriptProcNames[kScriptProcCount] = {
    "no_p_proc",
    "start",
    "spatial_p_proc",
    "description_p_proc",
    "pickup_p_proc",
    "drop_p_proc",
    "use_p_proc",
    "use_obj_on_p_proc",
    "use_skill_on_p_proc",
    "none_x_bad",
    "none_x_bad",
    "talk_p_proc",
    "critter_p_proc",
    "combat_p_proc",
    "damage_p_proc",
    "map_enter_p_proc",
    "map_exit_p_proc",
    "create_p_proc",
    "destroy_p_proc",
    "none_x_bad",
    "none_x_bad",
    "look_at_p_proc",
    "timed_event_p_proc",
    "map_update_p_proc",
    "push_p_proc",
    "is_dropping_p_proc",
    "combat_is_starting_p_proc",
    "combat_is_over_p_proc",
};

namespace {

// scr_next_number stops stepping here. The number 32000 itself is still tested after the loop and
// may be handed out.
constexpr int kScriptNumberMax = 32000;
constexpr int kScriptNumberField = 0xFFFFFF;  // bits 0-23 of a sid
// A spatial's area packs the tile into bits 0-28 and the elevation into the three bits above. Tile
// 1000 on elevation 2 is 1000 + 2 * 2^29 = 1073742824.
constexpr int kElevationShift = 29;
constexpr int32_t kAreaTileMask = (1 << kElevationShift) - 1;
// Tiles below this never set off a trigger.
constexpr int kSpatialFirstTile = 10;
constexpr int kProtoMessageList = -2;
constexpr int kProtoMessageNumber = 650;
constexpr int kExplosionFixedParam = 20;

MessageList script_message_file;
// Loaded on demand by scr_get_dialog_msg and kept until message_free; slot n - 1 belongs to
// dialogue list n.
MessageList script_dialog_lists[kScriptDialogLists];
bool dialog_loaded[kScriptDialogLists];

// The spatial iteration of scr_find_first_at / scr_find_next_at.
struct SpatialCursor {
  ScriptBlock* block;
  int slot;
  int elevation;
};
// There is a single cursor, so a new scr_find_first_at abandons the walk in progress. A removal
// can move or free records under it, which is why scr_check_spatials gathers sids before it runs
// anything.
SpatialCursor spatial_cursor = {nullptr, 0, 0};

// Needs a loaded program. A missing procedure is stored as 0, so callers test procs[proc] > 0 to
// learn whether the script really has it.
void find_procs(Script* script) {
  for (int proc = 0; proc < kScriptProcCount; ++proc) {
    int index = programFindProcedure(script->program, kScriptProcNames[proc]);
    script->procs[proc] = index == -1 ? 0 : index;
  }
}

int proc_entry(const Script* script, int proc) {
  int entry = script->procs[proc];
  // A program that lacks the procedure runs its procedure 1, as it always did.
  return entry == 0 ? 1 : entry;
}

void clear_record(Script* script, int sid) {
  // Radius and owner id keep what the slot held.
  int32_t radius = script->radius;
  int32_t owner_id = script->owner_id;
  *script = Script{};
  script->sid = sid;
  // With -1 as the local variable offset, local_var_index reserves a slice the first time a
  // variable is used.
  script->link = -1;
  script->area = -1;
  script->radius = radius;
  script->list_index = -1;
  script->owner_id = owner_id;
  script->local_vars_offset = -1;
  script->action_being_used = -1;
}

Script* next_spatial() {
  while (spatial_cursor.block != nullptr) {
    ScriptBlock* block = spatial_cursor.block;
    while (spatial_cursor.slot < block->count) {
      // The slot advances before the tests, so the next call resumes behind the record returned
      // here.
      Script* script = &block->records[spatial_cursor.slot++];
      if ((script->flags & kScriptInactive) != 0) continue;
      // The mask drops the sign bits that the shift brings in. A record whose area is still -1
      // yields 7 and so matches no ordinary elevation.
      if ((script->area >> kElevationShift & 7) == spatial_cursor.elevation) return script;
    }
    spatial_cursor.block = block->next;
    spatial_cursor.slot = 0;
  }
  return nullptr;
}

int message_free() {
  int result = 0;
  for (int i = 0; i < kScriptDialogLists; ++i) {
    if (!dialog_loaded[i]) continue;
    // The list is initialised again right after it is released, so that scr_get_dialog_msg can
    // load into it later.
    if (message_exit(&script_dialog_lists[i]) != 1 || message_init(&script_dialog_lists[i]) != 1) {
      debug_printf("\nERROR in scr_message_free!");
      result = -1;
    }
    // Cleared even after an error, so one bad list is reported once and the loop still reaches the
    // others.
    dialog_loaded[i] = false;
  }
  return result;
}

bool init_message_lists() {
  if (message_init(&script_message_file) != 1) return false;
  for (int i = 0; i < kScriptDialogLists; ++i) {
    if (message_init(&script_dialog_lists[i]) != 1) return false;
    dialog_loaded[i] = false;
  }
  return true;
}

void remove_all_records() {
  for (int type = 0; type < kScriptTypeCount; ++type) {
    ScriptList& list = script_lists[type];
    // Removal moves the list's last record into the gap, so walk by index
    // and stay on a slot that was refilled.
    int index = 0;
    // The count is taken afresh on each round because scr_remove shortens the list.
    while (index < scr_type_count(type)) {
      Script* script = scr_at(type, index);
      // This test has to come before scr_remove, which returns 0 for a kept record without
      // removing it; the walk would otherwise stay on that slot for ever.
      if ((script->flags & kScriptKeep) != 0) {
        ++index;
        continue;
      }
      scr_remove(script->sid);
    }
    // scr_remove leaves the first block in place even when it is empty, so numbering restarts here
    // only for a list that has no block at all.
    if (list.head == nullptr) list.next_number = 0;
  }
}

// The last step of both full removals. The cursor is reset because its block may be gone, and the
// programs are freed only after the records have been dealt with.
void end_remove_all() {
  spatial_cursor = {nullptr, 0, 0};
  map_script_id = -1;
  interpFreeAllPrograms();
  exportClearVariables();
  // The records that stay (the player's) lose their freed programs and load
  // them again on their next run.
  for (ScriptList& list : script_lists) {
    for (ScriptBlock* block = list.head; block != nullptr; block = block->next) {
      for (int i = 0; i < block->count; ++i) {
        block->records[i].program = nullptr;
        block->records[i].flags &= ~kScriptLoaded;
      }
    }
  }
}

}  // namespace

// Records ------------------------------------------------------------------

int scr_ptr(int sid, Script** script) {
  *script = nullptr;
  // The caller's pointer is already null on this path. A sid of -1 means no script and fails
  // without a log line, unlike the unset id below.
  if (sid == -1) return -1;
  if (sid == kScriptUnsetSid) {
    debug_printf("\n  ERROR: scr_ptr called with UN-SET id #!!!!");
    return -1;
  }
  *script = find_record(sid);
  return *script != nullptr ? 0 : -1;
}

// Walks the blocks on every call. An unknown type counts as empty, so loops over it simply do not
// run.
int scr_type_count(int type) {
  if (type < 0 || type >= kScriptTypeCount) return 0;
  int count = 0;
  for (ScriptBlock* block = script_lists[type].head; block != nullptr; block = block->next) {
    count += block->count;
  }
  return count;
}

int scr_type_count_blocks(int type) {
  if (type < 0 || type >= kScriptTypeCount) return 0;
  return script_lists[type].blocks;
}

// Index 35 skips two blocks and takes slot 3 of the third. An index past the last record gives
// null, and a removal can put a different record at the same index.
Script* scr_at(int type, int index) {
  if (type < 0 || type >= kScriptTypeCount || index < 0) return nullptr;
  ScriptBlock* block = script_lists[type].head;
  for (int n = index / kScriptBlockSize; block != nullptr && n > 0; --n) block = block->next;
  if (block == nullptr || index % kScriptBlockSize >= block->count) return nullptr;
  return &block->records[index % kScriptBlockSize];
}

// The search starts at the list's next_number and steps over numbers still in use: with 5 and 6
// taken and next_number 5, the result is 7. Nothing is reserved, so two calls in a row give the
// same number.
int scr_next_number(int type) {
  if (type < 0 || type >= kScriptTypeCount) return -1;
  int number = script_lists[type].next_number;
  while (number < kScriptNumberMax && find_record((type << 24) | number) != nullptr) ++number;
  // Past the last number searched (or past what a sid holds) nothing is
  // free: a second record of one sid could never be found.
  if (number > kScriptNumberField || find_record((type << 24) | number) != nullptr) return -1;
  return number;
}

// For code that writes a sid into a record directly: the index still knows the old sid, so it is
// dropped. A sid of -1 shifts to type -1 and is passed over.
void scr_sid_written(int sid) {
  int type = sid >> 24;
  if (type >= 0 && type < kScriptTypeCount) scripts_detail::forget_record_index(type);
}

int scr_new(int* sid, int type) {
  // Taken before any block is allocated, so that a full number range leaves the list unchanged.
  const int number = scr_next_number(type);
  if (number == -1) return -1;
  ScriptList& list = script_lists[type];
  if (list.head == nullptr || list.tail->count == kScriptBlockSize) {
    auto* block = static_cast<ScriptBlock*>(internal_malloc(sizeof(ScriptBlock)));
    if (block == nullptr) return -1;
    // Zeroing gives the new block a record count of 0 and a null link, on which every walk along
    // the list depends.
    memset(block, 0, sizeof(ScriptBlock));
    if (list.head == nullptr) {
      list.head = block;
    } else {
      list.tail->next = block;
    }
    list.tail = block;
    ++list.blocks;
  }
  // Advances by one even when the search skipped further; the next search passes over the taken
  // numbers again.
  ++list.next_number;
  int new_sid = (type << 24) | number;
  Script* script = &list.tail->records[list.tail->count++];
  clear_record(script, new_sid);
  RecordIndex& ix = record_index[type];
  // A valid index is extended in place, which spares a rebuild for each new script. An invalid one
  // is left for the next lookup.
  if (ix.valid) {
    // The tail is added only when it is new to the index. The seventeenth record of a list opens
    // block 1 and gets position 16.
    if (ix.blocks.empty() || ix.blocks.back() != list.tail) ix.blocks.push_back(list.tail);
    ix.position[new_sid] = ix.count++;
  }
  *sid = new_sid;
  return 0;
}

int scr_new_spatial(int* sid, int tile, int elevation) {
  if (scr_new(sid, kScriptSpatial) == -1) return -1;
  Script* script = find_record(*sid);
  script->area = tile + (elevation << kElevationShift);
  // clear_record carries over the radius of the slot's former record, so a new trigger has to set
  // its own.
  script->radius = 0;
  return 0;
}

// Returns -1 only for an unknown sid. A kept record gives 0 and stays, and trouble with variables
// or timed events is logged without stopping the removal.
int scr_remove(int sid) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  if ((script->flags & kScriptInactive) != 0) script->program = nullptr;
  if ((script->flags & kScriptKeep) != 0) return 0;
  // This and the next two steps need the record or its owner, so they come before the last record
  // is copied over the slot.
  scripts_cancel_combat_request(script);
  if (scr_remove_local_vars(script) == -1) {
    debug_printf("\nERROR Removing local vars on scr_remove!!\n");
  }
  if (queue_remove_object_type(script->owner, kQueueScriptTimer) == -1) {
    debug_printf("\nERROR Removing Timed Events on scr_remove!!\n");
  }

  const int type = sid_type(sid);
  ScriptList& list = script_lists[type];
  ScriptBlock* last = list.tail;
  Script* moved = &last->records[last->count - 1];
  RecordIndex& ix = record_index[type];
  if (ix.valid) {
    // The last record fills the gap.
    const int32_t gap = indexed_position(ix, sid, script);
    const int32_t end = ix.count - 1;
    // The index is patched only if it knows both the gap and the list's last record exactly; in
    // any other case it is dropped and rebuilt later.
    if (gap == -1 || record_at(ix, end) != moved) {
      forget_record_index(type);
    } else {
      ix.position.erase(sid);
      // With 18 records, removing the one at position 4 moves the record at 17 there, so its entry
      // becomes 4 and the count 17.
      if (moved != script && indexed_position(ix, moved->sid, moved) == end)
        ix.position[moved->sid] = gap;
      --ix.count;
      // Mirrors the block release further down. The record count has not been lowered yet, so 1
      // here corresponds to 0 there.
      if (last->count == 1 && list.head != last) ix.blocks.pop_back();
    }
  }
  // From here on, pointers to the former last record are stale, and `script` refers to that record
  // instead of the removed one.
  if (moved != script) *script = *moved;
  --last->count;
  // The first block is never released here, so a list that has held a record keeps its head.
  if (last->count == 0 && list.head != last) {
    // Blocks link forwards only, so the new tail is found by walking from the head.
    ScriptBlock* before = list.head;
    while (before->next != last) before = before->next;
    before->next = nullptr;
    list.tail = before;
    --list.blocks;
    internal_free(last);
  }
  return 0;
}

int scr_remove_ignore(int sid) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  // With the keep flag gone, scr_remove goes through to the real removal; this is how the player's
  // script is taken away.
  script->flags &= ~kScriptKeep;
  return scr_remove(sid);
}

int scr_remove_all() {
  // All script timers go at once, before the records whose owners they belong to.
  queue_clear_type(kQueueScriptTimer, nullptr);
  message_free();
  remove_all_records();
  end_remove_all();
  return 0;
}

// Frees whole blocks, so the keep flag does not count and the per-record steps of scr_remove are
// not taken. Numbering restarts at 0 for every type.
int scr_remove_all_force() {
  queue_clear_type(kQueueScriptTimer, nullptr);
  message_free();
  for (ScriptList& list : script_lists) {
    free_blocks(&list);
    list.next_number = 0;
  }
  end_remove_all();
  return 0;
}

int scr_set_dude_script() {
  if (scr_clear_dude_script() == -1) return -1;
  if (obj_dude == nullptr) {
    debug_printf("\nError in scr_set_dude_script: obj_dude uninitialized!");
    return -1;
  }
  Proto* proto = nullptr;
  if (proto_ptr(obj_dude->pid, &proto) == -1) {
    debug_printf("\nError in scr_set_dude_script: can't find obj_dude proto!");
    return -1;
  }
  proto->critter.sid = kScriptDudeSid;
  obj_create_script(obj_dude, &obj_dude->sid);
  Script* script = nullptr;
  if (scr_ptr(obj_dude->sid, &script) == -1) {
    debug_printf("\nError in scr_set_dude_script: can't find obj_dude script!");
    return -1;
  }
  // kScriptKeep lets the player's script outlast scr_remove_all; scr_remove_ignore and
  // scr_remove_all_force still take it away.
  script->flags |= kScriptNoSave | kScriptKeep;
  return 0;
}

int scr_clear_dude_script() {
  if (obj_dude == nullptr) {
    debug_printf("\nError in scr_clear_dude_script: obj_dude uninitialized!");
    return -1;
  }
  // The result is ignored because the player may have no script yet. The sid is then set to -1 so
  // that it does not name a removed record.
  scr_remove_ignore(obj_dude->sid);
  obj_dude->sid = -1;
  return 0;
}

// Running procedures ---------------------------------------------------------

int exec_script_proc(int sid, int proc) {
  // A result of -1 means the run could not start: scripts off, a bad procedure number, no record
  // or no program. A result of 0 does not prove that the procedure ran.
  if (!scripts_enabled) return -1;
  if (proc < 0 || proc >= kScriptProcCount) return -1;
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  // Cleared before each run, so a caller that reads it afterwards, such as scr_map_combat_proc,
  // sees only what this run set.
  script->override = 0;

  bool first_run = false;
  // Programs are loaded on the first run of a record, and again after end_remove_all has cleared
  // the flag.
  if ((script->flags & kScriptLoaded) == 0) {
    char name[32];
    if (scr_index_to_name(script->list_index, name) == -1) return -1;
    // The name is cut at its first dot, so "door.int" is loaded as "door".
    char* dot = strchr(name, '.');
    if (dot != nullptr) *dot = '\0';
    script->program = scr_load_program(name);
    if (script->program == nullptr) {
      debug_printf("\nError: exec_script_proc: script load failed!");
      return -1;
    }
    script->flags |= kScriptLoaded;
    first_run = true;
  }

  Program* program = script->program;
  if (program == nullptr) return -1;
  // A program in one of these states runs nothing now, yet the caller gets 0 as for a normal run.
  if ((program->flags & (kProgError | kProgBlocked | kProgWaitChild)) != 0) return 0;

  int entry = proc_entry(script, proc);
  // A target set by the caller is kept, and without one the owner stands in. Unlike source, it is
  // not cleared after the run.
  if (script->target == nullptr) script->target = script->owner;
  script->flags |= kScriptRan;

  // The first run executes the program's body before the requested procedure. The entry is worked
  // out again because procs was not filled for this program until now.
  if (first_run) {
    find_procs(script);
    entry = proc_entry(script, proc);
    script->action = 0;
    programAddToRunList(program);
    programExecute(program, -1);
  }

  // The body's run may have removed the record (its object destroyed).
  if (scr_ptr(sid, &script) == -1) return 0;
  // Set through the pointer just fetched, since the body may also have caused this record to move
  // to another slot.
  script->action = proc;
  // Guards the fallback entry 1 too: a program with a single procedure has a count of 1, so
  // nothing is run.
  if (static_cast<uint32_t>(entry) < program->procCount) programRunProcedure(program, entry);

  // The procedure may have removed or moved the record, hence another lookup. The source serves
  // one run only.
  if (scr_ptr(sid, &script) == 0) script->source = nullptr;
  return 0;
}

int scr_has_proc(int sid, int proc) {
  Script* script = nullptr;
  if (proc < 0 || proc >= kScriptProcCount || scr_ptr(sid, &script) == -1) return 0;
  // A script that has not been loaded yet answers 0 whatever its program contains, because procs
  // is filled on the first run.
  if ((script->flags & kScriptLoaded) == 0 || script->program == nullptr) return 0;
  return script->procs[proc] > 0 ? 1 : 0;
}

// Spatial triggers -------------------------------------------------------------

Script* scr_find_first_at(int elevation) {
  spatial_cursor = {script_lists[kScriptSpatial].head, 0, elevation};
  return next_spatial();
}

Script* scr_find_next_at() { return next_spatial(); }

int scr_spatial_in_range(const Script* script, int tile, int elevation) {
  if (script == nullptr || sid_type(script->sid) != kScriptSpatial) return 0;
  if ((script->area >> kElevationShift & 7) != elevation) return 0;
  const int area_tile = script->area & kAreaTileMask;
  if (area_tile == tile) return 1;
  // The radius is inclusive: with radius 3, a tile at distance 3 is inside. Radius 0 covers the
  // trigger's own tile alone, which was settled above.
  return script->radius != 0 && tile_dist(area_tile, tile) <= script->radius ? 1 : 0;
}

// Returns 1 when the triggers were examined, even if none fired, and 0 when the check was skipped.
int scr_check_spatials(Object* object, int tile, int elevation) {
  if (object == nullptr || object == obj_mouse || object == obj_mouse_flat) return 0;
  if ((object->flags & (kObjectHidden | kObjectFlat)) != 0) return 0;
  if (tile < kSpatialFirstTile || !spatials_enabled) return 0;

  // While the procedures run, a nested call returns 0 at the test above, so an object they move
  // sets off no further triggers.
  scr_spatials_disable();
  // The triggers first, then their procedures: a procedure may add or
  // remove records.
  std::vector<int> fired;
  for (Script* script = scr_find_first_at(elevation); script != nullptr;
       script = scr_find_next_at()) {
    if (scr_spatial_in_range(script, tile, elevation) != 0) fired.push_back(script->sid);
  }
  for (int sid : fired) {
    if (scr_set_objs(sid, object, nullptr) == -1) continue;
    exec_script_proc(sid, kScriptProcSpatial);
  }
  scr_spatials_enable();
  return 1;
}

void scr_spatials_enable() { spatials_enabled = true; }
void scr_spatials_disable() { spatials_enabled = false; }
int scr_spatials_enabled() { return spatials_enabled ? 1 : 0; }

// Procedures on all scripts ------------------------------------------------

int scr_load_all_scripts() {
  // Starts at the spatial type, so system scripts are not run here.
  for (int type = kScriptSpatial; type < kScriptTypeCount; ++type) {
    std::vector<int> sids;
    for (int i = 0; i < scr_type_count(type); ++i) sids.push_back(scr_at(type, i)->sid);
    // The sids are copied first because a start procedure may add or remove records; for a record
    // that has gone, exec_script_proc just returns -1.
    for (int sid : sids) exec_script_proc(sid, kScriptProcStart);
  }
  return 0;
}

// `proc` indexes procs directly and must be a valid procedure number. Spatial triggers are off
// throughout and on afterwards, whatever their state was before.
void scr_exec_map_update_scripts(int proc) {
  scr_spatials_disable();
  bool enter = proc == kScriptProcMapEnter;
  // The map's own script runs ahead of the others on update and exit. On entering it is not run
  // here at all, as the collection below leaves it out in every case.
  if (!enter && map_script_id != -1) exec_script_proc(map_script_id, proc);
  std::vector<int> sids;
  for (int type = 0; type < kScriptTypeCount; ++type) {
    for (int i = 0; i < scr_type_count(type); ++i) {
      Script* script = scr_at(type, i);
      // Collects only scripts whose procs already name the procedure, so one that has never been
      // loaded is not loaded by this.
      if (script->sid != map_script_id && script->procs[proc] > 0) sids.push_back(script->sid);
    }
  }
  // Entering scripts receive 1 as their fixed parameter, or 0 when the map is a saved copy.
  int fixed = map_is_saved_copy() ? 0 : 1;
  for (int sid : sids) {
    if (enter) scr_set_fixed_param(sid, fixed);
    exec_script_proc(sid, proc);
  }
  scr_spatials_enable();
}

void scr_map_enter_scripts() { scr_exec_map_update_scripts(kScriptProcMapEnter); }
void scr_map_update_scripts() { scr_exec_map_update_scripts(kScriptProcMapUpdate); }
void scr_map_exit_scripts() { scr_exec_map_update_scripts(kScriptProcMapExit); }

int scr_map_combat_proc() {
  if (map_script_id == 0 || map_script_id == -1) return 0;
  int team = combat_player_knocked_out_by();
  if (team == -1) return 0;
  Script* script = nullptr;
  if (scr_ptr(map_script_id, &script) == -1) return 0;
  script->fixed_param = team;
  exec_script_proc(map_script_id, kScriptProcCombat);
  // Returns 1 if the script set its override. The record is looked up again because the procedure
  // may have removed it.
  return scr_ptr(map_script_id, &script) == 0 && script->override != 0 ? 1 : 0;
}

int scr_explosion_damage_scripts(Object* source, int tile, int radius, int elevation) {
  scr_spatials_disable();
  std::vector<int> sids;
  // Items are measured from their owner's tile and skipped without an owner. Spatials are measured
  // from their own tile, and their trigger radius plays no part.
  for (int type : {static_cast<int>(kScriptItem), static_cast<int>(kScriptSpatial)}) {
    for (int i = 0; i < scr_type_count(type); ++i) {
      Script* script = scr_at(type, i);
      int at_tile = -1;
      int at_elevation = -1;
      if (type == kScriptItem) {
        if (script->owner == nullptr) continue;
        at_tile = script->owner->tile;
        at_elevation = script->owner->elevation;
      } else {
        at_tile = script->area & kAreaTileMask;
        at_elevation = script->area >> kElevationShift & 7;
      }
      if (at_elevation == elevation && tile_dist(at_tile, tile) <= radius) {
        sids.push_back(script->sid);
      }
    }
  }
  for (int sid : sids) {
    Script* script = nullptr;
    if (scr_ptr(sid, &script) == -1) continue;
    // A script not yet loaded runs its start procedure first, which loads it and fills procs; that
    // run may also remove the record.
    if (script->procs[kScriptProcDamage] <= 0 && (script->flags & kScriptLoaded) == 0) {
      exec_script_proc(sid, kScriptProcStart);
      if (scr_ptr(sid, &script) == -1) continue;
    }
    script->fixed_param = kExplosionFixedParam;
    script->source = nullptr;
    // The cause of the explosion is passed as the target. If it is null, exec_script_proc puts the
    // script's owner there.
    script->target = source;
    exec_script_proc(sid, kScriptProcDamage);
  }
  scr_spatials_enable();
  return 0;
}

// Local variables --------------------------------------------------------------

int scr_set_local_vars_count(int list_index, int /*unused*/, int sid) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  if (list_index < 0 || list_index >= scr_list_size()) return -1;
  script->local_vars_count = scr_list_local_vars(list_index);
  return 0;
}

namespace {

// The index into the map's local variables of a script's variable, or -1;
// allocates the slice on first use. `count` gets the slice size.
int local_var_index(Script* script, int index, int* count) {
  if (script->local_vars_count == 0)
    script->local_vars_count = scr_list_local_vars(script->list_index);
  *count = script->local_vars_count;
  // Returning with a count of 0 lets callers tell a script without variables from a bad index or a
  // failed allocation, which leave the count above 0.
  if (*count == 0) return -1;
  if (index < 0 || index >= *count) {
    debug_printf("\nError: script local var %d out of range (%d)", index, *count);
    return -1;
  }
  // The slice is reserved on first use. With an offset of 40, variable 2 of the script is map
  // variable 42.
  if (script->local_vars_offset == -1) {
    int first = map_alloc_local_vars(*count);
    if (first == -1) return -1;
    script->local_vars_offset = first;
  }
  return script->local_vars_offset + index;
}

}  // namespace

int scr_get_local_var(int sid, int index, int* value) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  if (sid_type(sid) == kScriptSystem) {
    char name[32];
    if (scr_index_to_name(script->list_index, name) == -1) name[0] = '\0';
    debug_printf("\nError! System scripts/Map scripts not allowed local_vars! ");
    debug_printf(":%s\n", name);
    *value = -1;
    return -1;
  }
  int count = 0;
  int at = local_var_index(script, index, &count);
  // A script without variables counts as success here and *value is left untouched, so the caller
  // should set it beforehand.
  if (count == 0) return 0;
  if (at == -1) return -1;
  *value = map_get_local_var(at);
  return 0;
}

int scr_set_local_var(int sid, int index, int value) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  int count = 0;
  int at = local_var_index(script, index, &count);
  // Unlike the read above, writing to a script without variables fails with -1.
  if (at == -1) return -1;
  return map_set_local_var(at, value);
}

int scr_remove_local_vars(Script* script) {
  if (script == nullptr) return -1;
  int count = script->local_vars_count;
  int offset = script->local_vars_offset;
  if (count == 0 || num_map_local_vars == 0 || offset < 0) return 0;
  // A slice that would run past the end of the array is cut to what is there, so the move below
  // stays inside it.
  if (offset + count > num_map_local_vars) count = num_map_local_vars - offset;
  int after = num_map_local_vars - (offset + count);
  num_map_local_vars -= count;
  // Closes the gap. Of 10 variables, removing 4 at offset 3 moves values 7-9 down to 3-5 and
  // leaves 6.
  if (after > 0) {
    memmove(map_local_vars + offset, map_local_vars + offset + count,
            sizeof(int32_t) * static_cast<size_t>(after));
  }
  // When no variables are left the array is not resized, which avoids a request for zero bytes.
  if (num_map_local_vars > 0) {
    auto* shrunk = static_cast<int32_t*>(internal_realloc(
        map_local_vars, sizeof(int32_t) * static_cast<size_t>(num_map_local_vars)));
    // A failed realloc leaves the old, larger array valid, so it stays in use and the removal goes
    // on.
    if (shrunk == nullptr) {
      debug_printf("\nError in mem_realloc in scr_remove_local_vars!\n");
    } else {
      map_local_vars = shrunk;
    }
  }
  script->local_vars_offset = -1;
  if (after > 0) {
    for (ScriptList& list : script_lists) {
      for (ScriptBlock* block = list.head; block != nullptr; block = block->next) {
        for (int i = 0; i < block->count; ++i) {
          // Slices behind the gap follow their values: in the example above, an offset of 7
          // becomes 3. Without this, other scripts would read each other's variables.
          if (block->records[i].local_vars_offset > offset) {
            block->records[i].local_vars_offset -= count;
          }
        }
      }
    }
  }
  return 0;
}

// Texts ------------------------------------------------------------------------

int scr_message_free() { return message_free(); }

int scr_get_dialog_msg(int list, MessageList** out) {
  *out = nullptr;
  if (list == -1) return -1;
  // Dialogue lists count from 1 and script list entries from 0, so list 1 takes its name from
  // entry 0.
  if (list < 1 || list > kScriptDialogLists || list > scr_list_size()) {
    debug_printf("\nError: script dialog list %d out of range", list);
    return -1;
  }
  MessageList* messages = &script_dialog_lists[list - 1];
  if (!dialog_loaded[list - 1]) {
    char name[32];
    if (scr_index_to_name(list - 1, name) == -1) return -1;
    // Here the name is cut at its last dot, whereas exec_script_proc cuts at the first.
    char* dot = strrchr(name, '.');
    if (dot != nullptr) *dot = '\0';
    char path[64];
    snprintf(path, sizeof(path), "dialog\\%s.msg", name);
    if (message_load(messages, path) != 1) {
      debug_printf("\nError loading script dialog message file!");
      return -1;
    }
    // Set as soon as the load succeeds, so message_free releases the list even if the filter then
    // fails.
    dialog_loaded[list - 1] = true;
    if (message_filter(messages) != 1) {
      debug_printf("\nError filtering script dialog message file!");
      return -1;
    }
  }
  *out = messages;
  return 0;
}

// Failures differ: null when the list cannot be loaded, the text "Error" when it lacks the number.
// The pairs 0/0 and -1/-1 mean no message and give an empty text.
char* message_str(int list, int num, int speak) {
  static char empty[] = "";
  if ((list == 0 && num == 0) || (list == -1 && num == -1)) return empty;
  if (list == kProtoMessageList && num == kProtoMessageList) {
    static MessageListItem item;
    return getmsg(proto_message_list(), &item, kProtoMessageNumber);
  }
  MessageList* messages = nullptr;
  if (scr_get_dialog_msg(list, &messages) == -1) {
    debug_printf("\nERROR: message_str: can't find message file: List: %d!", list);
    return nullptr;
  }
  static MessageListItem item;
  item.num = num;
  if (message_search(messages, &item) != 1) {
    debug_printf("\nError: can't find message: List: %d, Num: %d!", list, num);
    static char error[] = "Error";
    return error;
  }
  // A talking head speaks the reply it shows.
  if (speak != 0 && gdialogActive() != 0 && gdialog_head_fid() != -1 &&
      art_fid_type(gdialog_head_fid()) == kArtHeads) {
    if (item.audio != nullptr && item.audio[0] != '\0') {
      // A censored message passes null in place of its speech name, so the original recording is
      // not requested.
      gdialogPlaySpeech((item.flags & kMessageCensored) != 0 ? nullptr : item.audio);
    } else {
      debug_printf("Missing speech name: %d\n", item.num);
    }
  }
  return item.text;
}

char* message_str_silent(int list, int num) { return message_str(list, num, 0); }

// Life cycle ---------------------------------------------------------------------

int scr_init() {
  if (!init_message_lists()) return -1;
  scr_remove_all();
  interpSetOutputFunc(win_debug);
  interpInit();
  scr_list_count();
  scripts_clear_requests();
  partyMemberRemoveAll();
  return scr_list_load();
}

int scr_reset() {
  // Kept records, such as the player's, survive this with their programs unloaded.
  scr_remove_all();
  scripts_clear_requests();
  partyMemberRemoveAll();
  return 0;
}

int scr_game_init() {
  // The message files only log their failures.
  if (!init_message_lists()) debug_printf("\nError initing script message file!");
  char path[64];
  snprintf(path, sizeof(path), "%s%s", "game\\", "script.msg");
  if (message_load(&script_message_file, path) != 1) {
    debug_printf("\nError loading script message file!");
  }
  scripts_enabled = true;
  game_scripts_initialised = true;
  game_time_set(kGameTimeStart);
  add_bk_process(scr_frame_callback);
  // The player object must exist by now. On failure the function returns with scripts enabled but
  // without reaching the spatial triggers.
  if (scr_set_dude_script() == -1) return -1;
  scr_spatials_enable();
  scripts_clear_requests();
  return 0;
}

int scr_game_reset() {
  debug_printf("\nScripts: [Game Reset]");
  scr_game_exit();
  scr_game_init();
  partyMemberRemoveAll();
  // This also drops the player's script that scr_game_init has just attached, so the last step has
  // to attach it again.
  scr_remove_all_force();
  return scr_set_dude_script();
}

int scr_game_exit() {
  // Before scr_game_init (a start-up that failed earlier) the player has no
  // script to clear.
  bool was_initialised = game_scripts_initialised;
  // Switched off first, so that no procedure can start while records and programs are being freed.
  scripts_enabled = false;
  game_scripts_initialised = false;
  critters_enabled = false;
  message_free();
  scr_remove_all();
  interpFreeAllPrograms();
  remove_bk_process(scr_frame_callback);
  message_exit(&script_message_file);
  // scr_remove_all leaves the player's kept record behind, so it is removed separately here.
  int result = was_initialised ? scr_clear_dude_script() : 0;
  scripts_clear_requests();
  return result;
}

int scr_exit() {
  scripts_enabled = false;
  critters_enabled = false;
  int result = 0;
  if (message_exit(&script_message_file) != 1) {
    debug_printf("\nError exiting script message file!");
    result = -1;
  }
  scr_remove_all();
  // The first pass releases records one by one with their variables; this one then frees kept
  // records and the first blocks that scr_remove leaves.
  scr_remove_all_force();
  interpClose();
  interpFreeAllPrograms();
  remove_bk_process(scr_frame_callback);
  scripts_clear_requests();
  scr_list_free();
  return result;
}

int scr_enable() {
  if (!game_scripts_initialised) return -1;
  scripts_enabled = true;
  critters_enabled = true;
  return 0;
}

int scr_disable() {
  // Leaves critters_enabled as it is, while scr_enable sets both flags.
  scripts_enabled = false;
  return 0;
}

int scr_is_enabled() { return scripts_enabled ? 1 : 0; }

int scr_enable_critters() {
  critters_enabled = true;
  return 0;
}

int scr_disable_critters() {
  critters_enabled = false;
  return 0;
}

void scr_print_script_usage() {
  static constexpr const char* kTypeNames[kScriptTypeCount] = {"S_SYSTEM", "S_SPATIAL", "S_TIME",
                                                               "S_ITEM", "S_CRITTER"};
  debug_printf("\n\n\t<<< SCRIPT DEBUG DUMP >>>\n");
  for (int type = 0; type < kScriptTypeCount; ++type) {
    debug_printf("\n\t[%s]: %d", kTypeNames[type], scr_type_count(type));
  }
  debug_printf("\n[MAP_USAGE]scripts\\obj_dude.int   [DEST]scripts\\");
  // One mark per script list entry, so a script shared by many records is printed once. Records
  // without a valid list index are passed over.
  std::vector<bool> used(static_cast<size_t>(scr_list_size()), false);
  for (int type = 0; type < kScriptTypeCount; ++type) {
    for (int i = 0; i < scr_type_count(type); ++i) {
      int index = scr_at(type, i)->list_index;
      if (index >= 0 && index < scr_list_size()) used[static_cast<size_t>(index)] = true;
    }
  }
  for (int index = 0; index < scr_list_size(); ++index) {
    if (!used[static_cast<size_t>(index)]) continue;
    char name[32];
    scr_index_to_name(index, name);
    debug_printf("\n[MAP_USAGE]scripts\\");
    debug_printf("%s   [DEST]scripts\\", name[0] != '\0' ? name : "ERROR \\");
  }
}
