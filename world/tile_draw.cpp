#include "world/tile_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/color.h"
#include "platform/grbuf.h"
#include "world/art.h"
#include "world/cache.h"
#include "world/light.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace {

constexpr int kLightPoints = 10;
constexpr int kTriangleRows = 13;
constexpr int kLightMapHeight = kSquareArtHeight + 2;
constexpr int kReferenceDy = 13;
constexpr int kLineMax = 200;

struct LightPoint {
  int x;
  int y;
  int offset[2];  // from the reference hex, by the parity of its number
};

constexpr LightPoint kPoints[kLightPoints] = {
    {16, -2, {-1, -201}}, {48, -2, {-2, -2}},   {0, 10, {0, 0}},      {32, 10, {199, -1}},
    {64, 10, {198, 198}}, {16, 22, {200, 200}}, {48, 22, {399, 199}}, {80, 22, {398, 398}},
    {32, 34, {400, 400}}, {64, 34, {599, 399}},
};

// Upward triangles {left, right, apex}, downward ones {left, apex, right}.
constexpr int kUpward[5][3] = {{2, 3, 0}, {3, 4, 1}, {5, 6, 3}, {6, 7, 4}, {8, 9, 6}};
constexpr int kDownward[5][3] = {{0, 3, 1}, {2, 5, 3}, {3, 6, 4}, {5, 8, 6}, {6, 9, 7}};
constexpr int kUpFirst[kTriangleRows] = {-1, -1, -3, -4, -5, -7, -8, -9, -10, -12, -13, -14, -16};
constexpr int kUpWidth[kTriangleRows] = {2, 2, 6, 8, 10, 14, 16, 18, 20, 24, 26, 28, 32};
constexpr int kDownFirst[kTriangleRows] = {0, 0, 1, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14};
constexpr int kDownWidth[kTriangleRows] = {32, 32, 30, 26, 24, 22, 18, 16, 14, 12, 8, 6, 4};

int light_map[kLightMapHeight][kSquareArtWidth];
int grid_visible = 0;
// Where floors and roofs are drawn: the view's buffer, or a kept layer's
// while it is made (same pitch).
uint8_t* draw_target = nullptr;
int draw_target_pitch = 0;

uint8_t* target_buffer() { return draw_target != nullptr ? draw_target : tile_view_buffer(); }
int target_pitch() { return draw_target != nullptr ? draw_target_pitch : tile_view_pitch(); }

bool tile_on_grid(int tile) { return tile >= 0 && tile < kHexGridSize; }

// Walks the squares under a rectangle, row by row.
struct SquareRange {
  int first_column;
  int last_column;
  int first_row;
  int last_row;

  bool operator==(const SquareRange&) const = default;
};

SquareRange squares_under(const Rect* rect, int elevation, bool roofs) {
  auto coords = roofs ? screen_to_roof_coords : screen_to_square_coords;
  int c[4], r[4];
  coords(rect->ulx, rect->uly, elevation, &c[0], &r[0]);  // top-left
  coords(rect->lrx, rect->uly, elevation, &c[1], &r[1]);  // top-right
  coords(rect->ulx, rect->lry, elevation, &c[2], &r[2]);  // bottom-left
  coords(rect->lrx, rect->lry, elevation, &c[3], &r[3]);  // bottom-right
  return {std::clamp(c[1], 0, kSquareGridWidth - 1), std::clamp(c[2], 0, kSquareGridWidth - 1),
          std::clamp(r[0], 0, kSquareGridHeight - 1), std::clamp(r[3], 0, kSquareGridHeight - 1)};
}

template <typename Visit>
void for_squares_in_rect(const Rect* rect, int elevation, bool roofs, Visit visit) {
  const SquareRange s = squares_under(rect, elevation, roofs);
  for (int row = s.first_row; row <= s.last_row; ++row) {
    for (int column = s.first_column; column <= s.last_column; ++column) {
      visit(row * kSquareGridWidth + column);
    }
  }
}

bool same_as_empty(int index) {
  return art_id(kArtTiles, index, 0, 0, 0) == art_id(kArtTiles, kEmptyTileIndex, 0, 0, 0);
}

// A frame at (x, y) clipped to the rect and the view: its pixels, pitch and
// the clipped screen area.
struct ClippedFrame {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  Rect frame{};
  Rect clip{};
};

// The part of the rect inside the view; false when there is none.
bool view_area(const Rect* rect, Rect* area) {
  return rect_intersect(rect, &tile_view_rect(), area) == 0;
}

// A frame at (x, y) clipped to an area inside the view.
bool clip_frame_to(Art* art, int x, int y, const Rect& area, ClippedFrame* out) {
  int w, h;
  if (art_frame_width_height(art, 0, 0, &w, &h) == -1) return false;
  out->pixels = art_frame_data(art, 0, 0);
  if (out->pixels == nullptr) return false;
  out->width = w;
  out->height = h;
  out->frame = Rect{x, y, x + w - 1, y + h - 1};
  out->clip = Rect{std::max(x, area.ulx), std::max(y, area.uly), std::min(out->frame.lrx, area.lrx),
                   std::min(out->frame.lry, area.lry)};
  return out->clip.ulx <= out->clip.lrx && out->clip.uly <= out->clip.lry;
}

