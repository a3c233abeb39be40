/*
 * Builds small windows for choosing from a list, typing a string or number, reading a message and
 * answering a question, plus a scrolling debug window and short notices that vanish by themselves.
 * The dialogs draw into a new window, then read get_input in a loop of their own until a key ends
 * it, and delete the window before returning. Their buttons mostly send key codes, so mouse and
 * keyboard go through the same loop. The debug window and the notices do not wait: they return at
 * once and are closed by button functions or, for notices, by the background process
 * timed_msg_tick. timed_msg_init has to run before the first notice.
 */
#include "platform/dialog.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/button.h"
#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"

namespace {

constexpr int kDialogFlags = kWinOnTop | kWinModal;  // 0x14

int black_index() { return color_index_of(0); }

// Palette index of a colour code, flags above bit 16 kept.
int resolve(int color) { return win_resolve_color(color); }

// Light edge first, dark edge second; sunken swaps the two. Both take corner coordinates, while
// lighten and show_rect take a width and height.
void raised(int win, int ulx, int uly, int lrx, int lry) {
  win_shaded_box(win, ulx, uly, lrx, lry, kColorSchemeLight, kColorSchemeDark);
}

void sunken(int win, int ulx, int uly, int lrx, int lry) {
  win_shaded_box(win, ulx, uly, lrx, lry, kColorSchemeDark, kColorSchemeLight);
}

// Changes the pixels already in the window buffer, so the text has to be drawn first. The old look
// comes back only by painting the area again, as list_refill_row does.
void lighten(int win, int x, int y, int width, int height) {
  uint8_t* buf = win_get_buf(win);
  int pitch = win_width(win);
  if (buf == nullptr || width <= 0 || height <= 0) return;
  buf_intensity(buf + y * pitch + x, width, height, pitch);
}

void show_rect(int win, int x, int y, int width, int height) {
  // Rect corners are inclusive: x 8 and width 10 give 8 to 17.
  Rect r = {x, y, x + width - 1, y + height - 1};
  win_draw_rect(win, &r);
}

// ---------------------------------------------------------------------------
// The list selection.

struct ListState {
  int win;
  const char* const* strings;
  int count;
  int color;
  int visible;  // V
  // Index of the string in the first row shown, between 0 and list_max_top.
  int top;
  // Counted from top, so the chosen entry is strings[top + selection]. Scrolling leaves the row
  // alone and thereby changes the entry.
  int selection;   // row
  int width;       // W
  int list_width;  // L
  int h;
  int list_top;   // T
  int track_top;  // S
  // Where the thumb is drawn now. It has to keep the old place until that place has been erased.
  int thumb_y;
};

int thumb_y_for(const ListState& s) {
  // Without this test a list that just fits would divide by zero below.
  if (s.count <= s.visible) return s.track_top;
  // The thumb's travel is the track height less 16 pixels, shared out over the possible values of
  // top. With 10 rows of 10 pixels the travel is 100 - 20 - 31 = 49; for 30 strings top runs to
  // 20, so top 10 puts the thumb 49 * 10 / 20 = 24 pixels down and top 20 puts it 49 down.
  return s.track_top + (s.visible * s.h - 2 * s.h - 31) * s.top / (s.count - s.visible);
}

void list_print_row(const ListState& s, int row) {
  int index = s.top + row;
  // A list shorter than the window leaves its last rows blank.
  if (index >= s.count) return;
  // Through win_text, so that an empty entry shows as a separator.
  win_text(s.win, &s.strings[index], 1, s.list_width, 8, s.list_top + row * s.h,
           s.color | kTextNoFill);
}

void list_refill_row(const ListState& s, int row) {
  // The row is printed without a background of its own, so the fill is what removes the old text
  // and the highlight.
  win_fill(s.win, 8, s.list_top + row * s.h, s.list_width, s.h, kColorScheme0);
  list_print_row(s, row);
}

void list_fill_area(const ListState& s) {
  win_fill(s.win, 5, s.list_top - 2, s.list_width + 6, s.visible * s.h + 2, kColorScheme0);
}

void list_print(const ListState& s) {
  int rows = std::min(s.visible, s.count - s.top);
  for (int r = 0; r < rows; ++r) list_print_row(s, r);
}

void list_draw_thumb(const ListState& s) {
  raised(s.win, s.width - 21, s.thumb_y, s.width - 21 + 13, s.thumb_y + 13);
  lighten(s.win, s.width - 21, s.thumb_y, 14, 14);
}

void list_select_row(const ListState& s) {
  lighten(s.win, 8, s.list_top + s.selection * s.h, s.list_width, s.h);
}

// Repaints after top has changed. The order matters: the fill wipes the old rows, the text goes on
// it, and the highlight works on the finished text.
void list_after_scroll(ListState& s) {
  list_fill_area(s);
  list_print(s);
  list_select_row(s);
  if (s.count > s.visible) {
    // Erases the thumb at its old place before thumb_y gets the new one.
    win_fill(s.win, s.width - 21, s.thumb_y, 15, 15, kColorScheme0);
    s.thumb_y = thumb_y_for(s);
    list_draw_thumb(s);
  }
  win_draw(s.win);
}

// Repaints and shows just the two rows concerned, not the whole window. The caller makes sure that
// row holds an entry.
void list_move_selection(ListState& s, int row) {
  int old = s.selection;
  s.selection = row;
  list_refill_row(s, old);
  show_rect(s.win, 8, s.list_top + old * s.h, s.list_width, s.h);
  list_select_row(s);
  show_rect(s.win, 8, s.list_top + row * s.h, s.list_width, s.h);
}

int list_max_top(const ListState& s) { return std::max(s.count - s.visible, 0); }

void list_scroll_to(ListState& s, int top) {
  // Callers may ask for a top outside the range. With 25 strings and 10 rows, a page down from 12
  // asks for 22 and gets 15. If that changes nothing, no repaint is done.
  top = std::clamp(top, 0, list_max_top(s));
  if (top == s.top) return;
  s.top = top;
  list_after_scroll(s);
}

// ---------------------------------------------------------------------------
// Line editing.

void draw_field(int win, const std::string& shown, int x, int y, int* old_width, int text_color,
                int background_color) {
  uint8_t* buf = win_get_buf(win);
  int pitch = win_width(win);
  if (buf == nullptr) return;
  // The buffer's pitch is the window width, so this is the room up to the right edge. A field that
  // starts beyond it or does not fit above the bottom edge is not drawn, because the calls below
  // write straight into the buffer.
  int room = pitch - x;
  int h = text_height();
  if (room <= 0 || y + h > win_height(win)) return;
  // resolve keeps the flag bits; the fill wants the palette index alone, while the text colour
  // below keeps its flags.
  int bg = resolve(background_color) & 0xFF;
  // Clears the wider of the old and the new text, so that a shortened line leaves nothing behind:
  // after 50 pixels of text, a new one of 42 still clears 50.
  int width = std::min(std::max(*old_width, text_width(shown.c_str())), room);
  if (width > 0) buf_fill(buf + y * pitch + x, width, h, pitch, bg);
  text_to_buf(buf + y * pitch + x, shown.c_str(), room, pitch, resolve(text_color));
  if (width > 0) show_rect(win, x, y, width, h);
  *old_width = std::min(text_width(shown.c_str()), room);
}

// ---------------------------------------------------------------------------
// The debug window.

int g_debug_win = -1;
// Where win_debug puts its next character. It starts at the top left of the text area and carries
// over from call to call, so a text without a newline is continued by the next.
int g_debug_x = 9;
int g_debug_y = 26;
// Resetting the id makes the next win_debug build a new window.
void debug_close(int /*button_id*/, int /*key*/) {
  if (g_debug_win != -1) {
    win_delete(g_debug_win);
    g_debug_win = -1;
  }
}

int debug_make_window() {
  int win = win_add(80, 80, 300, 192, kColorBackground, kWinOnTop);
  if (win == -1) return -1;
  int h = text_height();
  win_border(win);
  win_fill(win, 8, 8, 284, h, kColorScheme0);
  win_print(win, "Debug", 0, (300 - text_width("Debug")) / 2, 8, kColorSchemeText | kTextNoFill);
  sunken(win, 8, 8, 291, h + 8);
  win_fill(win, 9, 26, 282, 135, kColorScheme0);
  sunken(win, 8, 25, 291, h + 145);
  int close = win_register_text_button(win, (300 - text_width("Close")) / 2, 178 - h, -1, -1, -1,
                                       -1, "Close", 0);
  // Close works through a function and not a key code, since no input loop waits on this window.
  win_register_button_func(close, nullptr, nullptr, nullptr, debug_close);
  win_register_button(win, 8, 8, 284, h, -1, -1, -1, -1, nullptr, nullptr, nullptr,
                      kButtonDragsWindow);
  g_debug_x = 9;
  g_debug_y = 26;
  return win;
}

// Moves the text area up by h pixel rows and the writing position with it. With h 10, rows 36 to
// 160 go to 26 to 150 and rows 151 to 160 are cleared. Going from the top down, a row is read
// before it is overwritten. The caller draws the window.
void debug_scroll(int h) {
  uint8_t* buf = win_get_buf(g_debug_win);
  int pitch = win_width(g_debug_win);
  // The text area: x 9..290, y 26..160.
  for (int y = 26; y + h <= 160; ++y) {
    memmove(buf + y * pitch + 9, buf + (y + h) * pitch + 9, 282);
  }
  win_fill(g_debug_win, 9, 161 - h, 282, h, kColorScheme0);
  g_debug_y -= h;
}

// ---------------------------------------------------------------------------
// Timed notices.

struct Notice {
  uint32_t start;
  int win;
  int slot;
};

struct NoticeSlot {
  bool taken;
  int y;
};

// The first g_notice_count entries are in use, oldest first; timed_msg_tick relies on that order.
Notice g_notices[kTimedNoticeMax];
int g_notice_count = 0;
NoticeSlot g_slots[kTimedNoticeMax];
int g_margin = 10;
int g_centre_x = 320;
uint32_t g_timeout = kTimedNoticeTimeout;
bool g_notices_ready = false;
// Set while timed_msg_tick runs, so that a call made from within it returns at once.
bool g_in_tick = false;

// Deletes the window and frees the slot while entry i still names them; the shift then closes the
// gap and keeps the order by age. The background process runs only while there are notices, so it
// goes with the last one.
void notice_remove_at(int i) {
  win_delete(g_notices[i].win);
  g_slots[g_notices[i].slot].taken = false;
  for (int j = i; j + 1 < g_notice_count; ++j) g_notices[j] = g_notices[j + 1];
  --g_notice_count;
  if (g_notice_count == 0) remove_bk_process(timed_msg_tick);
}

void notice_clicked(int button_id, int /*key*/) {
  // Looks the notice up by its window, because its place in the array shifts when older ones go.
  int win = win_button_window(button_id);
  for (int i = 0; i < g_notice_count; ++i) {
    if (g_notices[i].win == win) {
      notice_remove_at(i);
      return;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------

int list_find_first_letter(const char* const* strings, int count, int letter) {
  // Case is ignored. The mask and the cast keep the arguments of tolower in the range 0 to 255,
  // outside which its behaviour is undefined.
  int want = tolower(letter & 0xFF);
  for (int i = 0; i < count; ++i) {
    if (strings[i] != nullptr && tolower(static_cast<unsigned char>(strings[i][0])) == want) {
      return i;
    }
  }
  return -1;
}

int win_list_select(const char* title, const char* const* strings, int count,
                    ListSelectFunc callback, int x, int y, int color) {
  return win_list_select_at(title, strings, count, callback, x, y, color, 0);
}

int win_list_select_at(const char* title, const char* const* strings, int count,
                       ListSelectFunc callback, int x, int y, int color, int start) {
  // Returns the chosen index, or -1 for Esc, for unusable arguments or when no window could be
  // opened. With a callback the list stays open after a choice, so Esc is the way out and the
  // result is then -1.
  if (!win_active() || strings == nullptr || count <= 0) return -1;
  if (title == nullptr) title = "";
  ListState s{};
  s.strings = strings;
  s.count = count;
  s.color = color;
  s.h = text_height();
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    if (strings[i] != nullptr) widest = std::max(widest, text_width(strings[i]));
  }
  int title_width = text_width(title);
  // The scroll bar column takes the extra 20 pixels. A widest string of 100 under a title of 60
  // gives a width of 136 and a list width of 100; a title of 150 gives 170 and 134.
  s.width = std::max(widest + 16, title_width) + 20;
  s.list_width = s.width - 36;

  int height = 0;
  s.win = -1;
  // Starts with 10 rows and takes one fewer each time win_add fails, down to 6. With 10-pixel text
  // the height goes from 152 to 112.
  for (s.visible = 10; s.visible >= 6; --s.visible) {
    height = (s.visible + 3) * s.h + 22;
    s.win = win_add(x, y, s.width, height, kColorBackground, kDialogFlags);
    if (s.win != -1) break;
  }
  if (s.win == -1) return -1;
  const int W = s.width;
  const int h = s.h;
  const int V = s.visible;

  uint8_t* buf = win_get_buf(s.win);
  draw_box(buf, W, 0, 0, W - 1, height - 1, black_index());
  raised(s.win, 1, 1, W - 2, height - 2);

  win_fill(s.win, 5, 5, W - 11, h + 3, kColorScheme0);
  win_print(s.win, title, 0, W / 2 - title_width / 2, 8, kColorSchemeText | kTextShadow);
  sunken(s.win, 5, 5, W - 6, h + 8);

  s.list_top = h + 16;
  const int T = s.list_top;
  list_fill_area(s);
  sunken(s.win, 5, T - 3, s.list_width + 10, T + V * h);

  if (start < 0 || start >= count) start = 0;
  // Puts start in the first row unless that would leave blank rows at the end. With 25 strings and
  // 10 rows, start 12 gives top 12 and row 0, while start 20 gives top 15 and row 5. With 4
  // strings, start 2 gives top 0 and row 2.
  s.top = count - start < V ? std::max(count - V, 0) : start;
  s.selection = start - s.top;
  list_print(s);
  list_select_row(s);

  win_register_text_button(s.win, W - 25, T - 3, -1, -1, kKeyUp, -1, "\x18", 0);
  win_register_text_button(s.win, W - 25, T + V * h - h - 5, -1, -1, kKeyDown, -1, "\x19", 0);
  win_register_text_button(s.win, W / 2 - 32, height - h - 14, -1, -1, -1, kKeyEsc, "Done", 0);

  s.track_top = T + h + 7;
  const int S = s.track_top;
  const int track_height = T + V * h - S - h - 8;
  win_fill(s.win, W - 21, S, 15, track_height, kColorScheme0);
  win_register_button(s.win, W - 21, S, 15, track_height, -1, -1, kKeyListTrack, -1, nullptr,
                      nullptr, nullptr, 0);
  sunken(s.win, W - 22, S - 1, W - 6, T + V * h - h - 9);
  s.thumb_y = thumb_y_for(s);
  list_draw_thumb(s);

  // One button per row: the pointer entering it selects the row, and a click accepts it. The codes
  // are consecutive from two bases, so the loop below gets the row by subtraction.
  for (int r = 0; r < V; ++r) {
    win_register_button(s.win, 8, T + r * h, s.list_width, h, kKeyListRowEntered + r, -1,
                        kKeyListRowClicked + r, -1, nullptr, nullptr, nullptr, 0);
  }
  win_register_button(s.win, 0, 0, W, h + 8, -1, -1, -1, -1, nullptr, nullptr, nullptr,
                      kButtonDragsWindow);

  win_draw(s.win);

  int result = -1;
  for (;;) {
    int key = get_input();
    // The row code of a click is not used to find the entry; the pointer has already moved the
    // selection when it entered a filled row.
    if (key == kKeyEnter || (key >= kKeyListRowClicked && key < kKeyListRowClicked + V)) {
      int index = s.top + s.selection;
      if (callback != nullptr) {
        callback(strings, index);
        continue;
      }
      result = index;
      break;
    }
    if (key == kKeyEsc) break;
    if (key == kKeyListTrack) {
      Rect r;
      win_get_rect(s.win, &r);
      int mx, my;
      mouse_get_position(&mx, &my);
      // The mouse position is relative to the screen and thumb_y to the window. A click above the
      // thumb becomes a page up and one below it a page down, both handled by the switch further
      // on; a click on the thumb does nothing.
      int wy = my - r.uly;
      if (wy < s.thumb_y) {
        key = kKeyPageUp;
      } else if (wy > s.thumb_y + 14) {
        key = kKeyPageDown;
      } else {
        continue;
      }
    }
    if (key >= kKeyListRowEntered && key < kKeyListRowEntered + V) {
      int row = key - kKeyListRowEntered;
      // The test against count keeps the selection off the blank rows of a short list.
      if (row != s.selection && row < count) list_move_selection(s, row);
      continue;
    }
    switch (key) {
      case kKeyUp:
        // Moves within the window first and scrolls by one only when the selection is already in
        // the first row. Down mirrors this at the last row.
        if (s.selection > 0) {
          list_move_selection(s, s.selection - 1);
        } else if (s.top > 0) {
          list_scroll_to(s, s.top - 1);
        }
        break;
      case kKeyDown:
        if (s.selection < V - 1 && s.selection < count - 1) {
          list_move_selection(s, s.selection + 1);
        } else if (s.top + V < count) {
          list_scroll_to(s, s.top + 1);
        }
        break;
      case kKeyPageUp:
        list_scroll_to(s, s.top - V);
        break;
      case kKeyPageDown:
        list_scroll_to(s, s.top + V);
        break;
      case kKeyHome:
        list_scroll_to(s, 0);
        break;
      case kKeyEnd:
        // Negative for a short list; list_scroll_to turns that into 0. Home and End scroll only,
        // and the selected row stays where it is.
        list_scroll_to(s, count - V);
        break;
      default:
        // isalpha is defined only for values in the range of a byte, so the larger key codes are
        // kept from it. Letters jump only in a list that can scroll.
        if (key > 0 && key < 256 && isalpha(key) && count > V) {
          int index = list_find_first_letter(strings, count, key);
          if (index != -1) {
            // The match goes to the first row, or lower when too few strings follow it. With 30
            // strings and 10 rows, a match at 25 gives top 20 and row 5.
            int top = std::min(index, count - V);
            if (top != s.top) {
              s.top = top;
              s.selection = index - top;
              list_after_scroll(s);
            } else if (index - top != s.selection) {
              list_move_selection(s, index - top);
            }
          }
        }
        break;
    }
  }
  win_delete(s.win);
  return result;
}

namespace {

// What a typed character does to the text being edited.
using LineAccept = void (*)(std::string* text, size_t limit, int key, int allow_minus);

void accept_any(std::string* text, size_t limit, int key, int) {
  // A key past the limit is dropped. Enter, Esc and Backspace do not come here, as edit_line
  // handles them itself.
  if (key >= 1 && key <= 255 && text->size() < limit) text->push_back(static_cast<char>(key));
}

// Digits, and a minus sign first when allowed. A digit that takes the number
// past what an int holds is refused, as a key past the field's length is:
// Enter could not store it.
void accept_number(std::string* text, size_t limit, int key, int allow_minus) {
  if (key >= '0' && key <= '9') {
    if (text->size() >= limit) return;
    text->push_back(static_cast<char>(key));
    // Adds the digit first, then tests the whole number. The text held an int before, so one more
    // digit stays well within long long. After 214748364 a 7 is kept and an 8 is taken back; after
    // -214748364 the 8 is kept too.
    long long number = strtoll(text->c_str(), nullptr, 10);
    if (number > INT_MAX || number < INT_MIN) text->pop_back();
  } else if (key == '-') {
    if (allow_minus && text->empty() && limit > 0) text->push_back('-');
  }
}

// The line editor of the string and number entries: edits text at (x, y)
// with an underscore as the cursor until Enter (0) or Esc (-1), and leaves
// the text shown without the cursor. Backspace as the first key clears the
// whole text, later it takes the last character; with delete_key_left Left
// (331) takes the last character too. Keys from 256 up are ignored.
int edit_line(int win, std::string* text, size_t limit, int x, int y, int text_color,
              int background_color, LineAccept accept, int allow_minus, bool delete_key_left) {
  int old_width = 0;
  draw_field(win, *text + "_", x, y, &old_width, text_color, background_color);
  bool first = true;
  int result;
  for (;;) {
    int key = get_input();
    // These two codes are skipped before first is touched, so they do not count as the first key.
    if (key == -1 || key == -2) continue;
    bool was_first = first;
    first = false;
    if (key == kKeyEnter || key == kKeyEsc) {
      result = key == kKeyEnter ? 0 : -1;
      break;
    }
    if (key == kKeyBackspace || (delete_key_left && key == kKeyLeft)) {
      // With "abc" in the field, Backspace at once empties it, while typing d and then Backspace
      // gives "abc" again. An ignored key uses up the first key as well.
      if (key == kKeyBackspace && was_first) {
        text->clear();
      } else if (!text->empty()) {
        text->pop_back();
      }
    } else if (key >= 1 && key <= 255) {
      accept(text, limit, key, allow_minus);
    } else {
      continue;
    }
    draw_field(win, *text + "_", x, y, &old_width, text_color, background_color);
  }
  // old_width still includes the underscore, so this repaint wipes it.
  draw_field(win, *text, x, y, &old_width, text_color, background_color);
  return result;
}

}  // namespace

int win_input_str(int win, char* buffer, size_t size, int max, int x, int y, int text_color,
                  int background_color) {
  if (win_find(win) == nullptr || buffer == nullptr || size == 0) return -1;
  // The text never grows past the buffer: at most size - 1 characters.
  size_t limit = std::min(static_cast<size_t>(std::max(max, 0)), size - 1);
  // Reads at most size bytes, so a buffer without a terminating zero is not read past its end.
  std::string text(buffer, strnlen(buffer, size));
  if (text.size() > limit) text.resize(limit);
  // The text stays, with Esc too.
  int result =
      edit_line(win, &text, limit, x, y, text_color, background_color, accept_any, 0, false);
  // The limit is size - 1 at most, so the text and its terminating zero fit.
  memcpy(buffer, text.c_str(), text.size() + 1);
  return result;
}

// The buffer needs room for max + 1 bytes. Cancel returns -1, yet the buffer then holds the edited
// text.
int win_get_str(char* buffer, int max, const char* title, int x, int y) {
  if (!win_active() || buffer == nullptr || max < 0) return -1;
  if (title == nullptr) title = "";
  int h = text_height();
  // Room for max characters of text_max width and one more for the cursor. With text_max 8 and max
  // 20 that is 168, and the window is 184 wide if the title needs less. The minimum of 160 leaves
  // room for both buttons.
  int W = std::max(std::max(text_width(title) + 12, (max + 1) * text_max()) + 16, 160);
  int H = 5 * h + 16;
  int win = win_add(x, y, W, H, kColorBackground, kDialogFlags);
  if (win == -1) return -1;
  win_border(win);
  win_fill(win, 14, h + 14, W - 28, h + 2, kColorScheme0);
  sunken(win, 14, h + 14, W - 14, 2 * h + 16);
  win_print(win, title, 0, 8, 8, kColorSchemeTitle);
  // The buttons send the same codes as the keys that end edit_line, so they need no handling here.
  win_register_text_button(win, W / 2 - 72, H - h - 14, -1, -1, -1, kKeyEnter, "Done", 0);
  win_register_text_button(win, W / 2 + 8, H - h - 14, -1, -1, -1, kKeyEsc, "Cancel", 0);
  win_draw(win);
  int result = win_input_str(win, buffer, static_cast<size_t>(max) + 1, max, 16, h + 16,
                             kColorSchemeText, kColorScheme0);
  win_delete(win);
  return result;
}

namespace {

int num_digits(int value) {
  char text[16];
  // snprintf returns the length written, so a minus sign counts: -100 gives 4.
  return snprintf(text, sizeof(text), "%d", value);
}

}  // namespace

int win_input_num(int win, int* value, int max_chars, int start_empty, int allow_minus, int x,
                  int y) {
  if (win_find(win) == nullptr || value == nullptr) return -1;
  // One of max_chars is kept for the cursor.
  size_t limit = static_cast<size_t>(std::max(max_chars - 1, 0));
  std::string text;
  // Only the low byte of start_empty decides.
  if (!(start_empty & 0xFF)) text = std::to_string(*value);
  if (text.size() > limit) text.resize(limit);
  int result = edit_line(win, &text, limit, x, y, kColorSchemeText, kColorScheme0, accept_number,
                         allow_minus, true);
  // An empty field or a lone minus sign gives 0. Larger texts have been refused by accept_number,
  // so the number fits an int. Esc leaves the value untouched.
  if (result == 0) *value = atoi(text.c_str());
  return result;
}

int win_get_num(int* value, int min, int max, int start_empty, const char* title, int x, int y) {
  if (!win_active() || value == nullptr || max < min) return -1;
  if (title == nullptr) title = "";
  *value = std::clamp(*value, min, max);
  // Taken after the clamp, so what is restored later lies in the range. The caller's value is
  // clamped even if the window cannot be opened.
  const int opening = *value;
  // The longer of the two limits, plus one for the cursor: -5 to 100 gives 3 + 1 = 4.
  int n = std::max(num_digits(min), num_digits(max)) + 1;
  int h = text_height();
  int F = n * text_max();
  int W = std::max(std::max(text_width(title), F) + 16, 160);
  int H = 5 * h + 16;
  int win = win_add(x, y, W, H, kColorBackground, kDialogFlags);
  if (win == -1) return -1;
  win_border(win);
  int fx = (W - F) / 2;
  win_fill(win, fx, h + 14, F, h + 2, kColorScheme0);
  sunken(win, fx - 2, h + 12, fx + F + 1, 2 * h + 15);
  win_print(win, title, W - 16, 8, 8, kColorSchemeTitle);
  win_register_text_button(win, W / 2 - 72, H - h - 14, -1, -1, -1, kKeyEnter, "Done", 0);
  win_register_text_button(win, W / 2 + 16, H - h - 14, -1, -1, -1, kKeyEsc, "Cancel", 0);
  win_draw(win);

  int result;
  for (;;) {
    // The typing is limited only to an int, so the range is tested here. A number outside it
    // brings up a message, and the editing starts again from the opening value; Esc leaves the
    // loop.
    result = win_input_num(win, value, n, start_empty, min < 0, fx, h + 15);
    if (result != 0 || (*value >= min && *value <= max)) break;
    char message[96];
    // Two ints of 11 characters each make a text of 58 characters at most, so it fits.
    snprintf(message, sizeof(message), "Please enter a number between %d and %d.", min, max);
    win_msg(message, x - 70, y + 100, kColorSchemeWarning);
    *value = opening;
  }
  if (result != 0) *value = opening;
  win_delete(win);
  return result;
}

namespace {

// The window of a one-line message with its buttons in the bottom row: at
// least min_text pixels of room for the text, which goes at (16, 8) in the
// colour. The window id (W wide, H high), or -1.
int open_message(const char* text, int min_text, int x, int y, int color, int* W, int* H) {
  // W and H are not set on this return, so the caller has to test for -1 before using them.
  if (!win_active() || text == nullptr) return -1;
  *W = std::max(text_width(text) + 16, min_text) + 16;
  *H = 3 * text_height() + 16;
  int win = win_add(x, y, *W, *H, kColorBackground, kDialogFlags);
  if (win == -1) return -1;
  win_border(win);
  win_print(win, text, 0, 16, 8, color);
  return win;
}

}  // namespace

int win_msg(const char* text, int x, int y, int color) {
  int W, H;
  int win = open_message(text, 80, x, y, color, &W, &H);
  if (win == -1) return -1;
  int h = text_height();
  win_register_text_button(win, W / 2 - 32, H - h - 14, -1, -1, -1, kKeyEsc, "Done", 0);
  win_draw(win);
  // Ends on 27, the ASCII code of Esc; other keys, Enter included, are read and dropped.
  while (get_input() != 27) {
  }
  win_delete(win);
  return 0;
}

// Returns 1 for yes, 0 for no and -1 when the window could not be opened, so a caller has to test
// for 1 and not just for non-zero.
int win_yes_no(const char* text, int x, int y, int color) {
  int W, H;
  int win = open_message(text, 144, x, y, color, &W, &H);
  if (win == -1) return -1;
  int h = text_height();
  win_register_text_button(win, W / 2 - 64, H - h - 14, -1, -1, -1, 'y', "Yes", 0);
  win_register_text_button(win, W / 2 + 16, H - h - 14, -1, -1, -1, 'n', "No", 0);
  win_draw(win);
  int result;
  for (;;) {
    int key = get_input();
    if (key == kKeyEnter || key == ' ' || key == 'Y' || key == 'y') {
      result = 1;
      break;
    }
    if (key == kKeyEsc || key == 'N' || key == 'n') {
      result = 0;
      break;
    }
  }
  win_delete(win);
  return result;
}

int win_msg_list(const char* title, const char* const* lines, int count, int x, int y, int color,
                 const char* label) {
  if (!win_active() || lines == nullptr || count < 0) return -1;
  if (title == nullptr) title = "";
  int h = text_height();
  int H = (count + 3) * h + 28;
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    if (lines[i] != nullptr) widest = std::max(widest, text_width(lines[i]));
  }
  int W = std::max(widest + 16, text_width(title) + 16) + 16;
  // Keeps the right edge on the screen: on a screen 640 wide with x 100, the window is at most 540
  // wide.
  W = std::min(W, scr_size.lrx - scr_size.ulx + 1 - x);
  int win = win_add(x, y, W, H, kColorBackground, kDialogFlags);
  if (win == -1) return -1;
  win_border(win);
  win_print(win, title, 0, 8, 8, kColorSchemeText | kTextShadow);
  win_fill(win, 12, h + 13, W - 24, count * h + 7, kColorScheme0);
  sunken(win, 12, h + 13, W - 13, h + 13 + count * h + 6);
  win_text(win, lines, count, W - 32, 16, h + 16, color);
  // With a label there are two buttons, and the result tells which was chosen: 1 for the labelled
  // one, 0 for Done or Esc.
  if (label == nullptr) {
    win_register_text_button(win, W / 2 - 32, H - h - 14, -1, -1, -1, kKeyEsc, "Done", 0);
  } else {
    win_register_text_button(win, W / 2 - text_width(label) - 32, H - h - 14, -1, -1, -1,
                             kKeyBoxSecondButton, label, 0);
    win_register_text_button(win, W / 2 + 16, H - h - 14, -1, -1, -1, kKeyEsc, "Done", 0);
  }
  win_draw(win);
  int result;
  for (;;) {
    int key = get_input();
    if (key == kKeyEsc) {
      result = 0;
      break;
    }
    if (key == kKeyBoxSecondButton) {
      result = 1;
      break;
    }
  }
  win_delete(win);
  return result;
}

int win_debug(const char* text) {
  if (!win_active() || text == nullptr) return -1;
  // As the debug sink, a message logged while the window is being drawn
  // would come back here; it is dropped rather than recursing.
  static bool busy = false;
  if (busy) return 0;
  // The destructor clears busy on each of the returns below, the failed window included.
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } guard;
  // The window may have been deleted without going through debug_close, so the id is checked as
  // well.
  if (g_debug_win == -1 || win_find(g_debug_win) == nullptr) {
    g_debug_win = debug_make_window();
    if (g_debug_win == -1) return -1;
  }
  int h = text_height();
  char one[2] = {0, 0};
  // Read as unsigned, so that characters above 127 do not reach text_char_width as negative
  // numbers.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
    int width = text_char_width(*p);
    // A character that would pass the right edge starts a new line: at 285 a width of 8 would
    // reach 293, past 291. The scroll that follows comes before the printing, so a newline at the
    // end of a text makes room at once.
    if (*p == '\n' || g_debug_x + width > 291) {
      g_debug_x = 9;
      g_debug_y += h;
    }
    while (g_debug_y + h > 160) debug_scroll(h);
    if (*p == '\n') continue;
    one[0] = static_cast<char>(*p);
    win_print(g_debug_win, one, 0, g_debug_x, g_debug_y, kColorSchemeText | kTextNoFill);
    g_debug_x += width + text_spacing();
  }
  // Shown once after the whole text, not for each character.
  win_draw(g_debug_win);
  return 0;
}

