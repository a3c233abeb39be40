// The character editor's panels, info card and folders. Every panel first
// puts back its own rectangle of the editor's background, then draws over it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "int/windowpix.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "screens/charedit_internal.h"
#include "sound/gsound.h"
#include "world/art.h"
#include "world/cache.h"
#include "world/object.h"

namespace charedit_detail {

namespace {

// Entries of the editor's art table that the panels draw.
constexpr int kArtAgeUp = 2;
constexpr int kArtScrollDownUp = 3;
constexpr int kArtScrollDownDown = 4;
constexpr int kArtNameDown = 6;
constexpr int kArtNameUp = 7;
constexpr int kArtSexUp = 10;
constexpr int kArtSexDown = 11;
constexpr int kArtSlider = 12;
constexpr int kArtMinusUp = 13;
constexpr int kArtMinusDown = 14;
constexpr int kArtPlusUp = 15;
constexpr int kArtPlusDown = 16;
constexpr int kArtScrollUpUp = 21;
constexpr int kArtScrollUpDown = 22;
constexpr int kArtAgeDown = 25;
constexpr int kArtTabsKarma = 44;
constexpr int kArtTabsKills = 45;
constexpr int kArtTabsPerks = 46;

// Big digits: 14 x 24 glyphs, the blank one after the ten digits.
constexpr int kDigitWidth = 14;
constexpr int kDigitHeight = 24;
constexpr int kBlankGlyph = 10;
constexpr int kBigNumRed = 2;
constexpr int kBigNumAnimate = 1;
constexpr uint32_t kDigitBlankMs = 123;
// Two glyph cells are all the number has, so 99 is the largest value it can show; big_value brings
// anything outside 0 to 99 to this.
constexpr int kBigNumMax = 99;

// Stat rows.
constexpr int kStatAll = 7;
constexpr int kStatValueX = 58;
constexpr int kStatWordX = 103;
constexpr int kStatWordDy = 8;
// The word's strip reaches the stat buttons at x 149 (words of more than 40
// pixels are not cut short, nor left behind by a shorter one).
constexpr int kStatWordWidth = 46;
constexpr int kStatRedFrom = 11;
// A stat value of 1 gives message 200 and 10 gives 209; 11 and above share message 210, the cap
// just below.
constexpr int kMsgFirstStatWord = 199;  // + the value
constexpr int kMsgLastStatWord = 210;

// Health and derived panels.
constexpr int kPanelX = 194;
constexpr int kHealthY = 46;
constexpr int kHealthW = 118;
constexpr int kHealthH = 108;
constexpr int kDerivedY = 179;
constexpr int kDerivedW = 116;
constexpr int kDerivedH = 130;
constexpr int kHealthValueX = 263;
constexpr int kDerivedValueX = 288;
constexpr int kPanelRowGap = 3;
constexpr int kMsgHitPoints = 300;
constexpr int kMsgFirstCondition = 312;
constexpr int kMsgFirstConditionText = 400;
constexpr int kConditionCount = 7;
constexpr int kFirstConditionPicture = 11;

// The derived lines' labels (their StatIds and pictures are the editor's
// table), and which show a percentage.
constexpr int kDerivedLabels[kDerivedCount] = {302, 301, 311, 304, 305, 306, 307, 308, 309, 310};
constexpr bool kDerivedPercent[kDerivedCount] = {false, false, false, false, true,
                                                 true,  true,  false, false, true};

// Skills.
constexpr int kSkillsX = 370;
constexpr int kSkillsW = 270;
constexpr int kSkillsH = 252;
constexpr int kSkillNameX = 380;
constexpr int kSkillValueX = 573;
constexpr int kSkillFirstY = 27;
constexpr int kSkillHeadingY = 5;
constexpr int kCounterX = 522;
constexpr int kCounterY = 228;
constexpr int kCounterLabelY = 233;
constexpr int kTagLabelX = 422;
constexpr int kPointsLabelX = 400;
constexpr int kSliderX = 592;
constexpr int kSliderDy = -11;
constexpr int kSkillButtonX = 614;
constexpr int kPlusDy = -7;
constexpr int kMinusDy = -8;
constexpr int kMsgSkillsHeading = 117;
constexpr int kMsgSkillPoints = 112;
constexpr int kMsgTagSkills = 138;

// Level lines.
constexpr int kLevelX = 32;
constexpr int kLevelY = 280;
constexpr int kLevelW = 124;
constexpr int kLevelH = 32;
constexpr int kMsgLevel = 113;
constexpr int kMsgExperience = 114;
constexpr int kMsgNextLevel = 115;
constexpr int kMsgNextLevelLong = 175;
// From this amount on, the next-level line uses a different label message, since the number takes
// up more of the 124-pixel strip.
constexpr int kLongAmount = 1000000;

// Traits.
constexpr int kTraitsX = 47;
constexpr int kTraitsSecondX = 199;
constexpr int kTraitsY = 353;
constexpr int kTraitsW = 245;
constexpr int kTraitsH = 100;
// The fraction adds up over the rows because y is kept as a double and cut to an int at drawing
// time.
constexpr double kTraitRowExtra = 3.56;
constexpr int kTraitsPerColumn = 8;

// Button labels.
constexpr int kNameCutWidth = 100;
constexpr int kNameCutChars = 40;
constexpr int kLabelRow = 6;
constexpr int kNameLabelDx = 3;
constexpr int kAgeLabelDx = 1;
constexpr int kMsgAge = 104;
constexpr int kMsgFirstSex = 107;
constexpr int kNameButtonX = 9;

// The info card.
constexpr int kCardX = 345;
constexpr int kCardY = 267;
constexpr int kCardW = 277;
constexpr int kCardH = 170;
constexpr int kCardPictureX = 484;
constexpr int kCardPictureY = 309;
constexpr int kCardTitleX = 348;
constexpr int kCardTitleY = 272;
constexpr int kCardSubtitleDx = 356;
constexpr int kCardSubtitleRaise = 4;
constexpr int kCardRuleEnd = 613;
constexpr int kCardTextY = 315;
// Start value of the column search and also its result when a picture has no near-black pixel,
// which gives the description its widest column.
constexpr int kCardColumnStart = 150;
constexpr int kCardNarrowColumn = 8;
constexpr int kCardNarrowWidth = 136;
constexpr int kCardColumnWidth = 128;
constexpr int kNearBlack = 2;
constexpr char kCardSound[] = "isdxxxx1";
constexpr int kMsgSkillCardLabel = 137;

// The folder panel.
constexpr int kFolderX = 34;
constexpr int kFolderY = 360;
constexpr int kFolderW = 280;
constexpr int kFolderH = 120;
constexpr int kFolderFirstRowY = 364;
constexpr int kFolderRight = kFolderX + kFolderW;
// Centres of the three labels, measured inside the tab picture and not in the window.
constexpr int kTabLabelX[kFolderCount] = {61, 159, 257};
constexpr int kFrontTabRow = 5;
constexpr int kBackTabRow = 6;
constexpr int kMsgFirstTab = 109;
constexpr int kMsgPerksHeading = 109;
constexpr int kMsgTraitsHeading = 156;
constexpr int kTabPerksRight = 110;
constexpr int kTabKarmaRight = 208;
// The line selected after a click on a tab. The numbers do not follow the order of the tabs: karma
// takes 42 and kills 41.
constexpr int kTabLinePerks = 40;
constexpr int kTabLineKarma = 42;
constexpr int kTabLineKills = 41;
constexpr char kTabSound[] = "ib3p1xx1";
constexpr int kKillTypeCount = 19;
constexpr int kScrollX = 317;
constexpr int kScrollUpY = 364;
constexpr int kScrollDownY = 365;

// Default cards of the folders, and the cards of fixed lines.
constexpr int kPerksPicture = 71;
constexpr int kMsgPerksDefaultTitle = 124;
constexpr int kMsgPerksDefaultText = 127;
constexpr int kKillsPicture = 46;
constexpr int kMsgKillsTitle = 126;
constexpr int kMsgKillsDefaultText = 129;
constexpr int kTraitsCardPicture = 54;
constexpr int kMsgTraitsCardTitle = 146;
constexpr int kMsgTraitsCardText = 147;

// A filling pass over the current folder.
struct FolderFill {
  // Lines above the top are included, so this is a position in the whole list and not the number
  // of rows drawn.
  int count = 0;  // lines counted (stops at top + 9)
  // The y just below the last row drawn in this pass.
  int y = kFolderFirstRowY;
  int visible = kFolderVisibleRows;
  int row_height = 0;
  // Compared with visible rows, not with list entries, so scrolling changes which entry it means
  // unless st().line is moved along with it.
  int selected = -1;  // visible row of the selected line, -1 for none
  // Copied from folder_top when the pass begins; a scroll takes effect at the next
  // CharEditFolderBegin.
  int top = 0;
};

// What the panels remember between draws: the ids of their buttons (-1 for no button), the last
// skill counter and the text behind st().stored_card. The stored card holds bare pointers into
// these strings, so they must live as long as the card may be shown.
struct Panels {
  FolderFill fill;
  int scroll_up = -1;
  int scroll_down = -1;
  int skill_plus = -1;
  int skill_minus = -1;
  // The old value for the digit animation. It is -1 until the skills panel has been drawn, and
  // CharEditDeletePanelButtons sets it back to -1.
  int last_counter = -1;  // the skill counter as last drawn
  // Storage of the stored card's texts.
  std::string card_title;
  std::string card_subtitle;
  std::string card_description;
  // Keeps a null subtitle apart from an empty one, as CharEditShowCard draws a subtitle for any
  // pointer that is not null.
  bool card_has_subtitle = false;
};

Panels panels;

EditorState& st() { return ce_state(); }
bool in_game() { return st().mode == kCharEditInGame; }

// text_height measures the current font, so the font is switched for the measurement and then put
// back.
int font_height(int font) {
  const int old = text_get_font();
  text_set_font(font);
  const int h = text_height();
  text_set_font(old);
  return h;
}

const char* safe(const char* text) { return text != nullptr ? text : ""; }

// Puts back a rectangle of the background.
void restore(int x, int y, int w, int h) {
  uint8_t* buf = ce_window_buf();
  const uint8_t* bg = st().background;
  if (buf == nullptr || bg == nullptr) return;
  // The corner is clamped first and the size then trimmed to what is left, so the offset below
  // cannot be negative and the copy cannot run past the right edge or the foot. A rectangle wholly
  // outside ends up with no width or height and is dropped.
  x = std::clamp(x, 0, kEditorWidth);
  y = std::clamp(y, 0, kEditorHeight);
  w = std::min(w, kEditorWidth - x);
  h = std::min(h, kEditorHeight - y);
  if (w <= 0 || h <= 0) return;
  // One offset serves both buffers because the background has the same size and pitch as the
  // window.
  const size_t at = size_t(y) * kEditorWidth + size_t(x);
  buf_to_buf(bg + at, w, h, kEditorWidth, buf + at, kEditorWidth);
}

// Text into any buffer, cut at its right edge and left out past its foot.
void text_into(uint8_t* buf, int pitch, int height, const char* text, int x, int y, int width,
               int color) {
  if (buf == nullptr || text == nullptr || x < 0 || y < 0 || x >= pitch) return;
  // Measured in the current font, so the caller must set the font before calling. A line that does
  // not fit in height is left out whole, not cut.
  if (y + text_height() > height) return;
  width = std::min(width, pitch - x);
  if (width <= 0) return;
  text_to_buf(buf + size_t(y) * size_t(pitch) + size_t(x), text, width, pitch, color);
}

// Text in the current font to the editor window.
void draw_text_current(const char* text, int x, int y, int width, int color) {
  text_into(ce_window_buf(), kEditorWidth, kEditorHeight, text, x, y, width, color);
}

void hline(int x1, int x2, int y, int color) {
  uint8_t* buf = ce_window_buf();
  if (buf == nullptr || y < 0 || y >= kEditorHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kEditorWidth - 1);
  // A rule with no length is skipped. The folder headings and count lines rely on this when their
  // text leaves no room for a rule.
  if (x2 <= x1) return;
  draw_line(buf, kEditorWidth, x1, y, x2, y, color);
}

int colour_for(bool selected, bool chosen) {
  // The combined case has to be tested first, or a selected tagged skill or chosen trait would
  // look like a plain selected one.
  if (selected && chosen) return ce_color(Colour::kSelectedChosen);
  if (selected) return ce_color(Colour::kSelected);
  if (chosen) return ce_color(Colour::kChosen);
  return ce_color(Colour::kNormal);
}

// For lines that can be selected but have no chosen state, such as stats and level lines.
int line_colour(int line) { return colour_for(st().line == line, false); }

const EditorArt* art(int index) {
  // The index is not checked; null means that the entry has no picture, and the callers then draw
  // nothing.
  const EditorArt& a = st().art[index];
  return a.pixels != nullptr ? &a : nullptr;
}

// A picture of the table to the window at (x, y).
void blit_art(int index, int x, int y, bool transparent) {
  const EditorArt* a = art(index);
  uint8_t* buf = ce_window_buf();
  if (a == nullptr || buf == nullptr) return;
  blit_clipped(a->pixels, a->width, a->height, a->width, buf, kEditorWidth, kEditorHeight, x, y,
               transparent ? trans_buf_to_buf : buf_to_buf);
}

// The unpainted pixels of a picture of the table (its locked frame).
const uint8_t* original_pixels(const EditorArt& a) {
  // The frame belongs to the art cache and is reached through the entry's handle, so it can be
  // read only while that handle is held.
  if (a.handle == nullptr || a.handle->data == nullptr) return nullptr;
  return art_frame_data(reinterpret_cast<const Art*>(a.handle->data), 0, 0);
}

// The private copy of a flagged picture, made fresh from its frame; null
// when the picture has no copy of its own.
uint8_t* fresh_copy(int index) {
  EditorArt& a = st().art[index];
  // An entry without a separate copy may have its private pixels in the pixels field itself. The
  // test below tells the two cases apart: if the pointer is the cached frame, null is returned,
  // because painting there would change the shared art.
  uint8_t* copy = a.copy != nullptr ? a.copy : a.pixels;
  const uint8_t* original = original_pixels(a);
  if (copy == nullptr || original == nullptr || copy == original) return nullptr;
  // Starting again from the unpainted frame removes the previous label; without this a new name or
  // age would be drawn over the old one.
  std::memcpy(copy, original, size_t(a.width) * size_t(a.height));
  return copy;
}

// A label centred on a picture of the table at a row, `dx` right of centre.
void label_on(int index, uint8_t* pixels, const char* text, int dx, int row, int color) {
  const EditorArt& a = st().art[index];
  // With a picture 80 wide and a text 30 wide, x is 25 plus dx. A text wider than the picture
  // gives a negative x, which becomes 0 on the next line, and text_into cuts the text at the right
  // edge.
  const int x = (a.width - text_width(text)) / 2 + dx;
  text_into(pixels, a.width, a.height, text, std::max(x, 0), row, a.width, color);
}

// Paints a label on fresh copies of a button's up and down pictures.
void paint_button_label(int up, int down, const char* text, int dx) {
  const int old = text_get_font();
  // Set before label_on runs, since that measures the text in the current font in order to centre
  // it.
  text_set_font(kFontHeading);
  if (uint8_t* p = fresh_copy(up)) label_on(up, p, text, dx, kLabelRow, ce_color(Colour::kLabelUp));
  if (uint8_t* p = fresh_copy(down)) {
    label_on(down, p, text, dx, kLabelRow, ce_color(Colour::kLabelDown));
  }
  text_set_font(old);
}

// In creation the buttons stand at the top left; the window shows the up
// picture with its new label at once.
void show_button(int up, int x) {
  // In the game these labels are still painted on the pictures, but nothing is shown at the
  // creation positions.
  if (in_game() || !st().open) return;
  const EditorArt* a = art(up);
  if (a == nullptr) return;
  // The picture is drawn with transparency, so the background has to be put back first or the old
  // label would show through.
  restore(x, 0, a->width, a->height);
  blit_art(up, x, 0, true);
}

// A missing picture counts as zero wide, so the button to its right moves up against its
// neighbour.
int art_width(int index) { return art(index) != nullptr ? art(index)->width : 0; }
int art_height(int index) { return art(index) != nullptr ? art(index)->height : 0; }

void delete_button(int* id) {
  // Ids live in panels longer than a single window, so the button is deleted only if it still
  // belongs to the editor's present window. The id is forgotten in either case, which makes a
  // second call harmless.
  if (*id != -1 && win_button_window(*id) == st().window) win_delete_button(*id);
  *id = -1;
}

// Draws a button of the panels again in its present state.
void redraw_button(int id, int up, int down) {
  const EditorArt* u = art(up);
  const EditorArt* d = art(down);
  if (id == -1 || u == nullptr || d == nullptr || win_button_window(id) != st().window) return;
  // Registering the same two pictures again keeps the button and its id, unlike deleting it and
  // adding a new one.
  win_register_button_image(id, u->pixels, d->pixels, nullptr, 0);
}

int register_button(int x, int y, int up, int down, int press, int release) {
  const EditorArt* u = art(up);
  const EditorArt* d = art(down);
  // Both pictures are needed, since the size comes from the up picture and the button shows the
  // down one when pressed. The caller gets -1, the same value that stands for no button.
  if (u == nullptr || d == nullptr) return -1;
  const int id = win_register_button(st().window, x, y, u->width, u->height, -1, release, press,
                                     release, u->pixels, d->pixels, nullptr, kButtonTransparent);
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, nullptr);
  return id;
}

// Big digits ---------------------------------------------------------------

void draw_glyph(uint8_t* buf, int pitch, int height, const EditorArt& strip, int half, int glyph,
                int x, int y) {
  // The strip holds two sets of glyphs side by side, and half is 0 or the start of the red set.
  // Digit 7 begins at half + 98 and the blank glyph at half + 140.
  const size_t offset = size_t(half) + size_t(glyph) * kDigitWidth;
  // Checks that the whole glyph lies inside the strip, so a picture narrower or lower than
  // expected draws nothing instead of reading past its pixels.
  if (offset + kDigitWidth > size_t(strip.width) || strip.height < kDigitHeight) return;
  blit_clipped(strip.pixels + offset, kDigitWidth, kDigitHeight, strip.width, buf, pitch, height, x,
               y, buf_to_buf);
}

void show_digit(int window, int x, int y) {
  // Rect includes its last column and row, hence the - 1: a digit at x 58 covers columns 58 to 71.
  Rect rect = {x, y, x + kDigitWidth - 1, y + kDigitHeight - 1};
  win_draw_rect(window, &rect);
}

// Values that two digits cannot hold, including negative ones, show as 99.
int big_value(int value) { return value < 0 || value > kBigNumMax ? kBigNumMax : value; }

// Stats --------------------------------------------------------------------

void draw_stat_row(int stat, int how, int old_value) {
  Object* dude = obj_dude;
  const int y = kStatRowY[stat];
  int value;
  const char* word;
  // Only how 1 animates; old_value has no effect for other values, which is why CharEditDrawStat
  // can pass 0 when it draws all rows.
  int flags = how == 1 ? kBigNumAnimate : 0;
  if (in_game()) {
    value = stat_get_value(dude, stat);
    word = stat_value_word(value);
  } else {
    // In creation the row shows base plus bonus, which can go above 10. A value of 12 is drawn
    // red, and its word would be message 211 but is held at 210.
    value = stat_get_base(dude, stat) + stat_get_bonus(dude, stat);
    if (value >= kStatRedFrom) flags |= kBigNumRed;
    word = ce_text(std::min(kMsgFirstStatWord + value, kMsgLastStatWord));
  }
  CharEditDrawBigNum(kStatValueX, y, flags, value, old_value, st().window);
  const int old = text_get_font();
  text_set_font(kFontList);
  // The font is set first because the height of the strip comes from it. Clearing the full strip
  // removes a longer word left from the previous value.
  restore(kStatWordX, y + kStatWordDy, kStatWordWidth, text_height());
  draw_text_current(safe(word), kStatWordX, y + kStatWordDy, kStatWordWidth,
                    line_colour(kLineFirstStat + stat));
  text_set_font(old);
}

// The info card ------------------------------------------------------------

// The smallest column of a near-black pixel (brightest 5-bit component
// below 2), searched from 150 down.
int near_black_column(const uint8_t* pixels, int width, int height) {
  int column = kCardColumnStart;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels + size_t(y) * size_t(width);
    // Each row is searched only up to the best column found so far, so the result can only move
    // left and later rows cost less. The pixels are read as tightly packed rows of the given
    // width.
    for (int x = 0; x < std::min(column, width); ++x) {
      const int rgb = color_to_rgb555(row[x]);
      // Unpacks the three 5-bit parts. A colour of (1, 1, 1) counts as near black, while (2, 0, 0)
      // does not.
      const int brightest = std::max({(rgb >> 10) & 31, (rgb >> 5) & 31, rgb & 31});
      if (brightest < kNearBlack) {
        column = x;
        break;
      }
    }
  }
  return column;
}

