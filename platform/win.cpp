/*
 * Keeps a stack of rectangular windows, each with its own pixel buffer, and puts their visible
 * parts on the screen. Drawing calls look a window up by id and change only its buffer, and a
 * refresh then copies the parts that no window above covers. Window 0 is the screen background,
 * always at the bottom and without a buffer. Two tables, from id to position and from position to
 * window, must agree at all times. A title has to be set before start-up, because taking the title
 * also takes the lock that start-up checks.
 */
#include "platform/win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/debug.h"
#include "platform/dialog.h"
#include "platform/grbuf.h"
#include "platform/host/host.h"
#include "platform/iff.h"
#include "platform/input.h"
#include "platform/mem.h"
#include "platform/menu.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/vcr.h"
#include "platform/winmain.h"

namespace {

constexpr int kTitleMax = 255;

// Each entry packs red, green and blue in 5 bits apiece, red highest, the form win_load_scheme
// also builds: 0x294A is 10, 10, 10 and 0x7C00 is 31, 0, 0.
const int kDefaultScheme[6] = {0x294A, 0x3DEF, 0x2108, 0x5294, 0x7FEB, 0x7C00};

// Position of each id in win_zorder, -1 while the id is free. Code that moves an entry of
// win_zorder must update this in the same step, or win_find returns the wrong window.
int win_index[kMaxWindows];
Window* win_zorder[kMaxWindows];
int win_count = 0;
bool initialised = false;
bool exiting = false;
// The flags given to win_init: added to windows created with kWinUseDefaults, and read again by
// win_reinit to see whether an off-screen buffer is wanted.
int win_default_flags = 0;
// One byte per screen pixel, allocated only when win_init got kWinInitOffscreen. Plain buffering
// lays it out like the screen, while a transparent refresh lays it out like the rectangle being
// composed.
uint8_t* offscreen_buffer = nullptr;
int win_buffering = 0;
// True while refresh_all walks the stack. It keeps a transparent window from starting a
// composition inside another one, and leaves the pointer to be redrawn once at the end.
bool win_refreshing_all = false;
int screen_color = 0;
int win_scheme[6] = {0x294A, 0x3DEF, 0x2108, 0x5294, 0x7FEB, 0x7C00};
WinTexture* win_texture = nullptr;
char win_title[kTitleMax + 1] = "";
// Handle of the lock taken for the title, -1 while none is held.
int title_mutex = -1;
bool already_running = false;
WinModeFunc win_mode_func = nullptr;
WinResetFunc win_reset_func = nullptr;
int last_button_window = -1;

// The generator of the texture offsets: any even numbers 0-32766 will do.
uint32_t texture_seed = 0x2545F491u;

int texture_offset() {
  // The seed starts from a fixed value, so every run gives the same sequence. The final mask
  // clears the lowest bit: 0x7FFF becomes 0x7FFE, which is 32766.
  texture_seed = texture_seed * 1103515245u + 12345u;
  return static_cast<int>((texture_seed >> 16) & 0x7FFF) & 0xFFFE;
}

// Rectangles include their last row and column, hence the + 1: 0 to 639 is 640 pixels.
int screen_width() { return scr_size.lrx - scr_size.ulx + 1; }
int screen_height() { return scr_size.lry - scr_size.uly + 1; }

int rect_width(const Rect& r) { return r.lrx - r.ulx + 1; }
int rect_height(const Rect& r) { return r.lry - r.uly + 1; }

// The entry is not range-checked here; callers pass a code from kColorScheme0 up to
// kColorSchemeWarning.
int scheme_index(int entry) { return color_index_of(win_scheme[entry - kColorScheme0]); }

void reset_video() {
  if (win_reset_func != nullptr) win_reset_func();
}

// How far a failing win_init got: the mode function has run, the colour
// tables are loaded, input and the timed notices are up.
enum InitStage { kStageVideo, kStageColour, kStageInput };

// Undoes a start-up that failed at `stage` (the fonts are up in every case)
// and returns its code.
int abandon_init(int code, InitStage stage) {
  // The stages are cumulative: a failure at kStageInput also undoes colour and video, in the
  // reverse of the order they came up.
  if (stage >= kStageInput) {
    timed_msg_exit();
    input_exit();
  }
  if (stage >= kStageColour) color_exit();
  reset_video();
  internal_free(offscreen_buffer);
  offscreen_buffer = nullptr;
  text_exit();
  return code;
}

void free_window(Window* w) {
  if (w == nullptr) return;
  // After win_allow_buffer_shift the allocation begins at storage and buffer points somewhere
  // inside it, so only storage may be freed.
  if (w->storage != nullptr) {
    internal_free(w->storage);
  } else if (w->buffer != nullptr) {
    internal_free(w->buffer);
  }
  if (w->menu_bar != nullptr) internal_free(w->menu_bar);
  Button* b = w->buttons;
  while (b != nullptr) {
    // The link is read before the button is freed, as it lives inside the button.
    Button* next = b->next;
    button_free(b);
    b = next;
  }
  internal_free(w);
}

// The window's blit for a copy to a target or the off-screen buffer.
BufBlitFunc copy_func(const Window* w) {
  // A transparent blit mixes with what is already at the destination, so it is used only with
  // buffering on; otherwise the pixels are copied as they are.
  if (win_buffering && (w->flags & kWinTransparent)) return w->blit;
  return buf_to_buf;
}

// Copies the part `n` (screen coordinates) of src (src_height rows of pitch
// src_pitch, laid out at `origin`) to the target of a refresh.
void copy_piece(const Window* w, const uint8_t* src, int src_pitch, int src_height, int src_x,
                int src_y, const Rect& n, const Rect& r, uint8_t* target) {
  const int width = rect_width(n);
  const int height = rect_height(n);
  const uint8_t* from = src + src_y * src_pitch + src_x;
  // The target holds just the rectangle r, so its pitch is the width of r. With r from (100,50) to
  // (199,149) and a piece starting at (110,60), the offset is 10 * 100 + 10 = 1010.
  if (target != nullptr) {
    const int pitch = rect_width(r);
    copy_func(w)(from, width, height, src_pitch, target + (n.uly - r.uly) * pitch + (n.ulx - r.ulx),
                 pitch);
  } else if (!win_buffering) {
    scr_blit(const_cast<uint8_t*>(src), src_pitch, src_height, src_x, src_y, width, height, n.ulx,
             n.uly);
  } else {
    // The off-screen buffer is addressed by screen coordinates here; win_refresh copies the
    // finished pieces to the screen afterwards.
    const int pitch = screen_width();
    copy_func(w)(from, width, height, src_pitch, offscreen_buffer + n.uly * pitch + n.ulx, pitch);
  }
}

// Resolves a colour code: scheme codes to palette indices, keeping the
// flags above bit 16. 256 stays 256 when keep_texture and a texture exists.
int resolve(int color, bool keep_texture) {
  const int code = color & 0xFFFF;
  const int flags = color & ~0xFFFF;
  // A low byte alone is already a palette index and goes back with its flags untouched.
  if ((code & 0xFF00) == 0) return color;
  if (code == kColorBackground) {
    if (keep_texture && win_texture != nullptr) return color;
    return flags | scheme_index(kColorScheme0);
  }
  if (code >= kColorScheme0 && code <= kColorSchemeWarning) return flags | scheme_index(code);
  // Not a scheme entry: left as it is (a fill ignores it).
  return color;
}

void fill_rect(Window* w, int x, int y, int width, int height, int color) {
  // Clip to the window.
  // In 64 bits, so that far-off coordinates cannot wrap around.
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  // The far edge comes from the unclipped x: x = -5 with width 20 gives columns 0 to 14, not 0 to
  // 19.
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + width, w->width));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + height, w->height));
  if (x1 <= x0 || y1 <= y0) return;
  const int code = color & 0xFFFF;
  // The offsets are tied to the window's own origin, so refilling a small part continues the
  // pattern around it without a seam.
  if (code == kColorBackground && win_texture != nullptr) {
    buf_texture(w->buffer + y0 * w->width + x0, x1 - x0, y1 - y0, w->width, win_texture,
                w->tex_x + x0, w->tex_y + y0);
    return;
  }
  const int c = resolve(color, false);
  // This also drops colours that still carry flags above bit 16; a fill takes plain indices and
  // scheme codes only.
  if (c >= 256) return;
  buf_fill(w->buffer + y0 * w->width + x0, x1 - x0, y1 - y0, w->width, c);
}