bool clip_frame(Art* art, int x, int y, const Rect* rect, ClippedFrame* out) {
  Rect area;
  return view_area(rect, &area) && clip_frame_to(art, x, y, area, out);
}

void fill_light_map(const int* light) {
  for (const auto& t : kUpward) {
    const LightPoint& apex = kPoints[t[2]];
    const int dh = (light[t[1]] - light[t[0]]) / 32;
    const int dv = (light[t[0]] - light[t[2]]) / 13;
    for (int r = 0; r < kTriangleRows; ++r) {
      int value = light[t[2]] + r * dv;
      int* row = light_map[apex.y + 2 + r];
      for (int i = 0; i < kUpWidth[r]; ++i, value += dh) {
        const int x = apex.x + kUpFirst[r] + i;
        if (x >= 0 && x < kSquareArtWidth) row[x] = value;
      }
    }
  }
  for (const auto& t : kDownward) {
    const LightPoint& left = kPoints[t[0]];
    const int dh = (light[t[2]] - light[t[0]]) / 32;
    const int dv = (light[t[1]] - light[t[0]]) / 13;
    for (int r = 0; r < kTriangleRows; ++r) {
      int value = light[t[0]] + r * dv;
      int* row = light_map[left.y + 2 + r];
      for (int i = 0; i < kDownWidth[r]; ++i, value += dh) {
        const int x = left.x + kDownFirst[r] + i;
        if (x >= 0 && x < kSquareArtWidth) row[x] = value;
      }
    }
  }
}

int light_level(int light) { return std::clamp(light, 0, kLightMax) >> 9; }

// Squares lit evenly: a floor or roof frame lit at one level, with the one
// opaque span of each row, so that drawing it is a copy of the spans. Made
// again when the art is loaded anew or the colour tables change; a frame
// with a hole inside a row, or too large, is drawn through the lit row.
constexpr int kLitSquareSlots = 64;
constexpr int kLitSquareMaxPixels = 1 << 16;
struct LitSquare {
  int fid = -1;
  int level = -1;
  uint32_t colors = 0;  // colour tables version
  uint32_t serial = 0;  // the art cache's load of the art
  const uint8_t* source = nullptr;
  int width = 0;
  int height = 0;
  bool spans = false;  // false: a row with a hole
  std::vector<uint8_t> pixels;
  std::vector<int> first;
  std::vector<int> count;
};
LitSquare lit_squares[kLitSquareSlots];

int lit_slot(int fid, int level) {
  return int((uint32_t(fid ^ (level << 20)) * 0x9E3779B1u) >> 26) & (kLitSquareSlots - 1);
}

const LitSquare* lit_square(const ClippedFrame& f, const CacheEntry* art, int fid, int light) {
  if (f.width * f.height > kLitSquareMaxPixels) return nullptr;
  const int level = light_level(light);
  LitSquare& lit = lit_squares[lit_slot(fid, level)];
  if (lit.fid == fid && lit.level == level && lit.colors == color_tables_version() &&
      lit.serial == art->serial && lit.source == f.pixels && lit.width == f.width &&
      lit.height == f.height) {
    return lit.spans ? &lit : nullptr;
  }
  lit.fid = fid;
  lit.level = level;
  lit.colors = color_tables_version();
  lit.serial = art->serial;
  lit.source = f.pixels;
  lit.width = f.width;
  lit.height = f.height;
  lit.spans = true;
  lit.pixels.assign(size_t(f.width) * f.height, 0);
  lit.first.assign(size_t(f.height), 0);
  lit.count.assign(size_t(f.height), 0);
  const uint8_t* row = obj_lit_row(light);
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* src = f.pixels + y * f.width;
    uint8_t* out = lit.pixels.data() + y * f.width;
    int a = 0, b = f.width - 1;
    while (a <= b && src[a] == 0) ++a;
    while (b >= a && src[b] == 0) --b;
    for (int x = a; x <= b; ++x) {
      if (src[x] == 0) lit.spans = false;
      out[x] = row[src[x]];
    }
    lit.first[y] = a;
    lit.count[y] = b - a + 1;
  }
  return lit.spans ? &lit : nullptr;
}

// A clipped square frame lit evenly.
void draw_lit_square(const ClippedFrame& f, const CacheEntry* art, int fid, int light) {
  const int pitch = target_pitch();
  uint8_t* dst = target_buffer() + f.clip.uly * pitch + f.clip.ulx;
  const int sx = f.clip.ulx - f.frame.ulx;
  const int sy = f.clip.uly - f.frame.uly;
  const int w = f.clip.lrx - f.clip.ulx + 1;
  const int h = f.clip.lry - f.clip.uly + 1;
  const LitSquare* lit =
      grbuf_vector_level() != kVectorPlain ? lit_square(f, art, fid, light) : nullptr;
  if (lit != nullptr) {
    span_buf_to_buf(lit->pixels.data() + sy * f.width + sx, h, f.width, dst, pitch,
                    lit->first.data() + sy, lit->count.data() + sy, sx, sx + w - 1);
  } else {
    obj_blit_lit(f.pixels + sy * f.width + sx, w, h, f.width, dst, pitch, light);
  }
}

}  // namespace

