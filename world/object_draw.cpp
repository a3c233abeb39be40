/*
 * Draws a map's objects into the tile view, with helpers beside that for object names, violence
 * settings and loading art ahead. obj_render_objects has to run first: it turns the area into a
 * list of occupied hexes, paints flat objects and then upright ones, and gathers the outlined ones
 * in the shared state d. obj_render_overlays then paints those outlines, the texts and the off-map
 * objects on top. Both do nothing until obj_draw_init has filled the weight and blend tables in d.
 * The blit routines work on bare pointers and pitches, leaving clipping to their callers.
 */
#include "world/object_draw.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <vector>

#include "files/config.h"
#include "game/game.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "world/art.h"
#include "world/frm.h"
#include "world/light.h"
#include "world/object.h"
#include "world/object_file.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/text_object.h"
#include "world/tile.h"
#include "world/tile_draw.h"

namespace {

// Pixels added left and right, then above and below, because a frame is larger than its hex and
// may reach into the area from a hex outside it. Art reaching farther than this from its hex would
// be cut off at the edge of a redraw.
constexpr int kMargin[2] = {320, 240};
// Hex rows lie this far apart on screen.
constexpr int kHexRowHeight = 12;
// Blend tables hold one row of 256 background colours for each weight: weight 7 over background 20
// reads entry 7 * 256 + 20 = 1812.
constexpr int kBlendRow = 256;
constexpr int kMaskFull = 128;
constexpr int kDefaultViolence = 3;

struct TintColor {
  int r, g, b;
};
// Channels run from 0 to 31. The entries stand in the order of the kTint indexes, since the same
// number picks the colour here and the blend table in d.
constexpr TintColor kTintColors[kTintCount] = {
    {24, 26, 31}, {9, 31, 31}, {31, 31, 31}, {29, 31, 1}, {31, 0, 0}};

struct DrawState {
  bool ready = false;
  uint8_t weight_a[256] = {};
  uint8_t weight_b[256] = {};
  int blend_colors[kTintCount] = {};
  uint8_t* blends[kTintCount] = {};
  // The drawing windows of the last redraws (a whole view, the strips of a
  // scroll, the areas of moved objects): the hexes holding objects, in depth
  // order, and what each was made from.
  struct Window {
    // -1 marks a window as unmade; obj_draw_init and obj_draw_exit set it back to that.
    int center = -1;
    Rect rect{0, 0, -1, -1};
    Rect view{0, 0, -1, -1};
    // The value of obj_occupied_changes() when the list was made. It follows the occupied bits,
    // not the objects, so a move between two hexes that both stay occupied leaves the window good.
    uint32_t changes = 0;
    std::vector<int> hexes;
  };
  static constexpr int kWindows = 4;
  Window windows[kWindows];
  // Windows are replaced in turn, 0, 1, 2, 3, 0, no matter which was used last.
  int next_window = 0;
  // The first upright object of each hex that has one, with the hex's light.
  struct Upright {
    ObjectListNode* node;
    int light;
  };
  std::vector<Upright> upright;
  // Bare pointers, filled by obj_render_objects and read by obj_render_overlays, so no object may
  // be freed between the two calls.
  Object* outlined[kOutlineListMax] = {};
  int outline_count = 0;
};
DrawState d;

// One level is 512 units of light, so light 1300, unless clamped, gives level 2. Clamping comes
// first to keep the level inside a row of intensity_table.
int level(int light) { return std::clamp(light, 0, kLightMax) >> 9; }
uint8_t lit(uint8_t s, int light_level) { return intensity_table[(s << 8) | light_level]; }

// The lit colour of every palette index at one light level (cycled colours
// kept), made on first use and again after the colour tables change.
constexpr int kLightLevels = (kLightMax >> 9) + 1;
struct LitRows {
  uint32_t version[kLightLevels] = {};
  alignas(64) uint8_t rows[kLightLevels][256] = {};
};
LitRows lit_rows;

// The pointer stays good but the row behind it is rewritten after the colour tables change, so
// fetch it again for each blit instead of keeping it.
const uint8_t* lit_row_of(int light_level) {
  const uint32_t version = color_tables_version();
  uint8_t* row = lit_rows.rows[light_level];
  if (lit_rows.version[light_level] != version) {
    for (int s = 0; s < 256; ++s) {
      row[s] = s >= kFirstCycledColor ? static_cast<uint8_t>(s)
                                      : lit(static_cast<uint8_t>(s), light_level);
    }
    lit_rows.version[light_level] = version;
  }
  return row;
}

bool is_map_object(const Object* o) { return o->tile != -1; }

// Where an object's frame lies on screen; stores the top-left as the
// object's sx, sy for objects on the map.
bool place_sized(Object* o, Art* art, int w, int h, int rotation, Rect* out);

bool place(Object* o, Art* art, int frame, int rotation, Rect* out) {
  int w, h;
  if (art_frame_width_height(art, frame, rotation, &w, &h) == -1) return false;
  return place_sized(o, art, w, h, rotation, out);
}

// The same for a frame of w x h.
bool place_sized(Object* o, Art* art, int w, int h, int rotation, Rect* out) {
  // Off the map the stored sx, sy are the position itself and stay as they are; on the map they
  // are a result, worked out afresh from the tile.
  int left = o->sx;
  int top = o->sy;
  if (is_map_object(o)) {
    int x, y;
    if (tile_to_screen(o->tile, &x, &y, o->elevation) == -1) return false;
    int shift_x = 0, shift_y = 0;
    art_direction_shift(art, rotation, &shift_x, &shift_y);
    // The anchor is the hex centre moved by the art's shift for this rotation and the object's own
    // offset. The frame is centred on it with its bottom row on it: cx 100, cy 50 and a 5 x 10
    // frame give left 98 and top 41, so the rect is 98..102 by 41..50.
    const int cx = x + kHexCellWidth / 2 + shift_x + o->x;
    const int cy = y + kHexCellHeight / 2 + shift_y + o->y;
    left = cx - w / 2;
    top = cy - h + 1;
    o->sx = left;
    o->sy = top;
  }
  *out = Rect{left, top, left + w - 1, top + h - 1};
  return true;
}

bool same_rect(const Rect& a, const Rect& b) {
  return a.ulx == b.ulx && a.uly == b.uly && a.lrx == b.lrx && a.lry == b.lry;
}

// The drawing window of a rect: every hex whose centre lies on the lattice
// of hex centres over the area grown by the margins, starting at the centre
// of the cell at its top-left corner. Only the hexes holding objects are
// kept, sorted by number, which is depth order (top row first, right to
// left). Made again when the rect, the view's centre or size, or the set of
// hexes holding objects changes.
const std::vector<int>& build_window(const Rect& rect) {
  const Rect& view = tile_view_rect();
  const uint32_t changes = obj_occupied_changes();
  for (const DrawState::Window& w : d.windows) {
    if (w.center == tile_center() && same_rect(w.rect, rect) && same_rect(w.view, view) &&
        w.changes == changes) {
      return w.hexes;
    }
  }
  DrawState::Window& w = d.windows[d.next_window];
  d.next_window = (d.next_window + 1) % DrawState::kWindows;
  // The key is stored before the hexes are found, so the early returns below leave an empty window
  // that the next call can find again.
  w.center = tile_center();
  w.rect = rect;
  w.view = view;
  w.changes = changes;
  w.hexes.clear();
  int cx, cy;
  tile_cell_at_screen(rect.ulx - kMargin[0], rect.uly - kMargin[1], &cx, &cy);
  cx += kHexCellWidth / 2;
  cy += kHexCellHeight / 2;
  const int columns = (rect.lrx - rect.ulx + 2 * kMargin[0] + 1) / kHexCellWidth + 1;
  // Both ends count: an area 480 pixels high gives (479 + 480 + 1) / 12 + 1 = 81 rows, which span
  // 80 * 12 = 960 pixels.
  const int rows = (rect.lry - rect.uly + 2 * kMargin[1] + 1) / kHexRowHeight + 1;
  // Odd rows of the lattice lie half a cell to one side.
  const int shift = rect.ulx - kMargin[0] < cx ? -kHexCellWidth / 2 : kHexCellWidth / 2;
  const int width = kHexCellWidth * (columns - 1);
  const int height = kHexRowHeight * (rows - 1);
  // x + 4y grows by 64 a hex row (and by 0 or 32 a column): the rows that
  // can reach the lattice, one more each way.
  const int center = tile_center();
  int center_x, center_y;
  if (tile_to_screen(center, &center_x, &center_y, 0) == -1) return w.hexes;
  center_x += kHexCellWidth / 2;
  center_y += kHexCellHeight / 2;
  const int across = kHexGridWidth;
  // Rounds down for negative q too, where plain division would round towards zero and put q = -1
  // into the centre's own row. Here -1 and -64 both give -1, and -65 gives -2.
  auto row_of = [&](int x, int y) {
    const int q = x + 4 * y - (center_x + 4 * center_y);
    return center / across + (q >= 0 ? q / 64 : -((63 - q) / 64));
  };
  // x + 4y is smallest at the lattice's top-left corner and largest at its bottom-right, so these
  // two points bound the rows. The min and max with shift take in odd rows that stick out to the
  // left or right.
  const int first_row = std::max(0, row_of(cx + std::min(0, shift), cy) - 1);
  const int last_row =
      std::min(kHexGridHeight - 1, row_of(cx + width + std::max(0, shift), cy + height) + 1);
  if (first_row > last_row) return w.hexes;
  const int first = first_row * across;
  const int end = (last_row + 1) * across;
  const uint64_t* occupied = obj_occupied_hexes();
  // Words are read in rising order and bits lowest first, so the hexes come out sorted without a
  // sort. Bit 5 of word 3 is tile 3 * 64 + 5 = 197, and bits &= bits - 1 then clears it.
  for (int word = first >> 6; word <= (end - 1) >> 6; ++word) {
    for (uint64_t bits = occupied[size_t(word)]; bits != 0; bits &= bits - 1) {
      const int t = word * 64 + std::countr_zero(bits);
      // The first and last words may also hold bits of hexes outside the row range.
      if (t < first || t >= end) continue;
      int x, y;
      tile_to_screen(t, &x, &y, 0);
      const int dy = y + kHexCellHeight / 2 - cy;
      if (dy < 0 || dy > height) continue;
      // dy / kHexRowHeight is the row within the lattice; dy = 36 is row 3, an odd one, so its
      // sideways shift is taken off before the width is tested.
      const int dx = x + kHexCellWidth / 2 - cx - ((dy / kHexRowHeight) & 1 ? shift : 0);
      if (dx < 0 || dx > width) continue;
      w.hexes.push_back(t);
    }
  }
  return w.hexes;
}

// The brighter of ambient and hex light counts, they are not added: ambient 20000 over a grid
// value of 5000 stays 20000.
int hex_light(const int* grid, int tile, int ambient) {
  return grid == nullptr ? ambient : std::max(ambient, std::min(grid[tile], kLightMax));
}

// Outlines wait until the objects are drawn, so that later objects do not cover them. An object is
// gathered even if its frame lies outside the area, as obj_render_outline clips for itself. Once
// the list is full, further objects go without an outline.
void collect_outline(Object* o) {
  if ((o->outline & kOutlineColorMask) == 0 || (o->outline & kOutlineDisabled) != 0) return;
  if (d.outline_count < kOutlineListMax) d.outlined[d.outline_count++] = o;
}

// The tint of each translucency flag (one flag alone; anything else is lit).
struct Translucency {
  int32_t flag;
  int tint;
  bool weight_a;
  bool full_light;
};
constexpr Translucency kTranslucencies[] = {
    {kObjectTransWall, kTintWall, false, true},    {kObjectTransGlass, kTintGlass, true, false},
    {kObjectTransSteam, kTintSteam, false, false}, {kObjectTransEnergy, kTintEnergy, false, false},
    {kObjectTransRed, kTintRed, false, false},
};

// The flags must already be masked with kObjectTransMask, because the comparison is exact. Red and
// wall together, 0x14000, match no entry and give null, as does having no flag set.
const Translucency* translucency(int32_t flags) {
  for (const Translucency& t : kTranslucencies) {
    if (t.flag == flags) return &t;
  }
  return nullptr;
}

// Whether a wall or scenery object stands in front of the player.
bool hides_player(const Object* o) {
  if (obj_dude == nullptr || obj_dude->tile == -1) return false;
  Proto* proto = nullptr;
  if (proto_ptr(o->pid, &proto) == -1 || proto == nullptr) return false;
  const uint32_t ext = static_cast<uint32_t>(proto_extended_flags(proto));
  const int p = obj_dude->tile;
  const int t = o->tile;
  const bool wall_end = (o->flags & kObjectWallTransEnd) != 0;
  if ((ext & 0x8000000u) != 0 || (ext & 0x80000000u) != 0) {
    return tile_above_column_line(t, p) != 0 && !(tile_below_row_line(t, p) != 0 && wall_end);
  }
  if ((ext & 0x10000000u) != 0) {
    return tile_above_column_line(t, p) != 0 || tile_below_row_line(p, t) != 0;
  }
  if ((ext & 0x20000000u) != 0) {
    return tile_above_column_line(t, p) != 0 && tile_below_row_line(p, t) != 0;
  }
  return tile_below_row_line(p, t) != 0 && !(tile_above_column_line(p, t) != 0 && wall_end);
}

// x and y are screen positions and must lie inside the frame. With a frame at 98, 41 and pitch 5,
// position 100, 43 is offset 2 * 5 + 2 = 12.
const uint8_t* at(const uint8_t* pixels, int pitch, const Rect& frame, int x, int y) {
  return pixels + (y - frame.uly) * pitch + (x - frame.ulx);
}

uint8_t* view_at(int x, int y) { return tile_view_buffer() + y * tile_view_pitch() + x; }

}  // namespace

