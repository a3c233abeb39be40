// The sample art of the automap window: a dark sketch screen in a slate
// case with two labelled button wells under it, and the detail switch, a
// lever up (high detail) and down (low detail).
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr Tint kCase = {0.34, 0.38, 0.36};
constexpr Tint kScreen = {0.05, 0.09, 0.07};
constexpr Tint kLabel = {0.85, 0.8, 0.55};
constexpr Tint kLever = {0.75, 0.62, 0.3};

constexpr int kWidth = 519;
constexpr int kHeight = 480;

// A raised rim around [x0, x1) x [y0, y1): light top and left, dark bottom
// and right.
void rim(Canvas& cv, int x0, int y0, int x1, int y1, bool sunken) {
  const uint8_t light = shade(kCase, sunken ? 0.5 : 1.35);
  const uint8_t dark = shade(kCase, sunken ? 1.35 : 0.5);
  cv.rect(x0, y0, x1, y0 + 2, light);
  cv.rect(x0, y0, x0 + 2, y1, light);
  cv.rect(x0, y1 - 2, x1, y1, dark);
  cv.rect(x1 - 2, y0, x1, y1, dark);
}

void label(Canvas& cv, int x, int baseline, const std::string& text) {
  TypeLine line;
  if (!type_line(Typeface::kSansBold, 12, line)) return;
  paint(cv, line, x, baseline, text, shade(kLabel, 1.0));
}

FrmImage background() {
  Canvas cv(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) cv.set(x, y, shade(kCase, 0.9 - 0.15 * y / kHeight));
  }
  rim(cv, 0, 0, kWidth, kHeight, false);
  // The sketch screen: the view's hexes fall in x 48..451, y 7..409.
  cv.rect(44, 4, 455, 412, shade(kScreen, 1.0));
  rim(cv, 42, 2, 457, 414, true);
  // Faint grid lines every 50 hexes.
  for (int k = 1; k < 4; ++k) {
    const uint8_t faint = shade(kScreen, 1.6);
    for (int y = 4; y < 412; y += 2) cv.set(449 - 100 * k, y, faint);
    for (int x = 44; x < 455; x += 2) cv.set(x, 8 + 100 * k, faint);
  }
  // The button wells and their labels.
  cv.rect(107, 450, 130, 474, shade(kCase, 0.45));
  cv.rect(273, 450, 296, 474, shade(kCase, 0.45));
  label(cv, 134, 467, "SCAN");
  label(cv, 300, 467, "CLOSE");
  // The detail switch's well, with its two settings.
  cv.rect(454, 337, 502, 417, shade(kCase, 0.45));
  label(cv, 463, 332, "HIGH");
  label(cv, 465, 431, "LOW");
  return single(cv);
}

// The lever: its knob at the top (up, high detail) or bottom (down).
FrmImage detail_switch(bool down) {
  Canvas cv(42, 74);
  cv.rect(0, 0, 42, 74, shade(kCase, 0.7));
  rim(cv, 0, 0, 42, 74, false);
  cv.rect(18, 8, 24, 66, shade(kCase, 0.3));
  const int top = down ? 44 : 8;
  cv.rect(8, top, 34, top + 22, shade(kLever, 1.0));
  cv.rect(8, top, 34, top + 3, shade(kLever, 1.3));
  cv.rect(8, top + 19, 34, top + 22, shade(kLever, 0.6));
  return single(cv);
}

}  // namespace

SAMPLE_ART_TABLE(automap, "intrface") {
  return {
      {171, "automap.frm", background},
      {172, "autoswup.frm", [] { return detail_switch(false); }},
      {173, "autoswdn.frm", [] { return detail_switch(true); }},
  };
}

}  // namespace sample
