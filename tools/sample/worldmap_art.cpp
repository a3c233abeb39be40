// The sample art of the world-map screen: the frame around the view and
// the panel, the area circles (blend levels), the markers, the day/night
// dial, the car and its panels, the month names, the town list's strip and
// frame, the 3 x 2 world tiles, the two town maps and the towns' labels.
#include "tools/sample/worldmap_art.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/typeface.h"

namespace sample {

namespace {

constexpr Tint kFrameTint = {0.42, 0.38, 0.28};

void well(Canvas& cv, int x0, int y0, int x1, int y1) {
  cv.rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, shade(kFrameTint, 0.4));
  cv.rect(x0, y0, x1, y1, shade({0.08, 0.1, 0.08}, 1.0));
}

// 640 x 480: a raised frame with the view's opening (transparent) and wells
// for the date, the dial, the town list and the car.
FrmImage screen_frame() {
  Canvas cv(640, 480);
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      const double light = 0.75 - 0.15 * (x + y) / 1120.0;
      cv.set(x, y, shade(kFrameTint, light));
    }
  }
  cv.rect(kViewLeft - 3, kViewTop - 3, kViewRight + 3, kViewBottom + 3, shade(kFrameTint, 0.35));
  cv.rect(kViewLeft, kViewTop, kViewRight, kViewBottom, 0);
  well(cv, 485, 10, 632, 32);
  well(cv, 530, 45, 594, 109);
  well(cv, 501, 135, 620, 313);
  well(cv, 495, 330, 620, 420);
  well(cv, 517, 437, 600, 462);
  return single(cv);
}

// An area circle of the size's diameter: blend levels, a ring of 13 and a
// faint inside of 5.
FrmImage circle(int diameter) {
  Canvas cv(diameter, diameter);
  const double r = diameter / 2.0;
  for (int y = 0; y < diameter; ++y) {
    for (int x = 0; x < diameter; ++x) {
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
      if (d <= r) cv.set(x, y, d > r - 2.0 ? 11 : 2);
    }
  }
  return single(cv);
}

// A round marker with a dark rim.
FrmImage dot(int size, Tint c, bool ring) {
  Canvas cv(size, size);
  const double r = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
      if (d > r) continue;
      if (d > r - 1.5) {
        cv.set(x, y, shade({0.05, 0.05, 0.05}, 1.0));
      } else if (!ring || d > r - 3.5) {
        cv.set(x, y, shade(c, 1.0 - 0.3 * d / r));
      }
    }
  }
  return single(cv);
}

// The destination: a cross.
FrmImage cross() {
  Canvas cv(11, 11);
  const uint8_t ink = shade({0.95, 0.9, 0.3}, 1.0);
  for (int i = 0; i < 11; ++i) {
    cv.set(i, i, ink);
    cv.set(10 - i, i, ink);
    if (i > 0) cv.set(i - 1, i, shade({0.1, 0.1, 0.05}, 1.0));
  }
  return single(cv);
}

// An encounter look: a diamond.
FrmImage diamond(Tint c) {
  Canvas cv(13, 13);
  for (int y = 0; y < 13; ++y) {
    for (int x = 0; x < 13; ++x) {
      const int d = std::abs(x - 6) + std::abs(y - 6);
      if (d <= 6) cv.set(x, y, d == 6 ? shade({0.05, 0.05, 0.05}, 1.0) : shade(c, 1.0));
    }
  }
  return single(cv);
}

// The day/night dial: 24 frames of 60 x 60, the sky's disc with the sun or
// the moon at the hour's place on its arc.
FrmImage dial() {
  FrmImage image;
  image.directions.resize(1);
  for (int f = 0; f < kDialFrames; ++f) {
    Canvas cv(60, 60);
    const int hour = (f + 12) % 24;
    const bool day = hour >= 6 && hour < 18;
    const Tint sky = day ? Tint{0.45, 0.65, 0.95} : Tint{0.1, 0.12, 0.3};
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        const double d = std::hypot(x + 0.5 - 30, y + 0.5 - 30);
        if (d <= 29) cv.set(x, y, d > 27 ? shade({0.2, 0.18, 0.12}, 1.0) : shade(sky, 1.0));
      }
    }
    const double a = (hour / 24.0) * 2 * M_PI;
    const int bx = int(30 - 18 * std::sin(a)), by = int(30 + 18 * std::cos(a));
    const Tint body = day ? Tint{1.0, 0.9, 0.3} : Tint{0.9, 0.9, 0.85};
    for (int y = -4; y <= 4; ++y) {
      for (int x = -4; x <= 4; ++x) {
        if (x * x + y * y <= 16) cv.set(bx + x, by + y, shade(body, 1.0));
      }
    }
    image.directions[0].push_back(frame_of(cv));
  }
  return image;
}

