// The font registry, the global text functions, and the built-in manager of
// 1-bit bitmap fonts "font%d.fon".
//
// A font file, little-endian:
//   0  int32 glyph count (characters 0 .. count - 1)
//   4  int32 height in pixels
//   8  int32 spacing in pixels
//   12 8 bytes not used
//   20 count x {int32 width, int32 offset into the bitmap}
//   then the bitmap: each glyph has height rows of (width + 7) / 8 bytes,
//   most significant bit first; its length is the last glyph's offset +
//   height x ((last glyph's width + 7) / 8).
#include "platform/text.h"

#include <cstdio>
#include <cstring>

#include "files/db.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/mem.h"

namespace {

// Limits that no real font comes near; a file beyond them is damaged.
constexpr int kMaxGlyphs = 65536;
constexpr int kMaxGlyphSize = 1024;            // width, height and spacing
constexpr int64_t kMaxBitmapBytes = 16 << 20;  // 16 MiB

struct Glyph {
  int32_t width;
  int32_t offset;
};

// The slot owns both arrays, which come from internal_malloc. Copying the struct copies only the
// pointers, so just one copy may ever go to free_font.
struct BitmapFont {
  int32_t count;  // 0: the slot is empty
  int32_t height;
  int32_t spacing;
  Glyph* glyphs;
  uint8_t* bitmap;
  int32_t widest;  // the widest glyph's width
};

BitmapFont fonts[kBitmapFontCount];
// Null or a pointer into fonts. The fon_ functions draw and measure through it, so whatever
// empties a slot must also clear it here.
BitmapFont* current_bitmap = nullptr;

// The first manager_count entries are in use. Their id ranges never overlap, so a lookup can stop
// at its first match.
FontManager managers[kFontManagerMax];
int manager_count = 0;
int current_font = -1;

void none_text_to_buf(uint8_t*, const char*, int, int, int) {}
int none_measure() { return 0; }
int none_measure_text(const char*) { return 0; }
int none_measure_char(int) { return 0; }

void reset_text_functions() {
  text_to_buf = none_text_to_buf;
  text_height = none_measure;
  text_width = none_measure_text;
  text_char_width = none_measure_char;
  text_mono_width = none_measure_text;
  text_spacing = none_measure;
  text_size = none_measure_text;
  text_max = none_measure;
}

// Also serves half-built fonts: null arrays are skipped, and the slot ends zeroed, so a second
// call does nothing.
void free_font(BitmapFont* font) {
  if (font->glyphs != nullptr) internal_free(font->glyphs);
  if (font->bitmap != nullptr) internal_free(font->bitmap);
  if (current_bitmap == font) current_bitmap = nullptr;
  *font = BitmapFont{};
}

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more never shifts
// into the sign of an int. Bytes 10 01 00 00 (hex) give 272.
int32_t read_le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

// Rows are padded to whole bytes: height 12 and width 9 take 12 x 2 = 24 bytes. The 64-bit result
// lets callers add an offset near the int32 limit without overflow.
int64_t glyph_bytes(int32_t height, int32_t width) {
  return static_cast<int64_t>(height) * ((width + 7) / 8);
}

// Reads, checks and keeps one font file; false (nothing kept) on failure.
bool load_font(XFile* stream, const char* name, BitmapFont* out) {
  uint8_t header[20];
  if (db_fread(header, 1, sizeof(header), stream) != sizeof(header)) {
    debug_printf("text: %s: short header\n", name);
    return false;
  }
  // Starts zeroed so that free_font can run on any failure path below and release only what was
  // allocated by then.
  BitmapFont font{};
  font.count = read_le32(header);
  font.height = read_le32(header + 4);
  font.spacing = read_le32(header + 8);
  // Checked before the count sizes any allocation or indexes the last glyph, so count - 1 is a
  // valid index from here on.
  if (font.count <= 0 || font.count > kMaxGlyphs) {
    debug_printf("text: %s: bad glyph count %d\n", name, font.count);
    return false;
  }
  if (font.height <= 0 || font.height > kMaxGlyphSize || font.spacing < 0 ||
      font.spacing > kMaxGlyphSize) {
    debug_printf("text: %s: bad height %d or spacing %d\n", name, font.height, font.spacing);
    return false;
  }

  const size_t table_bytes = static_cast<size_t>(font.count) * 8;
  uint8_t* table = static_cast<uint8_t*>(internal_malloc(table_bytes));
  font.glyphs = static_cast<Glyph*>(internal_malloc(sizeof(Glyph) * font.count));
  if (table == nullptr || font.glyphs == nullptr) {
    debug_printf("text: %s: out of memory\n", name);
    if (table != nullptr) internal_free(table);
    free_font(&font);
    return false;
  }
  const size_t got = db_fread(table, 1, table_bytes, stream);
  // A short read skips the decoding altogether; the table is then released once for both outcomes
  // before the failure is reported.
  for (int i = 0; i < font.count && got == table_bytes; i++) {
    font.glyphs[i].width = read_le32(table + i * 8);
    font.glyphs[i].offset = read_le32(table + i * 8 + 4);
  }
  internal_free(table);
  if (got != table_bytes) {
    debug_printf("text: %s: short glyph table (%zu of %zu bytes)\n", name, got, table_bytes);
    free_font(&font);
    return false;
  }

  // The bitmap's length comes from the last glyph; every glyph must lie
  // inside it, with a sane width and offset.
  const Glyph& last = font.glyphs[font.count - 1];
  // Stays -1 when the last glyph's own numbers are out of range, so the one test below catches
  // both that and an oversized bitmap.
  int64_t length = -1;
  if (last.width >= 0 && last.width <= kMaxGlyphSize && last.offset >= 0) {
    length = static_cast<int64_t>(last.offset) + glyph_bytes(font.height, last.width);
  }
  if (length < 0 || length > kMaxBitmapBytes) {
    debug_printf("text: %s: bad last glyph (width %d, offset %d)\n", name, last.width, last.offset);
    free_font(&font);
    return false;
  }
  for (int i = 0; i < font.count; i++) {
    const Glyph& g = font.glyphs[i];
    // The sign and size tests come first, so glyph_bytes only sees sane widths. With height 10 and
    // a last glyph 8 wide at offset 90, length is 100; a glyph 12 wide at offset 81 needs 20
    // bytes, ends at 101 and is refused.
    if (g.width < 0 || g.width > kMaxGlyphSize || g.offset < 0 ||
        g.offset + glyph_bytes(font.height, g.width) > length) {
      debug_printf("text: %s: glyph %d (width %d, offset %d) lies outside the %lld-byte bitmap\n",
                   name, i, g.width, g.offset, static_cast<long long>(length));
      free_font(&font);
      return false;
    }
    if (g.width > font.widest) font.widest = g.width;
  }

  // A font whose glyphs are all empty has length 0; asking for one byte keeps a null result
  // meaning only that memory ran out.
  font.bitmap =
      static_cast<uint8_t*>(internal_malloc(length > 0 ? static_cast<size_t>(length) : 1));
  if (font.bitmap == nullptr) {
    debug_printf("text: %s: out of memory\n", name);
    free_font(&font);
    return false;
  }
  const size_t bitmap_got = db_fread(font.bitmap, 1, static_cast<size_t>(length), stream);
  if (bitmap_got != static_cast<size_t>(length)) {
    debug_printf("text: %s: short bitmap (%zu of %lld bytes)\n", name, bitmap_got,
                 static_cast<long long>(length));
    free_font(&font);
    return false;
  }
  *out = font;
  // The caller's slot now owns the arrays. The local struct has no destructor, so leaving the
  // function frees nothing.
  return true;
}

}  // namespace

