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
int main_menu_create();
// Destroys it.
void main_menu_destroy();
// Hides it, fading to black first when asked.
void main_menu_hide(int fade);
// Shows it, fading in when asked.
void main_menu_show(int fade);
// Milliseconds without input after which the menu times out.
constexpr unsigned kMainMenuIdleTimeout = 120000;

// Waits for a choice (MainMenuChoice); -1 also means exit.
int main_menu_loop();
