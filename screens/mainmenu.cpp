/*
 * Draws a full-screen picture, texts and a column of buttons into one window, and turns keys,
 * clicks and idle time into a single choice. main_menu_create builds it all hidden, main_menu_show
 * and main_menu_hide switch its visibility, and main_menu_loop polls input until it has a result
 * for its caller to act on. A single static MenuState carries the window, the button ids and the
 * locked pictures between these calls until main_menu_destroy lets them go. Clicks and the
 * keyboard share one path: a released button posts the letter of its key, and choice_of maps both.
 */
#include "screens/mainmenu.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/message.h"
#include "game/game.h"
#include "game/main.h"
#include "game/version.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "screens/options.h"
#include "sound/gsound.h"
#include "sound/sound.h"
#include "world/art.h"
#include "world/palette.h"

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
// Made hidden so that nothing shows while it is being filled; main_menu_create sets menu.hidden to
// match.
constexpr int kWindowFlags = kWinOnTop | kWinHidden;

constexpr int kBackgroundArt = 140;
constexpr int kButtonUpArt = 299;
constexpr int kButtonDownArt = 300;

constexpr int kNoticeFont = 100;
constexpr int kLabelFont = 104;
constexpr int kTextColor = color_rgb555(20, 19, 3);
constexpr int kNoticeMessage = 20;
constexpr int kNoticeX = 15;
constexpr int kTextY = 460;
constexpr int kVersionRight = 615;

constexpr int kButtonX = 30;
constexpr int kButtonY = 19;
// Shared by buttons and labels, which keeps them level: button tops fall at 19, 60, 101, 142, 183
// and 224, and the labels one pixel lower.
constexpr int kButtonStep = 41;
constexpr int kButtonSize = 26;
constexpr int kButtonFlags = kButtonTransparent;
constexpr int kLabelCentreX = 126;
constexpr int kLabelY = 20;
constexpr int kFirstLabelMessage = 9;

// Posted by every button when it goes down; each one's release gives its key.
constexpr int kButtonDownCode = 1111;
// Control codes follow the alphabet, so the distance from 'a' to 'r' added to Ctrl+A gives Ctrl+R.
constexpr int kRecordDemoKey = kKeyCtrlA + ('r' - 'a');

constexpr char kPressSound[] = "nmselec0";
constexpr char kChoiceSound[] = "nmselec1";

constexpr int kScanLeftShift = 42;
constexpr int kScanRightShift = 54;

// The key must be a lower-case letter, because choice_of compares it with a lowered one.
struct MenuButton {
  int key;
  int choice;
};

// The buttons, top to bottom; the credits' choice is the quotes with Shift.
constexpr int kButtonCount = 6;
// The position in this table also sets the place on screen and the label, message 9 + i, so
// reordering it means reordering the messages and kCreditsButton.
constexpr MenuButton kButtons[kButtonCount] = {
    {'i', MAIN_MENU_INTRO},   {'n', MAIN_MENU_NEW_GAME}, {'l', MAIN_MENU_LOAD_GAME},
    {'o', MAIN_MENU_OPTIONS}, {'c', MAIN_MENU_CREDITS},  {'e', MAIN_MENU_EXIT},
};
constexpr int kCreditsButton = 4;

// The values -1 and nullptr mean "not held"; main_menu_destroy goes by them, which lets it clean
// up a half-built menu.
struct MenuState {
  bool created = false;
  bool hidden = false;
  bool in_loop = false;
  int window = -1;
  CacheEntry* up_handle = nullptr;
  CacheEntry* down_handle = nullptr;
  // Each element needs its own -1: one left out would start as 0 and be deleted as if it were a
  // button.
  int buttons[kButtonCount] = {-1, -1, -1, -1, -1, -1};
  // Not reset by main_menu_destroy, so a time-out once set also holds for a menu made later.
  unsigned timeout_ms = kMainMenuIdleTimeout;
};

