// The built-ins of a script's own context, the map's and the game's
// variables, random numbers and rolls, messages, the game clock and timer
// events, a few settings and the interface lock.
#include <cstring>

#include "files/config.h"
#include "game/game.h"
#include "game/gametime.h"
#include "game/intextra_internal.h"
#include "game/main.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "platform/vcr.h"
#include "rules/combat.h"
#include "ui/intface.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"

namespace intextra {
namespace {

// vcr_status while input is neither recorded nor played back.
constexpr int kVcrIdle = 2;
// The game global variable that keeps the entrance of a map jump.
constexpr int kNoMessageList = 0;

bool show_script_messages() {
  int value = 0;
  return config_get_value(&game_config, "debug", "show_script_messages", &value) && value != 0;
}

// The record's field, or the failure value after error kind 2.
template <typename Field>
void push_record_int(Program* p, Field field, int32_t failure) {
  Script* script = record_of(p);
  push_int(p, script != nullptr ? field(script) : failure);
}

template <typename Field>
void push_record_object(Program* p, Field field) {
  Script* script = record_of(p);
  push_object(p, script != nullptr ? field(script) : nullptr);
}

}  // namespace

// Script context ------------------------------------------------------------

void op_scr_return(Program* p) {
  const Args a = pop_args(p);
  if (Script* script = record_of(p)) script->return_value = a.i(0);
}

void op_script_overrides(Program* p) {
  if (Script* script = record_of(p)) script->override = 1;
}

void op_script_owner(Program* p) { push_object(p, scr_find_object_from_program(p)); }

void op_source_obj(Program* p) {
  push_record_object(p, [](Script* s) { return s->source; });
}

void op_target_obj(Program* p) {
  push_record_object(p, [](Script* s) { return s->target; });
}

void op_obj_being_used_with(Program* p) {
  push_record_object(p, [](Script* s) { return s->target; });
}

void op_player_object(Program* p) { push_object(p, obj_dude); }

void op_script_action(Program* p) {
  push_record_int(
      p, [](Script* s) { return s->action; }, 0);
}

void op_fixed_param(Program* p) {
  push_record_int(
      p, [](Script* s) { return s->fixed_param; }, 0);
}

void op_action_being_used(Program* p) {
  push_record_int(
      p, [](Script* s) { return s->action_being_used; }, -1);
}

// Variables -------------------------------------------------------------------

void op_local_var(Program* p) {
  const Args a = pop_args(p);
  int value = -1;
  if (scr_get_local_var(scr_find_sid_from_program(p), a.i(0), &value) == -1) value = -1;
  push_int(p, value);
}

void op_set_local_var(Program* p) {
  const Args a = pop_args(p);
  scr_set_local_var(scr_find_sid_from_program(p), a.i(0), a.i(1));
}

void op_map_var(Program* p) {
  const Args a = pop_args(p);
  push_int(p, map_get_global_var(a.i(0)));
}

void op_set_map_var(Program* p) {
  const Args a = pop_args(p);
  map_set_global_var(a.i(0), a.i(1));
}

void op_global_var(Program* p) {
  const Args a = pop_args(p);
  if (game_global_vars_count() == 0) {
    intextra_report("\nScript Error: %s: op_global_var: no global vars found!", p->name);
    push_int(p, -1);
    return;
  }
  push_int(p, game_get_global_var(a.i(0)));
}

void op_set_global_var(Program* p) {
  const Args a = pop_args(p);
  if (game_global_vars_count() == 0) {
    intextra_report("\nScript Error: %s: op_set_global_var: no global vars found!", p->name);
    return;
  }
  game_set_global_var(a.i(0), a.i(1));
}

// Randomness and rolls -------------------------------------------------------

void op_random(Program* p) {
  const Args a = pop_args(p);
  if (vcr_status() == kVcrIdle) {
    push_int(p, random_between(a.i(0), a.i(1)));
  } else {
    // Recorded and played-back input keeps to a fixed value (without the
    // minimum), so that the scripts of a recording take the same turns.
    push_int(p, int32_t((a.u(1) - a.u(0)) >> 1));
  }
}

void op_roll_dice(Program* p) {
  pop_args(p);
  op_error(p, kOpErrorUnimped);
  push_int(p, 0);
}

void op_success(Program* p) {
  const Args a = pop_args(p);
  switch (a.i(0)) {
    case ROLL_CRITICAL_FAILURE:
    case ROLL_FAILURE:
      push_int(p, 0);
      break;
    case ROLL_SUCCESS:
    case ROLL_CRITICAL_SUCCESS:
      push_int(p, 1);
      break;
    default:
      push_int(p, -1);
  }
}

void op_critical(Program* p) {
  const Args a = pop_args(p);
  switch (a.i(0)) {
    case ROLL_CRITICAL_FAILURE:
    case ROLL_CRITICAL_SUCCESS:
      push_int(p, 1);
      break;
    case ROLL_FAILURE:
    case ROLL_SUCCESS:
      push_int(p, 0);
      break;
    default:
      push_int(p, -1);
  }
}

void op_how_much(Program* p) {
  pop_args(p);
  push_record_int(
      p, [](Script* s) { return s->how_much; }, 0);
}

// Messages ----------------------------------------------------------------------

void op_display_msg(Program* p) {
  const Args a = pop_args(p);
  monitor_print(a.s(0));
  if (show_script_messages()) debug_printf("\n%s", a.s(0));
}

void op_debug_msg(Program* p) {
  const Args a = pop_args(p);
  if (show_script_messages()) debug_printf("\n%s", a.s(0));
}

void op_message_str(Program* p) {
  const Args a = pop_args(p);
  if (a.i(0) == kNoMessageList) {
    push_text(p, "Error");
    return;
  }
  const char* text = message_str(a.i(0), a.i(1), 1);
  if (text == nullptr) {
    intextra_report("\nError: No message file EXISTS!: index %d, line %d", a.i(0), a.i(1));
    text = "Error";
  }
  push_text(p, text);
}

// Time and timers ------------------------------------------------------------------

void op_game_clock_ticks(Program* p) { push_int(p, int32_t(game_time_ticks())); }

void op_game_clock_seconds(Program* p) {
  push_int(p, int32_t(game_time_ticks() / kGameTimeTicksPerSecond));
}

void op_game_clock_hhmm(Program* p) { push_int(p, game_time_hhmm()); }

void op_game_month(Program* p) {
  int month = 0;
  game_time_date(&month, nullptr, nullptr);
  push_int(p, month);
}

void op_game_day(Program* p) {
  int day = 0;
  game_time_date(nullptr, &day, nullptr);
  push_int(p, day);
}

void op_days_since_map_mark(Program* p) {
  const GameTime mark = map_time_mark();
  if (mark == 0) {
    push_int(p, -1);
    return;
  }
  push_int(p, int32_t((game_time_ticks() - mark) / kGameTimeTicksPerDay));
}

void op_game_ticks(Program* p) {
  const Args a = pop_args(p);
  const int32_t seconds = a.i(0) < 0 ? 0 : a.i(0);
  push_int(p, int32_t(uint32_t(seconds) * kGameTimeTicksPerSecond));
}

void op_game_time_advance(Program* p) {
  const Args a = pop_args(p);
  const GameTime ticks = a.u(0);
  for (GameTime day = 0; day < ticks / kGameTimeTicksPerDay; ++day) {
    game_time_add_ticks(kGameTimeTicksPerDay);
    queue_process();
  }
  game_time_add_ticks(ticks % kGameTimeTicksPerDay);
  queue_process();
}

void op_add_timer_event(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    intextra_report("\nScript Error: %s: op_add_timer_event: pobj is NULL!", p->name);
    return;
  }
  scr_add_timer_event(object->sid, a.u(1), a.i(2));
}