int obj_draw_init() {
  // Starting at 1 leaves index 0, the transparent one, with weight 0 in both tables.
  for (int i = 1; i < 256; ++i) {
    const int c = color_to_rgb555(i);
    const int r = (c >> 10) & 31, g = (c >> 5) & 31, b = c & 31;
    // The factors add up to 10 in both sums, so white, with 31 in each channel, gives 310 / 40 =
    // 7, the highest weight. Pure red gives 31 / 40 = 0 in weight_a but 93 / 40 = 2 in weight_b.
    d.weight_a[i] = static_cast<uint8_t>((r + 5 * g + 4 * b) / 40);
    d.weight_b[i] = static_cast<uint8_t>((3 * r + 6 * g + b) / 40);
  }
  for (int i = 0; i < kTintCount; ++i) {
    d.blend_colors[i] =
        color_table[color_rgb555(kTintColors[i].r, kTintColors[i].g, kTintColors[i].b)];
    d.blends[i] = color_get_blend_table(d.blend_colors[i]);
    if (d.blends[i] == nullptr) return -1;
  }
  for (DrawState::Window& w : d.windows) w.center = -1;
  d.ready = true;
  return 0;
}

// Blend tables are given back by the palette index they were got with, which is why blend_colors
// is kept. Clearing ready at the end makes a second call do nothing.
void obj_draw_exit() {
  if (!d.ready) return;
  for (int i = 0; i < kTintCount; ++i) {
    if (d.blends[i] != nullptr) color_free_blend_table(d.blend_colors[i]);
    d.blends[i] = nullptr;
  }
  for (DrawState::Window& w : d.windows) {
    w.hexes.clear();
    w.center = -1;
  }
  d.ready = false;
}

