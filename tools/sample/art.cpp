// The sample art lists and FRM images, and seeds for the FRM reader's fuzz
// target. Every picture is drawn from simple shapes shaded in the sample
// palette, so that each kind of art is told apart at a glance.
#include "tools/sample/art.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/palette.h"
#include "tools/sample/typeface.h"

namespace sample {

namespace {

// ---------------------------------------------------------------------------
// Drawing

struct Colour {
  double r;
  double g;
  double b;
};

using Shader = std::function<uint8_t(double x, double y)>;

// A shader lit from the top left across the box (x0, y0)-(x1, y1).
Shader lit(Colour c, double x0, double y0, double x1, double y1) {
  return [=](double x, double y) {
    double u = (x - x0) / std::max(1.0, x1 - x0);
    double v = (y - y0) / std::max(1.0, y1 - y0);
    return sample_shade(c.r, c.g, c.b, 1.05 - 0.45 * (u + v) / 2.0);
  };
}

Shader flat(Colour c, double light) {
  uint8_t index = sample_shade(c.r, c.g, c.b, light);
  return [=](double, double) { return index; };
}

using Point = std::pair<double, double>;

// Fills a convex polygon (points in either winding).
void fill_poly(Canvas& cv, const std::vector<Point>& pts, const Shader& shade) {
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (const Point& p : pts) {
    minx = std::min(minx, p.first);
    maxx = std::max(maxx, p.first);
    miny = std::min(miny, p.second);
    maxy = std::max(maxy, p.second);
  }
  for (int y = int(std::floor(miny)); y <= int(std::ceil(maxy)); y++) {
    for (int x = int(std::floor(minx)); x <= int(std::ceil(maxx)); x++) {
      double px = x + 0.5, py = y + 0.5;
      bool pos = false, neg = false;
      for (size_t i = 0; i < pts.size(); i++) {
        const Point& a = pts[i];
        const Point& b = pts[(i + 1) % pts.size()];
        double cross =
            (b.first - a.first) * (py - a.second) - (b.second - a.second) * (px - a.first);
        if (cross > 0) pos = true;
        if (cross < 0) neg = true;
      }
      if (!(pos && neg)) cv.set(x, y, shade(px, py));
    }
  }
}

void fill_ellipse(Canvas& cv, double cx, double cy, double rx, double ry, const Shader& shade) {
  for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; y++) {
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; x++) {
      double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) cv.set(x, y, shade(x + 0.5, y + 0.5));
    }
  }
}

void fill_rect(Canvas& cv, double x0, double y0, double x1, double y1, const Shader& shade) {
  fill_poly(cv, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, shade);
}

// Darkens every drawn pixel that touches a transparent one: an outline.
void outline(Canvas& cv, uint8_t colour) {
  Canvas copy = cv;
  for (int y = 0; y < cv.height; y++) {
    for (int x = 0; x < cv.width; x++) {
      if (copy.get(x, y) == 0) continue;
      if (copy.get(x - 1, y) == 0 || copy.get(x + 1, y) == 0 || copy.get(x, y - 1) == 0 ||
          copy.get(x, y + 1) == 0) {
        cv.set(x, y, colour);
      }
    }
  }
}

uint8_t grey(int level) { return uint8_t(std::clamp(level, 1, 31)); }

// Colours of the set.
constexpr Colour kGrass = {0.35, 0.8, 0.3};
constexpr Colour kSand = {0.9, 0.8, 0.45};
constexpr Colour kStone = {0.6, 0.6, 0.65};
constexpr Colour kRoofRed = {0.75, 0.35, 0.25};
constexpr Colour kRoofSlate = {0.35, 0.45, 0.6};
constexpr Colour kBrick = {0.7, 0.45, 0.35};
constexpr Colour kWood = {0.6, 0.4, 0.2};
constexpr Colour kLeaf = {0.2, 0.65, 0.25};
constexpr Colour kGlass = {0.4, 0.7, 0.9};
constexpr Colour kMetal = {0.55, 0.6, 0.7};
constexpr Colour kCloth = {0.25, 0.4, 0.8};
constexpr Colour kSkin = {0.85, 0.65, 0.5};
constexpr Colour kBoots = {0.4, 0.25, 0.15};
constexpr Colour kPanel = {0.4, 0.42, 0.38};

// ---------------------------------------------------------------------------
// Tiles: floor and roof squares are 80 x 36, the parallelogram of a square
// on screen.

// A square of the grid: one column step is (+48, -12), one row step (+32, +24).
const std::vector<Point> kSquare = {{48, 0}, {80, 24}, {32, 36}, {0, 12}};

FrmImage floor_tile(Colour c, int pattern) {
  Canvas cv(80, 36);
  fill_poly(cv, kSquare, [&](double x, double y) {
    double light = 1.0 - 0.3 * (y / 36.0);
    // Patterns: 0 plain, 1 tufts, 2 ripples, 3 flagstone joints.
    if (pattern == 1 && (int(x * 7 + y * 13) % 23) == 0) light -= 0.35;
    if (pattern == 2 && int(y + x / 3) % 6 == 0) light -= 0.2;
    if (pattern == 3 && (int(x + 2 * y) % 20 == 0 || int(x - 1.33 * y + 80) % 24 == 0))
      light = 0.35;
    return sample_shade(c.r, c.g, c.b, light);
  });
  return single(cv);
}

FrmImage roof_tile(Colour c) {
  Canvas cv(80, 36);
  fill_poly(cv, kSquare, [&](double x, double y) {
    // Ridges run along the square's long edge.
    double ridge = std::fmod(x * 0.375 + y, 8.0);
    return sample_shade(c.r, c.g, c.b, ridge < 2 ? 0.55 : 0.95 - 0.2 * y / 36.0);
  });
  outline(cv, sample_shade(c.r, c.g, c.b, 0.35));
  return single(cv);
}

FrmImage blank_tile() {
  Canvas cv(80, 36);
  return single(cv);
}

// ---------------------------------------------------------------------------
// Walls: brick panels along the two slopes of the grid, and a corner.

void brick_panel(Canvas& cv, const std::vector<Point>& poly, double slope) {
  fill_poly(cv, poly, [&](double x, double y) {
    double row = y - slope * x;
    int course = int(std::floor(row / 8.0));
    bool mortar = std::fmod(row + 800.0, 8.0) < 1.2 || int(x + course * 6) % 16 == 0;
    return mortar ? grey(22) : sample_shade(kBrick.r, kBrick.g, kBrick.b, 0.95 - 0.004 * y);
  });
}

FrmImage wall(int kind) {
  if (kind == 0) {
    Canvas cv(32, 72);
    brick_panel(cv, {{0, 0}, {32, 12}, {32, 72}, {0, 60}}, 12.0 / 32.0);
    outline(cv, grey(6));
    return single(cv);
  }
  if (kind == 1) {
    Canvas cv(32, 72);
    brick_panel(cv, {{0, 12}, {32, 0}, {32, 60}, {0, 72}}, -12.0 / 32.0);
    outline(cv, grey(6));
    return single(cv);
  }
  Canvas cv(64, 72);
  brick_panel(cv, {{0, 12}, {32, 0}, {32, 60}, {0, 72}}, -12.0 / 32.0);
  brick_panel(cv, {{32, 0}, {64, 12}, {64, 72}, {32, 60}}, 12.0 / 32.0);
  outline(cv, grey(6));
  return single(cv);
}

// ---------------------------------------------------------------------------
// Scenery

FrmImage tree() {
  Canvas cv(48, 80);
  fill_rect(cv, 20, 44, 28, 80, lit(kWood, 20, 44, 28, 80));
  fill_ellipse(cv, 24, 26, 22, 24, lit(kLeaf, 2, 2, 46, 50));
  fill_ellipse(cv, 16, 18, 7, 6, flat(kLeaf, 1.2));
  outline(cv, sample_shade(0.1, 0.3, 0.1, 1.0));
  return single(cv);
}

FrmImage rock() {
  Canvas cv(40, 24);
  fill_poly(cv, {{4, 20}, {8, 6}, {20, 1}, {34, 5}, {39, 18}, {26, 23}}, lit(kStone, 0, 0, 40, 24));
  outline(cv, grey(5));
  return single(cv);
}

FrmImage lamp() {
  Canvas cv(16, 60);
  fill_rect(cv, 6, 12, 10, 60, lit(kMetal, 6, 12, 10, 60));
  fill_ellipse(cv, 8, 7, 7, 7, flat({0.95, 0.9, 0.5}, 1.0));
  fill_ellipse(cv, 6, 5, 2, 2, [](double, double) { return uint8_t(31); });
  outline(cv, grey(4));
  return single(cv);
}

FrmImage door() {
  // A wooden door in its frame, swinging open over four frames.
  FrmImage image;
  std::vector<FrmFrame> frames;
  for (int f = 0; f < 4; f++) {
    Canvas cv(36, 56);
    fill_rect(cv, 2, 2, 34, 6, flat(kWood, 0.5));
    fill_rect(cv, 2, 2, 6, 56, flat(kWood, 0.5));
    fill_rect(cv, 30, 2, 34, 56, flat(kWood, 0.5));
    const double open = f / 3.0;
    const double edge = 30 - 22 * open;
    fill_poly(cv, {{6, 6}, {edge, 6 + 6 * open}, {edge, 56 - 2 * open}, {6, 56}},
              lit(kWood, 6, 6, 30, 56));
    outline(cv, grey(4));
    frames.push_back(FrmFrame{cv.width, cv.height, 0, 0, cv.pixels});
  }
  image.directions.push_back(frames);
  return image;
}

FrmImage bush() {
  Canvas cv(36, 28);
  fill_ellipse(cv, 11, 17, 10, 9, lit(kLeaf, 0, 8, 22, 28));
  fill_ellipse(cv, 24, 16, 11, 10, lit(kLeaf, 12, 6, 36, 28));
  fill_ellipse(cv, 18, 10, 9, 8, lit({0.3, 0.75, 0.3}, 8, 2, 28, 18));
  outline(cv, sample_shade(0.1, 0.3, 0.1, 1.0));
  return single(cv);
}

// ---------------------------------------------------------------------------
// Items: a crate, a flask and a spanner, on the ground (small) and as
// inventory pictures (larger).

void crate_shape(Canvas& cv, double s) {
  fill_poly(cv, {{0, 10 * s}, {20 * s, 18 * s}, {20 * s, 34 * s}, {0, 26 * s}}, flat(kWood, 0.8));
  fill_poly(cv, {{20 * s, 18 * s}, {40 * s, 10 * s}, {40 * s, 26 * s}, {20 * s, 34 * s}},
            flat(kWood, 0.6));
  fill_poly(cv, {{0, 10 * s}, {20 * s, 2 * s}, {40 * s, 10 * s}, {20 * s, 18 * s}},
            flat(kWood, 1.1));
  outline(cv, grey(5));
}

