// The sample art of the conversation's side panels: the talk, barter,
// control and custom panels (640 x 190, wells where the buttons and texts
// go, their labels painted in), the disposition and setting buttons in
// their states, and the popup of a setting's choices.
#include <functional>
#include <string>
#include <vector>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/typeface.h"

namespace sample {

namespace {

constexpr int kPanelWidth = 640;
constexpr int kPanelHeight = 190;

constexpr Tint kPanelTint = {0.42, 0.4, 0.34};
constexpr Tint kInkTint = {0.95, 0.85, 0.55};

void rect(Canvas& cv, int x0, int y0, int x1, int y1, uint8_t c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) cv.set(x, y, c);
  }
}

// A raised face: lighter top and left edges, darker bottom and right ones,
// and faint horizontal grain.
void face(Canvas& cv, Tint c) {
  for (int y = 0; y < cv.height; ++y) {
    for (int x = 0; x < cv.width; ++x) {
      const double light = 0.9 - 0.2 * y / double(cv.height) + ((y / 3) % 2 ? 0.03 : 0.0);
      cv.set(x, y, shade(c, light));
    }
  }
  rect(cv, 0, 0, cv.width, 2, shade(c, 1.3));
  rect(cv, 0, 0, 2, cv.height, shade(c, 1.3));
  rect(cv, 0, cv.height - 2, cv.width, cv.height, shade(c, 0.4));
  rect(cv, cv.width - 2, 0, cv.width, cv.height, shade(c, 0.4));
}

// A sunken well with its rim.
void well(Canvas& cv, int x0, int y0, int x1, int y1) {
  rect(cv, x0 - 2, y0 - 2, x1 + 2, y1 + 2, shade(kPanelTint, 0.45));
  rect(cv, x0, y0, x1, y1, shade({0.08, 0.12, 0.1}, 1.0));
}

// The seat of a round button at (x, y): a dark ring round the 14 x 14 place.
void seat(Canvas& cv, int x, int y) {
  for (int j = -3; j < 17; ++j) {
    for (int i = -3; i < 17; ++i) {
      const double dx = i - 6.5, dy = j - 6.5;
      if (dx * dx + dy * dy <= 10.0 * 10.0) cv.set(x + i, y + j, shade(kPanelTint, 0.35));
    }
  }
}

const TypeLine& label_line() {
  static TypeLine line;
  static const bool ok = type_line(Typeface::kSansBold, 12, line);
  (void)ok;
  return line;
}

// Paints text with its top at y from column x, the glyphs' coverage above
// half taken as ink.
void label(Canvas& cv, int x, int y, const std::string& text, uint8_t ink) {
  const TypeLine& line = label_line();
  const int baseline = y + line.ascent;
  for (unsigned char ch : text) {
    if (ch < kFirstPrinted || ch > kLastPrinted) continue;
    const TypeGlyph& g = line.glyphs[ch];
    for (int gy = 0; gy < g.rows; ++gy) {
      for (int gx = 0; gx < g.width; ++gx) {
        if (g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)] >= 128)
          cv.set(x + g.left + gx, baseline - g.top + gy, ink);
      }
    }
    x += g.advance;
  }
}

uint8_t ink() { return shade(kInkTint, 1.0); }

Canvas panel_face() {
  Canvas cv(kPanelWidth, kPanelHeight);
  face(cv, kPanelTint);
  return cv;
}

// The talk panel: the money box, the barter button and the review button's
// place, and for party members the control button.
FrmImage talk_panel(bool party) {
  Canvas cv = panel_face();
  well(cv, 5, 36, 71, 52);
  label(cv, 8, 18, "Money", ink());
  seat(cv, 593, 41);
  label(cv, 560, 60, "Barter", ink());
  if (party) {
    seat(cv, 593, 116);
    label(cv, 556, 135, "Control", ink());
  }
  well(cv, 13, 154, 64, 183);
  // The middle, under the option window.
  well(cv, 124, 42, 523, 165);
  return single(cv);
}

// The barter panel: the offer and talk buttons beside the barter screen's
// place (x 80..560).
FrmImage barter_panel(Tint c) {
  Canvas cv(kPanelWidth, kPanelHeight);
  face(cv, c);
  well(cv, 80, 4, 560, 180);
  seat(cv, 41, 163);
  label(cv, 22, 140, "Offer", ink());
  seat(cv, 584, 162);
  label(cv, 574, 140, "Talk", ink());
  return single(cv);
}

