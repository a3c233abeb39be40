// The event pump and the input devices over SDL's events: a buffered
// keyboard in PC scan codes, a relative mouse with two buttons, activation
// and close requests, and injected events.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/host_internal.h"

namespace {

// --- Handlers --------------------------------------------------------------

void default_quit() { std::exit(0); }

HostActivateFunc activate_handler = nullptr;
HostQuitFunc quit_handler = default_quit;
bool app_active = true;  // the program starts as the active application

void push_event(SDL_Event& event) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  if (SDL_PushEvent(&event) < 0) {
    std::fprintf(stderr, "host: event lost: %s\n", SDL_GetError());
  }
}

Uint32 window_id() {
  SDL_Window* w = hostimpl::video().window;
  return w != nullptr ? SDL_GetWindowID(w) : 0;
}

void handle_window_event(const SDL_WindowEvent& e) {
  if (e.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    bool active = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
    if (active == app_active) return;
    app_active = active;
    if (activate_handler != nullptr) activate_handler(active ? 1 : 0);
    return;
  }
  hostimpl::video_window_event(e);
}

}  // namespace

// --- Keyboard ----------------------------------------------------------------

namespace {

struct Keyboard {
  bool acquired = false;
  HostKeyEvent buffer[kHostKeyBufferSize];
  int head = 0;  // oldest event
  int count = 0;
};
Keyboard keyboard;

// SDL scancode -> PC scan code (extended keys 0x80 | code).
struct ScanPair {
  SDL_Scancode sdl;
  uint8_t code;
};
constexpr ScanPair kScanPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
};

struct ScanTable {
  uint8_t code[SDL_NUM_SCANCODES] = {0};
  ScanTable() {
    for (const ScanPair& p : kScanPairs) code[p.sdl] = p.code;
  }
};
const ScanTable scan_table;

void keyboard_add(uint8_t code, bool pressed) {
  if (!keyboard.acquired || code == 0) return;
  // A full buffer drops new events, as the device's buffer did.
  if (keyboard.count == kHostKeyBufferSize) return;
  int at = (keyboard.head + keyboard.count) % kHostKeyBufferSize;
  keyboard.buffer[at] = {code, uint8_t(pressed ? 1 : 0), host_ticks()};
  ++keyboard.count;
}
}  // namespace

bool host_keyboard_acquire() {
  keyboard.acquired = true;
  return true;
}

void host_keyboard_unacquire() { keyboard.acquired = false; }

int host_keyboard_read(HostKeyEvent* out, int max) {
  int n = 0;
  while (n < max && keyboard.count > 0) {
    out[n++] = keyboard.buffer[keyboard.head];
    keyboard.head = (keyboard.head + 1) % kHostKeyBufferSize;
    --keyboard.count;
  }
  return n;
}

void host_keyboard_flush() {
  keyboard.head = 0;
  keyboard.count = 0;
}

uint8_t host_scan_code_from_sdl(int sdl_scancode) {
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
  return scan_table.code[sdl_scancode];
}

int host_lock_states() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  SDL_Keymod mod = SDL_GetModState();
  int states = 0;
  if (mod & KMOD_NUM) states |= 0x01;
  if (mod & KMOD_CAPS) states |= 0x02;
  if (mod & KMOD_SCROLL) states |= 0x04;
  return states;
}

// --- Mouse -------------------------------------------------------------------

namespace {

struct Mouse {
  bool acquired = false;
  bool relative_mode = false;  // SDL's relative mouse mode is on
  int dx = 0;
  int dy = 0;
  bool left = false;
  bool right = false;
  bool left_clicked = false;  // went down since the last read
  bool right_clicked = false;
  bool have_last = false;
  int last_x = 0;  // last screen position seen (window mode)
  int last_y = 0;
};
Mouse mouse;

void screen_size(int* w, int* h) {
  hostimpl::Video& v = hostimpl::video();
  *w = v.width > 0 ? v.width : 640;
  *h = v.height > 0 ? v.height : 480;
}

void mouse_last_position(int* x, int* y) {
  if (!mouse.have_last) {
    int w, h;
    screen_size(&w, &h);
    // The cursor starts in the middle of the screen.
    mouse.last_x = w / 2 - 1;
    mouse.last_y = h / 2 - 1;
    mouse.have_last = true;
  }
  *x = mouse.last_x;
  *y = mouse.last_y;
}

void mouse_moved_to(int sx, int sy) {
  int lx, ly;
  mouse_last_position(&lx, &ly);
  if (mouse.acquired) {
    mouse.dx += sx - lx;
    mouse.dy += sy - ly;
  }
  mouse.last_x = sx;
  mouse.last_y = sy;
}

void mouse_moved_by(int dx, int dy) {
  int lx, ly, w, h;
  mouse_last_position(&lx, &ly);
  screen_size(&w, &h);
  if (mouse.acquired) {
    mouse.dx += dx;
    mouse.dy += dy;
  }
  mouse.last_x = std::min(std::max(lx + dx, 0), w - 1);
  mouse.last_y = std::min(std::max(ly + dy, 0), h - 1);
}

void mouse_motion(const SDL_MouseMotionEvent& e) {
  int w, h;
  screen_size(&w, &h);
  if (e.which == hostimpl::kInjectAbsolute) {
    mouse_moved_to(std::min(std::max(e.x, 0), w - 1), std::min(std::max(e.y, 0), h - 1));
  } else if (e.which == hostimpl::kInjectRelative || mouse.relative_mode) {
    mouse_moved_by(e.xrel, e.yrel);
  } else if (hostimpl::screen_scaled_by_renderer()) {
    // The renderer has already turned the window position into a screen
    // position (outside the screen in the bars).
    mouse_moved_to(std::min(std::max(e.x, 0), w - 1), std::min(std::max(e.y, 0), h - 1));
  } else {
    int sx, sy;
    host_window_to_screen(hostimpl::current_viewport(), w, h, e.x, e.y, &sx, &sy);
    mouse_moved_to(sx, sy);
  }
}

void mouse_button(const SDL_MouseButtonEvent& e, bool pressed) {
  bool* state = nullptr;
  bool* clicked = nullptr;
  if (e.button == SDL_BUTTON_LEFT) {
    state = &mouse.left;
    clicked = &mouse.left_clicked;
  } else if (e.button == SDL_BUTTON_RIGHT) {
    state = &mouse.right;
    clicked = &mouse.right_clicked;
  } else {
    return;
  }
  *state = pressed;
  if (pressed && mouse.acquired) *clicked = true;
}

void set_relative_mode(bool on) {
  if (mouse.relative_mode == on) return;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0) mouse.relative_mode = on;
}

}  // namespace

