// The sample art of the options menu, the pause window and the preferences
// dialog: plain slate panels with sunken wells where the rows go, slider
// tracks, a dial of four settings, a two-way lever, a checkbox, and slider
// knobs at rest and held.
#include <cmath>
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr Tint kSlate = {0.36, 0.4, 0.44};
constexpr Tint kBrass = {0.78, 0.64, 0.32};
constexpr Tint kDeep = {0.1, 0.12, 0.14};

// A raised face: lighter top and left rims, darker bottom and right ones,
// the face fading slowly from top left to bottom right.
void face(Canvas& cv, Tint c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double t = double((x - x0) + (y - y0)) / double((x1 - x0) + (y1 - y0));
      cv.set(x, y, shade(c, 0.95 - 0.2 * t));
    }
  }
  cv.rect(x0, y0, x1, y0 + 2, shade(c, 1.3));
  cv.rect(x0, y0, x0 + 2, y1, shade(c, 1.3));
  cv.rect(x0, y1 - 2, x1, y1, shade(c, 0.45));
  cv.rect(x1 - 2, y0, x1, y1, shade(c, 0.45));
}

// A sunken well with a dark rim.
void well(Canvas& cv, int x0, int y0, int x1, int y1) {
  cv.rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, shade(kSlate, 0.4));
  cv.rect(x0, y0, x1, y1, shade(kDeep, 1.0));
}

void disc(Canvas& cv, double cx, double cy, double r, uint8_t c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y) {
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) cv.set(x, y, c);
    }
  }
}

// A line of thickness about 3 from (x0, y0) to (x1, y1).
void stroke(Canvas& cv, double x0, double y0, double x1, double y1, uint8_t c) {
  const int steps = int(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    disc(cv, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 1.5, c);
  }
}

// ---------------------------------------------------------------------------
// The options menu: five buttons of 140 x 30 on a panel.

constexpr int kMenuButtonWidth = 140;
constexpr int kMenuButtonHeight = 30;

FrmImage menu_panel() {
  Canvas cv(13 + kMenuButtonWidth + 13, 17 + 5 * (kMenuButtonHeight + 3) + 14);
  face(cv, kSlate, 0, 0, cv.width, cv.height);
  for (int i = 0; i < 5; ++i) {
    const int y = 17 + i * (kMenuButtonHeight + 3);
    well(cv, 13, y, 13 + kMenuButtonWidth, y + kMenuButtonHeight);
  }
  return single(cv);
}

// Dark faces, so that the labels' warm colours stand out on them.
FrmImage menu_button(bool down) {
  Canvas cv(kMenuButtonWidth, kMenuButtonHeight);
  constexpr Tint kFace = {0.16, 0.2, 0.24};
  if (down) {
    cv.rect(0, 0, cv.width, cv.height, shade(kFace, 0.7));
    cv.rect(0, 0, cv.width, 2, shade(kFace, 0.3));
    cv.rect(0, 0, 2, cv.height, shade(kFace, 0.3));
  } else {
    face(cv, kFace, 0, 0, cv.width, cv.height);
  }
  return single(cv);
}

// ---------------------------------------------------------------------------
// The pause window: a panel with room for its title above and, at (13, 42),
// the plate of a button with its label.

FrmImage pause_panel() {
  Canvas cv(200, 80);
  face(cv, kSlate, 0, 0, cv.width, cv.height);
  well(cv, 12, 6, 188, 34);
  return single(cv);
}

// ---------------------------------------------------------------------------
// The preferences: the whole screen, knob rows on the left, switches in the
// middle, sliders on the right, the push buttons at the foot.

constexpr int kKnobStripY[5] = {66, 143, 222, 304, 382};
constexpr int kKnobY[5] = {71, 149, 226, 309, 387};
constexpr int kSwitchStripY[6] = {66, 133, 200, 264, 331, 397};
constexpr int kSliderY[8] = {50, 125, 196, 247, 298, 349, 400, 451};

