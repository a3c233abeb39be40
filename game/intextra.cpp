// The frame of the game's built-ins: the table of all 181, their
// registration, the argument rule, the error reports and the operations
// several built-ins share.
#include "game/intextra.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "files/config.h"
#include "game/anim.h"
#include "game/game.h"
#include "game/intextra_internal.h"
#include "game/scripts.h"
#include "platform/debug.h"
#include "ui/intface.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace intextra {
namespace {

// Where an item taken out of an inventory waits for its script to move it.
constexpr int kInventoryExitTile = 1;

// The texts of the error kinds.
constexpr const char* kErrorTexts[] = {"unimped", "obj is NULL", "can't match program to sid",
                                       "follows"};
// The size includes the terminating zero, so a report is cut after 255 characters.
constexpr size_t kReportMax = 256;

// Death animations that the violence setting governs, and their stand-ins.
constexpr int kFirstViolentDeath = 51;
constexpr int kLastViolentDeath = 63;
constexpr int kDeathFallBack = 20;   // falling back
constexpr int kDeathFallFront = 21;  // falling forward
// Also the value assumed when the preference is missing, so without a setting the violent
// animations are allowed.
constexpr int kViolenceFull = 3;
// The near-the-view test: columns and rows of 200 hexes.
constexpr int kNearView = 5;

// clang-format off
const Builtin kBuiltins[] = {
    {0x80A1, "give_exp_points", "i", 'n', 0, op_give_exp_points, nullptr},
    {0x80A2, "scr_return", "i", 'n', 0, op_scr_return, nullptr},
    {0x80A3, "play_sfx", "s", 'n', 0, op_play_sfx, nullptr},
    {0x80A4, "obj_name", "i", 's', 0, op_obj_name, nullptr},
    {0x80A5, "sfx_build_open_name", "ii", 's', 0, op_sfx_build_open_name, nullptr},
    {0x80A6, "get_pc_stat", "i", 'i', 0, op_get_pc_stat, nullptr},
    {0x80A7, "tile_contains_pid_obj", "iii", 'i', 0, op_tile_contains_pid_obj, nullptr},
    {0x80A8, "set_map_start", "iiii", 'n', 0, op_set_map_start, nullptr},
    {0x80A9, "override_map_start", "iiii", 'n', 0, op_override_map_start, nullptr},
    {0x80AA, "has_skill", "ii", 'i', 0, op_has_skill, nullptr},
    {0x80AB, "using_skill", "ii", 'i', 0, op_using_skill, nullptr},
    {0x80AC, "roll_vs_skill", "iii", 'i', 0, op_roll_vs_skill, nullptr},
    {0x80AD, "skill_contest", "iii", 'i', 0, op_skill_contest, nullptr},
    {0x80AE, "do_check", "iii", 'i', 0, op_do_check, nullptr},
    {0x80AF, "success", "i", 'i', 0, op_success, nullptr},
    {0x80B0, "critical", "i", 'i', 0, op_critical, nullptr},
    {0x80B1, "how_much", "i", 'i', 0, op_how_much, nullptr},
    {0x80B2, "mark_area_known", "iii", 'n', 0, op_mark_area_known, nullptr},
    {0x80B3, "reaction_influence", "iii", 'i', 0, op_reaction_influence, nullptr},
    {0x80B4, "random", "ii", 'i', 0, op_random, nullptr},
    {0x80B5, "roll_dice", "ii", 'i', 0, op_roll_dice, nullptr},
    {0x80B6, "move_to", "iii", 'i', -1, op_move_to, nullptr},
    {0x80B7, "create_object", "iiii", 'i', 0, op_create_object, nullptr},
    {0x80B8, "display_msg", "s", 'n', 0, op_display_msg, nullptr},
    {0x80B9, "script_overrides", "", 'n', 0, op_script_overrides, nullptr},
    {0x80BA, "obj_is_carrying_obj", "ii", 'i', 0, op_obj_is_carrying_obj, nullptr},
    {0x80BB, "tile_contains_obj_pid", "iii", 'i', 0, op_tile_contains_obj_pid, nullptr},
    {0x80BC, "script_owner", "", 'i', 0, op_script_owner, nullptr},
    {0x80BD, "source_obj", "", 'i', 0, op_source_obj, nullptr},
    {0x80BE, "target_obj", "", 'i', 0, op_target_obj, nullptr},
    {0x80BF, "player_object", "", 'i', 0, op_player_object, nullptr},
    {0x80C0, "obj_being_used_with", "", 'i', 0, op_obj_being_used_with, nullptr},
    {0x80C1, "op_local_var", "i", 'i', -1, op_local_var, nullptr},
    {0x80C2, "set_local_var", "ii", 'n', 0, op_set_local_var, nullptr},
    {0x80C3, "op_map_var", "i", 'i', -1, op_map_var, nullptr},
    {0x80C4, "set_map_var", "ii", 'n', 0, op_set_map_var, nullptr},
    {0x80C5, "op_global_var", "i", 'i', -1, op_global_var, nullptr},
    {0x80C6, "set_global_var", "ii", 'n', 0, op_set_global_var, nullptr},
    {0x80C7, "script_action", "", 'i', 0, op_script_action, nullptr},
    {0x80C8, "op_obj_type", "i", 'i', -1, op_obj_type, nullptr},
    {0x80C9, "op_item_subtype", "i", 'i', -1, op_item_subtype, nullptr},
    {0x80CA, "get_critter_stat", "ii", 'i', -1, op_get_critter_stat, nullptr},
    {0x80CB, "set_critter_stat", "iii", 'i', -1, op_set_critter_stat, nullptr},
    {0x80CC, "animate_stand_obj", "i", 'n', 0, op_animate_stand_obj, nullptr},
    {0x80CD, "animate_stand_reverse_obj", "i", 'n', 0, op_animate_stand_reverse_obj,
     "script error: %s: invalid arg to animate_stand_obj"},
    {0x80CE, "animate_move_obj_to_tile", "iii", 'n', 0, op_animate_move_obj_to_tile, nullptr},
    {0x80CF, "tile_in_tile_rect", "iiiii", 'i', 0, op_tile_in_tile_rect, nullptr},
    {0x80D0, "attack", "iiiiiiii", 'n', 0, op_attack, nullptr},
    {0x80D1, "no_operation", "", 'n', 0, op_no_operation, nullptr},
    {0x80D2, "tile_distance", "ii", 'i', 9999, op_tile_distance, nullptr},
    {0x80D3, "tile_distance_objs", "ii", 'i', 9999, op_tile_distance_objs, nullptr},
    {0x80D4, "tile_num", "i", 'i', -1, op_tile_num, nullptr},
    {0x80D5, "tile_num_in_direction", "iii", 'i', -1, op_tile_num_in_direction, nullptr},
    {0x80D6, "pickup_obj", "i", 'n', 0, op_pickup_obj, nullptr},
    {0x80D7, "drop_obj", "i", 'n', 0, op_drop_obj, nullptr},
    {0x80D8, "add_obj_to_inven", "ii", 'n', 0, op_add_obj_to_inven, nullptr},
    {0x80D9, "rm_obj_from_inven", "ii", 'n', 0, op_rm_obj_from_inven, nullptr},
    {0x80DA, "wield_obj_critter", "ii", 'n', 0, op_wield_obj_critter, nullptr},
    {0x80DB, "use_obj", "i", 'n', 0, op_use_obj, nullptr},
    {0x80DC, "obj_can_see_obj", "ii", 'i', 0, op_obj_can_see_obj, nullptr},
    {0x80DD, "attack", "iiiiiiii", 'n', 0, op_attack, nullptr},
    {0x80DE, "start_gdialog", "iiiii", 'n', 0, op_start_gdialog, nullptr},
    {0x80DF, "dialogue_close", "", 'n', 0, op_dialogue_close, nullptr},
    {0x80E0, "dialogue_reaction", "i", 'n', 0, op_dialogue_reaction, nullptr},
    {0x80E1, "metarule3", "iiii", 'i', 0, op_metarule3, nullptr},
    {0x80E2, "set_map_music", "is", 'n', 0, op_set_map_music,
     "script error: %s: invalid arg 2 to set_map_music"},
    {0x80E3, "set_obj_visibility", "ii", 'n', 0, op_set_obj_visibility, nullptr},
    {0x80E4, "load_map", "xi", 'n', 0, op_load_map, nullptr},
    {0x80E5, "wm_area_set_pos", "iii", 'n', 0, op_wm_area_set_pos, nullptr},
    {0x80E6, "set_exit_grids", "iiiii", 'n', 0, op_set_exit_grids, nullptr},
    {0x80E7, "anim_busy", "i", 'i', 0, op_anim_busy, nullptr},
    {0x80E8, "critter_heal", "ii", 'i', -1, op_critter_heal, nullptr},
    {0x80E9, "set_light_level", "i", 'n', 0, op_set_light_level, nullptr},
    {0x80EA, "game_clock_ticks", "", 'i', 0, op_game_clock_ticks, nullptr},
    {0x80EB, "game_clock_seconds", "", 'i', 0, op_game_clock_seconds, nullptr},
    {0x80EC, "elevation", "i", 'i', 0, op_elevation, nullptr},
    {0x80ED, "kill_critter", "ii", 'n', 0, op_kill_critter, nullptr},
    {0x80EE, "kill_critter_type", "ii", 'n', 0, op_kill_critter_type, nullptr},
    {0x80EF, "critter_damage", "iii", 'n', 0, op_critter_damage, nullptr},
    {0x80F0, "add_timer_event", "iii", 'n', 0, op_add_timer_event, nullptr},
    {0x80F1, "rm_timer_event", "i", 'n', 0, op_rm_timer_event, nullptr},
    {0x80F2, "game_ticks", "i", 'i', 0, op_game_ticks, nullptr},
    {0x80F3, "has_trait", "iii", 'i', 0, op_has_trait, nullptr},
    {0x80F4, "destroy_object", "i", 'n', 0, op_destroy_object, nullptr},
    {0x80F5, "obj_can_hear_obj", "ii", 'i', 0, op_obj_can_hear_obj,
     "script error: %s: invalid arg %d, to obj_can_hear_obj"},
    {0x80F6, "game_clock_hhmm", "", 'i', 0, op_game_clock_hhmm, nullptr},
    {0x80F7, "fixed_param", "", 'i', 0, op_fixed_param, nullptr},
    {0x80F8, "tile_is_visible", "i", 'i', 0, op_tile_is_visible, nullptr},
    {0x80F9, "dialogue_mode_request", "", 'n', 0, op_dialogue_mode_request, nullptr},
    {0x80FA, "action_being_used", "", 'i', -1, op_action_being_used, nullptr},
    {0x80FB, "critter_state", "i", 'i', 1, op_critter_state, nullptr},
    {0x80FC, "game_time_advance", "i", 'n', 0, op_game_time_advance, nullptr},
    {0x80FD, "radiation_inc", "ii", 'n', 0, op_radiation_inc, nullptr},
    {0x80FE, "radiation_dec", "ii", 'n', 0, op_radiation_dec, nullptr},
    {0x80FF, "critter_attempt_placement", "iii", 'i', -1, op_critter_attempt_placement, nullptr},
    {0x8100, "obj_pid", "i", 'i', -1, op_obj_pid, nullptr},
    {0x8101, "current_map_index", "", 'i', 0, op_current_map_index, nullptr},
    {0x8102, "critter_add_trait", "iiii", 'i', -1, op_critter_add_trait, nullptr},
    {0x8103, "critter_rm_trait", "iiii", 'i', -1, op_critter_rm_trait, nullptr},
    {0x8104, "proto_data", "ii", 'i', 0, op_proto_data, nullptr},
    {0x8105, "message_str", "ii", 's', 0, op_message_str, nullptr},
    {0x8106, "critter_inven_obj", "ii", 'i', 0, op_critter_inven_obj, nullptr},
    {0x8107, "obj_set_light_level", "iii", 'n', 0, op_obj_set_light_level, nullptr},
    {0x8108, "world_map_request", "", 'n', 0, op_world_map_request, nullptr},
    {0x8109, "inven_cmds", "iii", 'i', 0, op_inven_cmds, nullptr},
    {0x810A, "float_msg", "iai", 'n', 0, op_float_msg, nullptr},
    {0x810B, "metarule", "ii", 'i', 0, op_metarule, nullptr},
    {0x810C, "anim", "iii", 'n', 0, op_anim, nullptr},
    {0x810D, "obj_carrying_pid_obj", "ii", 'i', 0, op_obj_carrying_pid_obj, nullptr},
    {0x810E, "reg_anim_func", "ii", 'n', 0, op_reg_anim_func, nullptr},
    {0x810F, "reg_anim_animate", "iii", 'n', 0, op_reg_anim_animate, nullptr},
    {0x8110, "reg_anim_animate_reverse", "iii", 'n', 0, op_reg_anim_animate_reverse, nullptr},
    {0x8111, "reg_anim_obj_move_to_obj", "iii", 'n', 0, op_reg_anim_obj_move_to_obj, nullptr},
    {0x8112, "reg_anim_obj_run_to_obj", "iii", 'n', 0, op_reg_anim_obj_run_to_obj, nullptr},
    {0x8113, "reg_anim_obj_move_to_tile", "iii", 'n', 0, op_reg_anim_obj_move_to_tile, nullptr},
    {0x8114, "reg_anim_obj_run_to_tile", "iii", 'n', 0, op_reg_anim_obj_run_to_tile, nullptr},
    {0x8115, "play_gmovie", "i", 'n', 0, op_play_gmovie, nullptr},
    {0x8116, "add_mult_objs_to_inven", "iii", 'n', 0, op_add_mult_objs_to_inven, nullptr},
    {0x8117, "rm_mult_objs_from_inven", "iii", 'i', 0, op_rm_mult_objs_from_inven, nullptr},
    {0x8118, "game_month", "", 'i', 0, op_game_month, nullptr},
    {0x8119, "game_day", "", 'i', 0, op_game_day, nullptr},
    {0x811A, "explosion", "iii", 'n', 0, op_explosion, nullptr},
    {0x811B, "days_since_map_mark", "", 'i', 0, op_days_since_map_mark, nullptr},
    {0x811C, "dialogue_exchange_begin", "", 'n', 0, op_dialogue_exchange_begin, nullptr},
    {0x811D, "dialogue_exchange_run", "", 'n', 0, op_dialogue_exchange_run, nullptr},
    {0x811E, "gsay_reply", "ix", 'n', 0, op_gsay_reply, nullptr},
    {0x811F, "gsay_option", "ixaa", 'n', 0, op_gsay_option, nullptr},
    {0x8120, "gsay_message", "ixa", 'n', 0, op_gsay_message, nullptr},
    {0x8121, "giq_option", "iixai", 'n', 0, op_giq_option, nullptr},
    {0x8122, "poison", "ii", 'n', 0, op_poison, nullptr},
    {0x8123, "get_poison", "i", 'i', 0, op_get_poison, nullptr},
    {0x8124, "party_add", "i", 'n', 0, op_party_add, nullptr},
    {0x8125, "party_remove", "i", 'n', 0, op_party_remove, nullptr},
    {0x8126, "reg_anim_animate_forever", "ii", 'n', 0, op_reg_anim_animate_forever, nullptr},
    {0x8127, "critter_injure", "ii", 'n', 0, op_critter_injure, nullptr},
    {0x8128, "combat_running", "", 'i', 0, op_combat_running, nullptr},
    {0x8129, "gdialog_barter", "i", 'n', 0, op_gdialog_barter, nullptr},
    {0x812A, "pref_game_difficulty", "", 'i', 1, op_pref_game_difficulty, nullptr},
    {0x812B, "pref_running_burning_guy", "", 'i', 1, op_pref_running_burning_guy, nullptr},
    {0x812C, "unwield_owner", "", 'n', 0, op_unwield_owner, nullptr},
    {0x812D, "obj_is_locked", "i", 'i', 0, op_obj_is_locked, nullptr},
    {0x812E, "obj_lock", "i", 'n', 0, op_obj_lock, nullptr},
    {0x812F, "obj_unlock", "i", 'n', 0, op_obj_unlock, nullptr},
    {0x8130, "obj_is_open", "i", 'i', 0, op_obj_is_open, nullptr},
    {0x8131, "obj_open", "i", 'n', 0, op_obj_open, nullptr},
    {0x8132, "obj_close", "i", 'n', 0, op_obj_close, nullptr},
    {0x8133, "ui_lock", "", 'n', 0, op_ui_lock, nullptr},
    {0x8134, "ui_unlock", "", 'n', 0, op_ui_unlock, nullptr},
    {0x8135, "ui_locked", "", 'i', 0, op_ui_locked, nullptr},
    {0x8136, "gfade_out", "i", 'n', 0, op_gfade_out, nullptr},
    {0x8137, "gfade_in", "i", 'n', 0, op_gfade_in, nullptr},
    {0x8138, "item_caps_total", "i", 'i', 0, op_item_caps_total, nullptr},
    {0x8139, "item_caps_adjust", "ii", 'i', -1, op_item_caps_adjust, nullptr},
    {0x813A, "anim_action_frame", "ii", 'i', 0, op_anim_action_frame, nullptr},
    {0x813B, "reg_anim_play_sfx", "isi", 'n', 0, op_reg_anim_play_sfx, nullptr},
    {0x813C, "critter_mod_skill", "iii", 'i', 0, op_critter_mod_skill, nullptr},
    {0x813D, "sfx_build_char_name", "iii", 's', 0, op_sfx_build_char_name, nullptr},
    {0x813E, "sfx_build_ambient_name", "s", 's', 0, op_sfx_build_ambient_name, nullptr},
    {0x813F, "sfx_build_interface_name", "s", 's', 0, op_sfx_build_interface_name, nullptr},
    {0x8140, "sfx_build_item_name", "s", 's', 0, op_sfx_build_item_name, nullptr},
    {0x8141, "sfx_build_weapon_name", "iiii", 's', 0, op_sfx_build_weapon_name, nullptr},
    {0x8142, "sfx_build_scenery_name", "iis", 's', 0, op_sfx_build_scenery_name, nullptr},
    {0x8143, "attack_setup", "ii", 'n', 0, op_attack_setup, nullptr},
    {0x8144, "destroy_mult_objs", "ii", 'i', 0, op_destroy_mult_objs, nullptr},
    {0x8145, "use_obj_on_obj", "ii", 'n', 0, op_use_obj_on_obj, nullptr},
    {0x8146, "endgame_request", "", 'n', 0, op_endgame_request, nullptr},
    {0x8147, "move_obj_inven_to_obj", "ii", 'n', 0, op_move_obj_inven_to_obj, nullptr},
    {0x8148, "endgame_finale", "", 'n', 0, op_endgame_finale, nullptr},
    {0x8149, "obj_art_fid", "i", 'i', 0, op_obj_art_fid, nullptr},
    {0x814A, "art_anim", "i", 'i', 0, op_art_anim, nullptr},
    {0x814B, "party_member_obj", "i", 'i', 0, op_party_member_obj, nullptr},
    {0x814C, "rotation_to_tile", "ii", 'i', 0, op_rotation_to_tile, nullptr},
    {0x814D, "jam_lock", "i", 'n', 0, op_jam_lock, nullptr},
    {0x814E, "gdialog_set_barter_mod", "i", 'n', 0, op_gdialog_set_barter_mod, nullptr},
    {0x814F, "pref_combat_difficulty", "", 'i', 0, op_pref_combat_difficulty, nullptr},
    {0x8150, "obj_on_screen", "i", 'i', 0, op_obj_on_screen, nullptr},
    {0x8151, "critter_is_fleeing", "i", 'i', 0, op_critter_is_fleeing, nullptr},
    {0x8152, "critter_set_flee_state", "ii", 'n', 0, op_critter_set_flee_state, nullptr},
    {0x8153, "end_combat_for_owner", "", 'n', 0, op_end_combat_for_owner, nullptr},
    {0x8154, "debug_msg", "s", 'n', 0, op_debug_msg, nullptr},
    {0x8155, "critter_stop_attacking", "i", 'n', 0, op_critter_stop_attacking, nullptr},
};
// clang-format on
static_assert(std::size(kBuiltins) == size_t(kIntextraOpcodeCount));

// Checks a popped value against one letter of a row's argument string: 'i' takes an integer, 's' a
// string and 'x' either. Other letters, such as the table's 'a', accept every kind, so their
// handlers have to look at the tag themselves.
bool kind_fits(char letter, ValueType tag) {
  const ValueType kind = valueKind(tag);
  switch (letter) {
    case 'i':
      return kind == VT_INT;
    case 's':
      return kind == VT_STRING;
    case 'x':
      return kind == VT_INT || kind == VT_STRING;
    default:
      return true;
  }
}

}  // namespace

