/*
 * Maps between screen pixels, hexes and floor squares, and holds the view that the map is drawn
 * through. tile_set_center picks a reference cell and its screen position; every conversion works
 * relative to it, so tile_init must run first and a change of centre moves all results at once.
 * Columns here count against tile numbers: column 0 is the last hex of a row. Neighbour,
 * direction, distance and line queries build on the same geometry, and refreshes go through a
 * replaceable function that clips to the view, redraws and copies to the screen.
 */
#include "world/tile.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "files/config.h"
#include "game/game.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"

namespace {

constexpr int kCornerMaskRows = 12;
constexpr int kHexImageCount = 3;
constexpr int kHexImageSize = kHexCellWidth * kHexCellHeight;
// How far from the player the view may be centred, in pixels.
constexpr int kPlayerScrollX = 480;
constexpr int kPlayerScrollY = 400;

// The ref fields give the reference hex cell and its screen position, and the square fields do the
// same for floor squares. The column and row limits are exclusive and mean something only once
// limits_set is 1. The square arrays and the buffer come from the caller and are not freed here.
struct TileState {
  int32_t* squares[kElevationCount] = {};
  int squares_across = kSquareGridWidth;
  int squares_down = kSquareGridHeight;
  int hexes_across = kHexGridWidth;
  int hexes_down = kHexGridHeight;
  uint8_t* buffer = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  TileBlitFunc blit = nullptr;
  TileViewShiftFunc shift = nullptr;
  Rect view{0, 0, -1, -1};
  int offsets[2][kRotationCount] = {};

  int center = -1;
  int ref_column = 0;
  int ref_row = 0;
  int ref_x = 0;
  int ref_y = 0;
  int square_column = 0;
  int square_row = 0;
  int square_x = 0;
  int square_y = 0;

  int min_column = 0;
  int max_column = 0;
  int min_row = 0;
  int max_row = 0;
  int limits_set = 0;

  int refresh = 1;
  int scroll_blocking = 1;
  int scroll_limiting = 1;
  int roofs = 1;
  TileRefreshFunc refresh_fn = tile_refresh_game;

  uint8_t corner_mask[kCornerMaskRows][kHexCellWidth] = {};
  uint8_t hex_images[kHexImageCount][kHexImageSize] = {};
};

TileState g;

int floor_div(int a, int b) {
  int q = a / b;
  // Division in C++ cuts towards zero, but points left of or above the reference need the cell
  // below: -5 / 12 must give -1, which leaves a remainder of 7 instead of -5.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool tile_valid(int tile) { return tile >= 0 && tile < kHexGridSize; }

void build_offsets() {
  const int w = g.hexes_across;
  // Neighbouring columns are staggered, so the number to add depends on whether tile % width is
  // even or odd, while the step on screen is the same. With a width of 200, rotation 1 adds 199 in
  // an even column and -1 in an odd one; both move 32 pixels right.
  const int even[kRotationCount] = {-1, w - 1, w, w + 1, 1, -w};
  const int odd[kRotationCount] = {-w - 1, -1, w, 1, -w + 1, -w};
  for (int d = 0; d < kRotationCount; ++d) {
    g.offsets[0][d] = even[d];
    g.offsets[1][d] = odd[d];
  }
}

void build_corner_mask() {
  memset(g.corner_mask, 0, sizeof(g.corner_mask));
  // Only the top four rows of a cell share their corners with other hexes: 1 marks the upper left
  // corner and 2 the upper right. In row 0 x below 16 gives 1 and x above 16 gives 2; in row 3
  // only x below 4 and above 28 are marked.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < kHexCellWidth; ++x) {
      if (x < 16 - 4 * y) {
        g.corner_mask[y][x] = 1;
      } else if (x > 16 + 4 * y) {
        g.corner_mask[y][x] = 2;
      }
    }
  }
}

void draw_hexagon(uint8_t* image, int color) {
  static const int corners[6][2] = {{16, 0}, {31, 4}, {31, 12}, {16, 15}, {0, 12}, {0, 4}};
  for (int i = 0; i < 6; ++i) {
    const int* a = corners[i];
    // The remainder joins the last corner back to the first and closes the outline.
    const int* b = corners[(i + 1) % 6];
    draw_line(image, kHexCellWidth, a[0], a[1], b[0], b[1], color);
  }
}