namespace {

void draw_floor_square(int fid, int x, int y, const Rect& area);

void draw_floors(const Rect* rect, int elevation, const int32_t* squares, const Rect& area) {
  const bool hidden = art_type_is_hidden(kArtTiles);
  for_squares_in_rect(rect, elevation, false, [&](int square) {
    if ((squares[square] & kSquareFloorNotDrawn) != 0 || hidden) return;
    int x, y;
    // A frame starting past the area's end cannot reach into it.
    if (square_to_screen(square, &x, &y, elevation) == -1 || x > area.lrx || y > area.lry) return;
    draw_floor_square(art_id(kArtTiles, square_floor_index(squares[square]), 0, 0, 0), x, y, area);
  });
}

// The floors, and the roofs, of the whole view kept between redraws: the
// pixels the pass wrote, as spans of each row, and everything the pass read.
// A redraw of the whole view with all of it unchanged copies the spans. A
// layer is made on the second redraw that finds the inputs unchanged, so
// that a view whose light or squares change every frame draws its floors
// once a frame. The floors are kept over the view grown by a margin, so that
// after the view scrolls by up to the margin the strips that come in, and
// any other part of the view, are copied too.
struct LayerPlace {
  int center = -1;
  int origin_x = 0;  // the screen position of square 0
  int origin_y = 0;
  int hex_x = 0;  // and of hex 0
  int hex_y = 0;
  SquareRange range{};  // the squares under the grown area

  bool operator==(const LayerPlace&) const = default;
};

struct LayerInputs {
  int elevation = -1;
  int drawing_elevation = -1;
  const int32_t* squares = nullptr;
  const int* light = nullptr;  // floors only
  uint8_t* buffer = nullptr;
  int pitch = 0;
  int view[4] = {};  // the view's corners
  bool hidden = false;
  bool roofs_visible = false;  // roofs only
  int ambient = 0;
  uint32_t colors = 0;
  uint32_t light_version = 0;  // floors only
  uint32_t cache_changes = 0;
  int vector_level = 0;
  LayerPlace place;

