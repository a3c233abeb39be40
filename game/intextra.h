// The game's script built-ins: 181 opcodes from 0x80A1 to 0x8155 through
// which scripts query and change the world. Here are what they share: their
// registration with the interpreter, the error reports, and the small
// operations several of them use.
//
// Objects cross into scripts only as numbers of the world's checked handle
// table (obj_to_handle, 40000 and up); 0 is no object. A number below 40000
// where an object is expected is a tile number, and a stale or forged handle
// is no object.
#pragma once

#include <cstdint>

struct Object;
struct Program;

constexpr uint16_t kIntextraFirstOpcode = 0x80A1;
constexpr uint16_t kIntextraLastOpcode = 0x8155;
constexpr int kIntextraOpcodeCount = kIntextraLastOpcode - kIntextraFirstOpcode + 1;  // 181

// The error kinds of intextra_op_error.
enum IntextraError : int {
  kOpErrorUnimped = 0,     // "unimped"
  kOpErrorNullObject = 1,  // "obj is NULL"
  kOpErrorNoScript = 2,    // "can't match program to sid"
  kOpErrorFollows = 3,     // "follows": the specific text is on the next line
};

// Registers the handlers in opcode order from 0x80A1; called by the script
// library's start-up after its own opcodes.
void intextra_init();
// The library's per-update and program-deleted hook; does nothing.
void intextra_update();
// The library's shutdown hook; does nothing.
void intextra_close();

// "Script Error: %s: op_%s: %s" with the program's name, the built-in's name
// and the kind's text, to the debug output.
void intextra_op_error(Program* program, const char* name, int kind);
// A formatted text of at most 256 bytes to the debug output.
void intextra_report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// 1 when the tile is near the view's centre: the tile numbers differ by less
// than 5 modulo 200, or by less than 5 rows of 200.
int intextra_tile_near_view(int tile);
// Restores a critter's art after a held or worn item left its inventory;
// old_flags are the item's flags from before. 0.
int intextra_unwield_removed(Object* critter, Object* item, int old_flags);
// The death animation that the violence setting allows: animations 51..63
// without art or under violence 3 fall back to 20 (with the fall-back flag)
// or 21.
int intextra_death_anim(Object* critter, int anim, int fallback);
// Shows (show 1) or hides (0) the objects whose tiles lie in the rectangle
// of two corner tiles, on the elevations between the two given. The last
// redraw's result.
int intextra_set_rect_visibility(int elevation_a, int elevation_b, int tile_a, int tile_b,
                                 int show);

// The floating-text colour counter and the last object name, back to their
// start (a new game).
void intextra_reset_state();
