/*
 * Loads up to sixteen anti-aliased fonts from the database files into a fixed table of slots and
 * draws and measures text in the one selected. fontmgr_init must run first, as selecting is
 * refused until it has found a font; it loads each slot through load_slot, which checks the whole
 * file before a slot changes. The drawing and measuring functions then read the shared g_current,
 * and without a selection they draw nothing or return 0. Other code reaches them through the
 * aaf_font_manager table. fontmgr_exit frees the pixels and clears the selection.
 */
#include "platform/fontmgr.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "files/db.h"
#include "platform/color.h"
#include "platform/mem.h"

namespace {

const char kTag[] = "FONTMGR";

void* default_alloc(size_t size, const char*, int) { return internal_malloc(size); }
void default_free(void* ptr, const char*, int) { internal_free(ptr); }

// The allocator for the next load. The two pointers change together in fontmgr_set_memory, so
// memory is not taken from one allocator and given to another.
FontmgrAllocFunc g_alloc = default_alloc;
FontmgrFreeFunc g_free = default_free;

AafFont g_fonts[kAafFontSlots];
// The allocator each slot's pixels came from.
FontmgrFreeFunc g_free_of[kAafFontSlots];
int g_loaded = 0;
int g_count = 0;
// Points into g_fonts, not at the pixels, so it stays valid when the selected slot is loaded
// again.
AafFont* g_current = nullptr;
int g_current_index = -1;

void empty_slot(AafFont* font) { memset(font, 0, sizeof(*font)); }

// Gives slot n's pixels back; the slot keeps its other fields.
void release_pixels(int n) {
  // Uses the function recorded for this slot, since g_free may have changed after the pixels were
  // taken.
  if (g_fonts[n].pixels != nullptr) g_free_of[n](g_fonts[n].pixels, kTag, __LINE__);
  g_fonts[n].pixels = nullptr;
}

// Measures of a long text in a font of wide glyphs (up to 32767 pixels
// each, from the file) would pass what an int holds.
int clamp_to_int(long long value) { return static_cast<int>(std::min<long long>(value, INT_MAX)); }

// A space takes its width from the font header, not from its glyph record. Loading checks, drawing
// and measuring all go through here, so they agree on how many bytes a glyph row has.
int advance_of(const AafFont* font, int c) {
  return c == ' ' ? font->space_width : font->glyphs[c].width;
}

// Builds the font in a local copy and touches the slot only after the last check has passed, so a
// bad file leaves the old font usable.
int load_slot(int n) {
  char name[32];
  snprintf(name, sizeof(name), "font%d.aaf", n);
  XFile* stream = db_fopen(name, "rb");
  if (stream == nullptr) return -1;

  uint8_t* pixels = nullptr;
  AafFont loaded{};
  // Captures by reference, so it also frees pixels allocated after this point. Once the stream is
  // open, each early return must go through it to close the file.
  auto fail = [&]() {
    if (pixels != nullptr) g_free(pixels, kTag, __LINE__);
    db_fclose(stream);
    return -1;
  };

  long length = db_filelength(stream);
  char magic[4];
  if (db_fread(magic, 1, 4, stream) != 4 || memcmp(magic, "AAFF", 4) != 0) return fail();

  uint16_t header[4];
  for (uint16_t& value : header) {
    if (db_fread_short(stream, &value) != 0) return fail();
  }
  // Negative sizes would place glyphs before the line or the buffer.
  for (uint16_t value : header) {
    if (value > 0x7FFF) return fail();
  }
  loaded.max_height = static_cast<int16_t>(header[0]);
  loaded.letter_spacing = static_cast<int16_t>(header[1]);
  loaded.space_width = static_cast<int16_t>(header[2]);
  loaded.line_spacing = static_cast<int16_t>(header[3]);

  for (AafGlyph& glyph : loaded.glyphs) {
    uint16_t width, height;
    uint32_t offset;
    if (db_fread_short(stream, &width) != 0 || db_fread_short(stream, &height) != 0 ||
        db_fread_int(stream, reinterpret_cast<int*>(&offset)) != 0) {
      return fail();
    }
    // The values are read unsigned, so one comparison catches what would turn negative in the
    // signed fields.
    if (width > 0x7FFF || height > 0x7FFF || offset > 0x7FFFFFFF) return fail();
    glyph.width = static_cast<int16_t>(width);
    glyph.height = static_cast<int16_t>(height);
    glyph.offset = static_cast<int32_t>(offset);
    if (glyph.width > loaded.widest) loaded.widest = glyph.width;
  }

  // A file with nothing after the header has no pixels to point at and counts as a failure.
  if (length <= kAafHeaderSize) return fail();
  long size = length - kAafHeaderSize;

  // Every glyph must stand inside the line and its rows inside the pixel data.
  for (int c = 0; c < 256; ++c) {
    const AafGlyph& glyph = loaded.glyphs[c];
    if (glyph.height > loaded.max_height) return fail();
    // Both factors are at most 32767, so the product is at most 1073676289 and fits even a 32-bit
    // long.
    long bytes = static_cast<long>(advance_of(&loaded, c)) * glyph.height;
    // Subtracting the offset from the size, after checking it is not larger, avoids a sum that
    // could overflow. A glyph of no area may carry an offset outside the data, because nothing is
    // read from it.
    if (bytes > 0 && (glyph.offset > size || bytes > size - glyph.offset)) return fail();
  }

  pixels = static_cast<uint8_t*>(g_alloc(static_cast<size_t>(size), kTag, __LINE__));
  if (pixels == nullptr) return fail();
  if (db_fread(pixels, 1, static_cast<size_t>(size), stream) != static_cast<size_t>(size)) {
    return fail();
  }
  // Levels index the 16 rows of a blend table.
  for (long i = 0; i < size; ++i) {
    // The level is shifted left by 8 to index the blend table while drawing, so a larger value
    // would read past its end.
    if (pixels[i] > 15) return fail();
  }
  db_fclose(stream);

  // A slot loaded again gives its old pixels back.
  release_pixels(n);
  loaded.pixels = pixels;
  g_fonts[n] = loaded;
  // Must follow release_pixels, which still needs the previous owner's function for the old
  // pixels.
  g_free_of[n] = g_free;
  return 0;
}

}  // namespace

