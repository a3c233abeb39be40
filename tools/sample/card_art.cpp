// The sample pictures of the character editor's info cards (skilldex art,
// lines 2 on): ink drawings on the card's paper, one emblem for each line,
// drawn from a few plain shapes. Most start their ink at the left edge; the
// kills card's picture leaves a blank strip of paper on its left, so the
// card's text runs on into it.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr int kWidth = 110;
constexpr int kHeight = 100;
constexpr int kFirstLine = 2;   // lines 0 and 1 are the skill pictures of the art lists
constexpr int kLastLine = 173;  // the highest picture the rules' tables name
constexpr int kKillsLine = 46;
constexpr int kKillsMargin = 30;

constexpr Tint kPaper = {0.86, 0.82, 0.7};
constexpr Tint kWash = {0.62, 0.58, 0.48};

// Near black: the grey ramp's first step.
uint8_t ink() { return 1; }

void thick_line(Canvas& cv, double x0, double y0, double x1, double y1, double w, uint8_t c) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      double t = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
      t = std::fmax(0, std::fmin(1, t));
      const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
      if (ex * ex + ey * ey <= w * w / 4) cv.set(x, y, c);
    }
  }
}

void ring(Canvas& cv, double cx, double cy, double r, double w, uint8_t c) {
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (std::fabs(d - r) <= w / 2) cv.set(x, y, c);
    }
  }
}

void disc(Canvas& cv, double cx, double cy, double r, uint8_t c) {
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) cv.set(x, y, c);
    }
  }
}

// A closed polygon of ink lines.
void outline_poly(Canvas& cv, const double (*p)[2], int n, double w) {
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    thick_line(cv, p[i][0], p[i][1], p[j][0], p[j][1], w, ink());
  }
}

// The emblem of a line: its shape by the line's number, a second mark by
// the number's tens, within the box left .. left + size.
void emblem(Canvas& cv, int line, double left, double size) {
  const double cx = left + size / 2, cy = kHeight / 2.0, r = size * 0.38;
  const uint8_t wash = shade(kWash, 0.8 + 0.04 * (line % 5));
  switch (line % 6) {
    case 0:
      disc(cv, cx, cy, r, wash);
      ring(cv, cx, cy, r, 3, ink());
      break;
    case 1: {
      const double p[4][2] = {
          {cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
      outline_poly(cv, p, 4, 3);
      break;
    }
    case 2: {
      const double p[3][2] = {{cx, cy - r}, {cx + r, cy + r * 0.8}, {cx - r, cy + r * 0.8}};
      outline_poly(cv, p, 3, 3);
      break;
    }
    case 3:
      thick_line(cv, cx - r, cy, cx + r, cy, 6, ink());
      thick_line(cv, cx, cy - r, cx, cy + r, 6, ink());
      break;
    case 4: {
      const double p[4][2] = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
      outline_poly(cv, p, 4, 3);
      disc(cv, cx, cy, r * 0.3, wash);
      break;
    }
    default:
      for (int k = -1; k <= 1; ++k) {
        thick_line(cv, cx - r, cy + k * r * 0.6, cx + r, cy + k * r * 0.6, 4, ink());
      }
      break;
  }
  // Small dots under the emblem: one for each ten of the line's number.
  for (int k = 0; k < (line / 10) % 10; ++k) {
    disc(cv, left + 8 + k * 9, kHeight - 8, 2.5, ink());
  }
}

FrmImage card_picture(int line) {
  Canvas cv(kWidth, kHeight);
  cv.rect(0, 0, kWidth, kHeight, shade(kPaper, 1.0));
  if (line == kKillsLine) {
    emblem(cv, line, kKillsMargin, kWidth - kKillsMargin);
  } else {
    // A thin rule down the left edge, then the emblem beside it.
    thick_line(cv, 3, 6, 3, kHeight - 6, 2, ink());
    emblem(cv, line, 8, kWidth - 8);
  }
  return single(cv);
}

}  // namespace

SAMPLE_ART_TABLE(cards, "skilldex") {
  std::vector<ListedArt> table;
  for (int line = kFirstLine; line <= kLastLine; ++line) {
    char name[16];
    std::snprintf(name, sizeof(name), "card%03d.frm", line);
    table.push_back({line, name, [line] { return card_picture(line); }});
  }
  return table;
}

}  // namespace sample