// These starting values repeat reset_text_functions; a new slot has to be added in both places and
// in text_set_font.
TextToBufFunc text_to_buf = none_text_to_buf;
TextHeightFunc text_height = none_measure;
TextWidthFunc text_width = none_measure_text;
TextCharWidthFunc text_char_width = none_measure_char;
TextMonoWidthFunc text_mono_width = none_measure_text;
TextSpacingFunc text_spacing = none_measure;
TextSizeFunc text_size = none_measure_text;
TextMaxFunc text_max = none_measure;

// The initialisers are positional, and several members share a function type, so two swapped
// entries would still compile. Keep the order of FontManager.
const FontManager builtin_font_manager = {
    0,         kBitmapFontCount - 1, fon_select,     fon_text_to_buf, fon_height,
    fon_width, fon_char_width,       fon_mono_width, fon_spacing,     fon_size,
    fon_max,
};

// ---------------------------------------------------------------------------
// The registry.

int text_init() {
  // Missing or damaged fonts are passed over: if only fonts 3 and 7 load, font 3 is selected. A
  // second call without text_exit reloads the fonts but returns -1, since the manager's range is
  // already taken.
  int first = -1;
  for (int n = 0; n < kBitmapFontCount; n++) {
    if (fon_load(n) == 0 && first < 0) first = n;
  }
  if (first < 0) return -1;
  if (text_add_manager(&builtin_font_manager) != 0) return -1;
  text_set_font(first);
  return 0;
}

