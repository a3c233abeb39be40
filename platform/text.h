// Text drawing through the current font. Fonts are grouped under font
// managers, each serving a contiguous range of font ids with its own drawing
// and measuring functions. Selecting a font (text_set_font) copies its
// manager's functions into the global text functions below, which every text
// operation calls.
//
// The built-in manager serves the 1-bit bitmap fonts 0-9 ("font%d.fon");
// the game registers the anti-aliased fonts 100-110 as a second manager.
#pragma once

#include <cstdint>

// TextFlags: the colour word of text drawing.
constexpr int kTextColorMask = 0xFF;     // palette index of the text
constexpr int kTextShadow = 0x10000;     // drawn first one pixel right and down in black
constexpr int kTextUnderline = 0x20000;  // last row of the font under the drawn text
constexpr int kTextMonospace = 0x40000;  // every character centred in a text_max cell
constexpr int kTextRefresh = 0x1000000;  // win_print: outline the text's rectangle
constexpr int kTextNoFill = 0x2000000;   // win_print: no background fill
constexpr int kTextClip = 0x4000000;     // win_print: clip to the window

using FontSelectFunc = int (*)(int font);
// Draws text into buf (pitch bytes a row), at most width pixels wide, with
// the colour word (palette index and TextFlags).
using TextToBufFunc = void (*)(uint8_t* buf, const char* text, int width, int pitch, int color);
using TextHeightFunc = int (*)();
using TextWidthFunc = int (*)(const char* text);
using TextCharWidthFunc = int (*)(int c);
using TextMonoWidthFunc = int (*)(const char* text);
using TextSpacingFunc = int (*)();
using TextSizeFunc = int (*)(const char* text);
using TextMaxFunc = int (*)();

struct FontManager {
  int32_t first_id;  // lowest font id served
  int32_t last_id;   // highest font id served (inclusive)
  FontSelectFunc select;
  TextToBufFunc text_to_buf;
  TextHeightFunc height;         // line height
  TextWidthFunc width;           // pixel width of a text
  TextCharWidthFunc char_width;  // width of one character
  TextMonoWidthFunc mono_width;  // width when drawn monospaced
  TextSpacingFunc spacing;       // gap between characters
  TextSizeFunc size;             // bytes of a buffer that holds the drawn text
  TextMaxFunc max;               // widest character, spacing included
};

constexpr int kFontManagerMax = 10;

// The current font's functions. Before any font is selected they draw
// nothing and measure 0.
extern TextToBufFunc text_to_buf;
extern TextHeightFunc text_height;
extern TextWidthFunc text_width;
extern TextCharWidthFunc text_char_width;
extern TextMonoWidthFunc text_mono_width;
extern TextSpacingFunc text_spacing;
extern TextSizeFunc text_size;
extern TextMaxFunc text_max;

// Loads the bitmap fonts, registers their manager and selects the first
// loaded font. 0, or -1 when no font loaded or the registration failed.
int text_init();
void text_exit();

// Registers a copy of the manager. -1 when 10 are registered, when its first
// id is not below its last id, or when any of its ids is already served.
int text_add_manager(const FontManager* manager);
// Removes the manager that serves the id; -1 when there is none, or when the
// current font lies in its range.
int text_remove_manager(int font);

// Selects a font: the result of its manager's select, or 0 with nothing
// changed when no manager serves the id.
int text_set_font(int font);
int text_get_font();
// Copies the manager that serves the id into *out: 1, or 0 when none does.
int text_find_manager(int font, FontManager* out);

// The built-in manager of bitmap fonts, ids 0-9.
constexpr int kBitmapFontCount = 10;
extern const FontManager builtin_font_manager;

// Loads "font%d.fon" into slot n: 0, or -1 (slot left empty) on a missing,
// short or damaged file.
int fon_load(int n);
int fon_select(int font);
void fon_text_to_buf(uint8_t* buf, const char* text, int width, int pitch, int color);
int fon_height();
int fon_width(const char* text);
int fon_char_width(int c);
int fon_mono_width(const char* text);
int fon_spacing();
int fon_size(const char* text);
int fon_max();