void flask_shape(Canvas& cv, double s) {
  fill_ellipse(cv, 8 * s, 20 * s, 7.5 * s, 7.5 * s, lit(kGlass, 0, 12 * s, 16 * s, 28 * s));
  fill_rect(cv, 5.5 * s, 2 * s, 10.5 * s, 14 * s, lit(kGlass, 5 * s, 2 * s, 11 * s, 14 * s));
  fill_rect(cv, 5 * s, 0, 11 * s, 3 * s, flat(kWood, 0.9));
  outline(cv, grey(6));
}

void spanner_shape(Canvas& cv, double s) {
  fill_poly(cv, {{3 * s, 24 * s}, {6 * s, 27 * s}, {26 * s, 7 * s}, {23 * s, 4 * s}},
            lit(kMetal, 0, 0, 30 * s, 30 * s));
  fill_ellipse(cv, 25 * s, 5 * s, 5 * s, 5 * s, lit(kMetal, 20 * s, 0, 30 * s, 10 * s));
  fill_ellipse(cv, 27 * s, 3 * s, 2 * s, 2 * s, [](double, double) { return uint8_t(0); });
  outline(cv, grey(5));
}

FrmImage item(int kind, double s) {
  static const int kSizes[3][2] = {{41, 35}, {16, 28}, {31, 30}};
  Canvas cv(int(kSizes[kind][0] * s) + 1, int(kSizes[kind][1] * s) + 1);
  if (kind == 0) crate_shape(cv, s);
  if (kind == 1) flask_shape(cv, s);
  if (kind == 2) spanner_shape(cv, s);
  return single(cv);
}

// ---------------------------------------------------------------------------
// Misc markers and interface pieces

FrmImage hex_outline(Colour c) {
  Canvas cv(32, 16);
  std::vector<Point> hex = {{0, 8}, {8, 0}, {24, 0}, {32, 8}, {24, 16}, {8, 16}};
  fill_poly(cv, hex, flat(c, 1.0));
  std::vector<Point> inner = {{3, 8}, {9.5, 2}, {22.5, 2}, {29, 8}, {22.5, 14}, {9.5, 14}};
  fill_poly(cv, inner, [](double, double) { return uint8_t(0); });
  return single(cv);
}

FrmImage marker() {
  Canvas cv(20, 20);
  fill_ellipse(cv, 10, 10, 9.5, 9.5, flat({0.9, 0.3, 0.2}, 1.0));
  fill_ellipse(cv, 10, 10, 6, 6, [](double, double) { return uint8_t(0); });
  fill_ellipse(cv, 10, 10, 3, 3, flat({0.9, 0.3, 0.2}, 1.0));
  return single(cv);
}

FrmImage panel() {
  Canvas cv(640, 100);
  fill_rect(cv, 0, 0, 640, 100, [](double x, double y) {
    double light = 0.85 - 0.25 * y / 100.0 + ((int(x) / 4 + int(y) / 4) % 2 ? 0.03 : 0.0);
    return sample_shade(kPanel.r, kPanel.g, kPanel.b, light);
  });
  fill_rect(cv, 0, 0, 640, 2, flat(kPanel, 1.25));
  fill_rect(cv, 0, 98, 640, 100, flat(kPanel, 0.4));
  // A sunken message box on the left and four button wells.
  fill_rect(cv, 20, 14, 200, 86, flat({0.1, 0.2, 0.1}, 1.0));
  for (int i = 0; i < 4; i++) {
    double x = 240 + i * 90;
    fill_ellipse(cv, x + 30, 50, 28, 28, flat(kPanel, 0.45));
  }
  return single(cv);
}

// A round button of radius r in a w x h picture, lit from the top left when
// up, from the bottom right when pressed, with an outline of grey `edge`.
Canvas round_button(int w, int h, double r, Colour c, bool down, int edge) {
  Canvas cv(w, h);
  fill_ellipse(cv, w / 2.0, h / 2.0, r, r, [&](double x, double y) {
    double t = (x + y) / double(w + h);
    return sample_shade(c.r, c.g, c.b, down ? 0.6 + 0.4 * t : 1.0 - 0.4 * t);
  });
  outline(cv, grey(edge));
  return cv;
}

FrmImage button() {
  FrmImage image;
  std::vector<FrmFrame> frames;
  for (int down = 0; down < 2; down++) {
    Colour c = down ? Colour{0.8, 0.55, 0.2} : Colour{0.55, 0.6, 0.45};
    frames.push_back(frame_of(round_button(28, 28, 13.5, c, down != 0, 4)));
  }
  image.directions = {frames};
  return image;
}

FrmImage arrow_cursor() {
  Canvas cv(20, 24);
  auto white = [](double, double) { return uint8_t(31); };
  fill_poly(cv, {{0, 0}, {0, 19}, {15, 14}}, white);
  fill_poly(cv, {{4, 15}, {10, 23}, {14, 21}, {9, 13}}, white);
  outline(cv, grey(2));
  return single(cv);
}

FrmImage wait_cursor() {
  FrmImage image;
  image.fps = 8;
  std::vector<FrmFrame> frames;
  for (int f = 0; f < 4; f++) {
    Canvas cv(16, 24);
    fill_poly(cv, {{1, 1}, {15, 1}, {8, 12}}, flat(kGlass, 0.8));
    fill_poly(cv, {{8, 12}, {15, 23}, {1, 23}}, flat(kGlass, 0.8));
    // The sand runs from the top half into the bottom one.
    double top = 3 + f * 2.0;
    fill_poly(cv, {{1 + top * 0.6, top}, {15 - top * 0.6, top}, {8, 12}}, flat(kSand, 1.0));
    fill_rect(cv, 4 - f * 0.5, 22 - f * 2.5, 12 + f * 0.5, 23, flat(kSand, 1.0));
    fill_rect(cv, 0, 0, 16, 1.5, flat(kWood, 0.8));
    fill_rect(cv, 0, 22.5, 16, 24, flat(kWood, 0.8));
    frames.push_back(frame_of(cv));
  }
  image.directions = {frames};
  return image;
}

FrmImage background() {
  Canvas cv(200, 120);
  fill_rect(cv, 0, 0, 200, 120, [](double x, double y) {
    double hill = 70 + 12 * std::sin(x / 23.0) + 6 * std::sin(x / 9.0);
    if (y < hill) return sample_shade(0.45, 0.6, 0.95, 1.1 - 0.4 * y / 120.0);
    return sample_shade(0.45, 0.55, 0.3, 1.0 - 0.5 * (y - hill) / 60.0);
  });
  fill_ellipse(cv, 160, 22, 10, 10, [](double, double) { return uint8_t(31); });
  return single(cv);
}

// The death screen's picture, the whole screen: a dusk sky over dark hills,
// a low sun, and a lone standing stone on the crest.
FrmImage death_picture() {
  constexpr int kWidth = 640, kHeight = 480;
  Canvas cv(kWidth, kHeight);
  auto crest = [](double x) { return 300 + 22 * std::sin(x / 71.0) + 9 * std::sin(x / 23.0); };
  fill_rect(cv, 0, 0, kWidth, kHeight, [&](double x, double y) {
    double hill = crest(x);
    if (y < hill) {
      double t = y / 300.0;
      return sample_shade(0.3 + 0.55 * t, 0.3 + 0.3 * t, 0.5 - 0.15 * t, 0.55 + 0.5 * t);
    }
    return sample_shade(0.35, 0.3, 0.25, 0.45 - 0.3 * (y - hill) / (kHeight - hill));
  });
  fill_ellipse(cv, 450, 292, 34, 34, [&](double x, double y) {
    return y < crest(x) ? sample_shade(1.0, 0.85, 0.55, 1.0) : cv.get(int(x), int(y));
  });
  double base = crest(200);
  fill_poly(cv, {{188, base + 4}, {192, base - 62}, {205, base - 70}, {212, base + 4}},
            lit({0.4, 0.38, 0.36}, 188, base - 70, 212, base + 4));
  return single(cv);
}

// ---------------------------------------------------------------------------
// The help screen, the whole screen: a grey board with a title and the keys
// of the game, in words set from the system's faces. Its colours are greys
// of the ramp, so that the soft edges of the letters blend smoothly.

// Paints `text` with its baseline at row `baseline`, from column x, in the
// colour (r, g, b from 0 to 1) mixed into the picture by the glyphs'
// coverage. Returns the column after it.
int paint_text(Canvas& cv, const TypeLine& line, int x, int baseline, const std::string& text,
               Colour c) {
  static const std::vector<uint8_t> palette = sample_palette();
  for (unsigned char ch : text) {
    if (ch < kFirstPrinted || ch > kLastPrinted) continue;
    const TypeGlyph& g = line.glyphs[ch];
    for (int y = 0; y < g.rows; y++) {
      for (int gx = 0; gx < g.width; gx++) {
        const double a = g.coverage[size_t(y) * size_t(g.width) + size_t(gx)] / 255.0;
        if (a == 0) continue;
        const int px = x + g.left + gx;
        const int py = baseline - g.top + y;
        const uint8_t* under = &palette[size_t(cv.get(px, py)) * 3];
        auto mix = [&](double fg, uint8_t bg) { return fg * a + bg / 63.0 * (1 - a); };
        cv.set(px, py, sample_shade(mix(c.r, under[0]), mix(c.g, under[1]), mix(c.b, under[2]), 1));
      }
    }
    x += g.advance;
  }
  return x;
}

struct HelpLine {
  const char* keys;
  const char* what;
};
constexpr HelpLine kHelpLines[] = {
    {"Left click", "walk to the place under the pointer"},
    {"Arrow keys", "scroll the view"},
    {"Home", "bring the view back to you"},
    {"F4, F6 or Ctrl+S", "save the game"},
    {"F5, F7 or Ctrl+L", "load a saved game"},
    {"F2 and F3", "sound quieter and louder"},
    {"- and +", "screen darker and brighter"},
    {"F10 or Ctrl+Q", "quit the game"},
    {"F1", "this help"},
};

