// The map mouse's interface art: the cursors, the hex cursor of each mode,
// the canvases the mouse composes its images in, and the action icons with
// their highlighted forms. Drawn pixel by pixel from simple shapes, each
// kind in a colour of its own.
#include <cmath>
#include <functional>

#include "tools/sample/art.h"
#include "tools/sample/art_table.h"

namespace sample {

namespace {

// A picture under construction and its hot spot (the pixel that sits on
// the pointer; the art's shift is worked out from it).
struct Pic {
  int width;
  int height;
  std::vector<uint8_t> pixels;
  Pic(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
  void set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + x] = c;
  }
  uint8_t get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[size_t(y) * size_t(width) + x];
  }
  void fill(const std::function<bool(int x, int y)>& inside, uint8_t c) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (inside(x, y)) set(x, y, c);
      }
    }
  }
  // A one-pixel edge of colour c round every drawn shape.
  void edge(uint8_t c) {
    Pic copy = *this;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (copy.get(x, y) != 0) continue;
        if (copy.get(x - 1, y) || copy.get(x + 1, y) || copy.get(x, y - 1) || copy.get(x, y + 1)) {
          set(x, y, c);
        }
      }
    }
  }
};

uint8_t shade(double r, double g, double b, double light = 1.0) {
  return sample_shade(r, g, b, light);
}

// An image of one or more frames whose hot spot is (hx, hy) of each frame:
// the shift puts the frame's bottom centre that far from the pointer.
FrmImage image_of(const std::vector<Pic>& frames, int hx, int hy, int fps = 10) {
  FrmImage image;
  image.fps = fps;
  std::vector<FrmFrame> list;
  for (const Pic& p : frames) list.push_back(FrmFrame{p.width, p.height, 0, 0, p.pixels});
  image.directions = {list};
  image.shift_x[0] = frames[0].width / 2 - hx;
  image.shift_y[0] = frames[0].height - 1 - hy;
  return image;
}

FrmImage still(const Pic& p, int hx, int hy) { return image_of({p}, hx, hy); }

// The pointing arrow, tip at the top left.
Pic arrow_pic(uint8_t body, uint8_t rim, bool mirrored) {
  Pic p(18, 22);
  p.fill(
      [](int x, int y) {
        const bool head = x <= y * 0.7 && y <= 15;
        const bool tail = x >= 4 && x <= 8 && y >= 12 && y <= 20 && x - 4 <= (y - 12) / 2 + 2;
        return head || tail;
      },
      body);
  p.edge(rim);
  if (mirrored) {
    Pic m(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) m.set(p.width - 1 - x, y, p.get(x, y));
    }
    return m;
  }
  return p;
}

// A triangle of side 14 pointing along (dx, dy) inside a 16 x 16 picture;
// the hot spot is the tip.
FrmImage scroll_arrow(int dx, int dy, uint8_t body, uint8_t rim, bool blocked) {
  Pic p(16, 16);
  const double cx = 7.5;
  const double cy = 7.5;
  double ux = dx;
  double uy = dy;
  const double len = std::sqrt(ux * ux + uy * uy);
  ux /= len;
  uy /= len;
  p.fill(
      [&](int x, int y) {
        // Along the direction from the centre: t; across it: c.
        const double rx = x + 0.5 - cx;
        const double ry = y + 0.5 - cy;
        const double t = rx * ux + ry * uy;
        const double c = -rx * uy + ry * ux;
        return t <= 7.0 && t >= -5.0 && std::fabs(c) <= (7.0 - t) * 0.55;
      },
      body);
  if (blocked) {
    // A bar across the tip: the view goes no further.
    p.fill(
        [&](int x, int y) {
          const double rx = x + 0.5 - cx;
          const double ry = y + 0.5 - cy;
          const double t = rx * ux + ry * uy;
          return t > 5.0 && t <= 7.5;
        },
        rim);
  }
  p.edge(rim);
  const int tx = dx < 0 ? 0 : dx > 0 ? 15 : 7;
  const int ty = dy < 0 ? 0 : dy > 0 ? 15 : 7;
  return still(p, tx, ty);
}

