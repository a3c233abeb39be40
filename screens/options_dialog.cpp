// The preferences dialog: nineteen rows of swinging knobs, switches and
// sliders over one full-screen picture, the speed-up checkbox, and Default,
// Done and Cancel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/game_input.h"
#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "screens/options_internal.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/text_object.h"

using options_detail::text;

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kWindowFlags = kWinDontRaise | kWinModal;

constexpr int kRowCount = 19;
// A row's number decides its kind, its button code (505 plus the row) and its place in kRows and
// in the heading and strip tables. Moving a row or adding one means changing these bounds and each
// of those tables together.
constexpr int kKnobRows = 5;      // rows 0-4
constexpr int kFirstSwitch = 5;   // rows 5-10
constexpr int kFirstSlider = 11;  // rows 11-18
constexpr int kRowTextDelay = 12;
constexpr int kRowMasterVolume = 13;
constexpr int kRowMusicVolume = 14;
constexpr int kRowSfxVolume = 15;
constexpr int kRowSpeechVolume = 16;
constexpr int kRowBrightness = 17;
constexpr int kRowMouse = 18;
constexpr int kRowCombatMessages = 5;

// Button codes.
constexpr int kCodeFirstRow = 505;
// The code right after the last row's: 505 + 19 = 524. The main loop sends 505 to 524 to
// preferences_handle_row, so the other button codes have to stay outside that range.
constexpr int kCodeSpeedup = 524;
// Sent by a slider's button for everything but the press. No branch of the main loop matches it,
// so it does nothing there.
constexpr int kCodeSliderRelease = 526;
constexpr int kCodeDefault = 527;
constexpr int kCodeDone = 504;
constexpr int kCodeCancel = 528;
// Control characters as the keyboard delivers them: Q is the 17th letter and X the 24th.
constexpr int kCtrlQ = 17;
constexpr int kCtrlX = 24;

enum Direction { kUp = 0, kDown = 1 };

enum RowKind { kKnob, kSwitch, kSlider };

// One row as the dialog lays it out; the value is read and written by row
// (the three double rows by their number).
struct PreferenceRow {
  // For a knob this is also the number of values, 0 to label_count - 1; for a slider it selects
  // the label layout in draw_slider_labels.
  int label_count;
  int x;
  int y;
  // Message numbers, in the order of the values for a knob. Slots from label_count on hold 0 and
  // are not read.
  int labels[4];
  const char* key;
  // The range is read for slider rows; knobs and switches leave it at 0, 0.
  double min;
  double max;
  // Null for the three rows whose preference is a double. row_value and set_row_value must catch
  // those rows by number before they reach the member pointer, and drag_slider takes a non-null
  // pointer as the sign to cut the value to a whole number.
  int Preferences::*value;
};

// clang-format off
const PreferenceRow kRows[kRowCount] = {
    {3, 76, 71,   {203, 204, 205, 0},   "game_difficulty",   0, 0, &Preferences::game_difficulty},
    {3, 76, 149,  {206, 204, 208, 0},   "combat_difficulty", 0, 0, &Preferences::combat_difficulty},
    {4, 76, 226,  {214, 215, 204, 216}, "violence_level",    0, 0, &Preferences::violence_level},
    {3, 76, 309,  {202, 201, 213, 0},   "target_highlight",  0, 0, &Preferences::target_highlight},
    {2, 76, 387,  {202, 201, 0, 0},     "combat_looks",      0, 0, &Preferences::combat_looks},
    {2, 299, 74,  {211, 212, 0, 0},     "combat_messages",   0, 0, &Preferences::combat_messages},
    {2, 299, 141, {202, 201, 0, 0},     "combat_taunts",     0, 0, &Preferences::combat_taunts},
    {2, 299, 207, {202, 201, 0, 0},     "language_filter",   0, 0, &Preferences::language_filter},
    {2, 299, 271, {209, 219, 0, 0},     "running",           0, 0, &Preferences::running},
    {2, 299, 338, {202, 201, 0, 0},     "subtitles",         0, 0, &Preferences::subtitles},
    {2, 299, 404, {202, 201, 0, 0},     "item_highlight",    0, 0, &Preferences::item_highlight},
    {2, 374, 50,  {207, 210, 0, 0},     "combat_speed",      0, 50, &Preferences::combat_speed},
    {3, 374, 125, {217, 209, 218, 0},   "text_base_delay",   1.0, 6.0, nullptr},
    {4, 374, 196, {202, 221, 209, 222}, "master_volume",     0, 32767, &Preferences::master_volume},
    {4, 374, 247, {202, 221, 209, 222}, "music_volume",      0, 32767, &Preferences::music_volume},
    {4, 374, 298, {202, 221, 209, 222}, "sndfx_volume",      0, 32767, &Preferences::sndfx_volume},
    {4, 374, 349, {202, 221, 209, 222}, "speech_volume",     0, 32767, &Preferences::speech_volume},
    {2, 374, 400, {207, 223, 0, 0},     "brightness",        kBrightnessMin, kBrightnessMax, nullptr},
    {2, 374, 451, {207, 218, 0, 0},     "mouse_sensitivity", 1.0, 2.5, nullptr},
};
// clang-format on