const Builtin* builtins() { return kBuiltins; }

// Finds the row by plain subtraction, so the table must stay in opcode order without gaps and
// kIntextraFirstOpcode must match its first row, 0x80A1. Opcode 0x80A4 is then index 3, obj_name.
// The static_assert checks only the number of rows: two swapped rows would compile and give each
// opcode the other's arguments and name. Opcodes outside the range give null, which the callers
// here test for.
const Builtin* builtin_of(uint16_t opcode) {
  if (opcode < kIntextraFirstOpcode || opcode > kIntextraLastOpcode) return nullptr;
  return &kBuiltins[opcode - kIntextraFirstOpcode];
}

// Scripts hold objects as integer handles, not pointers; push_object makes the opposite
// conversion.
Object* Args::obj(int n) const { return obj_from_handle(i(n)); }

// Takes a built-in's arguments off the program's stack as its table row describes them. The last
// argument lies on top, so the array is filled from the back and value[0] ends up as the first one
// written in the script. A handler should call this once, before it pushes its result. An opcode
// without a row pops nothing and gets the empty Args.
Args pop_args(Program* program) {
  Args args;
  const Builtin* row = builtin_of(program->opcode);
  if (row == nullptr) return args;
  const int count = int(std::char_traits<char>::length(row->args));
  args.count = count;
  for (int n = count - 1; n >= 0; --n) {
    // The type tag lies above its value on the stack, so the two pops cannot change places.
    const ValueType tag = programPopType(program);
    const uint32_t value = programPopValue(program);
    // The value has left the stack, so its hold on a heap string is given up here; a handler must
    // not release the string again.
    if (tag == VT_HEAP_STRING) programReleaseString(program, tag, value);
    args.value[n] = {value, tag};
    if (!kind_fits(row->args[n], tag)) {
      // For "iii" a bad first argument is reported as 2 and a bad last one as 0.
      const int position = count - 1 - n;  // counted from the last argument
      // A row's own text replaces the general ones. It must take the program name first and may
      // then take the position as %d; the texts that leave the %d out simply ignore that value.
      if (row->bad_arg != nullptr) {
        interpFail(row->bad_arg, program->name, position);
      } else if (count == 1) {
        interpFail("script error: %s: invalid arg to %s", program->name, row->name);
      } else {
        interpFail("script error: %s: invalid arg %d to %s", program->name, position, row->name);
      }
    }
    // Tests the value's real kind, not the row's letter, so an 'x' or 'a' argument gets a text
    // only when the script passed a string. For an integer the text entry keeps what Args starts
    // with. A string that cannot be found reads as empty, never as null.
    if (valueKind(tag) == VT_STRING) {
      const char* text = programGetString(program, tag, value);
      args.text[n] = text != nullptr ? text : "";
    }
  }
  return args;
}