void draw_wrapped(const char* text, int x, int y, int width, int bottom, int color) {
  uint16_t starts[kWordWrapMaxStarts];
  // Starts at zero, so if the wrap call leaves it alone the loop below draws nothing.
  uint16_t count = 0;
  windowWordWrap(text, width, starts, &count);
  const int step = text_height() + 1;
  const size_t length = std::strlen(text);
  // Row i runs from starts[i] to starts[i + 1], so three starts give two rows. The unused marker
  // ends the list early.
  for (int i = 0; i + 1 < count && starts[i + 1] != kWordWrapUnused; ++i) {
    // A row that would cross the bottom ends the text, so a long description is cut at a whole
    // line and does not spill out of the card.
    if (y + text_height() > bottom) break;
    const size_t from = std::min<size_t>(starts[i], length);
    const size_t to = std::min<size_t>(starts[i + 1], length);
    // The offsets are held to the text's length, and the comparison keeps the unsigned subtraction
    // from wrapping round if two starts are out of order.
    std::string row(text + from, to > from ? to - from : 0);
    while (!row.empty() && (row.back() == '\n' || row.back() == '\r')) row.pop_back();
    draw_text_current(row.c_str(), x, y, kEditorWidth - x, color);
    y += step;
  }
}

// Turns a selected line into its card. Fixed lines look up their texts here, while folder rows and
// traits use the stored card, which is filled in when their panel is drawn; that panel must
// therefore be drawn before the card. A line with no card in the present mode draws nothing.
void show_line_card(int line) {
  char subtitle[256];
  if (line >= kLineFirstStat && line <= kLineLastStat) {
    CharEditShowCard(stat_image(line), stat_name(line), nullptr, stat_description(line));
  } else if (line == kLinePoints) {
    if (in_game()) {
      CharEditShowCard(7, stat_pc_name(kPcStatLevel), nullptr, stat_pc_description(kPcStatLevel));
    } else {
      CharEditShowCard(7, ce_text(120), nullptr, ce_text(121));
    }
  } else if (line == kLineExperience) {
    if (in_game()) {
      CharEditShowCard(8, stat_pc_name(kPcStatExperience), nullptr,
                       stat_pc_description(kPcStatExperience));
    }
  } else if (line == kLineNextLevel) {
    if (in_game()) CharEditShowCard(9, ce_text(122), nullptr, ce_text(123));
  } else if ((line >= kLineFirstFolderRow && line <= kLineLastFolderRow) ||
             (line >= kLineFirstTrait && line <= kLineLastTrait)) {
    const Card& c = st().stored_card;
    // With no title nothing has been stored yet, and the card stays empty.
    if (c.title != nullptr) CharEditShowCard(c.picture, c.title, c.subtitle, c.description);
  } else if (line == kLineHitPoints) {
    CharEditShowCard(stat_image(kStatMaxHitPoints), ce_text(kMsgHitPoints), nullptr,
                     stat_description(kStatMaxHitPoints));
  } else if (line >= kLineFirstCondition && line <= kLineLastCondition) {
    const int k = line - kLineFirstCondition;
    CharEditShowCard(kFirstConditionPicture + k, ce_text(kMsgFirstCondition + k), nullptr,
                     ce_text(kMsgFirstConditionText + k));
  } else if (line >= kLineFirstDerived && line <= kLineLastDerived) {
    const int k = line - kLineFirstDerived;
    CharEditShowCard(kDerivedPictures[k], stat_name(kDerivedStats[k]), nullptr,
                     stat_description(kDerivedStats[k]));
  } else if (line >= kLineFirstSkill && line <= kLineLastSkill) {
    const int skill = line - kLineFirstSkill;
    // The card gives the skill's base and the attributes it comes from; the skill list itself
    // shows skill_level.
    std::snprintf(subtitle, sizeof(subtitle), "%s %d%% %s", ce_text(kMsgSkillCardLabel),
                  skill_base(skill), safe(skill_attribute_text(skill)));
    CharEditShowCard(skill_image(skill), skill_name(skill), subtitle, skill_description(skill));
  } else if (line == kLineSkillCounter) {
    CharEditShowCard(27, ce_text(in_game() ? 130 : 144), nullptr, ce_text(in_game() ? 131 : 145));
  } else if (line == kLineSkillsHeading) {
    CharEditShowCard(27, ce_text(150), nullptr, ce_text(151));
  } else if (line == kLineTraitsHeading) {
    CharEditShowCard(kTraitsCardPicture, ce_text(kMsgTraitsCardTitle), nullptr,
                     ce_text(kMsgTraitsCardText));
  }
}