void build_hex_images() {
  const int colors[kHexImageCount] = {color_table[color_rgb555(4, 4, 4)],
                                      color_table[color_rgb555(0, 0, 31)],
                                      color_table[color_rgb555(31, 0, 0)]};
  for (int n = 0; n < kHexImageCount; ++n) {
    memset(g.hex_images[n], 0, kHexImageSize);
    draw_hexagon(g.hex_images[n], colors[n]);
  }
  // The third image is filled row by row between the outermost pixels of its outline. The row is
  // scanned to its end before it is drawn on, so the fill can't disturb the search.
  uint8_t* filled = g.hex_images[2];
  for (int y = 0; y < kHexCellHeight; ++y) {
    uint8_t* row = filled + y * kHexCellWidth;
    int first = -1;
    int last = -1;
    for (int x = 0; x < kHexCellWidth; ++x) {
      if (row[x] != 0) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first >= 0) draw_line(filled, kHexCellWidth, first, y, last, y, colors[2]);
  }
}

// The screen position of a hex's cell, for any tile number in range.
// The screen position of the cell at a column and row, on the grid or off.
void cell_position_at(int c, int r, int* x, int* y) {
  // Two columns move a cell 48 right and 12 up; a row moves it 16 right and 12 down. The division
  // cuts towards zero, and the odd branch adds the last single column. Three columns below the
  // reference, d is -1 and gives (-48, +12), then (-16, +12) more, so (-64, +24) in all. This
  // needs an even ref_column, which tile_set_center sees to.
  const int d = (c - g.ref_column) / 2;
  int sx = g.ref_x + 48 * d;
  int sy = g.ref_y - 12 * d;
  if (c & 1) {
    if (c > g.ref_column) {
      sx += 32;
    } else {
      sx -= 16;
      sy += 12;
    }
  }
  sx += 16 * (r - g.ref_row);
  sy += 12 * (r - g.ref_row);
  *x = sx;
  *y = sy;
}

void cell_position(int tile, int* x, int* y) {
  cell_position_at(g.hexes_across - 1 - tile % g.hexes_across, tile / g.hexes_across, x, y);
}

int direction_between(int xa, int ya, int xb, int yb) {
  const int dx = xb - xa;
  const int dy = yb - ya;
  // Straight up is rotation 0 and straight down is 2; two equal points give 2 as well.
  if (dx == 0) return dy < 0 ? 0 : 2;
  const int angle = static_cast<int>(std::atan2(-dy, dx) * 180.0 * (1.0 / std::numbers::pi));
  // Turns the angle into a bearing clockwise from straight up, and each rotation covers 60
  // degrees. A target straight right has angle 0, bearing 90 and so rotation 1; one at (16, 12)
  // has angle -36, bearing 126 and rotation 2.
  int bearing = 90 - angle;
  if (bearing < 0) bearing += 360;
  const int dir = bearing / 60;
  return dir > 5 ? 5 : dir;
}

}  // namespace

int tile_init(int32_t** squares, int squares_across, int squares_down, int hexes_across,
              int hexes_down, uint8_t* buffer, int width, int height, int pitch,
              TileBlitFunc blit) {
  for (int e = 0; e < kElevationCount; ++e)
    g.squares[e] = squares != nullptr ? squares[e] : nullptr;
  g.squares_across = squares_across;
  g.squares_down = squares_down;
  g.hexes_across = hexes_across;
  g.hexes_down = hexes_down;
  g.buffer = buffer;
  g.width = width;
  g.height = height;
  g.pitch = pitch;
  g.blit = blit;
  g.shift = nullptr;
  g.view = Rect{0, 0, width - 1, height - 1};
  // Limits left from an earlier set-up would still bind the call to tile_set_center below, since
  // its ignore flag doesn't lift them.
  g.limits_set = 0;
  build_offsets();
  build_corner_mask();
  build_hex_images();
  // The centre must be set before the scroll limits, which are measured from the reference cell.
  tile_set_center(hexes_across / 2 + hexes_across * (hexes_down / 2), kTileCenterIgnoreLimits);
  tile_set_scroll_limits(width, height, hexes_across, hexes_down);
  g.refresh_fn = tile_refresh_game;
  char* executable = nullptr;
  if (config_get_string(&game_config, "system", "executable", &executable) == 1 &&
      executable != nullptr && strcasecmp(executable, "mapper") == 0) {
    g.refresh_fn = tile_refresh_mapper;
  }
  return 0;
}

void tile_reset() {}

