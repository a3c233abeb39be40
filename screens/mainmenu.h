// The main menu window: a picture with six round buttons (intro, new game,
// load game, options, credits, exit), a notice line and the version. The
// game's main routine makes it, shows and hides it around the other screens
// and runs its loop for a choice.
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

// Makes the window, hidden (nothing when it stands already): 0, or -1
// after taking down what was made.
int main_menu_create();
// Removes the buttons, lets go of their pictures and deletes the window.
void main_menu_destroy();
// When made and shown: hides it, fading to black first when asked.
void main_menu_hide(int fade);
// When made and hidden: shows it, fading the colour table's palette in when
// asked.
void main_menu_show(int fade);
// 1 while the window is made and shown.
int main_menu_is_shown();
// The time-out in whole minutes (a count of 0 or less keeps the default).
void main_menu_set_timeout(int minutes);
int main_menu_get_timeout();

// Milliseconds after the loop began at which the menu times out, whatever
// input came meanwhile.
constexpr unsigned kMainMenuIdleTimeout = 120000;

// Runs the menu until a choice (MainMenuChoice); -1 when there is no menu
// (the caller takes it as exit).
int main_menu_loop();