// Folders ------------------------------------------------------------------

// Takes the next row of the folder being filled: its visible row, or -1
// when the line is above the top (counted, not drawn) or past the last
// visible row (not counted).
int take_row() {
  FolderFill& f = panels.fill;
  // With top 3 and 9 visible rows, the first three lines are counted but return -1, the next nine
  // return rows 0 to 8, and the count then stays at 12. CharEditScrollFolder reads this count to
  // tell whether the folder was filled to its foot.
  if (f.count >= f.top + f.visible) return -1;
  const int index = f.count++;
  if (index < f.top) return -1;
  return index - f.top;
}

int row_y(int row) { return kFolderFirstRowY + row * panels.fill.row_height; }

void set_default_card(int picture, int title, int description) {
  CharEditFolderSetCard(picture, ce_text(title), nullptr, ce_text(description));
}

// The kills as the folder lists them.
std::vector<KillLine> kill_lines() {
  // Types with no kills are left out. The sort is stable, so types whose names compare equal stay
  // in the order of their numbers.
  std::vector<KillLine> lines;
  for (int type = 0; type < kKillTypeCount; ++type) {
    const int count = critter_kill_count(type);
    if (count > 0) lines.push_back({safe(critter_kill_type_name(type)), type, count});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const KillLine& a, const KillLine& b) {
    return CharEditCompareKills(a, b) < 0;
  });
  return lines;
}

}  // namespace