void tile_set_scroll_limits(int width, int height, int hexes_across, int hexes_down) {
  // Probes two points outside the left side of the view, above and below it, to see how many
  // columns and rows the view reaches from the grid's middle. If either point is off the grid, the
  // limits stay as they were.
  const int t1 = tile_from_screen(-320, -240, 0);
  const int t2 = tile_from_screen(-320, height + 240, 0);
  if (t1 < 0 || t2 < 0) return;
  g.min_column = std::abs((hexes_across - 1 - t2 % hexes_across) - g.ref_column) + 6;
  g.min_row = std::abs(g.ref_row - t1 / hexes_across) + 7;
  g.max_column = hexes_across - g.min_column - 1;
  g.max_row = hexes_down - g.min_row - 1;
  // Both limits end up odd. On a grid 200 wide a first min_column of 44 gives max_column 155, then
  // becomes 45 itself; as the limits are exclusive, columns 46 to 154 may be the centre.
  if ((g.min_column & 1) == 0) ++g.min_column;
  if ((g.max_column & 1) == 0) --g.max_column;
  g.limits_set = 1;
  (void)width;
}

void tile_enable_refresh() { g.refresh = 1; }
void tile_disable_refresh() { g.refresh = 0; }
int tile_refresh_enabled() { return g.refresh; }
void tile_enable_scroll_blocking() { g.scroll_blocking = 1; }
void tile_disable_scroll_blocking() { g.scroll_blocking = 0; }
int tile_scroll_blocking_enabled() { return g.scroll_blocking; }
void tile_enable_scroll_limiting() { g.scroll_limiting = 1; }
void tile_disable_scroll_limiting() { g.scroll_limiting = 0; }
int tile_scroll_limiting_enabled() { return g.scroll_limiting; }

void tile_toggle_roofs(int redraw) {
  // Relies on the flag being exactly 0 or 1.
  g.roofs = 1 - g.roofs;
  if (redraw != 0) tile_refresh_display();
}

int tile_roofs_visible() { return g.roofs; }

void tile_refresh_rect(Rect* rect, int elevation) {
  // Changes on another elevation aren't visible, so they are dropped here and callers needn't
  // check.
  if (g.refresh == 0 || rect == nullptr || elevation != map_elevation) return;
  g.refresh_fn(rect, elevation);
}

void tile_refresh_display() {
  if (g.refresh == 0) return;
  // A copy, so that a refresh function that alters its rectangle can't change the view itself.
  Rect whole = g.view;
  g.refresh_fn(&whole, map_elevation);
}

// The floors, the grid overlay, the objects, the roofs and the overlays, then
// the clipped area reaches the screen.
void tile_refresh_game(Rect* rect, int elevation) {
  Rect clipped;
  if (rect_intersect(rect, &g.view, &clipped) == -1) return;
  (void)elevation;  // tile_refresh_rect lets only the current elevation through
  map_redraw_game(&clipped);
  if (g.blit != nullptr) g.blit(&clipped);
}

void tile_refresh_mapper(Rect* rect, int elevation) {
  Rect clipped;
  if (rect_intersect(rect, &g.view, &clipped) == -1) return;
  if (g.buffer != nullptr) {
    for (int y = clipped.uly; y <= clipped.lry; ++y) {
      // Clears the area before the redraw, so that places where nothing is drawn don't keep old
      // pixels. The corners are inclusive, hence the + 1.
      memset(g.buffer + y * g.pitch + clipped.ulx, 0, clipped.lrx - clipped.ulx + 1);
    }
  }
  tile_refresh_game(&clipped, elevation);
}

TileRefreshFunc tile_refresh_function() { return g.refresh_fn; }