FrmImage help_picture() {
  constexpr int kWidth = 640, kHeight = 480;
  Canvas cv(kWidth, kHeight);
  fill_rect(cv, 0, 0, kWidth, kHeight,
            [](double x, double y) { return grey(int(9 - 3 * (x + y) / (kWidth + kHeight))); });
  fill_rect(cv, 0, 0, kWidth, 3, [](double, double) { return grey(16); });
  fill_rect(cv, 0, kHeight - 3, kWidth, kHeight, [](double, double) { return grey(3); });
  fill_rect(cv, 30, 26, 610, 82, [](double, double) { return grey(3); });
  fill_rect(cv, 30, 100, 610, 454, [](double, double) { return grey(4); });
  TypeLine title, body, keys;
  if (!type_line(Typeface::kSerifBold, 34, title) || !type_line(Typeface::kSans, 20, body) ||
      !type_line(Typeface::kSansBold, 20, keys))
    return FrmImage{};
  const Colour white = {0.95, 0.95, 0.95};
  const Colour light = {0.75, 0.75, 0.75};
  const std::string heading = "Help";
  paint_text(cv, title, (kWidth - type_width(title, heading)) / 2, 66, heading, white);
  int baseline = 140;
  for (const HelpLine& line : kHelpLines) {
    paint_text(cv, keys, 56, baseline, line.keys, white);
    paint_text(cv, body, 250, baseline, line.what, light);
    baseline += 32;
  }
  const std::string back = "Press any key to go back to the game.";
  paint_text(cv, body, (kWidth - type_width(body, back)) / 2, 436, back, white);
  return single(cv);
}

FrmImage skill_picture(int kind) {
  Canvas cv(48, 48);
  if (kind == 0) {
    fill_poly(cv, {{28, 30}, {32, 26}, {46, 40}, {42, 44}}, lit(kWood, 28, 26, 46, 44));
    fill_ellipse(cv, 20, 20, 16, 16, flat(kMetal, 0.8));
    fill_ellipse(cv, 20, 20, 12, 12, lit(kGlass, 8, 8, 32, 32));
  } else {
    for (int t = 0; t < 8; t++) {
      double a = t * 3.14159265 / 4;
      double cx = 24 + 17 * std::cos(a), cy = 24 + 17 * std::sin(a);
      fill_ellipse(cv, cx, cy, 4.5, 4.5, flat(kMetal, 0.9));
    }
    fill_ellipse(cv, 24, 24, 17, 17, lit(kMetal, 4, 4, 44, 44));
    fill_ellipse(cv, 24, 24, 6, 6, [](double, double) { return uint8_t(0); });
  }
  outline(cv, grey(4));
  return single(cv);
}

// ---------------------------------------------------------------------------
// The save and load screens: a panel with a well for the slot list, a framed
// place for the thumbnail, a well for the slot's details and two button
// wells; the description box; the picture of a slot without thumbnail; the
// small round buttons and the two arrows.

constexpr Colour kWell = {0.08, 0.13, 0.09};

void well(Canvas& cv, double x0, double y0, double x1, double y1) {
  fill_rect(cv, x0 - 2, y0 - 2, x1 + 2, y1 + 2, flat(kPanel, 0.45));
  fill_rect(cv, x0, y0, x1, y1, flat(kWell, 1.0));
}

void panel_face(Canvas& cv) {
  fill_rect(cv, 0, 0, cv.width, cv.height, [&](double x, double y) {
    double light = 0.95 - 0.3 * (x + y) / (cv.width + cv.height) +
                   ((int(x) / 8 + int(y) / 8) % 2 ? 0.03 : 0.0);
    return sample_shade(kPanel.r, kPanel.g, kPanel.b, light);
  });
  fill_rect(cv, 0, 0, cv.width, 2, flat(kPanel, 1.3));
  fill_rect(cv, 0, 0, 2, cv.height, flat(kPanel, 1.3));
  fill_rect(cv, 0, cv.height - 2, cv.width, cv.height, flat(kPanel, 0.35));
  fill_rect(cv, cv.width - 2, 0, cv.width, cv.height, flat(kPanel, 0.35));
}

FrmImage slot_screen() {
  Canvas cv(640, 480);
  panel_face(cv);
  well(cv, 40, 20, 330, 46);   // title
  well(cv, 50, 82, 290, 442);  // slot list
  well(cv, 32, 55, 55, 106);   // arrows
  fill_rect(cv, 336, 35, 618, 216, flat(kWood, 0.55));
  well(cv, 362, 54, 593, 194);   // thumbnail
  well(cv, 394, 252, 562, 316);  // details
  for (double x : {387.0, 491.0}) well(cv, x, 345, x + 22, 369);
  return single(cv);
}

FrmImage comment_box() {
  Canvas cv(300, 80);
  panel_face(cv);
  well(cv, 20, 32, 280, 50);
  for (double x : {32.0, 158.0}) well(cv, x, 56, x + 19, 76);
  return single(cv);
}

FrmImage no_thumbnail() {
  Canvas cv(275, 173);
  fill_rect(cv, 0, 0, 275, 173, flat(kWood, 0.55));
  fill_rect(cv, 26, 19, 249, 151, [](double x, double y) {
    return sample_shade(0.3, 0.32, 0.35, 0.8 - 0.3 * (x + y) / 400.0);
  });
  fill_ellipse(cv, 137, 85, 30, 30, flat({0.6, 0.6, 0.62}, 1.0));
  fill_ellipse(cv, 137, 85, 24, 24, flat({0.3, 0.32, 0.35}, 0.7));
  fill_poly(cv, {{117, 101}, {121, 105}, {157, 69}, {153, 65}}, flat({0.6, 0.6, 0.62}, 1.0));
  return single(cv);
}

FrmImage small_button(bool down) {
  Colour c = down ? Colour{0.8, 0.55, 0.2} : Colour{0.75, 0.3, 0.2};
  return single(round_button(15, 16, 7.2, c, down, 3));
}

// The called-shot window: a panel with a well for the target's picture in the middle, four
// wells for the body parts on each side and a plate for the cancel button.
FrmImage called_shot_window() {
  Canvas cv(504, 309);
  panel_face(cv);
  well(cv, 160, 24, 346, 262);
  for (double y : {32.0, 98.0, 161.0, 226.0}) {
    well(cv, 28, y - 4, 166, y + 22);
    well(cv, 338, y - 4, 476, y + 22);
  }
  well(cv, 204, 264, 230, 290);
  return single(cv);
}

// The chances' glyphs, 9 x 17 each: the digits 0..9, then the sign of no chance.
FrmImage slot_arrow(bool up, bool down) {
  Canvas cv(18, 24);
  fill_rect(cv, 0, 0, 18, 24, flat(kPanel, down ? 0.5 : 0.8));
  Colour c = down ? Colour{0.9, 0.8, 0.4} : Colour{0.8, 0.8, 0.75};
  if (up) {
    fill_poly(cv, {{9, 4}, {16, 19}, {2, 19}}, flat(c, 1.0));
  } else {
    fill_poly(cv, {{2, 5}, {16, 5}, {9, 20}}, flat(c, 1.0));
  }
  fill_rect(cv, 0, 0, 18, 1, flat(kPanel, down ? 0.3 : 1.2));
  fill_rect(cv, 0, 23, 18, 24, flat(kPanel, down ? 1.2 : 0.3));
  return single(cv);
}

// ---------------------------------------------------------------------------
// The inventory screens: panels with wells for the item rows, the hand and
// armour slots, the owner's picture and the statistics; the list arrows (up,
// pressed, disabled) and the screens' own arrow cursor.

struct Box {
  double x, y, w, h;
};

FrmImage inventory_panel(int width, int height, std::initializer_list<Box> wells) {
  Canvas cv(width, height);
  panel_face(cv);
  for (const Box& b : wells) well(cv, b.x, b.y, b.x + b.w, b.y + b.h);
  return single(cv);
}

// 48: the own inventory; 113: the use-on picker; 114: loot;
// 305: the number dialogs.
FrmImage inventory_window() {
  return inventory_panel(499, 377,
                         {{44, 35, 64, 288},
                          {176, 37, 60, 100},
                          {297, 44, 152, 188},
                          {154, 183, 90, 61},
                          {154, 286, 90, 61},
                          {245, 286, 90, 61},
                          {128, 39, 22, 46},
                          {437, 329, 15, 16}});
}
FrmImage use_on_window() {
  return inventory_panel(
      292, 376, {{44, 35, 64, 288}, {176, 37, 60, 100}, {128, 39, 22, 46}, {233, 328, 15, 16}});
}
FrmImage loot_window() {
  return inventory_panel(537, 376,
                         {{176, 37, 64, 288},
                          {297, 37, 64, 288},
                          {44, 35, 60, 100},
                          {422, 35, 60, 100},
                          {128, 39, 22, 46},
                          {379, 39, 22, 46},
                          {476, 331, 15, 16}});
}
// The number dialogs: wells for the item's picture, the digits and the two round buttons.
FrmImage number_window() {
  return inventory_panel(
      259, 162, {{16, 46, 90, 61}, {123, 43, 74, 28}, {96, 126, 19, 20}, {146, 126, 19, 20}});
}

// A list arrow, 22 x 23: up or down; state 0 up, 1 pressed, 2 disabled.
FrmImage list_arrow(bool up, int state) {
  Canvas cv(22, 23);
  fill_rect(cv, 0, 0, 22, 23, flat(kPanel, state == 1 ? 0.5 : 0.8));
  const Colour c = state == 2   ? Colour{0.45, 0.45, 0.45}
                   : state == 1 ? Colour{0.95, 0.85, 0.35}
                                : Colour{0.75, 0.85, 0.6};
  if (up) {
    fill_poly(cv, {{11, 4}, {19, 18}, {3, 18}}, flat(c, 1.0));
  } else {
    fill_poly(cv, {{3, 5}, {19, 5}, {11, 19}}, flat(c, 1.0));
  }
  fill_rect(cv, 0, 0, 22, 1, flat(kPanel, state == 1 ? 0.3 : 1.2));
  fill_rect(cv, 0, 22, 22, 23, flat(kPanel, state == 1 ? 1.2 : 0.3));
  return single(cv);
}

// The screens' arrow: the map's shape in a warm tint, its tip the hot spot.
FrmImage inventory_arrow_cursor() {
  Canvas cv(20, 24);
  fill_poly(cv, {{0, 0}, {0, 19}, {15, 14}}, flat({1.0, 0.85, 0.4}, 1.0));
  fill_poly(cv, {{4, 15}, {10, 23}, {14, 21}, {9, 13}}, flat({1.0, 0.85, 0.4}, 1.0));
  outline(cv, grey(2));
  return single(cv);
}