// Stats ----------------------------------------------------------------------

void CharEditDrawStat(int stat, int how, int old_value) {
  if (ce_window_buf() == nullptr || obj_dude == nullptr) return;
  // Stat number 7 stands for all the stats and redraws them without animation. Any other number
  // outside the table is ignored.
  if (stat == kStatAll) {
    for (int i = 0; i < kPrimaryStatCount; ++i) draw_stat_row(i, 0, 0);
  } else if (stat >= 0 && stat < kPrimaryStatCount) {
    draw_stat_row(stat, how, old_value);
  }
}

// Draws a two-digit number into any window, not just the editor's. With the animate flag, each
// digit that changed is blanked, shown, held for 123 ms and then replaced, units before tens: 41
// to 42 changes one digit, 9 to 10 changes both. The call does not return until the animation is
// over.
void CharEditDrawBigNum(int x, int y, int flags, int value, int old_value, int window) {
  const EditorArt* strip = art(kArtBigDigits);
  uint8_t* buf = win_get_buf(window);
  if (strip == nullptr || buf == nullptr) return;
  // Pitch and height come from the target window because it need not have the editor's size.
  const int pitch = win_width(window);
  const int height = win_height(window);
  const int half = (flags & kBigNumRed) != 0 ? strip->width / 2 : 0;
  value = big_value(value);
  const int tens = value / 10;
  const int units = value % 10;
  if ((flags & kBigNumAnimate) != 0) {
    // Brought into the same range as the new value so that digits are compared as drawn; going
    // from 120 to 99 shows no change.
    old_value = big_value(old_value);
    if (old_value % 10 != units) {
      draw_glyph(buf, pitch, height, *strip, half, kBlankGlyph, x + kDigitWidth, y);
      // Each stage has to be sent to the screen at once, otherwise the blank digit would never be
      // seen during the hold.
      show_digit(window, x + kDigitWidth, y);
      input_hold_ms(get_time(), kDigitBlankMs);
      draw_glyph(buf, pitch, height, *strip, half, units, x + kDigitWidth, y);
      show_digit(window, x + kDigitWidth, y);
    }
    if (old_value / 10 != tens) {
      draw_glyph(buf, pitch, height, *strip, half, kBlankGlyph, x, y);
      show_digit(window, x, y);
      input_hold_ms(get_time(), kDigitBlankMs);
      draw_glyph(buf, pitch, height, *strip, half, tens, x, y);
      show_digit(window, x, y);
    }
  }
  // Both digits are drawn in any case, which covers unchanged digits and calls without animation.
  // This writes to the buffer only, so the caller has to draw the window.
  draw_glyph(buf, pitch, height, *strip, half, tens, x, y);
  draw_glyph(buf, pitch, height, *strip, half, units, x + kDigitWidth, y);
}

// Health and derived panels ----------------------------------------------------