const uint8_t* obj_tint_blend(int tint) { return d.blends[tint]; }
const uint8_t* obj_tint_weight_a() { return d.weight_a; }
const uint8_t* obj_tint_weight_b() { return d.weight_b; }

// Pixel routines ---------------------------------------------------------------------

const uint8_t* obj_lit_row(int light) { return lit_row_of(level(light)); }

void obj_blit_lit(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                  int dst_pitch, int light) {
  const int l = level(light);
  // The row holds for each index what the loop below works out, kept cycled colours included, so a
  // change to that rule has to be made in both places.
  if (grbuf_vector_level() != kVectorPlain) {
    table_trans_buf_to_buf(src, width, height, src_pitch, dst, dst_pitch, lit_row_of(l));
    return;
  }
  for (int y = 0; y < height; ++y, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < width; ++x) {
      const uint8_t s = src[x];
      if (s == 0) continue;
      dst[x] = s >= kFirstCycledColor ? s : lit(s, l);
    }
  }
}

void lit_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                          int x, int y, int dst_pitch, int light) {
  // y is widened before the multiplication, so the offset is not worked out in 32 bits on a 64-bit
  // build.
  obj_blit_lit(src, width, height, src_pitch, dst + ptrdiff_t(y) * dst_pitch + x, dst_pitch, light);
}

