// What the files of the game's built-ins share: the table of built-ins, the
// way a handler takes its arguments and gives its result, and the marks it
// puts on its program.
#pragma once

#include <cstdint>
#include <string>

#include "game/intextra.h"
#include "int/intrpret.h"

struct Script;

namespace intextra {

// The most arguments a built-in takes (op_attack).
constexpr int kMaxArgs = 8;

// One built-in: its opcode, its name without "op_", its arguments first to
// last as the script writes them, one letter each ('i' an integer or an
// object, 's' a text, 'x' an integer or a text, 'a' anything), its result
// ('n' none, 'i' a number or an object, 's' a text), the result an interim
// handler gives, the handler (null: interim) and, for the few built-ins
// whose invalid-argument text differs from the rule, that text's format.
struct Builtin {
  uint16_t opcode;
  const char* name;
  const char* args;
  char result;
  int32_t failure;
  OpcodeHandler handler;
  const char* bad_arg;
};

// The table, one row per opcode from 0x80A1 in order.
const Builtin* builtins();
// The row of an opcode, or null.
const Builtin* builtin_of(uint16_t opcode);

// The arguments of one call, first to last.
struct Args {
  ScriptValue value[kMaxArgs];
  std::string text[kMaxArgs];
  int count = 0;

  int32_t i(int n) const { return int32_t(value[n].value); }
  uint32_t u(int n) const { return value[n].value; }
  bool is_text(int n) const { return valueKind(value[n].tag) == VT_STRING; }
  const char* s(int n) const { return text[n].c_str(); }
  // The object of a handle argument; null for 0, a tile number, or a stale
  // or forged handle.
  Object* obj(int n) const;
};

// Pops the running built-in's arguments (the row of program->opcode), the
// last first, checking each against its letter: a wrong kind stops the
// program with the invalid-argument text. Heap strings are released and
// their texts copied.
Args pop_args(Program* program);

void push_int(Program* program, int32_t value);
void push_object(Program* program, Object* object);
void push_text(Program* program, const char* text);

// The running built-in's name (without "op_").
const char* name_of(Program* program);
// intextra_op_error for the running built-in.
void op_error(Program* program, int kind);
// Kind 3 and the specific text on the next debug line.
void op_error_follows(Program* program, const char* text);
// The running program's script record, or null after error kind 2.
Script* record_of(Program* program);

// The running script's own object, to tell whether a built-in acts on it.
Object* own_object(Program* program);
// An item that left an inventory waits on the map at tile 1 of elevation 0
// for its script to move it (moved there when it still stands in a list),
// and the area is redrawn.
void put_out_of_inventory(Object* item);
// An object taken out of an inventory goes: the running script's own object
// (`own`) is only hidden and no longer saved, as its script still runs; any
// other is destroyed.
void dispose_taken_out(Object* object, bool own);

// Sets the program's blocked flag while it lives, so that the scripts a
// handler runs do not run the program again from inside it.
class Blocked {
 public:
  explicit Blocked(Program* program) : program_(program) { program_->flags |= kProgBlocked; }
  ~Blocked() { program_->flags &= ~kProgBlocked; }
  Blocked(const Blocked&) = delete;
  Blocked& operator=(const Blocked&) = delete;