void text_exit() {
  for (BitmapFont& font : fonts) free_font(&font);
  current_bitmap = nullptr;
  manager_count = 0;
  current_font = -1;
  reset_text_functions();
}

int text_add_manager(const FontManager* manager) {
  if (manager == nullptr || manager_count >= kFontManagerMax) return -1;
  if (manager->first_id >= manager->last_id) return -1;
  for (int i = 0; i < manager_count; i++) {
    // Two inclusive ranges overlap when each starts no later than the other ends. For 100-110
    // against 0-9, 100 <= 9 fails, so both can be registered.
    if (manager->first_id <= managers[i].last_id && managers[i].first_id <= manager->last_id) {
      return -1;
    }
  }
  managers[manager_count++] = *manager;
  return 0;
}

int text_remove_manager(int font) {
  for (int i = 0; i < manager_count; i++) {
    if (font < managers[i].first_id || font > managers[i].last_id) continue;
    // The text slots still hold this manager's functions, so another manager's font must be
    // selected before it can go.
    if (current_font >= managers[i].first_id && current_font <= managers[i].last_id) return -1;
    for (int j = i; j + 1 < manager_count; j++) managers[j] = managers[j + 1];
    manager_count--;
    return 0;
  }
  return -1;
}

int text_set_font(int font) {
  for (int i = 0; i < manager_count; i++) {
    const FontManager& m = managers[i];
    if (font < m.first_id || font > m.last_id) continue;
    // The slots and current_font change before select runs, and its result does not undo them.
    text_to_buf = m.text_to_buf;
    text_height = m.height;
    text_width = m.width;
    text_char_width = m.char_width;
    text_mono_width = m.mono_width;
    text_spacing = m.spacing;
    text_size = m.size;
    text_max = m.max;
    current_font = font;
    return m.select(font);
  }
  return 0;
}

int text_get_font() { return current_font; }

