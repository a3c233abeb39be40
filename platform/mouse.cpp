// The mouse: the software cursor and the button bits.

#include "platform/mouse.h"

#include <cstring>

#include "platform/color.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "platform/svga.h"
#include "platform/vcr.h"
#include "platform/win.h"

const uint8_t kMouseArrow[64] = {
    1, 1,  1,  1,  1,  1,  1,  0,  //
    1, 15, 15, 15, 15, 15, 1,  0,  //
    1, 15, 15, 15, 15, 1,  1,  0,  //
    1, 15, 15, 15, 15, 1,  1,  0,  //
    1, 15, 15, 15, 15, 15, 1,  1,  //
    1, 15, 1,  1,  15, 15, 15, 1,  //
    1, 1,  1,  1,  1,  15, 15, 1,  //
    0, 0,  0,  0,  1,  1,  1,  1,  //
};

namespace {

// A button held longer than this reports its press bit again next to the held bit, and the timer
// then restarts.
constexpr uint32_t kButtonRepeatMs = 250;

// The built-in arrow as palette indices, filled in by mouse_init. mouse_set_shape falls back on it
// when it gets no pixels.
uint8_t arrow[64];
int arrow_trans;

// The image.
uint8_t* image;
int image_w;
int image_h;
int image_pitch;
// Offset of the hot spot from the image's top-left corner. The point the user aims with is pos +
// hot.
int hot_x;
int hot_y;
int trans_index;
uint8_t* cursor_buf;  // width x height, where the cursor is composed

// Top-left corner of the image on the screen.
int pos_x;
int pos_y;
// Top-left position without the screen limit: mouse_get_raw_state adds device motion to it
// unclipped, and mouse_set_shape, mouse_set_position and cursor moves set it back to pos.
int raw_x;
int raw_y;

bool hidden = true;
bool started;
bool disabled;

// The device bits (1 left, 2 right) of the last input, as opposed to buttons, which holds the
// derived press, held and release bits.
int last_raw_buttons;
int buttons;
uint32_t left_timer;
uint32_t right_timer;
bool idle;
uint32_t idle_since;
double sensitivity = 1.0;

// The animated cursor.
uint8_t* anim_frames;
int anim_count;
int anim_current;
uint32_t anim_delay;
uint32_t anim_last;

Rect cursor_rect() { return Rect{pos_x, pos_y, pos_x + image_w - 1, pos_y + image_h - 1}; }

// Keeps the hot spot on the screen, not the whole image, so the image may hang over an edge. With
// a hot spot of 1 and a screen starting at 0, pos_x can go down to -1.
void mouse_clip() {
  int hx = pos_x + hot_x;
  int hy = pos_y + hot_y;
  if (hx < scr_size.ulx) {
    pos_x = scr_size.ulx - hot_x;
  } else if (hx > scr_size.lrx) {
    pos_x = scr_size.lrx - hot_x;
  }
  if (hy < scr_size.uly) {
    pos_y = scr_size.uly - hot_y;
  } else if (hy > scr_size.lry) {
    pos_y = scr_size.lry - hot_y;
  }
}

// Background process that steps to the next frame once anim_delay has passed. Frames lie one after
// another, each image_w * image_h bytes, and the last wraps to the first.
void mouse_anim_tick() {
  if (!anim_frames || anim_count <= 0) return;
  if (elapsed_time(anim_last) < anim_delay) return;
  anim_current = (anim_current + 1) % anim_count;
  image = anim_frames + static_cast<size_t>(anim_current) * image_w * image_h;
  anim_last = get_time();
  if (!hidden) mouse_show();
}

// Leaves image pointing at the frame last shown, so the cursor stays drawable as a still picture.
void stop_anim() {
  if (anim_frames) remove_bk_process(mouse_anim_tick);
  anim_frames = nullptr;
  anim_count = 0;
}

// Works out one button's bits from its previous ones. A button kept down gives press, then held,
// then held with press whenever more than 250 ms have gone by on its timer; letting go gives
// release. The release bit is not looked at in before, so a button down again right after it
// starts with a new press.
int next_button_state(int before, int down, int press, int held, int release, uint32_t* timer) {
  if (before & (press | held)) {
    if (!down) return release;
    int state = held;
    if (elapsed_time(*timer) > kButtonRepeatMs) {
      state |= press;
      *timer = get_time();
    }
    return state;
  }
  if (down) {
    *timer = get_time();
    return press;
  }
  return 0;
}

}  // namespace

