// The script manager's links to the running world: lookups between
// scripts, programs and objects, the per-frame callback that drives the
// interpreter and the game clock, script timers, and the requests that
// scripts raise for the frame loop to carry out.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "files/db.h"
#include "game/anim.h"
#include "game/game_input.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "game/scripts_internal.h"
#include "int/intrpret.h"
#include "int/winupdate.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "rules/actions.h"
#include "rules/combat.h"
#include "rules/protinst.h"
#include "screens/endgame.h"
#include "screens/worldmap/automap.h"
#include "screens/worldmap/worldmap.h"
#include "ui/elevator.h"
#include "ui/gdialog.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/tile.h"

using namespace scripts_detail;

namespace {

// The trailing backslash belongs to the prefix: scr_load_program puts the name straight after it,
// and scr_get_path hands it out as it stands.
constexpr const char* kScriptFolder = "scripts\\";
constexpr uint32_t kMapUpdateInterval = 30000;  // ms of the background clock
constexpr uint32_t kClockTickInterval = 100;    // ms per game-time tick

// The last object id handed out.
int last_object_id = 0;
// The art of a trigger area's owner, and the tile bits of its area word.
constexpr int kSpatialOwnerArt = 3;
// Equals 0x1FFFFFFF: the low 29 bits of a trigger's area word are its tile. The three bits above
// must be masked off before the word is used as a tile number.
constexpr int32_t kSpatialTileMask = (1 << 29) - 1;

// Per-frame state.
int critter_turn = 0;
// Both stamps are readings of get_bk_time in milliseconds, not game ticks. scr_clock_update
// measures against them and moves each one on its own.
uint32_t last_map_update = 0;
uint32_t last_clock_tick = 0;

// The timer filter of scr_timer_filter.
Object* timer_filter_object = nullptr;
int timer_filter_param = 0;

// The payload of a queued script timer, taken from internal_malloc. It keeps the script's sid and
// not a pointer, so a script that is gone when the timer fires is found out by the lookup. The two
// fields are saved and loaded in this order.
struct TimerEventData {
  int32_t sid;
  int32_t fixed_param;
};

// Pending requests and their data.
struct Requests {
  // A set bit is what makes the matching fields below count. Most handlers clear the bit and leave
  // the fields, so old values must not be read without testing the bit first.
  int flags;
  CombatStartInfo attack;
  int elevator_kind;
  int elevator_elevation;
  int explosion_tile;
  int explosion_elevation;
  int explosion_min;
  int explosion_max;
  Object* dialog_target;
  Object* loot_looter;
  Object* loot_target;
  Object* steal_thief;
  Object* steal_target;
};
// There is one slot per kind of request, not a list: a second explosion asked for before the first
// is carried out overwrites its tile, elevation and damage.
Requests requests = {};
// The copy handed to combat, so that a new request can be raised meanwhile.
CombatStartInfo combat_start_copy = {};

bool in_combat() { return (combat_state & kCombatRunning) != 0; }

// Runs the queue until its next event lies in the future. Both the next time and the game clock
// are read again after each pass, so an event that a handler adds for the present moment still
// runs in this call.
void run_queue() {
  while (queue_is_empty() == 0 && game_time_ticks() >= queue_next_time()) {
    queue_process();
  }
}

// Elevators: the stub object near an elevator's panel names its kind and
// starting elevation; the doors of the old floor are closed behind the
// player.
constexpr int32_t kElevatorStubPid = 0x200050D;
constexpr int32_t kElevatorDoorPids[] = {0x2000099, 0x20001A5, 0x20001D6};
constexpr int kElevatorDoorReach = 4;
// The scan starts 1005 tiles before the object and covers 10 by 10 tiles, so it reaches 5 rows and
// columns back but 4 forward. For an object on tile 20100 it starts at 19095 and ends at 19095 + 9
// * 200 + 9 = 20904.
constexpr int kElevatorScanOffset = 5 * 200 + 5;  // 5 rows up, 5 columns left
constexpr int kElevatorScanSize = 10;
constexpr int kHexRow = 200;
constexpr int kElevatorRotation = 2;
constexpr int32_t kDoorFlagsCleared = 0x10 | 0x20000000 | static_cast<int32_t>(0x80000000u);

// Searches around the player's present tile and elevation, so it has to be called before
// place_player moves the player. The first match in the object list wins, which need not be the
// nearest; null means no doors within reach.
Object* find_elevator_doors() {
  for (Object* object = obj_find_first_at(obj_dude->elevation); object != nullptr;
       object = obj_find_next_at()) {
    for (int32_t pid : kElevatorDoorPids) {
      if (object->pid == pid && tile_dist(object->tile, obj_dude->tile) <= kElevatorDoorReach) {
        return object;
      }
    }
  }
  return nullptr;
}

// Shuts the doors at once, without an animation: back to frame 0, set again on their own tile,
// then the flag bits and the open bit taken off. Null doors are logged and otherwise ignored, so
// callers can pass the search result directly.
void close_elevator_doors(Object* doors) {
  if (doors == nullptr) {
    debug_printf("\nWarning: Elevator: Couldn't find old elevator doors!");
    return;
  }
  Rect rect;
  obj_set_frame(doors, 0, &rect);
  tile_refresh_rect(&rect, doors->elevation);
  obj_move_to_tile(doors, doors->tile, doors->elevation, &rect);
  tile_refresh_rect(&rect, doors->elevation);
  doors->flags &= ~kDoorFlagsCleared;
  doors->data.scenery.first &= ~kDoorOpen;
  // Comes last, so that the light is worked out with the doors' flags already in their closed
  // state.
  obj_rebuild_all_light();
}

// Animations are cleared first, so that a walk begun on the old floor does not go on moving the
// player after the jump.
void place_player(int tile, int elevation) {
  anim_clear_object(obj_dude);
  obj_set_rotation(obj_dude, kElevatorRotation, nullptr);
  obj_place_near(obj_dude, tile, elevation, 0);
}

// The elevator panel and the jump it chooses. In combat the doors of
// another map are left as they are.
void scripts_handle_elevator(bool combat_loop) {
  // The bit goes before the panel opens, so that leaving the panel without a choice does not bring
  // it up again on the next pass.
  requests.flags &= ~kRequestElevator;
  // These three go in as the present map, the starting elevation and no tile, and hold the chosen
  // destination when the panel returns.
  int map = map_get_index();
  int elevation = requests.elevator_elevation;
  int tile = -1;
  if (elevator_choose_level(requests.elevator_kind, &map, &elevation, &tile) == -1) return;
  automap_vex_save();
  // Another map is only requested here, and the jump itself happens later. Another floor of this
  // map is a direct move. The same floor just places the player on the elevator's tile, and no
  // doors are closed.
  if (map != map_get_index()) {
    if (!combat_loop) close_elevator_doors(find_elevator_doors());
    MapJump jump{map, elevation, tile, kElevatorRotation};
    map_request_jump(&jump);
  } else if (elevation != map_elevation) {
    // The order matters: the search reads the player's old position, the move changes it, and only
    // then are the doors behind the player shut.
    Object* doors = find_elevator_doors();
    place_player(tile, elevation);
    close_elevator_doors(doors);
  } else {
    place_player(tile, elevation);
  }
}

// Shared by the normal and the combat handler. The bit is cleared before the screen opens, so a
// loot request raised while it is up is not wiped here.
void handle_loot() {
  requests.flags &= ~kRequestLoot;
  inven_open_loot(requests.loot_looter, requests.loot_target);
}

}  // namespace

