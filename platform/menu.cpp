/*
 * Draws a menu bar inside a window and runs the pulldowns that open beneath its titles.
 * Registering a bar hangs it on the window record, and each title added becomes a button plus an
 * entry in the bar. Activating a menu opens a pulldown window and runs its input loop, whose
 * result is an item index, -1 for no choice, or a lower number that asks for a neighbouring menu.
 * A pulldown can also run alone, without a bar, and then yields just an index or -1.
 */
#include "platform/menu.h"

#include <algorithm>
#include <cstdlib>

#include "platform/button.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

// The bar whose menu is open: one menu at a time.
MenuBar* g_active_bar = nullptr;

bool is_separator(const char* item) { return item == nullptr || item[0] == '\0'; }

// A rectangle of the bar's window in screen coordinates.
Rect to_screen(const MenuBar* bar, const Rect& r) {
  Rect window;
  if (win_get_rect(bar->win, &window) != 0) return r;
  return {r.ulx + window.ulx, r.uly + window.uly, r.lrx + window.ulx, r.lry + window.uly};
}

bool point_in(const Rect& r, int x, int y) {
  return x >= r.ulx && x <= r.lrx && y >= r.uly && y <= r.lry;
}

// Swaps the bar's two colours inside menu i's title and shows it.
void swap_title(const MenuBar* bar, int i) {
  // Swapping the same two colours twice restores the title, so one call highlights it and a second
  // one undoes that.
  Window* w = win_find(bar->win);
  if (w == nullptr || w->buffer == nullptr) return;
  const Rect& r = bar->menus[i].rect;
  int width = r.lrx - r.ulx + 1;
  int height = r.lry - r.uly + 1;
  if (width <= 0 || height <= 0) return;
  buf_swap_colors(w->buffer + r.uly * w->width + r.ulx, width, height, w->width,
                  win_resolve_color(bar->border_color) & 0xFF,
                  win_resolve_color(bar->background_color) & 0xFF);
  win_draw_rect(bar->win, &r);
}

void redraw_items(int win, const char* const* items, int count, int text_color,
                  int background_color, int selection) {
  int width = win_width(win);
  int h = text_height();
  // The fill starts at column 2 and row 8, which leaves the two one-pixel frames around the window
  // untouched.
  win_fill(win, 2, 8, width - 4, count * h, background_color);
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    if (!is_separator(items[i])) widest = std::max(widest, text_width(items[i]));
  }
  win_text(win, items, count, widest, 2, 8, text_color);
  if (selection != -1) {
    uint8_t* buf = win_get_buf(win);
    // Runs after the text is drawn, so the highlight covers the whole row, letters included. With
    // a text height of 10, item 2 starts at row 28.
    buf_intensity(buf + (8 + selection * h) * width + 2, width - 4, h, width);
  }
  win_draw(win);
}

}  // namespace

int win_register_menu_bar(int win, int x, int y, int width, int height, int border_color,
                          int background_color) {
  Window* w = win_find(win);
  if (w == nullptr || w->menu_bar != nullptr) return -1;
  if (x < 0 || y < 0 || width <= 0 || height <= 0) return -1;
  if (x + width > w->width || y + height > w->height) return -1;
  auto* bar = static_cast<MenuBar*>(internal_malloc(sizeof(MenuBar)));
  if (bar == nullptr) return -1;
  *bar = MenuBar{};
  bar->win = win;
  // Corners are inclusive, hence the -1; the width and height are recovered later by adding 1.
  bar->rect = {x, y, x + width - 1, y + height - 1};
  bar->count = 0;
  bar->border_color = border_color;
  bar->background_color = background_color;
  w->menu_bar = bar;
  win_fill(win, x, y, width, height, background_color);
  win_box(win, x, y, x + width - 1, y + height - 1, border_color);
  return 0;
}

