// The hex and square grids of the map: numbering, the view centre, screen
// and grid conversions, distance, direction and straight lines, the scroll
// limits, and the one entry through which the map view is redrawn.
//
// A hex is row * 200 + column; columns count from the right edge of the map
// (the screen column of a hex is 199 - column). A cell is 32 x 16 pixels;
// one row down moves 16 right and 12 down. Rotations 0..5 name the
// neighbours at (+16, -12), (+32, 0), (+16, +12), (-16, +12), (-32, 0) and
// (-16, -12). Squares (floor and roof art) are row * 100 + column on a
// 100 x 100 grid; square (c, r) covers hex rows 2r, 2r + 1 and columns 2c,
// 2c + 1.
#pragma once

#include <cstdint>

#include "platform/rect.h"

constexpr int kHexGridWidth = 200;
constexpr int kHexGridHeight = 200;
constexpr int kHexGridSize = kHexGridWidth * kHexGridHeight;  // 40000
constexpr int kSquareGridWidth = 100;
constexpr int kSquareGridHeight = 100;
constexpr int kSquareGridSize = kSquareGridWidth * kSquareGridHeight;  // 10000
constexpr int kElevationCount = 3;
constexpr int kRotationCount = 6;
constexpr int kHexCellWidth = 32;
constexpr int kHexCellHeight = 16;
// tile_dist of a tile that is not on the map.
constexpr int kTileDistNone = 9999;
// The pid of a scroll blocker (misc type, line 12).
constexpr int32_t kScrollBlockerPid = 0x500000C;
// Roofs are drawn this many pixels above their square.
constexpr int kRoofHeight = 96;

// tile_set_center flags.
constexpr int kTileCenterRedraw = 0x1;
constexpr int kTileCenterIgnoreLimits = 0x2;  // skips the player-distance and blocker tests

using TileBlitFunc = void (*)(Rect* rect);
using TileRefreshFunc = void (*)(Rect* rect, int elevation);
// How the owner of the view's buffer moves its start by a number of bytes, the pixels moving
// with it as win_shift_buffer has them: the new buffer, or null when it cannot.
using TileViewShiftFunc = uint8_t* (*)(int bytes);

// Start-up: stores the grid and view parameters, builds the neighbour
// offsets, the corner mask and the hex images, centres the view on the
// middle hex and sets the scroll limits. 0.
int tile_init(int32_t** squares, int squares_across, int squares_down, int hexes_across,
              int hexes_down, uint8_t* buffer, int width, int height, int pitch, TileBlitFunc blit);
// A scroll across whose rows move end to end moves the view's buffer through this in place of
// moving its pixels (null, as tile_init leaves it: the pixels move).
void tile_set_view_shift(TileViewShiftFunc shift);
// The view's buffer moved by `bytes` through that function, or null when there is none or it
// cannot.
uint8_t* tile_shift_view_buffer(int bytes);
// Reset and exit: nothing.
void tile_reset();
void tile_set_scroll_limits(int width, int height, int hexes_across, int hexes_down);

void tile_enable_refresh();
void tile_disable_refresh();
int tile_refresh_enabled();
void tile_enable_scroll_blocking();
void tile_disable_scroll_blocking();
int tile_scroll_blocking_enabled();
void tile_enable_scroll_limiting();
void tile_disable_scroll_limiting();
int tile_scroll_limiting_enabled();
void tile_toggle_roofs(int redraw);
int tile_roofs_visible();

// Redraw requests: the only way the map view is redrawn.
void tile_refresh_rect(Rect* rect, int elevation);
void tile_refresh_display();
void tile_refresh_game(Rect* rect, int elevation);
void tile_refresh_mapper(Rect* rect, int elevation);
// The refresh function in use (tile_refresh_game, or tile_refresh_mapper
// for the map editor).
TileRefreshFunc tile_refresh_function();

// The view centre. 0, or -1 (the view stays as it was).
int tile_set_center(int tile, int flags);
int tile_center();

// Top-left corner of the hex's cell; 0, or -1 off the grid.
int tile_to_screen(int tile, int* x, int* y, int elevation);
// The hex under a point, or -1.
int tile_from_screen(int x, int y, int elevation);
// Top-left corner of the cell under a point, on the grid or off it.
void tile_cell_at_screen(int x, int y, int* cell_x, int* cell_y);
// tile_from_screen of count points along a row, (x + i * step, y), into out.
void tile_from_screen_row(int x, int y, int step, int count, int* out);
int tile_dist(int a, int b);
int tile_direction(int a, int b);
int tile_in_direction(int tile, int rotation, int count);
// tile_in_direction(tile, d, 1) for the six directions d at once.
void tile_neighbours(int tile, int out[kRotationCount]);
int tile_along_line(int a, int b, int count);
int tile_on_edge(int tile);
int tile_above_column_line(int a, int b);
int tile_below_row_line(int a, int b);
// The hex one step away in a direction (no edge test), or -1 off the grid.
int tile_neighbor(int tile, int rotation);
// tile_neighbor(tile, d) for the six directions d at once.
void tile_neighbor_all(int tile, int out[kRotationCount]);

int square_to_screen(int square, int* x, int* y, int elevation);
int roof_to_screen(int square, int* x, int* y, int elevation);
void screen_to_square_coords(int x, int y, int elevation, int* column, int* row);
void screen_to_roof_coords(int x, int y, int elevation, int* column, int* row);
int tile_square_from_screen(int x, int y, int elevation);
int roof_square_from_screen(int x, int y, int elevation);

// For the drawing passes: the square words of an elevation (null before
// tile_init), the view's buffer and rectangle, and the three 32 x 16 hex
// images of the grid overlay (pitch 32).
int32_t* tile_squares(int elevation);
uint8_t* tile_view_buffer();
int tile_view_pitch();
const Rect& tile_view_rect();
const uint8_t* tile_hex_image(int index);
// The scroll limits: minimum and maximum screen column and row, and whether
// they are set.
void tile_scroll_limits(int* min_column, int* max_column, int* min_row, int* max_row, int* set);