int text_find_manager(int font, FontManager* out) {
  for (int i = 0; i < manager_count; i++) {
    if (font >= managers[i].first_id && font <= managers[i].last_id) {
      if (out != nullptr) *out = managers[i];
      return 1;
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Bitmap fonts.

int fon_load(int n) {
  if (n < 0 || n >= kBitmapFontCount) return -1;
  // Reloading the current font clears current_bitmap, so the fon_ functions draw nothing and
  // measure 0 until a font is selected again, even if the load succeeds.
  free_font(&fonts[n]);
  char name[32];
  std::snprintf(name, sizeof(name), "font%d.fon", n);
  XFile* stream = db_fopen(name, "rb");
  if (stream == nullptr) return -1;
  const bool ok = load_font(stream, name, &fonts[n]);
  db_fclose(stream);
  return ok ? 0 : -1;
}

// An id outside the slots or an empty slot leaves the earlier bitmap current; the result is 0
// either way.
int fon_select(int font) {
  if (font >= 0 && font < kBitmapFontCount && fonts[font].count != 0) {
    current_bitmap = &fonts[font];
  }
  return 0;
}

// Sets only the pixels of set bits, so the background shows through. Characters are drawn whole or
// not at all.
void fon_text_to_buf(uint8_t* buf, const char* text, int width, int pitch, int color) {
  const BitmapFont* font = current_bitmap;
  if (font == nullptr || text == nullptr) return;
  if (color & kTextShadow) {
    color &= ~kTextShadow;
    // The shadow is drawn first, one row down and one pixel right, so the text lands on top. The
    // shadow flag is already cleared, which ends the recursion after one level; monospace and
    // underline stay set, so the shadow lines up with the text.
    text_to_buf(buf + pitch + 1, text, width, pitch, (color & ~kTextColorMask) | color_index_of(0));
  }
  const uint8_t c = static_cast<uint8_t>(color & kTextColorMask);
  const bool mono = (color & kTextMonospace) != 0;
  const int cell = mono ? text_max() : 0;
  int x = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
    // Characters the font lacks take no space, as in fon_width; fon_mono_width counts every byte.
    if (*p >= font->count) continue;
    const Glyph& g = font->glyphs[*p];
    int draw_x;
    int next;
    if (mono) {
      // Centres the glyph in the cell less its spacing. With widest 10 and spacing 2 the cell is
      // 12, so a glyph 4 wide starts (12 - 2 - 4) / 2 = 3 pixels in.
      draw_x = x + (cell - font->spacing - g.width) / 2;
      next = x + cell;
    } else {
      draw_x = x;
      next = x + g.width + font->spacing;
    }
    // The spacing counts too: with glyphs 8 wide and spacing 2, a width of 20 holds two characters
    // but 19 holds only one.
    if (next > width) break;
    const int row_bytes = (g.width + 7) / 8;
    const uint8_t* bits = font->bitmap + g.offset;
    for (int row = 0; row < font->height; row++, bits += row_bytes) {
      uint8_t* out = buf + static_cast<ptrdiff_t>(row) * pitch + draw_x;
      for (int col = 0; col < g.width; col++) {
        // The leftmost pixel is the top bit: column 10 tests mask 0x20 of byte 1.
        if (bits[col >> 3] & (0x80 >> (col & 7))) out[col] = c;
      }
    }
    x = next;
  }
  // x is the end of the last character drawn, spacing included, and never exceeds width.
  if ((color & kTextUnderline) && x > 0) {
    std::memset(buf + static_cast<ptrdiff_t>(font->height - 1) * pitch, c, static_cast<size_t>(x));
  }
}

int fon_height() { return current_bitmap != nullptr ? current_bitmap->height : 0; }

int fon_spacing() { return current_bitmap != nullptr ? current_bitmap->spacing : 0; }

// Adds the spacing after every character, the last included, matching how drawing advances: widths
// 5 and 6 with spacing 1 give 13.
int fon_width(const char* text) {
  const BitmapFont* font = current_bitmap;
  if (font == nullptr || text == nullptr) return 0;
  int width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; p++) {
    if (*p < font->count) width += font->glyphs[*p].width + font->spacing;
  }
  return width;
}

// Unlike fon_width, leaves the spacing out. A negative c is mapped to its byte value, so -23 looks
// up glyph 233.
int fon_char_width(int c) {
  const BitmapFont* font = current_bitmap;
  if (font == nullptr) return 0;
  if (c < 0) c &= 0xFF;  // a plain char above 127
  return c < font->count ? font->glyphs[c].width : 0;
}

// This is the cell width of monospaced drawing.
int fon_max() {
  return current_bitmap != nullptr ? current_bitmap->widest + current_bitmap->spacing : 0;
}

int fon_mono_width(const char* text) {
  if (text == nullptr) return 0;
  return fon_max() * static_cast<int>(std::strlen(text));
}

// One byte per pixel, measured through the slots, so it follows the manager currently selected.
int fon_size(const char* text) { return text_width(text) * text_height(); }
