// The main menu window.
#pragma once

// Choices of main_menu_loop.
enum MainMenuChoice {
  MAIN_MENU_INTRO = 0,
  MAIN_MENU_NEW_GAME = 1,
  MAIN_MENU_LOAD_GAME = 2,
  MAIN_MENU_SELFRUN = 3,
  MAIN_MENU_TIMEOUT = 4,
  MAIN_MENU_CREDITS = 5,
  MAIN_MENU_QUOTES = 6,
  MAIN_MENU_EXIT = 7,
  MAIN_MENU_RECORD_SELFRUN = 8,
  MAIN_MENU_OPTIONS = 9,
};

// Makes the main menu window; 0, non-zero on failure.
// interim: a plain window with one text line per choice until the real main menu lands.
int main_menu_create();
// Destroys it.
// interim: the plain menu window goes.
void main_menu_destroy();
// Hides it, fading to black first when asked.
// interim: hides without a fade.
void main_menu_hide(int fade);
// Shows it, fading in when asked.
// interim: shows without a fade; with the fade flag the colour table's palette comes back at once.
void main_menu_show(int fade);
// Milliseconds without input after which the menu times out.
constexpr unsigned kMainMenuIdleTimeout = 120000;

// Waits for a choice (MainMenuChoice); -1 also means exit.
// interim: waits for one of the menu's keys (Ctrl-R records a demo, 'D' plays one); Esc exits;
// 120000 ms without input time out.
int main_menu_loop();