int win_register_menu_pulldown(int win, int x, const char* title, int key, int item_count,
                               const char* const* items, int text_color, int background_color) {
  Window* w = win_find(win);
  if (w == nullptr || w->menu_bar == nullptr || title == nullptr) return -1;
  MenuBar* bar = w->menu_bar;
  if (bar->count >= kMenuBarMaxMenus) return -1;
  // x counts from the bar's left edge, not the window's.
  int X = bar->rect.ulx + x;
  // Centres the title in the bar: rows 0 to 19 and a text height of 10 give (0 + 19 - 10) / 2 = 4.
  int Y = (bar->rect.uly + bar->rect.lry - text_height()) / 2;
  int width = text_width(title);
  int height = text_height();
  if (win_register_button(win, X, Y, width, height, -1, -1, key, -1, nullptr, nullptr, nullptr,
                          0) == -1) {
    return -1;
  }
  win_print(win, title, 0, X, Y, bar->border_color | kTextNoFill);
  MenuEntry& entry = bar->menus[bar->count];
  entry.rect = {X, Y, X + width - 1, Y + height - 1};
  entry.key = key;
  entry.item_count = item_count;
  // Only the pointer is kept, so the item array must outlive the bar.
  entry.items = items;
  entry.text_color = text_color;
  entry.background_color = background_color;
  // The count grows last, so a failed button registration leaves the bar's entries as they were.
  ++bar->count;
  return 0;
}

void win_delete_menu_bar(int win) {
  Window* w = win_find(win);
  if (w == nullptr || w->menu_bar == nullptr) return;
  MenuBar* bar = w->menu_bar;
  // Paints over the bar in the window's own colour; this needs the rectangle, so it comes before
  // the bar is freed.
  win_fill(win, bar->rect.ulx, bar->rect.uly, bar->rect.lrx - bar->rect.ulx + 1,
           bar->rect.lry - bar->rect.uly + 1, w->color);
  if (g_active_bar == bar) g_active_bar = nullptr;
  internal_free(bar);
  w->menu_bar = nullptr;
}

// Returns the key of the menu that was open last, which may differ from the one first asked for,
// and leaves the chosen item's index in the input queue for the caller to read next. Returns -1
// with nothing queued when no item was chosen or another menu is already open.
int win_menu_activate(MenuBar* bar, int index) {
  if (g_active_bar != nullptr || bar == nullptr || index < 0 || index >= bar->count) return -1;
  g_active_bar = bar;

  int result;
  for (;;) {
    const MenuEntry& menu = bar->menus[index];
    // A single point: the title's left edge, one row under the bar, in screen coordinates.
    Rect below =
        to_screen(bar, {menu.rect.ulx, bar->rect.lry + 1, menu.rect.ulx, bar->rect.lry + 1});
    Rect rect;
    int win = win_pulldown_open(menu.items, menu.item_count, below.ulx, below.uly, menu.text_color,
                                menu.background_color, &rect);
    if (win == -1) {
      result = -1;
      break;
    }
    result = win_pulldown_run(win, &rect, menu.items, menu.item_count, menu.text_color,
                              menu.background_color, bar, index);
    if (result < -1) {
      // Undoes the -(menu + 2) encoding, which keeps clear of -1: menu 3 arrives as -5 and becomes
      // 5 - 2 = 3.
      index = -result - 2;
      continue;
    }
    break;
  }

  // Forget the bar before returning, so that the next menu can open.
  g_active_bar = nullptr;
  if (result == -1) return -1;
  // Flushing first makes the item index the next input read, ahead of leftover keys.
  flush_input_buffer();
  enqueue_input(result);
  return bar->menus[index].key;
}

int win_pulldown(const char* const* items, int count, int x, int y, int color) {
  Rect rect;
  int win = win_pulldown_open(items, count, x, y, color, kColorScheme0, &rect);
  if (win == -1) return -1;
  // Without a bar the loop has no neighbours to switch to, so results below -1 cannot occur.
  return win_pulldown_run(win, &rect, items, count, color, kColorScheme0, nullptr, 0);
}

int win_pulldown_open(const char* const* items, int count, int x, int y, int text_color,
                      int background_color, Rect* rect) {
  if (items == nullptr || count <= 0) return -1;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    if (!is_separator(items[i])) widest = std::max(widest, text_width(items[i]));
  }
  int h = text_height();
  int width = widest + 4;
  // Eight rows of margin above and below the items: 5 items at a text height of 10 make 66 rows.
  int height = count * h + 16;
  int win = win_add(x, y, width, height, background_color, kWinOnTop | kWinModal);
  if (win == -1) return -1;
  win_text(win, items, count, widest, 2, 8, text_color);
  win_box(win, 0, 0, width - 1, height - 1, color_index_of(0));
  win_box(win, 1, 1, width - 2, height - 2, text_color);
  win_draw(win);
  if (rect != nullptr) win_get_rect(win, rect);
  return win;
}