// Draws a line into a window buffer when it lies inside; horizontal and
// vertical lines are clipped, others outside the window are not drawn.
void line_in(Window* w, int x1, int y1, int x2, int y2, int c) {
  // A single point, with both ends equal, fails this test and is handled as a vertical line of one
  // pixel.
  if (y1 == y2 && x1 != x2) {
    if (y1 < 0 || y1 >= w->height) return;
    if (x1 > x2) std::swap(x1, x2);
    // The pixel at x2 is not drawn.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, w->width);
    if (x2 <= x1) return;
    draw_line(w->buffer, w->width, x1, y1, x2, y2, c);
    return;
  }
  if (x1 == x2) {
    if (x1 < 0 || x1 >= w->width) return;
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    // Unlike the horizontal case, the last pixel belongs to the line, so the limit is height - 1
    // and not height.
    y2 = std::min(y2, w->height - 1);
    if (y2 < y1) return;
    draw_line(w->buffer, w->width, x1, y1, x2, y2, c);
    return;
  }
  auto inside = [w](int x, int y) { return x >= 0 && y >= 0 && x < w->width && y < w->height; };
  if (!inside(x1, y1) || !inside(x2, y2)) return;
  draw_line(w->buffer, w->width, x1, y1, x2, y2, c);
}

// Corners in the wrong order are refused too, so a caller that accepts them either way must swap
// them first.
bool box_inside(const Window* w, int ulx, int uly, int lrx, int lry) {
  return ulx >= 0 && uly >= 0 && lrx < w->width && lry < w->height && ulx <= lrx && uly <= lry;
}

