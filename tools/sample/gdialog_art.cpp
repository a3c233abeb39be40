// The sample art of the conversation screen: its background with the head
// frame and the recessed reply and option areas, the review window and its
// buttons, the round panel buttons, the review button, the two highlights
// over the head, and a second head background.
#include <cmath>
#include <functional>
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr Tint kStone = {0.42, 0.4, 0.36};
constexpr Tint kSlate = {0.16, 0.18, 0.2};
constexpr Tint kBrass = {0.75, 0.6, 0.3};

void rect(Canvas& cv, int x0, int y0, int x1, int y1, uint8_t c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) cv.set(x, y, c);
  }
}

// A panel face with a faint grain, lit from the top left.
void face(Canvas& cv, Tint c, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const double grain = ((x * 7 + y * 13) % 11) * 0.006;
      cv.set(x, y, shade(c, 0.9 - 0.2 * (y - y0) / double(y1 - y0 + 1) + grain));
    }
  }
  rect(cv, x0, y0, x1, y0 + 1, shade(c, 1.3));
  rect(cv, x0, y0, x0 + 1, y1, shade(c, 1.2));
  rect(cv, x0, y1 - 1, x1, y1, shade(c, 0.5));
  rect(cv, x1 - 1, y0, x1, y1, shade(c, 0.55));
}

// A sunken area: dark inside, shadowed top and left edges.
void well(Canvas& cv, int x0, int y0, int x1, int y1) {
  rect(cv, x0, y0, x1, y1, shade(kSlate, 0.7));
  rect(cv, x0 - 1, y0 - 1, x1 + 1, y0, shade(kStone, 0.4));
  rect(cv, x0 - 1, y0 - 1, x0, y1 + 1, shade(kStone, 0.45));
  rect(cv, x0 - 1, y1, x1 + 1, y1 + 1, shade(kStone, 1.25));
  rect(cv, x1, y0 - 1, x1 + 1, y1 + 1, shade(kStone, 1.2));
}

// The screen behind the conversation: a stone face, a brass frame around
// the head area and wells for the reply and the options.
FrmImage screen_background() {
  Canvas cv(640, 480);
  face(cv, kStone, 0, 0, 640, 480);
  face(cv, kBrass, 126, 14, 514, 214);
  well(cv, 136, 24, 504, 204);
  // Corner blocks over the frame, drawn back over every head frame.
  for (int x : {126, 488}) {
    for (int y : {14, 188}) face(cv, kBrass, x, y, x + 26, y + 26);
  }
  well(cv, 135, 225, 514, 283);
  well(cv, 127, 335, 520, 452);
  return single(cv);
}

// The review window: a tall well for the history beside the buttons.
FrmImage review_background() {
  Canvas cv(640, 480);
  face(cv, kStone, 0, 0, 640, 480);
  well(cv, 84, 72, 438, 436);
  well(cv, 470, 148, 514, 232);
  well(cv, 495, 394, 585, 448);
  return single(cv);
}

// An arrow button, up or down, raised or pressed.
FrmImage arrow_button(int w, int h, bool up, bool pressed) {
  Canvas cv(w, h);
  face(cv, pressed ? Tint{0.3, 0.3, 0.28} : kStone, 0, 0, w, h);
  const double cx = w / 2.0;
  for (int row = 0; row < h / 2; ++row) {
    const int y = up ? h / 4 + row : h - h / 4 - row;
    const int half = row * w / (2 * h) + 1;
    rect(cv, int(cx) - half, y, int(cx) + half, y + 1, shade(kBrass, pressed ? 0.7 : 1.1));
  }
  return single(cv);
}

// A wide button with three bars on it.
FrmImage bar_button(int w, int h, bool pressed) {
  Canvas cv(w, h);
  face(cv, pressed ? Tint{0.3, 0.3, 0.28} : kStone, 0, 0, w, h);
  for (int k = 0; k < 3; ++k) {
    rect(cv, w / 4, h / 4 + k * h / 5, w - w / 4, h / 4 + k * h / 5 + 3,
         shade(kBrass, pressed ? 0.7 : 1.1));
  }
  return single(cv);
}

// The round panel button, 14 x 14.
FrmImage round_button(bool pressed) {
  Canvas cv(14, 14);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < 14; ++x) {
      const double dx = x + 0.5 - 7, dy = y + 0.5 - 7;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d <= 6.5) cv.set(x, y, shade(kBrass, pressed ? 0.6 : 1.2 - (dx + dy) / 20.0));
    }
  }
  return single(cv);
}

// A highlight over the head: a soft band, its pixels the blend rows.
FrmImage highlight(int w, int h) {
  Canvas cv(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = std::abs(2.0 * x / w - 1.0) + std::abs(2.0 * y / h - 1.0);
      if (t < 1.0) cv.set(x, y, uint8_t(255 - int(t * 120)));
    }
  }
  return single(cv);
}

// A small plaque.
FrmImage plaque(int w, int h) {
  Canvas cv(w, h);
  face(cv, kBrass, 0, 0, w, h);
  return single(cv);
}

// A second head background: a dim room with a window.
FrmImage room_background() {
  Canvas cv(388, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 388; ++x) {
      cv.set(x, y, shade({0.35, 0.3, 0.26}, 0.6 + 0.3 * y / 200.0));
    }
  }
  rect(cv, 40, 30, 120, 110, shade({0.5, 0.65, 0.9}, 1.0));
  rect(cv, 78, 30, 82, 110, shade({0.35, 0.3, 0.26}, 0.5));
  rect(cv, 40, 68, 120, 72, shade({0.35, 0.3, 0.26}, 0.5));
  return single(cv);
}

}  // namespace

// The conversation screen's interface art.
SAMPLE_ART_TABLE(gdialog, "intrface") {
  return {
      {87, "rvdnup.frm", [] { return arrow_button(35, 37, false, false); }},
      {88, "rvdndn.frm", [] { return arrow_button(35, 37, false, true); }},
      {89, "rvupup.frm", [] { return arrow_button(35, 35, true, false); }},
      {90, "rvupdn.frm", [] { return arrow_button(35, 35, true, true); }},
      {91, "rvdoneup.frm", [] { return bar_button(82, 46, false); }},
      {92, "rvdonedn.frm", [] { return bar_button(82, 46, true); }},
      {95, "rndbutdn.frm", [] { return round_button(true); }},
      {96, "rndbutup.frm", [] { return round_button(false); }},
      {97, "rvbutup.frm", [] { return bar_button(51, 29, false); }},
      {98, "rvbutdn.frm", [] { return bar_button(51, 29, true); }},
      {100, "dlgplq1.frm", [] { return plaque(60, 20); }},
      {101, "dlgplq2.frm", [] { return plaque(60, 20); }},
      {102, "review.frm", review_background},
      {103, "dlgback.frm", screen_background},
      {115, "hilite1.frm", [] { return highlight(80, 40); }},
      {116, "hilite2.frm", [] { return highlight(120, 30); }},
  };
}

// The second head background.
SAMPLE_ART_TABLE(gdialog_rooms, "backgrnd") {
  return {
      {1, "room.frm", room_background},
  };
}

}  // namespace sample