int mouse_init() {
  started = false;
  disabled = false;
  hidden = true;
  int black = color_table[0];
  // color_table is indexed by 15-bit RGB with five bits per channel: this is 8 of 31 in each, and
  // 0x7FFF is full white.
  int grey = color_table[(8 << 10) | (8 << 5) | 8];
  int white = color_table[0x7FFF];
  for (int i = 0; i < 64; i++) {
    switch (kMouseArrow[i]) {
      case 0:
        arrow[i] = static_cast<uint8_t>(black);
        break;
      case 1:
        arrow[i] = static_cast<uint8_t>(grey);
        break;
      default:
        arrow[i] = static_cast<uint8_t>(white);
        break;
    }
  }
  arrow_trans = black;
  // The cursor is still marked hidden here, so setting the arrow allocates cursor_buf without
  // drawing. It becomes visible at the first mouse_show.
  if (mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0) == -1) return -1;
  if (!dxinput_acquire_mouse()) return -1;
  started = true;
  pos_x = scr_size.lrx / 2;
  pos_y = scr_size.lry / 2;
  raw_x = pos_x;
  raw_y = pos_y;
  last_raw_buttons = 0;
  buttons = 0;
  idle = false;
  idle_since = get_time();
  return 0;
}

void mouse_exit() {
  dxinput_unacquire_mouse();
  stop_anim();
  if (cursor_buf) internal_free(cursor_buf);
  cursor_buf = nullptr;
  image = nullptr;
  image_w = 0;
  image_h = 0;
  started = false;
  hidden = true;
}

// Keeps the caller's pointer instead of copying the pixels, so they must live as long as the shape
// is in use. Bad sizes are refused before anything changes.
int mouse_set_shape(uint8_t* pixels, int width, int height, int pitch, int hx, int hy, int trans) {
  if (!pixels) {
    pixels = arrow;
    width = 8;
    height = 8;
    pitch = 8;
    hx = 1;
    hy = 1;
    trans = arrow_trans;
  }
  if (width <= 0 || height <= 0 || pitch < width) return -1;
  bool was_visible = !hidden;
  // Must come before the size and position change, because mouse_hide redraws the rectangle the
  // old image covers.
  if (was_visible) mouse_hide();
  // The new buffer is obtained before the old one is freed, so a failed allocation leaves the old
  // shape, and any running animation, in place.
  if (width != image_w || height != image_h || !cursor_buf) {
    auto* buf = static_cast<uint8_t*>(internal_malloc(static_cast<size_t>(width) * height));
    if (!buf) {
      if (was_visible) mouse_show();
      return -1;
    }
    if (cursor_buf) internal_free(cursor_buf);
    cursor_buf = buf;
  }
  stop_anim();
  int old_hot_x = hot_x;
  int old_hot_y = hot_y;
  image = pixels;
  image_w = width;
  image_h = height;
  image_pitch = pitch;
  hot_x = hx;
  hot_y = hy;
  trans_index = trans;
  // Moves the corner so that the hot spot stays at the same screen point. With pos_x 100 and the
  // hot spot going from 1 to 5, pos_x becomes 96 and the hot spot remains at 101.
  pos_x += old_hot_x - hx;
  pos_y += old_hot_y - hy;
  mouse_clip();
  if (was_visible) mouse_show();
  raw_x = pos_x;
  raw_y = pos_y;
  return 0;
}

int mouse_get_shape(uint8_t** pixels, int* width, int* height, int* pitch, int* hx, int* hy,
                    int* trans) {
  if (pixels) *pixels = image;
  if (width) *width = image_w;
  if (height) *height = image_h;
  if (pitch) *pitch = image_pitch;
  if (hx) *hx = hot_x;
  if (hy) *hy = hot_y;
  if (trans) *trans = trans_index;
  return 0;
}

// The frames are used in place and must be packed without gaps, since each is read with a pitch
// equal to width.
int mouse_set_anim(uint8_t* frames, int count, int first, int width, int height, int hx, int hy,
                   int trans, uint32_t delay) {
  if (!frames || count <= 0 || first < 0 || first >= count) return -1;
  if (mouse_set_shape(frames + static_cast<size_t>(first) * width * height, width, height, width,
                      hx, hy, trans) == -1) {
    return -1;
  }
  // Set only after mouse_set_shape, which ends any running animation and would clear these fields.
  anim_frames = frames;
  anim_count = count;
  anim_current = first;
  anim_delay = delay;
  anim_last = get_time();
  // Without a background process the first frame stays as a still cursor, and the caller gets -1.
  if (!add_bk_process(mouse_anim_tick)) {
    anim_frames = nullptr;
    anim_count = 0;
    return -1;
  }
  return 0;
}