const FontManager aaf_font_manager = {
    kAafFirstId,    kAafLastId,     aaf_select,  aaf_text_to_buf, aaf_height, aaf_width,
    aaf_char_width, aaf_mono_width, aaf_spacing, aaf_size,        aaf_max,
};

// Exchanges the two bytes: 0x1234 becomes 0x3412.
void swap16(uint16_t* value) { *value = static_cast<uint16_t>((*value >> 8) | (*value << 8)); }

void swap32(uint32_t* value) {
  uint32_t v = *value;
  *value = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

void fontmgr_set_memory(FontmgrAllocFunc alloc, FontmgrFreeFunc free) {
  // One null argument sends both back to the default, because a mixed pair would free memory with
  // the wrong allocator.
  const bool both = alloc != nullptr && free != nullptr;
  g_alloc = both ? alloc : default_alloc;
  g_free = both ? free : default_free;
}

int aaf_load(int n) {
  if (n < 0 || n >= kAafFontSlots) return -1;
  return load_slot(n);
}

int fontmgr_init() {
  int first = -1;
  g_count = 0;
  g_loaded = 0;
  g_current = nullptr;
  g_current_index = -1;
  for (int n = 0; n < kAafFontSlots; ++n) {
    // Releasing before the load means that a slot whose file is now gone ends up empty instead of
    // keeping its earlier font.
    release_pixels(n);
    if (aaf_load(n) == -1) {
      empty_slot(&g_fonts[n]);
      continue;
    }
    ++g_count;
    if (first == -1) first = n;
  }
  if (first == -1) return -1;
  // Has to be set before aaf_select, which refuses every font while it is 0.
  g_loaded = 1;
  aaf_select(kAafFirstId + first);
  return 0;
}

void fontmgr_exit() {
  for (int n = 0; n < kAafFontSlots; ++n) {
    release_pixels(n);
    empty_slot(&g_fonts[n]);
  }
  g_loaded = 0;
  g_count = 0;
  g_current = nullptr;
  g_current_index = -1;
}

int aaf_select(int font) {
  // Any loaded slot may be chosen, also one whose number is past the count
  // of loaded fonts (fonts 0 and 5 loaded: 105 is still selectable).
  int n = font - kAafFirstId;
  if (!g_loaded || n < 0 || n >= kAafFontSlots || g_fonts[n].pixels == nullptr) return -1;
  g_current = &g_fonts[n];
  g_current_index = n;
  return 0;
}

void aaf_text_to_buf(uint8_t* buf, const char* text, int width, int pitch, int color) {
  if (!g_loaded || g_current == nullptr || text == nullptr) return;
  const AafFont* font = g_current;

  // The shadow is the same text drawn first, one pixel right and one down, so the text proper
  // lands on top. Clearing the flag before the call stops the recursion after one level; the other
  // flags are kept.
  if (color & kTextShadow) {
    color &= ~kTextShadow;
    aaf_text_to_buf(buf + pitch + 1, text, width, pitch,
                    (color & ~kTextColorMask) | color_index_of(0));
  }

  int cell = 0;
  if (color & kTextMonospace) {
    cell = font->letter_spacing +
           (font->widest > font->space_width ? font->widest : font->space_width);
  }

  int index = color & kTextColorMask;
  const uint8_t* blend = color_get_blend_table(index);

  int x = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
    const AafGlyph& glyph = font->glyphs[*p];
    int advance = advance_of(font, *p);
    int draw_x;
    int next_x;
    if (cell != 0) {
      // Centres the glyph in its cell: with a widest glyph of 10 and spacing 1 the cell is 11, and
      // a glyph 4 wide starts 3 pixels in.
      draw_x = x + (cell - font->letter_spacing - advance) / 2;
      next_x = x + cell;
    } else {
      draw_x = x;
      next_x = x + advance + font->letter_spacing;
    }
    // Only whole characters are drawn, and the gap after a character has to fit too. In a width of
    // 10, a glyph of 8 with spacing 1 fits, and a second one would end at 18 and stops the loop.
    if (next_x > width) break;

    const uint8_t* src = font->pixels + glyph.offset;
    // Glyphs stand on a common bottom row: one 8 high in a font of height 12 starts at row 4.
    uint8_t* row = buf + (font->max_height - glyph.height) * pitch + draw_x;
    for (int y = 0; y < glyph.height; ++y) {
      for (int col = 0; col < advance; ++col) {
        // The level picks a row of 256 entries and the pixel already in the buffer picks the
        // entry. The source pointer just runs on, as glyph rows are packed without padding.
        row[col] = blend[(*src++ << 8) | row[col]];
      }
      row += pitch;
    }
    x = next_x;
  }

  if ((color & kTextUnderline) && font->max_height > 0) {
    // The line runs to where the next character would start, so it includes the gap after the last
    // one.
    memset(buf + (font->max_height - 1) * pitch, index, static_cast<size_t>(x));
  }

  color_free_blend_table(index);
}