// Layout.
constexpr int kKnobHeadingY[kKnobRows] = {48, 125, 203, 286, 363};
constexpr int kSwitchHeadingY[6] = {49, 116, 181, 247, 313, 380};
constexpr int kSliderHeadingY[8] = {19, 94, 165, 216, 268, 319, 369, 420};
// Offsets from the row's x and y, by label. The first label ends at its offset, the second is
// centred on it, the third and fourth start there.
constexpr int kKnobLabelX[4] = {2, 25, 46, 46};
constexpr int kKnobLabelY[4] = {10, -4, 10, 31};
constexpr int kSwitchLabelX[2] = {4, 21};
// Tops of the background strips put back before a row is redrawn. A strip has to cover the row's
// labels as well as its knob, or old pixels stay under the new ones.
constexpr int kKnobStripY[kKnobRows] = {66, 143, 222, 304, 382};
constexpr int kSwitchStripY[6] = {66, 133, 200, 264, 331, 397};
constexpr int kKnobHeadingX = 99;
constexpr int kSwitchHeadingX = 206;
constexpr int kSliderHeadingX = 384;
constexpr int kKnobStripX = 23, kKnobStripWidth = 160, kKnobStripHeight = 54;
constexpr int kSwitchStripX = 251, kSwitchStripWidth = 113, kSwitchStripHeight = 34;
constexpr int kSliderLeft = 384;          // the knob's leftmost place
constexpr int kSliderRight = 603;         // and its rightmost
constexpr int kSliderSpan = 219;          // kSliderRight - kSliderLeft
constexpr double kTextDelayScale = 43.8;  // kSliderSpan / (6.0 - 1.0)
constexpr int kSliderStripWidth = 240, kSliderStripHeight = 24;
constexpr int kSliderLabelEnd = 624;
constexpr int kSliderThreeMiddle = 502;
constexpr int kSliderFourSecond = 436, kSliderFourThirdEnd = 560;
constexpr int kKnobWidth = 46, kKnobHeight = 47, kKnobPictures = 4;
constexpr int kSwitchWidth = 22, kSwitchHeight = 25;
// Measured from the centre of the picture, which press_knob takes as 23, 21 inside the knob and
// press_switch as 11, 12 inside the switch.
constexpr int kKnobHitRadius = 16;
constexpr int kSwitchHitRadius = 10;
constexpr int kTitleFont = 104, kHeadingFont = 103, kLabelFont = 101;
constexpr int kTitleX = 74, kTitleY = 10;
constexpr int kDefaultLabelX = 43, kDoneLabelX = 169, kCancelLabelX = 283, kButtonLabelY = 449;
constexpr int kSpeedupLabelX = 405, kSpeedupLabelY = 72;
constexpr int kSpeedupX = 383, kSpeedupY = 68;
constexpr int kDefaultX = 23, kDoneX = 148, kCancelX = 263, kPushButtonY = 450;

// Messages.
constexpr int kMsgDone = 4;
constexpr int kMsgTitle = 100;
constexpr int kMsgFirstKnobHeading = 101;
constexpr int kMsgFirstSwitchHeading = 106;
constexpr int kMsgFirstSliderHeading = 112;
constexpr int kMsgDefault = 120;
constexpr int kMsgCancel = 121;
constexpr int kMsgSpeedup = 122;

// Sounds.
constexpr char kClickSound[] = "ib1p1xx1";
constexpr char kSliderLetGo[] = "ib1lu1x1";
constexpr char kKnobTurn[] = "ib3p1xx1";
constexpr char kKnobLetGo[] = "ib3lu1x1";
constexpr char kSwitchFlip[] = "ib2p1xx1";
constexpr char kSwitchLetGo[] = "ib2lu1x1";
constexpr char kSfxSample[] = "butin1";
constexpr char kSpeechSample[] = "narrator\\options";
// Counted in passes of the drag loop. With passes of 35 ms the effects sample comes about every
// 280 ms and the speech sample about every 1.4 seconds; pass 0 plays at once.
constexpr int kSfxSampleEvery = 8;
constexpr int kSpeechSampleEvery = 41;
constexpr uint32_t kClickGapMs = 70;
constexpr uint32_t kDragPassMs = 35;