// ---------------------------------------------------------------------------
// The message box and the file dialogs: two box frames of their own tints, a
// plate with a well for a round button, and the two file dialogs with a well
// for the list (the save one also for its name line) and wells for the arrows
// and the buttons.

void tinted_face(Canvas& cv, Colour c) {
  fill_rect(cv, 0, 0, cv.width, cv.height, flat(c, 1.0));
  fill_rect(cv, 0, 0, cv.width, 3, flat(c, 1.5));
  fill_rect(cv, 0, 0, 3, cv.height, flat(c, 1.5));
  fill_rect(cv, 0, cv.height - 3, cv.width, cv.height, flat(c, 0.5));
  fill_rect(cv, cv.width - 3, 0, cv.width, cv.height, flat(c, 0.5));
}

// big: 300 x 130, text from y 27, buttons at y 98; small: 240 x 112, text
// from y 23, the button at y 81.
FrmImage box_frame(bool big) {
  Canvas cv(big ? 300 : 240, big ? 130 : 112);
  tinted_face(cv, big ? Colour{0.6, 0.6, 0.4} : Colour{0.4, 0.4, 0.6});
  well(cv, 12, 14, cv.width - 12, big ? 92 : 76);
  return single(cv);
}

// 100 x 24: the button's well at (13, 4), the caption from x 35.
FrmImage box_plate() {
  Canvas cv(100, 24);
  fill_rect(cv, 0, 0, 100, 24, flat(kWood, 0.7));
  fill_rect(cv, 0, 0, 100, 1, flat(kWood, 1.1));
  fill_rect(cv, 0, 23, 100, 24, flat(kWood, 0.35));
  fill_ellipse(cv, 20.5, 12, 9, 9, flat(kWood, 0.3));
  return single(cv);
}

// 280 x 215 (list) or 280 x 240 (save): the list well at (55, 49) 190 x
// 124, the arrows' well at (36, 44), the buttons at (58 | 163, 187 | 214);
// the save dialog's name line at (57, 190).
FrmImage file_dialog(bool save) {
  Canvas cv(280, save ? 240 : 215);
  tinted_face(cv, save ? Colour{0.4, 0.6, 0.6} : Colour{0.4, 0.6, 0.4});
  well(cv, 45, 12, 235, 34);  // title
  well(cv, 55, 49, 245, 173);
  well(cv, 36, 44, 54, 92);
  if (save) well(cv, 57, 190, 245, 203);
  int row = save ? 214 : 187;
  for (double x : {58.0, 163.0}) well(cv, x, row, x + 15, row + 16);
  return single(cv);
}

// ---------------------------------------------------------------------------
// Heads: a face whose mouth and brows show the mood; talking pictures open
// the mouth, fidgets blink.

// The backdrop's tint tells the mood a picture belongs to.
Colour backdrop(char mood) {
  return mood == 'g'   ? Colour{0.3, 0.45, 0.3}
         : mood == 'b' ? Colour{0.45, 0.25, 0.25}
                       : Colour{0.3, 0.3, 0.4};
}

FrmFrame face(char mood, char look, int mouth_open, bool blink) {
  Canvas cv(100, 90);
  Colour back = backdrop(mood);
  fill_rect(cv, 0, 0, 100, 90,
            [&](double, double y) { return sample_shade(back.r, back.g, back.b, 0.9 - y / 200); });
  fill_ellipse(cv, 50, 48, 30, 38, lit(kSkin, 20, 10, 80, 86));
  fill_ellipse(cv, 50, 16, 31, 14, flat(kWood, 0.6));  // hair
  double eye_h = blink ? 0.8 : 4;
  fill_ellipse(cv, 38, 42, 5, eye_h, [](double, double) { return uint8_t(4); });
  fill_ellipse(cv, 62, 42, 5, eye_h, [](double, double) { return uint8_t(4); });
  // Brows: raised when glad, slanted down when cross.
  double tilt = look == 'g' ? -2 : look == 'b' ? 4 : 0;
  fill_poly(cv, {{31, 34 - tilt}, {45, 33 + tilt}, {45, 35 + tilt}, {31, 36 - tilt}},
            flat(kWood, 0.5));
  fill_poly(cv, {{55, 33 + tilt}, {69, 34 - tilt}, {69, 36 - tilt}, {55, 35 + tilt}},
            flat(kWood, 0.5));
  // Mouth: a smile, a line or a frown, opened for talking.
  double curve = look == 'g' ? 5 : look == 'b' ? -5 : 0;
  for (int x = 38; x <= 62; x++) {
    double t = (x - 50) / 12.0;
    double y = 66 + curve * (1 - t * t);
    for (int k = 0; k <= mouth_open; k++) cv.set(x, int(y) + k, mouth_open ? 4 : 6);
    cv.set(x, int(y) + 1, 6);
  }
  return frame_of(cv);
}

FrmImage head_image(char mood, char kind, int fidget) {
  FrmImage image;
  std::vector<FrmFrame> frames;
  if (kind == 'f') {
    // A fidget: eyes close and open again; fidget 2 also opens the mouth,
    // fidget 3 only opens and closes the mouth.
    for (int f = 0; f < 4; f++) {
      const bool eyes = fidget != 3 && (f == 1 || f == 2);
      const int mouth = (fidget == 2 && f == 2) || (fidget == 3 && f > 0 && f < 3) ? 3 : 0;
      frames.push_back(face(mood, mood, mouth, eyes));
    }
  } else if (kind == 'p') {
    // Nine mouth shapes, from closed to wide open.
    for (int f = 0; f < 9; f++) frames.push_back(face(mood, mood, (f * 5 + 4) / 8, false));
  } else {
    // 'v' is the mood itself; g, n and b the mood it turns to.
    frames.push_back(face(mood, kind == 'v' ? mood : kind, 0, false));
  }
  image.directions = {frames};
  return image;
}

// ---------------------------------------------------------------------------
// The critter: a figure facing one of six directions.

// Screen vectors of the six directions (to the neighbouring hex).
constexpr double kFacing[6][2] = {{16, -12}, {32, 0}, {16, 12}, {-16, 12}, {-32, 0}, {-16, -12}};

struct Pose {
  double stride = 0;       // -1..1: legs apart along the facing
  double crouch = 0;       // 0..1
  double lean = 0;         // sideways lean, pixels
  double fall = 0;         // 0..1: falling over
  double reach = 0;        // 0..1: arm out toward the facing
  bool face_down = false;  // lying: on the face, the back of the head up
};

// The colours of a figure: its body, its head and hands, its legs.
struct Look {
  Colour body;
  Colour skin;
  Colour legs;
};
// A person in a blue coat, and the field bot: grey plates, an amber head, dark legs.
constexpr Look kPersonLook = {kCloth, kSkin, kBoots};
constexpr Look kBotLook = {{0.62, 0.62, 0.58}, {0.8, 0.55, 0.2}, {0.3, 0.3, 0.36}};

FrmFrame figure(int direction, const Pose& pose, int x, int y, const Look& look) {
  Canvas cv(40, 64);
  double fx = kFacing[direction][0] / 32.0, fy = kFacing[direction][1] / 24.0;
  double cx = 20 + pose.lean;
  double scale = 1 - 0.55 * pose.fall;  // height shrinks as it falls
  double base = 62;
  auto Y = [&](double h) { return base - h * scale * (1 - 0.25 * pose.crouch); };
  if (pose.fall >= 0.99) {
    // Lying along the facing.
    fill_ellipse(cv, 20, 54, 16, 6, lit(look.body, 4, 48, 36, 60));
    fill_ellipse(cv, 20 + 13 * (fx >= 0 ? 1 : -1), 53, 5, 4.5, lit(look.skin, 8, 48, 36, 58));
    // On the face the visor is hidden and the back of the helmet shows.
    if (pose.face_down) fill_ellipse(cv, 20 + 13 * (fx >= 0 ? 1 : -1), 52, 4, 3, flat(kMetal, 0.7));
    outline(cv, grey(3));
    return FrmFrame{cv.width, cv.height, x, y, cv.pixels};
  }
  double step = 6 * pose.stride * (fx >= 0 ? 1 : -1);
  // Legs, boots, body, arms, head.
  fill_poly(cv, {{cx - 6, Y(24)}, {cx - 1, Y(24)}, {cx - 1 + step, Y(0)}, {cx - 6 + step, Y(0)}},
            lit(look.legs, cx - 6, Y(24), cx, base));
  fill_poly(cv, {{cx + 1, Y(24)}, {cx + 6, Y(24)}, {cx + 6 - step, Y(0)}, {cx + 1 - step, Y(0)}},
            lit(look.legs, cx, Y(24), cx + 6, base));
  fill_ellipse(cv, cx, Y(34), 9, 12 * scale, lit(look.body, cx - 9, Y(46), cx + 9, Y(22)));
  double side = fx >= 0 ? 1 : -1;
  double ax = cx + side * (9 + 9 * pose.reach);
  double ay = Y(38) + 10 * (1 - pose.reach) + fy * 3;
  fill_ellipse(cv, cx, Y(51), 6.5, 6.5 * std::max(scale, 0.6),
               lit(look.skin, cx - 7, Y(58), cx + 7, Y(44)));
  fill_poly(cv, {{cx + side * 6, Y(42)}, {cx + side * 9, Y(42)}, {ax + 1.5, ay}, {ax - 1.5, ay}},
            flat(look.skin, 0.8));
  // The visor shows which way the figure faces.
  fill_ellipse(cv, cx + 4 * fx, Y(51) + 2 * fy - 1, 3, 2, flat({0.9, 0.8, 0.2}, 1.0));
  outline(cv, grey(3));
  return FrmFrame{cv.width, cv.height, x, y, cv.pixels};
}

// One animation: frames of every direction from a pose function; the
// frame offsets of a walk add up to one step along the facing.
FrmImage critter_anim(const Look& look, int frames, int fps, int action, bool walks,
                      const std::function<Pose(int frame)>& pose_of, int only_direction = -1) {
  FrmImage image;
  image.fps = fps;
  image.action_frame = action;
  for (int d = 0; d < 6; d++) {
    if (only_direction >= 0 && d != only_direction) continue;
    std::vector<FrmFrame> list;
    for (int f = 0; f < frames; f++) {
      int x = walks ? int(std::lround(kFacing[d][0] / frames)) : 0;
      int y = walks ? int(std::lround(kFacing[d][1] / frames)) : 0;
      list.push_back(figure(d, pose_of(f), x, y, look));
    }
    image.directions.push_back(list);
    image.shift_x[d] = 0;
    image.shift_y[d] = walks ? 0 : 1;
  }
  return image;
}

// ---------------------------------------------------------------------------
// The interface bar