// Moves the window at position `from` to position `to`, shifting the ones
// between by one place.
void move_in_zorder(int from, int to) {
  // Moving from 1 to 3 turns screen, A, B, C into screen, B, C, A. The moved window is held aside
  // because the first shift overwrites its slot.
  Window* w = win_zorder[from];
  if (from < to) {
    for (int i = from; i < to; ++i) {
      win_zorder[i] = win_zorder[i + 1];
      win_index[win_zorder[i]->id] = i;
    }
  } else {
    for (int i = from; i > to; --i) {
      win_zorder[i] = win_zorder[i - 1];
      win_index[win_zorder[i]->id] = i;
    }
  }
  win_zorder[to] = w;
  win_index[w->id] = to;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end.

void win_set_title(const char* title) {
  if (title == nullptr) return;
  if (title_mutex == -1) {
    // The guard against a second copy: a lock file named after the title.
    int handle = host_lock_acquire(title);
    // When the lock is refused the title is not stored, and win_init then returns
    // WIN_INIT_ALREADY_RUNNING. Once the lock is held, later calls only change the text.
    if (handle <= 0) {
      already_running = true;
      return;
    }
    title_mutex = handle;
    already_running = false;
  }
  std::strncpy(win_title, title, kTitleMax);
  win_title[kTitleMax] = '\0';
  if (host_window_exists()) host_window_set_title(win_title);
}

const char* win_get_title() { return win_title; }

int win_init(WinModeFunc mode, WinResetFunc reset, int flags) {
  (void)reset;  // the only caller passes svga_exit
  winmain_close_instance_mutex();
  if (already_running) return WIN_INIT_ALREADY_RUNNING;
  if (title_mutex == -1) return WIN_INIT_NO_TITLE;
  if (initialised) return WIN_INIT_ALREADY;

  // The table starts as zeros, and zero is a valid position, so it has to be marked free before
  // any lookup or win_add.
  for (int& index : win_index) index = -1;

  // A database opened earlier by the program is kept; a default one is opened only when there is
  // none.
  if (db_total() == 0) {
    if (db_init(nullptr, nullptr, nullptr, 0) != 0) return WIN_INIT_NO_DATABASE;
  }

  if (text_init() != 0) return WIN_INIT_NO_FONTS;
  // From here on a failure undoes what was set up, so that a later
  // win_init can start afresh.

  win_mode_func = mode;
  // Set before the mode function runs, so that abandon_init can reset the video even when that
  // function fails.
  win_reset_func = svga_exit;

  svga_nop();
  const int result = mode != nullptr ? mode() : -1;
  // -1 is a failure and 8 a request to end without an error; the two differ only in the code
  // returned. A null mode counts as -1.
  if (result == -1 || result == 8) {
    return abandon_init(result == -1 ? WIN_INIT_MODE_FAILED : WIN_INIT_QUIET_END, kStageVideo);
  }

  if (flags & kWinInitOffscreen) {
    // Comes after the mode function, so that the size is taken from the scr_size then in force.
    offscreen_buffer = static_cast<uint8_t*>(
        internal_malloc(static_cast<size_t>(screen_width()) * screen_height()));
    if (offscreen_buffer == nullptr) return abandon_init(WIN_INIT_NO_MEMORY, kStageVideo);
  }
  win_buffering = 0;
  win_refreshing_all = false;

  // The hooks go in before color_init, so that its file access runs through the database and its
  // memory through the internal allocator.
  color_set_file_hooks(win_color_open, win_color_read, win_color_close);
  color_set_memory_hooks(internal_malloc, internal_realloc, internal_free);

  // A nonzero result does not stop the start-up; only the building of the table is skipped.
  if (color_init() == 0) {
    auto* mask = static_cast<uint8_t*>(internal_malloc(256));
    if (mask == nullptr) return abandon_init(WIN_INIT_NO_MEMORY, kStageColour);
    std::memset(mask, 0, 256);
    color_build_table(color_get_system_palette(), mask);
    internal_free(mask);
  }

  debug_init();

  if (input_init(flags & kWinInitInputFlag) != 0)
    return abandon_init(WIN_INIT_NO_INPUT, kStageColour);

  timed_msg_init();

  auto* screen = static_cast<Window*>(internal_malloc(sizeof(Window)));
  if (screen == nullptr) return abandon_init(WIN_INIT_NO_MEMORY, kStageInput);
  // Zeroing leaves the screen window's buffer null. The drawing calls return on that, and
  // win_refresh paints window 0 from screen_color instead.
  std::memset(screen, 0, sizeof(Window));
  screen->id = 0;
  screen->flags = 0;
  screen->rect = scr_size;
  screen->width = screen_width();
  screen->height = screen_height();
  screen->blit = trans_buf_to_buf;
  win_zorder[0] = screen;
  win_index[0] = 0;
  win_count = 1;

  screen_color = 0;
  win_texture = nullptr;
  std::memcpy(win_scheme, kDefaultScheme, sizeof(win_scheme));
  win_default_flags = flags;
  last_button_window = -1;
  // From here win_find and the refreshes work; until now they return at once.
  initialised = true;
  mem_lock_hooks();

  static bool exit_registered = false;
  // win_init can succeed again after win_exit, but the exit handler must be registered only once
  // per process.
  if (!exit_registered) {
    exit_registered = true;
    std::atexit(win_exit);
  }
  return WIN_INIT_OK;
}

int win_reinit(WinModeFunc mode) {
  if (!initialised) return WIN_INIT_NOT_INITIALISED;
  if (mode == nullptr || mode() == -1) return WIN_INIT_MODE_FAILED;

  int code = WIN_INIT_OK;
  // Position 0 is skipped: the screen window takes the new size further down.
  for (int i = 1; i < win_count; ++i) {
    const Window* w = win_zorder[i];
    if (w->width > screen_width() || w->height > screen_height()) {
      code = WIN_INIT_TOO_BIG;
      break;
    }
  }
  if (code == WIN_INIT_OK && (win_default_flags & kWinInitOffscreen)) {
    // The new buffer is obtained before the old one is released, so running out of memory leaves
    // the old one usable.
    auto* buffer = static_cast<uint8_t*>(
        internal_malloc(static_cast<size_t>(screen_width()) * screen_height()));
    if (buffer == nullptr) {
      code = WIN_INIT_NO_MEMORY;
    } else {
      internal_free(offscreen_buffer);
      offscreen_buffer = buffer;
    }
  }
  if (code != WIN_INIT_OK) {
    // The new mode was refused, so the previous mode function runs again before the windows are
    // laid out.
    if (win_mode_func != nullptr) win_mode_func();
  } else {
    win_mode_func = mode;
  }

  // The palette is unchanged but is set once more, since the mode function has just run.
  color_set_system_palette(color_get_system_palette());
  Window* screen = win_zorder[0];
  screen->rect = scr_size;
  screen->width = screen_width();
  screen->height = screen_height();
  win_refresh(screen, &screen->rect, nullptr);
  for (int i = 1; i < win_count; ++i) {
    Window* w = win_zorder[i];
    // Moving a window to its own place clamps it to the new screen size and repaints it.
    win_move(w->id, w->rect.ulx, w->rect.uly);
  }
  return code;
}

int win_active() { return initialised ? 1 : 0; }

void win_exit() {
  // Reached both by direct calls and through atexit. The two flags make a second call, or one made
  // during the shutdown, return without freeing anything twice.
  if (exiting || !initialised) return;
  exiting = true;

  timed_msg_exit();
  for (int i = win_count - 1; i >= 0; --i) {
    Window* w = win_zorder[i];
    // The id is cleared while the window still exists, because it is read from the window itself.
    if (w != nullptr) win_index[w->id] = -1;
    free_window(w);
    win_zorder[i] = nullptr;
  }
  win_count = 0;

  internal_free(win_texture);
  win_texture = nullptr;
  internal_free(offscreen_buffer);
  offscreen_buffer = nullptr;
  reset_video();

  input_exit();
  rect_free_list_clear();
  text_exit();
  color_exit();

  initialised = false;
  // Once the lock is released, win_set_title must be called again before win_init can succeed.
  if (title_mutex != -1) host_lock_release(title_mutex);
  title_mutex = -1;
  already_running = false;
  exiting = false;
}

// ---------------------------------------------------------------------------
// Windows.

Window* win_find(int id) {
  if (!initialised || id < 0 || id >= kMaxWindows) return nullptr;
  const int pos = win_index[id];
  if (pos == -1) return nullptr;
  return win_zorder[pos];
}

int win_add(int x, int y, int width, int height, int color, int flags) {
  // win_count includes the screen window, so at most kMaxWindows - 1 others can exist.
  if (!initialised || win_count >= kMaxWindows) return -1;
  if (width > screen_width() || height > screen_height()) return -1;
  // A window needs a buffer of at least one pixel.
  if (width <= 0 || height <= 0) return -1;

  auto* w = static_cast<Window*>(internal_malloc(sizeof(Window)));
  if (w == nullptr) return -1;
  std::memset(w, 0, sizeof(Window));
  w->buffer = static_cast<uint8_t*>(internal_malloc(static_cast<size_t>(width) * height));
  if (w->buffer == nullptr) {
    internal_free(w);
    return -1;
  }

  // Takes the lowest free id, so the id of a deleted window is soon used again. The check on
  // win_count above guarantees that one is free.
  int id = 1;
  while (id < kMaxWindows && win_index[id] != -1) ++id;

  if (flags & kWinUseDefaults) flags |= win_default_flags;

  w->id = id;
  w->flags = flags;
  w->width = width;
  w->height = height;
  // This may still lie off the screen; the win_move below clamps it.
  w->rect = {x, y, x + width - 1, y + height - 1};
  w->tex_x = texture_offset();
  w->tex_y = texture_offset();

  // The background code is stored only while a texture is loaded, so that win_print can later
  // refill with the texture. Otherwise the code is turned into a palette index now.
  if ((color & 0xFFFF) == kColorBackground) {
    color = win_texture != nullptr ? kColorBackground : scheme_index(kColorScheme0);
  } else if (color & 0xFF00) {
    const int code = color & 0xFFFF;
    color = (code >= kColorScheme0 && code <= kColorSchemeWarning) ? scheme_index(code)
                                                                   : (color & 0xFF);
  }
  w->color = color;
  w->buttons = nullptr;
  w->hover = nullptr;
  w->pressed = nullptr;
  w->menu_bar = nullptr;
  w->blit = trans_buf_to_buf;

  // The window is entered in both tables before win_fill and win_move, as these find it by id.
  win_index[id] = win_count;
  win_zorder[win_count] = w;
  ++win_count;

  win_fill(id, 0, 0, width, height, color);

  // While hidden, win_move only sets the rectangle and draws nothing. The caller's own flags come
  // back afterwards, so a new window appears on the screen only at a later refresh.
  w->flags |= kWinHidden;
  win_move(id, x, y);
  w->flags = flags;

  if (!(flags & kWinOnTop)) {
    // Finds the highest window that is not kept on top and places the new one just above it. With
    // screen, A, T (on top), new, pos goes from 2 to 1 and the result is screen, A, new, T.
    int pos = win_count - 2;
    while (pos > 0 && (win_zorder[pos]->flags & kWinOnTop)) --pos;
    if (pos != win_count - 2) move_in_zorder(win_count - 1, pos + 1);
  }
  return id;
}

void win_delete(int id) {
  Window* w = win_find(id);
  if (w == nullptr || id == 0) return;
  // Copied because the window is freed before the area it covered is redrawn.
  const Rect r = w->rect;
  const int pos = win_index[id];
  free_window(w);
  win_index[id] = -1;
  for (int i = pos; i < win_count - 1; ++i) {
    win_zorder[i] = win_zorder[i + 1];
    win_index[win_zorder[i]->id] = i;
  }
  --win_count;
  win_zorder[win_count] = nullptr;
  if (last_button_window == id) last_button_window = -1;
  refresh_all(&r, nullptr);
}

void win_show(int id) {
  Window* w = win_find(id);
  if (w == nullptr) return;
  const bool was_hidden = (w->flags & kWinHidden) != 0;
  w->flags &= ~kWinHidden;
  int pos = win_index[id];
  if (pos == win_count - 1) {
    if (was_hidden) win_refresh(w, &w->rect, nullptr);
    return;
  }
  if (w->flags & kWinDontRaise) {
    if (was_hidden) win_refresh(w, &w->rect, nullptr);
    return;
  }
  // A kWinOnTop window goes right to the top. Another one stops below the first such window: in
  // screen, W, A, T it moves from 1 to 2.
  int to = win_count - 1;
  if (!(w->flags & kWinOnTop)) {
    // Stop below the first window with 0x04 above it.
    for (int i = pos + 1; i < win_count; ++i) {
      if (win_zorder[i]->flags & kWinOnTop) {
        to = i - 1;
        break;
      }
    }
  }
  if (to > pos) move_in_zorder(pos, to);
  win_refresh(w, &w->rect, nullptr);
}

void win_hide(int id) {
  Window* w = win_find(id);
  if (w == nullptr || (w->flags & kWinHidden)) return;
  w->flags |= kWinHidden;
  // The flag is already set, so this draws whatever lies beneath the window and not the window
  // itself.
  refresh_all(&w->rect, nullptr);
}

void win_move(int id, int x, int y) {
  Window* w = win_find(id);
  if (w == nullptr) return;
  const Rect old = w->rect;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // Adding 2 here and clearing the low two bits below rounds to the nearest multiple of 4: 13
  // gives 12 and 14 gives 16. The clamp comes between, so the rounding can only move the window
  // left from the screen edge.
  if (w->flags & kWinAlign4) x += 2;
  x = std::min(x, scr_size.lrx - w->width + 1);
  y = std::min(y, scr_size.lry - w->height + 1);
  if (w->flags & kWinAlign4) x &= ~3;
  w->rect = {x, y, x + w->width - 1, y + w->height - 1};
  if (!(w->flags & kWinHidden)) {
    win_refresh(w, &w->rect, nullptr);
    // Redraws the old area from all windows, the moved one included where the two places overlap.
    refresh_all(&old, nullptr);
  }
}

void win_drag(int id) {
  Window* w = win_find(id);
  if (w == nullptr) return;
  win_show(id);
  Rect old = w->rect;
  process_bk();
  // A background process may delete the window: stop as soon as it is gone.
  if (win_find(id) != w) return;
  // During playback the mouse steps come from the recording, and polling the real mouse would mix
  // in its own movement.
  if (vcr_status() != VCR_STATE_PLAYING) mouse_poll();

  int dx = 0;
  int dy = 0;
  // The step measured at the end of one pass is applied at the start of the next, so a step that
  // arrives together with the release is not applied.
  while (!(mouse_get_buttons() & (kMouseLeftRelease | kMouseRightRelease))) {
    if (dx != 0 || dy != 0) {
      w->rect.ulx += dx;
      w->rect.lrx += dx;
      w->rect.uly += dy;
      w->rect.lry += dy;
      win_refresh(w, &w->rect, nullptr);
      // Only the parts of the old place that the new one leaves uncovered need redrawing. Moving 3
      // pixels right leaves one strip 3 wide at the left.
      RectNode* pieces = rect_clip(&old, &w->rect);
      for (RectNode* n = pieces; n != nullptr; n = n->next) refresh_all(&n->rect, nullptr);
      rect_free_all(pieces);
      old = w->rect;
    }
    int x0, y0, x1, y1;
    mouse_get_position(&x0, &y0);
    process_bk();
    if (win_find(id) != w) return;
    if (vcr_status() != VCR_STATE_PLAYING) mouse_poll();
    mouse_get_position(&x1, &y1);
    dx = x1 - x0;
    dy = y1 - y0;
    // Keep the window inside the screen.
    if (w->rect.ulx + dx < scr_size.ulx) dx = scr_size.ulx - w->rect.ulx;
    // The step is shortened rather than refused: on a screen 640 wide, a right edge at 630 with dx
    // = 15 moves by 9, up to 639.
    if (w->rect.lrx + dx > scr_size.lrx) dx = scr_size.lrx - w->rect.lrx;
    if (w->rect.uly + dy < scr_size.uly) dy = scr_size.uly - w->rect.uly;
    if (w->rect.lry + dy > scr_size.lry) dy = scr_size.lry - w->rect.lry;
  }
  // Dragging moves by single pixels, so the alignment is restored only once the button is
  // released.
  if ((w->flags & kWinAlign4) && (w->rect.ulx & 3) != 0) win_move(id, w->rect.ulx, w->rect.uly);
}

void win_draw(int id) {
  Window* w = win_find(id);
  if (w == nullptr) return;
  win_refresh(w, &w->rect, nullptr);
}

void win_draw_rect(int id, const Rect* rect) {
  Window* w = win_find(id);
  if (w == nullptr || rect == nullptr) return;
  // The caller gives window coordinates and win_refresh wants screen coordinates. Parts outside
  // the window are cut there.
  Rect r = *rect;
  r.ulx += w->rect.ulx;
  r.lrx += w->rect.ulx;
  r.uly += w->rect.uly;
  r.lry += w->rect.uly;
  win_refresh(w, &r, nullptr);
}

uint8_t* win_get_buf(int id) {
  Window* w = win_find(id);
  return w != nullptr ? w->buffer : nullptr;
}

int win_allow_buffer_shift(int id, int slack) {
  Window* w = win_find(id);
  // Can be done once per window; a second call is refused because storage is already set.
  if (w == nullptr || w->buffer == nullptr || w->storage != nullptr || slack <= 0) return -1;
  const size_t size = static_cast<size_t>(w->width) * static_cast<size_t>(w->height);
  // The pixels sit in the middle with slack bytes on each side: a 100 by 50 window with slack 200
  // takes 5400 bytes. Addresses from win_get_buf taken before this call are no longer valid.
  auto* storage = static_cast<uint8_t*>(internal_malloc(size + 2 * static_cast<size_t>(slack)));
  if (storage == nullptr) return -1;
  std::memset(storage, 0, size + 2 * static_cast<size_t>(slack));
  std::memcpy(storage + slack, w->buffer, size);
  internal_free(w->buffer);
  w->storage = storage;
  w->slack = slack;
  w->buffer = storage + slack;
  return 0;
}

uint8_t* win_shift_buffer(int id, int bytes) {
  Window* w = win_find(id);
  if (w == nullptr || w->storage == nullptr || bytes < -w->slack || bytes > w->slack) {
    return nullptr;
  }
  const ptrdiff_t size = ptrdiff_t(w->width) * ptrdiff_t(w->height);
  const ptrdiff_t at = (w->buffer - w->storage) + bytes;
  // The start may lie from 0 to 2 * slack. With slack 200 and the buffer at 350, a shift of 100
  // would reach 450, so the pixels return to 200 first and end at 300. From the middle, an
  // accepted shift always fits.
  if (at < 0 || at > 2 * ptrdiff_t(w->slack)) {
    // Out of room on that side: the pixels go back to the middle of the block first.
    std::memmove(w->storage + w->slack, w->buffer, size_t(size));
    w->buffer = w->storage + w->slack;
  }
  // No pixels are copied on this path: moving the start makes the whole picture appear shifted.
  // The bytes that come into view hold old contents until they are drawn over.
  w->buffer += bytes;
  return w->buffer;
}

int win_width(int id) {
  Window* w = win_find(id);
  return w != nullptr ? w->width : -1;
}

int win_height(int id) {
  Window* w = win_find(id);
  return w != nullptr ? w->height : -1;
}

int win_get_rect(int id, Rect* rect) {
  Window* w = win_find(id);
  if (w == nullptr || rect == nullptr) return -1;
  *rect = w->rect;
  return 0;
}

int win_at_point(int x, int y) {
  if (!initialised) return -1;
  // Searches from the top down, so that the uppermost of overlapping windows wins; the screen, id
  // 0, is the answer when none matches.
  for (int i = win_count - 1; i >= 1; --i) {
    const Window* w = win_zorder[i];
    if (x >= w->rect.ulx && x <= w->rect.lrx && y >= w->rect.uly && y <= w->rect.lry) return w->id;
  }
  return 0;
}

void win_set_buffering(int on) {
  // Ignored without an off-screen buffer, because a buffered refresh writes there without checking
  // for one.
  if (offscreen_buffer != nullptr) win_buffering = on;
}

void win_set_trans_blit(int id, BufBlitFunc func) {
  Window* w = win_find(id);
  if (w == nullptr || !(w->flags & kWinTransparent)) return;
  w->blit = func != nullptr ? func : trans_buf_to_buf;
}

// ---------------------------------------------------------------------------
// Drawing into window buffers.

int win_resolve_color(int color) { return resolve(color, false); }

void win_fill(int id, int x, int y, int width, int height, int color) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr) return;
  fill_rect(w, x, y, width, height, color);
}

