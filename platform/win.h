// The window manager: every window of the program in one z-ordered stack on
// the single screen. A window is a rectangle of the screen with its own 8-bit
// pixel buffer (pitch = width). Modules draw into the buffer and then ask for
// the window, or a part of it, to be shown; only the parts that no window
// above and no mouse cursor covers are copied to the screen.
//
// The module also starts and stops the library (win_init, win_exit), keeps
// the program title with its single-instance guard, the colour scheme behind
// the colour codes 256-262, and the drawing calls that take window ids.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/grbuf.h"
#include "platform/rect.h"

struct Button;
struct MenuBar;

// WindowFlags.
constexpr int kWinUseDefaults = 0x01;  // also take the flags given to win_init
constexpr int kWinDontRaise = 0x02;    // win_show does not raise it
constexpr int kWinOnTop = 0x04;        // stays above every window without 0x04
constexpr int kWinHidden = 0x08;
constexpr int kWinModal = 0x10;        // mouse and menu-key routing stop here
constexpr int kWinTransparent = 0x20;  // index 0 lets the windows below show
constexpr int kWinNoRaiseOnClick = 0x40;
constexpr int kWinDraggable = 0x80;  // a press outside any button drags it
constexpr int kWinAlign4 = 0x100;    // x kept a multiple of 4

// win_init flags.
constexpr int kWinInitOffscreen = 0x01;
constexpr int kWinInitInputFlag = 0x200;

// ColorCode: 0-255 palette indices; these name the background and the scheme.
constexpr int kColorBackground = 256;
constexpr int kColorScheme0 = 257;  // default window background
constexpr int kColorSchemeLight = 258;
constexpr int kColorSchemeDark = 259;
constexpr int kColorSchemeText = 260;
constexpr int kColorSchemeTitle = 261;
constexpr int kColorSchemeWarning = 262;

constexpr int kMaxWindows = 50;

enum WinInitError {
  WIN_INIT_OK = 0,
  WIN_INIT_MODE_FAILED = 1,
  WIN_INIT_NO_MEMORY = 2,
  WIN_INIT_NO_FONTS = 3,
  WIN_INIT_ALREADY = 4,
  WIN_INIT_NOT_INITIALISED = 5,
  WIN_INIT_TOO_BIG = 6,
  WIN_INIT_NO_DATABASE = 7,
  WIN_INIT_QUIET_END = 8,
  WIN_INIT_ALREADY_RUNNING = 9,
  WIN_INIT_NO_TITLE = 10,
  WIN_INIT_NO_INPUT = 11,
};

// A video mode function: 0, or -1 on failure (8 asks for a quiet end).
using WinModeFunc = int (*)();
using WinResetFunc = void (*)();

struct Window {
  int32_t id;     // 0 is the screen window
  int32_t flags;  // WindowFlags
  Rect rect;      // place on the screen
  int32_t width;  // buffer size; pitch = width
  int32_t height;
  int32_t color;  // background: palette index, or 256 (the texture)
  int32_t tex_x;  // where the texture starts for this window
  int32_t tex_y;
  uint8_t* buffer;  // null for the screen window
  // A buffer that may move: the block it lies in, with `slack` bytes before and after it
  // (null: the buffer is its own block).
  uint8_t* storage;
  int32_t slack;
  Button* buttons;  // head of the window's button list
  Button* hover;    // the button under the mouse
  Button* pressed;  // the button pressed and still held
  MenuBar* menu_bar;
  BufBlitFunc blit;  // how a transparent window is copied
};

// A background texture: {u16 width, u16 height, width x height indices}.
struct WinTexture {
  uint16_t width;
  uint16_t height;
  uint8_t pixels[1];
};

// Start and end.
void win_set_title(const char* title);
const char* win_get_title();
int win_init(WinModeFunc mode, WinResetFunc reset, int flags);
int win_reinit(WinModeFunc mode);
int win_active();
void win_exit();

// Windows.
int win_add(int x, int y, int width, int height, int color, int flags);
void win_delete(int id);
void win_show(int id);
void win_hide(int id);
void win_move(int id, int x, int y);
void win_drag(int id);
void win_draw(int id);
void win_draw_rect(int id, const Rect* rect);
uint8_t* win_get_buf(int id);
// Lets the window's buffer move by up to `slack` bytes each way (win_shift_buffer): the buffer
// is put in a block with that many bytes before and after it, its pixels kept. 0, or -1.
int win_allow_buffer_shift(int id, int slack);
// Moves the start of the window's buffer by `bytes` (at most its slack each way): the pixel at
// each place afterwards is the one `bytes` further on before, the rows running on end to end;
// the `bytes` at the end (or, moving back, the start) that had no pixel before are unset. The
// new buffer, or null when the window cannot move its buffer by that much.
uint8_t* win_shift_buffer(int id, int bytes);
int win_width(int id);
int win_height(int id);
int win_get_rect(int id, Rect* rect);
int win_at_point(int x, int y);
Window* win_find(int id);
void win_set_buffering(int on);
void win_set_trans_blit(int id, BufBlitFunc func);

// Drawing into a window buffer (nothing reaches the screen unless stated).
// Coordinates are clipped to the window.
void win_print(int id, const char* text, int width, int x, int y, int color);
void win_text(int id, const char* const* strings, int count, int width, int x, int y, int color);
void win_line(int id, int x1, int y1, int x2, int y2, int color);
void win_box(int id, int x1, int y1, int x2, int y2, int color);
void win_shaded_box(int id, int ulx, int uly, int lrx, int lry, int color1, int color2);
void win_fill(int id, int x, int y, int width, int height, int color);
void win_border(int id);

// Refresh. A target buffer is laid out as the rectangle alone (pitch its
// width, origin its upper-left corner); null means the screen.
void win_refresh(Window* window, const Rect* rect, uint8_t* target);
void refresh_all(const Rect* rect, uint8_t* target);
void win_refresh_all(const Rect* rect);
// Renders what lies under the cursor's rectangle into buf.
void win_get_mouse_buf(uint8_t* buf);

// The colour scheme.
int win_load_scheme(const char* file_name);
void win_default_scheme();
void win_set_screen_color(int index);
// The palette index of a colour code (scheme codes resolved; 256 is scheme
// 257 without a texture). Flags above bit 16 are kept.
int win_resolve_color(int color);
// The background texture, or null.
const WinTexture* win_get_texture();

// Colour-table file hooks over the file layer.
intptr_t win_color_open(const char* name, int mode);
intptr_t win_color_read(intptr_t file, void* buffer, size_t size);
int win_color_close(intptr_t file);

// Other.
int win_error_box(const char* text);
int win_check_all_buttons();
int win_check_menu_keys(int key);

// Read-only views of the library state (for tests and the button module).
int win_count_windows();
Window* win_at_position(int position);  // 0 the screen window, count - 1 the top
int win_position(int id);               // -1 when unknown
uint8_t* win_offscreen_buffer();
int win_buffering_on();
int win_last_button_window();
void win_set_last_button_window(int id);