int tile_set_center(int tile, int flags) {
  if (!tile_valid(tile)) return -1;
  // The flag skips the distance to the player and the scroll blockers, but not the column and row
  // limits further down.
  const bool checks = (flags & kTileCenterIgnoreLimits) == 0;
  if (checks && g.scroll_limiting != 0 && obj_dude != nullptr && tile_valid(obj_dude->tile)) {
    int tx, ty, px, py;
    cell_position(tile, &tx, &ty);
    cell_position(obj_dude->tile, &px, &py);
    const int dx = std::abs(px - tx);
    const int dy = std::abs(py - ty);
    // Refuses a centre only if it is too far from the player and also farther on some axis than
    // the present reference, so a view that is already too far away can still move back. At 500
    // pixels across, with the rows no farther than now, a view now at 520 may move and one at 490
    // may not.
    if ((dx > std::abs(px - g.ref_x) || dy > std::abs(py - g.ref_y)) &&
        (dx >= kPlayerScrollX || dy >= kPlayerScrollY)) {
      return -1;
    }
  }
  // A result of 0 from obj_scroll_blocked means that the hex may not become the centre.
  if (checks && g.scroll_blocking != 0 && obj_scroll_blocked(tile, map_elevation) == 0) return -1;
  const int column = g.hexes_across - 1 - tile % g.hexes_across;
  const int row = tile / g.hexes_across;
  if (g.limits_set != 0 &&
      (column <= g.min_column || column >= g.max_column || row <= g.min_row || row >= g.max_row)) {
    return -1;
  }
  // Nothing is changed before this point, so a refused centre leaves the view as it was.
  g.ref_row = row;
  g.ref_column = column;
  g.ref_x = (g.width - kHexCellWidth) / 2;
  g.ref_y = (g.height - kHexCellHeight) / 2;
  // Keeps ref_column even, as the conversions need. The reference moves one column down and 32
  // pixels left, which leaves the centre hex itself at the same place on screen.
  if (column & 1) {
    g.ref_column -= 1;
    g.ref_x -= 32;
  }
  // A square covers two columns and two rows of hexes. On an odd row the reference square starts
  // one hex row earlier, which is 16 pixels left and 12 up.
  g.square_column = g.ref_column / 2;
  g.square_row = g.ref_row / 2;
  g.square_x = g.ref_x - 16;
  g.square_y = g.ref_y - 2;
  if (g.ref_row & 1) {
    g.square_x -= 16;
    g.square_y -= 12;
  }
  g.center = tile;
  if ((flags & kTileCenterRedraw) != 0 && g.refresh != 0) tile_refresh_display();
  return 0;
}

int tile_center() { return g.center; }

int tile_to_screen(int tile, int* x, int* y, int elevation) {
  (void)elevation;
  // On a bad tile number x and y are left untouched, so callers that ignore the result set them
  // beforehand.
  if (!tile_valid(tile)) return -1;
  cell_position(tile, x, y);
  return 0;
}

namespace {

// The hex under a point whose row offset from the reference is rr, with
// dx and dy already taken relative to that row.
inline void cell_at(int dx, int dy, int rr, int* out_row, int* out_column) {
  // Moving 64 pixels right along a row of cells means two columns and one row more. For dx -10, p
  // is -1 and dx becomes 54, then the upper half takes one column back and leaves 22.
  const int p = floor_div(dx, 64);
  dx -= 64 * p;
  int row = g.ref_row + rr + p;
  int column = g.ref_column + 2 * p;
  if (dx >= 32) {
    ++column;
    dx -= 32;
  }
  // The mask is indexed directly, so dy must be 0 to 11 and dx 0 to 31 here; the floor divisions
  // guarantee both.
  switch (g.corner_mask[dy][dx]) {
    case 1:
      // The upper left corner belongs to the hex one row up.
      --row;
      break;
    case 2:
      ++column;
      // The hex at the upper right is one column on, and an odd column lies lower on screen in the
      // same row, so the row goes back by one as well.
      if (column & 1) --row;
      break;
    default:
      break;
  }
  *out_row = row;
  *out_column = column;
}

inline int hex_at(int dx, int dy, int rr) {
  int row, column;
  cell_at(dx, dy, rr, &row, &column);
  const int tile_column = g.hexes_across - 1 - column;
  // Column and row are checked apart, because a column past either end would otherwise give the
  // number of a hex in another row.
  if (tile_column < 0 || tile_column >= g.hexes_across || row < 0 || row >= g.hexes_down) return -1;
  return row * g.hexes_across + tile_column;
}

}  // namespace

int tile_from_screen(int x, int y, int elevation) {
  (void)elevation;
  int dx = x - g.ref_x;
  int dy = y - g.ref_y;
  const int rr = floor_div(dy, 12);
  // Each row is shifted 16 pixels right of the one above, which is taken out of dx. Five pixels
  // above the reference, rr is -1, dy becomes 7 and dx grows by 16.
  return hex_at(dx - 16 * rr, dy - 12 * rr, rr);
}

