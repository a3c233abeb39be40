// The game's built-ins run from assembled scripts against the sample world,
// as one table: each case's result, or its invalid-argument text as a
// run-time error of that script alone, and the debug text it prints.
#include <string>

#include "game/intextra_internal.h"
#include "game/main.h"
#include "game/scripts.h"
#include "intextra_fixture.h"
#include "platform/vcr.h"
#include "world/light.h"

namespace builtintest {
namespace {

// Chooses the checks CaseTable makes for a row: an integer or a text as the single value on the
// stack, an empty stack, or a program stopped by a run-time error.
enum class Want { Int, Text, None, Error };

// One call of one built-in, filled by position. Which members count depends on want: value is read
// for Int, text for Text and Error, and debug for the kinds other than Error.
struct Case {
  // Must be empty or end in a newline, because the loop that splits it looks for one after each
  // line. Arguments are pushed in order, so the last line is argument 0 in the error texts.
  const char* pushes;  // $C the sample critter, $D the player, $F a forged handle
  int opcode;
  Want want;
  // -2 and -3 do not mean themselves in an Int row: CaseTable swaps them for the handles of the
  // player and the sample critter, which are not known when the table is built. A row therefore
  // cannot expect a plain -2 or -3.
  int32_t value;
  // A Text row must equal this completely. In an Error row it is looked for directly after "Error
  // during execution: ".
  const char* text;   // the result text, or the run-time error
  const char* debug;  // a text the debug output must hold, or null
};

// A float, for the places where an integer or a handle is asked for.
constexpr const char* kBadInt = "push 1.5\n";
// An integer, for the places where a text is asked for.
constexpr const char* kBadText = "push 7\n";

// The clock stands at 302400 ticks; at 10 ticks a second that is 30240 seconds, or 8 hours 24
// minutes, the 824 of 0x80F6. The corner rows read a tile as row times 200 plus column: 1405 is
// row 7, column 5, inside rows 5 to 9 and columns 2 to 10, while 1411 is one column outside and
// 2005 one row. For 0x814A, 0x1230000 gives 0x23, the byte above the lowest sixteen bits.
const Case kCases[] = {
    // Argument kinds: 0xC801 passes as an integer, a float stops the
    // program; one argument names no position, several count from the last.
    {"pushraw 0xC801 3\n", 0x80AF, Want::Int, 1, nullptr, nullptr},
    {kBadInt, 0x80AF, Want::Error, 0, "script error: test.int: invalid arg to success", nullptr},
    {"push 1.5\npush 2\n", 0x80B4, Want::Error, 0,
     "script error: test.int: invalid arg 1 to random", nullptr},
    {"push 1\npush 1.5\n", 0x80B4, Want::Error, 0,
     "script error: test.int: invalid arg 0 to random", nullptr},
    {kBadInt, 0x80C1, Want::Error, 0, "script error: test.int: invalid arg to op_local_var",
     nullptr},
    {kBadInt, 0x80C3, Want::Error, 0, "script error: test.int: invalid arg to op_map_var", nullptr},
    {kBadInt, 0x80C5, Want::Error, 0, "script error: test.int: invalid arg to op_global_var",
     nullptr},
    {kBadInt, 0x80C8, Want::Error, 0, "script error: test.int: invalid arg to op_obj_type",
     nullptr},
    {kBadInt, 0x80C9, Want::Error, 0, "script error: test.int: invalid arg to op_item_subtype",
     nullptr},
    {kBadInt, 0x80CD, Want::Error, 0, "script error: test.int: invalid arg to animate_stand_obj",
     nullptr},
    {"push $C\npush 1.5\n", 0x80BA, Want::Error, 0,
     "script error: test.int: invalid arg 0 to obj_is_carrying_obj", nullptr},
    {"push 1.5\npush $C\n", 0x80F5, Want::Error, 0,
     "script error: test.int: invalid arg 1, to obj_can_hear_obj", nullptr},
    {"push 1.5\npush 7\n", 0x80E4, Want::Error, 0,
     "script error: test.int: invalid arg 1 to load_map", nullptr},
    {"push \"a\"\npush \"b\"\n", 0x80E4, Want::Error, 0,
     "script error: test.int: invalid arg 0 to load_map", nullptr},
    {"push 1.5\npush \"x\"\n", 0x80E2, Want::Error, 0,
     "script error: test.int: invalid arg 2 to set_map_music", nullptr},
    {"push 1\npush 7\n", 0x80E2, Want::Error, 0,
     "script error: test.int: invalid arg 2 to set_map_music", nullptr},
    {kBadText, 0x80B8, Want::Error, 0, "script error: test.int: invalid arg to display_msg",
     nullptr},
    // Rolls.
    {"push 0\n", 0x80AF, Want::Int, 0, nullptr, nullptr},
    {"push 3\n", 0x80AF, Want::Int, 1, nullptr, nullptr},
    {"push 4\n", 0x80AF, Want::Int, -1, nullptr, nullptr},
    {"push 3\n", 0x80B0, Want::Int, 1, nullptr, nullptr},
    {"push 2\n", 0x80B0, Want::Int, 0, nullptr, nullptr},
    {"push -1\n", 0x80B0, Want::Int, -1, nullptr, nullptr},
    {"push 5\npush 5\n", 0x80B4, Want::Int, 5, nullptr, nullptr},
    {"push 1\npush 2\n", 0x80B5, Want::Int, 0, nullptr,
     "Script Error: test.int: op_roll_dice: unimped"},
    // Context: the record's fields and the owner.
    {"", 0x80BF, Want::Int, -2, nullptr, nullptr},  // -2: the player's handle
    {"", 0x80BC, Want::Int, -3, nullptr, nullptr},  // -3: the critter's handle
    {"", 0x80BD, Want::Int, 0, nullptr, nullptr},
    {"", 0x80C7, Want::Int, 0, nullptr, nullptr},
    {"", 0x80FA, Want::Int, -1, nullptr, nullptr},
    {"push 9\n", 0x80B1, Want::Int, 0, nullptr, nullptr},
    // Variables: out-of-range indexes give the failure value.
    {"push 3\n", 0x80C5, Want::Int, -12, nullptr, nullptr},
    {"push -1\n", 0x80C5, Want::Int, 0, nullptr, "global var out of range: -1"},
    {"push 100000\n", 0x80C5, Want::Int, 0, nullptr, "global var out of range: 100000"},
    {"push -5\n", 0x80C3, Want::Int, 0, nullptr, "map var out of range: -5"},
    {"push 1000\n", 0x80C3, Want::Int, 0, nullptr, "map var out of range: 1000"},
    {"push -1\n", 0x80C1, Want::Int, -1, nullptr, nullptr},
    {"push 50\n", 0x80C1, Want::Int, -1, nullptr, nullptr},
    // Messages.
    {"push 0\npush 100\n", 0x8105, Want::Text, 0, "Error", nullptr},
    {"push 1400\npush 100\n", 0x8105, Want::Text, 0, "Error",
     "No message file EXISTS!: index 1400, line 100"},
    {"push \"hello monitor\"\n", 0x80B8, Want::None, 0, nullptr, "hello monitor"},
    // Time.
    {"", 0x80EA, Want::Int, 302400, nullptr, nullptr},
    {"", 0x80EB, Want::Int, 30240, nullptr, nullptr},
    {"", 0x80F6, Want::Int, 824, nullptr, nullptr},
    {"", 0x8118, Want::Int, 7, nullptr, nullptr},
    {"", 0x8119, Want::Int, 25, nullptr, nullptr},
    {"", 0x811B, Want::Int, -1, nullptr, nullptr},
    {"push -5\n", 0x80F2, Want::Int, 0, nullptr, nullptr},
    {"push 7\n", 0x80F2, Want::Int, 70, nullptr, nullptr},
    {"push 0\npush 10\npush 1\n", 0x80F0, Want::None, 0, nullptr,
     "op_add_timer_event: pobj is NULL!"},
    {"push $F\n", 0x80F1, Want::None, 0, nullptr, "op_add_timer_event: pobj is NULL!"},
    // Settings and state.
    {"", 0x812A, Want::Int, 1, nullptr, nullptr},
    {"", 0x812B, Want::Int, 1, nullptr, nullptr},
    {"", 0x814F, Want::Int, 0, nullptr, nullptr},
    {"", 0x8128, Want::Int, 0, nullptr, nullptr},
    {"", 0x8135, Want::Int, 0, nullptr, nullptr},
    {"push 20103\n", 0x80F8, Want::Int, 1, nullptr, nullptr},
    {"push 20303\n", 0x80F8, Want::Int, 1, nullptr, nullptr},
    {"push 22150\n", 0x80F8, Want::Int, 0, nullptr, nullptr},
    // Objects: a forged or stale handle, and a tile number, are no object.
    {"push $F\n", 0x8100, Want::Int, -1, nullptr, "op_obj_pid: obj is NULL"},
    {"push 20100\n", 0x8100, Want::Int, -1, nullptr, "op_obj_pid: obj is NULL"},
    {"push $C\n", 0x8100, Want::Int, sample::kSampleBot, nullptr, nullptr},
    {"push $C\n", 0x80C8, Want::Int, 1, nullptr, nullptr},
    {"push 0\n", 0x80C8, Want::Int, -1, nullptr, nullptr},
    {"push $C\n", 0x80C9, Want::Int, -1, nullptr, nullptr},
    {"push $C\n", 0x80D4, Want::Int, kMiddle + 3, nullptr, nullptr},
    {"push -7\n", 0x80D4, Want::Int, -1, nullptr, "op_tile_num: obj is NULL"},
    {"push $C\n", 0x80EC, Want::Int, 0, nullptr, nullptr},
    {"push 0\n", 0x80EC, Want::Int, 0, nullptr, "op_elevation: obj is NULL"},
    {"push 0\n", 0x8149, Want::Int, 0, nullptr, "op_obj_art_fid: obj is NULL"},
    {"push 0x1230000\n", 0x814A, Want::Int, 0x23, nullptr, nullptr},
    {"push 0\n", 0x80A4, Want::Text, 0, "<Critter>", "op_obj_name: obj is NULL"},
    {"push 0\n", 0x8150, Want::Int, 0, nullptr, "op_obj_on_screen: obj is NULL"},
    {"push $F\n", 0x812D, Want::Int, 0, nullptr, "op_obj_is_locked: obj is NULL"},
    {"push $F\n", 0x8130, Want::Int, 0, nullptr, "op_obj_is_open: obj is NULL"},
    {"push $F\n", 0x812E, Want::None, 0, nullptr, "op_obj_lock: obj is NULL"},
    {"push $F\n", 0x814D, Want::None, 0, nullptr, nullptr},
    {"push $F\npush 1\npush 0\n", 0x80B6, Want::Int, -1, nullptr, "op_move_to: obj is NULL"},
    {"push $C\npush 20100\npush 3\n", 0x80B6, Want::Int, -1, nullptr, nullptr},
    {"push $C\npush -4\npush 0\n", 0x80B6, Want::Int, -1, nullptr, nullptr},
    {"push $C\npush 40000\npush 0\n", 0x80B6, Want::Int, -1, nullptr, nullptr},
    {"push $F\n", 0x80F4, Want::None, 0, nullptr, "op_destroy_object: obj is NULL"},
    {"push $F\npush 0\n", 0x80ED, Want::None, 0, nullptr, "op_kill_critter: obj is NULL"},
    {"push 0\npush 20100\npush 0\npush -1\n", 0x80B7, Want::Int, 0, nullptr,
     "attempt to Create critter With PID of 0: test.int!"},
    {"push 0x0000FFFF\npush 20100\npush 0\npush -1\n", 0x80B7, Want::Int, 0, nullptr, nullptr},
    {"push 0\npush \"hi\"\npush 2\n", 0x810A, Want::None, 0, nullptr, "op_float_msg: obj is NULL"},
    // Tiles.
    {"push 20100\npush 20105\n", 0x80D2, Want::Int, 5, nullptr, nullptr},
    {"push -1\npush 20105\n", 0x80D2, Want::Int, 9999, nullptr, nullptr},
    {"push 40000\npush 20105\n", 0x80D2, Want::Int, 9999, nullptr, nullptr},
    {"push $C\npush $D\n", 0x80D3, Want::Int, 3, nullptr, nullptr},
    {"push 20100\npush $D\n", 0x80D3, Want::Int, 9999, nullptr,
     " Passed a tile # instead of an object!!!BADBADBAD!"},
    {"push $F\npush $D\n", 0x80D3, Want::Int, 9999, nullptr, nullptr},
    {"push 0\npush $D\n", 0x80D3, Want::Int, 9999, nullptr, nullptr},
    {"push -1\npush 0\npush 1\n", 0x80D5, Want::Int, -1, nullptr, " tileNum is -1!"},
    {"push 20100\npush 6\npush 1\n", 0x80D5, Want::Int, 20100, nullptr, " rotation out of Range!"},
    {"push 20100\npush -1\npush 1\n", 0x80D5, Want::Int, 20100, nullptr, " rotation out of Range!"},
    {"push 20100\npush 1\npush 0\n", 0x80D5, Want::Int, -1, nullptr, nullptr},
    {"push 20100\npush 4\npush 2\n", 0x80D5, Want::Int, 19902, nullptr, nullptr},
    {"push 20100\npush 19902\n", 0x814C, Want::Int, 4, nullptr, nullptr},
    {"push -9\npush 20102\n", 0x814C, Want::Int, 0, nullptr, nullptr},
    // Corner 1 at column 10, row 5; corner 4 at column 2, row 9; corners 2
    // and 3 are not looked at.
    {"push 1010\npush -1\npush -1\npush 1802\npush 1405\n", 0x80CF, Want::Int, 1, nullptr, nullptr},
    {"push 1010\npush -1\npush -1\npush 1802\npush 1411\n", 0x80CF, Want::Int, 0, nullptr, nullptr},
    {"push 1010\npush -1\npush -1\npush 1802\npush 2005\n", 0x80CF, Want::Int, 0, nullptr, nullptr},
    {"push 20103\npush 0\npush 0x01000001\n", 0x80BB, Want::Int, 1, nullptr, nullptr},
    {"push 20103\npush 1\npush 0x01000001\n", 0x80BB, Want::Int, 0, nullptr, nullptr},
    {"push 20103\npush -1\npush 0x01000001\n", 0x80BB, Want::Int, 0, nullptr, nullptr},
    {"push 20103\npush 7\npush 0x01000001\n", 0x80BB, Want::Int, 0, nullptr, nullptr},
    {"push 123456\npush 0\npush 0x01000001\n", 0x80BB, Want::Int, 0, nullptr, nullptr},
    {"push 20103\npush 0\npush 0x01000001\n", 0x80A7, Want::Int, -3, nullptr, nullptr},
    {"push -1\npush 0\npush 0x01000001\n", 0x80A7, Want::Int, 0, nullptr, nullptr},
    // Map.
    {"push 5\npush 5\npush 3\npush 0\n", 0x80A8, Want::None, 0, nullptr,
     "op_set_map_start: map_set_elevation failed"},
    {"push 5\npush 5\npush -1\npush 0\n", 0x80A8, Want::None, 0, nullptr,
     "op_set_map_start: map_set_elevation failed"},
    // An area past the 49 and a place outside the world.
    {"push 49\npush 2\npush 3\n", 0x80E5, Want::None, 0, nullptr, "Invalid Parameter!"},
    {"push 1\npush 5000\npush 3\n", 0x80E5, Want::None, 0, nullptr, "Invalid Parameter!"},
    {"push 4\npush \"song\"\n", 0x80E2, Want::None, 0, nullptr, "set_map_music: 4, song"},
    // Critters: stats, skills and rolls.
    {"push $C\npush 1\n", 0x80CA, Want::Int, 6, nullptr, nullptr},
    {"push 0\npush 1\n", 0x80CA, Want::Int, -1, nullptr, "op_get_critter_stat: obj is NULL"},
    {"push 99\n", 0x80A6, Want::Int, 0, nullptr, nullptr},
    {"push $C\npush 1\npush 1\n", 0x80CB, Want::Int, -1, nullptr,
     "op_set_critter_stat: follows\n Can't modify anyone except obj_dude!"},
    {"push 0\npush 1\npush 1\n", 0x80CB, Want::Int, -1, nullptr,
     "op_set_critter_stat: obj is NULL"},
    {"push 0\npush 1\n", 0x80AA, Want::Int, 0, nullptr, "op_has_skill: obj is NULL"},
    {"push $D\npush 8\n", 0x80AB, Want::Int, 0, nullptr, nullptr},
    {"push 0\npush 1\npush 0\n", 0x80AC, Want::Int, 0, nullptr, "op_roll_vs_skill: obj is NULL"},
    {"push 1\npush 2\npush 3\n", 0x80AD, Want::Int, 0, nullptr, "op_skill_contest: unimped"},
    {"push $C\npush 7\npush 0\n", 0x80AE, Want::Int, 0, nullptr,
     "Script Error: test.int: op_do_check: Stat out of range"},
    {"push $C\npush -1\npush 0\n", 0x80AE, Want::Int, 0, nullptr, "op_do_check: Stat out of range"},
    {"push 0\npush 1\npush 0\n", 0x80AE, Want::Int, 0, nullptr, "op_do_check: obj is NULL"},
    {"push $C\npush 1\npush 1\n", 0x813C, Want::Int, 0, nullptr,
     "op_critter_mod_skill: follows\n Can't modify anyone except obj_dude!"},
    {"push $D\npush 1\npush 0\n", 0x813C, Want::Int, 0, nullptr,
     "op_critter_mod_skill: obj is NULL"},
    {"push 1\npush 2\npush 3\n", 0x80B3, Want::Int, 0, nullptr, nullptr},
    // Perks, traits and properties.
    {"push 0\npush $C\npush 119\n", 0x80F3, Want::Int, 0, nullptr,
     "Script Error: test.int: op_has_trait: Perk out of range"},
    {"push 2\npush $C\npush 16\n", 0x80F3, Want::Int, 0, nullptr,
     "op_has_trait: Trait out of range"},
    {"push 7\npush $C\npush 0\n", 0x80F3, Want::Int, 0, nullptr,
     "op_has_trait: Trait out of range"},
    {"push 1\npush $C\npush 666\n", 0x80F3, Want::Int, 1, nullptr, nullptr},
    {"push 1\npush $C\npush 667\n", 0x80F3, Want::Int, 0, nullptr, nullptr},
    {"push 1\npush 0\npush 10\n", 0x80F3, Want::Int, 0, nullptr, "op_has_trait: obj is NULL"},
    {"push 0\npush 0\npush 1\npush 1\n", 0x8102, Want::Int, -1, nullptr,
     "op_critter_add_trait: obj is NULL"},
    {"push $C\npush 0\npush 119\npush 1\n", 0x8102, Want::Int, -1, nullptr,
     "op_critter_add_trait: Perk out of range"},
    {"push $C\npush 0\npush -1\npush 1\n", 0x8102, Want::Int, -1, nullptr,
     "op_critter_add_trait: Perk out of range"},
    {"push $C\npush 5\npush 0\npush 0\n", 0x8102, Want::Int, -1, nullptr,
     "op_critter_add_trait: Trait out of range"},
    {"push 0\npush 0\npush 1\npush 1\n", 0x8103, Want::Int, -1, nullptr,
     "op_critter_rm_trait: obj is NULL"},
    {"push $C\npush 3\npush 1\npush 1\n", 0x8103, Want::Int, -1, nullptr,
     "op_critter_rm_trait: Trait out of range"},
    // Health and condition.
    {"push 0\npush 5\n", 0x80E8, Want::Int, -1, nullptr, nullptr},
    {"push $C\npush 0\n", 0x80E8, Want::Int, 0, nullptr, nullptr},
    {"push 0\n", 0x80FB, Want::Int, 1, nullptr, "op_critter_state: obj is NULL"},
    {"push $C\n", 0x80FB, Want::Int, 0, nullptr, nullptr},
    {"push 0\npush 5\n", 0x80FD, Want::None, 0, nullptr, "op_radiation_inc: obj is NULL"},
    {"push 0\npush 5\n", 0x80FE, Want::None, 0, nullptr, "op_radiation_dec: obj is NULL"},
    {"push 0\npush 5\n", 0x8122, Want::None, 0, nullptr, "op_poison: obj is NULL"},
    {"push 0\n", 0x8123, Want::Int, 0, nullptr, "op_get_poison: obj is NULL"},
    {"push 0\npush 4\n", 0x8127, Want::None, 0, nullptr, "op_critter_injure: obj is NULL"},
    {"push 0\npush 1\npush 0\n", 0x80EF, Want::None, 0, nullptr, "op_critter_damage: obj is NULL"},
    {"push $C\npush 1\npush 7\n", 0x80EF, Want::None, 0, nullptr,
     "op_critter_damage: follows\n Damage type out of range!"},
    {"push $C\npush 1\npush -1\n", 0x80EF, Want::None, 0, nullptr, " Damage type out of range!"},
    // Combat behaviour, perception and the party.
    {"push 0\n", 0x8151, Want::Int, 0, nullptr, "op_critter_is_fleeing: obj is NULL"},
    {"push $C\n", 0x8151, Want::Int, 0, nullptr, nullptr},
    {"push 0\npush 1\n", 0x8152, Want::None, 0, nullptr, "op_critter_set_flee_state: obj is NULL"},
    {"push 0\n", 0x8155, Want::None, 0, nullptr, "op_critter_stop_attacking: obj is NULL"},
    {"", 0x8153, Want::None, 0, nullptr, nullptr},
    {"push 0\npush $C\n", 0x80DC, Want::Int, 0, nullptr, "op_obj_can_see_obj: obj is NULL"},
    {"push $D\npush $C\n", 0x80DC, Want::Int, 1, nullptr, nullptr},
    {"push 0\npush $C\n", 0x80F5, Want::Int, 0, nullptr, nullptr},
    {"push $D\npush $C\n", 0x80F5, Want::Int, 1, nullptr, nullptr},
    {"push 0\n", 0x8124, Want::None, 0, nullptr, "op_party_add: obj is NULL"},
    {"push 0\n", 0x8125, Want::None, 0, nullptr, "op_party_remove: obj is NULL"},
    {"push 12345\n", 0x814B, Want::Int, 0, nullptr, nullptr},
    // Inventories and money.
    {"push 0\npush 3\n", 0x80BA, Want::Int, 0, nullptr, "op_obj_is_carrying_obj: obj is NULL"},
    {"push 0\npush 3\n", 0x810D, Want::Int, 0, nullptr, "op_obj_carrying_pid_obj: obj is NULL"},
    {"push 0\npush 13\npush 0\n", 0x8109, Want::Int, 0, nullptr, "op_inven_cmds: obj is NULL"},
    {"push $C\npush 12\npush 0\n", 0x8109, Want::Int, 0, nullptr, nullptr},
    {"push 0\npush 0\n", 0x8106, Want::Int, 0, nullptr, "op_critter_inven_obj: obj is NULL"},
    {"push 0\npush $C\n", 0x80D8, Want::None, 0, nullptr, nullptr},
    {"push $C\npush 0\npush 5\n", 0x8116, Want::None, 0, nullptr, nullptr},
    {"push $C\npush 0\n", 0x80D9, Want::None, 0, nullptr, nullptr},
    {"push 0\npush $C\npush 5\n", 0x8117, Want::Int, 0, nullptr, nullptr},
    {"push 0\npush 5\n", 0x8144, Want::Int, 0, nullptr, "op_destroy_mult_objs: obj is NULL"},
    {"push 0\npush $C\n", 0x8147, Want::None, 0, nullptr, "op_move_obj_inven_to_obj: obj is NULL"},
    {"push 0\n", 0x8138, Want::Int, 0, nullptr, "op_item_caps_total: obj is NULL"},
    {"push 0\npush 5\n", 0x8139, Want::Int, -1, nullptr, "op_item_caps_adjust: obj is NULL"},
    // Sound: effect names as texts, upper-cased; codes out of range and
    // missing objects give no name, with their error kinds.
    {"push \"x\"\n", 0x813E, Want::Text, 0, "A     X1", nullptr},
    {"push \"breeze\"\n", 0x813E, Want::Text, 0, "ABREEZE1", nullptr},
    {"push \"drawer\"\n", 0x813F, Want::Text, 0, "NDRAWER1", nullptr},
    {"push \"satchl\"\n", 0x8140, Want::Text, 0, "NSATCHL1", nullptr},
    {"push 0\npush 0\npush \"tree\"\n", 0x8142, Want::Text, 0, "SAOTREE1", nullptr},
    {"push 1\npush 4\npush \"lamp\"\n", 0x8142, Want::Text, 0, "SPULAMP1", nullptr},
    {"push 0\npush 5\npush \"lamp\"\n", 0x8142, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_scenery_name: follows\nno sound name"},
    {"push $C\npush 0\npush 0\n", 0x813D, Want::Text, 0, "VLBOTAA", nullptr},
    {"push 0\npush 0\npush 0\n", 0x813D, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_char_name: obj is NULL"},
    {"push $C\npush 200\npush 0\n", 0x813D, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_char_name: follows"},
    {"push $C\npush -1\npush 0\n", 0x813D, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_char_name: follows"},
    {"push $F\npush 0\n", 0x80A5, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_open_name: obj is NULL"},
    {"push $C\npush 9\n", 0x80A5, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_open_name: follows"},
    {"push 1\npush $F\npush 0\npush 0\n", 0x8141, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_weapon_name: follows"},
    {"push 1\npush $C\npush 0\npush 0\n", 0x8141, Want::Text, 0, "",
     "Script Error: test.int: op_sfx_build_weapon_name: follows"},
    {"push \"ib1p1xx1\"\n", 0x80A3, Want::None, 0, nullptr, nullptr},
    {kBadText, 0x80A3, Want::Error, 0, "script error: test.int: invalid arg to play_sfx", nullptr},
    {kBadText, 0x813E, Want::Error, 0,
     "script error: test.int: invalid arg to sfx_build_ambient_name", nullptr},
    {"push 0\npush 0\npush 7\n", 0x8142, Want::Error, 0,
     "script error: test.int: invalid arg 0 to sfx_build_scenery_name", nullptr},
    {"push \"a\"\npush 0\npush 0\npush 0\n", 0x8141, Want::Error, 0,
     "script error: test.int: invalid arg 3 to sfx_build_weapon_name", nullptr},
    // Picking up, dropping, using and wielding: the record here has no target.
    {kBadInt, 0x80D6, Want::Error, 0, "script error: test.int: invalid arg to pickup_obj", nullptr},
    {kBadInt, 0x80D7, Want::Error, 0, "script error: test.int: invalid arg to drop_obj", nullptr},
    {kBadInt, 0x80DB, Want::Error, 0, "script error: test.int: invalid arg to use_obj", nullptr},
    {"push $C\npush 1.5\n", 0x80DA, Want::Error, 0,
     "script error: test.int: invalid arg 0 to wield_obj_critter", nullptr},
    {"push 1.5\npush $C\n", 0x80DA, Want::Error, 0,
     "script error: test.int: invalid arg 1 to wield_obj_critter", nullptr},
    {"push 1.5\npush $C\n", 0x8145, Want::Error, 0,
     "script error: test.int: invalid arg 1 to use_obj_on_obj", nullptr},
    {"push $C\npush \"x\"\n", 0x8145, Want::Error, 0,
     "script error: test.int: invalid arg 0 to use_obj_on_obj", nullptr},
    {"push 0\n", 0x80D6, Want::None, 0, nullptr, nullptr},
    {"push $C\n", 0x80D6, Want::None, 0, nullptr, "op_pickup_obj: obj is NULL"},
    {"push 0\n", 0x80D7, Want::None, 0, nullptr, nullptr},
    {"push $C\n", 0x80D7, Want::None, 0, nullptr, "op_drop_obj: obj is NULL"},
    {"push 0\n", 0x80DB, Want::None, 0, nullptr, "op_use_obj: obj is NULL"},
    {"push $C\n", 0x80DB, Want::None, 0, nullptr, "op_use_obj: obj is NULL"},
    {"push 0\npush $C\n", 0x8145, Want::None, 0, nullptr, "op_use_obj_on_obj: obj is NULL"},
    {"push $C\npush $F\n", 0x8145, Want::None, 0, nullptr, "op_use_obj_on_obj: obj is NULL"},
    {"push 0\npush $C\n", 0x80DA, Want::None, 0, nullptr, "op_wield_obj_critter: obj is NULL"},
    {"push $C\npush 0\n", 0x80DA, Want::None, 0, nullptr, "op_wield_obj_critter: obj is NULL"},
    {"push $C\npush $C\n", 0x80DA, Want::None, 0, nullptr,
     "op_wield_obj_critter: follows\n inven_wield failed!  ERROR ERROR ERROR!"},
    {"", 0x812C, Want::None, 0, nullptr, nullptr},
    // Fades: a value of 0 is error kind 1 and no fade.
    {"push 0\n", 0x8136, Want::None, 0, nullptr, "op_gfade_out: obj is NULL"},
    {"push 0\n", 0x8137, Want::None, 0, nullptr, "op_gfade_in: obj is NULL"},
    {"push 1\n", 0x8136, Want::None, 0, nullptr, nullptr},
    {"push 7\n", 0x8137, Want::None, 0, nullptr, nullptr},
    {kBadInt, 0x8136, Want::Error, 0, "script error: test.int: invalid arg to gfade_out", nullptr},
    // Interim families keep the stack: results as their tables say.
    {"push 1\npush 2\npush 3\npush 4\npush 5\npush 6\npush 7\npush 8\n", 0x80D0, Want::None, 0,
     nullptr, nullptr},
    {"push 1\npush 2\npush 3\npush 4\npush 5\npush 6\npush 7\npush 8\n", 0x80DD, Want::None, 0,
     nullptr, nullptr},
    {"push 1\npush \"m\"\npush 3\npush 4\n", 0x811F, Want::None, 0, nullptr, nullptr},
    {"", 0x80D1, Want::None, 0, nullptr, nullptr},
};

// An empty subclass gives these tests a suite name of their own while they use the BuiltinTest
// world as it is.
class Builtins : public BuiltinTest {};

// Builds a small program for each row, runs it in the sample world and checks what it left. The
// debug text is cleared between rows but the world is not, so a new row that moves, harms or
// changes an object can affect the rows after it.
TEST_F(Builtins, CaseTable) {
  // The number behind $F. It was not taken from obj_to_handle(), so the rows that use it expect
  // the built-in to find no object.
  constexpr int32_t kForged = 123456789;
  for (const Case& c : kCases) {
    // A copy, since the placeholders are replaced in place and the row is constant.
    std::string pushes = c.pushes;
    auto replace = [&](const std::string& key, int32_t value) {
      // Searches from the front until the key is gone. This ends because the inserted text is a
      // decimal number and cannot contain a "$".
      for (size_t at; (at = pushes.find(key)) != std::string::npos;) {
        pushes.replace(at, key.size(), std::to_string(value));
      }
    };
    // If the critter's handle were 500, "push $C\npush 1\n" would become "push 500\npush 1\n". The
    // handles are asked for again in each row.
    replace("$C", obj_to_handle(critter_));
    replace("$D", obj_to_handle(obj_dude));
    replace("$F", kForged);
    std::string body;
    // Gives each line its indent. A row without arguments skips the loop, and its program is the
    // opcode alone.
    for (size_t start = 0; start < pushes.size();) {
      size_t end = pushes.find('\n', start);
      body += "  " + pushes.substr(start, end - start) + "\n";
      // Without a newline find() gives npos, and npos + 1 wraps round to 0, which would start the
      // splitting over from the first line. This is why pushes has to end in a newline.
      start = end + 1;
    }
    // The opcode comes last because it takes its arguments from the stack, where they have to be
    // by then.
    body += op(c.opcode);
    char where[64];
    // snprintf keeps at most 63 characters here and ends them with a null, so a row with many
    // pushes is cut short. The opcode stands in front and survives the cut. The row's own text is
    // printed, with $C and $D still in it, so it can be searched for in the table.
    std::snprintf(where, sizeof(where), "op 0x%04X with %s", c.opcode, c.pushes);
    // The output is searched below, and a message from the previous row could otherwise satisfy
    // this one.
    debug_.clear();
    Program* p = run(body);
    ASSERT_NE(p, nullptr) << where;
    // A wrong kind of argument ends the program in the middle of the call. Its stack is then of no
    // interest, so the row leaves through continue before debug and dataPos are looked at.
    if (c.want == Want::Error) {
      EXPECT_TRUE(p->flags & kProgError) << where;
      EXPECT_NE(debug_.text().find(std::string("Error during execution: ") + c.text),
                std::string::npos)
          << where << ": " << debug_.text();
      continue;
    }
    // Messages such as "obj is NULL" come from built-ins that report the error and carry on, so
    // the flag must be clear in rows with a debug text too. The ASSERT ends the table, because the
    // stack checks below need a program that ran to its end.
    ASSERT_EQ(p->flags & kProgError, 0) << where << ": " << debug_.text();
    if (c.debug != nullptr) {
      EXPECT_NE(debug_.text().find(c.debug), std::string::npos) << where << ": " << debug_.text();
    }
    switch (c.want) {
      case Want::None:
        // An empty stack shows that the arguments were taken off and that nothing was put in their
        // place.
        EXPECT_EQ(p->dataPos, 0) << where;
        break;
      case Want::Int: {
        // One value takes 6 bytes, so this shows that the arguments are gone and that a single
        // result replaced them. It has to be an ASSERT, since top() below needs a value to read.
        ASSERT_EQ(p->dataPos, 6) << where;
        int32_t expected = c.value;
        // The marks of the table become live handles here. The row that looks for an object on
        // tile 20103 with 0x80A7, for instance, gives -3 and so expects the handle of the sample
        // critter.
        if (expected == -2) expected = obj_to_handle(obj_dude);
        if (expected == -3) expected = obj_to_handle(critter_);
        // The tag is checked apart from the value, because a float or a string reference could
        // consist of the same 32 bits.
        EXPECT_EQ(top(p).tag, VT_INT) << where;
        EXPECT_EQ(int32_t(top(p).value), expected) << where;
        break;
      }
      case Want::Text:
        ASSERT_EQ(p->dataPos, 6) << where;
        // A text result has to be a string on the program's own heap. text() needs the program as
        // well as the value, since the value alone does not hold the characters.
        EXPECT_EQ(top(p).tag, VT_HEAP_STRING) << where;
        EXPECT_EQ(text(p, top(p)), c.text) << where;
        break;
      // The continue above has already taken these rows; with this label the switch names every
      // member of Want.
      case Want::Error:
        break;
    }
  }
}

// metarule: the elevator request for the script's owner (the kind from a
// stub near it, else the value), the end of the game, the kill type of an
// object that is no critter, and an unknown sub-code.
TEST_F(Builtins, MetaruleRequestsTheElevatorAndEndsTheGame) {
  // Starts without pending requests, so that the elevator bit found below can come from this
  // script alone.
  scripts_clear_requests();
  // The sub-code is pushed first and its value second. No stub stands near the critter, so the 3
  // serves as the kind of elevator.
  Program* p = run(push(15) + push(3) + op(0x810B));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(int32_t(top(p).value), 0);
  EXPECT_NE(scripts_requests() & kRequestElevator, 0);
  scripts_clear_requests();
  // The same sub-code with -1 has neither a stub nor a kind to go by. The requests were cleared
  // before it, since the bit of the first call would still be set and the refusal would not show.
  run(push(15) + push(-1) + op(0x810B));
  EXPECT_EQ(scripts_requests() & kRequestElevator, 0) << "no stub near, and no kind";
  // 0 names no object, so there is no kill type to give and the answer is -1.
  p = run(push(51) + push(0) + op(0x810B));
  EXPECT_EQ(int32_t(top(p).value), -1);
  // An unknown sub-code still leaves a value, 0, so the script's stack stays in step.
  p = run(push(99) + push(5) + op(0x810B));
  EXPECT_EQ(int32_t(top(p).value), 0);
  run(push(13) + push(0) + op(0x810B));
  EXPECT_EQ(game_quit_state, 2);
  // game_quit_state is global; left at 2 it would tell the tests that follow in this process that
  // the game is ending.
  game_quit_state = 0;
}

// The end-game request waits for the frame as the game's other requests
// do, and leaves the program unblocked.
TEST_F(Builtins, EndgameRequestIsDeferred) {
  scripts_clear_requests();
  Program* p = run(op(0x8146));
  ASSERT_NE(p, nullptr);
  // The bit shows that the ending was asked for and is still to come when the script has finished.
  EXPECT_NE(scripts_requests() & kRequestEndgame, 0);
  EXPECT_EQ(p->flags & kProgBlocked, 0);
  // Takes the request back, so that a later test does not find an ending it did not ask for.
  scripts_clear_requests();
}

// Walks the opcode range without gaps and asks two places about each number: the table of
// built-ins for its row and the interpreter for its handler. Calling the opcode then shows whether
// the arguments and the result that the row declares agree with what the handler takes and leaves.
TEST_F(Builtins, EveryOpcodeIsRegisteredInOrderAndKeepsTheStack) {
  // Every built-in, called with arguments of the kinds its row names (an
  // integer 0 or the text "x"), leaves exactly its result.
  for (int opcode = kIntextraFirstOpcode; opcode <= kIntextraLastOpcode; ++opcode) {
    const intextra::Builtin* row = intextra::builtin_of(uint16_t(opcode));
    ASSERT_NE(row, nullptr);
    // Having a row is not enough: one that sits in the wrong place of the table would be returned
    // for another number, and this comparison finds it.
    ASSERT_EQ(row->opcode, opcode);
    ASSERT_NE(interpGetOpcode(uint16_t(opcode)), nullptr) << std::hex << opcode;
    std::string body;
    // args has one letter for each argument, in the order of the pushes. An 's' stands for a text,
    // other letters get an integer 0, so a row of two arguments with 's' second pushes 0 and then
    // "x".
    for (const char* a = row->args; *a != '\0'; ++a)
      body += *a == 's' ? "  push \"x\"\n" : "  push 0\n";
    body += op(opcode);
    Program* p = run(body);
    ASSERT_NE(p, nullptr);
    // The ASSERT leaves the loop at the first opcode that stops its program, and the numbers after
    // it are not tried.
    ASSERT_EQ(p->flags & kProgError, 0) << std::hex << opcode << ": " << debug_.text();
    // A result of 'n' means none. A handler that took one argument too few would leave 6 bytes too
    // many, for example 12 where 6 are expected.
    EXPECT_EQ(p->dataPos, row->result == 'n' ? 0 : 6) << std::hex << opcode;
  }
}

TEST_F(Builtins, ARunTimeErrorStopsOnlyItsOwnScript) {
  Program* bad = script("  push 1.5\n" + op(0x80AF));
  Program* good = script("  push 3\n" + op(0x80AF));
  // Both programs are loaded before either runs and the failing one goes first, so its error has
  // the chance to disturb the other.
  programExecute(bad, -1);
  programExecute(good, -1);
  EXPECT_TRUE(bad->flags & kProgError);
  EXPECT_EQ(good->flags & kProgError, 0);
  // A roll of 3 counts as a success and gives 1, as in the table, so the second script did its
  // work and was not merely left unmarked.
  EXPECT_EQ(int32_t(top(good).value), 1);
}

TEST_F(Builtins, HeapStringArgumentsAreReleasedAtOnce) {
  // "a" + "b" makes a heap string that display_msg takes and lets go.
  Program* p = run("  push \"hel\"\n  push \"lo\"\n  add\n" + op(0x80B8));
  ASSERT_EQ(p->flags & kProgError, 0) << debug_.text();
  EXPECT_NE(debug_.text().find("hello"), std::string::npos);
  int16_t refs;
  // Offset 4 + 4 - 2 = 6 of the string heap holds the 16-bit reference count of the first string.
  // memcpy reads it without needing a suitably aligned int16_t there.
  std::memcpy(&refs, p->stringHeap + 4 + 4 - 2, 2);
  // A string that is still held would count 1 or more.
  EXPECT_LE(refs, 0);
}

// The false takes the script record away. 0x80BD then answers 0 and names the cause, and 0x80FA
// answers -1. In both cases a value is left, so a script that goes on finds the stack as it
// expects.
TEST_F(Builtins, ContextWithoutARecordIsErrorKindTwo) {
  Program* p = run(op(0x80BD), false);
  EXPECT_EQ(int32_t(top(p).value), 0);
  EXPECT_NE(debug_.text().find("op_source_obj: can't match program to sid"), std::string::npos);
  p = run(op(0x80FA), false);
  EXPECT_EQ(int32_t(top(p).value), -1);
}

TEST_F(Builtins, RandomDuringRecordingIsFixed) {
  // A roll is free while no input is recorded, so the test makes sure of that state before it
  // rolls.
  ASSERT_EQ(vcr_status(), 2);
  Program* p = run("  push 10\n  push 20\n" + op(0x80B4));
  const int32_t free_roll = int32_t(top(p).value);
  // A free roll can be checked against its range alone; both ends belong to it.
  EXPECT_GE(free_roll, 10);
  EXPECT_LE(free_roll, 20);
  // While input is recorded: (maximum - minimum) / 2, without the minimum.
  const std::string file = (dir_.path() / "input.vcr").string();
  ASSERT_EQ(vcr_record(file.c_str()), 1);
  p = run("  push 10\n  push 20\n" + op(0x80B4));
  // Recording stops before the result is checked, so it does not stay on after this test.
  vcr_stop();
  // (20 - 10) / 2 = 5 lies below the minimum of 10 that was asked for. A free roll could not give
  // it, which proves that the recording rule was used.
  EXPECT_EQ(int32_t(top(p).value), 5);
}

// One script calls both opcodes: 0x80A2 takes the 42 as the return value, and 0x80B9 sets the
// override without an argument. What they did is found in the script record and not on the
// program's stack.
TEST_F(Builtins, ScriptReturnOverrideAndLocalVariables) {
  Program* p = script("  push 42\n" + op(0x80A2) + op(0x80B9));
  const int sid = critter_->sid;
  programExecute(p, -1);
  Script* record = nullptr;
  // The record is looked up by the critter's script id. The ASSERT guards the two reads below,
  // which would go through a null pointer if the lookup failed.
  ASSERT_EQ(scr_ptr(sid, &record), 0);
  EXPECT_EQ(record->return_value, 42);
  EXPECT_EQ(record->override, 1);
}

TEST_F(Builtins, VariablesAreWrittenAndRead) {
  // The index is pushed first and the value second. The map variable gets 2 and 77, the global one
  // 5 and 9, so a write to the wrong table or with its arguments swapped would be noticed.
  run("  push 2\n  push 77\n" + op(0x80C4) + "  push 5\n  push 9\n" + op(0x80C6));
  // Read through the game's own functions first. Checking the writing opcode just with the reading
  // one would miss a mistake that both share.
  EXPECT_EQ(map_get_global_var(2), 77);
  EXPECT_EQ(game_get_global_var(5), 9);
  Program* p = run("  push 2\n" + op(0x80C3));
  EXPECT_EQ(int32_t(top(p).value), 77);
  // Out of range: nothing written, no crash.
  run("  push -1\n  push 1\n" + op(0x80C4) + "  push 99999\n  push 1\n" + op(0x80C6));
  // Map variable 0 is the nearest to the -1 above, so it must still hold 0.
  EXPECT_EQ(map_get_global_var(0), 0);
}

TEST_F(Builtins, GameTimeAdvanceRunsTheQueueDayByDay) {
  // 2.5 days: two whole days, then the half.
  run("  push " + std::to_string(864000 * 5 / 2) + "\n" + op(0x80FC));
  EXPECT_EQ(game_time_ticks(), kGameTimeStart + 864000u * 5 / 2);
  // The mark goes to the starting time, which is now 2.5 days back. 0x811B counts whole days since
  // the mark and gives 2.
  map_set_time_mark(kGameTimeStart);
  Program* p = run(op(0x811B));
  EXPECT_EQ(int32_t(top(p).value), 2);
}

TEST_F(Builtins, TimerEventsAreQueuedAndRemoved) {
  // The arguments are the object, the delay and a number for the script. The clock does not move
  // in this test, so the event is still waiting when queue_find() looks for it.
  run(push(critter_) + "  push 50\n  push 3\n" + op(0x80F0));
  EXPECT_EQ(queue_find(critter_, kQueueScriptTimer), 1);
  // Removing needs just the object, neither the delay nor the number the event was queued with.
  run(push(critter_) + op(0x80F1));
  EXPECT_EQ(queue_find(critter_, kQueueScriptTimer), 0);
}

// Below 50 the expected values fit 16384 + percent * 24576 / 100, above 50 they fit 40960 +
// percent * 24576 / 100, cut to whole numbers: 49 gives 16384 + 12042 = 28426 and 51 gives 40960 +
// 12533 = 53493. The light therefore jumps at 50, and the rows around it pin that down.
TEST_F(Builtins, SetLightLevel) {
  struct {
    int percent;
    int ambient;
  } const kLevels[] = {{49, 28426}, {50, 40960}, {51, 53493}, {100, 65536}, {0, 16384}};
  // The last two rows go from 100 to 0, so a level that was added to the old light instead of
  // replacing it would be noticed.
  for (const auto& l : kLevels) {
    run(push(l.percent) + op(0x80E9));
    EXPECT_EQ(light_get_ambient(), l.ambient) << l.percent;
  }
}

// Tile rows are 200 wide. The second tile is 37 rows from the middle and still counts as near,
// while the third is just 7 rows but 50 columns away and does not.
TEST_F(Builtins, NearTheView) {
  EXPECT_EQ(intextra_tile_near_view(kMiddle + 3), 1);
  EXPECT_EQ(intextra_tile_near_view(kMiddle + 200 * 37 + 3), 1);
  EXPECT_EQ(intextra_tile_near_view(kMiddle + 200 * 7 + 50), 0);
}

// intextra_death_anim() may give back another animation than the one asked for. 55 turns into a
// fall, while 48 and 64 come back unchanged.
TEST_F(Builtins, DeathAnimationsUnderTheViolenceSetting) {
  // Set at the start because the answer depends on this setting; the expectations below hold for
  // level 2.
  config_set_value(&game_config, "preferences", "violence_level", 2);
  EXPECT_EQ(intextra_death_anim(critter_, 55, 1), 20);
  // With a last argument of 0 the fall 21 is preferred if the critter has art for it, else it is
  // 20 as above. The expectation asks art_exists() about the same critter and rotation, so the
  // test holds with or without that art.
  EXPECT_EQ(
      intextra_death_anim(critter_, 55, 0),
      art_exists(art_id(kArtCritters, art_fid_index(critter_->fid), 21, 0, critter_->rotation))
          ? 21
          : 20);
  EXPECT_EQ(intextra_death_anim(critter_, 48, 1), 48);
  EXPECT_EQ(intextra_death_anim(critter_, 64, 1), 64);
}

}  // namespace
}  // namespace builtintest