// Object ids and lookups --------------------------------------------------------------------------

int new_obj_id() {
  // The first id past the last one given out that no object on the map
  // holds. The ids held above the last one are looked for over the map once
  // and kept while no object of such an id comes, goes or changes its art
  // or id, and no art type is shown or hidden.
  static std::vector<int> held;
  // Index of the first held id not yet passed. It moves only forward between scans, so a run of
  // new ids walks the sorted list once in total.
  static size_t held_next = 0;
  static uint32_t held_changes = 0;
  static int held_floor = 0;
  static uint32_t held_hidden = 0;
  static bool held_valid = false;
  uint32_t hidden = 0;
  // Folds the hidden state of the art types into one word, a bit for each, so that one compare
  // shows a change. With types 1 and 3 hidden the word is 2 + 8 = 10.
  for (int type = 0; type < kArtTypeCount; ++type) {
    if (art_type_is_hidden(type) != 0) hidden |= 1u << type;
  }
  if (!held_valid || obj_ids_changes() != held_changes || hidden != held_hidden ||
      last_object_id < held_floor) {
    held.clear();
    obj_collect_ids(last_object_id + 1, &held);
    std::sort(held.begin(), held.end());
    held_next = 0;
    held_floor = last_object_id;
    held_hidden = hidden;
    held_valid = true;
  }
  // Steps over taken ids in ascending order, which is why the list is sorted. With the last id 10
  // and held ids 11, 12 and 15, the candidate goes 11, 12, 13 and stops, as 15 is larger. The next
  // calls give 14 and then 16. A duplicate in the list is passed without a further step.
  ++last_object_id;
  for (; held_next < held.size() && held[held_next] <= last_object_id; ++held_next) {
    if (held[held_next] == last_object_id) ++last_object_id;
  }
  // Reaching the player's id is only logged; the id is still returned.
  if (last_object_id >= kObjectIdPlayer) {
    debug_printf("\n    ERROR: new_obj_id() !!!! Picked PLAYER ID!!!!");
  }
  // From here on only ids above this one matter.
  obj_ids_set_floor(last_object_id);
  // Read after the floor is set, so that changes counted up to this point do not force a new scan
  // on the next call.
  held_changes = obj_ids_changes();
  return last_object_id;
}