void win_print(int id, const char* text, int width, int x, int y, int color) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr || text == nullptr) return;
  // Width 0 means the text's own width, measured in the spacing it will be drawn with.
  if (width == 0) width = (color & kTextMonospace) ? text_mono_width(text) : text_width(text);
  // Text cannot be cut at the left or top: such calls draw nothing.
  if (x < 0 || y < 0 || width <= 0) return;
  // Text too wide for the window is cut at the right edge only with kTextClip; without that flag
  // nothing is drawn at all.
  if (int64_t{x} + width > w->width) {
    if (!(color & kTextClip)) return;
    width = w->width - x;
    if (width <= 0) return;
  }
  const int height = text_height();
  if (int64_t{y} + height > w->height) return;
  // The shadow lands one row further down.
  if ((color & kTextShadow) && int64_t{y} + height + 1 > w->height) return;

  // Clears the text's cell to the window's own colour first, so that new text replaces old text
  // instead of mixing with it.
  if (!(color & kTextNoFill)) fill_rect(w, x, y, width, height, w->color);

  int c = color;
  const int code = c & 0xFFFF;
  // Only the colour code is replaced; the text flags above it stay for text_to_buf.
  if (code & 0xFF00) c = resolve(c, false);
  text_to_buf(w->buffer + y * w->width + x, text, width, w->width, c);

  if (color & kTextRefresh) {
    const Rect r = {x, y, x + width - 1, y + height - 1};
    win_draw_rect(id, &r);
  }
}