// Mixes first and lights the result, so the light also acts on the background showing through, and
// cycled colours are not spared. A visible pixel of weight 0 still passes through row 0 and the
// light.
void obj_blit_tinted(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                     int dst_pitch, int light, const uint8_t* blend, const uint8_t* weight) {
  const int l = level(light);
  for (int y = 0; y < height; ++y, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < width; ++x) {
      const uint8_t s = src[x];
      if (s == 0) continue;
      dst[x] = lit(blend[weight[s] * kBlendRow + dst[x]], l);
    }
  }
}

// Mask weight 0 is a special case that draws the object solid. Above 0, small weights let the most
// background through: at 32 the object is taken at level 32 and the background at 128 - 32 = 96
// before the two are added; at 128 the background is down to level 0.
void obj_blit_see_through(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                          int dst_pitch, int light, const uint8_t* mask, int mask_pitch) {
  const int l = level(light);
  for (int y = 0; y < height; ++y, src += src_pitch, dst += dst_pitch, mask += mask_pitch) {
    for (int x = 0; x < width; ++x) {
      const uint8_t s = src[x];
      if (s == 0) continue;
      const uint8_t c = lit(s, l);
      // A mask weight above full would read outside the intensity levels.
      const int m = std::min<int>(mask[x], kMaskFull);
      dst[x] = m == 0 ? c : mix_add_table[(lit(c, m) << 8) | lit(dst[x], kMaskFull - m)];
    }
  }
}

// Applies no light. Pixels are skipped by weight and not by colour, so a visible source pixel too
// dark to reach weight 1 leaves the background as it is.
void obj_blit_blend(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                    int dst_pitch, const uint8_t* blend, const uint8_t* weight) {
  for (int y = 0; y < height; ++y, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < width; ++x) {
      const int w = weight[src[x]];
      if (w != 0) dst[x] = blend[w * kBlendRow + dst[x]];
    }
  }
}

// Rows are counted from the top of the block handed in, not of the screen: row 0 takes columns 0,
// 2, 4 and row 1 takes 1, 3, 5. Moving the block's start by one pixel therefore moves the pattern
// with it.
void obj_blit_checker(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                      int dst_pitch) {
  for (int y = 0; y < height; ++y, src += src_pitch, dst += dst_pitch) {
    for (int x = (y & 1); x < width; x += 2) {
      if (src[x] != 0) dst[x] = src[x];
    }
  }
}