void push_int(Program* program, int32_t value) { programPushInt(program, value); }

void push_object(Program* program, Object* object) { push_int(program, obj_to_handle(object)); }

// Pushes an empty string for null, so a built-in with a string result still leaves the one value
// its caller expects on the stack.
void push_text(Program* program, const char* text) {
  programPushString(program, text != nullptr ? text : "");
}

// Looks the name up from the opcode the program is executing, so the error helpers need no name
// passed in. It is meant to be called from inside a handler, while program->opcode is still that
// handler's own.
const char* name_of(Program* program) {
  const Builtin* row = builtin_of(program->opcode);
  return row != nullptr ? row->name : "?";
}

void op_error(Program* program, int kind) { intextra_op_error(program, name_of(program), kind); }

// Writes two log lines: the standard error line ending in "follows", then the given text.
void op_error_follows(Program* program, const char* text) {
  op_error(program, kOpErrorFollows);
  debug_printf("%s\n", text);
}

// Goes from the program to its script id and from there to the script record. Null means the error
// is already in the log, so a caller only has to return or push its failure value. Both tests are
// needed: the lookup can report failure, and the pointer starts as null.
Script* record_of(Program* program) {
  Script* script = nullptr;
  if (scr_ptr(scr_find_sid_from_program(program), &script) == -1 || script == nullptr) {
    op_error(program, kOpErrorNoScript);
    return nullptr;
  }
  return script;
}