  bool operator==(const LayerInputs&) const = default;
  bool same_but_place(const LayerInputs& other) const {
    LayerInputs a = *this;
    a.place = other.place;
    return a == other;
  }
};

struct LayerSpan {
  int offset;  // in the buffer
  int count;
};

struct Layer {
  Layer(bool of_roofs, int across, int down) : roofs(of_roofs), margin_x(across), margin_y(down) {}
  bool roofs;
  int margin_x;
  int margin_y;
  LayerInputs inputs;
  std::vector<int32_t> words;  // the squares' words in the range
  bool made = false;
  // The view's part: pitch x (view bottom + 1), its spans merged.
  std::vector<uint8_t> pixels;
  std::vector<LayerSpan> spans;
  // The grown area, from (view.ulx - margin_x, view.uly - margin_y): its
  // pixels, and the spans (offsets in the row) of each row.
  Rect grown{};
  int grown_pitch = 0;
  std::vector<uint8_t> grown_pixels;
  std::vector<LayerSpan> grown_spans;
  std::vector<int> grown_rows;  // the first span of each row, and the end
  // The count of the rows before each row (and before the end) that one
  // span covers across the whole grown area.
  std::vector<int> grown_full_before;
  // Roofs: the clipped area of each square drawn, which the see-through
  // mask must not meet for the layer to stand.
  std::vector<Rect> drawn;
};
// One hex scroll each way (two cells across, two rows down).
Layer floor_layer(false, 2 * kHexCellWidth, 48);
Layer roof_layer(true, 0, 0);
// The roof squares drawn by a roof pass are noted here while not null.
std::vector<Rect>* roof_squares_drawn = nullptr;

Rect grown_area(const Layer& l) {
  const Rect& view = tile_view_rect();
  return Rect{view.ulx - l.margin_x, view.uly - l.margin_y, view.lrx + l.margin_x,
              view.lry + l.margin_y};
}

LayerInputs layer_inputs(const Layer& l, int elevation, const int32_t* squares) {
  LayerInputs in;
  in.elevation = elevation;
  in.drawing_elevation = map_elevation;
  in.squares = squares;
  in.buffer = tile_view_buffer();
  in.pitch = tile_view_pitch();
  const Rect& view = tile_view_rect();
  in.view[0] = view.ulx;
  in.view[1] = view.uly;
  in.view[2] = view.lrx;
  in.view[3] = view.lry;
  in.place.center = tile_center();
  if (l.roofs) {
    roof_to_screen(0, &in.place.origin_x, &in.place.origin_y, elevation);
    in.roofs_visible = tile_roofs_visible() != 0;
  } else {
    square_to_screen(0, &in.place.origin_x, &in.place.origin_y, elevation);
    in.light = light_grid(map_elevation);
    in.light_version = light_grid_version();
  }
  tile_to_screen(0, &in.place.hex_x, &in.place.hex_y, map_elevation);
  in.hidden = art_type_is_hidden(kArtTiles);
  in.ambient = light_get_ambient();
  in.colors = color_tables_version();
  in.cache_changes = cache_entry_changes();
  in.vector_level = grbuf_vector_level();
  const Rect grown = grown_area(l);
  in.place.range = squares_under(&grown, elevation, l.roofs);
  return in;
}

void layer_words(const LayerInputs& in, std::vector<int32_t>* out) {
  out->clear();
  const SquareRange& s = in.place.range;
  for (int row = s.first_row; row <= s.last_row; ++row) {
    const int32_t* first = in.squares + row * kSquareGridWidth + s.first_column;
    out->insert(out->end(), first, first + (s.last_column - s.first_column + 1));
  }
}

// The words of the squares in the range kept are those kept.
bool same_words(const LayerInputs& kept, const int32_t* squares,
                const std::vector<int32_t>& words) {
  const SquareRange& s = kept.place.range;
  const size_t across = size_t(s.last_column - s.first_column + 1);
  if (words.size() != across * size_t(s.last_row - s.first_row + 1)) return false;
  const int32_t* in = words.data();
  for (int row = s.first_row; row <= s.last_row; ++row, in += across) {
    const int32_t* first = squares + row * kSquareGridWidth + s.first_column;
    if (std::memcmp(first, in, across * sizeof(int32_t)) != 0) return false;
  }
  return true;
}

void draw_roofs(const Rect* rect, int elevation, const int32_t* squares);

void draw_pass(const Layer& l, const Rect* rect, int elevation, const int32_t* squares) {
  if (l.roofs) {
    draw_roofs(rect, elevation, squares);
  } else {
    draw_floors(rect, elevation, squares, *rect);
  }
}

// Whether the see-through mask meets none of the roof squares drawn: the
// kept roofs then stand for the pass, which would draw none see-through.
bool mask_misses(const std::vector<Rect>& drawn) {
  Rect mask;
  if (!obj_see_through_area(&mask)) return true;
  for (const Rect& r : drawn) {
    if (mask.ulx <= r.lrx && r.ulx <= mask.lrx && mask.uly <= r.lry && r.uly <= mask.lry) {
      return false;
    }
  }
  return true;
}

// Draws the pass over the grown area twice, over zeros and over 255s: a
// pixel the pass writes comes out the same in both. Roofs are drawn into it
// as if the see-through mask met none of them.
void make_layer(Layer& l, const LayerInputs& in) {
  const Rect& view = tile_view_rect();
  const Rect grown = grown_area(l);
  const int gw = grown.lrx - grown.ulx + 1;
  const int gh = grown.lry - grown.uly + 1;
  l.grown = grown;
  l.grown_pitch = gw;
  l.grown_pixels.assign(size_t(gw) * size_t(gh), 0);
  std::vector<uint8_t> probe(size_t(gw) * size_t(gh), 0xFF);
  // The pass draws in view coordinates: point the target at the view's
  // origin inside the grown area.
  const size_t origin = size_t(-grown.uly) * size_t(gw) + size_t(-grown.ulx);
  l.drawn.clear();
  std::vector<Rect> again;
  draw_target_pitch = gw;
  roof_squares_drawn = &l.drawn;
  draw_target = l.grown_pixels.data() + origin;
  draw_pass(l, &grown, in.elevation, in.squares);
  roof_squares_drawn = &again;
  draw_target = probe.data() + origin;
  draw_pass(l, &grown, in.elevation, in.squares);
  draw_target = nullptr;
  roof_squares_drawn = nullptr;
  l.grown_spans.clear();
  l.grown_rows.assign(size_t(gh) + 1, 0);
  for (int y = 0; y < gh; ++y) {
    l.grown_rows[size_t(y)] = int(l.grown_spans.size());
    const uint8_t* a = l.grown_pixels.data() + size_t(y) * size_t(gw);
    const uint8_t* b = probe.data() + size_t(y) * size_t(gw);
    int x = 0;
    while (x < gw) {
      while (x < gw && a[x] != b[x]) ++x;
      const int first = x;
      while (x < gw && a[x] == b[x]) ++x;
      if (x > first) l.grown_spans.push_back({first, x - first});
    }
  }
  l.grown_rows[size_t(gh)] = int(l.grown_spans.size());
  l.grown_full_before.assign(size_t(gh) + 1, 0);
  for (int y = 0; y < gh; ++y) {
    const int first = l.grown_rows[size_t(y)];
    const bool full = l.grown_rows[size_t(y) + 1] - first == 1 &&
                      l.grown_spans[size_t(first)].offset == 0 &&
                      l.grown_spans[size_t(first)].count == gw;
    l.grown_full_before[size_t(y) + 1] = l.grown_full_before[size_t(y)] + (full ? 1 : 0);
  }
  // The view's part on its own, with the view's pitch.
  const size_t size = size_t(in.pitch) * size_t(view.lry + 1);
  l.pixels.assign(size, 0);
  l.spans.clear();
  for (int y = view.uly; y <= view.lry; ++y) {
    const int gy = y - grown.uly;
    const uint8_t* from = l.grown_pixels.data() + size_t(gy) * size_t(gw);
    for (int i = l.grown_rows[size_t(gy)]; i < l.grown_rows[size_t(gy) + 1]; ++i) {
      const int first = std::max(l.grown_spans[size_t(i)].offset + grown.ulx, view.ulx);
      const int last =
          std::min(l.grown_spans[size_t(i)].offset + l.grown_spans[size_t(i)].count - 1 + grown.ulx,
                   view.lrx);
      if (first > last) continue;
      const int offset = y * in.pitch + first;
      std::memcpy(l.pixels.data() + offset, from + (first - grown.ulx), size_t(last - first + 1));
      // Spans that meet (whole rows of a view as wide as its pitch) are one.
      if (!l.spans.empty() && l.spans.back().offset + l.spans.back().count == offset) {
        l.spans.back().count += last - first + 1;
      } else {
        l.spans.push_back({offset, last - first + 1});
      }
    }
  }
  // Without margins the view's part is all there is to copy.
  if (l.margin_x == 0 && l.margin_y == 0) {
    l.grown_pixels = {};
    l.grown_spans = {};
    l.grown_rows = {};
    l.grown_full_before = {};
    l.grown = Rect{0, 0, -1, -1};
  }
}

void copy_layer(const Layer& l) {
  uint8_t* dst = tile_view_buffer();
  for (const LayerSpan& s : l.spans) {
    std::memcpy(dst + s.offset, l.pixels.data() + s.offset, size_t(s.count));
  }
}

// A part of the view copied from the grown area of a layer made while the
// view stood (dx, dy) elsewhere; false when the area does not hold it.
bool copy_layer_part(const Layer& l, const Rect& rect, int dx, int dy) {
  const Rect from{rect.ulx - dx, rect.uly - dy, rect.lrx - dx, rect.lry - dy};
  if (from.ulx < l.grown.ulx || from.uly < l.grown.uly || from.lrx > l.grown.lrx ||
      from.lry > l.grown.lry) {
    return false;
  }
  const int pitch = tile_view_pitch();
  const int left = from.ulx - l.grown.ulx;
  const int right = from.lrx - l.grown.ulx;
  // Locals the stores into the view cannot be taken to change.
  const uint8_t* const pixels = l.grown_pixels.data();
  const LayerSpan* const spans = l.grown_spans.data();
  const int* const rows = l.grown_rows.data();
  const size_t grown_pitch = size_t(l.grown_pitch);
  uint8_t* dst = tile_view_buffer() + (from.uly + dy) * pitch + (l.grown.ulx + dx);
  for (int gy = from.uly - l.grown.uly; gy <= from.lry - l.grown.uly; ++gy, dst += pitch) {
    const uint8_t* src = pixels + size_t(gy) * grown_pitch;
    for (int i = rows[gy], end = rows[gy + 1]; i < end; ++i) {
      const int first = std::max(spans[i].offset, left);
      const int last = std::min(spans[i].offset + spans[i].count - 1, right);
      if (first <= last) copy_row(dst + first, src + first, size_t(last - first + 1));
    }
  }
  return true;
}

void draw_layer(Layer& l, int elevation, const int32_t* squares) {
  const LayerInputs in = layer_inputs(l, elevation, squares);
  const bool unchanged = in == l.inputs && same_words(in, squares, l.words);
  const bool made_now = unchanged && !l.made;
  if (made_now) make_layer(l, in);
  if (unchanged && (!l.roofs || mask_misses(l.drawn))) {
    copy_layer(l);
    if (!made_now) return;
  } else {
    draw_pass(l, &tile_view_rect(), elevation, squares);
    if (unchanged && !made_now) return;
  }
  // Art loaded while drawing changes the cache's count: the inputs are
  // taken again after the pass.
  const LayerInputs after = layer_inputs(l, elevation, squares);
  l.made = unchanged && after == in;
  l.inputs = after;
  layer_words(after, &l.words);
}

// How far the view moved since the kept floors were made, when everything
// they were drawn from is unchanged but for where the view stands, which
// moved the squares and the hexes alike; false when they do not stand.
bool floor_layer_shift(int elevation, const int32_t* squares, int* dx, int* dy) {
  const Layer& l = floor_layer;
  if (!l.made || grbuf_vector_level() == kVectorPlain) return false;
  const LayerInputs in = layer_inputs(l, elevation, squares);
  if (!in.same_but_place(l.inputs)) return false;
  *dx = in.place.origin_x - l.inputs.place.origin_x;
  *dy = in.place.origin_y - l.inputs.place.origin_y;
  return in.place.hex_x - l.inputs.place.hex_x == *dx &&
         in.place.hex_y - l.inputs.place.hex_y == *dy && same_words(l.inputs, squares, l.words);
}

// A part of the view drawn from the kept floors; false when it cannot be.
bool draw_floor_part(const Rect& rect, int elevation, const int32_t* squares) {
  int dx, dy;
  return floor_layer_shift(elevation, squares, &dx, &dy) &&
         copy_layer_part(floor_layer, rect, dx, dy);
}

// Whether a floor or roof pass over the rect may use its kept layer.
bool whole_view(const Rect* rect) {
  const Rect& view = tile_view_rect();
  return rect->ulx == view.ulx && rect->uly == view.uly && rect->lrx == view.lrx &&
         rect->lry == view.lry && grbuf_vector_level() != kVectorPlain;
}

}  // namespace

