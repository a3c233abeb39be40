// Text for the sample set, drawn from the DejaVu faces of the system's font
// package through FreeType: the glyphs of the anti-aliased fonts and the
// words painted into pictures. Only the generator links FreeType.
//
// The same face file and FreeType release give the same pixels on every
// machine; the build finds the faces when it is configured.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

enum class Typeface { kSans, kSansBold, kSerif, kSerifBold };

// Coverage of 0 (none) to 255 (full), width x rows, row by row.
struct TypeGlyph {
  int advance = 0;  // pen advance in whole pixels
  int left = 0;     // first ink column, from the pen
  int top = 0;      // rows of ink above the baseline (negative: starts below)
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;
};

// Printable ASCII (codes 32-126) of one face at one size, every glyph of it
// inside a line of `line_height` rows: `ascent` rows above the baseline and
// `line_height - ascent` below.
struct TypeLine {
  int line_height = 0;
  int ascent = 0;
  int pixel_size = 0;
  std::array<TypeGlyph, 128> glyphs;
};

constexpr int kFirstPrinted = 32;
constexpr int kLastPrinted = 126;

// The face at the largest pixel size whose printable ASCII fits in
// `line_height` rows. False, with a message on standard error, when the face
// cannot be read or no size fits.
bool type_line(Typeface face, int line_height, TypeLine& out);

// Width in pixels of `text` set in `line` with its own advances.
int type_width(const TypeLine& line, const std::string& text);

}  // namespace sample
