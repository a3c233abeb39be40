/*
 * Draws a window background and three button pictures in memory, pixel by pixel, as palette
 * indices with a 768-byte palette beside them. The three buttons share one drawing routine and
 * differ in face colour and in which edges are lit. script_window_pictures pairs each picture with
 * its file name, and the writer at the end encodes them as PCX and saves them under art/pictures.
 */
#include "tools/sample/script_windows.h"

#include "tools/sample/sample.h"

namespace sample {

namespace {

constexpr int kBackWidth = 160;
constexpr int kBackHeight = 120;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 15;

// Palette entries of the pictures (8-bit components).
enum Ink : uint8_t { kClear = 0, kEdge = 1, kFace = 2, kLight = 3, kShade = 4, kMark = 5 };

// The rows follow the order of Ink, since a pixel's value is its row number here. The shade is
// half the face colour, so a face of 120, 150, 200 gets 60, 75, 100. Entries from 6 up stay black.
std::vector<uint8_t> button_palette(int r, int g, int b) {
  std::vector<uint8_t> palette(768, 0);
  const uint8_t entries[][3] = {{0, 0, 0},
                                {16, 16, 24},
                                {uint8_t(r), uint8_t(g), uint8_t(b)},
                                {240, 240, 248},
                                {uint8_t(r / 2), uint8_t(g / 2), uint8_t(b / 2)},
                                {250, 220, 60}};
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 3; ++c) palette[size_t(i) * 3 + size_t(c)] = entries[i][c];
  return palette;
}

// A framed face with a light and a shaded edge (swapped when sunken) and
// a diamond mark in the middle.
PcxPicture button(bool sunken, int r, int g, int b) {
  PcxPicture p;
  p.width = kButtonWidth;
  p.height = kButtonHeight;
  p.palette = button_palette(r, g, b);
  p.pixels.resize(size_t(kButtonWidth) * kButtonHeight);
  for (int y = 0; y < kButtonHeight; ++y)
    for (int x = 0; x < kButtonWidth; ++x) {
      uint8_t v = kFace;
      if (x == 0 || y == 0 || x == kButtonWidth - 1 || y == kButtonHeight - 1) {
        v = kEdge;
      } else if (x == 1 || y == 1) {
        v = sunken ? kShade : kLight;
      } else if (x == kButtonWidth - 2 || y == kButtonHeight - 2) {
        v = sunken ? kLight : kShade;
      }
      const int dx = x - kButtonWidth / 2, dy = y - kButtonHeight / 2;
      // Tested last so that the mark covers the face. The centre is (20, 7) and the distance is
      // |dx| + |dy|, so the diamond spans columns 17 to 23 and rows 4 to 10, clear of the edges.
      if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 3) v = kMark;
      p.pixels[size_t(y) * kButtonWidth + size_t(x)] = v;
    }
  return p;
}

// Soft bands of colour under a grid of darker lines; runs of equal bytes
// cross the line ends.
PcxPicture background() {
  PcxPicture p;
  p.width = kBackWidth;
  p.height = kBackHeight;
  p.runs_across_lines = true;
  p.palette.assign(768, 0);
  for (int i = 0; i < 64; ++i) {
    p.palette[size_t(i) * 3 + 0] = uint8_t(20 + i);
    p.palette[size_t(i) * 3 + 1] = uint8_t(30 + i * 2);
    p.palette[size_t(i) * 3 + 2] = uint8_t(90 + i * 2);
  }
  p.pixels.resize(size_t(kBackWidth) * kBackHeight);
  for (int y = 0; y < kBackHeight; ++y)
    for (int x = 0; x < kBackWidth; ++x) {
      // The largest value at this size is 1 + (159 + 119) / 5 = 56, within the 64 colours filled
      // above; the clamp to 63 matters only for a larger picture. Halving on every twentieth row
      // and column draws the grid.
      int v = 1 + (x + y) / 5;
      if (x % 20 == 0 || y % 20 == 0) v /= 2;
      p.pixels[size_t(y) * kBackWidth + size_t(x)] = uint8_t(v > 63 ? 63 : v);
    }
  return p;
}

}  // namespace

std::vector<NamedPcx> script_window_pictures() {
  return {
      {"panel_back.pcx", background()},
      {"button_up.pcx", button(false, 120, 150, 200)},
      {"button_down.pcx", button(true, 90, 120, 170)},
      {"button_hover.pcx", button(false, 150, 180, 230)},
  };
}

}  // namespace sample

SAMPLE_WRITER(script_window_pictures, sample::kRankLoose) {
  for (const sample::NamedPcx& p : sample::script_window_pictures()) {
    if (!sample::write_file(root / "art" / "pictures" / p.name, sample::pcx_file_bytes(p.picture)))
      return false;
  }
  return true;
}