void tile_draw_floors(const Rect* rect, int elevation) {
  const int32_t* squares = tile_squares(elevation);
  Rect area;
  if (squares == nullptr || !view_area(rect, &area)) return;
  // The squares walked are those under the rect: the kept layer stands for
  // the whole view's.
  if (whole_view(rect)) {
    draw_layer(floor_layer, elevation, squares);
  } else if (!draw_floor_part(area, elevation, squares)) {
    draw_floors(rect, elevation, squares, area);
  }
}

bool tile_scroll_with_floors(int step_x, int elevation) {
  uint8_t* buffer = tile_view_buffer();
  const Rect& view = tile_view_rect();
  const int pitch = tile_view_pitch();
  const int width = view.lrx - view.ulx + 1;
  const int height = view.lry - view.uly + 1;
  const int n = std::abs(step_x);
  const int32_t* squares = tile_squares(elevation);
  if (buffer == nullptr || squares == nullptr || view.ulx != 0 || view.uly != 0 || pitch != width ||
      n == 0 || n >= width || height <= 0) {
    return false;
  }
  int dx, dy;
  if (!floor_layer_shift(elevation, squares, &dx, &dy)) return false;
  const Layer& l = floor_layer;
  // The strip in the view, and where the kept floors hold it.
  const int strip_x = step_x > 0 ? width - n : 0;
  const Rect from{strip_x - dx, -dy, strip_x + n - 1 - dx, height - 1 - dy};
  if (from.ulx < l.grown.ulx || from.uly < l.grown.uly || from.lrx > l.grown.lrx ||
      from.lry > l.grown.lry) {
    return false;
  }
  const int first_row = from.uly - l.grown.uly;
  if (l.grown_full_before[size_t(first_row + height)] - l.grown_full_before[size_t(first_row)] !=
      height) {
    return false;
  }
  const uint8_t* const pixels = l.grown_pixels.data() + size_t(from.ulx - l.grown.ulx);
  const size_t grown_pitch = size_t(l.grown_pitch);
  // The rows move as one run of bytes: each row's strip takes bytes of the
  // next or the last row, which its floors then cover. Where the buffer's
  // owner can move its start, that moves them; the kept layers stand for
  // the buffer where it now lies.
  if (uint8_t* moved = tile_shift_view_buffer(step_x); moved != nullptr) {
    for (Layer* kept : {&floor_layer, &roof_layer}) {
      if (kept->inputs.buffer == buffer) kept->inputs.buffer = moved;
    }
    buffer = moved;
  } else {
    const size_t bytes = size_t(pitch) * size_t(height) - size_t(n);
    if (step_x > 0) {
      std::memmove(buffer, buffer + n, bytes);
    } else {
      std::memmove(buffer + n, buffer, bytes);
    }
  }
  constexpr int kAhead = 8;
  for (int y = 0; y < height; ++y) {
    // The rows a few ahead asked for meanwhile (they lie far apart).
    if (y + kAhead < height) {
      __builtin_prefetch(pixels + size_t(first_row + y + kAhead) * grown_pitch);
      __builtin_prefetch(buffer + size_t(y + kAhead) * size_t(pitch) + size_t(strip_x), 1);
    }
    copy_row(buffer + size_t(y) * size_t(pitch) + size_t(strip_x),
             pixels + size_t(first_row + y) * grown_pitch, size_t(n));
  }
  return true;
}

