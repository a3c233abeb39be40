// Anti-aliased fonts "font0.aaf" .. "font4.aaf": made-up glyphs for the
// printable ASCII codes, each a soft-edged block pattern of blend levels, in
// five line heights. Also seeds the font fuzzer.
#include <cstdint>
#include <vector>

#include "tools/sample/sample.h"

namespace {

struct FontShape {
  int max_height;
  int letter_spacing;
  int space_width;
  int line_spacing;
};

const FontShape kShapes[] = {
    {10, 1, 3, 0}, {10, 1, 4, 0}, {14, 1, 5, 1}, {16, 2, 5, 2}, {20, 2, 6, 2},
};

// Blend level of pixel (x, y) of glyph c, w x h: a core at full strength
// with lighter edges, and a hole pattern that differs per character.
uint8_t glyph_level(int c, int x, int y, int w, int h) {
  bool edge = x == 0 || x == w - 1 || y == 0 || y == h - 1;
  bool hole = ((c * 7 + x * 3 + y * 5) % 11) < 3;
  if (hole) return edge ? 0 : 2;
  if (edge) return static_cast<uint8_t>(3 + (c + x + y) % 3);
  return static_cast<uint8_t>(((c + x * y) % 9 == 0) ? 9 : 7);
}

std::vector<uint8_t> make_font(const FontShape& shape) {
  std::vector<uint8_t> out = {'A', 'A', 'F', 'F'};
  sample::put_be16(out, shape.max_height);
  sample::put_be16(out, shape.letter_spacing);
  sample::put_be16(out, shape.space_width);
  sample::put_be16(out, shape.line_spacing);
  std::vector<uint8_t> pixels;
  for (int c = 0; c < 256; ++c) {
    int w = 0;
    int h = 0;
    if (c > 32 && c < 127) {
      w = shape.max_height / 2 - 1 + (c * 7) % 3;
      bool small = c >= 'a' && c <= 'z';
      h = small ? shape.max_height * 2 / 3 : shape.max_height - (c % 2);
    }
    sample::put_be16(out, w);
    sample::put_be16(out, h);
    sample::put_be32(out, static_cast<uint32_t>(pixels.size()));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) pixels.push_back(glyph_level(c, x, y, w, h));
    }
  }
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

}  // namespace

SAMPLE_WRITER(aaf_fonts, sample::kRankLoose) {
  int n = 0;
  for (const FontShape& shape : kShapes) {
    std::vector<uint8_t> font = make_font(shape);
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
  return true;
}
