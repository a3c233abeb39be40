// The anti-aliased font manager: the game's own fonts, "font%d.aaf" (n 0-15).
// Each glyph pixel is a blend level 0-15 rather than a bit; drawing mixes the
// text colour into what is already in the buffer through the colour's blend
// table. The manager serves font ids 100-110 (font 100 + n is slot n).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

constexpr int kAafFontSlots = 16;
constexpr int kAafFirstId = 100;
constexpr int kAafLastId = 110;
// Header (magic and four values) and the 256 glyph records.
constexpr int kAafHeaderSize = 2060;

struct AafGlyph {
  int16_t width;
  int16_t height;
  int32_t offset;  // into the pixel data
};

struct AafFont {
  int16_t max_height;      // height of the line above the baseline
  int16_t letter_spacing;  // gap after every character
  int16_t space_width;     // advance of code 32
  int16_t line_spacing;    // extra gap between lines
  int16_t widest;          // largest glyph width, found while loading
  AafGlyph glyphs[256];
  uint8_t* pixels;  // one blend level per pixel; null for an empty slot
};

extern const FontManager aaf_font_manager;

// Where the fonts take their pixel memory (`tag` and `line` name the taker
// for the allocator's records): the game gives them the interpreter's
// allocator. Null for either goes back to the default, the guarded memory.
// A font gives its pixels back to the allocator they came from.
using FontmgrAllocFunc = void* (*)(size_t size, const char* tag, int line);
using FontmgrFreeFunc = void (*)(void* ptr, const char* tag, int line);
void fontmgr_set_memory(FontmgrAllocFunc alloc, FontmgrFreeFunc free);

// Loads every "font%d.aaf" that is there and selects the first loaded one.
// 0, or -1 when none loaded.
int fontmgr_init();
void fontmgr_exit();

// Loads slot n: 0, or -1 with the slot left as it was.
int aaf_load(int n);

int aaf_select(int font);
void aaf_text_to_buf(uint8_t* buf, const char* text, int width, int pitch, int color);
int aaf_height();
int aaf_width(const char* text);
int aaf_char_width(int c);
int aaf_mono_width(const char* text);
int aaf_spacing();
int aaf_size(const char* text);
int aaf_max();

// The current font id (100 + slot), or -1 while none is loaded.
int aaf_current();
int aaf_line_spacing();
int aaf_space_width();

void swap16(uint16_t* value);
void swap32(uint32_t* value);
