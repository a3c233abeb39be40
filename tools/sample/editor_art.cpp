// The sample art of the character editor: the two backgrounds (creation and
// in game) with plain panel frames where the editor draws its stats, health,
// derived values, skills, traits or folders, card and buttons; the name, age
// and sex buttons with their hit masks; the folder tabs; the skill slider;
// the popups' name field and age counter; the sex choice buttons; the tag
// and trait toggles; and small plates for the pictures the editor loads but
// does not draw. The round push buttons, the arrows, the plus and minus
// buttons, the popup panel and the file menu come from the screens that
// share them.
#include <cmath>
#include <string>

#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr Tint kStone = {0.42, 0.4, 0.36};
constexpr Tint kDeep = {0.08, 0.1, 0.09};
constexpr Tint kPaper = {0.86, 0.82, 0.7};
constexpr Tint kPlate = {0.3, 0.28, 0.24};
constexpr Tint kLit = {0.75, 0.6, 0.3};

// The name, age and sex buttons side by side along the top edge.
constexpr int kNameWidth = 112;
constexpr int kAgeWidth = 80;
constexpr int kSexWidth = 80;
constexpr int kTopButtonHeight = 26;
// The folder tabs: three tabs of 98 pixels centred at 61, 159 and 257.
constexpr int kTabsWidth = 310;
constexpr int kTabsHeight = 32;
constexpr int kTabWidth = 98;
constexpr int kTabLeft = 12;

// A raised face: lighter top and left rims, darker bottom and right ones.
void face(Canvas& cv, Tint c, int x0, int y0, int x1, int y1, double light = 0.9) {
  cv.rect(x0, y0, x1, y1, shade(c, light));
  cv.rect(x0, y0, x1, y0 + 2, shade(c, light * 1.4));
  cv.rect(x0, y0, x0 + 2, y1, shade(c, light * 1.4));
  cv.rect(x0, y1 - 2, x1, y1, shade(c, light * 0.45));
  cv.rect(x1 - 2, y0, x1, y1, shade(c, light * 0.45));
}

// A sunken well: a dark rim around a deep face.
void well(Canvas& cv, int x0, int y0, int x1, int y1, Tint inside = kDeep) {
  cv.rect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, shade(kStone, 0.35));
  cv.rect(x0, y0, x1, y1, shade(inside, 1.0));
}

// A frame: a thin light line around a panel, the panel a little darker.
void frame(Canvas& cv, int x0, int y0, int x1, int y1) {
  cv.rect(x0, y0, x1, y1, shade(kStone, 0.55));
  cv.rect(x0, y0, x1, y0 + 1, shade(kStone, 1.3));
  cv.rect(x0, y1 - 1, x1, y1, shade(kStone, 1.3));
  cv.rect(x0, y0, x0 + 1, y1, shade(kStone, 1.3));
  cv.rect(x1 - 1, y0, x1, y1, shade(kStone, 1.3));
}

void disc(Canvas& cv, double cx, double cy, double r, uint8_t c) {
  for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y) {
    for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r) cv.set(x, y, c);
    }
  }
}

// The rows of the primary stats.
constexpr int kStatRowY[7] = {37, 70, 103, 136, 169, 202, 235};

// What both backgrounds share: the stats column with a well for each
// value, the health and derived panels, the skill list and its counter,
// the card's paper and the strip of the push buttons.
void common_panels(Canvas& cv) {
  cv.rect(0, 0, cv.width, cv.height, shade(kStone, 0.8));
  frame(cv, 14, 30, 186, 268);
  for (int y : kStatRowY) {
    well(cv, 56, y - 1, 86, y + 25);
    well(cv, 100, y + 5, 146, y + 20, {0.12, 0.14, 0.12});
  }
  frame(cv, 188, 40, 318, 158);
  frame(cv, 188, 172, 318, 314);
  frame(cv, 342, 0, 640, 258);
  well(cv, 396, 228, 567, 253, {0.12, 0.14, 0.12});
  well(cv, 345, 267, 622, 437, kPaper);
  frame(cv, 334, 446, 640, 480);
  for (int x : {343, 455, 552}) well(cv, x - 2, 452, x + 17, 472);
}

// Creation: the character points box and the traits panel on the left.
FrmImage creation_background() {
  Canvas cv(640, 480);
  common_panels(cv);
  frame(cv, 10, 276, 186, 316);
  well(cv, 124, 281, 154, 307);
  frame(cv, 14, 320, 330, 458);
  return single(cv);
}

// In game: the level box and the folder panel with its scroll arrows.
FrmImage game_background() {
  Canvas cv(640, 480);
  common_panels(cv);
  frame(cv, 24, 276, 156, 316);
  frame(cv, 8, 324, 340, 480);
  well(cv, 34, 360, 314, 480, {0.12, 0.14, 0.12});
  well(cv, 317, 364, 335, 413);
  return single(cv);
}

// A button of the top edge, raised or pressed; the mask is the same shape
// in one colour.
FrmImage top_button(int width, bool down) {
  Canvas cv(width, kTopButtonHeight);
  if (down) {
    cv.rect(0, 0, width, kTopButtonHeight, shade(kPlate, 0.6));
    cv.rect(0, 0, width, 2, shade(kPlate, 0.3));
    cv.rect(0, 0, 2, kTopButtonHeight, shade(kPlate, 0.3));
  } else {
    face(cv, kPlate, 0, 0, width, kTopButtonHeight, 0.8);
  }
  return single(cv);
}