struct Direction {
  int index;  // list index of the scroll art
  int blocked_index;
  int dx;
  int dy;
};
constexpr Direction kDirections[] = {
    {270, 330, -1, -1}, {271, 331, 0, -1}, {272, 329, 1, -1}, {273, 328, 1, 0},
    {274, 332, 1, 1},   {275, 334, 0, 1},  {276, 333, -1, 1}, {277, 335, -1, 0},
};

FrmImage small_arrow(bool up) {
  Pic p(11, 8);
  p.fill(
      [up](int x, int y) {
        const int row = up ? y : 7 - y;
        return std::abs(x - 5) <= row * 5 / 7;
      },
      shade(0.4, 0.9, 0.4));
  p.edge(shade(0.1, 0.2, 0.1));
  return still(p, 5, 4);
}

Pic crosshair_pic(uint8_t c) {
  Pic p(21, 21);
  p.fill(
      [](int x, int y) {
        const double r = std::hypot(x - 10, y - 10);
        const bool ring = r >= 7.0 && r <= 8.4;
        const bool cross = (x == 10 && (y <= 5 || y >= 15)) || (y == 10 && (x <= 5 || x >= 15));
        return ring || cross;
      },
      c);
  return p;
}

// The busy cursor: a ring of eight dots, one lit going round.
FrmImage busy_cursor() {
  std::vector<Pic> frames;
  for (int f = 0; f < 8; ++f) {
    Pic p(16, 16);
    for (int d = 0; d < 8; ++d) {
      const double a = d * M_PI / 4;
      const int x = int(std::lround(7.5 + 5.5 * std::cos(a)));
      const int y = int(std::lround(7.5 + 5.5 * std::sin(a)));
      const uint8_t c = d == f ? shade(1.0, 1.0, 0.4) : shade(0.3, 0.3, 0.6);
      p.fill([&](int px, int py) { return std::abs(px - x) <= 1 && std::abs(py - y) <= 1; }, c);
    }
    frames.push_back(p);
  }
  return image_of(frames, 8, 8, 10);
}

// The wait cursor: a bar filling up from the left over six frames.
FrmImage wait_cursor() {
  std::vector<Pic> frames;
  for (int f = 0; f < 6; ++f) {
    Pic p(20, 10);
    p.fill([](int x, int y) { return x == 0 || y == 0 || x == 19 || y == 9; },
           shade(0.8, 0.8, 0.8));
    p.fill([f](int x, int y) { return y >= 2 && y <= 7 && x >= 2 && x <= 2 + f * 3; },
           shade(0.9, 0.5, 0.1));
    frames.push_back(p);
  }
  return image_of(frames, 10, 5, 8);
}

FrmImage ring_cursor(double r, double g, double b, bool dot) {
  Pic p(17, 17);
  p.fill(
      [dot](int x, int y) {
        const double d = std::hypot(x - 8, y - 8);
        return (d >= 6.0 && d <= 7.8) || (dot && d <= 2.0);
      },
      shade(r, g, b));
  p.edge(shade(0.1, 0.1, 0.1));
  return still(p, 8, 8);
}

FrmImage hex_cursor() {
  Pic p(32, 16);
  p.fill(
      [](int x, int y) {
        const double dy = std::fabs(y + 0.5 - 8.0);
        const double d = std::fabs(x + 0.5 - 16.0);
        const bool outer = dy <= 8.0 && d <= 16.0 - dy;
        const bool inner = dy <= 6.2 && d <= 13.0 - dy;
        return outer && !inner;
      },
      shade(0.95, 0.95, 0.95));
  // Placed on a hex: the frame covers the hex cell.
  FrmImage image = still(p, 0, 0);
  image.shift_x[0] = 0;
  image.shift_y[0] = 7;
  return image;
}