MenuState menu;

// Text in the current font into the window at (x, y), clipped to it and
// without a background.
void print_at(const char* text, int x, int y) {
  if (text == nullptr) return;
  win_print(menu.window, text, 0, x, y, color_table[kTextColor] | kTextNoFill | kTextClip);
}

const char* misc_text(int number) {
  MessageListItem item;
  return getmsg(&game_misc_messages, &item, number);
}

void draw_texts() {
  // text_width and the drawing both go by the current font, so each font is set before its texts
  // are measured, and the caller's font is put back at the end.
  const int old_font = text_get_font();
  text_set_font(kNoticeFont);
  print_at(misc_text(kNoticeMessage), kNoticeX, kTextY);
  char version[kVersionStringSize];
  version_string(version);
  print_at(version, kVersionRight - text_width(version), kTextY);

  text_set_font(kLabelFont);
  for (int i = 0; i < kButtonCount; ++i) {
    const char* label = misc_text(kFirstLabelMessage + i);
    // print_at would accept null, but text_width is called before it. A label 60 wide starts at
    // 126 - 30 = 96.
    if (label == nullptr) continue;
    print_at(label, kLabelCentreX - text_width(label) / 2, kLabelY + kButtonStep * i);
  }
  text_set_font(old_font);
}

// The background picture copied whole into the window; false without it.
bool draw_background() {
  CacheEntry* handle = nullptr;
  int w = 0;
  int h = 0;
  uint8_t* pixels =
      art_lock_frame_data_size(art_id(kArtInterface, kBackgroundArt, 0, 0, 0), &handle, &w, &h);
  if (pixels == nullptr) return false;
  blit_clipped(pixels, w, h, w, win_get_buf(menu.window), kScreenW, kScreenH, 0, 0);
  // The pixels are copied by now, so the picture can go. The button pictures differ: the buttons
  // are handed their pixels, so they stay locked until main_menu_destroy.
  art_unlock(handle);
  return true;
}

bool add_buttons() {
  uint8_t* up =
      art_lock_frame_data(art_id(kArtInterface, kButtonUpArt, 0, 0, 0), 0, 0, &menu.up_handle);
  uint8_t* down =
      art_lock_frame_data(art_id(kArtInterface, kButtonDownArt, 0, 0, 0), 0, 0, &menu.down_handle);
  // If just one of them was locked, its handle is already in menu and main_menu_destroy releases
  // it.
  if (up == nullptr || down == nullptr) return false;
  for (int i = 0; i < kButtonCount; ++i) {
    const int id = win_register_button(menu.window, kButtonX, kButtonY + kButtonStep * i,
                                       kButtonSize, kButtonSize, -1, -1, kButtonDownCode,
                                       kButtons[i].key, up, down, nullptr, kButtonFlags);
    if (id == -1) return false;
    menu.buttons[i] = id;
    win_register_button_mask(id, up);
  }
  return true;
}

bool shift_down() {
  return kb_key_state(kScanLeftShift) != 0 || kb_key_state(kScanRightShift) != 0;
}

int lower(int key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

// The choice a key gives, -1 for none.
int choice_of(int key) {
  // A get_input result of -1 passes through lower unchanged and matches no button.
  const int c = lower(key);
  for (int i = 0; i < kButtonCount; ++i) {
    if (kButtons[i].key != c) continue;
    // Shift is read from the keyboard's state because the key cannot tell: lower removes the case,
    // and a click posts plain 'c'.
    if (i == kCreditsButton && shift_down()) return MAIN_MENU_QUOTES;
    return kButtons[i].choice;
  }
  return -1;
}

}  // namespace

