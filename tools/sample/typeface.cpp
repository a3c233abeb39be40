/*
 * Finds the size at which a DejaVu face fits a line of a given height and keeps its glyphs as
 * plain coverage bytes. type_line() opens the face and tries sizes downwards; render_line() draws
 * and measures the whole printable range at one size, with render_glyph() copying each glyph out
 * of FreeType. All calls share one FreeType library, opened on the first call. type_width() needs
 * just the finished line, not FreeType.
 */
#include "tools/sample/typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdio>
#include <memory>

namespace sample {

namespace {

const char* face_file(Typeface face) {
  switch (face) {
    case Typeface::kSans:
      return VL_DEJAVU_DIR "/DejaVuSans.ttf";
    case Typeface::kSansBold:
      return VL_DEJAVU_DIR "/DejaVuSans-Bold.ttf";
    case Typeface::kSerif:
      return VL_DEJAVU_DIR "/DejaVuSerif.ttf";
    case Typeface::kSerifBold:
      return VL_DEJAVU_DIR "/DejaVuSerif-Bold.ttf";
  }
  return "";
}

// Deleters for the two owning pointers. A face must go before its library, which holds here
// because the face is local to type_line() and the library is static.
struct LibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDone>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDone>;

// A library whose hinting is fixed here, not by FREETYPE_PROPERTIES in the
// environment, so that the pixels are the same wherever the set is written.
Library open_library() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_UInt interpreter = TT_INTERPRETER_VERSION_35;
  // The setting belongs to this library's TrueType module, so it is made after the library is
  // opened and before a face is loaded from it.
  FT_Property_Set(library, "truetype", "interpreter-version", &interpreter);
  return Library(library);
}

bool render_glyph(FT_Face face, int c, TypeGlyph& out) {
  if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // Coverage is one byte a pixel, so ink in another pixel mode is refused. A glyph without rows,
  // such as the space, passes in whatever mode it has.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows != 0) return false;
  // The advance comes in 64ths of a pixel; adding 32 rounds to the nearest whole one: 600 gives 9
  // and 620 gives 10.
  out.advance = int((slot->advance.x + 32) >> 6);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.width = int(bitmap.width);
  out.rows = int(bitmap.rows);
  out.coverage.assign(size_t(out.width) * size_t(out.rows), 0);
  for (int y = 0; y < out.rows; y++) {
    // Rows lie pitch bytes apart, which can be more than the width, so they are copied one by one
    // and packed. The copy is needed because the next glyph loaded reuses the slot.
    const unsigned char* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
    std::copy(row, row + out.width, out.coverage.begin() + ptrdiff_t(y) * out.width);
  }
  return true;
}

// Renders printable ASCII at `size` pixels into out; false when FreeType
// fails on a glyph.
bool render_line(FT_Face face, int size, TypeLine& out) {
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) return false;
  int ascent = 0;
  int descent = 0;
  for (int c = kFirstPrinted; c <= kLastPrinted; c++) {
    TypeGlyph& glyph = out.glyphs[size_t(c)];
    if (!render_glyph(face, c, glyph)) return false;
    if (glyph.rows == 0) continue;
    ascent = std::max(ascent, glyph.top);
    // Rows below the baseline: 12 rows with a top of 9 reach 3 below it. A glyph that ends above
    // the baseline gives a negative number and changes nothing.
    descent = std::max(descent, glyph.rows - glyph.top);
  }
  out.pixel_size = size;
  out.ascent = ascent;
  out.line_height = ascent + descent;
  return true;
}

}  // namespace

bool type_line(Typeface typeface, int line_height, TypeLine& out) {
  static Library library = open_library();
  const char* path = face_file(typeface);
  FT_Face raw = nullptr;
  if (library == nullptr || FT_New_Face(library.get(), path, 0, &raw) != 0) {
    std::fprintf(stderr, "sample data: cannot read the face %s\n", path);
    return false;
  }
  Face face(raw);
  for (int size = line_height; size > 0; size--) {
    TypeLine line;
    if (!render_line(face.get(), size, line)) {
      std::fprintf(stderr, "sample data: FreeType cannot draw %s at %d pixels\n", path, size);
      return false;
    }
    if (line.line_height > line_height) continue;
    // The rows left over go above the glyphs, so that the baseline stays at
    // the same depth from the bottom of the line.
    line.ascent += line_height - line.line_height;
    // The height is set after the ascent, which needs the measured value. For 16 rows asked and 14
    // measured with an ascent of 11, the ascent becomes 13 and the 3 rows below stay.
    line.line_height = line_height;
    out = std::move(line);
    return true;
  }
  std::fprintf(stderr, "sample data: no size of %s fits in %d rows\n", path, line_height);
  return false;
}

// Characters outside the printable range add no width. The loop reads unsigned chars, so bytes
// above 127 do not turn into negative indexes.
int type_width(const TypeLine& line, const std::string& text) {
  int width = 0;
  for (unsigned char c : text) {
    if (c >= kFirstPrinted && c <= kLastPrinted) width += line.glyphs[c].advance;
  }
  return width;
}

}  // namespace sample
