// The sample art of the loot screen: the buttons that show the previous and
// the next body on a hex, and the take-all button, each lit up and pressed.
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

// A plate with a raised rim, or pressed in (light and shade swapped, the face darker).
void plate(Canvas& cv, bool down) {
  const double r = 0.35, g = 0.38, b = 0.32;
  cv.rect(0, 0, cv.width, cv.height, sample_shade(r, g, b, down ? 0.6 : 1.0));
  const uint8_t light = sample_shade(r, g, b, down ? 0.4 : 1.7);
  const uint8_t dark = sample_shade(r, g, b, down ? 1.7 : 0.4);
  cv.rect(0, 0, cv.width, 1, light);
  cv.rect(0, 0, 1, cv.height, light);
  cv.rect(0, cv.height - 1, cv.width, cv.height, dark);
  cv.rect(cv.width - 1, 0, cv.width, cv.height, dark);
}

// 20 x 18: a plate with an arrow pointing left (previous) or right (next).
FrmImage body_button(bool next, bool down) {
  Canvas cv(20, 18);
  plate(cv, down);
  const uint8_t ink = sample_shade(0.95, 0.85, 0.45, down ? 0.8 : 1.0);
  for (int i = 0; i < 6; ++i) {
    const int x = next ? 7 + i : 12 - i;
    cv.rect(x, 3 + i, x + 1, 15 - i, ink);
  }
  return single(cv);
}

// 39 x 41: a plate with three stacked boxes and an arrow below them.
FrmImage take_all_button(bool down) {
  Canvas cv(39, 41);
  plate(cv, down);
  const uint8_t box = sample_shade(0.7, 0.55, 0.35, down ? 0.8 : 1.0);
  const uint8_t edge = sample_shade(0.3, 0.22, 0.15, 1.0);
  for (int i = 0; i < 3; ++i) {
    const int x = 8 + 4 * i, y = 5 + 6 * i;
    cv.rect(x, y, x + 16, y + 6, edge);
    cv.rect(x + 1, y + 1, x + 15, y + 5, box);
  }
  const uint8_t ink = sample_shade(0.95, 0.85, 0.45, down ? 0.8 : 1.0);
  cv.rect(18, 25, 21, 32, ink);
  for (int i = 0; i < 5; ++i) cv.rect(15 + i, 31 + i, 24 - i, 32 + i, ink);
  return single(cv);
}

}  // namespace

// The loot screen's buttons, by interface line.
SAMPLE_ART_TABLE(loot, "intrface") {
  return {
      {122, "lootpvup.frm", [] { return body_button(false, false); }},
      {123, "lootpvdn.frm", [] { return body_button(false, true); }},
      {124, "lootnxup.frm", [] { return body_button(true, false); }},
      {125, "lootnxdn.frm", [] { return body_button(true, true); }},
      {436, "takeallu.frm", [] { return take_all_button(false); }},
      {437, "takealld.frm", [] { return take_all_button(true); }},
  };
}

}  // namespace sample
