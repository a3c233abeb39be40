// Floors, roofs and the hex grid overlay of the map view: the square word,
// the floor pass (each square lit smoothly from the light of its hexes),
// the roof pass, the fill that hides the roof of the building the player
// stands in, the roof hit test of the mouse, and scrolling hex by hex.
#pragma once

#include <cstdint>

#include "platform/rect.h"

// The square word: floor art index in bits 0-11, roof art index in 16-27.
constexpr int32_t kSquareIndexMask = 0xFFF;
constexpr int kSquareRoofShift = 16;
constexpr int32_t kSquareFloorNotDrawn = 0x1000;
constexpr int32_t kSquareRoofHidden = 0x10000000;
constexpr int32_t kSquareRoofNeverHidden = 0x20000000;
// The empty tile of the tile art list.
constexpr int kEmptyTileIndex = 1;
// A floor or roof art is this large.
constexpr int kSquareArtWidth = 80;
constexpr int kSquareArtHeight = 36;

inline int square_floor_index(int32_t square) { return square & kSquareIndexMask; }
inline int square_roof_index(int32_t square) {
  return (square >> kSquareRoofShift) & kSquareIndexMask;
}

void tile_draw_floors(const Rect* rect, int elevation);
// A scroll across: moves the view's pixels step_x across (left for a step
// right) as one run of bytes and copies the floors of the strip that came
// in from the kept floors; the strip is then drawn as after its floor pass.
// False, with nothing moved, unless the view's rows lie end to end in its
// buffer and the kept floors stand for the floor pass over the whole strip
// and cover every pixel of it (so that what the move leaves in the strip
// never shows).
bool tile_scroll_with_floors(int step_x, int elevation);
void tile_draw_roofs(const Rect* rect, int elevation);
void tile_draw_floor_square(int fid, int x, int y, const Rect* rect);
void tile_draw_roof_square(int fid, int x, int y, const Rect* rect, int light);

// Shows (1) or hides (0) the whole connected roof over a square.
void tile_roof_fill(int column, int row, int elevation, int show);
// 1 when the roof drawn at the screen point is opaque there.
int tile_roof_hit(int x, int y, int elevation);
// The squares whose whole floor art lies inside the rect, at most max.
int tile_squares_in_rect(const Rect* rect, int elevation, int* squares, int max);

// The hex grid overlay of the map editor.
void tile_draw_grid(const Rect* rect, int elevation);
void tile_draw_grid_hex(int tile, int elevation, const Rect* rect);
void tile_redraw_grid_hex(int tile, int elevation);
int tile_toggle_grid();
void tile_grid_on();
void tile_grid_off();
int tile_grid_visible();

// The hexes of the straight line from one hex to another, at most max.
int tile_line_of_hexes(int from, int to, int* out, int max);
// tile_scroll_to flags.
constexpr int kScrollAllOrNothing = 0x1;
constexpr int kScrollRedraw = 0x2;
// Moves the view centre hex by hex toward the tile. 0, or -1.
int tile_scroll_to(int tile, int flags);
