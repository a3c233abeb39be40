// Anti-aliased fonts "font0.aaf" .. "font4.aaf": printable ASCII drawn from
// the DejaVu faces in five line heights, each pixel a blend level from none
// (0) to the full text colour (7). Also seeds the font fuzzer, and keeps a
// small font 1 among the fixtures ("fixtures/fonts/font1.aaf", seven rows) for
// the tests that need eleven one-line options in the conversation's option
// window.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/sample/sample.h"
#include "tools/sample/typeface.h"

namespace {

struct FontShape {
  sample::Typeface face;
  int max_height;
  int letter_spacing;
  int space_width;
  int line_spacing;
};

const FontShape kShapes[] = {
    {sample::Typeface::kSans, 10, 1, 3, 0},      {sample::Typeface::kSans, 10, 1, 4, 0},
    {sample::Typeface::kSerif, 14, 1, 5, 1},     {sample::Typeface::kSansBold, 16, 2, 5, 2},
    {sample::Typeface::kSerifBold, 20, 2, 6, 2},
};
const FontShape kSmallFontOne = {sample::Typeface::kSans, 7, 1, 3, 0};

// The strongest blend level that mixes the text colour into the background.
constexpr int kFullLevel = 7;

uint8_t level_of(uint8_t coverage) {
  return static_cast<uint8_t>((coverage * kFullLevel + 127) / 255);
}

// One glyph of the font: its width (its advance less the font's letter
// spacing, or its ink when that is wider: then without the space before the
// ink), its height down from its top to the bottom of the line, and its
// levels.
struct AafGlyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> levels;
};

AafGlyph aaf_glyph(const sample::TypeLine& line, const sample::TypeGlyph& g, int spacing) {
  AafGlyph out;
  if (g.rows == 0) return out;
  const int ink_x = std::clamp(g.left, 0, std::max(0, g.advance - spacing - g.width));
  out.width = std::max({g.advance - spacing, ink_x + g.width, 1});
  out.height = line.line_height - line.ascent + g.top;
  out.levels.assign(size_t(out.width) * size_t(out.height), 0);
  for (int y = 0; y < g.rows; y++) {
    for (int x = 0; x < g.width; x++) {
      out.levels[size_t(y) * size_t(out.width) + size_t(ink_x + x)] =
          level_of(g.coverage[size_t(y) * size_t(g.width) + size_t(x)]);
    }
  }
  return out;
}

// The bullet (character 149) that opens each message of the monitor: a
// square dot at half the height of the capitals.
constexpr int kBullet = 149;
AafGlyph bullet_glyph(const sample::TypeLine& line) {
  AafGlyph out;
  const int side = std::max(2, line.line_height / 5);
  out.width = side + 2;
  out.height = line.line_height - line.ascent + line.ascent / 2 + side / 2;
  out.levels.assign(size_t(out.width) * size_t(out.height), 0);
  for (int y = 0; y < side && y < out.height; y++) {
    for (int x = 1; x <= side; x++)
      out.levels[size_t(y) * size_t(out.width) + size_t(x)] = kFullLevel;
  }
  return out;
}

bool make_font(const FontShape& shape, std::vector<uint8_t>& out) {
  sample::TypeLine line;
  if (!sample::type_line(shape.face, shape.max_height, line)) return false;
  out = {'A', 'A', 'F', 'F'};
  sample::put_be16(out, shape.max_height);
  sample::put_be16(out, shape.letter_spacing);
  sample::put_be16(out, shape.space_width);
  sample::put_be16(out, shape.line_spacing);
  std::vector<uint8_t> pixels;
  for (int c = 0; c < 256; ++c) {
    AafGlyph glyph;
    if (c > sample::kFirstPrinted && c <= sample::kLastPrinted)
      glyph = aaf_glyph(line, line.glyphs[size_t(c)], shape.letter_spacing);
    if (c == kBullet) glyph = bullet_glyph(line);
    sample::put_be16(out, glyph.width);
    sample::put_be16(out, glyph.height);
    sample::put_be32(out, static_cast<uint32_t>(pixels.size()));
    pixels.insert(pixels.end(), glyph.levels.begin(), glyph.levels.end());
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return true;
}

}  // namespace

SAMPLE_WRITER(aaf_fonts, sample::kRankLoose) {
  int n = 0;
  for (const FontShape& shape : kShapes) {
    std::vector<uint8_t> font;
    if (!make_font(shape, font)) return false;
    if (!sample::write_file(root / ("font" + std::to_string(n) + ".aaf"), font)) return false;
    if (n == 0) {
      sample::fs::path seeds = sample::seed_dir(root, "aaf_font");
      if (!sample::write_file(seeds / "font0.aaf", font)) return false;
      // A small one: only 'A', 2 x 2.
      std::vector<uint8_t> tiny = {'A', 'A', 'F', 'F'};
      sample::put_be16(tiny, 4);
      sample::put_be16(tiny, 1);
      sample::put_be16(tiny, 2);
      sample::put_be16(tiny, 0);
      for (int c = 0; c < 256; ++c) {
        sample::put_be16(tiny, c == 'A' ? 2 : 0);
        sample::put_be16(tiny, c == 'A' ? 2 : 0);
        sample::put_be32(tiny, 0);
      }
      for (uint8_t level : {7, 3, 15, 0}) tiny.push_back(level);
      if (!sample::write_file(seeds / "tiny.aaf", tiny)) return false;
    }
    ++n;
  }
  std::vector<uint8_t> small;
  return make_font(kSmallFontOne, small) &&
         sample::write_file(root / "fixtures" / "fonts" / "font1.aaf", small);
}