void win_text(int id, const char* const* strings, int count, int width, int x, int y, int color) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr || strings == nullptr) return;
  const int height = text_height();
  // The row advances in the loop header, so a null string still leaves an empty line.
  for (int i = 0; i < count; ++i, y += height) {
    const char* s = strings[i];
    if (s == nullptr) continue;
    // An empty string with a width stands for a separator: a dark line with a light one under it,
    // halfway down the row. With y = 20 and height 10 these are rows 25 and 26.
    if (*s == '\0' && width != 0) {
      const int row = y + height / 2;
      line_in(w, x, row, x + width, row, scheme_index(kColorSchemeDark));
      line_in(w, x, row + 1, x + width, row + 1, scheme_index(kColorSchemeLight));
    } else {
      win_print(id, s, width, x, y, color);
    }
  }
}

void win_line(int id, int x1, int y1, int x2, int y2, int color) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr) return;
  line_in(w, x1, y1, x2, y2, resolve(color, false));
}

void win_box(int id, int x1, int y1, int x2, int y2, int color) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A box is drawn whole or not at all, unlike horizontal and vertical lines, which are clipped.
  if (!box_inside(w, x1, y1, x2, y2)) return;
  draw_box(w->buffer, w->width, x1, y1, x2, y2, resolve(color, false));
}