void tile_draw_floor_square(int fid, int x, int y, const Rect* rect) {
  Rect area;
  if (art_type_is_hidden(art_fid_type(fid)) || !view_area(rect, &area)) return;
  draw_floor_square(fid, x, y, area);
}

namespace {

void draw_floor_square(int fid, int x, int y, const Rect& area) {
  CacheEntry* handle;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  ClippedFrame f;
  if (!clip_frame_to(art, x, y, area, &f)) {
    art_unlock(handle);
    return;
  }
  const int elevation = map_elevation;
  const int ambient = light_get_ambient();
  int light[kLightPoints];
  const int reference = tile_from_screen(x, y + kReferenceDy, elevation);
  const int* grid = light_grid(elevation);
  bool uniform = true;
  for (int i = 0; i < kLightPoints; ++i) {
    // Off the grid the points cannot be looked up: the ambient light stands.
    const int tile = reference == -1 ? -1 : reference + kPoints[i].offset[reference & 1];
    light[i] = tile_on_grid(tile) && grid != nullptr
                   ? std::max(ambient, std::min(grid[tile], kLightMax))
                   : ambient;
    if (light[i] != light[0]) uniform = false;
  }
  uint8_t* dst = target_buffer();
  const int pitch = target_pitch();
  const int sx = f.clip.ulx - f.frame.ulx;
  const int sy = f.clip.uly - f.frame.uly;
  const int w = f.clip.lrx - f.clip.ulx + 1;
  const int h = f.clip.lry - f.clip.uly + 1;
  if (uniform) {
    draw_lit_square(f, handle, fid, light[0]);
  } else {
    fill_light_map(light);
    for (int row = 0; row < h; ++row) {
      const int ay = sy + row;
      const uint8_t* src = f.pixels + ay * f.width + sx;
      uint8_t* out = dst + (f.clip.uly + row) * pitch + f.clip.ulx;
      const int map_row = std::min(ay + 2, kLightMapHeight - 1);
      for (int i = 0; i < w; ++i) {
        const int ax = std::min(sx + i, kSquareArtWidth - 1);
        if (src[i] != 0)
          out[i] = intensity_table[(src[i] << 8) | light_level(light_map[map_row][ax])];
      }
    }
  }
  art_unlock(handle);
}

}  // namespace