void tile_cell_at_screen(int x, int y, int* cell_x, int* cell_y) {
  const int dx = x - g.ref_x;
  const int dy = y - g.ref_y;
  const int rr = floor_div(dy, 12);
  int row, column;
  cell_at(dx - 16 * rr, dy - 12 * rr, rr, &row, &column);
  // Goes from column and row straight to the screen without a tile number, so it also works for
  // points off the grid.
  cell_position_at(column, row, cell_x, cell_y);
}

void tile_from_screen_row(int x, int y, int step, int count, int* out) {
  const int dy = y - g.ref_y;
  const int rr = floor_div(dy, 12);
  const int dx = x - g.ref_x - 16 * rr;
  // Other steps land on a different place inside each cell, so every point needs its own look at
  // the corner mask.
  if (step % kHexCellWidth != 0) {
    for (int i = 0; i < count; ++i) out[i] = hex_at(dx + i * step, dy - 12 * rr, rr);
    return;
  }
  // Steps of whole cells keep the place inside the cell, and so the
  // corner: only the cell changes from point to point.
  const int corner =
      g.corner_mask[dy - 12 * rr][((dx % kHexCellWidth) + kHexCellWidth) % kHexCellWidth];
  for (int i = 0; i < count; ++i) {
    const int px = dx + i * step;
    const int p = px >> 6;  // floor_div(px, 64)
    int row = g.ref_row + rr + p;
    // Bit 5 tells which half of the 64-pixel pair the point is in. The shifts round down for
    // negative values too: px -10 gives p -1 and bit 1, the same cell that cell_at finds.
    int column = g.ref_column + 2 * p + ((px >> 5) & 1);
    if (corner == 1) {
      --row;
    } else if (corner == 2) {
      ++column;
      if (column & 1) --row;
    }
    const int tile_column = g.hexes_across - 1 - column;
    out[i] = tile_column < 0 || tile_column >= g.hexes_across || row < 0 || row >= g.hexes_down
                 ? -1
                 : row * g.hexes_across + tile_column;
  }
}

int tile_neighbor(int tile, int rotation) {
  if (!tile_valid(tile) || rotation < 0 || rotation >= kRotationCount) return -1;
  const int next = tile + g.offsets[(tile % g.hexes_across) & 1][rotation];
  return tile_valid(next) ? next : -1;
}

void tile_neighbor_all(int tile, int out[kRotationCount]) {
  if (!tile_valid(tile)) {
    for (int d = 0; d < kRotationCount; ++d) out[d] = -1;
    return;
  }
  const int* offsets = g.offsets[(tile % g.hexes_across) & 1];
  for (int d = 0; d < kRotationCount; ++d) {
    const int next = tile + offsets[d];
    out[d] = tile_valid(next) ? next : -1;
  }
}

int tile_direction(int a, int b) {
  // Numbers off the grid give 0, which is also a real rotation, so callers can't tell the two
  // apart by the result.
  if (!tile_valid(a) || !tile_valid(b)) return 0;
  int xa, ya, xb, yb;
  cell_position(a, &xa, &ya);
  cell_position(b, &xb, &yb);
  return direction_between(xa, ya, xb, yb);
}