 private:
  Program* program_;
};

// The flag that ends the program's execution when a built-in destroyed or
// killed the running script's own object (the interpreter stops on it as on
// a wait for a child).
constexpr uint16_t kProgOwnObjectGone = kProgWaitChild;

// The configuration value of preferences, or the default.
int preference(const char* key, int fallback);

// The handlers of the families, by file.
// Script context, variables, time and settings.
void op_scr_return(Program* p);
void op_success(Program* p);
void op_critical(Program* p);
void op_how_much(Program* p);
void op_random(Program* p);
void op_roll_dice(Program* p);
void op_display_msg(Program* p);
void op_script_overrides(Program* p);
void op_script_owner(Program* p);
void op_source_obj(Program* p);
void op_target_obj(Program* p);
void op_player_object(Program* p);
void op_obj_being_used_with(Program* p);
void op_local_var(Program* p);
void op_set_local_var(Program* p);
void op_map_var(Program* p);
void op_set_map_var(Program* p);
void op_global_var(Program* p);
void op_set_global_var(Program* p);
void op_script_action(Program* p);
void op_no_operation(Program* p);
void op_game_clock_ticks(Program* p);
void op_game_clock_seconds(Program* p);
void op_add_timer_event(Program* p);
void op_rm_timer_event(Program* p);
void op_game_ticks(Program* p);
void op_game_clock_hhmm(Program* p);
void op_fixed_param(Program* p);
void op_tile_is_visible(Program* p);
void op_action_being_used(Program* p);
void op_game_time_advance(Program* p);
void op_current_map_index(Program* p);
void op_message_str(Program* p);
void op_game_month(Program* p);
void op_game_day(Program* p);
void op_days_since_map_mark(Program* p);
void op_combat_running(Program* p);
void op_pref_game_difficulty(Program* p);
void op_pref_running_burning_guy(Program* p);
void op_ui_lock(Program* p);
void op_ui_unlock(Program* p);
void op_ui_locked(Program* p);
void op_pref_combat_difficulty(Program* p);
void op_debug_msg(Program* p);

// Multiplexed queries and commands, the world-map request.
void op_metarule(Program* p);
void op_metarule3(Program* p);
void op_world_map_request(Program* p);

// Objects, tiles and the map.
void op_obj_name(Program* p);
void op_tile_contains_pid_obj(Program* p);
void op_set_map_start(Program* p);
void op_override_map_start(Program* p);
void op_mark_area_known(Program* p);
void op_move_to(Program* p);
void op_create_object(Program* p);
void op_tile_contains_obj_pid(Program* p);
void op_obj_type(Program* p);
void op_item_subtype(Program* p);
void op_tile_in_tile_rect(Program* p);
void op_tile_distance(Program* p);
void op_tile_distance_objs(Program* p);
void op_tile_num(Program* p);
void op_tile_num_in_direction(Program* p);
void op_set_map_music(Program* p);
void op_set_obj_visibility(Program* p);
void op_load_map(Program* p);
void op_wm_area_set_pos(Program* p);
void op_set_exit_grids(Program* p);
void op_set_light_level(Program* p);
void op_elevation(Program* p);
void op_destroy_object(Program* p);
// A critter killed by a script (of the critter family, built ahead for the
// player's death).
void op_kill_critter(Program* p);
void op_critter_attempt_placement(Program* p);
void op_obj_pid(Program* p);
void op_proto_data(Program* p);
void op_obj_set_light_level(Program* p);
void op_float_msg(Program* p);
void op_obj_is_locked(Program* p);
void op_obj_lock(Program* p);
void op_obj_unlock(Program* p);
void op_obj_is_open(Program* p);
void op_obj_open(Program* p);
void op_obj_close(Program* p);
void op_obj_art_fid(Program* p);
void op_art_anim(Program* p);
void op_rotation_to_tile(Program* p);
void op_jam_lock(Program* p);
void op_obj_on_screen(Program* p);

// Critters: stats, skills, perks, health, combat behaviour, perception and
// the party.
void op_give_exp_points(Program* p);
void op_get_pc_stat(Program* p);
void op_has_skill(Program* p);
void op_using_skill(Program* p);
void op_roll_vs_skill(Program* p);
void op_skill_contest(Program* p);
void op_do_check(Program* p);
void op_reaction_influence(Program* p);
void op_get_critter_stat(Program* p);
void op_set_critter_stat(Program* p);
void op_critter_heal(Program* p);
void op_critter_damage(Program* p);
void op_has_trait(Program* p);
void op_critter_state(Program* p);
void op_radiation_inc(Program* p);
void op_radiation_dec(Program* p);
void op_critter_add_trait(Program* p);
void op_critter_rm_trait(Program* p);
void op_poison(Program* p);
void op_get_poison(Program* p);
void op_party_add(Program* p);
void op_party_remove(Program* p);
void op_critter_injure(Program* p);
void op_critter_mod_skill(Program* p);
void op_party_member_obj(Program* p);
void op_critter_is_fleeing(Program* p);
void op_critter_set_flee_state(Program* p);
void op_end_combat_for_owner(Program* p);
void op_critter_stop_attacking(Program* p);
void op_obj_can_see_obj(Program* p);
void op_obj_can_hear_obj(Program* p);
void op_kill_critter_type(Program* p);

// Inventories, items and money.
void op_obj_is_carrying_obj(Program* p);
void op_obj_carrying_pid_obj(Program* p);
void op_inven_cmds(Program* p);
void op_critter_inven_obj(Program* p);
void op_add_obj_to_inven(Program* p);
void op_add_mult_objs_to_inven(Program* p);
void op_rm_obj_from_inven(Program* p);
void op_rm_mult_objs_from_inven(Program* p);
void op_destroy_mult_objs(Program* p);
void op_move_obj_inven_to_obj(Program* p);
void op_wield_obj_critter(Program* p);
void op_unwield_owner(Program* p);
void op_pickup_obj(Program* p);
void op_drop_obj(Program* p);
void op_use_obj(Program* p);
void op_use_obj_on_obj(Program* p);
void op_item_caps_total(Program* p);
void op_item_caps_adjust(Program* p);

// Sound: an effect by name and the effect names.
void op_play_gmovie(Program* p);
void op_play_sfx(Program* p);
void op_sfx_build_open_name(Program* p);
void op_sfx_build_char_name(Program* p);
void op_sfx_build_ambient_name(Program* p);
void op_sfx_build_interface_name(Program* p);
void op_sfx_build_item_name(Program* p);
void op_sfx_build_weapon_name(Program* p);
void op_sfx_build_scenery_name(Program* p);

// Animation and combat: immediate animations, sequences built step by
// step, set-up attacks and explosions.
void op_animate_stand_obj(Program* p);
void op_animate_stand_reverse_obj(Program* p);
void op_animate_move_obj_to_tile(Program* p);
void op_anim(Program* p);
void op_anim_busy(Program* p);
void op_anim_action_frame(Program* p);
void op_reg_anim_func(Program* p);
void op_reg_anim_animate(Program* p);
void op_reg_anim_animate_reverse(Program* p);
void op_reg_anim_animate_forever(Program* p);
void op_reg_anim_obj_move_to_obj(Program* p);
void op_reg_anim_obj_run_to_obj(Program* p);
void op_reg_anim_obj_move_to_tile(Program* p);
void op_reg_anim_obj_run_to_tile(Program* p);
void op_reg_anim_play_sfx(Program* p);
void op_attack(Program* p);
void op_attack_setup(Program* p);
void op_explosion(Program* p);

// Dialogue: the conversation screen driven from a critter's script.
void op_dialogue_mode_request(Program* p);
void op_start_gdialog(Program* p);
void op_dialogue_close(Program* p);
void op_dialogue_reaction(Program* p);
void op_dialogue_exchange_begin(Program* p);
void op_dialogue_exchange_run(Program* p);
void op_gsay_reply(Program* p);
void op_gsay_option(Program* p);
void op_giq_option(Program* p);
void op_gsay_message(Program* p);
void op_gdialog_barter(Program* p);
void op_gdialog_set_barter_mod(Program* p);

// Fades and the end of the game.
void op_gfade_out(Program* p);
void op_gfade_in(Program* p);
void op_endgame_request(Program* p);
void op_endgame_finale(Program* p);

// The handler of a row without one: it takes the arguments of its row and
// gives the row's result.
void op_interim(Program* p);

// State of the object built-ins kept between calls.
void reset_object_state();
// The remembered conversation partner.
void reset_dialogue_state();

}  // namespace intextra