void tile_draw_roofs(const Rect* rect, int elevation) {
  if (!tile_roofs_visible()) return;
  const int32_t* squares = tile_squares(elevation);
  if (squares == nullptr) return;
  if (whole_view(rect)) {
    draw_layer(roof_layer, elevation, squares);
  } else {
    draw_roofs(rect, elevation, squares);
  }
}

namespace {

void draw_roofs(const Rect* rect, int elevation, const int32_t* squares) {
  const int light = light_get_ambient();
  const int empty = art_id(kArtTiles, kEmptyTileIndex, 0, 0, 0);
  for_squares_in_rect(rect, elevation, true, [&](int square) {
    const int32_t word = squares[square];
    if ((word & kSquareRoofHidden) != 0) return;
    const int fid = art_id(kArtTiles, square_roof_index(word), 0, 0, 0);
    int x, y;
    if (fid == empty || roof_to_screen(square, &x, &y, elevation) == -1) return;
    tile_draw_roof_square(fid, x, y, rect, light);
  });
}

}  // namespace

void tile_draw_roof_square(int fid, int x, int y, const Rect* rect, int light) {
  if (art_type_is_hidden(art_fid_type(fid))) return;
  CacheEntry* handle;
  Art* art = art_lock(fid, &handle);
  if (art == nullptr) return;
  ClippedFrame f;
  if (clip_frame(art, x, y, rect, &f)) {
    if (roof_squares_drawn != nullptr) {
      // Making the kept roofs: nothing is drawn see-through into them.
      roof_squares_drawn->push_back(f.clip);
      draw_lit_square(f, handle, fid, light);
    } else if (!obj_draw_see_through(f.pixels, f.width, f.frame, f.clip, light)) {
      draw_lit_square(f, handle, fid, light);
    }
  }
  art_unlock(handle);
}

void tile_roof_fill(int column, int row, int elevation, int show) {
  int32_t* squares = tile_squares(elevation);
  if (squares == nullptr) return;
  // The fill spreads left, right, up and down; an explicit stack keeps deep
  // roofs off the call stack.
  std::vector<int> pending{row * kSquareGridWidth + column};
  if (column < 0 || column >= kSquareGridWidth) pending.clear();
  while (!pending.empty()) {
    const int square = pending.back();
    pending.pop_back();
    const int c = square % kSquareGridWidth;
    const int r = square / kSquareGridWidth;
    if (r < 0 || r >= kSquareGridHeight) continue;
    int32_t& word = squares[square];
    if (same_as_empty(square_roof_index(word))) continue;
    if (show != 0) {
      if ((word & kSquareRoofHidden) == 0) continue;
      word &= ~kSquareRoofHidden;
    } else {
      if ((word & (kSquareRoofHidden | kSquareRoofNeverHidden)) != 0) continue;
      word |= kSquareRoofHidden;
    }
    if (c > 0) pending.push_back(square - 1);
    if (c < kSquareGridWidth - 1) pending.push_back(square + 1);
    if (r > 0) pending.push_back(square - kSquareGridWidth);
    if (r < kSquareGridHeight - 1) pending.push_back(square + kSquareGridWidth);
  }
}

int tile_roof_hit(int x, int y, int elevation) {
  if (!tile_roofs_visible()) return 0;
  const int32_t* squares = tile_squares(elevation);
  if (squares == nullptr) return 0;
  int column, row;
  screen_to_roof_coords(x, y, elevation, &column, &row);
  if (column < 0 || column >= kSquareGridWidth || row < 0 || row >= kSquareGridHeight) return 0;
  const int square = row * kSquareGridWidth + column;
  const int32_t word = squares[square];
  if ((word & kSquareRoofHidden) != 0 || same_as_empty(square_roof_index(word))) return 0;
  int rx, ry;
  if (roof_to_screen(square, &rx, &ry, elevation) == -1) return 0;
  CacheEntry* handle;
  Art* art = art_lock(art_id(kArtTiles, square_roof_index(word), 0, 0, 0), &handle);
  if (art == nullptr) return 0;
  int hit = 0;
  int w, h;
  const uint8_t* pixels = art_frame_data(art, 0, 0);
  if (pixels != nullptr && art_frame_width_height(art, 0, 0, &w, &h) == 0) {
    const int px = x - rx;
    const int py = y - ry;
    if (px >= 0 && px < w && py >= 0 && py < h && pixels[py * w + px] != 0) hit = 1;
  }
  art_unlock(handle);
  return hit;
}