Object* own_object(Program* program) { return scr_find_object_from_program(program); }

// Puts the item on the fixed exit tile of elevation 0, first by connecting it and, if that fails,
// by moving it. The rectangle is used only after a call that returned 0, so each branch does its
// own refresh. When both calls fail nothing is redrawn or reported.
void put_out_of_inventory(Object* item) {
  Rect rect;
  if (obj_connect(item, kInventoryExitTile, 0, &rect) == 0) {
    tile_refresh_rect(&rect, 0);
  } else if (obj_move_to_tile(item, kInventoryExitTile, 0, &rect) == 0) {
    tile_refresh_rect(&rect, 0);
  }
}

// Gets rid of an object already taken out of an inventory. With `own` set the object is not freed:
// it loses its script id, is hidden and is marked kObjectNoSave, so pointers to it stay usable.
// Otherwise it is destroyed, and the caller must not touch it afterwards.
void dispose_taken_out(Object* object, bool own) {
  if (own) {
    object->sid = -1;
    object->flags |= kObjectHidden | kObjectNoSave;
  } else {
    // Animations are cleared while the object still exists, so that none is left working on a
    // destroyed one.
    anim_clear_object(object);
    obj_destroy(object, nullptr);
  }
}

int preference(const char* key, int fallback) {
  int value = fallback;
  // Assigned again on failure, so the result does not depend on what a failed lookup leaves in the
  // variable.
  if (!config_get_value(&game_config, "preferences", key, &value)) value = fallback;
  return value;
}