constexpr Colour kBarMetal = {0.45, 0.47, 0.5};
constexpr Colour kBarGlass = {0.05, 0.14, 0.08};
constexpr Colour kBarInk = {0.95, 0.85, 0.45};

const TypeLine* bar_type(int height) {
  static TypeLine small_line;
  static TypeLine large_line;
  static bool small_ok = type_line(Typeface::kSansBold, 10, small_line);
  static bool large_ok = type_line(Typeface::kSansBold, 14, large_line);
  if (height <= 10) return small_ok ? &small_line : nullptr;
  return large_ok ? &large_line : nullptr;
}

// Text centred in the box (x0, y0)-(x1, y1) of a canvas.
void bar_text(Canvas& cv, int x0, int y0, int x1, int y1, const std::string& text, Colour c,
              int height = 10) {
  const TypeLine* line = bar_type(height);
  if (line == nullptr) return;
  const int w = type_width(*line, text);
  const int baseline = y0 + (y1 - y0 - line->line_height) / 2 + line->ascent;
  paint_text(cv, *line, x0 + (x1 - x0 - w) / 2, baseline, text, c);
}

// The bar: brushed metal with sunken wells for the monitor, the item slot,
// the counters, the lights and the ammunition column.
FrmImage bar_picture() {
  Canvas cv(640, 99);
  fill_rect(cv, 0, 0, 640, 99, [](double x, double y) {
    const double light = 0.9 - 0.3 * y / 99.0 + ((int(x) / 3) % 2 ? 0.02 : 0.0);
    return sample_shade(kBarMetal.r, kBarMetal.g, kBarMetal.b, light);
  });
  fill_rect(cv, 0, 0, 640, 2, flat(kBarMetal, 1.3));
  auto well = [&](int x0, int y0, int x1, int y1, Colour c, double light) {
    fill_rect(cv, x0 - 2, y0 - 2, x1 + 2, y1 + 2, flat(kBarMetal, 0.45));
    fill_rect(cv, x0, y0, x1, y1, flat(c, light));
  };
  well(23, 24, 190, 84, kBarGlass, 1.0);         // monitor
  well(267, 26, 455, 93, kBarMetal, 0.55);       // item slot
  well(473, 40, 506, 57, {0.1, 0.1, 0.1}, 1.0);  // hit points
  well(473, 75, 506, 92, {0.1, 0.1, 0.1}, 1.0);  // armour class
  well(316, 14, 406, 19, {0.1, 0.1, 0.1}, 1.0);  // lights
  well(463, 26, 464, 96, {0.1, 0.1, 0.1}, 1.0);  // ammunition
  bar_text(cv, 473, 28, 506, 39, "HP", kBarInk);
  bar_text(cv, 473, 63, 506, 74, "AC", kBarInk);
  return single(cv);
}

// A square button of w x h with a caption, raised or pressed.
FrmImage bar_button(int w, int h, Colour c, bool down, const std::string& caption) {
  Canvas cv(w, h);
  fill_rect(cv, 0, 0, w, h, lit(c, down ? w : 0, down ? h : 0, down ? 0 : w, down ? 0 : h));
  fill_rect(cv, 0, 0, w, 1, flat(c, down ? 0.4 : 1.3));
  fill_rect(cv, 0, h - 1, w, h, flat(c, down ? 1.3 : 0.4));
  if (!caption.empty()) bar_text(cv, down ? 1 : 0, down ? 1 : 0, w, h, caption, kBarInk);
  return single(cv);
}

// A round button (its opaque disc is also its hit mask).
FrmImage bar_round(int w, int h, Colour c, bool down) {
  return single(round_button(w, h, std::min(w, h) / 2.0 - 1, c, down, 4));
}

// The slot backgrounds: up, down (darker), and a weapon that cannot be used.
FrmImage slot_background(double light, Colour c) {
  Canvas cv(188, 67);
  fill_rect(cv, 0, 0, 188, 67, lit(c, 0, 0, 188, 67));
  fill_rect(cv, 0, 0, 188, 67, [&](double x, double y) {
    const double l = light * (1.0 - 0.2 * y / 67.0) + ((int(x) + int(y)) % 6 == 0 ? 0.05 : 0.0);
    return sample_shade(c.r, c.g, c.b, l);
  });
  outline(cv, grey(6));
  return single(cv);
}

// The counter digits: three colour variants 120 columns apart, each the
// digits 0..9 (9 wide), two wheel images, a minus and a blank sign (6 wide).
FrmImage counter_digits() {
  constexpr int kCell = 9, kHigh = 17;
  Canvas cv(360, kHigh);
  fill_rect(cv, 0, 0, 360, kHigh, [](double, double) { return grey(2); });
  const TypeLine* line = bar_type(14);
  const Colour colours[3] = {{0.95, 0.8, 0.3}, {0.95, 0.55, 0.15}, {0.95, 0.2, 0.15}};
  for (int v = 0; v < 3; ++v) {
    const int base = v * 120;
    for (int d = 0; d < 10 && line != nullptr; ++d) {
      const std::string text(1, char('0' + d));
      paint_text(cv, *line, base + kCell * d + (kCell - type_width(*line, text)) / 2, 14, text,
                 colours[v]);
    }
    // Wheel images: the bar of the digit turning, high then low; the first
    // is also the called-shot window's no-chance sign.
    fill_rect(cv, base + 91, 7, base + 98, 10, flat({0.8, 0.25, 0.2}, 1.0));
    fill_rect(cv, base + 100, 3, base + 107, 5, flat(colours[v], 0.8));
    fill_rect(cv, base + 100, 12, base + 107, 14, flat(colours[v], 0.8));
    fill_rect(cv, base + 109, 8, base + 113, 10, flat(colours[v], 1.0));  // minus
  }
  return single(cv);
}

FrmImage light_picture(Colour c) {
  Canvas cv(5, 5);
  fill_ellipse(cv, 2.5, 2.5, 2.5, 2.5, flat(c, 1.0));
  cv.set(1, 1, sample_shade(1, 1, 1, 1));
  return single(cv);
}

// The combat panel sliding open: frame 0 closed, the last open.
FrmImage panel_opening() {
  FrmImage image;
  image.fps = 10;
  std::vector<FrmFrame> frames;
  for (int f = 0; f < 4; ++f) {
    Canvas cv(57, 58);
    fill_rect(cv, 0, 0, 57, 58, flat(kBarMetal, 0.7));
    const int open = f * 19;
    fill_rect(cv, 0, 0, 57, 58 - open, flat(kBarMetal, 1.0));
    if (f == 3) fill_rect(cv, 2, 2, 55, 56, flat({0.15, 0.15, 0.18}, 1.0));
    outline(cv, grey(5));
    frames.push_back(frame_of(cv));
  }
  image.directions = {frames};
  return image;
}

// A turn light over the panel: a lamp in its corner, the rest transparent.
FrmImage panel_light(Colour c) {
  Canvas cv(57, 58);
  fill_ellipse(cv, 6, 6, 4, 4, flat(c, 1.1));
  return single(cv);
}

FrmImage indicator_box() {
  Canvas cv(130, 21);
  fill_rect(cv, 0, 0, 130, 21, flat({0.12, 0.12, 0.12}, 1.0));
  fill_rect(cv, 0, 0, 130, 1, flat(kBarMetal, 1.2));
  fill_rect(cv, 0, 20, 130, 21, flat(kBarMetal, 0.5));
  return single(cv);
}

// A label of the item slot: words in the ink on a transparent ground.
FrmImage slot_label(const std::string& text, int height = 10) {
  const TypeLine* line = bar_type(height);
  const int w = line != nullptr ? type_width(*line, text) + 2 : 8;
  Canvas cv(w, height + 2);
  if (line != nullptr) paint_text(cv, *line, 1, 1 + line->ascent, text, kBarInk);
  return single(cv);
}

FrmImage ap_digits() {
  Canvas cv(100, 12);
  const TypeLine* line = bar_type(10);
  for (int d = 0; d < 10 && line != nullptr; ++d) {
    const std::string text(1, char('0' + d));
    paint_text(cv, *line, 10 * d + (10 - type_width(*line, text)) / 2, 1 + line->ascent, text,
               kBarInk);
  }
  return single(cv);
}

FrmImage aimed_marker() {
  Canvas cv(11, 11);
  fill_ellipse(cv, 5.5, 5.5, 5, 5, flat({0.9, 0.3, 0.2}, 1.0));
  fill_ellipse(cv, 5.5, 5.5, 3, 3, [](double, double) { return uint8_t(0); });
  fill_rect(cv, 5, 0, 6, 11, flat({0.9, 0.3, 0.2}, 1.0));
  fill_rect(cv, 0, 5, 11, 6, flat({0.9, 0.3, 0.2}, 1.0));
  return single(cv);
}

struct BarArt {
  int index;
  const char* name;
  std::function<FrmImage()> make;
};

