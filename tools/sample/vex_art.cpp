// The sample art of the wrist computer: the whole-screen casing with the
// clock's and date's wells, the page buttons' plates and the dark text
// panel; the alarm button up and down, the plate that places the greeting,
// two spare plates, and the small drifting leaf of the idle animation. The
// month strip (129) is the world map's.
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr Tint kCasing = {0.42, 0.38, 0.3};
constexpr Tint kScreen = {0.05, 0.12, 0.07};
constexpr Tint kWell = {0.1, 0.1, 0.1};
constexpr Tint kLeaf = {0.55, 0.75, 0.3};

void raised(Canvas& cv, Tint c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double t = double((x - x0) + (y - y0)) / double((x1 - x0) + (y1 - y0));
      cv.set(x, y, shade(c, 1.0 - 0.25 * t));
    }
  }
  cv.rect(x0, y0, x1, y0 + 2, shade(c, 1.35));
  cv.rect(x0, y0, x0 + 2, y1, shade(c, 1.35));
  cv.rect(x0, y1 - 2, x1, y1, shade(c, 0.5));
  cv.rect(x1 - 2, y0, x1, y1, shade(c, 0.5));
}

void sunken(Canvas& cv, Tint c, int x0, int y0, int x1, int y1) {
  cv.rect(x0 - 2, y0 - 2, x1 + 2, y1 + 2, shade(kCasing, 0.45));
  cv.rect(x0, y0, x1, y1, shade(c, 1.0));
}

FrmImage casing() {
  Canvas cv(640, 480);
  raised(cv, kCasing, 0, 0, 640, 480);
  sunken(cv, kWell, 20, 17, 38, 34);    // day
  sunken(cv, kWell, 46, 18, 75, 32);    // month
  sunken(cv, kWell, 83, 17, 119, 34);   // year
  sunken(cv, kWell, 155, 17, 191, 34);  // clock
  sunken(cv, kScreen, 254, 46, 628, 456);
  // The page buttons' plates and their labels.
  static const char* const kLabels[4] = {"STATUS", "AUTOMAPS", "ARCHIVES", "CLOSE"};
  const int plates[4] = {341, 395, 422, 449};
  TypeLine line;
  const bool words = type_line(Typeface::kSansBold, 12, line);
  for (int i = 0; i < 4; ++i) {
    sunken(cv, kWell, 51, plates[i] - 2, 79, plates[i] + 20);
    if (words) paint(cv, line, 88, plates[i] + 13, kLabels[i], shade({0.95, 0.85, 0.5}, 1.0));
  }
  // A ribbed grip under the date.
  for (int y = 60; y < 320; y += 8) cv.rect(30, y, 220, y + 3, shade(kCasing, 0.7));
  return single(cv);
}

FrmImage plate(int width, int height, double light) {
  Canvas cv(width, height);
  raised(cv, {kCasing.r * light, kCasing.g * light, kCasing.b * light}, 0, 0, width, height);
  return single(cv);
}

FrmImage alarm_button(bool down) {
  Canvas cv(24, 22);
  raised(cv, down ? Tint{0.5, 0.2, 0.15} : Tint{0.75, 0.3, 0.2}, 0, 0, 24, 22);
  // A bell: a dome and a clapper.
  for (int y = 5; y < 15; ++y) {
    const int half = 2 + (y - 5) / 2;
    cv.rect(12 - half, y, 12 + half, y + 1, shade({0.95, 0.85, 0.4}, down ? 0.7 : 1.0));
  }
  cv.rect(11, 15, 13, 18, shade({0.95, 0.85, 0.4}, down ? 0.7 : 1.0));
  return single(cv);
}

// A leaf tilted along its fall, its rib darker.
FrmImage leaf() {
  Canvas cv(16, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double u = (x + y) / 2.0 - 7.5, v = (x - y) / 2.0;
      if (u * u / 56.0 + v * v / 9.0 <= 1.0) cv.set(x, y, shade(kLeaf, 1.0 - 0.03 * u));
    }
  }
  for (int i = 2; i < 14; ++i) cv.set(i, i, shade(kLeaf, 0.55));
  return single(cv);
}

}  // namespace

}  // namespace sample

SAMPLE_ART_TABLE(vex, "intrface") {
  using namespace sample;
  return {
      {127, "vexbase.frm", casing},
      {128, "vexspar1.frm", [] { return plate(20, 20, 0.9); }},
      {130, "vexspar2.frm", [] { return plate(20, 20, 1.1); }},
      {131, "vexalrdn.frm", [] { return alarm_button(true); }},
      {132, "vexalrup.frm", [] { return alarm_button(false); }},
      {133, "vexgreet.frm", [] { return plate(60, 24, 1.0); }},
      {226, "vexleaf.frm", leaf},
  };
}