void CharEditDrawDerived() {
  Object* dude = obj_dude;
  if (ce_window_buf() == nullptr || dude == nullptr) return;
  // Both rectangles are cleared before any text, since every line in the two panels is drawn
  // again, whichever one changed.
  restore(kPanelX, kHealthY, kHealthW, kHealthH);
  restore(kPanelX, kDerivedY, kDerivedW, kDerivedH);
  const int old = text_get_font();
  text_set_font(kFontList);
  const int step = text_height() + kPanelRowGap;
  char value[64];

  int y = kHealthY;
  const int maximum = stat_get_value(dude, kStatMaxHitPoints);
  // A character still being created has taken no damage, so the maximum is shown as the current
  // value too.
  const int current = in_game() ? critter_get_hit_points(dude) : maximum;
  std::snprintf(value, sizeof(value), "%d/%d", current, maximum);
  int color = line_colour(kLineHitPoints);
  draw_text_current(ce_text(kMsgHitPoints), kPanelX, y, kHealthValueX - kPanelX, color);
  draw_text_current(value, kHealthValueX, y, kPanelX + kHealthW - kHealthValueX, color);

  const int results = dude->data.critter.combat.results;
  // The order has to match the condition messages, pictures and line numbers, which are all
  // reached by adding k to their first value.
  const bool present[kConditionCount] = {
      critter_get_poison(dude) >= 1,
      critter_get_radiation(dude) >= 1,
      (results & kCombatResultBlinded) != 0,
      (results & kCombatResultCrippledRightArm) != 0,
      (results & kCombatResultCrippledLeftArm) != 0,
      (results & kCombatResultCrippledRightLeg) != 0,
      (results & kCombatResultCrippledLeftLeg) != 0,
  };
  for (int k = 0; k < kConditionCount; ++k) {
    y += step;
    const bool selected = st().line == kLineFirstCondition + k;
    // Conditions the character does not have stay listed in a dim colour, and they can still be
    // selected, so there are four colours in all.
    Colour role = present[k] ? (selected ? Colour::kSelected : Colour::kNormal)
                             : (selected ? Colour::kSelectedDim : Colour::kDim);
    draw_text_current(ce_text(kMsgFirstCondition + k), kPanelX, y, kHealthW, ce_color(role));
  }

  y = kDerivedY;
  for (int k = 0; k < kDerivedCount; ++k) {
    const int stat = kDerivedStats[k];
    const bool selected = st().line == kLineFirstDerived + k;
    color = colour_for(selected, false);
    draw_text_current(ce_text(kDerivedLabels[k]), kPanelX, y, kDerivedValueX - kPanelX, color);
    // The doubled percent signs print one sign after the number; the other entries print the bare
    // number.
    std::snprintf(value, sizeof(value), kDerivedPercent[k] ? "%d%%" : "%d",
                  stat_get_value(dude, stat));
    int value_color = color;
    // A selected line keeps its selection colour, so the overload colour appears only while the
    // line is not selected. It applies to the value and not to the label.
    if (stat == kStatCarryWeight && !selected && critter_is_overloaded(dude)) {
      value_color = ce_color(Colour::kOverloaded);
    }
    draw_text_current(value, kDerivedValueX, y, kPanelX + kDerivedW - kDerivedValueX, value_color);
    y += step;
  }
  text_set_font(old);
}

// Skills ---------------------------------------------------------------------

void CharEditDrawSkills(int how) {
  // how 0 draws the panel and sets up its buttons afresh, 1 animates the counter in the game and 2
  // animates it in creation. Any other redraw shows the counter at once.
  Object* dude = obj_dude;
  if (ce_window_buf() == nullptr || dude == nullptr) return;
  // The rectangle also covers the counter, the slider and the plus and minus buttons, so all of
  // them have to be drawn again below.
  restore(kSkillsX, 0, kSkillsW, kSkillsH);
  const int heading =
      st().line == kLineSkillsHeading ? ce_color(Colour::kSelected) : ce_color(Colour::kLabelUp);
  ce_draw_text(ce_text(kMsgSkillsHeading), kSkillNameX, kSkillHeadingY, kFontHeading, heading);

  const int counter_color =
      st().line == kLineSkillCounter ? ce_color(Colour::kSelected) : ce_color(Colour::kLabelUp);
  int counter;
  bool animate;
  if (in_game()) {
    ce_draw_text(ce_text(kMsgSkillPoints), kPointsLabelX, kCounterLabelY, kFontHeading,
                 counter_color);
    counter = stat_pc_get(kPcStatUnspentSkillPoints);
    animate = how == 1;
  } else {
    ce_draw_text(ce_text(kMsgTagSkills), kTagLabelX, kCounterLabelY, kFontHeading, counter_color);
    counter = st().tags_left;
    animate = how == 2;
  }
  // On the first draw the old value equals the new one, so no digit flickers.
  const int old_counter = panels.last_counter < 0 ? counter : panels.last_counter;
  CharEditDrawBigNum(kCounterX, kCounterY, animate ? kBigNumAnimate : 0, counter, old_counter,
                     st().window);
  // Stored on every draw, animated or not, so that the next animation starts from the number now
  // on screen.
  panels.last_counter = counter;

  const int old = text_get_font();
  text_set_font(kFontList);
  const int step = text_height() + 1;
  char value[32];
  for (int skill = 0; skill < kSkillCount; ++skill) {
    const int y = kSkillFirstY + skill * step;
    // Tagged skills count as chosen, which gives them their own colour in both the selected and
    // the plain state.
    const int color = colour_for(st().line == kLineFirstSkill + skill, skill_is_tagged(skill) != 0);
    draw_text_current(safe(skill_name(skill)), kSkillNameX, y, kSkillValueX - kSkillNameX, color);
    std::snprintf(value, sizeof(value), "%d%%", skill_level(dude, skill));
    draw_text_current(value, kSkillValueX, y, kSliderX - kSkillValueX, color);
  }
  text_set_font(old);

  if (in_game()) {
    blit_art(kArtSlider, kSliderX, st().slider_y + kSliderDy, true);
    // Only how 0 makes new buttons; a redraw after a point is spent keeps the present ones and
    // their ids.
    if (how == 0) {
      CharEditAddSkillButtons();
    } else {
      // The list's rectangle took the buttons' pictures with it.
      redraw_button(panels.skill_plus, kArtPlusUp, kArtPlusDown);
      redraw_button(panels.skill_minus, kArtMinusUp, kArtMinusDown);
    }
  }
}

void CharEditAddSkillButtons() {
  // The old pair goes first, so the function can be called each time the slider moves to another
  // skill. If there is no window, both ids are left at -1.
  delete_button(&panels.skill_plus);
  delete_button(&panels.skill_minus);
  if (st().window == -1) return;
  const int y = st().slider_y;
  panels.skill_plus = register_button(kSkillButtonX, y + kPlusDy, kArtPlusUp, kArtPlusDown,
                                      kCodeSkillPlus, kCodeSkillPlusRelease);
  panels.skill_minus =
      register_button(kSkillButtonX, y + art_height(kArtMinusDown) + kMinusDy, kArtMinusUp,
                      kArtMinusDown, kCodeSkillMinus, kCodeSkillMinusRelease);
}

// Level lines ----------------------------------------------------------------

void CharEditDrawLevelInfo() {
  if (ce_window_buf() == nullptr) return;
  restore(kLevelX, kLevelY, kLevelW, kLevelH);
  const int old = text_get_font();
  text_set_font(kFontList);
  const int step = text_height() + 1;
  char text[128];
  // Large enough for any int: the longest result, 2147,483,647, takes 12 characters and the end
  // mark. The buffer is used again for the next-level amount after the first one has been printed.
  char amount[16];
  int y = kLevelY;
  std::snprintf(text, sizeof(text), "%s %d", ce_text(kMsgLevel), stat_pc_get(kPcStatLevel));
  draw_text_current(text, kLevelX, y, kLevelW, line_colour(kLinePoints));
  y += step;
  std::snprintf(text, sizeof(text), "%s %s", ce_text(kMsgExperience),
                CharEditFormatThousands(stat_pc_get(kPcStatExperience), amount));
  draw_text_current(text, kLevelX, y, kLevelW, line_colour(kLineExperience));
  y += step;
  // A negative result means there is no next level to show, and dashes take the place of the
  // number.
  const int next = stat_pc_next_level_exp();
  std::snprintf(text, sizeof(text), "%s %s",
                ce_text(next >= kLongAmount ? kMsgNextLevelLong : kMsgNextLevel),
                next < 0 ? "------" : CharEditFormatThousands(next, amount));
  draw_text_current(text, kLevelX, y, kLevelW, line_colour(kLineNextLevel));
  text_set_font(old);
}