// The panel below the list without the car, and with it (a fuel gauge's
// well at x 500, y 339..408 left open).
FrmImage lower_panel(bool car) {
  Canvas cv(car ? 121 : 125, 90);
  const Tint c = car ? Tint{0.3, 0.32, 0.38} : Tint{0.34, 0.3, 0.22};
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) cv.set(x, y, shade(c, 0.9 - 0.3 * y / 90.0));
  }
  cv.rect(0, 0, cv.width, 2, shade(c, 1.3));
  cv.rect(0, cv.height - 2, cv.width, cv.height, shade(c, 0.4));
  if (car) {
    cv.rect(0, 8, 3, 80, shade({0.05, 0.05, 0.05}, 1.0));
    cv.rect(14, 5, 112, 45, 0);  // the car shows through
  } else {
    for (int x = 12; x < 112; x += 10) cv.rect(x, 40, x + 6, 46, shade(c, 0.5));
  }
  return single(cv);
}

// The car: four frames of 96 x 36, its wheels turning.
FrmImage car() {
  FrmImage image;
  image.directions.resize(1);
  for (int f = 0; f < kCarFrames; ++f) {
    Canvas cv(96, 36);
    cv.rect(8, 10, 88, 26, shade({0.7, 0.25, 0.2}, 1.0));
    cv.rect(24, 2, 70, 12, shade({0.55, 0.2, 0.18}, 1.0));
    cv.rect(30, 4, 64, 10, shade({0.6, 0.8, 0.9}, 1.0));
    for (int cx : {24, 72}) {
      for (int y = -7; y <= 7; ++y) {
        for (int x = -7; x <= 7; ++x) {
          if (x * x + y * y > 49) continue;
          const bool spoke = ((x + y + f * 2) & 3) == 0;
          cv.set(cx + x, 27 + y, spoke ? shade({0.6, 0.6, 0.6}, 1.0) : shade({0.1, 0.1, 0.1}, 1.0));
        }
      }
    }
    image.directions[0].push_back(frame_of(cv));
  }
  return image;
}

// The months' names, 15 rows each.
FrmImage months() {
  static const char* const kNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  Canvas cv(30, 15 * 12);
  TypeLine line;
  if (!type_line(Typeface::kSansBold, 14, line)) return FrmImage{};
  const uint8_t ink = shade({0.95, 0.8, 0.35}, 1.0);
  for (int m = 0; m < 12; ++m) {
    cv.rect(0, 15 * m, 30, 15 * m + 14, shade({0.08, 0.1, 0.08}, 1.0));
    paint(cv, line, 1, 15 * m + 11, kNames[m], ink);
  }
  return single(cv);
}

// The town list's strip: bands 27 rows apart over 540 rows (it scrolls with
// the list and wraps).
FrmImage list_strip() {
  Canvas cv(119, 540);
  for (int y = 0; y < cv.height; ++y) {
    const uint8_t c = y % 27 == 26 ? shade({0.3, 0.35, 0.25}, 1.0) : shade({0.1, 0.13, 0.1}, 1.0);
    cv.rect(0, y, cv.width, y + 1, c);
  }
  return single(cv);
}

// The list's frame: a rim of 3 pixels, open inside.
FrmImage list_frame() {
  Canvas cv(119, 178);
  const uint8_t rim = shade(kFrameTint, 0.6);
  cv.rect(0, 0, 119, 3, rim);
  cv.rect(0, 175, 119, 178, rim);
  cv.rect(0, 0, 3, 178, rim);
  cv.rect(116, 0, 119, 178, rim);
  return single(cv);
}

// The colour of a world pixel: meadow, scrub, fells and the ridge from west
// to east (as the sample's terrains lie), with rivers of fill and the cliffs
// of tile 4.
uint8_t land(int wx, int wy) {
  const int band = wx / 250;
  static const Tint kLand[5] = {
      {0.35, 0.6, 0.25}, {0.5, 0.55, 0.25}, {0.55, 0.45, 0.3}, {0.5, 0.5, 0.5}, {0.6, 0.6, 0.62}};
  const Tint c = kLand[band > 4 ? 4 : band];
  const double wave = std::sin(wx * 0.013) * std::cos(wy * 0.011);
  const double light = 0.8 + 0.1 * wave;
  // A river running down from the north through the meadow.
  const int river = 140 + int(30 * std::sin(wy * 0.02));
  if (std::abs(wx - river) < 4) return shade({0.25, 0.4, 0.85}, 1.0);
  // A road from the valley east.
  if (std::abs(wy - (130 + wx / 8)) < 2 && wx > 180) return shade({0.7, 0.65, 0.5}, 1.0);
  return shade(c, light);
}