const std::vector<BarArt>& bar_arts() {
  static const Colour blue = {0.35, 0.45, 0.7};
  static const Colour red = {0.75, 0.3, 0.25};
  static const Colour brass = {0.75, 0.6, 0.3};
  static const std::vector<BarArt> arts = {
      {16, "ibar.frm", bar_picture},
      {47, "invbutup.frm", [] { return bar_button(32, 21, blue, false, "INV"); }},
      {46, "invbutdn.frm", [] { return bar_button(32, 21, blue, true, "INV"); }},
      {18, "optbutup.frm", [] { return bar_button(34, 34, brass, false, "OPT"); }},
      {17, "optbutdn.frm", [] { return bar_button(34, 34, brass, true, "OPT"); }},
      {6, "bigredup.frm", [] { return bar_round(22, 21, red, false); }},
      {7, "bigreddn.frm", [] { return bar_round(22, 21, red, true); }},
      {13, "mapup.frm", [] { return bar_button(41, 19, blue, false, "MAP"); }},
      {10, "mapdn.frm", [] { return bar_button(41, 19, blue, true, "MAP"); }},
      {57, "chaup.frm", [] { return bar_button(41, 19, blue, false, "CHA"); }},
      {56, "chadn.frm", [] { return bar_button(41, 19, blue, true, "CHA"); }},
      {59, "wrsup.frm", [] { return bar_button(41, 19, blue, false, "WRS"); }},
      {58, "wrsdn.frm", [] { return bar_button(41, 19, blue, true, "WRS"); }},
      {32, "slotup.frm", [] { return slot_background(0.9, kBarMetal); }},
      {31, "slotdn.frm", [] { return slot_background(0.6, kBarMetal); }},
      {73, "slotno.frm", [] { return slot_background(0.7, red); }},
      {82, "numbers.frm", counter_digits},
      {83, "lightgrn.frm",
       [] {
         return light_picture({0.3, 0.95, 0.3});
       }},
      {84, "lightyel.frm",
       [] {
         return light_picture({0.95, 0.9, 0.3});
       }},
      {85, "lightred.frm",
       [] {
         return light_picture({0.95, 0.3, 0.2});
       }},
      {104, "panelanm.frm", panel_opening},
      {105, "turnup.frm", [] { return bar_button(38, 22, brass, false, "TURN"); }},
      {106, "turndn.frm", [] { return bar_button(38, 22, brass, true, "TURN"); }},
      {107, "doneup.frm", [] { return bar_button(38, 22, red, false, "DONE"); }},
      {108, "donedn.frm", [] { return bar_button(38, 22, red, true, "DONE"); }},
      {109, "panelgo.frm",
       [] {
         return panel_light({0.3, 0.95, 0.3});
       }},
      {110, "panelwt.frm",
       [] {
         return panel_light({0.95, 0.3, 0.2});
       }},
      {126, "boxback.frm", indicator_box},
      {288, "aimed.frm", aimed_marker},
      {289, "aptag.frm", [] { return slot_label("AP"); }},
      {290, "apnums.frm", ap_digits},
      {291, "reload.frm", [] { return slot_label("RELOAD"); }},
      {292, "use.frm", [] { return slot_label("USE"); }},
      {294, "useon.frm", [] { return slot_label("USE ON"); }},
      {40, "burst.frm", [] { return slot_label("BURST"); }},
      {41, "kick.frm", [] { return slot_label("KICK"); }},
      {42, "punch.frm", [] { return slot_label("PUNCH"); }},
      {43, "single.frm", [] { return slot_label("SINGLE"); }},
      {44, "swing.frm", [] { return slot_label("SWING"); }},
      {45, "thrust.frm", [] { return slot_label("THRUST"); }},
      {117, "throw.frm", [] { return slot_label("THROW"); }},
      {421, "hit01.frm", [] { return slot_label("JAB"); }},
      {422, "hit02.frm", [] { return slot_label("SWEEP"); }},
      {423, "hit03.frm", [] { return slot_label("HOOK"); }},
      {424, "hit04.frm", [] { return slot_label("UPPER"); }},
      {425, "hit05.frm", [] { return slot_label("CROSS"); }},
      {426, "hit06.frm", [] { return slot_label("STAMP"); }},
      {427, "hit07.frm", [] { return slot_label("SPIN"); }},
      {428, "hit08.frm", [] { return slot_label("PALM"); }},
      {429, "hit09.frm", [] { return slot_label("HEEL"); }},
      {430, "hit10.frm", [] { return slot_label("SNAP"); }},
      {431, "hit11.frm", [] { return slot_label("KNEE"); }},
      {432, "hit12.frm", [] { return slot_label("STRIKE"); }},
  };
  return arts;
}

// ---------------------------------------------------------------------------
// Lists

struct ListEntry {
  const char* type;
  std::vector<std::string> lines;
};

// Interface art the game asks for by number: each at its own line of the
// list, the lines before it that no art fills left empty.
struct NumberedArt {
  int index;
  const char* name;
};
constexpr NumberedArt kNumberedInterfaceArt[] = {
    {8, "lsbutup.frm"},                            // the save and load screens: buttons up and down
    {9, "lsbutdn.frm"},    {181, "lsdnup.frm"},    // their arrow down, up and pressed
    {182, "lsdndn.frm"},   {199, "lsupup.frm"},    // their arrow up, up and pressed
    {200, "lsupdn.frm"},   {237, "lsscreen.frm"},  // their background
    {238, "lsbox.frm"},                            // the description box
    {239, "lsnothmb.frm"},                         // a slot without a thumbnail
    {209, "dnplate.frm"},                          // the message box: a button's plate
    {217, "dnbig.frm"},    {218, "dnsmall.frm"},   // its big and small frames
    {224, "dnlist.frm"},   {225, "dnsave.frm"},    // the file dialogs: list and save
    {297, "help.frm"},                             // the help screen
    {309, "death.frm"},                            // the death screen
    {118, "shotwin.frm"},                          // and its background
    {48, "invbox.frm"},    {113, "useon.frm"},     // the inventory and the use-on picker
    {114, "lootbox.frm"},                          // loot
    {305, "numbox.frm"},                           // the number dialogs
    {49, "invupup.frm"},   {50, "invupdn.frm"},    // the list arrows: up, pressed,
    {53, "invupx.frm"},    {51, "invdnup.frm"},    // disabled, for either way
    {52, "invdndn.frm"},   {54, "invdnx.frm"},     //
    {286, "invarrow.frm"},                         // the inventory's arrow cursor
};

// Lines 0 and 1 are the map mouse's (tools/sample/mouse_art.cpp); the
// older pieces that stood there moved to 5 and 11.
std::vector<std::string> interface_lines() {
  std::vector<std::string> lines = {"", "", "arrow.frm", "wait.frm", "hexout.frm", "panel.frm"};
  lines.resize(12);
  lines[11] = "button.frm";
  for (const NumberedArt& art : kNumberedInterfaceArt) {
    if (lines.size() <= size_t(art.index)) lines.resize(size_t(art.index) + 1);
    lines[size_t(art.index)] = art.name;
  }
  // The bar's art; its counter digits (82) are also the called-shot
  // window's chances.
  for (const BarArt& art : bar_arts()) {
    if (lines.size() <= size_t(art.index)) lines.resize(size_t(art.index) + 1);
    lines[size_t(art.index)] = art.name;
  }
  return lines;
}

// Misc art the game asks for by number: the blasts (EMP, explosion, thrown
// charge, plasma), after the markers and projectiles.
constexpr NumberedArt kNumberedMiscArt[] = {
    {2, "blastemp.frm"},
    {10, "blast.frm"},
    {29, "blastthr.frm"},
    {31, "blastpls.frm"},
};

std::vector<std::string> misc_lines() {
  std::vector<std::string> lines = {"marker.frm", "exitgrd.frm", "", "dart.frm", "rocket.frm"};
  for (const NumberedArt& art : kNumberedMiscArt) {
    if (lines.size() <= size_t(art.index)) lines.resize(size_t(art.index) + 1);
    lines[size_t(art.index)] = art.name;
  }
  return lines;
}

// Scenery art: the map's pieces, and at line 501 the mark of scripted
// damage.
std::vector<std::string> scenery_lines() {
  std::vector<std::string> lines = {"tree01.frm", "rock01.frm", "lamp01.frm",
                                    "bush01.frm   ; kept in the patches", "door01.frm"};
  lines.resize(kSceneryDamageMark + 1);
  lines[kSceneryDamageMark] = "dmgmark.frm";
  return lines;
}

std::vector<ListEntry> all_art_lists() {
  std::vector<ListEntry> lists = {
      {"items", {"crate.frm", "flask.frm", "spanner.frm"}},
      // The first entry has no alias field (it stands in for itself); the
      // others borrow its missing animations, the last one runs.
      {"critters", {"hmwarr", "hfprim,0", "hmjmps,0", "hfjmps,0", "vlbot,0,1"}},
      {"scenery", scenery_lines()},
      {"walls", {"wallew.frm", "wallns.frm", "wallcor.frm"}},
      {"tiles",
       {"tile000.frm", "blank.frm", "grass01.frm", "sand01.frm", "stone01.frm", "roof01.frm",
        "roof02.frm"}},
      {"misc", misc_lines()},
      {"intrface", interface_lines()},
      {"inven", {"icrate.frm", "iflask.frm", "ispanner.frm"}},
      {"heads", {"hdsage,3,2,1"}},
      {"backgrnd", {"plain.frm"}},
      {"skilldex", {"skill01.frm", "skill02.frm"}},
  };
  // The screens' own numbered art (tools/sample/art_table.h) on its lines;
  // a line taken twice is a fault of the generator, not of the data.
  for (ListEntry& list : lists) {
    if (!place_registered_art(list.type, list.lines)) std::abort();
  }
  return lists;
}

const std::vector<ListEntry>& art_lists() {
  static const std::vector<ListEntry> lists = all_art_lists();
  return lists;
}

// How a fight animation moves the figure.
enum class Motion { kStill, kReach, kCrouch, kLean, kFall, kRise, kBurn };

Pose fight_pose(Motion motion, int frame, int frames) {
  const double t = frames > 1 ? frame / double(frames - 1) : 1.0;
  Pose p;
  switch (motion) {
    case Motion::kStill:
      break;
    case Motion::kReach:
      p.reach = frame == frames - 1 ? 0.3 : t;
      p.stride = 0.5 * t;
      break;
    case Motion::kCrouch:
      p.crouch = 0.6 * t;
      break;
    case Motion::kLean:
      p.lean = frame % 2 == 0 ? -4 : 4;
      break;
    case Motion::kFall:
      p.fall = t;
      break;
    case Motion::kRise:
      p.fall = 1 - t;
      break;
    case Motion::kBurn:
      p.lean = frame % 2 == 0 ? -3 : 3;
      p.crouch = 0.3;
      break;
  }
  return p;
}

struct FightAnim {
  const char* suffix;
  int frames;
  int action;
  Motion motion;
};

constexpr FightAnim kFightAnims[] = {
    {"ao.frm", 2, 1, Motion::kLean},   // 14 hit from the front
    {"ap.frm", 2, 1, Motion::kLean},   // 15 hit from behind
    {"aq.frm", 4, 2, Motion::kReach},  // 16 punch: the blow lands after the dodge's
    {"ar.frm", 3, 0, Motion::kReach},  // 17 kick: the blow lands before it
    {"as.frm", 3, 2, Motion::kReach},  // 18 throw
    {"bb.frm", 3, 2, Motion::kFall},   // 21 fall from behind
    {"bd.frm", 3, 2, Motion::kFall},   // 23..28 deaths
    {"be.frm", 3, 2, Motion::kFall},   {"bf.frm", 3, 2, Motion::kFall},
    {"bg.frm", 3, 2, Motion::kFall},   {"bh.frm", 3, 2, Motion::kFall},
    {"bi.frm", 3, 2, Motion::kFall},   {"bj.frm", 3, 2, Motion::kFall},  // 29 collapse
    {"bk.frm", 3, 2, Motion::kFall},                                     // 30..32 deaths
    {"bl.frm", 3, 2, Motion::kFall},   {"bm.frm", 3, 2, Motion::kFall},
    {"bn.frm", 2, 1, Motion::kBurn},                                     // 33 burning run
    {"bo.frm", 2, 1, Motion::kFall},                                     // 34, 35 lying
    {"bp.frm", 2, 1, Motion::kFall},   {"ch.frm", 3, 1, Motion::kRise},  // 36, 37 getting up
    {"cj.frm", 3, 1, Motion::kRise},   {"ge.frm", 3, 1, Motion::kCrouch},
    {"he.frm", 3, 1, Motion::kCrouch}, {"hh.frm", 2, 1, Motion::kReach},
    {"hi.frm", 2, 1, Motion::kReach},  {"je.frm", 3, 1, Motion::kCrouch},
    {"jh.frm", 2, 1, Motion::kReach},  {"ji.frm", 2, 1, Motion::kReach},
    {"ke.frm", 3, 1, Motion::kCrouch}, {"kh.frm", 2, 1, Motion::kReach},
    {"ki.frm", 2, 1, Motion::kReach},  {"le.frm", 3, 1, Motion::kCrouch},
    {"lh.frm", 2, 1, Motion::kReach},  {"li.frm", 2, 1, Motion::kReach},
};