void win_shaded_box(int id, int ulx, int uly, int lrx, int lry, int color1, int color2) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr) return;
  // The corners are not swapped here, as their order decides which sides get which colour; a
  // reversed pair draws nothing.
  if (!box_inside(w, ulx, uly, lrx, lry)) return;
  draw_shaded_box(w->buffer, w->width, ulx, uly, lrx, lry, resolve(color1, false),
                  resolve(color2, false));
}

void win_border(int id) {
  Window* w = win_find(id);
  if (w == nullptr || w->buffer == nullptr) return;
  const int width = w->width;
  const int height = w->height;
  uint8_t* buf = w->buffer;
  // Bands 5 pixels wide, lightened; small windows get what fits.
  const int band_x = std::min(5, width);
  const int band_y = std::min(5, height);
  // The top and bottom bands leave out the corners, which the side bands cover; otherwise the
  // corners would be lightened twice. At width 100 they span columns 5 to 94.
  if (width - 10 > 0) {
    buf_intensity(buf + 5, width - 10, band_y, width);
    buf_intensity(buf + (height - band_y) * width + 5, width - 10, band_y, width);
  }
  buf_intensity(buf, band_x, height, width);
  buf_intensity(buf + width - band_x, band_x, height, width);

  draw_box(buf, width, 0, 0, width - 1, height - 1, color_index_of(0));
  if (box_inside(w, 1, 1, width - 2, height - 2))
    draw_shaded_box(buf, width, 1, 1, width - 2, height - 2, scheme_index(kColorSchemeLight),
                    scheme_index(kColorSchemeDark));
  // The same two colours in the opposite order to the outer frame, so the band between the two
  // frames looks raised.
  if (box_inside(w, 5, 5, width - 6, height - 6))
    draw_shaded_box(buf, width, 5, 5, width - 6, height - 6, scheme_index(kColorSchemeDark),
                    scheme_index(kColorSchemeLight));
}