int mouse_get_anim(uint8_t** frames, int* count, int* current, int* width, int* height, int* hx,
                   int* hy, int* trans, uint32_t* delay) {
  if (!anim_frames) return -1;
  if (frames) *frames = anim_frames;
  if (count) *count = anim_count;
  if (current) *current = anim_current;
  if (width) *width = image_w;
  if (height) *height = image_h;
  if (hx) *hx = hot_x;
  if (hy) *hy = hot_y;
  if (trans) *trans = trans_index;
  if (delay) *delay = anim_delay;
  return 0;
}

// Draws the cursor at its current position; also called while it is already visible, to redraw it
// after a move or a new frame.
void mouse_show() {
  if (!started || !image || !cursor_buf) return;
  Rect r = cursor_rect();
  Rect clipped;
  // Entirely off the screen there is nothing to draw, but the cursor still counts as shown.
  if (rect_intersect(&r, &scr_size, &clipped) == -1) {
    hidden = false;
    return;
  }
  // How far into the image the visible part starts: with pos_x at -1, sx is 1.
  int sx = clipped.ulx - r.ulx;
  int sy = clipped.uly - r.uly;
  int w = clipped.lrx - clipped.ulx + 1;
  int h = clipped.lry - clipped.uly + 1;
  // Drawing straight onto the screen suits only a cursor that was hidden. A visible one is
  // composed in cursor_buf first, so that its transparent pixels bring back the background instead
  // of leaving the previous image there.
  if (mouse_blit_trans && hidden) {
    mouse_blit_trans(image, image_pitch, image_h, sx, sy, w, h, clipped.ulx, clipped.uly,
                     trans_index);
  } else {
    win_get_mouse_buf(cursor_buf);
    for (int y = 0; y < image_h; y++) {
      const uint8_t* src = image + static_cast<size_t>(y) * image_pitch;
      uint8_t* dst = cursor_buf + static_cast<size_t>(y) * image_w;
      for (int x = 0; x < image_w; x++) {
        if (src[x] != trans_index) dst[x] = src[x];
      }
    }
    if (mouse_blit)
      mouse_blit(cursor_buf, image_w, image_h, sx, sy, w, h, clipped.ulx, clipped.uly);
  }
  hidden = false;
}

void mouse_hide() {
  if (!started || hidden) return;
  // Set before the refresh, so that code asking mouse_hidden during the redraw already sees the
  // cursor as gone.
  hidden = true;
  Rect r = cursor_rect();
  win_refresh_all(&r);
}

int mouse_hidden() { return hidden ? 1 : 0; }

// Reads the device and passes the result on to mouse_simulate_input. While the cursor is hidden or
// the mouse disabled, the device is not read at all.
void mouse_poll() {
  if (!started || hidden || disabled) return;
  DxMouseState state;
  // A failed read counts as no motion and no buttons, so a button that was down is released.
  if (!dxinput_get_mouse_state(&state)) state = DxMouseState{0, 0, 0, 0};
  // The cast drops the fraction: a motion of 3 at sensitivity 0.5 moves 1 pixel.
  int dx = static_cast<int>(state.dx * sensitivity);
  int dy = static_cast<int>(state.dy * sensitivity);
  int raw = (state.left ? 1 : 0) | (state.right ? 2 : 0);
  if (vcr_status() == VCR_STATE_PLAYING) {
    int flags = vcr_stop_flags();
    if (((flags & VCR_STOP_ON_MOUSE_BUTTON) && raw) ||
        ((flags & VCR_STOP_ON_MOUSE_MOTION) && (dx || dy))) {
      vcr_stop_by_input();
      return;
    }
    // During playback the real mouse must not disturb the recording. Repeating the last button
    // bits still lets held buttons go on to their repeats.
    dx = 0;
    dy = 0;
    raw = last_raw_buttons;
  }
  mouse_simulate_input(dx, dy, raw);
}