// A blast: a ring of fire (or of sparks) that swells and fades over four
// frames, shared by every direction.
FrmImage blast(Colour core, Colour rim) {
  FrmImage image;
  std::vector<FrmFrame> frames;
  for (int f = 0; f < 4; f++) {
    Canvas cv(48, 40);
    const double r = 6 + f * 5;
    fill_ellipse(cv, 24, 22, r, r * 0.7, flat(rim, 1.0 - 0.15 * f));
    if (f < 3) fill_ellipse(cv, 24, 22, r * 0.55, r * 0.4, flat(core, 1.1));
    frames.push_back(FrmFrame{cv.width, cv.height, 0, 0, cv.pixels});
  }
  image.fps = 12;
  image.directions = {frames};
  return image;
}

// A small projectile: a dart or a finned charge, pointing right.
FrmImage projectile(bool finned) {
  Canvas cv(finned ? 14 : 10, 6);
  if (finned) {
    fill_rect(cv, 2, 2, 12, 4, lit(kMetal, 2, 2, 12, 4));
    fill_poly(cv, {{0, 0}, {3, 2}, {3, 4}, {0, 6}}, flat(kRoofRed, 0.9));
  } else {
    fill_rect(cv, 0, 2, 9, 4, flat(kMetal, 1.1));
  }
  outline(cv, grey(5));
  return single(cv);
}

// The critter's animation files: suffix and animation.
struct CritterFile {
  std::string suffix;
  std::function<FrmImage()> make;
};

std::vector<CritterFile> critter_files(const Look& look) {
  std::vector<CritterFile> files = {
      {"aa.frm",
       [look] { return critter_anim(look, 1, 10, 0, false, [](int) { return Pose{}; }); }},
      {"ab.frm",
       [look] {
         return critter_anim(look, 8, 10, 0, true, [](int f) {
           Pose p;
           p.stride = std::sin(f * 3.14159265 / 4);
           return p;
         });
       }},
      {"at.frm",
       [look] {
         return critter_anim(look, 6, 12, 0, true, [](int f) {
           Pose p;
           p.stride = std::sin(f * 3.14159265 / 3);
           p.lean = 2;
           return p;
         });
       }},
      {"ak.frm",
       [look] {
         return critter_anim(look, 4, 10, 2, false, [](int f) {
           Pose p;
           p.crouch = f < 2 ? f * 0.5 : (3 - f) * 0.5;
           p.reach = p.crouch;
           return p;
         });
       }},
      // Climbing a ladder (animation 4): the arms reach up in turn.
      {"ae.frm",
       [look] {
         return critter_anim(look, 4, 10, 3, false, [](int f) {
           Pose p;
           p.reach = f % 2 == 0 ? 0.5 : 1.0;
           p.lean = f % 2 == 0 ? -1 : 1;
           return p;
         });
       }},
      // Using something at waist height (animation 11).
      {"al.frm",
       [look] {
         return critter_anim(look, 3, 10, 1, false, [](int f) {
           Pose p;
           p.reach = f == 1 ? 1.0 : 0.4;
           return p;
         });
       }},
      {"an.frm",
       [look] {
         return critter_anim(look, 3, 12, 1, false, [](int f) {
           Pose p;
           p.lean = f == 1 ? 5 : 0;
           return p;
         });
       }},
      {"dc.frm",
       [look] {
         return critter_anim(look, 3, 10, 2, false, [](int f) {
           Pose p;
           p.reach = f / 2.0;
           return p;
         });
       }},
  };
  // Holding a weapon (drawn as without), for the weapon codes of the sample weapons: standing and
  // walking with it,
  // taking it out and putting it away, and the attacks each code's weapons make (thrust and
  // swing 4; single shots 5, 7, 8; a burst 8; a flame 9).
  const struct {
    char letter;
    const char* attacks;
  } armed[] = {{'g', "fg"}, {'h', "j"}, {'j', "j"}, {'k', "jk"}, {'l', "l"}};
  for (const auto& a : armed) {
    const std::string w(1, a.letter);
    files.push_back({w + "a.frm", [look] {
                       return critter_anim(look, 1, 10, 0, false, [](int) { return Pose{}; });
                     }});
    files.push_back({w + "b.frm", [look] {
                       return critter_anim(look, 8, 10, 0, true, [](int f) {
                         Pose p;
                         p.stride = std::sin(f * 3.14159265 / 4);
                         return p;
                       });
                     }});
    for (const char* change : {"c.frm", "d.frm"}) {
      files.push_back({w + change, [look] {
                         return critter_anim(look, 3, 10, 2, false, [](int) { return Pose{}; });
                       }});
    }
    for (const char* at = a.attacks; *at != '\0'; ++at) {
      files.push_back({w + *at + ".frm", [look] {
                         return critter_anim(look, 4, 12, 2, false, [](int f) {
                           Pose p;
                           p.reach = f == 2 ? 1.0 : 0.4;
                           p.lean = f == 2 ? 2 : 0;
                           return p;
                         });
                       }});
    }
  }
  // Lying: on the back (animation 48, after a fall forward), on the face
  // (49, after a fall from behind), and the two plain deaths (62, 63).
  for (const char* suffix : {"ra.frm", "rb.frm", "ro.frm", "rp.frm"}) {
    const bool face_down = std::string(suffix) == "rb.frm";
    files.push_back({suffix, [look, face_down] {
                       return critter_anim(look, 1, 10, 0, false, [face_down](int) {
                         Pose p;
                         p.fall = 1;
                         p.face_down = face_down;
                         return p;
                       });
                     }});
  }
  // The fights' animations, each over all six directions: its suffix,
  // frames, action frame and how the figure moves. The unarmed ones, the
  // falls and deaths (20 and on; 29 the collapse after the burning run 33,
  // 34 and 35 lying after 20 and 21, 36 and 37 getting up), and for each weapon code of the
  // sample's weapons (4 melee, 5 and 7 single shots, 8 bursts, 9 flames) standing, drawing, putting
  // away, dodging and its attacks.
  for (const FightAnim& a : kFightAnims) {
    files.push_back({a.suffix, [a, look] {
                       return critter_anim(look, a.frames, 10, a.action, false, [a](int f) {
                         return fight_pose(a.motion, f, a.frames);
                       });
                     }});
  }
  // The called-shot picture (animation 64): the figure seen from the front, large, with its
  // head, arms, body and legs apart, smaller than the window's picture place.
  files.push_back(
      {"na.frm", [look] {
         Canvas cv(150, 210);
         fill_ellipse(cv, 75, 30, 20, 22, lit(look.skin, 55, 8, 95, 52));
         fill_ellipse(cv, 75, 30, 14, 5, flat({0.9, 0.8, 0.2}, 1.0));
         fill_poly(cv, {{45, 58}, {105, 58}, {98, 128}, {52, 128}},
                   lit(look.body, 45, 58, 105, 128));
         fill_poly(cv, {{38, 60}, {48, 60}, {40, 126}, {28, 124}}, lit(look.skin, 28, 60, 48, 126));
         fill_poly(cv, {{102, 60}, {112, 60}, {122, 124}, {110, 126}},
                   lit(look.skin, 102, 60, 122, 126));
         fill_poly(cv, {{54, 128}, {73, 128}, {70, 204}, {52, 204}},
                   lit(look.legs, 52, 128, 73, 204));
         fill_poly(cv, {{77, 128}, {96, 128}, {98, 204}, {80, 204}},
                   lit(look.legs, 77, 128, 98, 204));
         outline(cv, grey(3));
         return single(cv);
       }});
  // Falling over, one file per direction.
  static const char* kFall[6] = {"ba.fr0", "ba.fr1", "ba.fr2", "ba.fr3", "ba.fr4", "ba.fr5"};
  for (int d = 0; d < 6; d++) {
    files.push_back({kFall[d], [d, look] {
                       return critter_anim(
                           look, 4, 10, 3, false,
                           [](int f) {
                             Pose p;
                             p.fall = f / 3.0;
                             return p;
                           },
                           d);
                     }});
  }
  return files;
}

// The head pictures: expression letters and fidget numbers.
const std::vector<std::string>& head_suffixes() {
  static const std::vector<std::string> list = {"gv",  "gf1", "gf2", "gf3", "gn", "ng",
                                                "nf1", "nf2", "nf3", "nb",  "bn", "bf1",
                                                "bf2", "bf3", "bv",  "gp",  "np", "bp"};
  return list;
}

std::string base_of(const std::string& line) { return line.substr(0, line.find_first_of(" ,;\t")); }

// The critters written with their animations, and how each looks.
struct CritterArt {
  const char* base;
  Look look;
};
constexpr CritterArt kCritterArt[] = {{kSampleCritter, kPersonLook}, {kSampleBotCritter, kBotLook}};

}  // namespace

// ---------------------------------------------------------------------------

uint8_t sample_shade(double r, double g, double b, double light) {
  // The nearest entry of the grey ramp (1-31) or the colour cube (32 on,
  // below the colour-cycling range), in 6-bit components.
  static const int kLevels[6] = {0, 12, 25, 38, 51, 63};
  double want[3] = {std::clamp(r * light, 0.0, 1.0) * 63, std::clamp(g * light, 0.0, 1.0) * 63,
                    std::clamp(b * light, 0.0, 1.0) * 63};
  auto distance = [&](int cr, int cg, int cb) {
    double dr = want[0] - cr, dg = want[1] - cg, db = want[2] - cb;
    return dr * dr + dg * dg + db * db;
  };
  int best = 1;
  double best_distance = 1e18;
  for (int i = 1; i < 32; i++) {
    double d = distance(i * 2 + 1, i * 2 + 1, i * 2 + 1);
    if (d < best_distance) best_distance = d, best = i;
  }
  for (int i = 32; i < 229; i++) {
    int n = i - 32;
    double d = distance(kLevels[n / 36], kLevels[(n / 6) % 6], kLevels[n % 6]);
    if (d < best_distance) best_distance = d, best = i;
  }
  return uint8_t(best);
}