// Arts, in the order they are locked.
enum DialogArt {
  kArtBackground,
  kArtSliderKnob,
  // A stack of four frames, each 47 lines high, with the knob's value as the frame number.
  kArtKnobs,
  // Two frames, each 25 lines high: 0 points to the left label, 1 to the right one.
  kArtSwitches,
  kArtCheckDown,
  kArtCheckUp,
  kArtUnused,
  kArtSliderDragged,
  kArtButtonUp,
  kArtButtonDown,
  kArtCount
};
// Matched to DialogArt by position, so a new art needs its entry at the same place in both lists.
constexpr int kArtNumbers[kArtCount] = {240, 241, 242, 243, 244, 245, 246, 247, 8, 9};

// One locked art. A null handle means there is nothing to unlock, which lets unlock_art run after
// a set-up that stopped halfway.
struct DialogPicture {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

struct Dialog {
  // -1 also means that the dialog is closed; the functions that can be called from outside test it
  // before they draw.
  int window = -1;
  int old_font = 0;
  bool texts = false;
  // Tells preferences_dialog_exit to write the configuration and apply the values. It is set by a
  // handled row or speed-up press and by a full redraw, even when the value ends up as it was.
  bool changed = false;
  int speedup_button = -1;
  DialogPicture art[kArtCount];
};

Dialog dialog;
// Run-time fields of the rows: a knob's direction and the hot area its
// labels span.
int direction[kRowCount];
// Filled by preferences_update_row from the measured label widths, for knobs and switches. The
// buttons are sized from these, so the rows must be drawn before the buttons are registered.
int hot_left[kRowCount];
int hot_right[kRowCount];

RowKind kind_of(int row) {
  if (row < kKnobRows) return kKnob;
  if (row < kFirstSlider) return kSwitch;
  return kSlider;
}

bool is_volume(int row) { return row >= kRowMasterVolume && row <= kRowSpeechVolume; }

// Gives each row's value as a double, so the slider arithmetic is the same for whole-number and
// fractional preferences.
double row_value(int row) {
  switch (row) {
    case kRowTextDelay:
      return preferences.text_base_delay;
    case kRowBrightness:
      return preferences.brightness;
    case kRowMouse:
      return preferences.mouse_sensitivity;
    default:
      return preferences.*kRows[row].value;
  }
}

// Writes straight into the live preferences. For an int row the fraction is dropped; nothing is
// clamped here, so the caller brings the value into range first.
void set_row_value(int row, double value) {
  switch (row) {
    case kRowTextDelay:
      preferences.text_base_delay = value;
      break;
    case kRowBrightness:
      preferences.brightness = value;
      break;
    case kRowMouse:
      preferences.mouse_sensitivity = value;
      break;
    default:
      preferences.*kRows[row].value = int(value);
      break;
  }
}

uint8_t* buffer() { return win_get_buf(dialog.window); }

// Text into the window, dropped where it would leave it.
void draw_text(int x, int y, const char* line, int color) {
  if (line == nullptr || x < 0 || y < 0 || x >= kScreenWidth || y + text_height() > kScreenHeight) {
    return;
  }
  text_to_buf(buffer() + y * kScreenWidth + x, line, kScreenWidth - x, kScreenWidth, color);
}

// A part of the background picture copied back into the window.
void restore(int x, int y, int width, int height) {
  const DialogPicture& back = dialog.art[kArtBackground];
  if (x < 0 || y < 0) return;
  if (x + width > back.width) width = back.width - x;
  if (y + height > back.height) height = back.height - y;
  if (x + width > kScreenWidth) width = kScreenWidth - x;
  if (y + height > kScreenHeight) height = kScreenHeight - y;
  if (width <= 0 || height <= 0) return;
  buf_to_buf(back.pixels + y * back.width + x, width, height, back.width,
             buffer() + y * kScreenWidth + x, kScreenWidth);
}

// A picture (or the frame of a stack) drawn with its index 0 left out,
// dropped where it would leave the window.
void draw_picture(const uint8_t* pixels, int width, int height, int pitch, int x, int y) {
  if (pixels == nullptr || x < 0 || y < 0 || x + width > kScreenWidth ||
      y + height > kScreenHeight) {
    return;
  }
  trans_buf_to_buf(pixels, width, height, pitch, buffer() + y * kScreenWidth + x, kScreenWidth);
}

}  // namespace

// Scales the value over the 219 pixels of travel and drops the fraction. A master volume of 16384
// gives 16384 * 219 / 32767 = 109.5, so 493; a text delay of 6.0 gives 384 and 1.0 gives 603. A
// row that is not a slider gives -1.
int preferences_slider_position(int row) {
  if (row < kFirstSlider || row >= kRowCount) return -1;
  const PreferenceRow& r = kRows[row];
  double value = row_value(row);
  // Must come before the range tests: comparisons with NaN are false, so it would pass through
  // both and reach the conversion to int, which is undefined for it.
  if (std::isnan(value)) value = r.min;
  if (value < r.min) value = r.min;
  if (value > r.max) value = r.max;
  double position = row == kRowTextDelay
                        ? (6.0 - value) * kTextDelayScale + kSliderLeft
                        : (value - r.min) * (kSliderSpan / (r.max - r.min)) + kSliderLeft;
  return int(position);
}

