// The options menu, the pause window and the brightness keys, and the
// start-up step of the preferences.
#include "screens/options.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "files/config.h"
#include "files/message.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/loadsave.h"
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
#include "screens/options_internal.h"
#include "sound/gsound.h"
#include "ui/gmouse.h"
#include "world/art.h"
#include "world/cycle.h"
#include "world/graphlib.h"
#include "world/map.h"
#include "world/tile.h"

namespace options_detail {

namespace {

constexpr char kMessageFile[] = "game\\options.msg";

MessageList messages;
// The number of texts_load calls not yet matched by texts_free. The first loads the messages,
// later ones only count, and the last texts_free drops them, so a window opened over another can
// use the same texts.
int messages_users = 0;

}  // namespace

bool texts_load() {
  if (messages_users > 0) {
    ++messages_users;
    return true;
  }
  if (message_init(&messages) != 1) return false;
  // The count is still 0 here, so texts_free would do nothing; the initialised list has to be
  // undone on the spot.
  if (message_load(&messages, kMessageFile) != 1) {
    message_exit(&messages);
    return false;
  }
  messages_users = 1;
  return true;
}

void texts_free() {
  if (messages_users == 0) return;
  if (--messages_users == 0) message_exit(&messages);
}

const char* text(int number) {
  // Static, so the item getmsg works with outlives this call.
  static MessageListItem item;
  if (messages_users == 0) return "";
  return getmsg(&messages, &item, number);
}

// These colours are looked up at each call and not stored, so they follow whatever color_table
// holds at the time.
int heading_color() { return color_table[color_rgb555(18, 17, 3)]; }
int down_color() { return color_table[color_rgb555(14, 12, 3)]; }
int volume_off_color() { return color_table[color_rgb555(11, 9, 2)]; }

}  // namespace options_detail

using options_detail::text;

