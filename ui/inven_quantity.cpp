// The number dialogs of the inventory screens: how many items of a stack to
// move (typed, stepped or all) and how long an explosive's timer runs
// (stepped by ten seconds), with the timer question the rules ask when an
// explosive is armed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/main.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/item.h"
#include "sound/gsound.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "world/art.h"
#include "world/object.h"

namespace {

using namespace inven;

constexpr int kX = 140;
constexpr int kY = 80;
constexpr int kWidth = 259;
constexpr int kHeight = 162;
constexpr int kFlags = kWinOnTop | kWinModal;
constexpr int kFont = 103;
constexpr int kTitleY = 9;
constexpr int kTitleColor = color_rgb555(20, 19, 3);
constexpr int kAllDownColor = color_rgb555(18, 17, 1);

constexpr int kArtWindow = 305;
constexpr int kArtClock = 306;
constexpr int kClockX = 113;
constexpr int kClockY = 34;
constexpr int kClockW = 105;
constexpr int kClockH = 81;
constexpr int kArtDigits = 170;
constexpr int kDigitW = 14;
constexpr int kDigitH = 24;

constexpr int kItemX = 16;
constexpr int kItemY = 46;
constexpr int kItemW = 90;
constexpr int kItemH = 61;

constexpr int kMsgHowMany = 21;
constexpr int kMsgAll = 22;
constexpr int kMsgHowLong = 23;

// Key codes of the buttons.
constexpr int kKeyAll = 5000;
constexpr int kKeyPlus = 6000;
constexpr int kKeyMinus = 7000;

struct ButtonKind {
  int up_art;
  int down_art;
  int width;
  int height;
  int x;
  int y;
  int timer_x;  // where the timer's dialog has it; -1 when it has none
  int timer_y;
  int press_key;
  int release_key;
};
constexpr ButtonKind kButtons[] = {
    {193, 194, 16, 12, 200, 46, 194, 64, kKeyPlus, -1},
    {191, 192, 17, 12, 200, 58, 194, 76, kKeyMinus, -1},
    {8, 9, 15, 16, 98, 128, 98, 128, -1, kKeyEnter},
    {8, 9, 15, 16, 148, 128, 148, 128, -1, kKeyEsc},
    {307, 308, 94, 33, 120, 80, -1, -1, -1, kKeyAll},
};
constexpr int kAllButton = 4;

// Where the digits stand: the count's five, and the timer's minutes, tens and seconds.
constexpr int kCountDigitsX = 125;
constexpr int kCountDigitsY = 45;
constexpr int kCountDigits = 5;
constexpr int kTimerDigitsY = 64;
constexpr int kMinutesX = 133;
constexpr int kTensX = 161;
constexpr int kSecondsX = 175;

constexpr int kTimerStart = 60;
constexpr int kTimerStep = 10;
constexpr int kTimerMin = 10;
constexpr int kTimerMax = 180;

// A held plus or minus steps again after this pause, one millisecond less after each step, and
// without a pause from the step of this number on.
constexpr int kRepeatFirstPauseMs = 99;

struct Frame {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

bool lock(Frame& frame, int number) {
  frame = Frame{};
  frame.pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &frame.handle,
                                          &frame.width, &frame.height);
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) {
    if (frame.handle != nullptr) art_unlock(frame.handle);
    frame = Frame{};
    return false;
  }
  return true;
}

void release(Frame& frame) {
  if (frame.handle != nullptr) art_unlock(frame.handle);
  frame = Frame{};
}

struct Dialog {
  int type = kWindowMoveItems;
  int window = -1;
  uint8_t* buf = nullptr;
  Frame background;
  Frame digits;
  std::vector<std::vector<uint8_t>> images;
};

Dialog dialog;

// Copies a frame (or the part at (sx, sy) of w x h) to (x, y) of the window, clipped.
void put(const Frame& frame, int sx, int sy, int w, int h, int x, int y) {
  if (frame.pixels == nullptr || dialog.buf == nullptr) return;
  w = std::min(w, frame.width - sx);
  h = std::min(h, frame.height - sy);
  if (sx < 0 || sy < 0 || w <= 0 || h <= 0) return;
  blit_clipped(frame.pixels + size_t(sy) * size_t(frame.width) + size_t(sx), w, h, frame.width,
               dialog.buf, kWidth, kHeight, x, y);
}