FrmImage solid_mask(int width, int height) {
  Canvas cv(width, height);
  cv.rect(0, 0, width, height, shade(kStone, 1.0));
  return single(cv);
}

// The three folder tabs over the folder's top edge, the tab `front` raised
// and joined to it, the others lower and darker.
FrmImage folder_tabs(int front) {
  Canvas cv(kTabsWidth, kTabsHeight);
  for (int i = 0; i < 3; ++i) {
    if (i == front) continue;
    const int x = kTabLeft + kTabWidth * i;
    face(cv, kPlate, x + 1, 4, x + kTabWidth - 1, kTabsHeight - 6, 0.6);
  }
  cv.rect(0, kTabsHeight - 6, kTabsWidth, kTabsHeight, shade(kPlate, 0.8));
  const int x = kTabLeft + kTabWidth * front;
  face(cv, kPlate, x, 0, x + kTabWidth, kTabsHeight - 4, 0.85);
  cv.rect(x + 2, kTabsHeight - 6, x + kTabWidth - 2, kTabsHeight, shade(kPlate, 0.85));
  return single(cv);
}

// The skill slider: a plate pointing left at the chosen skill.
FrmImage skill_slider() {
  Canvas cv(22, 26);
  for (int y = 0; y < 26; ++y) {
    const int left = std::abs(y - 13) / 2;
    cv.rect(left, y, 22, y + 1, shade(kLit, 0.7 + 0.02 * (26 - y)));
  }
  cv.rect(6, 12, 20, 14, shade(kDeep, 1.0));
  return single(cv);
}

// The popups' name field and the age window's counter background.
FrmImage name_field() {
  Canvas cv(150, 22);
  well(cv, 1, 1, 149, 21);
  return single(cv);
}

FrmImage age_counter() {
  Canvas cv(126, 30);
  face(cv, kPlate, 0, 0, 126, 30, 0.7);
  well(cv, 46, 2, 80, 28);
  return single(cv);
}

// The sex choice: a plate with a ring (female) or a square (male), lit
// when chosen.
FrmImage sex_choice(bool female, bool down) {
  Canvas cv(44, 36);
  face(cv, down ? kLit : kPlate, 0, 0, 44, 36, down ? 0.8 : 0.7);
  const uint8_t ink = shade({0.9, 0.88, 0.8}, down ? 1.1 : 0.9);
  if (female) {
    disc(cv, 22, 18, 10, ink);
    disc(cv, 22, 18, 6, shade(down ? kLit : kPlate, down ? 0.8 : 0.7));
  } else {
    cv.rect(13, 9, 31, 27, ink);
    cv.rect(17, 13, 27, 23, shade(down ? kLit : kPlate, down ? 0.8 : 0.7));
  }
  return single(cv);
}

// The tag and trait toggles: a small round lamp, lit when pressed.
FrmImage toggle(bool down) {
  Canvas cv(20, 11);
  disc(cv, 10, 5.5, 5, shade(kPlate, 0.4));
  disc(cv, 10, 5.5, 3.6, down ? shade(kLit, 1.3) : shade(kPlate, 1.0));
  return single(cv);
}

// Pictures the editor loads and never draws.
FrmImage spare_plate() {
  Canvas cv(8, 8);
  cv.rect(0, 0, 8, 8, shade(kPlate, 0.8));
  return single(cv);
}

}  // namespace

SAMPLE_ART_TABLE(editor, "intrface") {
  return {
      {169, "edtrcrte.frm", creation_background},
      {177, "edtrgame.frm", game_background},
      {175, "agemask.frm", [] { return solid_mask(kAgeWidth, kTopButtonHeight); }},
      {176, "ageup.frm", [] { return top_button(kAgeWidth, false); }},
      {204, "agedn.frm", [] { return top_button(kAgeWidth, true); }},
      {183, "namemask.frm", [] { return solid_mask(kNameWidth, kTopButtonHeight); }},
      {184, "namedn.frm", [] { return top_button(kNameWidth, true); }},
      {185, "nameup.frm", [] { return top_button(kNameWidth, false); }},
      {186, "tabsmask.frm", [] { return solid_mask(kTabsWidth, kTabsHeight); }},
      {187, "sexmask.frm", [] { return solid_mask(kSexWidth, kTopButtonHeight); }},
      {188, "sexup.frm", [] { return top_button(kSexWidth, false); }},
      {189, "sexdn.frm", [] { return top_button(kSexWidth, true); }},
      {190, "slider.frm", skill_slider},
      {195, "spare195.frm", spare_plate},
      {196, "spare196.frm", spare_plate},
      {197, "spare197.frm", spare_plate},
      {198, "spare198.frm", spare_plate},
      {205, "agecount.frm", age_counter},
      {206, "spare206.frm", spare_plate},
      {207, "spare207.frm", spare_plate},
      {210, "femup.frm", [] { return sex_choice(true, false); }},
      {211, "femdn.frm", [] { return sex_choice(true, true); }},
      {212, "maleup.frm", [] { return sex_choice(false, false); }},
      {213, "maledn.frm", [] { return sex_choice(false, true); }},
      {214, "namefld.frm", name_field},
      {215, "tgskup.frm", [] { return toggle(false); }},
      {216, "tgskdn.frm", [] { return toggle(true); }},
      {219, "spare219.frm", spare_plate},
      {178, "tabkarma.frm", [] { return folder_tabs(1); }},
      {179, "tabkills.frm", [] { return folder_tabs(2); }},
      {180, "tabperks.frm", [] { return folder_tabs(0); }},
      {38, "spare38.frm", spare_plate},
  };
}

}  // namespace sample