// Traits ---------------------------------------------------------------------

void CharEditDrawTraits() {
  // In the game the folder panel uses this part of the window, so the traits are drawn only in
  // creation.
  if (in_game() || ce_window_buf() == nullptr) return;
  restore(kTraitsX, kTraitsY, kTraitsW, kTraitsH);
  const int old = text_get_font();
  text_set_font(kFontList);
  // With a text height of 10 the step is 13.56, which puts the rows at 353, 366 and 380. Cutting
  // the step itself to 13 would leave the eighth row several pixels too high.
  const double step = text_height() + kTraitRowExtra;
  double y = kTraitsY;
  for (int row = 0; row < kTraitsPerColumn; ++row) {
    for (int column = 0; column < 2; ++column) {
      // The first column holds traits 0 to 7 and the second 8 to 15, so row 2 of the second column
      // is trait 10.
      const int trait = row + column * kTraitsPerColumn;
      // An empty slot holds -1, which matches no trait number.
      const bool chosen = st().traits[0] == trait || st().traits[1] == trait;
      const int color = colour_for(st().line == kLineFirstTrait + trait, chosen);
      const int x = column == 0 ? kTraitsX : kTraitsSecondX;
      draw_text_current(safe(trait_name(trait)), x, int(y), kTraitsX + kTraitsW - x, color);
    }
    y += step;
  }
  text_set_font(old);
  const int line = st().line;
  if (line >= kLineFirstTrait && line <= kLineLastTrait) {
    const int trait = line - kLineFirstTrait;
    // Fills the stored card that show_line_card uses for trait lines, so after a new trait is
    // selected this function has to run before CharEditDrawCard.
    CharEditFolderSetCard(trait_image(trait), trait_name(trait), nullptr, trait_description(trait));
  }
}

// Button labels ----------------------------------------------------------------

char* CharEditCutName(const char* name, char* out) {
  // Copies the name one character at a time until it is wider than 100 pixels or 40 characters
  // long. The buffer needs 41 bytes, and the widths are measured in the current font, so the font
  // used for the label must be set before the call.
  name = safe(name);
  int n = 0;
  int last_space = -1;
  bool cut = false;
  out[0] = '\0';
  while (name[n] != '\0') {
    if (n >= kNameCutChars) {
      cut = true;
      break;
    }
    out[n] = name[n];
    out[n + 1] = '\0';
    if (text_width(out) > kNameCutWidth) {
      // Takes back the character that made the text too wide. n is not advanced, so name[n] is the
      // first character left out, which the test after the loop depends on.
      out[n] = '\0';
      cut = true;
      break;
    }
    if (name[n] == ' ') last_space = n;
    ++n;
  }
  // A cut inside a word drops the partial word when a space came before it.
  if (cut && name[n] != ' ' && last_space >= 0) {
    // "Alpha Bravo" cut after "Alpha Bra" becomes "Alpha". If the first character left out is
    // itself a space, the last word is whole and stays.
    out[last_space] = '\0';
  }
  return out;
}

void CharEditDrawNameButton() {
  char name[kNameCutChars + 1];
  const int old = text_get_font();
  // The name is measured in the heading font because paint_button_label draws it in that font.
  text_set_font(kFontHeading);
  CharEditCutName(critter_name(obj_dude), name);
  text_set_font(old);
  paint_button_label(kArtNameUp, kArtNameDown, name, kNameLabelDx);
  show_button(kArtNameUp, kNameButtonX);
}

void CharEditDrawAgeButton() {
  char text[128];
  std::snprintf(text, sizeof(text), "%s %d", ce_text(kMsgAge), stat_get_value(obj_dude, kStatAge));
  paint_button_label(kArtAgeUp, kArtAgeDown, text, kAgeLabelDx);
  // The buttons stand side by side, so the age button starts where the name button ends, and the
  // sex button adds the width of the age button in turn.
  show_button(kArtAgeUp, kNameButtonX + art_width(kArtNameDown));
}

void CharEditDrawSexButton() {
  // Holding the value to 0 or 1 keeps the message at 107 or 108.
  const int gender = std::clamp(stat_get_value(obj_dude, kStatGender), 0, 1);
  paint_button_label(kArtSexUp, kArtSexDown, ce_text(kMsgFirstSex + gender), 0);
  show_button(kArtSexUp, kNameButtonX + art_width(kArtNameDown) + art_width(kArtAgeDown));
}

// The info card ------------------------------------------------------------------

void CharEditDrawCard() {
  const int line = st().line;
  // For a line outside this range the card already on screen is left as it is.
  if (line < kLineFirstStat || line > kLineLastTrait || ce_window_buf() == nullptr) return;
  // CharEditShowCard draws without clearing, so the old card has to be removed here first.
  restore(kCardX, kCardY, kCardW, kCardH);
  show_line_card(line);
}

// True when the card would differ from the last one in picture or title. The first card is silent,
// because card_shown is still false then.
bool CharEditCardSounds(int picture, const char* title) {
  const EditorState& s = st();
  return s.card_shown &&
         (picture != s.last_card_picture || std::strcmp(safe(title), s.last_card_title) != 0);
}

// Draws the card's picture, title, optional subtitle, rule and wrapped description, and records it
// as the last card shown. Without a window or a picture it returns -1 before drawing or recording
// anything.
int CharEditShowCard(int picture, const char* title, const char* subtitle,
                     const char* description) {
  uint8_t* buf = ce_window_buf();
  if (buf == nullptr) return -1;
  CacheEntry* handle = nullptr;
  int width = 0;
  int height = 0;
  const uint8_t* pixels =
      art_lock_frame_data_size(art_id(kArtSkilldex, picture, 0, 0, 0), &handle, &width, &height);
  if (pixels == nullptr) return -1;
  blit_clipped(pixels, width, height, width, buf, kEditorWidth, kEditorHeight, kCardPictureX,
               kCardPictureY, buf_to_buf);
  // The pixels belong to the cache entry, so they have to be examined before the unlock on the
  // next line.
  const int column = near_black_column(pixels, width, height);
  art_unlock(handle);

  title = safe(title);
  const int black = ce_color(Colour::kCard);
  const int old = text_get_font();
  text_set_font(kFontTitle);
  const int title_height = text_height();
  const int title_width = text_width(title);
  draw_text_current(title, kCardTitleX, kCardTitleY, kCardRuleEnd - kCardTitleX, black);
  if (subtitle != nullptr) {
    text_set_font(kFontList);
    // Sets the smaller subtitle near the foot of the title. With a title height of 20 and a list
    // font height of 10 it stands at 272 + 20 - 4 - 10 = 278. text_height is read after the change
    // of font, which is why the title's height was saved earlier.
    const int y = kCardTitleY + title_height - kCardSubtitleRaise - text_height();
    const int x = kCardSubtitleDx + title_width;
    draw_text_current(subtitle, x, std::max(y, 0), kCardRuleEnd - x, black);
  }
  const int rule_y = kCardTitleY + title_height;
  hline(kCardTitleX, kCardRuleEnd, rule_y, black);
  hline(kCardTitleX, kCardRuleEnd, rule_y + 1, black);

  text_set_font(kFontList);
  // The text begins 136 pixels left of the picture and may run into it as far as its dark part,
  // less 8 pixels. For a column of 60 the width is 188, so the text ends at x 536 while the dark
  // part begins at 544. For columns below 8 the text stops at the picture's left edge.
  const int wrap = column < kCardNarrowColumn ? kCardNarrowWidth : column + kCardColumnWidth;
  draw_wrapped(safe(description), kCardTitleX, kCardTextY, wrap, kCardY + kCardH, black);
  text_set_font(old);

  EditorState& s = st();
  // Has to come before the lines that record this card, or the new card would be compared with
  // itself and never sound.
  if (CharEditCardSounds(picture, title)) gsound_play_sfx_file(kCardSound);
  s.last_card_picture = picture;
  std::snprintf(s.last_card_title, sizeof(s.last_card_title), "%s", title);
  s.card_shown = true;
  return 0;
}