// Stands in for a row whose handler is null and keeps the script's stack balanced. It pops the
// arguments as the row lists them, then pushes the row's failure value or an empty string. A row
// like tile_distance would yield 9999, one like move_to -1, and a row with result 'n' pushes
// nothing.
void op_interim(Program* p) {
  const Builtin* row = builtin_of(p->opcode);
  pop_args(p);
  if (row == nullptr) return;
  if (row->result == 'i') push_int(p, row->failure);
  if (row->result == 's') push_text(p, "");
}

}  // namespace intextra

using namespace intextra;

// Each opcode is registered on its own, so one handler can serve several rows: op_attack stands at
// both 0x80D0 and 0x80DD. The shared helpers find the right row again through program->opcode.
void intextra_init() {
  for (const Builtin& row : kBuiltins) {
    interpRegisterOpcode(row.opcode, row.handler != nullptr ? row.handler : op_interim);
  }
}

void intextra_update() {}

void intextra_close() {}

// This file keeps no changing data of its own; the object and the dialogue built-ins each clear
// theirs.
void intextra_reset_state() {
  reset_object_state();
  reset_dialogue_state();
}

// The kind is an index into kErrorTexts, so that array must keep the order of the kOpError
// constants. A kind outside it, or a null program, prints "?" in its place. The error is only
// logged: the calling built-in still has to push its result.
void intextra_op_error(Program* program, const char* name, int kind) {
  const char* text = kind >= 0 && kind < int(std::size(kErrorTexts)) ? kErrorTexts[kind] : "?";
  debug_printf("Script Error: %s: op_%s: %s\n", program != nullptr ? program->name : "?", name,
               text);
}