namespace {

constexpr char kClickSound[] = "ib1p1xx1";
constexpr int kMenuButtonCount = 5;
// Button i posts 500 + i and carries message i as its label, so the codes, the messages and the
// order on screen must stay in step.
constexpr int kMenuFirstCode = 500;  // save, load, preferences, exit, done
constexpr int kCodeSave = 500;
constexpr int kCodeLoad = 501;
constexpr int kCodePreferences = 502;
constexpr int kCodeExit = 503;
constexpr int kCodeDone = 504;
constexpr int kMenuFont = 103;
constexpr int kMenuButtonX = 13;
constexpr int kMenuButtonY = 17;
constexpr int kMenuButtonGap = 3;
constexpr int kMenuRaise = 60;
constexpr int kWindowFlags = kWinDontRaise | kWinModal;
// Control codes are the letter's place in the alphabet: Q is the 17th letter, X the 24th.
constexpr int kCtrlQ = 17;
constexpr int kCtrlX = 24;

// A null handle means nothing is locked; release relies on this and may be called for a picture
// that was never loaded or was already released.
struct MenuPicture {
  CacheEntry* handle = nullptr;
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

bool lock(int number, MenuPicture* art) {
  art->pixels = art_lock_frame_data_size(art_id(kArtInterface, number, 0, 0, 0), &art->handle,
                                         &art->width, &art->height);
  return art->pixels != nullptr;
}

void release(MenuPicture* art) {
  if (art->handle != nullptr) art_unlock(art->handle);
  *art = MenuPicture{};
}

// The open options menu.
enum MenuArt { kMenuBackground, kMenuDown, kMenuUp, kMenuArtCount };
// In the order of MenuArt: the down picture comes before the up one.
constexpr int kMenuArtNumbers[kMenuArtCount] = {220, 222, 221};

struct Menu {
  int window = -1;
  int old_font = 0;
  bool texts = false;
  bool world_was_on = false;
  bool hex_cursor_was_on = false;
  MenuPicture art[kMenuArtCount];
  // One copy per button, as each gets its own label painted in. The registered buttons are given
  // pointers into these vectors, so they must not be resized while the window stands.
  std::vector<uint8_t> up[kMenuButtonCount];
  std::vector<uint8_t> down[kMenuButtonCount];
};

Menu menu;

// A label painted centred onto a private copy of a button picture.
void paint_label(std::vector<uint8_t>& picture, int width, int height, const char* label,
                 int color) {
  // A label wider than the picture starts at x = 0 and is cut at the right edge.
  int w = text_width(label);
  if (w > width) w = width;
  int x = (width - w) / 2;
  // With a picture 30 high and text 20 high, y is 6. With both 20 high, y is 1 and the last row
  // would fall outside, so the next line leaves the label out instead of writing past the copy.
  int y = (height - text_height()) / 2 + 1;
  if (y < 0 || y + text_height() > height) return;
  text_to_buf(picture.data() + y * width + x, label, width - x, width, color);
}

// '=' and '_' share keys with '+' and '-' on common keyboards, so brightness works with or without
// Shift.
bool is_brighter(int key) { return key == '+' || key == '='; }
bool is_darker(int key) { return key == '-' || key == '_'; }

}  // namespace

// Start-up ------------------------------------------------------------------

int init_options_menu() {
  options_detail::dialog_reset_knobs();
  preferences_read_config();
  graphlib_make_grey_table(0, 255);
  return 0;
}

// The options menu -------------------------------------------------------------

int options_menu_enter() { return options_menu_run(-1); }

int options_menu_window_init() {
  // Starts from an empty state, so that options_menu_window_exit, called at any failure below,
  // undoes just what was reached. The font is noted at once because that function sets it back in
  // every case.
  menu = Menu{};
  menu.old_font = text_get_font();
  menu.texts = options_detail::texts_load();
  bool ok = menu.texts;
  for (int i = 0; ok && i < kMenuArtCount; ++i) ok = lock(kMenuArtNumbers[i], &menu.art[i]);
  const MenuPicture& up = menu.art[kMenuUp];
  const MenuPicture& down = menu.art[kMenuDown];
  // The up picture's size is used for both copies, both labels and the button itself, so a down
  // picture of another size would be read wrongly.
  if (ok && (up.width != down.width || up.height != down.height)) ok = false;
  if (!ok) {
    options_menu_window_exit();
    return -1;
  }
  const size_t size = size_t(up.width) * size_t(up.height);
  for (int i = 0; i < kMenuButtonCount; ++i) {
    menu.up[i].assign(up.pixels, up.pixels + size);
    menu.down[i].assign(down.pixels, down.pixels + size);
  }
  const MenuPicture& back = menu.art[kMenuBackground];
  int x = (640 - back.width) / 2;
  // A picture 160 by 220 would stand at x = 240 and y = 130 - 60 = 70.
  int y = (480 - back.height) / 2 - kMenuRaise;
  menu.window = win_add(x, y, back.width, back.height, kColorBackground, kWindowFlags);
  if (menu.window == -1) {
    options_menu_window_exit();
    return -1;
  }
  // Must stay after win_add: options_menu_window_exit restores the world and the hex cursor only
  // when there is a window, so stopping them earlier would leave them off if win_add failed.
  menu.world_was_on = map_disable_world_processing() != 0;
  menu.hex_cursor_was_on = gmouse_hex_cursor_visible() != 0;
  if (menu.hex_cursor_was_on) gmouse_hide_hex_cursor();
  gmouse_set_cursor(kMouseCursorArrow);
  uint8_t* buf = win_get_buf(menu.window);
  // The window is exactly as wide as the picture, so back.width is the pitch of both.
  buf_to_buf(back.pixels, back.width, back.height, back.width, buf, back.width);

  // Set before paint_label, which measures and draws in the current font.
  text_set_font(kMenuFont);
  for (int i = 0; i < kMenuButtonCount; ++i) {
    paint_label(menu.up[i], up.width, up.height, text(i), options_detail::heading_color());
    paint_label(menu.down[i], up.width, up.height, text(i), options_detail::down_color());
    int id = win_register_button(menu.window, kMenuButtonX,
                                 kMenuButtonY + i * (up.height + kMenuButtonGap), up.width,
                                 up.height, -1, -1, -1, kMenuFirstCode + i, menu.up[i].data(),
                                 menu.down[i].data(), nullptr, kButtonTransparent);
    if (id == -1) {
      options_menu_window_exit();
      return -1;
    }
    win_register_button_sound_func(id, gsound_ib3_press, gsound_ib3_release);
  }
  win_draw(menu.window);
  return 0;
}

void options_menu_window_exit() {
  // Deleted first, since its buttons point into the pictures and vectors released below.
  // menu.window keeps its old number until the final reset, because the second test of it decides
  // whether the world and the cursor are restored.
  if (menu.window != -1) win_delete(menu.window);
  text_set_font(menu.old_font);
  if (menu.texts) options_detail::texts_free();
  for (MenuPicture& art : menu.art) release(&art);
  if (menu.window != -1) {
    if (menu.hex_cursor_was_on) gmouse_show_hex_cursor();
    if (menu.world_was_on) map_enable_world_processing();
  }
  menu = Menu{};
}

int options_menu_run(int first_key) {
  if (options_menu_window_init() == -1) {
    debug_printf("\nOPTION MENU: Error loading option dialog data!\n");
    return -1;
  }
  int result = -1;
  // A key given by the caller is handled once as if pressed, with the result already set to 1, so
  // the menu closes after that one action. options_menu_run(502), for example, runs the
  // preferences and returns 1 without reading input. With -1 the menu runs normally; -1 is also
  // the return value when the window cannot be made.
  int preset = first_key;
  while (result == -1) {
    const uint32_t start = get_time();
    int key;
    if (preset != -1) {
      key = preset;
      preset = -1;
      result = 1;
    } else {
      key = get_input();
    }
    // Comes first, so a game that is ending closes the menu with 0 before any other key, the
    // caller's included, is acted on.
    if (key == kKeyEsc || key == kCodeDone || game_quit_state != 0) {
      result = 0;
    } else if (key == kKeyEnter || key == 'o' || key == 'O' || key == 'd' || key == 'D') {
      // Played for keys only: the buttons have press and release sounds of their own, so kCodeDone
      // above stays silent, and the preferences branch tests for its button code for the same
      // reason.
      gsound_play_sfx_file(kClickSound);
      result = 0;
    } else if (key == kCodeSave || key == 's' || key == 'S') {
      // Any other answer, such as a cancelled dialog, leaves the result alone, so the menu stays
      // open unless the key came from the caller.
      if (SaveGame(1) == 1) result = 1;
    } else if (key == kCodeLoad || key == 'l' || key == 'L') {
      if (LoadGame(1) == 1) result = 1;
    } else if (key == kCodePreferences || key == 'p' || key == 'P') {
      if (key != kCodePreferences) gsound_play_sfx_file(kClickSound);
      preferences_dialog_run();
    } else if (is_brighter(key)) {
      brightness_increase();
    } else if (is_darker(key)) {
      brightness_decrease();
    } else if (key == kCodeExit || key == 'e' || key == 'E' || key == kCtrlQ || key == kCtrlX ||
               key == kKeyF10) {
      // Sets no result itself. If it changes game_quit_state, the next pass closes the menu.
      game_quit_with_confirm();
    } else if (key == kKeyF12) {
      dump_screen();
    }
    // Evens out the length of a pass; left out once there is a result, so closing is not delayed.
    if (result == -1) input_finish_pass(start, kInputPassMs);
  }
  options_menu_window_exit();
  return result;
}

// The pause window ---------------------------------------------------------------

namespace {

enum PauseArt { kPauseBackground, kPausePanel, kPauseButtonUp, kPauseButtonDown, kPauseArtCount };
// In the order of PauseArt.
constexpr int kPauseArtNumbers[kPauseArtCount] = {208, 209, 8, 9};
constexpr int kPauseRaise = 54;
constexpr int kPauseAsideX = 65;
constexpr int kPauseAsideY = 24;
constexpr int kPausePanelX = 13, kPausePanelY = 42;
constexpr int kPauseLabelX = 52, kPauseLabelY = 45;
constexpr int kPauseTitleY = 10;
constexpr int kPauseButtonX = 26, kPauseButtonY = 46;
constexpr int kPauseLabelFont = 103;
constexpr int kPauseTitleFont = 104;
constexpr int kMsgPauseLabel = 300;
constexpr int kMsgPauseTitle = 301;

void draw_text(uint8_t* buf, int pitch, int width, int height, int x, int y, const char* line,
               int color) {
  // Leaves out a line that would start outside the buffer or run past its bottom; one that is too
  // wide is cut at the right edge by the width handed on below.
  if (x < 0 || y < 0 || x >= width || y + text_height() > height) return;
  text_to_buf(buf + y * pitch + x, line, width - x, pitch, color);
}

}  // namespace

void pause_window_grey_view(int /*flag*/) {
  mouse_hide();
  // The remap changes pixels in place, so it has to start from a freshly drawn view; otherwise a
  // second call would remap colours already changed.
  tile_refresh_display();
  const int view = map_view_window();
  Rect rect;
  uint8_t* buf = view != -1 ? win_get_buf(view) : nullptr;
  if (buf != nullptr && win_get_rect(view, &rect) == 0) {
    // The corners are inclusive: 0 to 639 makes 640.
    const int width = rect.lrx - rect.ulx + 1;
    const int height = rect.lry - rect.uly + 1;
    graphlib_remap_rect(buf, width, height, width);
    win_draw(view);
  }
  mouse_show();
}

int pause_window_run(int flag) {
  // Zero means paused over the running map: the world and the colour cycling stop, the view is
  // greyed and the window stands above the centre. For any other value none of that is touched and
  // the window stands up and left of the centre.
  const bool in_game = flag == 0;
  bool world_was_on = false;
  bool hex_cursor_was_on = false;
  if (in_game) {
    world_was_on = map_disable_world_processing() != 0;
    cycle_disable();
    hex_cursor_was_on = gmouse_hex_cursor_visible() != 0;
    // Before the grey view, which redraws the map, so that the cursor is not frozen into the
    // picture.
    if (hex_cursor_was_on) gmouse_hide_hex_cursor();
  }
  gmouse_set_cursor(kMouseCursorArrow);
  if (in_game) pause_window_grey_view(flag);

  const int old_font = text_get_font();
  MenuPicture art[kPauseArtCount];
  bool texts = false;
  int window = -1;
  // Shared by both failures and the normal end. It captures by reference, so it sees window, texts
  // and art as they are when it runs and skips what was never made. The window goes before the
  // pictures, as its button uses their pixels, and redrawing the tiles takes the grey off the
  // view.
  auto undo = [&] {
    if (window != -1) win_delete(window);
    for (MenuPicture& a : art) release(&a);
    if (texts) options_detail::texts_free();
    if (in_game) {
      tile_refresh_display();
      if (hex_cursor_was_on) gmouse_show_hex_cursor();
      if (world_was_on) map_enable_world_processing();
      cycle_enable();
    }
    gmouse_set_cursor(kMouseCursorArrow);
    text_set_font(old_font);
  };
  bool ok = true;
  for (int i = 0; ok && i < kPauseArtCount; ++i) ok = lock(kPauseArtNumbers[i], &art[i]);
  if (!ok) {
    debug_printf("\n** Error loading pause window graphics! **\n");
    undo();
    return -1;
  }
  // A failure here has no branch of its own: without texts no window is made, and the test for -1
  // below covers both cases.
  texts = options_detail::texts_load();
  const MenuPicture& back = art[kPauseBackground];
  int x = (640 - back.width) / 2;
  int y = (480 - back.height) / 2;
  if (in_game) {
    y -= kPauseRaise;
  } else {
    x -= kPauseAsideX;
    y -= kPauseAsideY;
  }
  if (texts) window = win_add(x, y, back.width, back.height, kColorBackground, kWindowFlags);
  if (window == -1) {
    debug_printf("\n** Error opening pause window! **\n");
    undo();
    return -1;
  }
  uint8_t* buf = win_get_buf(window);
  buf_to_buf(back.pixels, back.width, back.height, back.width, buf, back.width);
  const MenuPicture& panel = art[kPausePanel];
  // Nothing in the copy stops at the window's edges, so a panel that would stick out is left out
  // altogether.
  if (kPausePanelX + panel.width <= back.width && kPausePanelY + panel.height <= back.height) {
    trans_buf_to_buf(panel.pixels, panel.width, panel.height, panel.width,
                     buf + kPausePanelY * back.width + kPausePanelX, back.width);
  }
  text_set_font(kPauseLabelFont);
  draw_text(buf, back.width, back.width, back.height, kPauseLabelX, kPauseLabelY,
            text(kMsgPauseLabel), options_detail::heading_color());
  text_set_font(kPauseTitleFont);
  const char* title = text(kMsgPauseTitle);
  draw_text(buf, back.width, back.width, back.height, (back.width - text_width(title)) / 2 + 2,
            kPauseTitleY, title, options_detail::heading_color());
  const MenuPicture& up = art[kPauseButtonUp];
  // Needs no private copies, since no label is painted in; the pictures stay locked until undo.
  int id = win_register_button(window, kPauseButtonX, kPauseButtonY, up.width, up.height, -1, -1,
                               -1, kCodeDone, up.pixels, art[kPauseButtonDown].pixels, nullptr,
                               kButtonTransparent);
  // A missing button is not an error, because a key press ends the pause as well.
  if (id != -1) win_register_button_sound_func(id, gsound_ib1_press, gsound_ib1_release);
  win_draw(window);

  for (;;) {
    const uint32_t start = get_time();
    int key = get_input();
    if (is_brighter(key)) {
      brightness_increase();
    } else if (is_darker(key)) {
      brightness_decrease();
    } else if (key != -1 && key != -2) {
      // -1 and -2 are no keys here; anything else apart from the brightness keys ends the pause,
      // the button's kCodeDone included.
      break;
    }
    // Leaves at once when the game is ending, without waiting for a key.
    if (game_quit_state != 0) break;
    input_finish_pass(start, kInputPassMs);
  }
  undo();
  return 0;
}

// The brightness keys ------------------------------------------------------------------

namespace {

// The brightness the configuration holds (1.0 when missing or not a number).
double configured_brightness() {
  // Holds the fallback in case the read fails. NaN needs its own test: every comparison with it is
  // false, so the limits in set_brightness would let it through.
  double value = kBrightnessMin;
  if (config_get_double(&game_config, "preferences", "brightness", &value) != 1 ||
      std::isnan(value)) {
    value = kBrightnessMin;
  }
  return value;
}

void set_brightness(double value) {
  // Keeps a step from near either end within the limits, so the last one may be shorter than
  // kBrightnessStep.
  if (value < kBrightnessMin) value = kBrightnessMin;
  if (value > kBrightnessMax) value = kBrightnessMax;
  color_set_gamma(value);
  // The live value too, so that a saved game and the dialog's slider keep
  // what the keys made.
  preferences.brightness = value;
  // Stored at each change because the next key press starts from the configuration's value;
  // without this, repeated presses would all work from the same one. It must precede
  // game_config_save to be part of what is saved.
  config_set_double(&game_config, "preferences", "brightness", value);
  game_config_save();
  // Last, when the gamma, the preferences and the configuration already agree on the new value.
  options_detail::dialog_brightness_changed();
}

}  // namespace

void brightness_increase() {
  const double value = configured_brightness();
  // At the limit nothing happens at all, so holding the key down does not save the configuration
  // over and over.
  if (value < kBrightnessMax) set_brightness(value + kBrightnessStep);
}

void brightness_decrease() {
  const double value = configured_brightness();
  if (value > kBrightnessMin) set_brightness(value - kBrightnessStep);
}