bool host_mouse_acquire() {
  mouse.acquired = true;
  mouse.dx = mouse.dy = 0;
  // Full screen: the pointer is captured and only its motion counts.
  if (host_window_fullscreen()) set_relative_mode(true);
  return true;
}

void host_mouse_unacquire() {
  mouse.acquired = false;
  mouse.dx = mouse.dy = 0;
  mouse.left_clicked = mouse.right_clicked = false;
  set_relative_mode(false);
}

bool host_mouse_read(HostMouseState* out) {
  if (!mouse.acquired) return false;
  out->dx = mouse.dx;
  out->dy = mouse.dy;
  // A click between two reads is not lost: a button that went down since the
  // last read reads as down once.
  out->left = mouse.left || mouse.left_clicked;
  out->right = mouse.right || mouse.right_clicked;
  mouse.dx = mouse.dy = 0;
  mouse.left_clicked = mouse.right_clicked = false;
  return true;
}

// --- Injection ---------------------------------------------------------------------

void host_inject_key(int sdl_scancode, bool pressed) {
  if (sdl_scancode <= 0 || sdl_scancode >= SDL_NUM_SCANCODES) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.timestamp = SDL_GetTicks();
  e.key.windowID = window_id();
  e.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = SDL_Scancode(sdl_scancode);
  e.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(sdl_scancode));
  push_event(e);
}

namespace {

// A motion event: positions (x, y) or, with `relative`, deltas. Injected
// screen units carry no window (the renderer rescales the positions of its
// window's mouse events to the screen, and these already are screen units)
// and a marker in `which`; window positions carry the window.
void push_motion(Uint32 window, Uint32 which, int x, int y, bool relative) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.timestamp = SDL_GetTicks();
  e.motion.windowID = window;
  e.motion.which = which;
  if (relative) {
    e.motion.xrel = x;
    e.motion.yrel = y;
  } else {
    e.motion.x = x;
    e.motion.y = y;
  }
  push_event(e);
}

}  // namespace

void host_inject_mouse_move(int screen_x, int screen_y) {
  push_motion(0, hostimpl::kInjectAbsolute, screen_x, screen_y, false);
}

void host_inject_window_mouse_move(int window_x, int window_y) {
  push_motion(window_id(), 0, window_x, window_y, false);
}

void host_inject_mouse_motion(int dx, int dy) {
  push_motion(0, hostimpl::kInjectRelative, dx, dy, true);
}

void host_inject_mouse_button(int button, bool pressed) {
  if (button != 1 && button != 2) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.timestamp = SDL_GetTicks();
  e.button.windowID = 0;
  e.button.which = hostimpl::kInjectAbsolute;
  e.button.button = button == 1 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
  e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  push_event(e);
}

void host_inject_focus(bool gained) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = SDL_GetTicks();
  e.window.windowID = window_id();
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  push_event(e);
}

void host_inject_quit() {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_QUIT;
  e.quit.timestamp = SDL_GetTicks();
  push_event(e);
}

// --- The pump ----------------------------------------------------------------

namespace hostimpl {

void input_handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      if (quit_handler != nullptr) quit_handler();
      break;
    case SDL_WINDOWEVENT:
      handle_window_event(event.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The device reports presses and releases, not the system's repeats.
      if (event.key.repeat == 0) {
        keyboard_add(host_scan_code_from_sdl(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
      }
      break;
    case SDL_MOUSEMOTION:
      mouse_motion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      mouse_button(event.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    default:
      break;
  }
}

void input_shutdown() {
  set_relative_mode(false);
  keyboard = Keyboard();
  mouse = Mouse();
}

}  // namespace hostimpl

void host_pump_events() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  // Script lines first, so that the events they push are handed out now.
  hostimpl::script_run_due();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) hostimpl::input_handle_event(event);
  hostimpl::present_if_due();
}

bool host_events_waiting() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void host_set_activate_handler(HostActivateFunc func) { activate_handler = func; }

void host_set_quit_handler(HostQuitFunc func) {
  quit_handler = func != nullptr ? func : default_quit;
}

void host_set_screensaver(bool allowed) {
  if (allowed) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}
