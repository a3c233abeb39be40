// The script manager's links to the running world: lookups between
// scripts, programs and objects, the per-frame callback that drives the
// interpreter and the game clock, script timers, and the requests that
// scripts raise for the frame loop to carry out.
#include <cstdio>
#include <cstring>

#include "files/db.h"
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
#include "screens/endgame.h"
#include "screens/worldmap/worldmap.h"
#include "ui/gdialog.h"
#include "ui/inven.h"
#include "world/map.h"
#include "world/object.h"

using namespace scripts_detail;

namespace {

constexpr const char* kScriptFolder = "scripts\\";
constexpr uint32_t kMapUpdateInterval = 30000;  // ms of the background clock
constexpr uint32_t kClockTickInterval = 100;    // ms per game-time tick

// Per-frame state.
int critter_turn = 0;
uint32_t last_map_update = 0;
uint32_t last_clock_tick = 0;

// The timer filter of scr_timer_filter.
Object* timer_filter_object = nullptr;
int timer_filter_param = 0;

struct TimerEventData {
  int32_t sid;
  int32_t fixed_param;
};

// Pending requests and their data.
struct Requests {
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
Requests requests = {};
// The copy handed to combat, so that a new request can be raised meanwhile.
CombatStartInfo combat_start_copy = {};

bool in_combat() { return (combat_state & kCombatRunning) != 0; }

void run_queue() {
  while (queue_is_empty() == 0 && game_time_ticks() >= queue_next_time()) {
    queue_process();
  }
}

// The elevator panel and the jump it chooses.
void scripts_handle_elevator(bool /*in_combat*/) { requests.flags &= ~kRequestElevator; }

void handle_loot() {
  requests.flags &= ~kRequestLoot;
  inven_open_loot(requests.loot_looter, requests.loot_target);
}

}  // namespace

// Lookups --------------------------------------------------------------------------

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
  snprintf(path, sizeof(path), "%s%s.int", kScriptFolder, name);
  return programLoad(path);
}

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

void scr_run_critter_procs() {
  if (gdialogActive() != 0 || in_combat()) return;
  int count = scr_type_count(kScriptCritter);
  if (count == 0) return;
  if (++critter_turn >= count) critter_turn = 0;
  Script* script = scr_at(kScriptCritter, critter_turn);
  if (script != nullptr) exec_script_proc(script->sid, kScriptProcCritter);
}

void scr_clock_update() {
  uint32_t now = get_bk_time();
  bool conversation = game_get_mode() == kGameModeDialog;
  if (!conversation && elapsed_between(now, last_map_update) >= kMapUpdateInterval) {
    last_map_update = now;
    scr_exec_map_update_scripts(kScriptProcMapUpdate);
  }
  bool due = false;
  if (elapsed_between(now, last_clock_tick) >= kClockTickInterval) {
    last_clock_tick = now;
    if (!in_combat()) game_time_add_ticks(1);
    due = true;
  }
  if (in_combat() && !conversation) due = true;
  if (due) run_queue();
}

// Timers -------------------------------------------------------------------------

int scr_add_timer_event(int sid, GameTime delay, int fixed_param) {
  auto* data = static_cast<TimerEventData*>(internal_malloc(sizeof(TimerEventData)));
  if (data == nullptr) return -1;
  *data = {sid, fixed_param};
  Script* script = nullptr;
  if (scr_ptr(sid, &script) == -1 ||
      queue_add(delay, script->owner, data, kQueueScriptTimer) == -1) {
    internal_free(data);
    return -1;
  }
  return 0;
}

int scr_timer_event_process(Object* /*object*/, void* data) {
  auto* timer = static_cast<TimerEventData*>(data);
  Script* script = nullptr;
  if (timer == nullptr || scr_ptr(timer->sid, &script) == -1) return 0;
  script->fixed_param = timer->fixed_param;
  exec_script_proc(timer->sid, kScriptProcTimedEvent);
  return 0;
}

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

int scripts_request_combat(const CombatStartInfo* attack) {
  if ((requests.flags & kRequestCombatLocked) != 0) return -1;
  if (attack != nullptr) {
    requests.attack = *attack;
  } else {
    requests.flags |= kRequestCombatNoRecord;
  }
  requests.flags |= kRequestCombat;
  return 0;
}

int scripts_request_combat_locked(const CombatStartInfo* attack) {
  if (attack != nullptr) {
    requests.attack = *attack;
  } else {
    requests.flags |= kRequestCombatNoRecord;
  }
  requests.flags |= kRequestCombat | kRequestCombatLocked;
  return 0;
}

int scripts_request_worldmap_mode1() {
  if (in_combat()) game_quit_state = kGameQuitCombat;
  requests.flags |= kRequestWorldMapMode1;
  return 0;
}

int scripts_request_worldmap(Object* /*object*/) {
  if (in_combat()) game_quit_state = kGameQuitCombat;
  requests.flags |= kRequestWorldMap;
  return 0;
}

int scripts_request_explosion(int tile, int elevation, int minimum, int maximum) {
  requests.explosion_tile = tile;
  requests.explosion_elevation = elevation;
  requests.explosion_min = minimum;
  requests.explosion_max = maximum;
  requests.flags |= kRequestExplosion;
  return 0;
}

int scripts_request_dialog(Object* object) {
  requests.dialog_target = object;
  requests.flags |= kRequestDialog;
  return 0;
}

int scripts_request_endgame() {
  requests.flags |= kRequestEndgame;
  return 0;
}

int scripts_request_loot(Object* looter, Object* target) {
  requests.loot_looter = looter;
  requests.loot_target = target;
  requests.flags |= kRequestLoot;
  return 0;
}

int scripts_request_steal(Object* thief, Object* target) {
  requests.steal_thief = thief;
  requests.steal_target = target;
  requests.flags |= kRequestSteal;
  return 0;
}

int scripts_clear_requests() {
  requests.flags = 0;
  return 0;
}

int scripts_cancel_combat_request(Script* script) {
  if (script == nullptr) return 0;
  if ((requests.flags & kRequestCombat) != 0 && script->owner != nullptr &&
      requests.attack.attacker == script->owner) {
    requests.flags &= ~(kRequestCombat | kRequestCombatLocked);
  }
  return 0;
}

int scripts_handle_requests() {
  if (requests.flags == 0) return 0;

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

int scripts_handle_requests_in_combat() {
  if ((requests.flags & kRequestElevator) != 0) scripts_handle_elevator(true);
  if ((requests.flags & kRequestLoot) != 0) handle_loot();
  requests.flags = 0;
  return 0;
}