// An empty canvas of the given size; the map mouse draws into it.
FrmImage canvas(int w, int h) { return still(Pic(w, h), 0, 0); }

// The action icons: a rounded tile with a symbol; the highlighted form
// is lighter with a bright rim.
constexpr int kIcon = 40;
using Symbol = std::function<bool(double x, double y)>;  // x, y in -1..1

const Symbol kSymbols[] = {
    // 0 cancel: a cross
    [](double x, double y) { return std::fabs(x - y) < 0.22 || std::fabs(x + y) < 0.22; },
    // 1 drop: an arrow down onto a line
    [](double x, double y) {
      return (std::fabs(x) < 0.15 && y < 0.2) || (y >= 0.1 && y < 0.5 && std::fabs(x) < 0.5 - y) ||
             (y > 0.62 && y < 0.8 && std::fabs(x) < 0.7);
    },
    // 2 use on: a dot and an arrow to it
    [](double x, double y) {
      return std::hypot(x - 0.35, y - 0.35) < 0.3 || (std::fabs(x - y) < 0.15 && x < 0.1);
    },
    // 3 look: an eye
    [](double x, double y) {
      const double lid = 1.0 - x * x;
      return (std::fabs(y) < 0.55 * lid && std::fabs(y) > 0.4 * lid) || std::hypot(x, y) < 0.25;
    },
    // 4 rotate: an open ring with a head
    [](double x, double y) {
      const double r = std::hypot(x, y);
      return (r > 0.45 && r < 0.65 && !(x > 0 && y < 0)) ||
             (x > 0 && x < 0.4 && y > -0.9 && y < -0.3 && x < y + 0.9);
    },
    // 5 talk: a speech bubble
    [](double x, double y) {
      return (std::fabs(x) < 0.75 && y > -0.6 && y < 0.25) ||
             (x > -0.5 && x < -0.1 && y >= 0.25 && y < 0.7 && x < -0.1 - (y - 0.25));
    },
    // 6 use: a hand-like block with fingers
    [](double x, double y) {
      return (std::fabs(x) < 0.5 && y > -0.1 && y < 0.7) ||
             (y > -0.7 && y <= -0.1 && std::fmod(x + 0.5 + 2.0, 0.34) < 0.2 && std::fabs(x) < 0.5);
    },
    // 7 unload: a box with an arrow out of it
    [](double x, double y) {
      return (y > 0.1 && y < 0.75 && std::fabs(x) < 0.65 && std::fabs(x) > 0.45) ||
             (y > 0.55 && y < 0.75 && std::fabs(x) < 0.65) || (std::fabs(x) < 0.12 && y < 0.3) ||
             (y < -0.3 && y > -0.8 && std::fabs(x) < (y + 0.8));
    },
    // 8 skill: a star
    [](double x, double y) {
      const double a = std::atan2(y, x);
      const double r = std::hypot(x, y);
      return r < 0.35 + 0.35 * std::fabs(std::cos(2.5 * a));
    },
    // 9 push: an arrow right against a bar
    [](double x, double y) {
      return (std::fabs(y) < 0.14 && x > -0.7 && x < 0.2) ||
             (x >= 0.1 && x < 0.5 && std::fabs(y) < 0.5 - x + 0.1) || (x > 0.62 && x < 0.8);
    },
};

FrmImage action_icon(int action, bool highlighted) {
  Pic p(kIcon, kIcon);
  const uint8_t tile = highlighted ? shade(0.55, 0.5, 0.3) : shade(0.3, 0.28, 0.2);
  const uint8_t rim = highlighted ? shade(1.0, 0.9, 0.4) : shade(0.15, 0.14, 0.1);
  const uint8_t mark = highlighted ? shade(1.0, 1.0, 0.8) : shade(0.75, 0.7, 0.55);
  p.fill([](int x, int y) { return x >= 1 && y >= 1 && x <= kIcon - 2 && y <= kIcon - 2; }, tile);
  p.fill([](int x, int y) { return x == 1 || y == 1 || x == kIcon - 2 || y == kIcon - 2; }, rim);
  const Symbol& symbol = kSymbols[action];
  p.fill(
      [&](int x, int y) {
        const double u = (x + 0.5) / (kIcon / 2.0) - 1.0;
        const double v = (y + 0.5) / (kIcon / 2.0) - 1.0;
        return symbol(u / 0.8, v / 0.8);
      },
      mark);
  return still(p, 0, 0);
}