int tile_squares_in_rect(const Rect* rect, int elevation, int* out, int max) {
  int count = 0;
  for_squares_in_rect(rect, elevation, false, [&](int square) {
    int x, y;
    if (count >= max || square_to_screen(square, &x, &y, elevation) == -1) return;
    if (x >= rect->ulx && y >= rect->uly && x + kSquareArtWidth - 1 <= rect->lrx &&
        y + kSquareArtHeight - 1 <= rect->lry) {
      out[count++] = square;
    }
  });
  return count;
}

void tile_draw_grid(const Rect* rect, int elevation) {
  if (grid_visible == 0) return;
  for (int y = rect->uly - 12; y < rect->lry + 12; y += 6) {
    for (int x = rect->ulx - 32; x < rect->lrx + 32; x += 16) {
      const int tile = tile_from_screen(x, y, elevation);
      if (tile != -1) tile_draw_grid_hex(tile, elevation, rect);
    }
  }
}

void tile_draw_grid_hex(int tile, int elevation, const Rect* rect) {
  int x, y;
  if (tile_to_screen(tile, &x, &y, elevation) == -1) return;
  Rect cell{x, y, x + kHexCellWidth - 1, y + kHexCellHeight - 1};
  Rect area, clip;
  if (rect_intersect(rect, &tile_view_rect(), &area) == -1) return;
  if (rect_intersect(&cell, &area, &clip) == -1) return;
  constexpr int kGrey = 0, kBlue = 1, kRed = 2;
  const int image = obj_blocking_at(nullptr, tile, elevation) != nullptr ? kRed
                    : obj_tile_occupied(tile, elevation) != 0            ? kBlue
                                                                         : kGrey;
  const uint8_t* src = tile_hex_image(image) + (clip.uly - y) * kHexCellWidth + (clip.ulx - x);
  uint8_t* dst = tile_view_buffer() + clip.uly * tile_view_pitch() + clip.ulx;
  const int w = clip.lrx - clip.ulx + 1;
  const int h = clip.lry - clip.uly + 1;
  if (image == kGrey) {
    obj_blit_blend(src, w, h, kHexCellWidth, dst, tile_view_pitch(), obj_tint_blend(0),
                   obj_tint_weight_b());
  } else {
    trans_buf_to_buf(src, w, h, kHexCellWidth, dst, tile_view_pitch());
  }
}

void tile_redraw_grid_hex(int tile, int elevation) {
  int x, y;
  if (tile_to_screen(tile, &x, &y, elevation) == -1) return;
  Rect cell{x, y, x + kHexCellWidth - 1, y + kHexCellHeight - 1};
  tile_draw_grid_hex(tile, elevation, &tile_view_rect());
  map_view_blit(&cell);
}

int tile_toggle_grid() {
  grid_visible = 1 - grid_visible;
  return grid_visible;
}
void tile_grid_on() { grid_visible = 1; }
void tile_grid_off() { grid_visible = 0; }
int tile_grid_visible() { return grid_visible; }

int tile_line_of_hexes(int from, int to, int* out, int max) {
  if (max <= 1) return 0;
  int count = 0;
  out[count++] = from;
  int a[2], b[2];
  if (tile_to_screen(from, &a[0], &a[1], 0) == -1 || tile_to_screen(to, &b[0], &b[1], 0) == -1) {
    return count;
  }
  int twice[2], sign[2];
  for (int i = 0; i < 2; ++i) {
    a[i] += i == 0 ? kHexCellWidth / 2 : kHexCellHeight / 2;
    b[i] += i == 0 ? kHexCellWidth / 2 : kHexCellHeight / 2;
    twice[i] = 2 * std::abs(b[i] - a[i]);
    sign[i] = (b[i] > a[i]) - (b[i] < a[i]);
  }
  const int major = twice[0] > twice[1] ? 0 : 1;
  const int minor = 1 - major;
  int err = twice[minor] - twice[major] / 2;
  for (;;) {
    const int t = tile_from_screen(a[0], a[1], 0);
    if (t != -1 && t != out[count - 1] && (count < 2 || t != out[count - 2])) {
      out[count++] = t;
      if (t == to || count >= max) return count;
    }
    if (a[major] == b[major]) return count;
    if (err >= 0) {
      a[minor] += sign[minor];
      err -= twice[major];
    }
    a[major] += sign[major];
    err += twice[minor];
  }
}

int tile_scroll_to(int tile, int flags) {
  const int start = tile_center();
  if (tile == start) return -1;
  int line[kLineMax];
  const int count = tile_line_of_hexes(start, tile, line, kLineMax);
  if (count == 0) return -1;
  int i = 1;
  for (; i < count; ++i) {
    if (tile_set_center(line[i], 0) == -1) break;
  }
  if ((flags & kScrollAllOrNothing) != 0 && i < count) {
    tile_set_center(start, 0);
    return -1;
  }
  if ((flags & kScrollRedraw) != 0 && tile_refresh_enabled()) tile_refresh_display();
  return 0;
}