void obj_draw_lit_part(const uint8_t* pixels, int pitch, const Rect& frame, const Rect& clip,
                       int light) {
  // obj_draw_see_through counts on this for strips that have no width or height.
  if (clip.lrx < clip.ulx || clip.lry < clip.uly) return;
  obj_blit_lit(at(pixels, pitch, frame, clip.ulx, clip.uly), clip.lrx - clip.ulx + 1,
               clip.lry - clip.uly + 1, pitch, view_at(clip.ulx, clip.uly), tile_view_pitch(),
               light);
}

// Placing the first frame also stores sx, sy in obj_see_through when it stands on the map. The
// area is written only when the result is true.
bool obj_see_through_area(Rect* area) {
  if (obj_see_through == nullptr) return false;
  CacheEntry* handle;
  Art* art = art_lock(obj_see_through->fid, &handle);
  if (art == nullptr) return false;
  const bool placed =
      art_frame_data(art, 0, 0) != nullptr && place(obj_see_through, art, 0, 0, area);
  art_unlock(handle);
  return placed;
}

bool obj_draw_see_through(const uint8_t* pixels, int pitch, const Rect& frame, const Rect& clip,
                          int light) {
  if (obj_see_through == nullptr) return false;
  CacheEntry* handle;
  Art* art = art_lock(obj_see_through->fid, &handle);
  if (art == nullptr) return false;
  Rect mask_rect, overlap;
  const uint8_t* mask = art_frame_data(art, 0, 0);
  // False comes back before a pixel is drawn, so the caller can still draw the object another way.
  if (mask == nullptr || !place(obj_see_through, art, 0, 0, &mask_rect) ||
      rect_intersect(&mask_rect, &clip, &overlap) == -1) {
    art_unlock(handle);
    return false;
  }
  const int mask_pitch = mask_rect.lrx - mask_rect.ulx + 1;
  // Four plain strips surround the masked part, so no pixel is drawn twice. With clip 0..99 both
  // ways and overlap 20..59 by 30..69, the top strip is rows 0..29, the left columns 0..19 and the
  // right columns 60..99 of rows 30..69, and the bottom rows 70..99.
  obj_draw_lit_part(pixels, pitch, frame, Rect{clip.ulx, clip.uly, clip.lrx, overlap.uly - 1},
                    light);
  obj_draw_lit_part(pixels, pitch, frame, Rect{clip.ulx, overlap.uly, overlap.ulx - 1, overlap.lry},
                    light);
  obj_draw_lit_part(pixels, pitch, frame, Rect{overlap.lrx + 1, overlap.uly, clip.lrx, overlap.lry},
                    light);
  obj_draw_lit_part(pixels, pitch, frame, Rect{clip.ulx, overlap.lry + 1, clip.lrx, clip.lry},
                    light);
  obj_blit_see_through(at(pixels, pitch, frame, overlap.ulx, overlap.uly),
                       overlap.lrx - overlap.ulx + 1, overlap.lry - overlap.uly + 1, pitch,
                       view_at(overlap.ulx, overlap.uly), tile_view_pitch(), light,
                       at(mask, mask_pitch, mask_rect, overlap.ulx, overlap.uly), mask_pitch);
  art_unlock(handle);
  return true;
}

// The passes -------------------------------------------------------------------------

void obj_render_objects(const Rect* rect, int elevation) {
  if (!d.ready || tile_view_buffer() == nullptr) return;
  Rect clip;
  if (rect_intersect(rect, &tile_view_rect(), &clip) == -1) return;
  const int ambient = light_get_ambient();
  const int* grid = light_grid(elevation);
  const std::vector<int>& window = build_window(clip);
  d.outline_count = 0;
  d.upright.clear();
  ObjectListNode* const* lists = obj_tile_lists();
  // Flat objects of the whole window are drawn before the first upright one, so that nothing lying
  // on the ground covers a figure on a hex drawn earlier.
  for (const int tile : window) {
    ObjectListNode* node = lists[tile];
    if (node == nullptr) continue;
    const int light = hex_light(grid, tile, ambient);
    for (; node != nullptr; node = node->next) {
      Object* o = node->object;
      // The walk relies on the list's order: elevations rise, and within one elevation flat
      // objects come before upright ones. What follows the first upright object is left to the
      // second pass.
      if (o->elevation > elevation) break;
      if (o->elevation < elevation) continue;
      // Hidden is not tested before this, because a hidden upright object still marks where the
      // second pass has to start; it is skipped there.
      if ((o->flags & kObjectFlat) == 0) {
        d.upright.push_back({node, light});
        break;
      }
      if ((o->flags & kObjectHidden) != 0) continue;
      obj_render_object(o, &clip, light);
      collect_outline(o);
    }
  }
  for (const DrawState::Upright& first : d.upright) {
    const int light = first.light;
    for (ObjectListNode* node = first.node; node != nullptr; node = node->next) {
      Object* o = node->object;
      if (o->elevation > elevation) break;
      if (o->elevation < elevation || (o->flags & kObjectHidden) != 0) continue;
      obj_render_object(o, &clip, light);
      collect_outline(o);
    }
  }
}