// A linear search through the records of all script types. Null is turned away first, because a
// script whose program is not loaded would otherwise match it.
int scr_find_sid_from_program(Program* program) {
  if (program == nullptr) return -1;
  for (ScriptList& list : script_lists) {
    for (ScriptBlock* block = list.head; block != nullptr; block = block->next) {
      for (int i = 0; i < block->count; ++i) {
        if (block->records[i].program == program) return block->records[i].sid;
      }
    }
  }
  return -1;
}

// Returns the object that a program's script belongs to. For a trigger area without an owner this
// lookup has a side effect: it creates one and keeps it in the script, so later calls return the
// same object.
Object* scr_find_object_from_program(Program* program) {
  int sid = scr_find_sid_from_program(program);
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return nullptr;
  // Leaves with the owner if there is one, and with null for an ownerless script of another type.
  // Only ownerless trigger areas go on.
  if (script->owner != nullptr || sid_type(sid) != kScriptSpatial) return script->owner;

  // A trigger area gets a hidden, flat owner on its tile.
  Object* object = nullptr;
  if (obj_new(&object, art_id(kArtInterface, kSpatialOwnerArt, 0, 0, 0), -1) == -1) return nullptr;
  obj_hide(object, nullptr);
  obj_toggle_flat(object, nullptr);
  // The link is made in both directions, by sid on the object and by pointer and id on the script.
  // scr_find_object_from_sid falls back on the id when the pointer is null.
  object->sid = sid;
  object->id = new_obj_id();
  script->owner = object;
  script->owner_id = object->id;
  // The elevation is found by looking for the script among the triggers of each floor, while the
  // tile comes from the area word. If no floor lists the script, the object is returned without
  // having been placed.
  for (int elevation = 0; elevation < kElevationCount; ++elevation) {
    for (Script* spatial = scr_find_first_at(elevation); spatial != nullptr;
         spatial = scr_find_next_at()) {
      if (spatial == script) {
        obj_move_to_tile(object, script->area & kSpatialTileMask, elevation, nullptr);
        return object;
      }
    }
  }
  return object;
}