int win_pulldown_run(int win, const Rect* rect, const char* const* items, int count, int text_color,
                     int background_color, MenuBar* bar, int index) {
  if (bar != nullptr) swap_title(bar, index);

  int last_x, last_y;
  mouse_get_position(&last_x, &last_y);
  int key;
  // Waits for some input or for the mouse to travel more than 4 pixels on either axis, so slight
  // jitter after opening selects nothing. last_x and last_y keep the starting point, which lets
  // the main loop see that travel as a move.
  for (;;) {
    key = get_input();
    if (key != -1) break;
    int x, y;
    mouse_get_position(&x, &y);
    if (abs(x - last_x) > 4 || abs(y - last_y) > 4) break;
  }

  const Rect items_area = {rect->ulx, rect->uly + 8, rect->lrx, rect->lry - 9};
  const int h = text_height();
  // The selected item, or -1 while there is none.
  int n = -1;
  int result;
  for (;;) {
    bool redraw = false;
    int mx, my;
    mouse_get_position(&mx, &my);
    if (key == -2) {
      if (bar != nullptr && point_in(to_screen(bar, bar->rect), mx, my)) {
        int other = -1;
        for (int k = 0; k < bar->count; ++k) {
          // The open menu's own title is skipped, otherwise pointing at it would close and reopen
          // the same menu.
          if (k != index && point_in(to_screen(bar, bar->menus[k].rect), mx, my)) {
            other = k;
            break;
          }
        }
        if (other != -1) {
          result = -(other + 2);
          break;
        }
      }
      int buttons = mouse_get_buttons();
      // A release or a fresh press ends the menu; a press that is merely being held does not. The
      // result is the item already selected, not one worked out from the click position.
      if ((buttons & kMouseLeftRelease) ||
          ((buttons & kMouseLeftPress) && !(buttons & kMouseLeftHeld))) {
        result = point_in(items_area, mx, my) ? n : -1;
        break;
      }
    }
    if (key == kKeyEsc) {
      result = -1;
      break;
    }
    if (key == kKeyEnter) {
      result = n;
      break;
    }
    if (key == kKeyLeft && bar != nullptr && index > 0) {
      // Menu 2 gives -(2 - 1 + 2) = -3, which the caller turns back into 1. The ends of the bar do
      // not wrap.
      result = -(index - 1 + 2);
      break;
    }
    if (key == kKeyRight && bar != nullptr && index < bar->count - 1) {
      result = -(index + 1 + 2);
      break;
    }
    if (key == kKeyUp) {
      if (n > 0) {
        // Steps over separators: with one at index 2, Up from 3 lands on 1. Up does nothing while
        // no item is selected, whereas Down then starts from the top.
        do {
          --n;
        } while (n > 0 && is_separator(items[n]));
        redraw = true;
      }
    } else if (key == kKeyDown) {
      if (n < count - 1) {
        do {
          ++n;
        } while (n < count - 1 && is_separator(items[n]));
        redraw = true;
      }
    } else if (key != -2 && (mx != last_x || my != last_y)) {
      if (point_in(items_area, mx, my)) {
        // Turns the row under the mouse into an item: 25 rows below the window's top with a text
        // height of 10 gives (25 - 8) / 10 = 1. A separator clears the selection, while leaving
        // the area keeps it.
        n = (my - rect->uly - 8) / h;
        if (n >= count) n = count - 1;
        if (is_separator(items[n])) n = -1;
        redraw = true;
      }
      last_x = mx;
      last_y = my;
    }
    if (redraw) redraw_items(win, items, count, text_color, background_color, n);
    key = get_input();
  }

  // Every way out of the loop arrives here, so the window is gone and the title restored before
  // the caller opens another menu.
  win_delete(win);
  if (bar != nullptr) swap_title(bar, index);
  return result;
}
