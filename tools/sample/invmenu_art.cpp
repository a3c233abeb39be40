// The sample art of the number dialogs: the plus and minus buttons lit up
// and pressed, the timer's clock face with wells for its digits, and the
// wide "all" button. Plain shapes in invented colours.
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

void rect(Canvas& cv, int x0, int y0, int x1, int y1, uint8_t c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) cv.set(x, y, c);
  }
}

// A small raised key (sunk when pressed) with a bar across, and a second bar up and down for
// plus.
FrmImage step_button(int w, int h, bool plus, bool pressed) {
  Canvas cv(w, h);
  const double light = pressed ? 0.55 : 0.85;
  rect(cv, 0, 0, w, h, sample_shade(0.45, 0.5, 0.4, light));
  rect(cv, 0, 0, w, 1, sample_shade(0.45, 0.5, 0.4, pressed ? 0.3 : 1.3));
  rect(cv, 0, h - 1, w, h, sample_shade(0.45, 0.5, 0.4, pressed ? 1.3 : 0.3));
  const uint8_t ink = sample_shade(0.95, 0.8, 0.3, 1.0);
  rect(cv, w / 2 - 4, h / 2 - 1, w / 2 + 4, h / 2 + 1, ink);
  if (plus) rect(cv, w / 2 - 1, h / 2 - 4, w / 2 + 1, h / 2 + 4, ink);
  return single(cv);
}

// The timer's face: a dark plate with three wells for its digits (minutes, then tens and
// seconds) and a colon between them.
FrmImage clock_face() {
  constexpr int kW = 105, kH = 81;
  Canvas cv(kW, kH);
  rect(cv, 0, 0, kW, kH, sample_shade(0.3, 0.32, 0.36, 0.8));
  rect(cv, 2, 2, kW - 2, kH - 2, sample_shade(0.3, 0.32, 0.36, 0.6));
  const uint8_t well = sample_shade(0.1, 0.1, 0.12, 1.0);
  rect(cv, 19, 29, 35, 55, well);  // minutes at 20, 30 from the face's corner
  rect(cv, 47, 29, 77, 55, well);  // tens and seconds at 48 and 62
  const uint8_t dot = sample_shade(0.95, 0.8, 0.3, 1.0);
  rect(cv, 40, 35, 43, 38, dot);
  rect(cv, 40, 45, 43, 48, dot);
  return single(cv);
}

// The wide button that takes the whole stack: a plate with a rim, darker when pressed (the
// dialog writes its word on it).
FrmImage all_button(bool pressed) {
  constexpr int kW = 94, kH = 33;
  Canvas cv(kW, kH);
  rect(cv, 0, 0, kW, kH, sample_shade(0.35, 0.3, 0.25, pressed ? 0.9 : 1.2));
  rect(cv, 3, 3, kW - 3, kH - 3, sample_shade(0.6, 0.5, 0.35, pressed ? 0.5 : 0.8));
  return single(cv);
}

}  // namespace

// The number dialogs' art, by interface line.
SAMPLE_ART_TABLE(invmenu, "intrface") {
  return {
      {191, "qminus.frm", [] { return step_button(17, 12, false, false); }},
      {192, "qminusp.frm", [] { return step_button(17, 12, false, true); }},
      {193, "qplus.frm", [] { return step_button(16, 12, true, false); }},
      {194, "qplusp.frm", [] { return step_button(16, 12, true, true); }},
      {306, "qclock.frm", clock_face},
      {307, "qallup.frm", [] { return all_button(false); }},
      {308, "qalldn.frm", [] { return all_button(true); }},
  };
}

}  // namespace sample