namespace {

// What a slider's value does to the game at once.
void apply_slider(int row) {
  switch (row) {
    case kRowTextDelay:
      text_object_set_base_delay(preferences.text_base_delay);
      text_object_set_line_delay(options_detail::text_line_delay_of(preferences.text_base_delay));
      break;
    case kRowMasterVolume:
      gsound_set_master_volume(preferences.master_volume);
      break;
    case kRowMusicVolume:
      gsound_background_volume_set(preferences.music_volume);
      break;
    case kRowSfxVolume:
      gsound_set_sfx_volume(preferences.sndfx_volume);
      break;
    case kRowSpeechVolume:
      gsound_speech_volume_set(preferences.speech_volume);
      break;
    case kRowBrightness:
      color_set_gamma(preferences.brightness);
      break;
    case kRowMouse:
      mouse_set_sensitivity(preferences.mouse_sensitivity);
      break;
    default:
      break;
  }
}

// A knob label: a text with a space is split at the first one, its rest one
// line lower and 5 pixels further right. Returns the right end.
int draw_split_label(int x, int y, const char* label, int color) {
  std::string first = label;
  std::string rest;
  size_t space = first.find(' ');
  if (space != std::string::npos) {
    rest = first.substr(space + 1);
    first.resize(space);
  }
  draw_text(x, y, first.c_str(), color);
  int right = x + text_width(first.c_str());
  if (!rest.empty()) {
    draw_text(x + 5, y + text_height(), rest.c_str(), color);
    right = std::max(right, x + 5 + text_width(rest.c_str()));
  }
  return right;
}

// Measures what draw_split_label puts on its first line, so that a two-word label is aligned by
// its first word and not by the whole text.
int first_part_width(const char* label) {
  std::string first = label;
  size_t space = first.find(' ');
  if (space != std::string::npos) first.resize(space);
  return text_width(first.c_str());
}

// Draws in the current font, which the caller sets, and erases nothing. The caller must have
// restored the strip from 12 pixels above the row, or labels would be drawn over labels.
void draw_slider_labels(int row) {
  const PreferenceRow& r = kRows[row];
  const int y = r.y - 12;
  const int color = options_detail::heading_color();
  int first_color = color;
  // A volume of zero gives the first label its own colour. This is why a volume drag redraws the
  // labels on each pass.
  if (is_volume(row) && row_value(row) == 0) first_color = options_detail::volume_off_color();
  draw_text(kSliderLeft, y, text(r.labels[0]), first_color);
  const char* l1 = text(r.labels[1]);
  switch (r.label_count) {
    case 2:
      draw_text(kSliderLabelEnd - text_width(l1), y, l1, color);
      break;
    case 3: {
      const char* l2 = text(r.labels[2]);
      draw_text(kSliderThreeMiddle - text_width(l1) / 2, y, l1, color);
      draw_text(kSliderLabelEnd - text_width(l2), y, l2, color);
      break;
    }
    case 4: {
      const char* l2 = text(r.labels[2]);
      const char* l3 = text(r.labels[3]);
      draw_text(kSliderFourSecond + text_width(l1) / 2, y, l1, color);
      draw_text(kSliderFourThirdEnd - text_width(l2), y, l2, color);
      draw_text(kSliderLabelEnd - text_width(l3), y, l3, color);
      break;
    }
    default:
      break;
  }
}

void show() { win_draw(dialog.window); }

// Waits between the two sounds so they are heard as a press and a release; the dialog stands still
// for those 70 ms.
void click_sounds(const char* press, const char* release) {
  gsound_play_sfx_file(press);
  input_hold_ms(get_time(), kClickGapMs);
  gsound_play_sfx_file(release);
}

// Compares squares, so no root is needed, and the rim counts as inside: with radius 16, a point 16
// to the right gives 256 <= 256.
bool inside(int px, int py, int cx, int cy, int radius) {
  const int dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// Works out a new value from where the mouse is: the knob itself turns one step, a label jumps to
// its value. The value is changed in the live preferences through the reference, and sound and
// redraw follow when it differs from the old one. The label font must be set, because the label
// zones use its height.
void press_knob(int row, int mx, int my) {
  const PreferenceRow& r = kRows[row];
  int& value = preferences.*r.value;
  const int old = value;
  const int fh = text_height();
  if (inside(mx, my, r.x + 23, r.y + 21, kKnobHitRadius)) {
    // The knob swings back and forth and does not wrap. With three labels it goes 0, 1, 2, then 3
    // is too far, so it takes 1 and turns down; after 0 comes -1, so it takes 1 and turns up. With
    // two labels the same steps alternate between 0 and 1.
    if (direction[row] == kDown) {
      --value;
      if (value < 0) {
        value = 1;
        direction[row] = kUp;
      }
    } else {
      ++value;
      if (value > r.label_count - 1) {
        value = r.label_count - 2;
        direction[row] = kDown;
      }
    }
  } else if (my >= r.y + 10 && my <= r.y + 10 + fh && mx >= hot_left[row] && mx <= r.x) {
    value = 0;
    direction[row] = kUp;
  } else if (my <= r.y && mx >= r.x + 9 && mx <= r.x + 37) {
    value = 1;
    // After a jump the knob keeps swinging the way it moved: coming from 0 it goes on up,
    // otherwise down.
    direction[row] = old == 0 ? kUp : kDown;
  } else if (r.label_count >= 3 && my >= r.y + 10 && my <= r.y + 10 + fh && mx >= r.x + 46 &&
             mx <= hot_right[row]) {
    value = 2;
    direction[row] = old > 2 ? kDown : kUp;
  } else if (r.label_count == 4 && my >= r.y + 31 && my <= r.y + 31 + 2 * fh && mx >= r.x + 46 &&
             mx <= hot_right[row]) {
    value = 3;
    direction[row] = kDown;
  }
  if (value != old) {
    click_sounds(kKnobTurn, kKnobLetGo);
    preferences_update_row(row);
    show();
  }
}

void press_switch(int row, int mx, int my) {
  const PreferenceRow& r = kRows[row];
  int& value = preferences.*r.value;
  const int old = value;
  const int fh = text_height();
  // Combat messages have their labels the other way round: the left one stands for 1 and the right
  // one for 0. preferences_update_row mirrors the picture to match, so the two must change
  // together.
  const bool reversed = row == kRowCombatMessages;
  if (inside(mx, my, r.x + 11, r.y + 12, kSwitchHitRadius)) {
    // A press on the switch itself flips the value whichever way the labels run. Any non-zero
    // value counts as on and becomes 0.
    value = value != 0 ? 0 : 1;
  } else if (my >= r.y - 5 && my <= r.y - 3 + fh && mx >= hot_left[row] && mx <= r.x) {
    value = reversed ? 1 : 0;
  } else if (my >= r.y - 5 && my <= r.y - 3 + fh && mx >= r.x + 22 && mx <= hot_right[row]) {
    value = reversed ? 0 : 1;
  }
  if (value != old) {
    click_sounds(kSwitchFlip, kSwitchLetGo);
    preferences_update_row(row);
    show();
  }
}

// The slider follows the mouse until the left button lets go.
void drag_slider(int row) {
  const PreferenceRow& r = kRows[row];
  gsound_play_sfx_file(kClickSound);
  int knob = preferences_slider_position(row);
  const DialogPicture& dragged = dialog.art[kArtSliderDragged];
  for (int pass = 0;; ++pass) {
    // Keeps input moving during the drag. The key it returns is dropped, so keys pressed meanwhile
    // do nothing in this dialog.
    get_input();
    const uint32_t start = get_time();
    int mx = 0, my = 0;
    mouse_get_position(&mx, &my);
    // The knob stays put while the mouse is 6 to 14 pixels into it, so taking hold of it doesn't
    // shift the value. With the knob at 400, a mouse at 410 leaves it there and one at 420 moves
    // it to 414.
    if (mx > knob + 14 || mx < knob + 6) knob = std::clamp(mx - 6, kSliderLeft, kSliderRight);
    // The reverse of preferences_slider_position. For combat speed, 50 over 219 pixels, a knob at
    // 414 gives 30 / 4.38 = 6.85, cut to 6 below.
    double value = (knob - kSliderLeft) / (kSliderSpan / (r.max - r.min)) + r.min;
    value = std::clamp(value, r.min, r.max);
    if (r.value != nullptr) value = std::trunc(value);
    // Mirrors the range 1 to 6, since the text delay runs from right to left: the left end gives 7
    // - 1 = 6 and the right end 7 - 6 = 1.
    if (row == kRowTextDelay) value = 7.0 - value;
    set_row_value(row, value);

    if (is_volume(row)) {
      apply_slider(row);
      if (row == kRowSfxVolume && pass % kSfxSampleEvery == 0) {
        gsound_play_sfx_file(kSfxSample);
      }
      if (row == kRowSpeechVolume && pass % kSpeechSampleEvery == 0) {
        gsound_speech_play(kSpeechSample, kGsoundLoadPlay, kGsoundStreamed, kGsoundPlayOnce);
      }
      restore(kSliderLeft, r.y - 12, kSliderStripWidth, kSliderStripHeight);
      text_set_font(kLabelFont);
      draw_slider_labels(row);
    } else {
      if (row == kRowBrightness) apply_slider(row);
      // Here the labels don't change, so just the 12 lines from the row's y down are put back and
      // the labels above them are left alone.
      restore(kSliderLeft, r.y, kSliderStripWidth, kSliderStripHeight / 2);
    }
    draw_picture(dragged.pixels, dragged.width, dragged.height, dragged.width, knob, r.y);
    show();
    // Tested after the drawing, so even a quick click moves the knob once. A game that is quitting
    // ends the drag with the button still down.
    if ((mouse_get_buttons() & (kMouseLeftPress | kMouseLeftHeld)) == 0 || game_quit_state != 0) {
      break;
    }
    input_finish_pass(start, kDragPassMs);
  }
  gsound_play_sfx_file(kSliderLetGo);
  // Replaces the dragged picture with the resting knob, placed from the stored value, so a
  // whole-number row may settle slightly left of where it was let go.
  preferences_update_row(row);
  show();
}

// Clears each entry after unlocking it, so a second call finds null handles and unlocks nothing
// twice.
void unlock_art() {
  for (DialogPicture& art : dialog.art) {
    if (art.handle != nullptr) art_unlock(art.handle);
    art = DialogPicture{};
  }
}

// The code goes out on release, and the sounds belong to the button itself. Returns -1 when the
// button could not be made, which the set-up treats as a failure.
int add_push_button(int x, int code) {
  const DialogPicture& up = dialog.art[kArtButtonUp];
  int id = win_register_button(dialog.window, x, kPushButtonY, up.width, up.height, -1, -1, -1,
                               code, up.pixels, dialog.art[kArtButtonDown].pixels, nullptr,
                               kButtonTransparent);
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  return id;
}

}  // namespace

namespace options_detail {

// The directions live outside Dialog, so a knob keeps its swing when the dialog is closed and
// reopened, until this is called.
void dialog_reset_knobs() {
  for (int row = 0; row < kFirstSlider; ++row) direction[row] = kUp;
}

// For values replaced from outside the rows, such as the defaults. Drawing the slider rows also
// applies them, and the changed mark makes closing the dialog write the result.
void dialog_redraw_all() {
  if (dialog.window == -1) return;
  for (int row = 0; row < kRowCount; ++row) preferences_update_row(row);
  win_set_button_state(dialog.speedup_button, preferences.player_speedup == 1 ? 1 : 0, 0);
  dialog.changed = true;
  show();
}

// Moves the slider to the current brightness and applies it, but leaves the changed mark alone.
void dialog_brightness_changed() {
  if (dialog.window == -1) return;
  preferences_update_row(kRowBrightness);
  show();
}

}  // namespace options_detail

void preferences_update_row(int row) {
  if (dialog.window == -1 || row < 0 || row >= kRowCount) return;
  const PreferenceRow& r = kRows[row];
  const int old_font = text_get_font();
  text_set_font(kLabelFont);
  const int color = options_detail::heading_color();
  switch (kind_of(row)) {
    case kKnob: {
      // The background goes back first, because labels and knob are drawn over it without erasing
      // anything.
      restore(kKnobStripX, kKnobStripY[row], kKnobStripWidth, kKnobStripHeight);
      for (int i = 0; i < r.label_count; ++i) {
        const char* label = text(r.labels[i]);
        int x = r.x + kKnobLabelX[i];
        if (i == 0) {
          x -= first_part_width(label);
          hot_left[row] = x;
        } else if (i == 1) {
          x -= first_part_width(label) / 2;
        }
        int right = draw_split_label(x, r.y + kKnobLabelY[i], label, color);
        // Each later label overwrites this, so the last label's right end stays: the fourth one's
        // for the violence row.
        if (i >= 1) hot_right[row] = right;
      }
      const int value = preferences.*r.value;
      const DialogPicture& knobs = dialog.art[kArtKnobs];
      // The value selects the frame, so one outside 0 to 3 would read beyond the four pictures;
      // the row then shows its labels without a knob.
      if (value < 0 || value >= kKnobPictures) {
        debug_printf("\nOPTION MENU: Invalid column 1 value!\n");
      } else if (knobs.width >= kKnobWidth && knobs.height >= kKnobHeight * kKnobPictures) {
        // Frame 2, for example, starts 2 * 47 = 94 lines into the stack. The size test above keeps
        // the read within the art.
        draw_picture(knobs.pixels + value * kKnobHeight * knobs.width, kKnobWidth, kKnobHeight,
                     knobs.width, r.x, r.y);
      }
      break;
    }
    case kSwitch: {
      restore(kSwitchStripX, kSwitchStripY[row - kFirstSwitch], kSwitchStripWidth,
              kSwitchStripHeight);
      const char* l0 = text(r.labels[0]);
      const char* l1 = text(r.labels[1]);
      hot_left[row] = r.x + kSwitchLabelX[0] - text_width(l0);
      draw_text(hot_left[row], r.y - 5, l0, color);
      draw_text(r.x + kSwitchLabelX[1], r.y - 5, l1, color);
      hot_right[row] = r.x + kSwitchLabelX[1] + text_width(l1);
      int shown = preferences.*r.value != 0 ? 1 : 0;
      if (row == kRowCombatMessages) shown = 1 - shown;
      const DialogPicture& switches = dialog.art[kArtSwitches];
      if (switches.width >= kSwitchWidth && switches.height >= 2 * kSwitchHeight) {
        draw_picture(switches.pixels + shown * kSwitchHeight * switches.width, kSwitchWidth,
                     kSwitchHeight, switches.width, r.x, r.y);
      }
      break;
    }
    case kSlider: {
      restore(kSliderLeft, r.y - 12, kSliderStripWidth, kSliderStripHeight);
      const DialogPicture& knob = dialog.art[kArtSliderKnob];
      draw_picture(knob.pixels, knob.width, knob.height, knob.width,
                   preferences_slider_position(row), r.y);
      // Drawing a slider also pushes its value into the game, so opening the dialog applies the
      // sliders once and a finished drag needs no separate call.
      apply_slider(row);
      draw_slider_labels(row);
      break;
    }
  }
  text_set_font(old_font);
}

void preferences_handle_row(int code) {
  if (dialog.window == -1) return;
  // The button toggles its own picture and plays its own sound, so just the value is flipped here.
  if (code == kCodeSpeedup) {
    preferences.player_speedup = preferences.player_speedup != 0 ? 0 : 1;
    dialog.changed = true;
    return;
  }
  const int row = code - kCodeFirstRow;
  if (row < 0 || row >= kRowCount) return;
  int mx = 0, my = 0;
  // press_knob and press_switch get this position to tell the knob from its labels; drag_slider
  // reads the mouse itself.
  get_input_position(&mx, &my);
  const int old_font = text_get_font();
  // The presses measure the label zones with the current font, so it has to be the one the labels
  // were drawn in.
  text_set_font(kLabelFont);
  switch (kind_of(row)) {
    case kKnob:
      press_knob(row, mx, my);
      break;
    case kSwitch:
      press_switch(row, mx, my);
      break;
    case kSlider:
      drag_slider(row);
      break;
  }
  text_set_font(old_font);
  dialog.changed = true;
}

// Each step runs only while the earlier ones succeeded, and a failure goes through
// preferences_dialog_exit, which releases whatever was obtained. The caller's font is remembered
// first and put back at the end.
int preferences_dialog_init() {
  // Has to come before the rows are touched, as this copy is what Cancel brings back.
  preferences_backup();
  dialog = Dialog{};
  dialog.old_font = text_get_font();
  dialog.texts = options_detail::texts_load();
  bool ok = dialog.texts;
  for (int i = 0; ok && i < kArtCount; ++i) {
    DialogPicture& art = dialog.art[i];
    art.pixels = art_lock_frame_data_size(art_id(kArtInterface, kArtNumbers[i], 0, 0, 0),
                                          &art.handle, &art.width, &art.height);
    ok = art.pixels != nullptr;
  }
  if (ok) {
    dialog.window = win_add(0, 0, kScreenWidth, kScreenHeight, kColorBackground, kWindowFlags);
    ok = dialog.window != -1;
  }
  if (!ok) {
    preferences_dialog_exit();
    return -1;
  }
  dialog.changed = false;
  restore(0, 0, kScreenWidth, kScreenHeight);

  const int color = options_detail::heading_color();
  text_set_font(kTitleFont);
  draw_text(kTitleX, kTitleY, text(kMsgTitle), color);
  text_set_font(kHeadingFont);
  for (int i = 0; i < kKnobRows; ++i) {
    const char* heading = text(kMsgFirstKnobHeading + i);
    draw_text(kKnobHeadingX - text_width(heading) / 2, kKnobHeadingY[i], heading, color);
  }
  for (int i = 0; i < 6; ++i) {
    draw_text(kSwitchHeadingX, kSwitchHeadingY[i], text(kMsgFirstSwitchHeading + i), color);
  }
  for (int i = 0; i < 8; ++i) {
    draw_text(kSliderHeadingX, kSliderHeadingY[i], text(kMsgFirstSliderHeading + i), color);
  }
  draw_text(kDefaultLabelX, kButtonLabelY, text(kMsgDefault), color);
  draw_text(kDoneLabelX, kButtonLabelY, text(kMsgDone), color);
  draw_text(kCancelLabelX, kButtonLabelY, text(kMsgCancel), color);
  text_set_font(kLabelFont);
  draw_text(kSpeedupLabelX, kSpeedupLabelY, text(kMsgSpeedup), color);

  // Before the button loop, because it sets hot_left and hot_right, which give the knob and switch
  // buttons their place and width.
  for (int row = 0; row < kRowCount; ++row) preferences_update_row(row);
  for (int row = 0; row < kRowCount && ok; ++row) {
    const PreferenceRow& r = kRows[row];
    const int code = kCodeFirstRow + row;
    int id = -1;
    switch (kind_of(row)) {
      case kKnob:
        id = win_register_button(dialog.window, hot_left[row], r.y - 4,
                                 hot_right[row] - hot_left[row], 48, -1, -1, -1, code, nullptr,
                                 nullptr, nullptr, 0);
        break;
      case kSwitch:
        id = win_register_button(dialog.window, hot_left[row], r.y - 5,
                                 hot_right[row] - hot_left[row], 28, -1, -1, -1, code, nullptr,
                                 nullptr, nullptr, 0);
        break;
      case kSlider:
        // A slider sends its row code on the press, so the drag starts while the button is held.
        // Knobs and switches send theirs on release.
        id = win_register_button(dialog.window, kSliderLeft, r.y - 12, kSliderStripWidth, 23,
                                 kCodeSliderRelease, kCodeSliderRelease, code, kCodeSliderRelease,
                                 nullptr, nullptr, nullptr, 0);
        break;
    }
    ok = id != -1;
  }
  if (ok) {
    const DialogPicture& down = dialog.art[kArtCheckDown];
    dialog.speedup_button = win_register_button(
        dialog.window, kSpeedupX, kSpeedupY, down.width, down.height, -1, -1, kCodeSpeedup,
        kCodeSpeedup, dialog.art[kArtCheckUp].pixels, down.pixels, nullptr, kButtonToggle);
    ok = dialog.speedup_button != -1;
  }
  if (ok) {
    // A toggle button starts in its up state, so a set speed-up has to be shown explicitly; the
    // window has not been shown yet, so no redraw is asked for.
    if (preferences.player_speedup == 1) {
      win_set_button_state(dialog.speedup_button, 1, kButtonStateNoRedraw);
    }
    win_register_button_sound_func(dialog.speedup_button, gsound_ib2_press, nullptr);
    ok = add_push_button(kDefaultX, kCodeDefault) != -1 &&
         add_push_button(kDoneX, kCodeDone) != -1 && add_push_button(kCancelX, kCodeCancel) != -1;
  }
  if (!ok) {
    // Nothing was changed yet: the values stay, nothing is written.
    dialog.changed = false;
    preferences_dialog_exit();
    return -1;
  }
  text_set_font(dialog.old_font);
  show();
  return 0;
}

void preferences_dialog_exit() {
  // After Cancel the values have already been put back, so this writes and applies the old ones,
  // which undoes what the sliders did to the game while the dialog was open.
  if (dialog.changed) {
    preferences_write_config(1);
    preferences_apply();
    combat_outline_pref_changed();
  }
  // The window goes before the art is unlocked, since its buttons were given pointers into those
  // pictures.
  if (dialog.window != -1) win_delete(dialog.window);
  if (dialog.texts) options_detail::texts_free();
  unlock_art();
  text_set_font(dialog.old_font);
  // Sets the window back to -1, so later calls to the row and redraw functions do nothing.
  dialog = Dialog{};
}

int preferences_dialog_run() {
  if (preferences_dialog_init() == -1) {
    debug_printf("\nPREFERENCE MENU: Error loading preference dialog data!\n");
    return -1;
  }
  gmouse_set_cursor(kMouseCursorArrow);
  int result = -1;
  // The result stays -1 while the dialog is open. Done keeps the live values, which the rows have
  // already changed, while Esc, Cancel or a quitting game first restores the copy made at set-up.
  while (result == -1) {
    const uint32_t start = get_time();
    const int key = get_input();
    if (key == kKeyEnter || key == 'p' || key == 'P') {
      // The keys need the click played here; the Done button has its own sound.
      gsound_play_sfx_file(kClickSound);
      result = 1;
    } else if (key == kCodeDone) {
      result = 1;
    } else if (key == kKeyEsc || key == kCodeCancel || game_quit_state != 0) {
      preferences_restore();
      result = 0;
    } else if (key == kCodeDefault) {
      preferences_set_defaults(1);
    } else if (key == kCtrlQ || key == kCtrlX || key == kKeyF10) {
      // Does not close the dialog itself: if the game is then set to quit, a following pass sees
      // game_quit_state and leaves by the Cancel path.
      game_quit_with_confirm();
    } else if (key == '+' || key == '=') {
      brightness_increase();
    } else if (key == '-' || key == '_') {
      brightness_decrease();
    } else if (key == kKeyF12) {
      dump_screen();
    } else if (key >= kCodeFirstRow && key <= kCodeSpeedup) {
      preferences_handle_row(key);
    }
    // Evens out the length of a pass, measured from its start; skipped once a result is known, so
    // closing isn't held up.
    if (result == -1) input_finish_pass(start, kInputPassMs);
  }
  preferences_dialog_exit();
  return result;
}