void intextra_report(const char* format, ...) {
  char text[kReportMax];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // The finished text goes through "%s", because a percent sign in it would otherwise be read as a
  // format again.
  debug_printf("%s", text);
}

// Measures the plain difference of the tile numbers, not a hex distance, and one of the two tests
// is enough. With a width of 200, a difference below 1000 passes the row test, as 999 / 200 is 4.
// A difference of 1003 passes by its remainder 3, while 1010 fails both with remainder 10 and
// quotient 5. The subtraction is done in 64 bits, so that extreme tile numbers from a script
// cannot overflow.
int intextra_tile_near_view(int tile) {
  const int64_t d = std::llabs(int64_t(tile) - tile_center());
  return (d % kHexGridWidth < kNearView || d / kHexGridWidth < kNearView) ? 1 : 0;
}

// Updates a critter's looks after an item it had equipped was taken away. The caller passes the
// flags from before the removal, since the item's present flags are not read here. With neither
// hand flag set the item is treated as worn armor, so this should be called only for equipped
// items. The result is 0 in every case.
int intextra_unwield_removed(Object* critter, Object* item, int old_flags) {
  if (critter == nullptr || item == nullptr) return 0;
  const bool player = critter == obj_dude;
  if (player) intface_update_items(intface_is_enabled(), -1, -1);
  int fid = -1;
  if ((old_flags & (kObjectInLeftHand | kObjectInRightHand)) != 0) {
    // Only the player can have the left hand active; for other critters the right hand counts. An
    // item from the other hand changes no art, so fid stays -1.
    const int hand_flag =
        player && intface_active_hand() == 0 ? kObjectInLeftHand : kObjectInRightHand;
    if ((old_flags & hand_flag) != 0) {
      // Keeps the body and the animation but sets the weapon part to 0, so the critter is drawn
      // empty-handed.
      fid = art_id(art_fid_type(critter->fid), art_fid_index(critter->fid),
                   art_fid_anim(critter->fid), 0, critter->rotation);
    }
  } else {
    if (player) {
      // Without armor the player goes back to the base body, keeping the present animation and
      // weapon. For other critters the art is not changed here.
      fid = art_id(kArtCritters, art_player_base, art_fid_anim(critter->fid),
                   art_fid_weapon(critter->fid), critter->rotation);
    }
    // The removed item is passed as the old armor and null as the new one, so only its effects are
    // taken off.
    inven_apply_armor_change(critter, item, nullptr);
  }
  if (fid != -1) {
    Rect rect;
    obj_change_fid(critter, fid, &rect);
    tile_refresh_rect(&rect, critter->elevation);
  }
  return 0;
}