Object* scr_find_object_from_sid(int sid) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return nullptr;
  for (Object* object = obj_find_first(); object != nullptr; object = obj_find_next()) {
    // A known owner is matched by pointer, otherwise by its stored id. Either way the result comes
    // from the world's object list, so an owner that is not in that list gives null.
    if (script->owner != nullptr ? object == script->owner : object->id == script->owner_id) {
      return object;
    }
  }
  return nullptr;
}

// Gives the loaded program's own name, or else the name from the script list. The latter sits in a
// static buffer that the next such call overwrites, so a caller that needs two names at once must
// copy the first.
const char* scr_name(int sid) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return "<INVALID>";
  if (script->program != nullptr && script->program->name != nullptr) return script->program->name;
  static char name[32];
  if (scr_index_to_name(script->list_index, name) == -1) return "<INVALID>";
  return name;
}

int scr_set_objs(int sid, Object* source, Object* target) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  script->source = source;
  script->target = target;
  return 0;
}

int scr_set_fixed_param(int sid, int value) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  script->fixed_param = value;
  return 0;
}

int scr_set_action_num(int sid, int value) {
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1) return -1;
  script->action_being_used = value;
  return 0;
}

Program* scr_load_program(const char* name) {
  char path[64];
  // The folder takes 8 characters and the extension 4, so names of up to 51 characters fit the 64
  // bytes with the terminator.
  snprintf(path, sizeof(path), "%s%s.int", kScriptFolder, name);
  return programLoad(path);
}

// The caller's buffer needs at least 9 bytes: 8 characters and the terminator.
void scr_get_path(char* out) { strcpy(out, kScriptFolder); }

// The frame callback -------------------------------------------------------------

void scr_frame_callback() {
  if (scripts_enabled) interpUpdate();
  windowUpdate();
  if (scripts_enabled && critters_enabled && gdialogActive() == 0) {
    scr_run_critter_procs();
    scr_clock_update();
  }
}

// Runs one critter script per call and takes them in turn, so the cost of a frame does not grow
// with the number of critters.
void scr_run_critter_procs() {
  if (gdialogActive() != 0 || in_combat()) return;
  int count = scr_type_count(kScriptCritter);
  if (count == 0) return;
  // With three scripts the turn goes 1, 2, 0, 1. If the count has dropped from 8 to 3 while the
  // turn stood at 6, 7 is past the end and the round starts again at 0.
  if (++critter_turn >= count) critter_turn = 0;
  Script* script = scr_at(kScriptCritter, critter_turn);
  if (script != nullptr) exec_script_proc(script->sid, kScriptProcCritter);
}

void scr_clock_update() {
  uint32_t now = get_bk_time();
  bool conversation = game_get_mode() == kGameModeDialog;
  // A conversation does not reset the stamp, so an update that fell due during it runs on the
  // first call afterwards. The stamp is set before the scripts run, so their running time counts
  // towards the next interval.
  if (!conversation && elapsed_between(now, last_map_update) >= kMapUpdateInterval) {
    last_map_update = now;
    scr_exec_map_update_scripts(kScriptProcMapUpdate);
  }
  bool due = false;
  // At most one tick is added per call, and the stamp is set to now, so time left over is dropped.
  // With the stamp at 0, calls at 70 and 140 ms give one tick, at 140, and the next is due at 240.
  if (elapsed_between(now, last_clock_tick) >= kClockTickInterval) {
    last_clock_tick = now;
    if (!in_combat()) game_time_add_ticks(1);
    due = true;
  }
  // In combat the clock gets no tick here, yet the queue is looked at on each call and not just
  // every 100 ms. A conversation falls back to the 100 ms beat.
  if (in_combat() && !conversation) due = true;
  if (due) run_queue();
}

// Timers -------------------------------------------------------------------------