int aaf_height() {
  if (g_current == nullptr) return 0;
  return g_current->max_height + g_current->line_spacing;
}

// Counts the gap after the last character too, as drawing does: glyphs of 5 and 6 with spacing 1
// measure 13.
int aaf_width(const char* text) {
  if (g_current == nullptr || text == nullptr) return 0;
  long long width = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
    width += advance_of(g_current, *p) + g_current->letter_spacing;
  }
  return clamp_to_int(width);
}

int aaf_char_width(int c) {
  if (g_current == nullptr) return 0;
  // The mask keeps the index within the 256 glyphs, also for a negative char: -1 becomes 255.
  return advance_of(g_current, c & 0xFF);
}

int aaf_mono_width(const char* text) {
  if (g_current == nullptr || text == nullptr) return 0;
  return clamp_to_int(static_cast<long long>(aaf_max()) * static_cast<long long>(strlen(text)));
}

int aaf_spacing() { return g_current == nullptr ? 0 : g_current->letter_spacing; }

int aaf_size(const char* text) {
  return clamp_to_int(static_cast<long long>(aaf_width(text)) * aaf_height());
}

int aaf_max() {
  if (g_current == nullptr) return 0;
  int widest =
      g_current->widest > g_current->space_width ? g_current->widest : g_current->space_width;
  return g_current->letter_spacing + widest;
}

int aaf_current() { return g_current == nullptr ? -1 : kAafFirstId + g_current_index; }

int aaf_line_spacing() { return g_current == nullptr ? 0 : g_current->line_spacing; }

int aaf_space_width() { return g_current == nullptr ? 0 : g_current->space_width; }