void obj_render_overlays(const Rect* rect, int elevation) {
  (void)elevation;
  if (!d.ready) return;
  for (int i = 0; i < d.outline_count; ++i) obj_render_outline(d.outlined[i], rect);
  Rect texts = *rect;
  text_object_draw(&texts);
  // Off-map objects come last and at full light, placed by their own sx, sy, so they cover
  // outlines and texts.
  for (ObjectListNode* node = obj_offmap_list(); node != nullptr; node = node->next) {
    if ((node->object->flags & kObjectHidden) == 0)
      obj_render_object(node->object, rect, kLightMax);
  }
}

void obj_render_object(Object* o, const Rect* rect, int light) {
  const int type = art_fid_type(o->fid);
  if (art_type_is_hidden(type)) return;
  CacheEntry* handle;
  // The pixels belong to the locked art, so the unlock must follow the last read, and each return
  // after a successful lock has to give it back.
  Art* art = art_lock(o->fid, &handle);
  if (art == nullptr) return;
  Rect frame, area, clip;
  // The frame found once for its pixels and its size.
  ArtFrame* f = art_frame_ptr(art, o->frame, o->rotation);
  const uint8_t* pixels = f != nullptr ? frm_frame_pixels(f) : nullptr;
  if (pixels == nullptr ||
      !place_sized(o, art, frm_frame_width(f), frm_frame_height(f), o->rotation, &frame) ||
      rect_intersect(rect, &tile_view_rect(), &area) == -1 ||
      rect_intersect(&frame, &area, &clip) == -1) {
    art_unlock(handle);
    return;
  }
  // Frame rows are stored without padding, so the frame's width is the pitch.
  const int pitch = frame.lrx - frame.ulx + 1;
  const int w = clip.lrx - clip.ulx + 1;
  const int h = clip.lry - clip.uly + 1;
  const uint8_t* src = at(pixels, pitch, frame, clip.ulx, clip.uly);
  uint8_t* dst = view_at(clip.ulx, clip.uly);
  const int dst_pitch = tile_view_pitch();
  const int trans = o->flags & kObjectTransMask;
  // The order of the cases matters. obj_draw_see_through draws as part of the condition; when it
  // returns false nothing has been drawn yet, and the object falls through to the tinted or
  // plainly lit case.
  if (type == kArtInterface) {
    trans_buf_to_buf(src, w, h, pitch, dst, dst_pitch);
  } else if ((type == kArtScenery || type == kArtWalls) && obj_dude != nullptr &&
             (obj_dude->flags & kObjectHidden) == 0 &&
             (o->flags & (kObjectTransRed | kObjectTransWall | kObjectTransGlass |
                          kObjectTransSteam | kObjectTransEnergy)) == 0 &&
             hides_player(o) && obj_draw_see_through(pixels, pitch, frame, clip, light)) {
    // drawn see-through around the player
  } else if (const Translucency* t = translucency(trans)) {
    // Wall translucency ignores the light of the hex; the other tints use it.
    obj_blit_tinted(src, w, h, pitch, dst, dst_pitch, t->full_light ? kLightMax : light,
                    d.blends[t->tint], t->weight_a ? d.weight_a : d.weight_b);
  } else {
    obj_blit_lit(src, w, h, pitch, dst, dst_pitch, light);
  }
  art_unlock(handle);
}

// x, y is the top-left corner of the frame, with no hex or art shift involved. Interface art is
// copied unlit; other art is lit but not tinted or cut around the player.
void obj_render_art(int fid, int frame, int rotation, int x, int y, const Rect* rect, int light) {
  CacheEntry* handle;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  int w, h;
  const uint8_t* pixels = art_frame_data(art, frame, rotation);
  Rect area, clip;
  if (pixels != nullptr && art_frame_width_height(art, frame, rotation, &w, &h) == 0 &&
      rect_intersect(rect, &tile_view_rect(), &area) == 0) {
    const Rect whole{x, y, x + w - 1, y + h - 1};
    if (rect_intersect(&whole, &area, &clip) == 0) {
      const uint8_t* src = at(pixels, w, whole, clip.ulx, clip.uly);
      if (art_fid_type(fid) == kArtInterface) {
        trans_buf_to_buf(src, clip.lrx - clip.ulx + 1, clip.lry - clip.uly + 1, w,
                         view_at(clip.ulx, clip.uly), tile_view_pitch());
      } else {
        obj_draw_lit_part(pixels, w, whole, clip, light);
      }
    }
  }
  art_unlock(handle);
}