int scr_add_timer_event(int sid, GameTime delay, int fixed_param) {
  auto* data = static_cast<TimerEventData*>(internal_malloc(sizeof(TimerEventData)));
  if (data == nullptr) return -1;
  *data = {sid, fixed_param};
  Script* script = nullptr;
  // The script must be found first, as its owner goes into the queue entry. Once queue_add
  // succeeds the payload belongs to the queue; on either failure it is freed here.
  if (scr_ptr(sid, &script) == -1 ||
      queue_add(delay, script->owner, data, kQueueScriptTimer) == -1) {
    internal_free(data);
    return -1;
  }
  return 0;
}

// The queue's object is ignored, since the sid in the payload identifies the script. A script that
// no longer exists is no error: the event passes with 0. The parameter is stored first so that the
// procedure can read it.
int scr_timer_event_process(Object* /*object*/, void* data) {
  auto* timer = static_cast<TimerEventData*>(data);
  Script* script = nullptr;
  if (timer == nullptr || scr_ptr(timer->sid, &script) == -1) return 0;
  script->fixed_param = timer->fixed_param;
  exec_script_proc(timer->sid, kScriptProcTimedEvent);
  return 0;
}

// Hands over the new payload only after both fields were read. On failure it is freed and *data is
// left untouched.
int scr_timer_event_read(XFile* stream, void** data) {
  auto* timer = static_cast<TimerEventData*>(internal_malloc(sizeof(TimerEventData)));
  if (timer == nullptr) return -1;
  if (db_fread_int(stream, &timer->sid) == -1 || db_fread_int(stream, &timer->fixed_param) == -1) {
    internal_free(timer);
    return -1;
  }
  *data = timer;
  return 0;
}

int scr_timer_event_write(XFile* stream, void* data) {
  auto* timer = static_cast<TimerEventData*>(data);
  if (timer == nullptr) return -1;
  if (db_fwrite_int(stream, timer->sid) == -1) return -1;
  return db_fwrite_int(stream, timer->fixed_param);
}

// Sets what scr_timer_filter will match. The filter receives just an object and a payload, so the
// wanted parameter has to reach it through these file variables, which keep their values until the
// next call.
void scr_timer_filter_set(Object* object, int fixed_param) {
  timer_filter_object = object;
  timer_filter_param = fixed_param;
}

int scr_timer_filter(Object* object, void* data) {
  auto* timer = static_cast<TimerEventData*>(data);
  return object == timer_filter_object && timer != nullptr &&
                 timer->fixed_param == timer_filter_param
             ? 1
             : 0;
}

// Requests -----------------------------------------------------------------------

int scripts_requests() { return requests.flags; }

namespace {

// A request that names an object which goes is dropped: nobody is left to
// open the fight or to open it on, to talk to, to loot or to be looted, to
// steal or to be stolen from.
void forget_destroyed(Object* object) {
  // The record is looked at only if the pending fight has one. The lock bit goes along with the
  // request, or later calls of scripts_request_combat would still be refused.
  if ((requests.flags & kRequestCombat) != 0 && (requests.flags & kRequestCombatNoRecord) == 0 &&
      (requests.attack.attacker == object || requests.attack.target == object)) {
    requests.flags &= ~(kRequestCombat | kRequestCombatLocked);
    requests.attack = {};
  }
  if ((requests.flags & kRequestDialog) != 0 && requests.dialog_target == object) {
    requests.flags &= ~kRequestDialog;
    requests.dialog_target = nullptr;
  }
  if ((requests.flags & kRequestLoot) != 0 &&
      (requests.loot_looter == object || requests.loot_target == object)) {
    requests.flags &= ~kRequestLoot;
    requests.loot_looter = requests.loot_target = nullptr;
  }
  if ((requests.flags & kRequestSteal) != 0 &&
      (requests.steal_thief == object || requests.steal_target == object)) {
    requests.flags &= ~kRequestSteal;
    requests.steal_thief = requests.steal_target = nullptr;
  }
}

// Registers the listener on the first request that stores object pointers. If registering fails
// the flag stays false, and the next such request tries again.
void listen_for_destroyed() {
  static bool listening = false;
  if (!listening && obj_add_destroy_listener(forget_destroyed) == 0) listening = true;
}

}  // namespace

