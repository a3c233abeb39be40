// The sample art of the skilldex and the elevator panel: plain panels with
// wells where the buttons, digits and indicator go, buttons lit up and
// pressed, a strip of digits and the indicator's thirteen images.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/typeface.h"

namespace sample {

namespace {

void rect(Canvas& cv, int x0, int y0, int x1, int y1, uint8_t c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) cv.set(x, y, c);
  }
}

void disc(Canvas& cv, double cx, double cy, double r, const std::function<uint8_t(double)>& c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y) {
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) cv.set(x, y, c((dx + dy) / (2 * r)));
    }
  }
}

// A raised face of a tint: lighter top and left edges, darker bottom and
// right ones, with a faint check.
void face(Canvas& cv, Tint c) {
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      const double light =
          0.95 - 0.25 * (x + y) / double(cv.width + cv.height) + ((x / 6 + y / 6) % 2 ? 0.03 : 0.0);
      cv.set(x, y, shade(c, light));
    }
  }
  rect(cv, 0, 0, cv.width, 2, shade(c, 1.3));
  rect(cv, 0, 0, 2, cv.height, shade(c, 1.3));
  rect(cv, 0, cv.height - 2, cv.width, cv.height, shade(c, 0.4));
  rect(cv, cv.width - 2, 0, cv.width, cv.height, shade(c, 0.4));
}

// A sunken well with its rim.
void well(Canvas& cv, int x0, int y0, int x1, int y1, Tint rim) {
  rect(cv, x0 - 2, y0 - 2, x1 + 2, y1 + 2, shade(rim, 0.45));
  rect(cv, x0, y0, x1, y1, shade({0.08, 0.12, 0.1}, 1.0));
}

// ---------------------------------------------------------------------------
// The skilldex.

constexpr Tint kSkilldexTint = {0.45, 0.4, 0.3};

// 170 x 370: a title well, eight rows of a button well (86 x 30 at (15, 45
// + 36 i)) and a digits well (at (110, 48 + 36 i)), and the close button's
// well at (48, 338).
FrmImage skilldex_background() {
  Canvas cv(170, 370);
  face(cv, kSkilldexTint);
  well(cv, 12, 8, 158, 34, kSkilldexTint);
  for (int i = 0; i < 8; ++i) {
    const int y = 45 + 36 * i;
    well(cv, 15, y, 101, y + 30, kSkilldexTint);
    well(cv, 110, y + 3, 152, y + 27, kSkilldexTint);
  }
  well(cv, 48, 338, 63, 354, kSkilldexTint);
  return single(cv);
}

// A skill button, 86 x 30: a dark plate with a raised rim, or pressed in
// (the rim's light and shade swapped, the face darker).
FrmImage skilldex_button(bool down) {
  Canvas cv(86, 30);
  const Tint c = {0.3, 0.26, 0.2};
  rect(cv, 0, 0, cv.width, cv.height, shade(c, down ? 0.6 : 1.0));
  const uint8_t light = shade(c, down ? 0.35 : 1.8);
  const uint8_t dark = shade(c, down ? 1.8 : 0.35);
  rect(cv, 0, 0, cv.width, 2, light);
  rect(cv, 0, 0, 2, cv.height, light);
  rect(cv, 0, cv.height - 2, cv.width, cv.height, dark);
  rect(cv, cv.width - 2, 0, cv.width, cv.height, dark);
  return single(cv);
}

// The digit strip, 336 x 24: the digits 0..9 lit on dark cells of 14
// pixels, a blank cell at 154, and the same set in red from 168.
FrmImage digit_strip() {
  constexpr int kCell = 14, kHigh = 24;
  Canvas cv(336, kHigh);
  rect(cv, 0, 0, cv.width, kHigh, 2);
  TypeLine digits;
  if (!type_line(Typeface::kSansBold, 20, digits)) return FrmImage{};
  const uint8_t ink = shade({0.95, 0.75, 0.3}, 1.0);
  const uint8_t red = shade({0.95, 0.15, 0.1}, 1.0);
  // The left half in the warm ink, the right half (from 168) the same set
  // in red; each half has a blank cell after its digits, at 154 and 322.
  for (int half = 0; half < 2; ++half) {
    const int left = half * cv.width / 2;
    for (int d = 0; d < 10; ++d) {
      const std::string text(1, char('0' + d));
      rect(cv, left + kCell * d + 1, 1, left + kCell * (d + 1) - 1, kHigh - 1, 3);
      paint(cv, digits, left + kCell * d + (kCell - type_width(digits, text)) / 2, 19, text,
            half == 0 ? ink : red);
    }
    rect(cv, left + kCell * 11 + 1, 1, left + kCell * 12 - 1, kHigh - 1, 3);
  }
  return single(cv);
}

