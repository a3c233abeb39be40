// Standard dialogs and timed notices: ready-made modal windows built from
// windows, text buttons and get_input (a scrolling list, string and number
// entry, message boxes, a yes/no question), the library's "Debug" text
// window, and notices that disappear by themselves.
//
// Each modal dialog opens a window with flags 0x14 (modal, on top), runs its
// own loop over get_input until a closing key arrives, deletes its window and
// returns. Every dialog returns -1 at once when the window library is not
// running or its window cannot be made. Colours are ColorCodes (a value with
// bits 8-15 set is a scheme colour); bits above 16 are text flags.
#pragma once

#include <cstddef>
#include <cstdint>

// Called by the list when an entry is chosen; the list then stays open.
using ListSelectFunc = void (*)(const char* const* strings, int index);

constexpr int kTimedNoticeMax = 5;
constexpr uint32_t kTimedNoticeTimeout = 3000;

// The index chosen, or -1 (Esc or "Done").
int win_list_select(const char* title, const char* const* strings, int count,
                    ListSelectFunc callback, int x, int y, int color);
int win_list_select_at(const char* title, const char* const* strings, int count,
                       ListSelectFunc callback, int x, int y, int color, int start);
// The first entry whose first character is the letter in either case, or -1.
int list_find_first_letter(const char* const* strings, int count, int letter);

// Edits the text in buffer, which holds max + 1 bytes (at most max
// characters and the terminating zero). 0 (Done or Enter), -1 (Cancel or
// Esc; the buffer keeps what was typed).
int win_get_str(char* buffer, int max, const char* title, int x, int y);
// 0 with *value inside min..max, or -1 (value unchanged). start_empty (low
// byte) opens with an empty field.
int win_get_num(int* value, int min, int max, int start_empty, const char* title, int x, int y);
int win_msg(const char* text, int x, int y, int color);
// 1 when the second button closed it, else 0.
int win_msg_list(const char* title, const char* const* lines, int count, int x, int y, int color,
                 const char* label);
// 1 yes, 0 no.
int win_yes_no(const char* text, int x, int y, int color);
// Appends the text to the library's "Debug" window (made on first use).
int win_debug(const char* text);

// Line editing inside a window at (x, y). The buffer holds `size` bytes; the
// text keeps at most max characters and always fits the buffer with its
// terminating zero. 0 on Enter, -1 on Esc (the typed text is kept).
int win_input_str(int win, char* buffer, size_t size, int max, int x, int y, int text_color,
                  int background_color);
// Number entry: at most max_chars - 1 characters; a leading '-' only with
// allow_minus. 0 on Enter (value set), -1 on Esc (value unchanged).
int win_input_num(int win, int* value, int max_chars, int start_empty, int allow_minus, int x,
                  int y);

// A notice that disappears after the timeout or a click: 0, or -1 when five
// show already.
int win_timed_msg(const char* text, int color);
int timed_msg_init();
void timed_msg_exit();
void timed_msg_set_timeout(uint32_t ms);
// The background process that removes expired notices.
void timed_msg_tick();
// Notices now showing.
int timed_msg_count();
// The window of the debug output, or -1 while it is closed.
int win_debug_window();