// Refused with -1 while a locked request is pending. The record is copied, so the caller's may be
// a local variable; null asks for a fight without one.
int scripts_request_combat(const CombatStartInfo* attack) {
  if ((requests.flags & kRequestCombatLocked) != 0) return -1;
  listen_for_destroyed();
  if (attack != nullptr) {
    requests.attack = *attack;
  } else {
    requests.flags |= kRequestCombatNoRecord;
  }
  requests.flags |= kRequestCombat;
  return 0;
}

// Null means either that no fight is pending or that the pending one has no record. The pointer
// leads into the shared slot, so a later request changes what it shows.
const CombatStartInfo* scripts_requested_combat() {
  if ((requests.flags & kRequestCombat) == 0 || (requests.flags & kRequestCombatNoRecord) != 0)
    return nullptr;
  return &requests.attack;
}

// Unlike scripts_request_combat it does not test the lock, so it can replace a locked request.
// Ordinary combat requests are then refused until this one is handled or dropped.
int scripts_request_combat_locked(const CombatStartInfo* attack) {
  listen_for_destroyed();
  if (attack != nullptr) {
    requests.attack = *attack;
  } else {
    requests.flags |= kRequestCombatNoRecord;
  }
  requests.flags |= kRequestCombat | kRequestCombatLocked;
  return 0;
}

int scripts_request_worldmap_mode1() {
  // The combat handler does not open the world map, so a fight under way is also told to end
  // through the quit state.
  if (in_combat()) game_quit_state = kGameQuitCombat;
  requests.flags |= kRequestWorldMapMode1;
  return 0;
}

int scripts_request_worldmap(Object* /*object*/) {
  if (in_combat()) game_quit_state = kGameQuitCombat;
  requests.flags |= kRequestWorldMap;
  return 0;
}

// Looks for a stub around the object; the first one found overrides the kind passed in and gives
// the starting elevation. Without a stub the caller's kind and the current elevation are used, and
// a kind of -1 then fails.
int scripts_request_elevator(Object* object, int kind) {
  if (object == nullptr || object->tile == -1) {
    debug_printf("\nError: scripts_request_elevator! Bad tile num");
    return -1;
  }
  int elevation = map_elevation;
  int first = object->tile - kElevatorScanOffset;
  bool found = false;
  for (int row = 0; row < kElevatorScanSize && !found; ++row) {
    for (int column = 0; column < kElevatorScanSize && !found; ++column) {
      int tile = first + row * kHexRow + column;
      for (Object* stub = obj_find_first_at_tile(object->elevation, tile); stub != nullptr;
           stub = obj_find_next_at_tile()) {
        if (stub->pid != kElevatorStubPid) continue;
        kind = stub->data.scenery.first;
        elevation = stub->data.scenery.second;
        found = true;
        break;
      }
    }
  }
  if (kind == -1) return -1;
  requests.elevator_kind = kind;
  requests.elevator_elevation = elevation;
  requests.flags |= kRequestElevator;
  return 0;
}

// Stores plain numbers and no object pointers, so the destroy listener is not needed here.
int scripts_request_explosion(int tile, int elevation, int minimum, int maximum) {
  requests.explosion_tile = tile;
  requests.explosion_elevation = elevation;
  requests.explosion_min = minimum;
  requests.explosion_max = maximum;
  requests.flags |= kRequestExplosion;
  return 0;
}

// Only looks at the request and leaves it pending. Without one it returns -1 and does not touch
// the outputs.
int scripts_requested_explosion(int* tile, int* elevation, int* minimum, int* maximum) {
  if ((requests.flags & kRequestExplosion) == 0) return -1;
  *tile = requests.explosion_tile;
  *elevation = requests.explosion_elevation;
  *minimum = requests.explosion_min;
  *maximum = requests.explosion_max;
  return 0;
}