// The control panel: weapon and armour lines, the picture and statistics
// boxes and the buttons' seats.
FrmImage control_panel() {
  Canvas cv = panel_face();
  label(cv, 30, 22, "Weapon", ink());
  label(cv, 30, 51, "Armour", ink());
  well(cv, 112, 20, 222, 38);
  well(cv, 112, 49, 222, 67);
  seat(cv, 236, 15);
  seat(cv, 235, 46);
  well(cv, 8, 84, 78, 182);
  well(cv, 232, 80, 364, 186);
  label(cv, 380, 96, "Health", ink());
  label(cv, 380, 113, "Best", ink());
  label(cv, 380, 131, "Load", ink());
  label(cv, 380, 148, "Melee", ink());
  label(cv, 380, 167, "Moves", ink());
  label(cv, 438, 12, "Disposition", ink());
  seat(cv, 593, 41);
  label(cv, 580, 60, "Talk", ink());
  seat(cv, 593, 97);
  label(cv, 577, 116, "Trade", ink());
  return single(cv);
}

// The custom panel: the values' wells and the done button.
FrmImage custom_panel() {
  Canvas cv = panel_face();
  for (int y : {20, 48, 78, 108, 137, 166}) well(cv, 230, y - 2, 482, y + 16);
  seat(cv, 593, 101);
  label(cv, 580, 120, "Done", ink());
  return single(cv);
}

// A labelled button of w x h: up, pressed or disabled.
enum class Look { kUp, kDown, kDisabled };
FrmImage labelled_button(int w, int h, const std::string& text, Look look) {
  Canvas cv(w, h);
  const Tint c = look == Look::kDown       ? Tint{0.8, 0.62, 0.22}
                 : look == Look::kDisabled ? Tint{0.22, 0.22, 0.22}
                                           : Tint{0.3, 0.55, 0.45};
  face(cv, c);
  if (look == Look::kDown) {
    rect(cv, 0, 0, w, 2, shade(c, 0.4));
    rect(cv, 0, 0, 2, h, shade(c, 0.4));
  }
  const uint8_t text_ink = look == Look::kDisabled ? shade({0.5, 0.5, 0.5}, 0.8) : ink();
  label(cv, 8, (h - label_line().line_height) / 2, text, text_ink);
  return single(cv);
}

// The popup of a setting's choices, 300 x 200: a list well 42 in from the
// edges and the done and cancel buttons' seats below it.
FrmImage custom_popup() {
  Canvas cv(300, 200);
  face(cv, {0.38, 0.36, 0.3});
  well(cv, 40, 40, 260, 158);
  seat(cv, 70, 164);
  seat(cv, 176, 163);
  return single(cv);
}

struct Disposition {
  int normal;
  const char* name;
};
// Each row's images are normal, pressed, disabled from `normal` down.
constexpr Disposition kDispositions[] = {
    {397, "Berserk"}, {394, "Aggressive"}, {406, "Defensive"}, {400, "Coward"}, {403, "Custom"},
};

struct SettingArt {
  int up;
  const char* name;
};
// The down image is the line before the up one.
constexpr SettingArt kSettingArts[] = {
    {410, "Bursts"},   {416, "Run away"}, {418, "Weapon"},
    {414, "Distance"}, {408, "Target"},   {412, "Drugs"},
};

}  // namespace

}  // namespace sample

// The side panels' art, by interface line.
SAMPLE_ART_TABLE(gpanels, "intrface") {
  using namespace sample;
  std::vector<ListedArt> art = {
      {99, "talkpanl.frm", [] { return talk_panel(false); }},
      {389, "talkpnlp.frm", [] { return talk_panel(true); }},
      {390, "ctrlpanl.frm", control_panel},
      {391, "custpanl.frm", custom_panel},
      {419, "custpop.frm", custom_popup},
      {111, "brtrpanl.frm",
       [] {
         return barter_panel({0.4, 0.36, 0.3});
       }},
      {420, "brtrpnlp.frm",
       [] {
         return barter_panel({0.36, 0.4, 0.36});
       }},
  };
  for (const Disposition& d : kDispositions) {
    const std::string name = d.name;
    const std::string stem = "disp" + std::to_string(d.normal);
    art.push_back(
        {d.normal, stem + "n.frm", [name] { return labelled_button(100, 24, name, Look::kUp); }});
    art.push_back({d.normal - 2, stem + "p.frm",
                   [name] { return labelled_button(100, 24, name, Look::kDown); }});
    art.push_back({d.normal - 1, stem + "d.frm",
                   [name] { return labelled_button(100, 24, name, Look::kDisabled); }});
  }
  for (const SettingArt& s : kSettingArts) {
    const std::string name = s.name;
    const std::string stem = "cset" + std::to_string(s.up);
    art.push_back(
        {s.up, stem + "u.frm", [name] { return labelled_button(128, 24, name, Look::kUp); }});
    art.push_back(
        {s.up - 1, stem + "d.frm", [name] { return labelled_button(128, 24, name, Look::kDown); }});
  }
  return art;
}