// ---------------------------------------------------------------------------
// Refresh.

void win_refresh(Window* w, const Rect* rect, uint8_t* target) {
  if (!initialised || w == nullptr || rect == nullptr) return;
  if (w->flags & kWinHidden) return;

  // A transparent window needs the finished pixels beneath it, so the whole rectangle is composed
  // from all windows and then shown in one copy. Within refresh_all this branch is skipped, which
  // ends the recursion.
  if ((w->flags & kWinTransparent) && win_buffering && !win_refreshing_all) {
    // Compose the rectangle in the off-screen buffer, laid out as the
    // rectangle, which must therefore lie on the screen.
    Rect r;
    if (rect_intersect(rect, &scr_size, &r) != 0) return;
    const int pitch = rect_width(r);
    refresh_all(&r, offscreen_buffer);
    if (!mouse_hidden() && mouse_in(r.ulx, r.uly, r.lrx, r.lry)) {
      // The pointer is redrawn over the new picture first, and then only the pieces around it are
      // copied, so it does not flicker.
      mouse_show();
      Rect m;
      mouse_get_rect(&m);
      RectNode* pieces = rect_clip(&r, &m);
      for (RectNode* n = pieces; n != nullptr; n = n->next) {
        win_draw_buttons(w, &n->rect);
        scr_blit(offscreen_buffer, pitch, rect_height(r), n->rect.ulx - r.ulx, n->rect.uly - r.uly,
                 rect_width(n->rect), rect_height(n->rect), n->rect.ulx, n->rect.uly);
      }
      rect_free_all(pieces);
    } else {
      win_draw_buttons(w, &r);
      scr_blit(offscreen_buffer, pitch, rect_height(r), 0, 0, pitch, rect_height(r), r.ulx, r.uly);
    }
    return;
  }

  // The list starts as a single rectangle, the request cut to the window and the screen, and is
  // split further as covering areas are taken out of it.
  RectNode* list = rect_malloc();
  if (list == nullptr) return;
  list->next = nullptr;
  if (rect_intersect(rect, &w->rect, &list->rect) != 0) {
    rect_free(list);
    return;
  }
  // Keep to the screen: nothing outside it can be drawn.
  if (rect_intersect(&list->rect, &scr_size, &list->rect) != 0) {
    rect_free(list);
    return;
  }

  const int pos = win_index[w->id];
  for (int i = pos + 1; i < win_count && list != nullptr; ++i) {
    Window* above = win_zorder[i];
    if (above->flags & kWinHidden) continue;
    if (win_buffering && (above->flags & kWinTransparent)) {
      // During refresh_all the part under a transparent window must still be drawn: the walk goes
      // upwards, and the window above blends over it later.
      if (win_refreshing_all) continue;
      // Recomposing the transparent window also redraws this one beneath it, so its area can then
      // be taken off the list.
      win_refresh(above, &above->rect, nullptr);
    }
    rect_clip_list(&list, &above->rect);
  }
  // The pointer's area is spared when the pixels are bound for the screen. Another target, as from
  // win_get_mouse_buf, wants exactly the picture under the pointer.
  if (list != nullptr && (target == nullptr || target == offscreen_buffer) && !mouse_hidden()) {
    Rect m;
    mouse_get_rect(&m);
    rect_clip_list(&list, &m);
  }

  if (w->id != 0) {
    for (RectNode* n = list; n != nullptr; n = n->next) {
      win_draw_buttons(w, &n->rect);
      copy_piece(w, w->buffer, w->width, w->height, n->rect.ulx - w->rect.ulx,
                 n->rect.uly - w->rect.uly, n->rect, *rect, target);
    }
  } else {
    for (RectNode* n = list; n != nullptr; n = n->next) {
      const int width = rect_width(n->rect);
      const int height = rect_height(n->rect);
      // The screen window has no pixels of its own, so each piece is made up in a temporary block.
      // A piece that gets no memory is skipped and the others go on.
      auto* buf = static_cast<uint8_t*>(internal_malloc(static_cast<size_t>(width) * height));
      if (buf == nullptr) continue;
      buf_fill(buf, width, height, width, screen_color);
      copy_piece(w, buf, width, height, 0, 0, n->rect, *rect, target);
      internal_free(buf);
    }
  }

  // copy_piece wrote these pieces to the off-screen buffer; only now do they reach the screen.
  if (win_buffering && target == nullptr) {
    const int pitch = screen_width();
    for (RectNode* n = list; n != nullptr; n = n->next) {
      scr_blit(offscreen_buffer, pitch, screen_height(), n->rect.ulx, n->rect.uly,
               rect_width(n->rect), rect_height(n->rect), n->rect.ulx, n->rect.uly);
    }
  }
  rect_free_all(list);

  if (!win_refreshing_all && target == nullptr && !mouse_hidden() &&
      mouse_in(rect->ulx, rect->uly, rect->lrx, rect->lry)) {
    mouse_show();
  }
}

void refresh_all(const Rect* rect, uint8_t* target) {
  if (!initialised || rect == nullptr) return;
  const bool was = win_refreshing_all;
  win_refreshing_all = true;
  // Goes from the bottom up, so that transparent windows blend over what lies below them.
  for (int i = 0; i < win_count; ++i) win_refresh(win_zorder[i], rect, target);
  // The earlier value is restored rather than false, so a nested call does not end the outer
  // walk's mode.
  win_refreshing_all = was;
  if (target == nullptr && !was && !mouse_hidden() &&
      mouse_in(rect->ulx, rect->uly, rect->lrx, rect->lry)) {
    mouse_show();
  }
}

void win_refresh_all(const Rect* rect) {
  if (initialised) refresh_all(rect, nullptr);
}

void win_get_mouse_buf(uint8_t* buf) {
  if (!initialised || buf == nullptr) return;
  Rect m;
  mouse_get_rect(&m);
  // buf must have room for the pointer's whole rectangle; its rows follow each other at that
  // rectangle's width.
  refresh_all(&m, buf);
}