FrmImage world_tile(int t) {
  Canvas cv(350, 300);
  const int ox = (t % 3) * 350, oy = (t / 3) * 300;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 350; ++x) cv.set(x, y, land(ox + x, oy + y));
  }
  if (t == 4) cv.rect(60, 120, 350, 150, shade({0.3, 0.25, 0.2}, 1.0));
  // The sub-tiles' corners, faintly.
  for (int y = 0; y < 300; y += 50) {
    for (int x = 0; x < 350; x += 50) cv.set(x, y, shade({0.2, 0.2, 0.15}, 1.0));
  }
  return single(cv);
}

// A town map: fields, streets and houses on 450 x 443.
FrmImage town_map(Tint ground, int seed) {
  Canvas cv(450, 443);
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      const double light = 0.85 + (((x / 9 + y / 7 + seed) % 4) == 0 ? 0.06 : 0.0);
      cv.set(x, y, shade(ground, light));
    }
  }
  const uint8_t street = shade({0.65, 0.6, 0.5}, 1.0);
  for (int i = 0; i < 4; ++i) {
    cv.rect(40 + 100 * i + seed * 7, 20, 48 + 100 * i + seed * 7, 420, street);
    cv.rect(20, 50 + 95 * i, 430, 57 + 95 * i, street);
  }
  for (int i = 0; i < 12; ++i) {
    const int x = 60 + (i * 73 + seed * 31) % 340, y = 70 + (i * 57 + seed * 17) % 300;
    cv.rect(x, y, x + 24, y + 18, shade({0.55, 0.3, 0.25}, 1.0));
    cv.rect(x + 2, y + 2, x + 22, y + 6, shade({0.4, 0.2, 0.18}, 1.0));
  }
  return single(cv);
}

// A town's label for the list: its name on 84 x 27.
FrmImage town_label(const std::string& name) {
  Canvas cv(84, 27);
  TypeLine line;
  if (!type_line(Typeface::kSans, 14, line)) return FrmImage{};
  paint(cv, line, 2, 17, name, shade({0.4, 0.95, 0.4}, 1.0));
  return single(cv);
}

}  // namespace

const std::vector<SampleTown>& sample_towns() {
  static const std::vector<SampleTown> towns = {
      {0, "The valley", kValleyLabel},
      {1, "Fernwick", 920},
      {30, "Ashford", 921},
      {31, "Birchmere", 922},
      {32, "Cobbleton", 923},
      {33, "Dunmoor", 924},
      {34, "Elmstead", 925},
      {35, "Fallowby", 926},
      {36, "Greywater", 927},
      {37, "Hollins", 928},
      {38, "Ivybridge", 929},
  };
  return towns;
}

SAMPLE_ART_TABLE(worldmap, "intrface") {
  std::vector<ListedArt> l = {
      {136, "wmframe.frm", screen_frame},
      {336, "wmcirc0.frm", [] { return circle(kCircleSmall); }},
      {337, "wmcirc1.frm", [] { return circle(kCircleMedium); }},
      {338, "wmcirc2.frm", [] { return circle(kCircleLarge); }},
      {168, "wmparty.frm",
       [] {
         return dot(kMarkerSize, {0.95, 0.3, 0.2}, false);
       }},
      {223, "wmpartyd.frm",
       [] {
         return dot(kMarkerSize, {0.55, 0.15, 0.1}, false);
       }},
      {138, "wmpartym.frm",
       [] {
         return dot(kMarkerSize, {0.95, 0.6, 0.2}, true);
       }},
      {139, "wmdest.frm", cross},
      {154, "wmenc0.frm",
       [] {
         return diamond({0.95, 0.5, 0.1});
       }},
      {155, "wmenc1.frm",
       [] {
         return diamond({0.95, 0.85, 0.2});
       }},
      {438, "wmenc2.frm",
       [] {
         return diamond({0.3, 0.5, 0.95});
       }},
      {439, "wmenc3.frm",
       [] {
         return diamond({0.6, 0.8, 1.0});
       }},
      {364, "wmlist.frm", list_strip},
      {367, "wmlistf.frm", list_frame},
      {365, "wmdial.frm", dial},
      {363, "wmcarpnl.frm", [] { return lower_panel(true); }},
      {366, "wmpanel.frm", [] { return lower_panel(false); }},
      {433, "wmcar.frm", car},
      {129, "wmmonth.frm", months},
      {kValleyTownMap, "wmtown0.frm",
       [] {
         return town_map({0.4, 0.55, 0.3}, 0);
       }},
      {kFernwickTownMap, "wmtown1.frm",
       [] {
         return town_map({0.5, 0.5, 0.35}, 1);
       }},
  };
  for (int t = 0; t < 6; ++t) {
    l.push_back({kWorldTileFirst + t, "wmtile" + std::to_string(t) + ".frm",
                 [t] { return world_tile(t); }});
  }
  for (const SampleTown& town : sample_towns()) {
    const std::string name = town.name;
    l.push_back({town.label, "wmlbl" + std::to_string(town.area) + ".frm",
                 [name] { return town_label(name); }});
  }
  return l;
}

}  // namespace sample