// ---------------------------------------------------------------------------
// The elevator panel.

// A panel of `wells` level buttons' wells (40 x 40 at (13, 40 + 60 i)) and
// the indicator's well at (121, 41), 170 wide.
FrmImage lift_background(int wells, Tint c) {
  Canvas cv(170, 60 + 60 * wells);
  face(cv, c);
  well(cv, 20, 10, 150, 28, c);
  for (int i = 0; i < wells; ++i) well(cv, 13, 40 + 60 * i, 53, 80 + 60 * i, c);
  well(cv, 121, 41, 157, 81, c);
  // Rails down the middle.
  for (int x : {76, 92}) rect(cv, x, 36, x + 3, cv.height - 14, shade(c, 0.55));
  return single(cv);
}

// A plate drawn over a background's bottom-left corner, hiding the wells of
// levels the kind lacks.
FrmImage lift_plate(int width, int height, Tint c) {
  Canvas cv(width, height);
  face(cv, c);
  for (int x = 10; x + 8 < width; x += 14) rect(cv, x, height / 2 - 2, x + 8, height / 2 + 2, 4);
  return single(cv);
}

// A level button, 40 x 40: a round knob, lit when up, pressed in when down.
FrmImage lift_button(bool down) {
  Canvas cv(40, 40);
  const Tint c = down ? Tint{0.9, 0.7, 0.25} : Tint{0.55, 0.6, 0.5};
  disc(cv, 20, 20, 18.5, [](double) { return uint8_t(4); });
  disc(cv, 20, 20, 16.5,
       [&](double t) { return shade(c, down ? 0.75 + 0.3 * t : 1.0 - 0.35 * t); });
  return single(cv);
}

// The indicator strip: 13 images of 36 x 40 stacked top to bottom, image i
// with the lit mark at the i-th of thirteen places down a dark gauge.
FrmImage lift_indicator() {
  constexpr int kWide = 36, kHigh = 40, kImages = 13;
  Canvas cv(kWide, kHigh * kImages);
  for (int i = 0; i < kImages; ++i) {
    const int top = kHigh * i;
    rect(cv, 0, top, kWide, top + kHigh, 2);
    for (int k = 0; k < kImages; ++k) rect(cv, 4, top + 3 + 3 * k, 8, top + 4 + 3 * k, 8);
    rect(cv, 10, top + 2 + 3 * i, 32, top + 6 + 3 * i, shade({1.0, 0.85, 0.3}, 1.0));
  }
  return single(cv);
}

}  // namespace

// The skilldex's and the elevator panel's art, by interface line.
SAMPLE_ART_TABLE(panels, "intrface") {
  return {
      {119, "skldxdn.frm", [] { return skilldex_button(true); }},
      {120, "skldxup.frm", [] { return skilldex_button(false); }},
      {121, "skilldex.frm", skilldex_background},
      {170, "bignum.frm", digit_strip},
      {141, "elbutdn.frm", [] { return lift_button(true); }},
      {142, "elbutup.frm", [] { return lift_button(false); }},
      {143, "elpanel1.frm",
       [] {
         return lift_background(4, {0.4, 0.45, 0.5});
       }},
      {144, "elpanel2.frm",
       [] {
         return lift_background(3, {0.5, 0.42, 0.35});
       }},
      {145, "elplate2.frm",
       [] {
         return lift_plate(60, 85, {0.6, 0.5, 0.4});
       }},
      {146, "elpanel3.frm",
       [] {
         return lift_background(3, {0.38, 0.5, 0.4});
       }},
      {147, "elplate3.frm",
       [] {
         return lift_plate(60, 85, {0.45, 0.6, 0.45});
       }},
      {148, "elpanel4.frm",
       [] {
         return lift_background(3, {0.5, 0.4, 0.5});
       }},
      {149, "elind.frm", lift_indicator},
      {150, "elplate1.frm",
       [] {
         return lift_plate(60, 145, {0.5, 0.55, 0.6});
       }},
      {151, "elplate4.frm",
       [] {
         return lift_plate(30, 14, {0.45, 0.6, 0.45});
       }},
      {388, "elpanel5.frm",
       [] {
         return lift_background(4, {0.55, 0.5, 0.35});
       }},
  };
}

}  // namespace sample