// Returns the death animation to play. Those outside 51 to 63 pass unchanged; a violent one is
// kept only at violence level 3 or more and when the critter has art for it with its present
// weapon and rotation. With animation 55 and level 2, a nonzero `fallback` gives 20 at once, while
// 0 gives 21 if that art exists and 20 if not. A null critter never keeps a violent animation and
// gets 20.
int intextra_death_anim(Object* critter, int anim, int fallback) {
  if (anim < kFirstViolentDeath || anim > kLastViolentDeath) return anim;
  if (critter != nullptr && preference("violence_level", kViolenceFull) >= kViolenceFull &&
      art_exists(art_id(kArtCritters, art_fid_index(critter->fid), anim,
                        art_fid_weapon(critter->fid), critter->rotation))) {
    return anim;
  }
  if (fallback) return kDeathFallBack;
  if (critter != nullptr &&
      art_exists(art_id(kArtCritters, art_fid_index(critter->fid), kDeathFallFront,
                        art_fid_weapon(critter->fid), critter->rotation))) {
    return kDeathFallFront;
  }
  // The last resort, returned without a test for its art.
  return kDeathFallBack;
}

// Shows or hides the objects in a block of tiles on a range of elevations. A tile belongs when its
// number lies between the two given tiles and its column between their columns. With a width of
// 200, tiles 20205 and 20610 span columns 5 to 10: 20405 is inside, while 20404 is within the
// number range but in column 4, so it is left out.
int intextra_set_rect_visibility(int elevation_a, int elevation_b, int tile_a, int tile_b,
                                 int show) {
  // Elevations may come in either order, and one out of range is moved to the nearest valid one:
  // -1 becomes 0.
  const int low = std::clamp(std::min(elevation_a, elevation_b), 0, kElevationCount - 1);
  const int high = std::clamp(std::max(elevation_a, elevation_b), 0, kElevationCount - 1);
  const int first = std::min(tile_a, tile_b);
  const int last = std::max(tile_a, tile_b);
  const int column_a = tile_a % kHexGridWidth;
  const int column_b = tile_b % kHexGridWidth;
  const int min_column = std::min(column_a, column_b);
  const int max_column = std::max(column_a, column_b);
  // The state an object must have now to be changed: hidden for showing, visible for hiding.
  // Objects already in the wanted state are skipped and add nothing to the redrawn area.
  const int32_t hidden_wanted = show ? kObjectHidden : 0;
  int result = 0;
  for (int elevation = low; elevation <= high; ++elevation) {
    Rect area{};
    bool changed = false;
    // The next call takes no argument, so the position of the walk is kept outside this function;
    // nothing in the loop may start another walk.
    for (Object* o = obj_find_first_at(elevation); o != nullptr; o = obj_find_next_at()) {
      if ((o->flags & kObjectHidden) != hidden_wanted) continue;
      if (o->tile < first || o->tile > last) continue;
      const int column = o->tile % kHexGridWidth;
      if (column < min_column || column > max_column) continue;
      Rect rect;
      // Each call overwrites the result, so the function returns the outcome of the last object
      // handled, or 0 when none matched.
      result = show ? obj_show(o, &rect) : obj_hide(o, &rect);
      if (result == 0) {
        // The first rectangle is copied, not merged, because a union with the zeroed area would
        // stretch the redraw to the screen's origin.
        if (changed) {
          rect_union(&area, &rect, &area);
        } else {
          area = rect;
          changed = true;
        }
      }
    }
    // One redraw for each elevation, after its walk, covers all its changed objects; an elevation
    // without changes is not redrawn.
    if (changed) tile_refresh_rect(&area, elevation);
  }
  return result;
}