namespace {

struct OutlineStyle {
  int color = 0;
  int cycle_first = 0;  // 0: one colour
  int cycle_count = 0;
  const uint8_t* blend = nullptr;
};

// The outline kinds: a colour (5-bit RGB) or a palette index, the indexes a
// cycling outline steps through, and the tint of a translucent one.
struct OutlineKind {
  int kind;
  int rgb;  // -1: the palette index below
  int index;
  int cycle_count;
  int tint;  // -1: never translucent
};
constexpr OutlineKind kOutlineKinds[] = {
    {1, -1, 243, 5, -1},
    {2, (31 << 10), 0, 0, kTintRed},
    {4, (15 << 10) | (15 << 5) | 15, 0, 0, kTintWall},
    {8, -1, 229, 4, -1},
    {16, (29 << 10) | (29 << 5) | 8, 0, 0, kTintRed},
    {32, -1, 61, 0, -1},
};
constexpr OutlineKind kOutlineOther = {0, (31 << 10) | 31, 0, 0, -1};

OutlineStyle outline_style(int outline, int height) {
  const int kind = outline & kOutlineColorMask;
  // The match is exact, so kind 3 is not a mix of 1 and 2 but takes the values of kOutlineOther.
  OutlineKind k = kOutlineOther;
  for (const OutlineKind& each : kOutlineKinds) {
    if (each.kind == kind) k = each;
  }
  OutlineStyle s;
  s.color = k.rgb >= 0 ? color_table[k.rgb] : k.index;
  // A frame lower than the cycle is long would get a step of 0 rows, so it keeps the first colour
  // throughout.
  if (k.cycle_count != 0 && height >= k.cycle_count) {
    s.cycle_first = k.index;
    s.cycle_count = k.cycle_count;
  }
  // This bit lies outside kOutlineColorMask, so setting it does not change the kind.
  if (k.tint >= 0 && (outline & 0x40000000) != 0) s.blend = d.blends[k.tint];
  return s;
}

}  // namespace

void obj_render_outline(Object* o, const Rect* rect) {
  CacheEntry* handle;
  Art* art = art_lock(o->fid, &handle);
  if (art == nullptr) return;
  Rect frame, grown, area, clip;
  const uint8_t* pixels = art_frame_data(art, o->frame, o->rotation);
  // Grown by a pixel because the outline lies outside the frame: if frame and rect both end at
  // column 99, the right edge is painted in column 100.
  grown = Rect{rect->ulx - 1, rect->uly - 1, rect->lrx + 1, rect->lry + 1};
  if (pixels == nullptr || !place(o, art, o->frame, o->rotation, &frame) ||
      rect_intersect(&grown, &tile_view_rect(), &area) == -1) {
    art_unlock(handle);
    return;
  }
  // The outline lies one pixel around the frame.
  const Rect around{frame.ulx - 1, frame.uly - 1, frame.lrx + 1, frame.lry + 1};
  if (rect_intersect(&around, &area, &clip) == -1) {
    art_unlock(handle);
    return;
  }
  const int w = frame.lrx - frame.ulx + 1;
  const int h = frame.lry - frame.uly + 1;
  const OutlineStyle style = outline_style(o->outline, h);
  // Rows to each colour of a cycle. Kind 1 with h = 23 has step 23 / 5 = 4: rows 0 to 3 take 243 +
  // 1 = 244, rows 16 to 19 wrap to 243, and the left-over rows 20 to 22 take 244 again.
  const int step = style.cycle_count == 0 ? 0 : h / style.cycle_count;
  auto color_at = [&](int index) {
    if (step == 0) return style.color;
    return style.cycle_first + (index / step + 1) % style.cycle_count;
  };
  auto paint = [&](int fx, int fy, int color) {
    const int x = frame.ulx + fx;
    const int y = frame.uly + fy;
    if (x < clip.ulx || x > clip.lrx || y < clip.uly || y > clip.lry) return;
    uint8_t* p = view_at(x, y);
    *p = style.blend != nullptr ? style.blend[d.weight_b[color] * kBlendRow + *p]
                                : static_cast<uint8_t>(color);
  };
  auto opaque = [&](int fx, int fy) { return pixels[fy * w + fx] != 0; };
  // Left and right edges, painted on transparent pixels so the object itself stays untouched. In
  // the row 0 1 1 0 1, columns 0 and 3 are painted, and column 5 after the loop, as the last pixel
  // is still inside. Holes get an outline too.
  for (int fy = 0; fy < h; ++fy) {
    const int color = color_at(fy);
    bool inside = false;
    for (int fx = 0; fx < w; ++fx) {
      const bool now = opaque(fx, fy);
      if (now && !inside) paint(fx - 1, fy, color);
      if (!now && inside) paint(fx, fy, color);
      inside = now;
    }
    if (inside) paint(w, fy, color);
  }
  // The same scan down the columns gives the top and bottom edges, with the colour now changing by
  // row.
  for (int fx = 0; fx < w; ++fx) {
    bool inside = false;
    for (int fy = 0; fy < h; ++fy) {
      const bool now = opaque(fx, fy);
      if (now && !inside) paint(fx, fy - 1, color_at(fy));
      if (!now && inside) paint(fx, fy, color_at(fy));
      inside = now;
    }
    if (inside) paint(fx, h, color_at(h - 1));
  }
  art_unlock(handle);
}