// Text centred across a buffer of w x h at y, in the dialog's font.
void centred(uint8_t* buf, int w, int h, int y, const char* text, int color) {
  if (buf == nullptr || text == nullptr) return;
  const int old_font = text_get_font();
  text_set_font(kFont);
  const int tw = std::min(text_width(text), w);
  if (tw > 0 && y >= 0 && int64_t{y} + text_height() <= h)
    text_to_buf(buf + size_t(y) * size_t(w) + size_t((w - tw) / 2), text, tw, w,
                color_table[color]);
  text_set_font(old_font);
}

// A private copy of an interface art at w x h, what the art lacks left transparent, and the
// text (when given) centred on it.
uint8_t* button_image(int number, int w, int h, const char* label, int color) {
  dialog.images.emplace_back(size_t(w) * size_t(h), uint8_t{0});
  std::vector<uint8_t>& image = dialog.images.back();
  Frame frame;
  if (lock(frame, number)) {
    buf_to_buf(frame.pixels, std::min(frame.width, w), std::min(frame.height, h), frame.width,
               image.data(), w);
    release(frame);
  }
  if (label != nullptr) {
    const int old_font = text_get_font();
    text_set_font(kFont);
    const int y = (h - text_height()) / 2;
    text_set_font(old_font);
    centred(image.data(), w, h, std::max(0, y), label, color);
  }
  return image.data();
}

void draw_digit(int digit, int x, int y) {
  put(dialog.digits, kDigitW * std::clamp(digit, 0, 9), 0, kDigitW, kDigitH, x, y);
}

void show_value_area() {
  if (dialog.window == -1) return;
  const Rect rect =
      dialog.type == kWindowSetTimer
          ? Rect{kMinutesX, kTimerDigitsY, kSecondsX + kDigitW - 1, kTimerDigitsY + kDigitH - 1}
          : Rect{kCountDigitsX, kCountDigitsY, kCountDigitsX + kCountDigits * kDigitW - 1,
                 kCountDigitsY + kDigitH - 1};
  win_draw_rect(dialog.window, &rect);
}

bool accepts(int type, int value, int maximum) {
  if (type == kWindowSetTimer)
    return value >= kTimerMin && value <= maximum && value % kTimerStep == 0;
  return value >= 1 && value <= maximum;
}

// One step of plus (+1) or minus (-1), kept inside the bounds.
int stepped(int type, int value, int direction, int maximum) {
  const int step = type == kWindowSetTimer ? kTimerStep : 1;
  const int minimum = type == kWindowSetTimer ? kTimerMin : 1;
  if (direction > 0) return value + step <= maximum ? value + step : value;
  return value - step >= minimum ? value - step : value;
}

// Plus or minus pressed: a step, and more while the button stays held.
int step_while_held(int type, int value, int direction, int maximum) {
  value = stepped(type, value, direction, maximum);
  inven_draw_quantity_dialog(type, value);
  for (int done = 1;; ++done) {
    const int pause = kRepeatFirstPauseMs + 1 - done;
    if (pause > 0) input_hold_ms(get_time(), uint32_t(pause));
    // The mouse alone: the held button's repeated presses must not queue further steps, and
    // keys wait for later.
    pump_events();
    process_bk();
    mouse_poll();
    if (game_quit_state != 0) break;
    if ((mouse_get_buttons() & (kMouseLeftPress | kMouseLeftHeld)) == 0) break;
    value = stepped(type, value, direction, maximum);
    inven_draw_quantity_dialog(type, value);
  }
  return value;
}

// The loop of an open dialog: the accepted value, or -1.
int run(int type, int maximum) {
  int value = type == kWindowSetTimer ? kTimerStart : 1;
  bool typing = false;  // the next digit appends rather than starts a new number
  inven_draw_quantity_dialog(type, value);
  for (;;) {
    const uint32_t start = get_time();
    const int key = get_input();
    if (key == kKeyEsc || game_quit_state != 0) {
      input_finish_pass(start, kInputPassMs);
      return -1;
    }
    if (key == kKeyEnter) {
      if (accepts(type, value, maximum)) {
        gsound_play_sfx_file("ib1p1xx1");
        return value;
      }
      gsound_play_sfx_file("iisxxxx1");
    } else if (key == kKeyPlus || key == kKeyMinus) {
      value = step_while_held(type, value, key == kKeyPlus ? 1 : -1, maximum);
      typing = false;
    } else if (type == kWindowMoveItems && key == kKeyAll) {
      value = maximum;
      typing = false;
      inven_draw_quantity_dialog(type, value);
    } else if (type == kWindowMoveItems && key >= '0' && key <= '9') {
      const int digit = key - '0';
      value = typing ? (value * 10 + digit) % (kQuantityCap + 1) : digit;
      typing = true;
      inven_draw_quantity_dialog(type, value);
    } else if (type == kWindowMoveItems && key == kKeyBackspace) {
      value = typing ? value / 10 : 0;
      typing = true;
      inven_draw_quantity_dialog(type, value);
    }
    input_finish_pass(start, kInputPassMs);
  }
}

}  // namespace