// Takes input from the device or from any other caller and updates buttons and position. Only
// changes are recorded; a button held without motion falls through, so that its repeat timer is
// still served.
void mouse_simulate_input(int dx, int dy, int raw) {
  if (!started || hidden) return;
  if (dx || dy || raw != last_raw_buttons) {
    vcr_record_mouse(dx, dy, raw);
  } else if (raw == 0) {
    // Only the first quiet call sets the start time; later ones let the idle period grow. Clearing
    // buttons here also ends a release bit after one call.
    if (!idle) idle_since = get_time();
    idle = true;
    last_raw_buttons = 0;
    buttons = 0;
    return;
  }
  idle = false;
  int before = buttons;
  last_raw_buttons = raw;
  buttons = next_button_state(before, raw & 1, kMouseLeftPress, kMouseLeftHeld, kMouseLeftRelease,
                              &left_timer) |
            next_button_state(before, raw & 2, kMouseRightPress, kMouseRightHeld,
                              kMouseRightRelease, &right_timer);
  if (dx || dy) {
    // Taken before the move: the old place is refreshed first, then the cursor is drawn at the new
    // one.
    Rect old = cursor_rect();
    pos_x += dx;
    pos_y += dy;
    mouse_clip();
    win_refresh_all(&old);
    mouse_show();
    raw_x = pos_x;
    raw_y = pos_y;
  }
}

void mouse_get_position(int* x, int* y) {
  if (x) *x = pos_x + hot_x;
  if (y) *y = pos_y + hot_y;
}

// Takes the hot spot's position, limited to the screen. It draws nothing itself.
void mouse_set_position(int x, int y) {
  pos_x = x - hot_x;
  pos_y = y - hot_y;
  mouse_clip();
  raw_x = pos_x;
  raw_y = pos_y;
}

int mouse_get_buttons() { return buttons; }

// Tests the hot spot alone, with inclusive corners, whereas mouse_in tests whether any part of the
// image's rectangle touches the area.
int mouse_click_in(int ulx, int uly, int lrx, int lry) {
  if (!started) return 0;
  int x = pos_x + hot_x;
  int y = pos_y + hot_y;
  return x >= ulx && x <= lrx && y >= uly && y <= lry ? 1 : 0;
}

int mouse_in(int ulx, int uly, int lrx, int lry) {
  if (!started) return 0;
  Rect r = cursor_rect();
  return lrx >= r.ulx && ulx <= r.lrx && lry >= r.uly && uly <= r.lry ? 1 : 0;
}

void mouse_get_rect(Rect* rect) {
  if (rect) *rect = cursor_rect();
}

// Adds the device's motion without sensitivity or screen limits. If the device cannot be read, the
// position stays and the press bits of the last computed state stand in for the buttons.
void mouse_get_raw_state(int* x, int* y, int* raw) {
  DxMouseState state;
  if (!dxinput_get_mouse_state(&state)) {
    state.dx = 0;
    state.dy = 0;
    state.left = (buttons & kMouseLeftPress) ? 1 : 0;
    state.right = (buttons & kMouseRightPress) ? 1 : 0;
  }
  raw_x += state.dx;
  raw_y += state.dy;
  if (x) *x = raw_x;
  if (y) *y = raw_y;
  if (raw) *raw = (state.left ? 1 : 0) | (state.right ? 2 : 0);
}

void mouse_set_sensitivity(double value) {
  // Values outside the open range 0 to 2 are ignored, and the old setting stays.
  if (value > 0 && value < 2.0) sensitivity = value;
}

double mouse_get_sensitivity() { return sensitivity; }

void mouse_get_hotspot(int* x, int* y) {
  if (x) *x = hot_x;
  if (y) *y = hot_y;
}

void mouse_set_hotspot(int x, int y) {
  bool was_visible = !hidden;
  if (was_visible) mouse_hide();
  // Shifts the image the opposite way, so the hot spot keeps its screen position.
  pos_x += hot_x - x;
  pos_y += hot_y - y;
  hot_x = x;
  hot_y = y;
  mouse_clip();
  if (was_visible) mouse_show();
}

int mouse_query_exist() { return 1; }

// Stops mouse_poll and the idle count only; mouse_simulate_input still moves the cursor.
void mouse_disable() { disabled = true; }

void mouse_enable() { disabled = false; }

int mouse_is_disabled() { return disabled ? 1 : 0; }

// Time since input stopped. When the mouse is in use, hidden or disabled it returns 0 and clears
// idle, so the next quiet input call starts a new period.
uint32_t mouse_elapsed_time() {
  if (idle && started && !hidden && !disabled) return elapsed_time(idle_since);
  idle = false;
  return 0;
}

void mouse_reset_elapsed_time() { idle_since = get_time(); }