int scripts_request_dialog(Object* object) {
  listen_for_destroyed();
  requests.dialog_target = object;
  requests.flags |= kRequestDialog;
  return 0;
}

int scripts_request_endgame() {
  requests.flags |= kRequestEndgame;
  return 0;
}

int scripts_request_loot(Object* looter, Object* target) {
  listen_for_destroyed();
  requests.loot_looter = looter;
  requests.loot_target = target;
  requests.flags |= kRequestLoot;
  return 0;
}

int scripts_request_steal(Object* thief, Object* target) {
  listen_for_destroyed();
  requests.steal_thief = thief;
  requests.steal_target = target;
  requests.flags |= kRequestSteal;
  return 0;
}

int scripts_clear_requests() {
  requests.flags = 0;
  return 0;
}

// Withdraws a fight only when the script's owner is its attacker; being the target is not enough.
// It returns 0 whether or not anything was withdrawn.
int scripts_cancel_combat_request(Script* script) {
  if (script == nullptr) return 0;
  if ((requests.flags & kRequestCombat) != 0 && script->owner != nullptr &&
      requests.attack.attacker == script->owner) {
    requests.flags &= ~(kRequestCombat | kRequestCombatLocked);
  }
  return 0;
}

// Works through the pending kinds in a fixed order. Each bit is cleared before its action runs, so
// the action can raise the same kind again for the next pass. A request for a kind further down is
// carried out in this same pass.
int scripts_handle_requests() {
  if (requests.flags == 0) return 0;

  // While an explosion is still running the fight stays pending, but the kinds below go ahead.
  if ((requests.flags & kRequestCombat) != 0 && action_explode_running() == 0) {
    requests.flags &= ~(kRequestCombat | kRequestCombatLocked);
    combat_start_copy = requests.attack;
    if ((requests.flags & kRequestCombatNoRecord) != 0) {
      requests.flags &= ~kRequestCombatNoRecord;
      combat_run(nullptr);
    } else {
      combat_run(&combat_start_copy);
      combat_start_copy = {};
    }
  }
  if ((requests.flags & kRequestWorldMapMode1) != 0) {
    requests.flags &= ~kRequestWorldMapMode1;
    wmWorldMapMode1();
  }
  if ((requests.flags & kRequestWorldMap) != 0) {
    requests.flags &= ~kRequestWorldMap;
    wmWorldMap();
  }
  if ((requests.flags & kRequestElevator) != 0) scripts_handle_elevator(false);
  if ((requests.flags & kRequestExplosion) != 0) {
    requests.flags &= ~kRequestExplosion;
    action_explode(requests.explosion_tile, requests.explosion_elevation, requests.explosion_min,
                   requests.explosion_max, nullptr, 1);
  }
  if ((requests.flags & kRequestDialog) != 0) {
    requests.flags &= ~kRequestDialog;
    gdialogEnter(requests.dialog_target, 0);
  }
  if ((requests.flags & kRequestEndgame) != 0) {
    requests.flags &= ~kRequestEndgame;
    endgamePlaySlideshow();
    endgamePlayFinale();
  }
  if ((requests.flags & kRequestLoot) != 0) handle_loot();
  if ((requests.flags & kRequestSteal) != 0) {
    requests.flags &= ~kRequestSteal;
    inven_loot_or_steal(requests.steal_thief, requests.steal_target);
  }
  return 0;
}

// Carries out elevator and loot requests only. The other kinds raised by then are dropped with the
// final reset, not kept for the end of the fight.
int scripts_handle_requests_in_combat() {
  if ((requests.flags & kRequestElevator) != 0) scripts_handle_elevator(true);
  if ((requests.flags & kRequestLoot) != 0) handle_loot();
  requests.flags = 0;
  return 0;
}