// ---------------------------------------------------------------------------
// Colour scheme and texture.

const WinTexture* win_get_texture() { return win_texture; }

void win_default_scheme() {
  std::memcpy(win_scheme, kDefaultScheme, sizeof(win_scheme));
  // Windows whose stored colour is the background code stay valid without a texture: fill_rect
  // then uses the first scheme colour.
  internal_free(win_texture);
  win_texture = nullptr;
}

void win_set_screen_color(int index) {
  screen_color = index;
  if (initialised) win_draw(0);
}

int win_load_scheme(const char* file_name) {
  if (file_name == nullptr) return -1;
  XFile* f = db_fopen(file_name, "rt");
  if (f == nullptr) return -1;
  char line[260];
  // Only the first line, the texture's name, is required. The colour lines may run out early, and
  // the call still returns 0.
  if (db_fgets(line, sizeof(line), f) == nullptr) {
    db_fclose(f);
    return -1;
  }
  line[strcspn(line, "\r\n")] = '\0';
  WinTexture* texture = load_iff_texture(line);
  // A texture that cannot be loaded leaves the current one in place, and the colours are read all
  // the same.
  if (texture != nullptr) {
    internal_free(win_texture);
    win_texture = texture;
  }
  for (int i = 0; i < 6; ++i) {
    // A missing or malformed line ends the reading; that entry and the later ones keep their
    // present colours.
    if (db_fgets(line, sizeof(line), f) == nullptr) break;
    int p[3];
    if (std::sscanf(line, "%d %d %d", &p[0], &p[1], &p[2]) != 3) break;
    int v[3];
    for (int k = 0; k < 3; ++k) {
      // Percentages outside 0-100 would spill into the next component.
      const int pct = std::clamp(p[k], 0, 100);
      // Maps 0-100 to 0-31 in whole numbers: 100 gives 3199 / 100 = 31, 50 gives 15, and 0 gives
      // -1 / 100, which truncates to 0.
      v[k] = (pct * 32 - 1) / 100;
    }
    win_scheme[i] = v[0] << 10 | v[1] << 5 | v[2];
  }
  db_fclose(f);
  return 0;
}

intptr_t win_color_open(const char* name, int mode) {
  char text[4];
  int n = 0;
  // Writing takes precedence over appending, and reading is the default. At most two letters and
  // the end mark are stored, so four bytes are enough.
  if (mode & kColorModeWrite) {
    text[n++] = 'w';
  } else if (mode & kColorModeAppend) {
    text[n++] = 'a';
  } else {
    text[n++] = 'r';
  }
  if (mode & kColorModeText) {
    text[n++] = 't';
  } else if (mode & kColorModeBinary) {
    text[n++] = 'b';
  }
  text[n] = '\0';
  XFile* f = db_fopen(name, text);
  // The colour code handles files as plain integers, so a failed open is turned into -1.
  if (f == nullptr) return -1;
  return reinterpret_cast<intptr_t>(f);
}

intptr_t win_color_read(intptr_t file, void* buffer, size_t size) {
  // The item size is 1, so the count returned is in bytes.
  return static_cast<intptr_t>(db_fread(buffer, 1, size, reinterpret_cast<XFile*>(file)));
}

int win_color_close(intptr_t file) { return db_fclose(reinterpret_cast<XFile*>(file)); }

// ---------------------------------------------------------------------------
// Other.

int win_error_box(const char* text) {
  // The system cursor is not in use over the screen; the host's message box
  // shows its own.
  host_message_box("Error", text != nullptr ? text : "");
  return 1;
}

namespace {

// Where a walk down the z-order goes on after callbacks that may have
// deleted windows: from the window's new place, or, when it is gone itself,
// from what is left below its old one.
int position_after_callbacks(int id, int position) {
  if (win_find(id) != nullptr) return win_index[id];
  // The caller's loop still subtracts one. If the window at position 3 is gone and 3 windows
  // remain, this gives 3 and the walk goes on at 2.
  return std::min(position, win_count);
}

}  // namespace

int win_check_all_buttons() {
  if (!initialised) return -1;
  int key = -1;
  for (int i = win_count - 1; i >= 1; --i) {
    Window* w = win_zorder[i];
    // The id and the modal flag are read beforehand, because a button callback may delete the
    // window and leave w dangling.
    const int id = w->id;
    const bool modal = (w->flags & kWinModal) != 0;
    if (button_check_mouse(w, &key) == 0) break;
    // A modal window keeps the mouse from the windows below it, even when it has just been deleted
    // by its own callback.
    if (modal) break;
    i = position_after_callbacks(id, i);
  }
  return key;
}

int win_check_menu_keys(int key) {
  if (!initialised) return -1;
  for (int i = win_count - 1; i >= 1; --i) {
    Window* w = win_zorder[i];
    const int id = w->id;
    const bool modal = (w->flags & kWinModal) != 0;
    MenuBar* bar = w->menu_bar;
    if (bar != nullptr) {
      for (int m = 0; m < bar->count; ++m) {
        if (bar->menus[m].key == key) {
          // The menu's result replaces the key, and windows further down are checked against that
          // new value. The loop is left at once, since the menu bar may no longer exist.
          key = win_menu_activate(bar, m);
          i = position_after_callbacks(id, i);
          break;
        }
      }
    }
    if (modal) break;
  }
  return key;
}

int win_count_windows() { return win_count; }

Window* win_at_position(int position) {
  if (!initialised || position < 0 || position >= win_count) return nullptr;
  return win_zorder[position];
}

int win_position(int id) {
  if (!initialised || id < 0 || id >= kMaxWindows) return -1;
  // Gives -1 for a free id as well as for one out of range.
  return win_index[id];
}

uint8_t* win_offscreen_buffer() { return offscreen_buffer; }
int win_buffering_on() { return win_buffering; }
int win_last_button_window() { return last_button_window; }
void win_set_last_button_window(int id) { last_button_window = id; }