int main_menu_create() {
  if (menu.created) return 0;
  color_load_table("color.pal");
  menu.window = win_add(0, 0, kScreenW, kScreenH, 0, kWindowFlags);
  if (menu.window == -1 || !draw_background()) {
    debug_printf("\nMain menu: the window or its picture could not be made\n");
    main_menu_destroy();
    return -1;
  }
  menu.created = true;
  draw_texts();
  if (!add_buttons()) {
    debug_printf("\nMain menu: its buttons could not be made\n");
    main_menu_destroy();
    return -1;
  }
  // Set only after everything worked; main_menu_show does nothing unless it is true.
  menu.hidden = true;
  return 0;
}

void main_menu_destroy() {
  // The buttons go before the pictures they were given are unlocked, and the window last. Each id
  // and handle is reset, so a second call finds nothing to do.
  for (int& id : menu.buttons) {
    if (id != -1) win_delete_button(id);
    id = -1;
  }
  if (menu.down_handle != nullptr) art_unlock(menu.down_handle);
  if (menu.up_handle != nullptr) art_unlock(menu.up_handle);
  menu.down_handle = nullptr;
  menu.up_handle = nullptr;
  if (menu.window != -1) win_delete(menu.window);
  menu.window = -1;
  menu.created = false;
}

void main_menu_hide(int fade) {
  if (!menu.created || menu.hidden) return;
  soundContinueAll();
  if (fade != 0) {
    palette_fade_to(black_palette);
    soundContinueAll();
  }
  win_hide(menu.window);
  menu.hidden = true;
}

void main_menu_show(int fade) {
  if (!menu.created || !menu.hidden) return;
  // Shown before the fade, so the picture is already in place when the colours come up.
  win_show(menu.window);
  if (fade != 0) {
    color_load_table("color.pal");
    palette_fade_to(color_get_palette());
  }
  menu.hidden = false;
}

int main_menu_is_shown() { return menu.created && !menu.hidden ? 1 : 0; }

void main_menu_set_timeout(int minutes) {
  menu.timeout_ms = minutes > 0 ? unsigned(minutes) * 60000u : kMainMenuIdleTimeout;
}

int main_menu_get_timeout() { return int(menu.timeout_ms / 60000u); }

int main_menu_loop() {
  if (!menu.created) return -1;
  menu.in_loop = true;
  const bool was_hidden = mouse_hidden() != 0;
  if (was_hidden) mouse_show();
  const uint32_t start = get_time();

  int result = -1;
  while (result == -1) {
    const int key = get_input();
    const int choice = choice_of(key);
    if (choice != -1) {
      gsound_play_sfx_file(kChoiceSound);
      result = choice;
    } else if (key == kButtonDownCode) {
      // Posted when a button goes down. The held test keeps the sound from repeating if the code
      // arrives again while the mouse button stays down.
      if ((mouse_get_buttons() & kMouseLeftHeld) == 0) gsound_play_sfx_file(kPressSound);
    } else if (key == kRecordDemoKey) {
      result = MAIN_MENU_RECORD_SELFRUN;
    } else if (key == 'd' || key == 'D') {
      result = MAIN_MENU_SELFRUN;
    } else if (key == '+' || key == '=') {
      brightness_increase();
    } else if (key == '-' || key == '_') {
      brightness_decrease();
    } else if (key == kKeyEsc) {
      gsound_play_sfx_file(kChoiceSound);
      result = MAIN_MENU_EXIT;
    } else if (game_quit_state == kGameQuitProgram) {
      // Reached only when no branch above took the key, so a choice made in the same pass wins
      // over the request to quit.
      gsound_play_sfx_file(kChoiceSound);
      result = MAIN_MENU_EXIT;
    } else {
      // Only kGameQuitProgram ends the menu; the state of a game that is over is set back to
      // playing here.
      if (game_quit_state == kGameQuitOver) game_quit_state = kGameQuitPlaying;
      // The count runs from the loop's start: input does not restart it.
      if (elapsed_time(start) >= menu.timeout_ms) result = MAIN_MENU_TIMEOUT;
    }
  }

  if (was_hidden) mouse_hide();
  menu.in_loop = false;
  return result;
}