// Violence, names, preload -------------------------------------------------------------

void obj_fix_violence(int* fid) {
  if (fid == nullptr || ((*fid >> 24) & 0xFF) != kArtCritters) return;
  // -1 means no level is set yet, so the configuration is asked, and level 3 stands in when it has
  // none.
  int violence = obj_violence_level;
  if (violence == -1 &&
      config_get_value(&game_config, "preferences", "violence_level", &violence) != 1) {
    violence = kDefaultViolence;
  }
  int last;
  switch (violence) {
    case 0:
      last = 63;
      break;
    case 1:
      last = 61;
      break;
    case 2:
      last = 56;
      break;
    default:
      last = 0;
      break;
  }
  const int anim = art_fid_anim(*fid);
  // Level 0 replaces animations 51 to 63, level 1 those up to 61, level 2 those up to 56, and
  // other levels just 66. At level 1, 60 becomes 49 while 62 stays; at level 0, 62 becomes 48.
  const bool replaced = last == 0 ? anim == 66 : anim >= 51 && anim <= last;
  if (!replaced) return;
  *fid = art_id(kArtCritters, art_fid_index(*fid), anim == 62 ? 48 : 49, art_fid_weapon(*fid),
                art_fid_rotation(*fid));
}

const char* obj_get_name(Object* o) {
  // The type comes from the art id, not from the pid.
  switch (art_fid_type(o->fid)) {
    case kArtItems:
      return item_name(o);
    case kArtCritters:
      return critter_name(o);
    default:
      return proto_get_name(o->pid);
  }
}

const char* obj_get_description(Object* o) {
  if (art_fid_type(o->fid) == kArtItems) return item_description(o);
  return proto_get_description(o->pid);
}

void obj_preload_art(int header_flags) {
  int count = 0;
  const int* listed = obj_preload_fids(&count);
  // With nothing listed, no floor or roof tiles are loaded either.
  if (count == 0 || listed == nullptr) return;
  bool marked[kSquareIndexMask + 1] = {};
  for (int e = 0; e < kElevationCount; ++e) {
    // A set bit skips the elevation: 2 for elevation 0, 4 for 1 and 8 for 2.
    if ((header_flags & (2 << e)) != 0) continue;
    const int32_t* squares = tile_squares(e);
    if (squares == nullptr) continue;
    for (int s = 0; s < kSquareGridSize; ++s) {
      marked[square_floor_index(squares[s])] = true;
      marked[square_roof_index(squares[s])] = true;
    }
  }
  // Critters, items, misc, scenery, tiles, walls; then index, weapon, action.
  static constexpr int kTypeRank[kArtTypeCount] = {1, 0, 3, 5, 4, 2, 6, 7, 8, 9, 10};
  std::vector<int> fids(listed, listed + count);
  auto key = [](int fid) {
    const int type = art_fid_type(fid);
    return std::make_tuple(type < kArtTypeCount ? kTypeRank[type] : type, art_fid_index(fid),
                           art_fid_weapon(fid), art_fid_anim(fid));
  };
  std::sort(fids.begin(), fids.end(), [&](int a, int b) { return key(a) < key(b); });
  // std::unique drops only neighbouring equals, so it has to follow the sort.
  fids.erase(std::unique(fids.begin(), fids.end()), fids.end());
  auto load = [](int fid) {
    CacheEntry* handle;
    // Art that cannot be locked is passed over without stopping the rest.
    if (art_lock(fid, &handle) != nullptr) art_unlock(handle);
  };
  // Finds where the walls begin by counting back from the end, which works because they sort last
  // among the six ranked kinds. The marked tiles are then loaded between the other art and the
  // walls.
  size_t walls = fids.size();
  while (walls > 0 && art_fid_type(fids[walls - 1]) == kArtWalls) --walls;
  for (size_t i = 0; i < walls; ++i) load(fids[i]);
  for (int index = 0; index <= kSquareIndexMask; ++index) {
    if (marked[index]) load(art_id(kArtTiles, index, 0, 0, 0));
  }
  for (size_t i = walls; i < fids.size(); ++i) load(fids[i]);
  obj_preload_clear();
}