// Folders ------------------------------------------------------------------------

void CharEditDrawFolder() {
  if (!in_game()) return;
  restore(kFolderX, kFolderY, kFolderW, kFolderH);
  const int folder = st().folder;
  int tabs;
  switch (folder) {
    case kFolderPerks:
      tabs = kArtTabsPerks;
      break;
    case kFolderKarma:
      tabs = kArtTabsKarma;
      break;
    case kFolderKills:
      tabs = kArtTabsKills;
      break;
    default:
      // The folder's area has been cleared by now, so an unknown folder leaves it blank.
      debug_printf("\n ** Unknown folder type! **\n");
      return;
  }
  blit_art(tabs, kTabsX, kTabsY, false);
  // Filling the list also sets the stored card for the selected row, so a caller that wants the
  // card redrawn does it after this function.
  switch (folder) {
    case kFolderPerks:
      CharEditListPerks();
      break;
    case kFolderKarma:
      CharEditListKarma();
      break;
    default:
      CharEditListKills();
      break;
  }
}

// Has to run before any heading or line is added, since it resets the count that take_row
// advances. It takes the top and the selection from the editor's state once, and both hold for the
// whole pass.
void CharEditFolderBegin() {
  FolderFill& f = panels.fill;
  f.count = 0;
  f.y = kFolderFirstRowY;
  f.visible = kFolderVisibleRows;
  f.row_height = font_height(kFontList) + 1;
  const int line = st().line;
  f.selected =
      line >= kLineFirstFolderRow && line <= kLineLastFolderRow ? line - kLineFirstFolderRow : -1;
  const int folder = st().folder;
  // A folder number outside the table starts at the top instead of reading past the array.
  f.top = folder >= 0 && folder < kFolderCount ? st().folder_top[folder] : 0;
}

int CharEditFolderHeading(const char* text) {
  const int row = take_row();
  // A heading outside the visible rows reports itself as not selected, so its card is not set. The
  // line functions below do the same.
  if (row < 0) return 0;
  const int y = row_y(row);
  panels.fill.y = y + panels.fill.row_height;
  const int color = ce_color(Colour::kNormal);
  const int rule_y = y + panels.fill.row_height / 2;
  const int old = text_get_font();
  text_set_font(kFontList);
  if (text != nullptr && text[0] != '\0') {
    const int width = std::min(text_width(text), kFolderW);
    const int gap = 2 * text_spacing();
    // A text 80 wide starts at x 134, with a rule from 34 up to the gap before it and another from
    // the gap after 214 to 314. An empty or null text gives a single rule across the whole width.
    const int x = kFolderX + (kFolderW - width) / 2;
    hline(kFolderX, x - gap, rule_y, color);
    hline(x + width + gap, kFolderRight, rule_y, color);
    draw_text_current(text, x, y, width, color);
  } else {
    hline(kFolderX, kFolderRight, rule_y, color);
  }
  text_set_font(old);
  // A heading takes up a row and can be selected like any other line; the caller then sets the
  // card that goes with it.
  return row == panels.fill.selected ? 1 : 0;
}

int CharEditFolderLine(const char* text) {
  const int row = take_row();
  if (row < 0) return 0;
  const int y = row_y(row);
  panels.fill.y = y + panels.fill.row_height;
  const bool selected = row == panels.fill.selected;
  const int old = text_get_font();
  text_set_font(kFontList);
  draw_text_current(safe(text), kFolderX, y, kFolderW, colour_for(selected, false));
  text_set_font(old);
  // The result tells the caller to store this entry's card, so the card is chosen while the list
  // is being drawn.
  return selected ? 1 : 0;
}

int CharEditFolderCountLine(const char* text, int count) {
  const int row = take_row();
  if (row < 0) return 0;
  const int y = row_y(row);
  panels.fill.y = y + panels.fill.row_height;
  const bool selected = row == panels.fill.selected;
  const int color = colour_for(selected, false);
  text = safe(text);
  char number[16];
  std::snprintf(number, sizeof(number), "%d", count);
  const int old = text_get_font();
  text_set_font(kFontList);
  // The number is placed first, flush with the right edge, and the name gets what is left. The
  // rule fills the space between them and disappears when the name reaches the number.
  const int number_x = kFolderRight - text_width(number);
  const int text_w = std::min(text_width(text), number_x - kFolderX);
  draw_text_current(text, kFolderX, y, number_x - kFolderX, color);
  draw_text_current(number, number_x, y, kFolderRight - number_x, color);
  hline(kFolderX + text_w + text_spacing(), number_x - text_spacing(),
        y + panels.fill.row_height / 2, color);
  text_set_font(old);
  return selected ? 1 : 0;
}

void CharEditFolderSetCard(int picture, const char* title, const char* subtitle,
                           const char* description) {
  // The texts are copied because callers may pass a buffer of their own, as CharEditListKills does
  // with its title, and the card is drawn later.
  panels.card_title = safe(title);
  panels.card_has_subtitle = subtitle != nullptr;
  panels.card_subtitle = safe(subtitle);
  panels.card_description = safe(description);
  Card& c = st().stored_card;
  c.picture = picture;
  // The pointers are taken after the copies, since assigning to a string may move its storage.
  // Storing a new card makes the earlier pointers invalid.
  c.title = panels.card_title.c_str();
  c.subtitle = panels.card_has_subtitle ? panels.card_subtitle.c_str() : nullptr;
  c.description = panels.card_description.c_str();
}

void CharEditListPerks() {
  // The default card is stored first and stays in place if no selected line replaces it during the
  // pass.
  set_default_card(kPerksPicture, kMsgPerksDefaultTitle, kMsgPerksDefaultText);
  CharEditFolderBegin();
  const int* traits = st().traits;
  if (traits[0] != -1) {
    if (CharEditFolderHeading(ce_text(kMsgTraitsHeading)) != 0) {
      set_default_card(kTraitsCardPicture, kMsgTraitsCardTitle, kMsgTraitsCardText);
    }
    for (int slot = 0; slot < kTraitSlots; ++slot) {
      const int trait = traits[slot];
      if (trait == -1) continue;
      if (CharEditFolderLine(trait_name(trait)) != 0) {
        CharEditFolderSetCard(trait_image(trait), trait_name(trait), nullptr,
                              trait_description(trait));
      }
    }
  }
  bool any = false;
  // Looks ahead for a perk so that the perks heading is not drawn over an empty list. The search
  // stops at the first one found.
  for (int perk = 0; perk < kPerkTotal && !any; ++perk) any = perk_level(obj_dude, perk) > 0;
  if (!any) return;
  CharEditFolderHeading(ce_text(kMsgPerksHeading));
  char text[256];
  for (int perk = 0; perk < kPerkTotal; ++perk) {
    const int rank = perk_level(obj_dude, perk);
    if (rank <= 0) continue;
    // The rank is printed from 2 upwards; a perk taken once shows just its name.
    if (rank >= 2) {
      std::snprintf(text, sizeof(text), "%s (%d)", safe(perk_name(perk)), rank);
    } else {
      std::snprintf(text, sizeof(text), "%s", safe(perk_name(perk)));
    }
    if (CharEditFolderLine(text) != 0) {
      CharEditFolderSetCard(perk_image(perk), perk_name(perk), nullptr, perk_description(perk));
    }
  }
}