namespace {

// The number of steps between two hexes of the lattice. Columns of one
// parity lie half a hex below those of the other: in the coordinates
// (column, row - (column + 1) / 2) the six neighbours are the usual ones.
int lattice_steps(int column_a, int row_a, int column_b, int row_b) {
  const int dq = column_b - column_a;
  // Taking out the stagger makes all six neighbours one step away. From column 2, row 5 to column
  // 5, row 5, dq is 3 and dr is 2 - 4 = -2, so (3 + 2 + 1) / 2 = 3 steps.
  const int dr = (row_b - (column_b + 1) / 2) - (row_a - (column_a + 1) / 2);
  return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

}  // namespace

// Off-grid numbers other than -1 count as none too: stepping from them
// would leave the grid.
int tile_dist(int a, int b) {
  if (!tile_valid(a) || !tile_valid(b)) return kTileDistNone;
  // The walk below, by the screen direction from each hex to b, takes as
  // many steps as the lattice between any two hexes when it stays on the
  // grid, so it never goes further from a than that many rows or columns:
  // where all of those lie on the grid, that count is the answer.
  const int across = g.hexes_across;
  // The shortcut needs an even width, where the parity of tile % width and that of the mirrored
  // column always go together.
  if (across > 0 && across % 2 == 0) {
    const int column_a = a % across;
    const int row_a = a / across;
    const int steps = lattice_steps(column_a, row_a, b % across, b / across);
    // Checks that a margin of that many hexes around a stays on the grid. From column 2, a
    // distance of 3 fails the test and the walk below decides.
    if (column_a >= steps && column_a + steps < across && row_a >= steps &&
        (row_a + steps + 1) * across <= kHexGridSize) {
      return steps;
    }
  }
  int xb, yb;
  cell_position(b, &xb, &yb);
  int steps = 0;
  while (a != b) {
    int xa, ya;
    cell_position(a, &xa, &ya);
    const int next = a + g.offsets[(a % g.hexes_across) & 1][direction_between(xa, ya, xb, yb)];
    // The step count bounds the walk, so one that never reaches b still ends.
    if (!tile_valid(next) || steps > kHexGridSize) return kTileDistNone;
    a = next;
    ++steps;
  }
  return steps;
}

int tile_in_direction(int tile, int rotation, int count) {
  if (!tile_valid(tile) || rotation < 0 || rotation >= kRotationCount) return tile;
  for (int i = 0; i < count; ++i) {
    // Tested before each step, so a hex on the edge is returned as it is, and a step taken from
    // any other hex stays on the grid.
    if (tile_on_edge(tile)) break;
    tile += g.offsets[(tile % g.hexes_across) & 1][rotation];
  }
  return tile;
}

void tile_neighbours(int tile, int out[kRotationCount]) {
  if (!tile_valid(tile) || tile_on_edge(tile)) {
    // Each direction leads back to the hex itself, so the caller always gets numbers it can use if
    // the tile was valid.
    for (int d = 0; d < kRotationCount; ++d) out[d] = tile;
    return;
  }
  const int* offsets = g.offsets[(tile % g.hexes_across) & 1];
  // No range check is needed, since all neighbours of a hex off the edge lie on the grid.
  for (int d = 0; d < kRotationCount; ++d) out[d] = tile + offsets[d];
}

// A line that runs off the grid between edge hexes ends at the last hex on it.
int tile_along_line(int a, int b, int count) {
  if (count <= 0 || a == b || !tile_valid(a) || !tile_valid(b)) return a;
  int point[2];
  int target[2];
  cell_position(a, &point[0], &point[1]);
  cell_position(b, &target[0], &target[1]);
  int twice[2];
  int sign[2];
  for (int i = 0; i < 2; ++i) {
    const int delta = target[i] - point[i];
    // Doubled so that the halves in the error term stay whole numbers.
    twice[i] = 2 * std::abs(delta);
    sign[i] = (delta > 0) - (delta < 0);
  }
  // Cell positions are upper left corners; the line runs from the middle of the cell. The target
  // needs no such shift, as only the difference was used.
  point[0] += kHexCellWidth / 2;
  point[1] += kHexCellHeight / 2;
  // Pixel by pixel along the major axis, the minor one stepping by the error.
  const int major = twice[0] > twice[1] ? 0 : 1;
  const int minor = 1 - major;
  // For a delta of (16, 12) the major axis is x and err starts at 24 - 16 = 8, so y steps at once
  // and err falls to -24, then rises by 24 to 0.
  int err = twice[minor] - twice[major] / 2;
  int previous = a;
  int changes = 0;
  for (;;) {
    const int t = tile_from_screen(point[0], point[1], 0);
    // Two different hexes differ on the major axis, so the point moves one pixel on each turn and
    // in the end leaves the grid, if nothing stops the line sooner.
    if (t == -1) return previous;
    if (t != previous) {
      // Counts hexes entered, not pixels, and doesn't stop at b: the line goes on past it until
      // the count or the edge is reached.
      if (++changes == count || tile_on_edge(t)) return t;
      previous = t;
    }
    if (err >= 0) {
      point[minor] += sign[minor];
      err -= twice[major];
    }
    err += twice[minor];
    point[major] += sign[major];
  }
}

int tile_on_edge(int tile) {
  if (!tile_valid(tile)) return 0;
  const int column = tile % g.hexes_across;
  const int row = tile / g.hexes_across;
  return (column == 0 || column == g.hexes_across - 1 || row == 0 || row == g.hexes_down - 1) ? 1
                                                                                              : 0;
}

int tile_above_column_line(int a, int b) {
  int xa = 0, ya = 0, xb = 0, yb = 0;
  tile_to_screen(a, &xa, &ya, 0);
  tile_to_screen(b, &xb, &yb, 0);
  // On screen a line of columns runs 4 across for each 1 up. The result is 1 for b on that line
  // through a or above it: 12 straight up gives 0 <= 48, while 12 straight down gives 0 <= -48,
  // which is false.
  return static_cast<double>(xb - xa) <= -4.0 * static_cast<double>(yb - ya) ? 1 : 0;
}

int tile_below_row_line(int a, int b) {
  int xa = 0, ya = 0, xb = 0, yb = 0;
  tile_to_screen(a, &xa, &ya, 0);
  tile_to_screen(b, &xb, &yb, 0);
  // A line of rows runs 4 across for each 3 down. The result is 1 for b on it or below: 12
  // straight down gives 0 <= 16.
  return static_cast<double>(xb - xa) <= (4.0 / 3.0) * static_cast<double>(yb - ya) ? 1 : 0;
}

int square_to_screen(int square, int* x, int* y, int elevation) {
  (void)elevation;
  if (square < 0 || square >= kSquareGridSize) return -1;
  // Squares are mirrored like hexes. One column more is 48 right and 12 up, one row more is 32
  // right and 24 down, the same as two hex columns and two hex rows.
  const int b = g.squares_across - 1 - square % g.squares_across - g.square_column;
  const int s = square / g.squares_across - g.square_row;
  *x = g.square_x + 48 * b + 32 * s;
  *y = g.square_y - 12 * b + 24 * s;
  return 0;
}

int roof_to_screen(int square, int* x, int* y, int elevation) {
  if (square_to_screen(square, x, y, elevation) == -1) return -1;
  *y -= kRoofHeight;
  return 0;
}

void screen_to_square_coords(int x, int y, int elevation, int* column, int* row) {
  (void)elevation;
  const int dx = x - g.square_x;
  // The shape of a square begins at its left corner, 12 pixels below its screen position. The two
  // divisions below undo square_to_screen: 3 * dx - 4 * dy leaves 192 for each column and dx + 4 *
  // dy leaves 128 for each row. For (80, 12) they give 192 and 128, so one of each.
  const int dy = y - g.square_y - 12;
  *column = g.squares_across - 1 - (g.square_column + floor_div(3 * dx - 4 * dy, 192));
  *row = g.square_row + floor_div(dx + 4 * dy, 128);
}

void screen_to_roof_coords(int x, int y, int elevation, int* column, int* row) {
  // Roofs are drawn kRoofHeight higher than their floor square, so the point is moved down by as
  // much before the lookup.
  screen_to_square_coords(x, y + kRoofHeight, elevation, column, row);
}

namespace {
int square_or_none(int column, int row) {
  if (column < 0 || column >= g.squares_across || row < 0 || row >= g.squares_down) return -1;
  return row * g.squares_across + column;
}
}  // namespace

int tile_square_from_screen(int x, int y, int elevation) {
  int column, row;
  screen_to_square_coords(x, y, elevation, &column, &row);
  return square_or_none(column, row);
}

int roof_square_from_screen(int x, int y, int elevation) {
  int column, row;
  screen_to_roof_coords(x, y, elevation, &column, &row);
  return square_or_none(column, row);
}

int32_t* tile_squares(int elevation) {
  if (elevation < 0 || elevation >= kElevationCount) return nullptr;
  return g.squares[elevation];
}

uint8_t* tile_view_buffer() { return g.buffer; }

// tile_init clears this function, so it has to be set after it.
void tile_set_view_shift(TileViewShiftFunc shift) { g.shift = shift; }

uint8_t* tile_shift_view_buffer(int bytes) {
  uint8_t* moved = g.shift != nullptr && g.buffer != nullptr ? g.shift(bytes) : nullptr;
  // The old buffer stays in use when the shift fails or no function is set. After a success,
  // pointers taken earlier from tile_view_buffer no longer give the view's start.
  if (moved != nullptr) g.buffer = moved;
  return moved;
}
int tile_view_pitch() { return g.pitch; }
const Rect& tile_view_rect() { return g.view; }

const uint8_t* tile_hex_image(int index) {
  if (index < 0 || index >= kHexImageCount) return nullptr;
  return g.hex_images[index];
}

void tile_scroll_limits(int* min_column, int* max_column, int* min_row, int* max_row, int* set) {
  *min_column = g.min_column;
  *max_column = g.max_column;
  *min_row = g.min_row;
  *max_row = g.max_row;
  *set = g.limits_set;
}