FrmImage preferences_screen() {
  Canvas cv(640, 480);
  face(cv, kSlate, 0, 0, 640, 480);
  well(cv, 66, 6, 300, 34);                        // the title
  face(cv, {0.3, 0.34, 0.38}, 16, 40, 190, 440);   // knob column
  face(cv, {0.3, 0.34, 0.38}, 196, 40, 370, 440);  // switch column
  face(cv, {0.3, 0.34, 0.38}, 376, 8, 632, 474);   // slider column
  for (int y : kKnobStripY) cv.rect(23, y, 183, y + 54, shade(kSlate, 0.62));
  for (int y : kSwitchStripY) cv.rect(251, y, 364, y + 34, shade(kSlate, 0.62));
  for (int y : kSliderY) {
    cv.rect(384, y - 12, 624, y + 12, shade(kSlate, 0.62));
    well(cv, 390, y + 5, 618, y + 8);  // the track under the knob
    for (int i = 0; i <= 10; ++i) {
      const int x = 394 + i * 219 / 10;
      cv.rect(x, y + 9, x + 1, y + 11, shade(kSlate, 0.35));
    }
  }
  // Wells under the dials and levers, so that each sits in its place.
  for (int y : kKnobY) disc(cv, 76 + 23, y + 21, 17, shade(kDeep, 1.0));
  well(cv, 380, 65, 401, 86);  // the speed-up box
  for (int x : {23, 148, 263}) well(cv, x - 2, 448, x + 17, 468);
  return single(cv);
}

// Four dials of 46 x 47, one above the other: the pointer at the knob's
// four settings, towards its labels: left, up, right and lower right.
FrmImage dials() {
  Canvas cv(46, 47 * 4);
  for (int i = 0; i < 4; ++i) {
    const double cx = 23, cy = 47 * i + 21;
    disc(cv, cx, cy, 15, shade(kSlate, 0.35));
    disc(cv, cx, cy, 13, shade(kBrass, 0.9));
    disc(cv, cx - 2, cy - 2, 8, shade(kBrass, 1.15));
    constexpr double kAngles[4] = {-80, 0, 80, 145};
    const double angle = kAngles[i] * M_PI / 180.0;
    stroke(cv, cx, cy, cx + 11 * std::sin(angle), cy - 11 * std::cos(angle), shade(kDeep, 1.0));
  }
  return single(cv);
}

// Two levers of 22 x 25: off (down) and on (up).
FrmImage levers() {
  Canvas cv(22, 50);
  for (int i = 0; i < 2; ++i) {
    const int top = 25 * i;
    cv.rect(2, top + 2, 20, top + 23, shade(kDeep, 1.0));
    cv.rect(3, top + 3, 19, top + 22, shade(kSlate, 0.5));
    const bool on = i == 1;
    const double tip = on ? top + 5 : top + 20;
    stroke(cv, 11, top + 12.5, 11, tip, shade(kSlate, 1.3));
    disc(cv, 11, tip, 4, on ? shade({0.4, 0.8, 0.4}, 1.0) : shade({0.75, 0.3, 0.25}, 1.0));
  }
  return single(cv);
}

FrmImage checkbox(bool checked) {
  Canvas cv(19, 19);
  face(cv, kSlate, 0, 0, 19, 19);
  cv.rect(3, 3, 16, 16, shade(kDeep, 1.0));
  if (checked) {
    stroke(cv, 5, 10, 8, 14, shade(kBrass, 1.2));
    stroke(cv, 8, 14, 14, 5, shade(kBrass, 1.2));
  }
  return single(cv);
}

// The slider knob, 21 x 12: at rest, and lit while it is held.
FrmImage slider_knob(bool held) {
  Canvas cv(21, 12);
  face(cv, held ? Tint{0.95, 0.8, 0.4} : kBrass, 0, 0, 21, 12);
  cv.rect(10, 2, 11, 10, shade(kDeep, 1.0));
  return single(cv);
}

// Loaded with the dialog and never shown.
FrmImage spare() {
  Canvas cv(8, 8);
  cv.rect(0, 0, 8, 8, shade(kSlate, 1.0));
  return single(cv);
}

}  // namespace

SAMPLE_ART_TABLE(options, "intrface") {
  return {
      {220, "opbase.frm", menu_panel},
      {221, "opbtnup.frm", [] { return menu_button(false); }},
      {222, "opbtndn.frm", [] { return menu_button(true); }},
      {208, "pausewin.frm", pause_panel},
      {240, "prfbase.frm", preferences_screen},
      {241, "prfsldup.frm", [] { return slider_knob(false); }},
      {242, "prfdials.frm", dials},
      {243, "prflever.frm", levers},
      {244, "prfchkdn.frm", [] { return checkbox(true); }},
      {245, "prfchkup.frm", [] { return checkbox(false); }},
      {246, "prfspare.frm", spare},
      {247, "prfsldon.frm", [] { return slider_knob(true); }},
  };
}

}  // namespace sample
