// Colour tables and the palette: the colour-table file, the inverse colour
// map, the intensity, mix and blend tables, the palette stack, and the
// system palette with its gamma table and fades.
#include "platform/color.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/debug.h"
#include "platform/svga.h"

// One flag per palette entry: 1 for a usable colour, 0 for an excluded one. The intensity and mix
// builders treat excluded entries specially, so the flags must be current before those tables are
// built.
uint8_t color_used[256];
uint8_t color_palette[kPaletteSize] = {63, 63, 63};
// The inverse map: a 15-bit RGB value (5 bits each, red on top) gives a palette index. It must
// agree with color_palette, since every derived table is looked up through it.
uint8_t color_table[kColorTableSize];
// Indexed by (colour << 8) | level. Levels 0-127 run from black towards the colour, 128 is the
// colour itself and higher levels run towards white.
uint8_t intensity_table[65536];
// Both mix tables are indexed by (first colour << 8) | second colour and hold a palette index.
uint8_t mix_add_table[65536];
uint8_t mix_mul_table[65536];
// Gamma 1.0 (the identity) until color_set_gamma says otherwise.
uint8_t gamma_table[64] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                           32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
                           48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

namespace {

constexpr const char* kErrNone = "color: No errors\n";
constexpr const char* kErrNotFound = "color: color table not found\n";
constexpr const char* kErrOverflow = "color: colorpalettestack overflow\n";
constexpr const char* kErrUnderflow = "color: colorpalettestack underflow";

// The block holds color_used, color_palette and color_table in that order; color_push and
// color_pop must agree on these offsets.
constexpr size_t kStackBlockSize = 256 + kPaletteSize + kColorTableSize;  // 33792
// More excluded palette entries than this (half the palette) make a damaged file.
constexpr int kExcludedDamaged = 128;

// Users receive a pointer to rows, not to the record, so they give a table back by its colour
// number. The count includes one reference held by the cache itself.
struct BlendTable {
  int count;
  uint8_t rows[kBlendRows][256];
};

// The palette last asked for, before gamma. Keeping the uncorrected values lets color_set_gamma
// apply a new curve without adding to the rounding of the old one.
uint8_t system_palette[kPaletteSize];
double current_gamma = 1.0;
const char* error_text = kErrNone;
bool initialised = false;

ColorOpenFunc open_hook = nullptr;
ColorReadFunc read_hook = nullptr;
ColorCloseFunc close_hook = nullptr;
ColorMallocFunc malloc_hook = std::malloc;
ColorReallocFunc realloc_hook = std::realloc;
ColorFreeFunc free_hook = std::free;
ColorNameMangler name_mangler = nullptr;
ColorFadeFunc fade_callback = nullptr;

// Filled on demand by color_get_blend_table; a null slot means the table for that colour has not
// been made or has been freed.
BlendTable* blend_tables[256];
// The free function of the hooks each table was made with: a table outlives
// a change of the hooks and goes back to the allocator that made it.
ColorFreeFunc blend_table_free[256];
// Slots below stack_depth own a saved block each; color_pop and color_exit null a slot when its
// block goes.
uint8_t* palette_stack[kColorStackMax];
int stack_depth = 0;
// Starts at 1: a record of version 0 was made from no tables.
uint32_t tables_version = 1;

// The 6-bit component sent to the display for a component. Components are
// 0-63; anything larger is sent as 63 rather than read past the table.
inline uint8_t gamma_of(uint8_t component) { return gamma_table[component > 63 ? 63 : component]; }

inline void rgb555_parts(int index, int* r, int* g, int* b) {
  const int rgb = color_to_rgb555(index);
  *r = (rgb >> 10) & 31;
  *g = (rgb >> 5) & 31;
  *b = rgb & 31;
}

// Row 0 leaves the background as it is and rows 1-7 move it towards the colour in sevenths. With k
// = 3, a colour component of 31 over a background of 10 gives (93 + 40) / 7 = 19. color_table and
// intensity_table must already be current.
void build_blend_table(BlendTable* table, int color) {
  for (int i = 0; i < 256; i++) table->rows[0][i] = static_cast<uint8_t>(i);
  int cr;
  int cg;
  int cb;
  rgb555_parts(color, &cr, &cg, &cb);
  for (int k = 1; k <= 7; k++) {
    for (int p = 0; p < 256; p++) {
      int pr;
      int pg;
      int pb;
      rgb555_parts(p, &pr, &pg, &pb);
      const int r = (k * cr + (7 - k) * pr) / 7;
      const int g = (k * cg + (7 - k) * pg) / 7;
      const int b = (k * cb + (7 - k) * pb) / 7;
      table->rows[k][p] = color_table[color_rgb555(r, g, b)];
    }
  }
  // Rows 8-15 ignore the background: each is filled with one shade of the colour. The level goes
  // from 127 at k = 0 through 146 at k = 1 to 255 at k = 7, so the row brightens towards white.
  for (int k = 0; k < 8; k++) {
    const int level = (k * 65536 / 7 + 65535) >> 9;
    std::memset(table->rows[8 + k], intensity_table[(color << 8) | level], 256);
  }
}

// Tables are rewritten in place with their counts untouched, so pointers already handed out stay
// valid and see the new colours.
void rebuild_blend_tables() {
  for (int c = 0; c < 256; c++) {
    if (blend_tables[c] != nullptr) build_blend_table(blend_tables[c], c);
  }
}

// The order matters: additive mixing reads the intensity table when a sum overflows, and the blend
// tables read it for their upper rows.
void build_derived_tables() {
  color_tables_changed();
  color_build_intensity_table();
  color_build_mix_tables();
  rebuild_blend_tables();
}

// Reads up to size bytes through the read hook; returns the count read.
size_t read_some(intptr_t file, void* buffer, size_t size) {
  // A failed read (-1, also the answer with no hook set) counts as zero bytes, so the caller's
  // byte totals never shrink.
  const intptr_t n = color_file_read(file, buffer, size);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// The incremental inverse colour map search (Spencer W. Thomas, Graphics
// Gems II) for one colour, over 32 cells per axis of 8 levels each.
constexpr int kCells = 32;
constexpr int64_t kStep = 2 * 64;  // the increment grows by 2 x xsqr per cell

// Walks one line of cells: from `center` up to the last cell, then from
// center - 1 down to 0. The distance at center is `d` and changes by the
// incremental steps from `inc`. visit(cell, distance) says whether the cell
// (or the line below it) improved; each direction stops at the first cell
// without improvement after a run of improvements. True when any improved.
template <typename Visit>
bool walk_line(int center, int64_t d, int64_t inc, Visit visit) {
  bool detect = false;
  int64_t dist = d;
  int64_t step = inc;
  for (int i = center; i < kCells; i++, dist += step, step += kStep) {
    if (visit(i, dist)) {
      detect = true;
    } else if (detect) {
      break;
    }
  }
  // Going down, the step into center - 1 is one kStep smaller than the step out of center, and it
  // is subtracted. For a component of 20 the center is cell 2, d is 0 and inc is 64: cell 3 gets 0
  // + 64, and cell 1 gets 0 - (64 - 128) = 64, both 8 levels away squared.
  step = inc - kStep;
  dist = d - step;
  for (int i = center - 1; i >= 0; i--) {
    if (visit(i, dist)) {
      detect = true;
    } else if (detect) {
      break;
    }
    step -= kStep;
    dist -= step;
  }
  return detect;
}

// Enters one palette colour into the inverse map wherever it is nearer than the colours before it.
// Components are 8-bit, so that >> 3 yields a cell from 0 to 31. The three nested walks cover red,
// green and blue, and an outer walk counts a plane or line as improved when some cell inside it
// was.
void inverse_map_color(uint32_t* dist, int index, int red, int green, int blue) {
  const int rcenter = red >> 3;
  const int gcenter = green >> 3;
  const int bcenter = blue >> 3;
  const int rd = red - (8 * rcenter + 4);
  const int gd = green - (8 * gcenter + 4);
  const int bd = blue - (8 * bcenter + 4);
  // The start is weighted (red 1/9, green 1/36); the steps are not.
  const int64_t start = static_cast<unsigned>(rd * rd) / 9u + static_cast<unsigned>(gd * gd) / 36u +
                        static_cast<unsigned>(bd * bd);
  // The change in squared distance from the center cell to the next one up. Red 20 lies in cell 2,
  // whose middle is 20; the increment is 2 * (192 - 160) = 64, which is the 8-level distance to
  // the middle of cell 3, squared.
  const int64_t crinc = 2 * (64 * (rcenter + 1) - 8 * red);
  const int64_t cginc = 2 * (64 * (gcenter + 1) - 8 * green);
  const int64_t cbinc = 2 * (64 * (bcenter + 1) - 8 * blue);
  const uint8_t value = static_cast<uint8_t>(index);
  walk_line(rcenter, start, crinc, [&](int r, int64_t rdist) {
    return walk_line(gcenter, rdist, cginc, [&](int g, int64_t gdist) {
      const int base = r * 1024 + g * 32;
      return walk_line(bcenter, gdist, cbinc, [&](int b, int64_t bdist) {
        // Equal distances do not replace, so among equally near colours the one entered first,
        // which has the lower index, keeps the cell.
        if (bdist >= static_cast<int64_t>(dist[base + b])) return false;
        dist[base + b] = static_cast<uint32_t>(bdist);
        color_table[base + b] = value;
        return true;
      });
    });
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Hooks.

void color_set_file_hooks(ColorOpenFunc open, ColorReadFunc read, ColorCloseFunc close) {
  open_hook = open;
  read_hook = read;
  close_hook = close;
}

// Blend tables remember the free function they were made with, but palette stack blocks go to
// whichever free hook is set when they are popped or color_exit runs.
void color_set_memory_hooks(ColorMallocFunc malloc_fn, ColorReallocFunc realloc_fn,
                            ColorFreeFunc free_fn) {
  malloc_hook = malloc_fn;
  realloc_hook = realloc_fn;
  free_hook = free_fn;
}

void color_set_name_mangler(ColorNameMangler mangler) { name_mangler = mangler; }

intptr_t color_file_open(const char* name, int mode) {
  return open_hook != nullptr ? open_hook(name, mode) : -1;
}

intptr_t color_file_read(intptr_t file, void* buffer, size_t size) {
  return read_hook != nullptr ? read_hook(file, buffer, size) : -1;
}

int color_file_close(intptr_t file) { return close_hook != nullptr ? close_hook(file) : -1; }

// ---------------------------------------------------------------------------
// Loading and building.

int color_init() {
  if (initialised) return 1;
  initialised = true;
  // This also sends system_palette to the display, before the table file is read.
  color_set_gamma(1.0);
  if (color_load_table(kColorFileName) == 0) {
    // Not fatal: the caller builds a table from the current palette.
    std::fprintf(stderr, "color: %s is missing; the colours are made from the current palette\n",
                 kColorFileName);
    return 0;
  }
  color_set_system_palette(color_palette);
  return 1;
}

// Drops the cache's own reference to each blend table, which frees those whose users have all
// given theirs back, and discards saved palettes without restoring them.
void color_exit() {
  for (int c = 0; c < 256; c++) {
    if (blend_tables[c] != nullptr) color_free_blend_table(c);
  }
  for (int i = 0; i < stack_depth; i++) {
    free_hook(palette_stack[i]);
    palette_stack[i] = nullptr;
  }
  stack_depth = 0;
}

namespace {

// A table file shorter than the tables it must hold is damaged: said on
// standard error as well as in the debug output.
void report_short(const char* name, size_t got, size_t expected) {
  debug_printf("color: %s is short: %zu of %zu bytes, the rest keeps its old contents\n", name, got,
               expected);
  std::fprintf(stderr,
               "color: %s is damaged: %zu of its %zu bytes; the rest keeps its old contents\n",
               name, got, expected);
}

}  // namespace

// Reads 256 RGB triples, the inverse map and a tag, then either the stored intensity and mix
// tables or, without the tag, builds them. Returns 0 only when the file cannot be opened; a short
// file is reported but still returns 1. The display palette is left to the caller.
int color_load_table(const char* name) {
  if (name_mangler != nullptr) name = name_mangler(name);
  const intptr_t file = open_hook != nullptr ? open_hook(name, kColorModeBinary) : -1;
  if (file == -1) {
    error_text = kErrNotFound;
    return 0;
  }

  size_t got = 0;
  int excluded = 0;
  for (int i = 0; i < 256; i++) {
    // Starting from the present entry means that bytes missing from a short file leave the old
    // components in place.
    uint8_t rgb[3] = {color_palette[i * 3], color_palette[i * 3 + 1], color_palette[i * 3 + 2]};
    for (int k = 0; k < 3; k++) got += read_some(file, &rgb[k], 1);
    // A component above 63 marks the entry as excluded: it becomes black and unused, and the
    // inverse map is still read from the file as it stands.
    if (rgb[0] > 63 || rgb[1] > 63 || rgb[2] > 63) {
      std::memset(&color_palette[i * 3], 0, 3);
      color_used[i] = 0;
      ++excluded;
    } else {
      std::memcpy(&color_palette[i * 3], rgb, 3);
      color_used[i] = 1;
    }
  }
  got += read_some(file, color_table, sizeof(color_table));
  // A few excluded entries are part of the format; a palette made mostly of
  // them shows a black screen and is no palette.
  if (excluded > kExcludedDamaged) {
    debug_report("color: %s is damaged: %d of its 256 colours are out of range and show black\n",
                 name, excluded);
  }

  uint8_t tag_bytes[4] = {0, 0, 0, 0};
  got += read_some(file, tag_bytes, 4);
  // Assembled low byte first, so the comparison does not depend on the byte order of the machine.
  uint32_t tag = static_cast<uint32_t>(tag_bytes[0]) | static_cast<uint32_t>(tag_bytes[1]) << 8 |
                 static_cast<uint32_t>(tag_bytes[2]) << 16 |
                 static_cast<uint32_t>(tag_bytes[3]) << 24;
  size_t expected = kColorFilePaletteOnlySize;
  if (tag == kColorFileTag) {
    expected = kColorFileTaggedSize;
    got += read_some(file, intensity_table, sizeof(intensity_table));
    got += read_some(file, mix_add_table, sizeof(mix_add_table));
    got += read_some(file, mix_mul_table, sizeof(mix_mul_table));
    if (got < expected) report_short(name, got, expected);
  } else {
    if (got < expected) report_short(name, got, expected);
    // These need the palette, flags and inverse map read above, and the mix tables need the
    // intensity table.
    color_build_intensity_table();
    color_build_mix_tables();
  }
  // Only a complete file can have surplus bytes, so one more byte is tried just in that case.
  if (got == expected) {
    uint8_t extra;
    if (read_some(file, &extra, 1) != 0) {
      debug_printf("color: %s holds bytes past its %zu bytes of tables; they are ignored\n", name,
                   expected);
    }
  }
  // Blend tables are not stored in the file, so those in use are remade on both paths, after the
  // intensity table is in place.
  rebuild_blend_tables();
  color_tables_changed();
  color_file_close(file);
  return 1;
}

// Fills an n by n by n grid with the largest 32-bit value, so that the first colour to reach a
// cell wins it. The product is computed in size_t because the first factor is converted.
void color_fill_distances(uint32_t* distances, int n) {
  const size_t count = static_cast<size_t>(n) * n * n;
  for (size_t i = 0; i < count; i++) distances[i] = 0xFFFFFFFFu;
}

// Builds the inverse map from a palette with 8-bit components, unlike color_palette, which holds
// 6-bit ones. A nonzero mask byte excludes that entry: it claims no cells and its old
// color_palette value stays. Returns 1 when the distance buffer cannot be allocated, before
// anything has changed, and 0 on success.
int color_build_table(const uint8_t* palette, const uint8_t* mask) {
  uint32_t* dist = static_cast<uint32_t*>(malloc_hook(kColorTableSize * sizeof(uint32_t)));
  if (dist == nullptr) return 1;
  color_fill_distances(dist, 32);
  std::memset(color_table, 0, sizeof(color_table));
  for (int i = 0; i < 256; i++) {
    if (mask != nullptr && mask[i] != 0) {
      color_used[i] = 0;
      continue;
    }
    inverse_map_color(dist, i, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
    // From 8 to 6 bits: 255 becomes 63. The derived tables read color_palette, so this must come
    // before they are built.
    color_palette[i * 3] = palette[i * 3] >> 2;
    color_palette[i * 3 + 1] = palette[i * 3 + 1] >> 2;
    color_palette[i * 3 + 2] = palette[i * 3 + 2] >> 2;
    color_used[i] = 1;
  }
  free_hook(dist);
  build_derived_tables();
  return 0;
}

int color_build_table_and_show(const uint8_t* palette, const uint8_t* mask) {
  if (color_build_table(palette, mask) != 0) return 1;
  color_set_system_palette(color_palette);
  return 0;
}

// Changes the palette alone; the inverse map, the derived tables and the display keep their old
// contents.
void color_set_palette(const uint8_t* palette) {
  std::memcpy(color_palette, palette, kPaletteSize);
}

void color_set_entry(int index, int r, int g, int b) {
  if (index < 0 || index > 255) return;
  color_palette[index * 3] = static_cast<uint8_t>(r);
  color_palette[index * 3 + 1] = static_cast<uint8_t>(g);
  color_palette[index * 3 + 2] = static_cast<uint8_t>(b);
}

// The index wraps to 0-255, so 256 reads entry 0, whereas color_set_entry ignores an index out of
// range.
void color_get_entry(int index, int* r, int* g, int* b) {
  index &= 0xFF;
  *r = color_palette[index * 3];
  *g = color_palette[index * 3 + 1];
  *b = color_palette[index * 3 + 2];
}

uint8_t* color_get_palette() { return color_palette; }

int color_is_used(int index) { return color_used[index & 0xFF]; }

// Saves only the flags, palette and inverse map; the derived tables are left out because color_pop
// rebuilds them from these three. Returns 0 when the stack is full or memory runs out.
int color_push() {
  if (stack_depth >= kColorStackMax) {
    error_text = kErrOverflow;
    return 0;
  }
  uint8_t* block = static_cast<uint8_t*>(malloc_hook(kStackBlockSize));
  if (block == nullptr) return 0;
  std::memcpy(block, color_used, 256);
  std::memcpy(block + 256, color_palette, kPaletteSize);
  std::memcpy(block + 256 + kPaletteSize, color_table, kColorTableSize);
  palette_stack[stack_depth++] = block;
  return 1;
}

// Restores the newest saved state and rebuilds the intensity, mix and blend tables. The display
// palette is not sent.
int color_pop() {
  if (stack_depth == 0) {
    error_text = kErrUnderflow;
    return 0;
  }
  uint8_t* block = palette_stack[--stack_depth];
  palette_stack[stack_depth] = nullptr;
  std::memcpy(color_used, block, 256);
  std::memcpy(color_palette, block + 256, kPaletteSize);
  std::memcpy(color_table, block + 256 + kPaletteSize, kColorTableSize);
  free_hook(block);
  build_derived_tables();
  return 1;
}

const char* color_error() { return error_text; }

uint32_t color_tables_version() { return tables_version; }
void color_tables_changed() { ++tables_version; }

void color_build_intensity_table() {
  color_tables_changed();
  for (int c = 0; c < 256; c++) {
    uint8_t* row = &intensity_table[c << 8];
    // An excluded colour has no shades, so its whole row is index 0.
    if (color_used[c] == 0) {
      std::memset(row, 0, 256);
      continue;
    }
    int r;
    int g;
    int b;
    rgb555_parts(c, &r, &g, &b);
    for (int i = 0; i < 128; i++) {
      // f is i/128 as a 16.16 fraction. For red 20 at i = 64 it is 32768: the dark half gets 20 *
      // f >> 16 = 10, and the bright half 20 + (11 * f >> 16) = 25. At i = 0 the bright half is
      // the colour itself, which is why level 128 means unchanged.
      const int f = i * 512;
      row[i] = color_table[color_rgb555((r * f) >> 16, (g * f) >> 16, (b * f) >> 16)];
      row[128 + i] = color_table[color_rgb555(
          r + (((31 - r) * f) >> 16), g + (((31 - g) * f) >> 16), b + (((31 - b) * f) >> 16))];
    }
  }
}

// Fills the row of one colour in both mix tables. It relies on color_used, color_table and, for
// sums that overflow, the finished intensity table.
void color_build_mix_row(int color) {
  const int a = color & 0xFF;
  uint8_t* add_row = &mix_add_table[a << 8];
  uint8_t* mul_row = &mix_mul_table[a << 8];
  int r1;
  int g1;
  int b1;
  rgb555_parts(a, &r1, &g1, &b1);
  for (int b = 0; b < 256; b++) {
    // An excluded colour contributes nothing: the result is the other colour, or the first one
    // when both are excluded.
    if (color_used[a] == 0) {
      const uint8_t v = static_cast<uint8_t>(color_used[b] != 0 ? b : a);
      add_row[b] = v;
      mul_row[b] = v;
      continue;
    }
    if (color_used[b] == 0) {
      add_row[b] = static_cast<uint8_t>(a);
      mul_row[b] = static_cast<uint8_t>(a);
      continue;
    }
    int r2;
    int g2;
    int b2;
    rgb555_parts(b, &r2, &g2, &b2);
    int r = r1 + r2;
    int g = g1 + g2;
    int bl = b1 + b2;
    int m = r;
    if (g > m) m = g;
    if (bl > m) m = bl;
    if (m <= 31) {
      add_row[b] = color_table[color_rgb555(r, g, bl)];
    } else {
      // When the largest sum passes 31, the overshoot is taken off each channel, stopping at 0,
      // and the result is then brightened by the same amount. Sums of 41, 5 and 12 give an
      // overshoot of 10 and become 31, 0 and 2.
      const int o = m - 31;
      r = r > o ? r - o : 0;
      g = g > o ? g - o : 0;
      bl = bl > o ? bl - o : 0;
      const int base = color_table[color_rgb555(r, g, bl)];
      // 0.0078125 is 1/128, so the level comes to 128 plus the overshoot: 10 gives 70656 >> 9 =
      // 138. The largest overshoot, 31, gives 159, well inside the row.
      const int level = static_cast<int>(((m - 31) * 0.0078125 + 1.0) * 65536.0) >> 9;
      add_row[b] = intensity_table[(base << 8) | level];
    }
    // Dividing by 32 rather than 31 darkens slightly: full times full is 961 >> 5 = 30.
    mul_row[b] = color_table[color_rgb555((r1 * r2) >> 5, (g1 * g2) >> 5, (b1 * b2) >> 5)];
  }
}

void color_build_mix_tables() {
  for (int c = 0; c < 256; c++) color_build_mix_row(c);
}

// ---------------------------------------------------------------------------
// Lookups.

int color_to_rgb555(int index) {
  // Halving turns 6-bit components into 5-bit ones, 63 into 31. A component above 63 would spill
  // into the neighbouring field, so the palette must hold 0-63.
  index &= 0xFF;
  return ((color_palette[index * 3] >> 1) << 10) | ((color_palette[index * 3 + 1] >> 1) << 5) |
         (color_palette[index * 3 + 2] >> 1);
}

int color_index_of(int rgb555) { return color_table[rgb555 & 0x7FFF]; }

// Intensity is 16.16 fixed point: 0 is black, 65536 becomes level 128, the plain colour, and
// 131071 becomes level 255. Values outside are clamped to the end levels.
int color_intensity(int intensity, int color) {
  int level = intensity >> 9;
  if (level < 0) level = 0;
  if (level > 255) level = 255;
  return intensity_table[((color & 0xFF) << 8) | level];
}

int color_mix_add(int a, int b) { return mix_add_table[((a & 0xFF) << 8) | (b & 0xFF)]; }

int color_mix_mul(int a, int b) { return mix_mul_table[((a & 0xFF) << 8) | (b & 0xFF)]; }

// Returns the rows for one colour, building them on first use, or null when memory runs out. Pair
// each successful call with one color_free_blend_table for the same colour.
uint8_t* color_get_blend_table(int color) {
  color &= 0xFF;
  BlendTable* table = blend_tables[color];
  if (table == nullptr) {
    table = static_cast<BlendTable*>(malloc_hook(sizeof(BlendTable)));
    if (table == nullptr) return nullptr;
    // This first reference belongs to the cache; the increment below adds the caller's. A table
    // therefore starts at 2 and stays cached at 1 after its only user returns it.
    table->count = 1;
    build_blend_table(table, color);
    blend_tables[color] = table;
    blend_table_free[color] = free_hook;
  }
  table->count++;
  return &table->rows[0][0];
}

void color_free_blend_table(int color) {
  color &= 0xFF;
  BlendTable* table = blend_tables[color];
  if (table == nullptr) return;
  if (--table->count <= 0) {
    // Clearing the slot afterwards makes the next request build a new table.
    blend_table_free[color](table);
    blend_tables[color] = nullptr;
  }
}

// ---------------------------------------------------------------------------
// The display palette.

void color_set_system_palette(const uint8_t* palette) {
  uint8_t out[kPaletteSize];
  for (int i = 0; i < kPaletteSize; i++) {
    // Stored before gamma. The caller may pass system_palette itself, as color_set_gamma does,
    // since each byte is then just written back to its own place.
    system_palette[i] = palette[i];
    out[i] = gamma_of(palette[i]);
  }
  svga_set_palette(out);
}

// Both ends are inclusive and entries begins with the colour for first, not with entry 0. For 10
// to 12, nine bytes are read and go to system_palette from byte 30. A bad range is ignored.
void color_set_system_palette_range(const uint8_t* entries, int first, int last) {
  if (first < 0 || last > 255 || first > last) return;
  const int count = last - first + 1;
  uint8_t out[kPaletteSize];
  for (int i = 0; i < count * 3; i++) {
    system_palette[first * 3 + i] = entries[i];
    out[i] = gamma_of(entries[i]);
  }
  svga_set_palette_range(out, first, count);
}

void color_set_system_entry(int index, int r, int g, int b) {
  if (index < 0 || index > 255) return;
  system_palette[index * 3] = static_cast<uint8_t>(r);
  system_palette[index * 3 + 1] = static_cast<uint8_t>(g);
  system_palette[index * 3 + 2] = static_cast<uint8_t>(b);
  svga_set_palette_entry(index, gamma_of(static_cast<uint8_t>(r)),
                         gamma_of(static_cast<uint8_t>(g)), gamma_of(static_cast<uint8_t>(b)));
}

void color_get_system_entry(int index, int* r, int* g, int* b) {
  index &= 0xFF;
  *r = system_palette[index * 3];
  *g = system_palette[index * 3 + 1];
  *b = system_palette[index * 3 + 2];
}

uint8_t* color_get_system_palette() { return system_palette; }

// Blanks only the display; system_palette keeps its colours, so sending it again brings the
// picture back.
void color_set_black() {
  static const uint8_t black[kPaletteSize] = {};
  svga_set_palette(black);
}

// Sends steps palettes, beginning with from itself, and then the exact target, so with steps of 0
// or less it goes straight to the target. Both arrays are read again in each step while
// system_palette is rewritten, so the ramp is linear only when neither is system_palette.
void color_fade_to(const uint8_t* from, const uint8_t* to, int steps) {
  uint8_t step_palette[kPaletteSize];
  for (int i = 0; i < steps; i++) {
    for (int j = 0; j < kPaletteSize; j++) {
      // From 60 to 0 in 4 steps this gives 60, 45, 30 and 15; the call after the loop supplies the
      // 0.
      step_palette[j] = static_cast<uint8_t>(from[j] - i * (from[j] - to[j]) / steps);
    }
    // Called at steps 0, 128, 256 and so on, with 0, 1, 2 as the argument, before the palette of
    // that step is sent.
    if (i % 128 == 0 && fade_callback != nullptr) fade_callback(i / 128);
    color_set_system_palette(step_palette);
  }
  color_set_system_palette(to);
}

void color_set_fade_callback(ColorFadeFunc func) { fade_callback = func; }

void color_set_gamma(double gamma) {
  current_gamma = gamma;
  for (int i = 0; i < 64; i++) {
    // The power is taken of the raw 0-63 component, not of a 0-1 fraction, so gammas above 1
    // brighten and soon reach the limit: at 1.1, component 32 gives 45.25, stored as 45, and 63 is
    // clamped to 63.
    const double v = std::pow(static_cast<double>(i), gamma);
    if (v > 63.0) {
      gamma_table[i] = 63;
    } else if (v > 0.0) {
      gamma_table[i] = static_cast<uint8_t>(v);
    } else {
      gamma_table[i] = 0;
    }
  }
  // Sends the stored palette again so that the new curve shows at once.
  color_set_system_palette(system_palette);
}

double color_get_gamma() { return current_gamma; }