std::vector<uint8_t> frm_file_bytes(const FrmImage& image) {
  size_t frames = image.directions.empty() ? 0 : image.directions[0].size();
  std::vector<uint32_t> offsets(6, 0);
  std::vector<uint8_t> records;
  for (size_t d = 0; d < image.directions.size(); d++) {
    offsets[d] = uint32_t(records.size());
    for (const FrmFrame& f : image.directions[d]) {
      put_be16(records, uint32_t(f.width));
      put_be16(records, uint32_t(f.height));
      put_be32(records, uint32_t(f.pixels.size()));
      put_be16(records, uint32_t(f.x));
      put_be16(records, uint32_t(f.y));
      records.insert(records.end(), f.pixels.begin(), f.pixels.end());
    }
  }
  std::vector<uint8_t> out;
  put_be32(out, uint32_t(image.version));
  put_be16(out, uint32_t(image.fps));
  put_be16(out, uint32_t(image.action_frame));
  put_be16(out, uint32_t(frames));
  for (int d = 0; d < 6; d++) put_be16(out, uint32_t(image.shift_x[d]));
  for (int d = 0; d < 6; d++) put_be16(out, uint32_t(image.shift_y[d]));
  for (int d = 0; d < 6; d++) put_be32(out, offsets[d]);
  put_be32(out, uint32_t(records.size()));
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

std::vector<uint8_t> gzip_bytes(const std::vector<uint8_t>& data) {
  z_stream z{};
  std::vector<uint8_t> out(data.size() + 256);
  if (deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

std::vector<SampleArt> sample_art_files() {
  std::vector<SampleArt> files;
  for (const ListEntry& list : art_lists()) {
    std::string type = list.type;
    for (const std::string& line : list.lines) {
      std::string base = base_of(line);
      if (base.empty()) continue;
      if (type == "critters") {
        for (const CritterArt& art : kCritterArt) {
          if (base != art.base) continue;
          for (const CritterFile& f : critter_files(art.look)) {
            files.push_back({type, base + f.suffix});
          }
        }
      } else if (type == "heads") {
        for (const std::string& s : head_suffixes()) files.push_back({type, base + s + ".frm"});
      } else {
        files.push_back({type, base});
      }
    }
  }
  return files;
}

FrmImage sample_art_image(const std::string& type, const std::string& file) {
  using Maker = std::function<FrmImage()>;
  static const std::vector<std::pair<std::string, Maker>> makers = {
      {"items/crate.frm", [] { return item(0, 1.0); }},
      {"items/flask.frm", [] { return item(1, 1.0); }},
      {"items/spanner.frm", [] { return item(2, 1.0); }},
      {"inven/icrate.frm", [] { return item(0, 1.6); }},
      {"inven/iflask.frm", [] { return item(1, 1.8); }},
      {"inven/ispanner.frm", [] { return item(2, 1.7); }},
      {"scenery/tree01.frm", tree},
      {"scenery/rock01.frm", rock},
      {"scenery/lamp01.frm", lamp},
      {"scenery/bush01.frm", bush},
      {"scenery/door01.frm", door},
      {"walls/wallew.frm", [] { return wall(0); }},
      {"walls/wallns.frm", [] { return wall(1); }},
      {"walls/wallcor.frm", [] { return wall(2); }},
      {"tiles/tile000.frm", [] { return floor_tile(kStone, 0); }},
      {"tiles/blank.frm", blank_tile},
      {"tiles/grass01.frm", [] { return floor_tile(kGrass, 1); }},
      {"tiles/sand01.frm", [] { return floor_tile(kSand, 2); }},
      {"tiles/stone01.frm", [] { return floor_tile(kStone, 3); }},
      {"tiles/roof01.frm", [] { return roof_tile(kRoofRed); }},
      {"tiles/roof02.frm", [] { return roof_tile(kRoofSlate); }},
      {"misc/marker.frm", marker},
      {"misc/dart.frm", [] { return projectile(false); }},
      {"misc/rocket.frm", [] { return projectile(true); }},
      {"misc/blastemp.frm",
       [] {
         return blast({0.5, 0.8, 1.0}, {0.3, 0.4, 0.9});
       }},
      {"misc/blast.frm",
       [] {
         return blast({1.0, 0.95, 0.5}, {0.95, 0.45, 0.15});
       }},
      {"misc/blastthr.frm",
       [] {
         return blast({1.0, 0.9, 0.4}, {0.85, 0.35, 0.1});
       }},
      {"misc/blastpls.frm",
       [] {
         return blast({0.7, 1.0, 0.6}, {0.2, 0.8, 0.3});
       }},
      {"scenery/dmgmark.frm",
       [] {
         return blast({1.0, 1.0, 1.0}, {0.8, 0.2, 0.2});
       }},
      {"misc/exitgrd.frm",
       [] {
         return hex_outline({0.3, 0.9, 0.3});
       }},
      {"intrface/panel.frm", panel},
      {"intrface/button.frm", button},
      {"intrface/arrow.frm", arrow_cursor},
      {"intrface/wait.frm", wait_cursor},
      {"intrface/hexout.frm",
       [] {
         return hex_outline({0.9, 0.9, 0.3});
       }},
      {"intrface/death.frm", death_picture},
      {"intrface/shotwin.frm", called_shot_window},
      {"intrface/help.frm", help_picture},
      {"intrface/lsscreen.frm", slot_screen},
      {"intrface/lsbox.frm", comment_box},
      {"intrface/lsnothmb.frm", no_thumbnail},
      {"intrface/lsbutup.frm", [] { return small_button(false); }},
      {"intrface/lsbutdn.frm", [] { return small_button(true); }},
      {"intrface/lsupup.frm", [] { return slot_arrow(true, false); }},
      {"intrface/lsupdn.frm", [] { return slot_arrow(true, true); }},
      {"intrface/lsdnup.frm", [] { return slot_arrow(false, false); }},
      {"intrface/lsdndn.frm", [] { return slot_arrow(false, true); }},
      {"intrface/invbox.frm", inventory_window},
      {"intrface/useon.frm", use_on_window},
      {"intrface/lootbox.frm", loot_window},
      {"intrface/numbox.frm", number_window},
      {"intrface/invupup.frm", [] { return list_arrow(true, 0); }},
      {"intrface/invupdn.frm", [] { return list_arrow(true, 1); }},
      {"intrface/invupx.frm", [] { return list_arrow(true, 2); }},
      {"intrface/invdnup.frm", [] { return list_arrow(false, 0); }},
      {"intrface/invdndn.frm", [] { return list_arrow(false, 1); }},
      {"intrface/invdnx.frm", [] { return list_arrow(false, 2); }},
      {"intrface/invarrow.frm", inventory_arrow_cursor},
      {"intrface/dnplate.frm", box_plate},
      {"intrface/dnbig.frm", [] { return box_frame(true); }},
      {"intrface/dnsmall.frm", [] { return box_frame(false); }},
      {"intrface/dnlist.frm", [] { return file_dialog(false); }},
      {"intrface/dnsave.frm", [] { return file_dialog(true); }},
      {"backgrnd/plain.frm", background},
      {"skilldex/skill01.frm", [] { return skill_picture(0); }},
      {"skilldex/skill02.frm", [] { return skill_picture(1); }},
  };
  std::string key = type + "/" + file;
  for (const auto& m : makers) {
    if (m.first == key) return m.second();
  }
  if (type == "intrface") {
    for (const BarArt& art : bar_arts()) {
      if (file == art.name) return art.make();
    }
  }
  if (FrmImage listed = registered_art_image(type, file); !listed.directions.empty()) {
    return listed;
  }
  for (const CritterArt& art : kCritterArt) {
    const std::string critter = art.base;
    if (type != "critters" || file.rfind(critter, 0) != 0) continue;
    for (const CritterFile& f : critter_files(art.look)) {
      if (critter + f.suffix == file) return f.make();
    }
  }
  std::string head = kSampleHead;
  if (type == "heads" && file.rfind(head, 0) == 0 && file.size() >= head.size() + 6) {
    char mood = file[head.size()];
    char kind = file[head.size() + 1];
    int fidget = kind == 'f' ? file[head.size() + 2] - '0' : 0;
    std::string suffix = file.substr(head.size(), file.size() - head.size() - 4);
    const std::vector<std::string>& known = head_suffixes();
    bool listed = std::find(known.begin(), known.end(), suffix) != known.end();
    return listed ? head_image(mood, kind, fidget) : FrmImage{};
  }
  return FrmImage{};
}

}  // namespace sample

// The art lists under art\<type>\<type>.lst, every image beside them, and
// the gzip scenery entry only in the patch folder "data".
SAMPLE_WRITER(art, sample::kRankLoose) {
  using namespace sample;
  for (const ListEntry& list : art_lists()) {
    std::string text;
    for (const std::string& line : list.lines) text += line + "\r\n";
    fs::path folder = root / "art" / list.type;
    if (!write_file(folder / (std::string(list.type) + ".lst"), text)) return false;
  }
  for (const SampleArt& art : sample_art_files()) {
    std::vector<uint8_t> bytes = frm_file_bytes(sample_art_image(art.type, art.file));
    if (art.file == kSampleGzipScenery) {
      if (!write_file(root / "data" / "art" / art.type / art.file, gzip_bytes(bytes))) return false;
    } else if (!write_file(root / "art" / art.type / art.file, bytes)) {
      return false;
    }
  }
  return true;
}

// Seeds of the FRM reader's fuzz target: a shared-direction image, a
// six-direction animation and a header-only file.
SAMPLE_WRITER(frm_seeds, sample::kRankLast) {
  using namespace sample;
  fs::path seeds = seed_dir(root, "frm_read");
  FrmImage empty;
  return write_file(seeds / "marker.frm", frm_file_bytes(sample_art_image("misc", "marker.frm"))) &&
         write_file(seeds / "walk.frm", frm_file_bytes(sample_art_image(
                                            "critters", std::string(kSampleCritter) + "an.frm"))) &&
         write_file(seeds / "empty.frm", frm_file_bytes(empty));
}
