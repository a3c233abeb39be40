// Colour tables and the palette. All drawing uses 8-bit palette indices; the
// tables here turn colour arithmetic into palette indices with one lookup:
// - color_table: any 15-bit colour (r << 10 | g << 5 | b) to the nearest
//   used palette index;
// - intensity_table: a colour made darker or lighter (colour << 8 | level;
//   level 0 black, 128 the colour itself, 255 almost white);
// - mix_add_table, mix_mul_table: the additive and the multiplicative mix of
//   two colours (a << 8 | b);
// - blend tables, made on demand per colour for anti-aliased text.
// The tables come from a colour-table file ("color.pal") or are built from a
// palette. The module also keeps the palette on the display (the system
// palette) with its gamma table, and fades it.
//
// Palettes are 256 {r, g, b} triples of 6-bit components (0-63), 768 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kPaletteSize = 768;
constexpr int kColorTableSize = 32768;
constexpr int kBlendRows = 16;
constexpr int kColorStackMax = 16;

// "color.pal": the palette, the colour table, then optionally the tag and the
// three derived tables.
// The colour table file that start-up reads.
constexpr const char* kColorFileName = "color.pal";
constexpr size_t kColorFilePaletteOnlySize = kPaletteSize + kColorTableSize;  // 33536
constexpr uint32_t kColorFileTag = 0x4E455743;  // the bytes 'C' 'W' 'E' 'N' read little-endian
constexpr size_t kColorFileTaggedSize = kColorFilePaletteOnlySize + 4 + 3 * 65536;  // 230148

// The tables, readable by everyone; change them only through this module.
extern uint8_t color_used[256];              // 1 used, 0 excluded (never chosen)
extern uint8_t color_palette[kPaletteSize];  // the palette the tables describe
extern uint8_t color_table[kColorTableSize];
extern uint8_t intensity_table[65536];
extern uint8_t mix_add_table[65536];
extern uint8_t mix_mul_table[65536];
extern uint8_t gamma_table[64];

// File hooks: open (name, mode bits) -> handle or -1; read -> bytes read;
// close. Mode bits: 0x1 write, 0x10 append, else read; 0x100 text, 0x200 binary.
constexpr int kColorModeWrite = 0x1;
constexpr int kColorModeAppend = 0x10;
constexpr int kColorModeText = 0x100;
constexpr int kColorModeBinary = 0x200;
using ColorOpenFunc = intptr_t (*)(const char* name, int mode);
using ColorReadFunc = intptr_t (*)(intptr_t file, void* buffer, size_t size);
using ColorCloseFunc = int (*)(intptr_t file);
using ColorMallocFunc = void* (*)(size_t size);
using ColorReallocFunc = void* (*)(void* ptr, size_t size);
using ColorFreeFunc = void (*)(void* ptr);
using ColorNameMangler = const char* (*)(const char* name);
// Called during fades every 128 steps, with the step / 128.
using ColorFadeFunc = void (*)(int step);

// Loading and building.
// Runs once: gamma 1.0, "color.pal", then shows its palette. 1, or 0 when the
// file cannot be loaded (later calls return 1).
int color_init();
void color_exit();
// 1 on success, 0 when the file cannot be opened (the error text says so and
// the tables keep their contents).
int color_load_table(const char* name);
// Builds every table from a palette of 8-bit components and an optional
// exclusion mask (non-zero = excluded). 0, or 1 when out of memory.
int color_build_table(const uint8_t* palette, const uint8_t* mask);
// As color_build_table, then shows the palette. 0, or 1 on failure.
int color_build_table_and_show(const uint8_t* palette, const uint8_t* mask);
void color_set_palette(const uint8_t* palette);
void color_set_entry(int index, int r, int g, int b);
void color_get_entry(int index, int* r, int* g, int* b);
uint8_t* color_get_palette();
int color_is_used(int index);
// Palette stack of up to 16 saved {color_used, color_palette, color_table}.
int color_push();
int color_pop();
const char* color_error();
void color_build_intensity_table();
void color_build_mix_row(int color);
void color_build_mix_tables();
void color_fill_distances(uint32_t* distances, int n);
void color_set_file_hooks(ColorOpenFunc open, ColorReadFunc read, ColorCloseFunc close);
void color_set_memory_hooks(ColorMallocFunc malloc_fn, ColorReallocFunc realloc_fn,
                            ColorFreeFunc free_fn);
void color_set_name_mangler(ColorNameMangler mangler);
intptr_t color_file_open(const char* name, int mode);
intptr_t color_file_read(intptr_t file, void* buffer, size_t size);
int color_file_close(intptr_t file);

// A number that changes whenever the tables change (a load, a build, a pop
// of the palette stack), so that anything made from them knows when to make
// it again. Whoever writes the tables directly calls color_tables_changed.
uint32_t color_tables_version();
void color_tables_changed();

// Lookups.
int color_to_rgb555(int index);
// The 15-bit colour of five-bit red, green and blue: the index into color_table.
constexpr int color_rgb555(int r, int g, int b) { return (r << 10) | (g << 5) | b; }
int color_index_of(int rgb555);
// intensity 0 .. 0x1FFFF, 0x10000 being the colour itself.
int color_intensity(int intensity, int color);
int color_mix_add(int a, int b);
int color_mix_mul(int a, int b);
// The 16 rows of 256 indices of the colour's blend table (row-major, row k
// at k * 256), made on first use; every get takes a reference.
uint8_t* color_get_blend_table(int color);
void color_free_blend_table(int color);

// The display palette (kept before gamma).
void color_set_system_palette(const uint8_t* palette);
void color_set_system_palette_range(const uint8_t* entries, int first, int last);
void color_set_system_entry(int index, int r, int g, int b);
void color_get_system_entry(int index, int* r, int* g, int* b);
uint8_t* color_get_system_palette();
void color_set_black();
void color_fade_to(const uint8_t* from, const uint8_t* to, int steps);
void color_set_fade_callback(ColorFadeFunc func);
void color_set_gamma(double gamma);
double color_get_gamma();
