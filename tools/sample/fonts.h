// The sample bitmap fonts "font0.fon" .. "font3.fon": made-up pixel glyphs.
// The writer functions are public so that tests can build their own fonts
// and damaged files.
#pragma once

#include <cstdint>
#include <vector>

namespace sample {

struct BitmapGlyph {
  int width = 0;
  // height rows of (width + 7) / 8 bytes, most significant bit first.
  std::vector<uint8_t> rows;
};

struct BitmapFontData {
  int height = 0;
  int spacing = 0;
  std::vector<BitmapGlyph> glyphs;  // characters 0 .. size - 1
};

constexpr int kSampleFontCount = 4;

// Font 0: proportional 5 x 7 glyphs for printable ASCII in 8 rows, spacing 1.
// Font 1: font 0 at twice the size. Font 2: font 0 with every glyph 5 wide
// and a blank top row. Font 3: 3 x 5 digits, '-', '.', ':' and space only.
BitmapFontData sample_font(int id);

// A glyph from rows of bits, bit (width - 1) being the leftmost pixel.
BitmapGlyph glyph_from_bits(int width, const std::vector<uint32_t>& rows);
// Whether pixel (x, y) of a glyph is set.
bool glyph_pixel(const BitmapGlyph& glyph, int x, int y);

// The bytes of a "font%d.fon" file, little-endian, glyphs laid out in order.
std::vector<uint8_t> font_file_bytes(const BitmapFontData& font);

}  // namespace sample
