#include "screens/mainmenu.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

#include "game/version.h"
#include "platform/color.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/win.h"
#include "world/palette.h"

namespace {

int menu_window = -1;

constexpr int kRecordDemoKey = 18;  // Ctrl-R

struct MenuLine {
  int key;
  const char* text;
  int choice;
};

// The keys of the menu: the first letter of each entry.
constexpr MenuLine kMenuLines[] = {
    {'i', "I  Intro", MAIN_MENU_INTRO},         {'n', "N  New game", MAIN_MENU_NEW_GAME},
    {'l', "L  Load game", MAIN_MENU_LOAD_GAME}, {'o', "O  Options", MAIN_MENU_OPTIONS},
    {'c', "C  Credits", MAIN_MENU_CREDITS},     {'e', "E  Exit", MAIN_MENU_EXIT},
};
// Keys of the choices the menu does not show.
constexpr MenuLine kHiddenLines[] = {{'d', nullptr, MAIN_MENU_SELFRUN}};

void draw_menu() {
  win_fill(menu_window, 0, 0, 640, 480, 0);
  int y = 160;
  int line = text_height != nullptr ? text_height() + 8 : 16;
  for (const MenuLine& entry : kMenuLines) {
    win_print(menu_window, entry.text, 0, 260, y, kColorSchemeText);
    y += line;
  }
  char version[kVersionStringSize];
  win_print(menu_window, version_string(version), 0, 8, 480 - line, kColorSchemeText);
}

}  // namespace

// interim: a plain window with one text line per choice until the real main menu lands.
int main_menu_create() {
  if (menu_window != -1) return 0;
  menu_window = win_add(0, 0, 640, 480, 0, kWinHidden | kWinOnTop);
  if (menu_window == -1) return -1;
  draw_menu();
  return 0;
}

// interim: the plain menu window goes.
void main_menu_destroy() {
  if (menu_window == -1) return;
  win_delete(menu_window);
  menu_window = -1;
}

// interim: hides without a fade.
void main_menu_hide(int /*fade*/) {
  if (menu_window == -1) return;
  win_hide(menu_window);
}

// interim: shows without a fade; with the fade flag the colour table's palette comes back at once.
void main_menu_show(int fade) {
  if (menu_window == -1) return;
  if (fade != 0 && color_load_table("color.pal") == 1) palette_set(color_get_palette());
  win_show(menu_window);
  win_draw(menu_window);
}

// interim: waits for one of the menu's keys (Ctrl-R and 'D' too); Esc exits; 120000 ms without
// input time out.
int main_menu_loop() {
  if (menu_window == -1) return -1;
  uint32_t idle_since = get_time();
  while (true) {
    int key = get_input();
    if (key == -1) {
      if (elapsed_time(idle_since) >= kMainMenuIdleTimeout) return MAIN_MENU_TIMEOUT;
      continue;
    }
    idle_since = get_time();
    if (key == kKeyEsc) return MAIN_MENU_EXIT;
    // The hidden choices: Ctrl-R records a demo, 'D' plays the next one.
    if (key == kRecordDemoKey) return MAIN_MENU_RECORD_SELFRUN;
    if (key < 0 || key > 255) continue;
    int c = tolower(key);
    for (const MenuLine& entry : kMenuLines) {
      if (entry.key == c) return entry.choice;
    }
    for (const MenuLine& entry : kHiddenLines) {
      if (entry.key == c) return entry.choice;
    }
  }
}
