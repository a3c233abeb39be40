// The sample art of the main menu and of the premade selection: the menu's
// picture with six sockets for its round buttons and the game's name, the
// round button lit and pressed, the selection's picture with the words of
// its buttons, and a face for each of the three premade characters.
#include <cmath>
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/fonts.h"

namespace sample {

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Words in the sample's first font, each font pixel a scale x scale block.
int text_width(const std::string& text, int scale) {
  const BitmapFontData font = sample_font(0);
  int width = 0;
  for (char c : text) width += (font.glyphs[uint8_t(c)].width + font.spacing) * scale;
  return width;
}

void text(Canvas& cv, int x, int y, const std::string& words, int scale, uint8_t color) {
  const BitmapFontData font = sample_font(0);
  for (char c : words) {
    const BitmapGlyph& g = font.glyphs[uint8_t(c)];
    for (int gy = 0; gy < font.height; ++gy) {
      for (int gx = 0; gx < g.width; ++gx) {
        if (glyph_pixel(g, gx, gy)) {
          cv.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale,
                  color);
        }
      }
    }
    x += (g.width + font.spacing) * scale;
  }
}

// A ground that darkens downwards.
void ground(Canvas& cv, double r, double g, double b) {
  for (int y = 0; y < cv.height; ++y) {
    const uint8_t c = sample_shade(r, g, b, 1.0 - 0.6 * y / cv.height);
    cv.rect(0, y, cv.width, y + 1, c);
  }
}

// A panel with a light top-left rim and a dark bottom-right one.
void panel(Canvas& cv, int x0, int y0, int x1, int y1, double light) {
  const double r = 0.36, g = 0.34, b = 0.28;
  cv.rect(x0, y0, x1, y1, sample_shade(r, g, b, light));
  cv.rect(x0, y0, x1, y0 + 2, sample_shade(r, g, b, light * 1.6));
  cv.rect(x0, y0, x0 + 2, y1, sample_shade(r, g, b, light * 1.6));
  cv.rect(x0, y1 - 2, x1, y1, sample_shade(r, g, b, light * 0.4));
  cv.rect(x1 - 2, y0, x1, y1, sample_shade(r, g, b, light * 0.4));
}

void disc(Canvas& cv, double cx, double cy, double radius, uint8_t color) {
  for (int y = int(cy - radius); y <= int(cy + radius) + 1; ++y) {
    for (int x = int(cx - radius); x <= int(cx + radius) + 1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= radius * radius) cv.set(x, y, color);
    }
  }
}

// The menu: a panel down the left with a dark socket behind each button,
// the game's name on the right.
FrmImage menu_picture() {
  Canvas cv(kScreenW, kScreenH);
  ground(cv, 0.22, 0.25, 0.3);
  panel(cv, 10, 8, 236, 268, 0.8);
  for (int i = 0; i < 6; ++i) {
    const int y = 19 + 41 * i;
    disc(cv, 43, y + 13, 16, sample_shade(0.2, 0.18, 0.14, 0.6));
  }
  const std::string name = "VORLANE II";
  const int x = 250 + (kScreenW - 250 - text_width(name, 5)) / 2;
  text(cv, x + 3, 163, name, 5, sample_shade(0.05, 0.05, 0.08, 1.0));
  text(cv, x, 160, name, 5, sample_shade(0.85, 0.8, 0.6, 1.0));
  cv.rect(x, 210, x + text_width(name, 5), 212, sample_shade(0.6, 0.55, 0.4, 1.0));
  cv.rect(0, 452, kScreenW, 476, sample_shade(0.12, 0.12, 0.14, 1.0));
  return single(cv);
}

// 26 x 26: a round knob, lit from the top left, or pressed in. Outside the
// round is 0: the picture is also the button's hit mask.
FrmImage menu_button(bool down) {
  Canvas cv(26, 26);
  const double r = 0.75, g = 0.3, b = 0.18;
  disc(cv, 13, 13, 12.5, sample_shade(r, g, b, down ? 0.45 : 0.5));
  disc(cv, down ? 13.5 : 12, down ? 13.5 : 12, 10, sample_shade(r, g, b, down ? 0.7 : 1.3));
  disc(cv, 13, 13, 8, sample_shade(r, g, b, down ? 0.55 : 1.0));
  return single(cv);
}

// The selection: a frame for the face, panels for the statistics and the
// biography, and the words of the buttons beside them.
FrmImage premade_picture() {
  Canvas cv(kScreenW, kScreenH);
  ground(cv, 0.25, 0.24, 0.2);
  panel(cv, 20, 16, 234, 290, 0.7);
  panel(cv, 262, 30, 430, 300, 0.55);
  panel(cv, 432, 30, 636, 300, 0.55);
  const uint8_t ink = sample_shade(0.9, 0.8, 0.5, 1.0);
  panel(cv, 284, 314, 346, 344, 0.6);
  text(cv, 101, 326, "TAKE", 1, ink);
  text(cv, 455, 323, "MODIFY", 1, ink);
  text(cv, 100, 428, "CREATE", 1, ink);
  text(cv, 481, 428, "BACK", 1, ink);
  text(cv, 240, 390, "CHOOSE A CHARACTER", 1, ink);
  return single(cv);
}

// 200 x 260: a plain head and shoulders over a coloured ground, no pixel 0.
FrmImage face(double r, double g, double b) {
  Canvas cv(200, 260);
  ground(cv, r, g, b);
  const uint8_t skin = sample_shade(0.8, 0.62, 0.48, 1.0);
  const uint8_t shade = sample_shade(0.8, 0.62, 0.48, 0.7);
  const uint8_t cloth = sample_shade(r * 0.6, g * 0.6, b * 0.6, 0.8);
  for (int y = 180; y < 260; ++y) {
    const int half = 40 + (y - 180);
    cv.rect(100 - half, y, 100 + half, y + 1, cloth);
  }
  cv.rect(85, 150, 115, 185, shade);
  for (int y = 50; y < 165; ++y) {
    const double t = (y - 107.5) / 57.5;
    const int half = int(45 * std::sqrt(std::max(0.0, 1 - t * t)));
    cv.rect(100 - half, y, 100 + half, y + 1, skin);
  }
  const uint8_t dark = sample_shade(0.1, 0.08, 0.06, 1.0);
  cv.rect(78, 98, 90, 104, dark);
  cv.rect(110, 98, 122, 104, dark);
  cv.rect(96, 110, 104, 128, shade);
  cv.rect(86, 138, 114, 141, shade);
  return single(cv);
}

}  // namespace

SAMPLE_ART_TABLE(mainmenu, "intrface") {
  return {
      {140, "mainmenu.frm", menu_picture},
      {299, "menuup.frm", [] { return menu_button(false); }},
      {300, "menudown.frm", [] { return menu_button(true); }},
      {174, "pickchar.frm", premade_picture},
      {201, "face1.frm", [] { return face(0.6, 0.3, 0.25); }},
      {202, "face2.frm", [] { return face(0.25, 0.4, 0.3); }},
      {203, "face3.frm", [] { return face(0.3, 0.35, 0.6); }},
  };
}

}  // namespace sample