// Icon list indexes of each action (the highlighted form is the one before).
constexpr int kActionIcons[] = {253, 255, 257, 259, 261, 263, 265, 302, 304, 435};

std::string icon_name(int action, bool highlighted) {
  return std::string("mact") + std::to_string(action) + (highlighted ? "h" : "") + ".frm";
}

}  // namespace

SAMPLE_ART_TABLE(mouse, "intrface") {
  std::vector<ListedArt> l = {
      {0, "mblank.frm", [] { return canvas(1, 1); }},
      {1, "mcost.frm", [] { return canvas(30, 16); }},
      {249, "mhex.frm", hex_cursor},
      {250, "marrow.frm",
       [] { return still(arrow_pic(shade(0.95, 0.95, 0.95), shade(0.1, 0.1, 0.1), false), 0, 0); }},
      {251, "mcross.frm", [] { return still(crosshair_pic(shade(1.0, 0.3, 0.2)), 10, 10); }},
      {266, "mnone.frm", [] { return canvas(1, 1); }},
      {267, "mpoint.frm",
       [] { return still(arrow_pic(shade(0.9, 0.85, 0.4), shade(0.2, 0.15, 0.0), false), 0, 0); }},
      {268, "mup.frm", [] { return small_arrow(true); }},
      {269, "mdown.frm", [] { return small_arrow(false); }},
      {278, "mbusy.frm", busy_cursor},
      {279, "mtarget.frm", [] { return still(crosshair_pic(shade(0.3, 1.0, 0.3)), 10, 10); }},
      {280, "mpick.frm", [] { return ring_cursor(0.3, 0.9, 0.9, true); }},
      {281, "mring.frm", [] { return ring_cursor(0.7, 0.4, 0.9, false); }},
      {282, "mactcv.frm", [] { return canvas(58, 64); }},
      {283, "mmenucv.frm", [] { return canvas(58, 9 * kIcon + 22); }},
      {284, "mhitcv.frm", [] { return canvas(64, 21); }},
      {285, "marrowm.frm",
       [] { return still(arrow_pic(shade(0.95, 0.95, 0.95), shade(0.1, 0.1, 0.1), true), 17, 0); }},
      {293, "museon.frm", [] { return ring_cursor(0.95, 0.75, 0.2, true); }},
      {295, "mwait.frm", wait_cursor},
      {310, "mdot.frm", [] { return ring_cursor(0.9, 0.9, 0.9, true); }},
  };
  for (const Direction& d : kDirections) {
    l.push_back({d.index, "mscr" + std::to_string(d.index) + ".frm", [d] {
                   return scroll_arrow(d.dx, d.dy, shade(1.0, 0.9, 0.2), shade(0.3, 0.2, 0.0),
                                       false);
                 }});
    l.push_back({d.blocked_index, "mscr" + std::to_string(d.blocked_index) + ".frm", [d] {
                   return scroll_arrow(d.dx, d.dy, shade(0.95, 0.2, 0.15), shade(0.3, 0.0, 0.0),
                                       true);
                 }});
  }
  for (int a = 0; a < 10; ++a) {
    l.push_back({kActionIcons[a], icon_name(a, false), [a] { return action_icon(a, false); }});
    l.push_back({kActionIcons[a] - 1, icon_name(a, true), [a] { return action_icon(a, true); }});
  }
  return l;
}

}  // namespace sample
