// Pull-down menus and the menu bar. A window can carry one bar of up to 15
// menu titles; each title is an invisible button posting the menu's key.
// When get_input sees such a key (win_check_menu_keys), the menu opens as a
// modal pull-down under its title, and a pick comes back as two events: the
// menu's key, then the item's number. A free-standing pull-down can also be
// run at any place (win_pulldown).
#pragma once

#include <cstdint>

#include "platform/rect.h"

constexpr int kMenuBarMaxMenus = 15;

struct MenuEntry {
  Rect rect;  // the title, in window coordinates
  int32_t key;
  int32_t item_count;
  const char* const* items;  // "" is a separator that cannot be chosen
  int32_t text_color;
  int32_t background_color;
};

// Hung on the window's menu_bar field; allocated with internal_malloc, so the
// window manager frees it with internal_free when the window goes.
struct MenuBar {
  int32_t win;
  Rect rect;  // window coordinates
  int32_t count;
  MenuEntry menus[kMenuBarMaxMenus];
  int32_t border_color;  // the bar's outline and the titles' text
  int32_t background_color;
};

int win_register_menu_bar(int win, int x, int y, int width, int height, int border_color,
                          int background_color);
int win_register_menu_pulldown(int win, int x, const char* title, int key, int item_count,
                               const char* const* items, int text_color, int background_color);
void win_delete_menu_bar(int win);
// Runs menu i of the bar: the menu's key when an item was picked (the item's
// number is then the next event), else -1.
int win_menu_activate(MenuBar* bar, int index);
int win_pulldown(const char* const* items, int count, int x, int y, int color);
int win_pulldown_open(const char* const* items, int count, int x, int y, int text_color,
                      int background_color, Rect* rect);
// The item index, -1, or -(k + 2) to switch to menu k of the bar.
int win_pulldown_run(int win, const Rect* rect, const char* const* items, int count, int text_color,
                     int background_color, MenuBar* bar, int index);
