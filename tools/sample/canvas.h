// The picture the sample art is painted on: palette indexes, 0 transparent,
// writes outside it dropped and reads outside it transparent; and the
// one-frame image made of it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sample/art.h"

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

}  // namespace sample