void op_rm_timer_event(Program* p) {
  const Args a = pop_args(p);
  Object* object = a.obj(0);
  if (object == nullptr) {
    intextra_report("\nScript Error: %s: op_add_timer_event: pobj is NULL!", p->name);
    return;
  }
  queue_remove_object(object);
}

// World state and settings ----------------------------------------------------------

void op_current_map_index(Program* p) { push_int(p, map_get_index()); }

void op_combat_running(Program* p) { push_int(p, isInCombat() ? 1 : 0); }

// The queries and commands behind one sub-code and one value.
// interim: the sub-codes of the world map, the wrist computer and the item
// commands (17, 19, 30-32, 42-46, 49, 50, 52, 53) answer 0 until their
// modules stand.
void op_tile_is_visible(Program* p) {
  const Args a = pop_args(p);
  push_int(p, intextra_tile_near_view(a.i(0)));
}

void op_pref_game_difficulty(Program* p) { push_int(p, preference("game_difficulty", 1)); }

void op_pref_running_burning_guy(Program* p) { push_int(p, preference("running_burning_guy", 1)); }

void op_pref_combat_difficulty(Program* p) { push_int(p, preference("combat_difficulty", 0)); }

void op_ui_lock(Program* /*p*/) { game_ui_disable(0); }

void op_ui_unlock(Program* /*p*/) { game_ui_enable(); }

void op_ui_locked(Program* p) { push_int(p, game_ui_is_disabled() ? 1 : 0); }

void op_no_operation(Program* /*p*/) {}

}  // namespace intextra