int win_debug_window() { return g_debug_win; }

// ---------------------------------------------------------------------------

int timed_msg_init() {
  g_margin = scr_size.lry > 478 ? 16 : 10;
  g_centre_x = scr_size.lrx / 2;
  for (int i = 0; i < kTimedNoticeMax; ++i) {
    g_slots[i].taken = false;
    g_slots[i].y = scr_size.lry / 4 + i * (scr_size.lry / 8);
  }
  g_notice_count = 0;
  g_notices_ready = true;
  return 0;
}

void timed_msg_exit() {
  while (g_notice_count > 0) notice_remove_at(0);
  remove_bk_process(timed_msg_tick);
  g_notices_ready = false;
  // Forgets the debug window without deleting it; a later win_debug makes a new one.
  g_debug_win = -1;
}

void timed_msg_set_timeout(uint32_t ms) { g_timeout = ms; }

int timed_msg_count() { return g_notice_count; }

int win_timed_msg(const char* text, int color) {
  if (!win_active() || !g_notices_ready || text == nullptr) return -1;
  if (g_notice_count >= kTimedNoticeMax) return -1;
  int slot = -1;
  // Takes the first free place from the top, so one freed by a click is used again before those
  // below it.
  for (int i = 0; i < kTimedNoticeMax; ++i) {
    if (!g_slots[i].taken) {
      slot = i;
      break;
    }
  }
  if (slot == -1) return -1;
  int width = text_width(text) + 2 * g_margin;
  int height = text_height() + 2 * g_margin;
  int win =
      win_add(g_centre_x - width / 2, g_slots[slot].y, width, height, kColorScheme0, kWinOnTop);
  if (win == -1) return -1;
  win_border(win);
  win_print(win, text, 0, g_margin, g_margin, color);
  // Covers the whole window and sends no key codes, so a click anywhere on the notice removes it
  // without disturbing a dialog's input loop.
  int button =
      win_register_button(win, 0, 0, width, height, -1, -1, -1, -1, nullptr, nullptr, nullptr, 0);
  win_register_button_func(button, nullptr, nullptr, nullptr, notice_clicked);
  win_draw(win);
  // Marked only now, so that a failed win_add leaves the slot free.
  g_slots[slot].taken = true;
  g_notices[g_notice_count++] = {get_time(), win, slot};
  // Added with the first notice only; notice_remove_at takes it away with the last.
  if (g_notice_count == 1) add_bk_process(timed_msg_tick);
  return 0;
}

void timed_msg_tick() {
  // Looking at the first notice is enough: it is the oldest and the timeout is the same for all.
  // The loop goes on until the first one left is still young enough, so several can go in one
  // call.
  if (g_in_tick) return;
  g_in_tick = true;
  while (g_notice_count > 0 && elapsed_time(g_notices[0].start) >= g_timeout) notice_remove_at(0);
  g_in_tick = false;
}