int CharEditCompareKills(const KillLine& a, const KillLine& b) {
  // Bytes are read as unsigned because tolower is not defined for negative values. Letters in the
  // ASCII range compare without regard to case, and bytes from 128 up compare as they are.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(safe(a.name));
  const unsigned char* q = reinterpret_cast<const unsigned char*>(safe(b.name));
  for (;; ++p, ++q) {
    const int x = *p < 128 ? std::tolower(*p) : *p;
    const int y = *q < 128 ? std::tolower(*q) : *q;
    // Ends at the first difference or when both names end together. "Ant" and "ant" give 0, while
    // "Rat" against "Rats" gives a negative result, so the shorter name comes first.
    if (x != y || x == 0) return x - y;
  }
}

void CharEditListKills() {
  set_default_card(kKillsPicture, kMsgKillsTitle, kMsgKillsDefaultText);
  CharEditFolderBegin();
  char title[256];
  for (const KillLine& line : kill_lines()) {
    if (CharEditFolderCountLine(line.name, line.count) != 0) {
      std::snprintf(title, sizeof(title), "%s %s", line.name, ce_text(kMsgKillsTitle));
      CharEditFolderSetCard(kKillsPicture, title, nullptr,
                            critter_kill_type_description(line.type));
    }
  }
}

// The count from the last filling pass, which includes lines scrolled off the top but stops at the
// last visible row; it is not the full length of a longer list.
int CharEditFolderLineCount() { return panels.fill.count; }

void CharEditFolderTabClick() {
  gsound_play_sfx_file(kTabSound);
  int x = 0;
  int y = 0;
  mouse_get_position(&x, &y);
  Rect rect;
  // Turns the screen position into one inside the window, as the tab limits are window columns.
  if (win_get_rect(st().window, &rect) == 0) x -= rect.ulx;
  EditorState& s = st();
  // Columns up to 110 open the perks, 111 to 207 the karma and 208 onwards the kills.
  if (x <= kTabPerksRight) {
    s.folder = kFolderPerks;
    s.line = kTabLinePerks;
  } else if (x < kTabKarmaRight) {
    s.folder = kFolderKarma;
    s.line = kTabLineKarma;
  } else {
    s.folder = kFolderKills;
    s.line = kTabLineKills;
  }
  // The folder comes before the card because drawing it stores the card of the selected row.
  CharEditDrawFolder();
  CharEditDrawCard();
  win_draw(s.window);
}

void CharEditScrollFolder(int direction) {
  EditorState& s = st();
  if (s.folder < 0 || s.folder >= kFolderCount) return;
  // Each folder keeps its own top, so going back to a folder finds it where it was left.
  int& top = s.folder_top[s.folder];
  const bool row_selected = s.line >= kLineFirstFolderRow && s.line <= kLineLastFolderRow;
  if (direction < 0) {
    if (top <= 0) return;
    --top;
    // The selection stays on its entry, one row further down.
    if (row_selected && s.line < kLineLastFolderRow) ++s.line;
  } else {
    // The last fill stops counting at top plus the visible rows, so a lower count means the list
    // ended before the foot of the panel and there is nothing further to scroll to.
    if (panels.fill.count < top + kFolderVisibleRows) return;
    ++top;
    // With top 3 and row 2 selected the entry is number 5; after the scroll, top 4 and row 1 still
    // give 5. A selection already on the first row stays there and so passes to the next entry.
    if (row_selected && s.line > kLineFirstFolderRow) --s.line;
  }
  CharEditDrawFolder();
  // Other selections do not depend on the folder's position, so their card is left alone.
  if (row_selected) CharEditDrawCard();
  win_draw(s.window);
}

int CharEditAddFolderScroll() {
  EditorState& s = st();
  // New scroll buttons go with folders shown from their beginning.
  for (int& top : s.folder_top) top = 0;
  delete_button(&panels.scroll_up);
  delete_button(&panels.scroll_down);
  panels.scroll_up =
      register_button(kScrollX, kScrollUpY, kArtScrollUpUp, kArtScrollUpDown, kCodeFolderUp, -1);
  if (panels.scroll_up == -1) return -1;
  // Placed directly under the up button: that one starts at 364, and this one at 365 plus its
  // height, which leaves one pixel between them.
  panels.scroll_down = register_button(kScrollX, kScrollDownY + art_height(kArtScrollUpDown),
                                       kArtScrollDownUp, kArtScrollDownDown, kCodeFolderDown, -1);
  if (panels.scroll_down == -1) {
    // The two buttons exist together or not at all, so a failure leaves nothing behind for the
    // caller to remove.
    delete_button(&panels.scroll_up);
    return -1;
  }
  return 0;
}

void CharEditRemoveFolderScroll() {
  delete_button(&panels.scroll_up);
  delete_button(&panels.scroll_down);
}

void CharEditPaintFolderTabs() {
  const int tabs[kFolderCount] = {kArtTabsPerks, kArtTabsKarma, kArtTabsKills};
  const int old = text_get_font();
  text_set_font(kFontHeading);
  // There is one picture for each tab in front, and each carries all three labels. The front label
  // sits one row higher and has its own colour. CharEditDrawFolder then only has to pick the
  // picture for the open folder.
  for (int front = 0; front < kFolderCount; ++front) {
    uint8_t* pixels = fresh_copy(tabs[front]);
    if (pixels == nullptr) continue;
    const EditorArt& a = st().art[tabs[front]];
    for (int tab = 0; tab < kFolderCount; ++tab) {
      const char* text = ce_text(kMsgFirstTab + tab);
      // A label 40 wide on the first tab starts at 61 - 20 = 41.
      const int x = kTabLabelX[tab] - text_width(text) / 2;
      const bool is_front = tab == front;
      text_into(pixels, a.width, a.height, text, std::max(x, 0),
                is_front ? kFrontTabRow : kBackTabRow, a.width - std::max(x, 0),
                ce_color(is_front ? Colour::kLabelUp : Colour::kLabelDown));
    }
  }
  text_set_font(old);
}

void CharEditDeletePanelButtons() {
  CharEditRemoveFolderScroll();
  delete_button(&panels.skill_plus);
  delete_button(&panels.skill_minus);
  // A later skills panel then starts without a remembered number and does not animate from the old
  // one.
  panels.last_counter = -1;
}

// Writes the number with commas, or an empty text for a negative one. 1234567 gives "1," from the
// millions and then 2, 3, 4, a comma, 5, 6 and 7. The millions are not grouped further, so the
// largest int takes 13 bytes with its end mark.
char* CharEditFormatThousands(int number, char* buffer) {
  if (number < 0) {
    buffer[0] = '\0';
    return buffer;
  }
  constexpr int kPowers[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
  const int millions = number / kPowers[0];
  int rest = number % kPowers[0];
  char* out = buffer;
  if (millions > 0) out += std::snprintf(out, 16, "%d,", millions);
  bool started = millions > 0;
  for (int i = 1; i < 7; ++i) {
    const int digit = rest / kPowers[i];
    rest %= kPowers[i];
    // Zeros are skipped until a digit has been written, so 50 has none in front and 1005 keeps the
    // two inside it. The last place is written in any case, which makes 0 come out as "0".
    if (digit != 0 || started || i == 6) {
      *out++ = char('0' + digit);
      started = true;
      // Index 3 is the thousands digit. The comma is added only if that digit was written, so 999
      // gets none.
      if (i == 3) *out++ = ',';
    }
  }
  *out = '\0';
  return buffer;
}

// For callers that do not set a font themselves: the font is changed for this one text and then
// put back, and the text may run to the window's right edge.
void ce_draw_text(const char* text, int x, int y, int font, int color) {
  const int old = text_get_font();
  text_set_font(font);
  draw_text_current(safe(text), x, y, kEditorWidth - x, color);
  text_set_font(old);
}

}  // namespace charedit_detail