int inven_open_quantity_window(int type, Object* item) {
  if (dialog.window != -1 || (type != kWindowMoveItems && type != kWindowSetTimer)) return -1;
  dialog = Dialog{};
  dialog.type = type;
  if (!lock(dialog.background, kArtWindow) || !lock(dialog.digits, kArtDigits)) {
    inven_close_quantity_window();
    return -1;
  }
  dialog.window = win_add(kX, kY, kWidth, kHeight, kColorScheme0, kFlags);
  if (dialog.window == -1) {
    inven_close_quantity_window();
    return -1;
  }
  dialog.buf = win_get_buf(dialog.window);
  put(dialog.background, 0, 0, kWidth, kHeight, 0, 0);
  const bool timer = type == kWindowSetTimer;
  centred(dialog.buf, kWidth, kHeight, kTitleY, screen_text(timer ? kMsgHowLong : kMsgHowMany),
          kTitleColor);
  if (timer) {
    Frame clock;
    if (lock(clock, kArtClock)) {
      put(clock, 0, 0, kClockW, kClockH, kClockX, kClockY);
      release(clock);
    }
  }
  if (item != nullptr)
    art_draw_fitted(item_inventory_fid(item), dialog.buf + size_t(kItemY) * kWidth + kItemX, kItemW,
                    kItemH, kWidth);
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonKind& b = kButtons[i];
    if (timer && b.timer_x == -1) continue;
    const bool all = i == kAllButton;
    uint8_t* up = button_image(b.up_art, b.width, b.height, all ? screen_text(kMsgAll) : nullptr,
                               kTitleColor);
    uint8_t* down = button_image(b.down_art, b.width, b.height,
                                 all ? screen_text(kMsgAll) : nullptr, kAllDownColor);
    const int id = win_register_button(
        dialog.window, timer ? b.timer_x : b.x, timer ? b.timer_y : b.y, b.width, b.height, -1, -1,
        b.press_key, b.release_key, up, down, nullptr, kButtonTransparent);
    if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  }
  win_draw(dialog.window);
  set_cursor_kind(kCursorHand);
  return dialog.window;
}

void inven_draw_quantity_dialog(int type, int value) {
  if (dialog.window == -1) return;
  if (type == kWindowSetTimer) {
    const int seconds = std::clamp(value, 0, kTimerMax);
    draw_digit(seconds / 60, kMinutesX, kTimerDigitsY);
    draw_digit(seconds % 60 / 10, kTensX, kTimerDigitsY);
    draw_digit(seconds % 10, kSecondsX, kTimerDigitsY);
  } else {
    int rest = std::clamp(value, 0, kQuantityCap);
    for (int i = kCountDigits - 1; i >= 0; --i) {
      draw_digit(rest % 10, kCountDigitsX + kDigitW * i, kCountDigitsY);
      rest /= 10;
    }
  }
  show_value_area();
}

void inven_close_quantity_window() {
  if (dialog.window != -1) win_delete(dialog.window);
  release(dialog.background);
  release(dialog.digits);
  dialog = Dialog{};
}

int inven_quantity_dialog(int type, Object* item, int maximum) {
  if (type == kWindowMoveItems) {
    maximum = std::min(maximum, kQuantityCap);
  } else if (type == kWindowSetTimer) {
    maximum = std::min(maximum, kTimerMax);
  }
  if (inven_open_quantity_window(type, item) == -1) return -1;
  const int result = run(type, maximum);
  inven_close_quantity_window();
  return result;
}

int inven_ask_timer(Object* explosive) {
  const bool opened = inven_screen_active() == 0;
  if (opened && screen_open() == -1) return -1;
  const int seconds = inven_quantity_dialog(kWindowSetTimer, explosive, kTimerMax);
  if (opened) screen_close();
  return seconds;
}
