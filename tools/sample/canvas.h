// The picture the sample art is painted on: palette indexes, 0 transparent,
// writes outside it dropped and reads outside it transparent; the one-frame
// image made of it; colours by tint and light, and words painted into it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/art.h"
#include "tools/sample/typeface.h"

namespace sample {

struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      pixels[size_t(y) * size_t(width) + size_t(x)] = c;
  }
  uint8_t get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
  }
  // Fills [x0, x1) x [y0, y1).
  void rect(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) set(x, y, c);
    }
  }
};

inline FrmFrame frame_of(const Canvas& cv, int x = 0, int y = 0) {
  return FrmFrame{cv.width, cv.height, x, y, cv.pixels};
}

// A still image of one frame shared by every direction.
inline FrmImage single(const Canvas& cv, int fps = 10) {
  FrmImage image;
  image.fps = fps;
  image.directions = {{frame_of(cv)}};
  return image;
}

// A colour by its red, green and blue shares, and the palette index nearest
// it at a light (1 as it is, below darker, above lighter).
struct Tint {
  double r;
  double g;
  double b;
};

inline uint8_t shade(Tint c, double light) { return sample_shade(c.r, c.g, c.b, light); }

// Paints text with its baseline at `baseline` from column x, the glyphs'
// coverage above half taken as ink.
inline void paint(Canvas& cv, const TypeLine& line, int x, int baseline, const std::string& text,
                  uint8_t ink) {
  for (unsigned char ch : text) {
    if (ch < kFirstPrinted || ch > kLastPrinted) continue;
    const TypeGlyph& g = line.glyphs[ch];
    for (int y = 0; y < g.rows; ++y) {
      for (int gx = 0; gx < g.width; ++gx) {
        if (g.coverage[size_t(y) * size_t(g.width) + size_t(gx)] >= 128)
          cv.set(x + g.left + gx, baseline - g.top + y, ink);
      }
    }
    x += g.advance;
  }
}

}  // namespace sample
