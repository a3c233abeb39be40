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
#include "platform/host/host_keys.h"

namespace {

// --- Handlers --------------------------------------------------------------

void default_quit() { std::exit(0); }

// Null until host_set_activate_handler is called. handle_window_event checks for null before the
// call, so focus changes are still tracked in app_active while nobody listens.
HostActivateFunc activate_handler = nullptr;
HostQuitFunc quit_handler = default_quit;
// The state last told to the handler. handle_window_event compares against it so that only real
// changes are reported.
bool app_active = true;  // the program starts as the active application

// Queues an event for the next pass of the pump. SDL copies it, so callers may build it on their
// stack. SDL returns 0 for an event that a filter dropped and a negative value for a failure, so
// only failures are printed. Without SDL's event system the event is dropped silently.
void push_event(SDL_Event& event) {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  if (SDL_PushEvent(&event) < 0) {
    std::fprintf(stderr, "host: event lost: %s\n", SDL_GetError());
  }
}

// SDL's id of the host window, or 0 (no window) while none exists, so injection also works before
// the window is made.
Uint32 window_id() {
  SDL_Window* w = hostimpl::video().window;
  return w != nullptr ? SDL_GetWindowID(w) : 0;
}

void handle_window_event(const SDL_WindowEvent& e) {
  if (e.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    bool active = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
    // The program counts as active from the start, so a first focus gain with no loss before it
    // reports nothing. Repeated gains or losses end here too.
    if (active == app_active) return;
    // Stored before the handler runs: a handler that pumps events itself is then compared with the
    // new state and not called again for the same change.
    app_active = active;
    if (activate_handler != nullptr) activate_handler(active ? 1 : 0);
    return;
  }
  hostimpl::video_window_event(e);
}

}  // namespace

// --- Keyboard ----------------------------------------------------------------

namespace {

// A ring buffer: the waiting events are the `count` entries from `head` on, wrapping at the end of
// the array. `count` stays between 0 and kHostKeyBufferSize.
struct Keyboard {
  bool acquired = false;
  HostKeyEvent buffer[kHostKeyBufferSize];
  int head = 0;  // oldest event
  int count = 0;
};
Keyboard keyboard;

// Host key (SDL scancode) -> PC scan code (extended keys 0x80 | code).
struct ScanPair {
  HostKey sdl;
  uint8_t code;
};
// Keys missing from this list get code 0 and are never buffered. The extended bit keeps twin keys
// apart: left Ctrl is 0x1D, right Ctrl is 0x80 | 0x1D = 0x9D.
constexpr ScanPair kScanPairs[] = {
    {kHostKeyEscape, 0x01},      {kHostKey1, 0x02},           {kHostKey2, 0x03},
    {kHostKey3, 0x04},           {kHostKey4, 0x05},           {kHostKey5, 0x06},
    {kHostKey6, 0x07},           {kHostKey7, 0x08},           {kHostKey8, 0x09},
    {kHostKey9, 0x0A},           {kHostKey0, 0x0B},           {kHostKeyMinus, 0x0C},
    {kHostKeyEquals, 0x0D},      {kHostKeyBackspace, 0x0E},   {kHostKeyTab, 0x0F},
    {kHostKeyQ, 0x10},           {kHostKeyW, 0x11},           {kHostKeyE, 0x12},
    {kHostKeyR, 0x13},           {kHostKeyT, 0x14},           {kHostKeyY, 0x15},
    {kHostKeyU, 0x16},           {kHostKeyI, 0x17},           {kHostKeyO, 0x18},
    {kHostKeyP, 0x19},           {kHostKeyLeftBracket, 0x1A}, {kHostKeyRightBracket, 0x1B},
    {kHostKeyReturn, 0x1C},      {kHostKeyLCtrl, 0x1D},       {kHostKeyA, 0x1E},
    {kHostKeyS, 0x1F},           {kHostKeyD, 0x20},           {kHostKeyF, 0x21},
    {kHostKeyG, 0x22},           {kHostKeyH, 0x23},           {kHostKeyJ, 0x24},
    {kHostKeyK, 0x25},           {kHostKeyL, 0x26},           {kHostKeySemicolon, 0x27},
    {kHostKeyApostrophe, 0x28},  {kHostKeyGrave, 0x29},       {kHostKeyLShift, 0x2A},
    {kHostKeyBackslash, 0x2B},   {kHostKeyZ, 0x2C},           {kHostKeyX, 0x2D},
    {kHostKeyC, 0x2E},           {kHostKeyV, 0x2F},           {kHostKeyB, 0x30},
    {kHostKeyN, 0x31},           {kHostKeyM, 0x32},           {kHostKeyComma, 0x33},
    {kHostKeyPeriod, 0x34},      {kHostKeySlash, 0x35},       {kHostKeyRShift, 0x36},
    {kHostKeyKpMultiply, 0x37},  {kHostKeyLAlt, 0x38},        {kHostKeySpace, 0x39},
    {kHostKeyCapsLock, 0x3A},    {kHostKeyF1, 0x3B},          {kHostKeyF2, 0x3C},
    {kHostKeyF3, 0x3D},          {kHostKeyF4, 0x3E},          {kHostKeyF5, 0x3F},
    {kHostKeyF6, 0x40},          {kHostKeyF7, 0x41},          {kHostKeyF8, 0x42},
    {kHostKeyF9, 0x43},          {kHostKeyF10, 0x44},         {kHostKeyNumLock, 0x45},
    {kHostKeyScrollLock, 0x46},  {kHostKeyKp7, 0x47},         {kHostKeyKp8, 0x48},
    {kHostKeyKp9, 0x49},         {kHostKeyKpMinus, 0x4A},     {kHostKeyKp4, 0x4B},
    {kHostKeyKp5, 0x4C},         {kHostKeyKp6, 0x4D},         {kHostKeyKpPlus, 0x4E},
    {kHostKeyKp1, 0x4F},         {kHostKeyKp2, 0x50},         {kHostKeyKp3, 0x51},
    {kHostKeyKp0, 0x52},         {kHostKeyKpPeriod, 0x53},    {kHostKeyNonUsBackslash, 0x56},
    {kHostKeyF11, 0x57},         {kHostKeyF12, 0x58},         {kHostKeyKpEquals, 0x8D},
    {kHostKeyKpEnter, 0x9C},     {kHostKeyRCtrl, 0x9D},       {kHostKeyKpDivide, 0xB5},
    {kHostKeyPrintScreen, 0xB7}, {kHostKeyRAlt, 0xB8},        {kHostKeyPause, 0xC5},
    {kHostKeyHome, 0xC7},        {kHostKeyUp, 0xC8},          {kHostKeyPageUp, 0xC9},
    {kHostKeyLeft, 0xCB},        {kHostKeyRight, 0xCD},       {kHostKeyEnd, 0xCF},
    {kHostKeyDown, 0xD0},        {kHostKeyPageDown, 0xD1},    {kHostKeyInsert, 0xD2},
    {kHostKeyDelete, 0xD3},      {kHostKeyLGui, 0xDB},        {kHostKeyRGui, 0xDC},
    {kHostKeyApplication, 0xDD},
};

// The names of host_keys.h are the library's own scancodes.
static_assert(int(kHostKeyA) == int(SDL_SCANCODE_A) &&
              int(kHostKeyEscape) == int(SDL_SCANCODE_ESCAPE) &&
              int(kHostKeyUp) == int(SDL_SCANCODE_UP) &&
              int(kHostKeyKpEnter) == int(SDL_SCANCODE_KP_ENTER) &&
              int(kHostKeyRGui) == int(SDL_SCANCODE_RGUI));

// Spreads the pairs into an array indexed by SDL scancode, so a lookup is one array access.
// Entries without a pair stay 0, which means "no PC code".
struct ScanTable {
  uint8_t code[SDL_NUM_SCANCODES] = {0};
  ScanTable() {
    for (const ScanPair& p : kScanPairs) code[p.sdl] = p.code;
  }
};
const ScanTable scan_table;

// Appends one event stamped with host_ticks(). Keys that arrive while the keyboard is not acquired
// are ignored, not kept for later.
void keyboard_add(uint8_t code, bool pressed) {
  if (!keyboard.acquired || code == 0) return;
  // A full buffer drops new events, as the device's buffer did.
  if (keyboard.count == kHostKeyBufferSize) return;
  // The first free slot lies `count` places after the oldest event, wrapped. With head at the last
  // slot and two events waiting, the new one goes to slot 1. The check for a full buffer above
  // must come first, or this would be the slot of the oldest event.
  int at = (keyboard.head + keyboard.count) % kHostKeyBufferSize;
  keyboard.buffer[at] = {code, uint8_t(pressed ? 1 : 0), host_ticks()};
  ++keyboard.count;
}
}  // namespace

// Only opens the way for keyboard_add. Events left from an earlier acquisition stay readable until
// host_keyboard_flush is called.
bool host_keyboard_acquire() {
  keyboard.acquired = true;
  return true;
}

void host_keyboard_unacquire() { keyboard.acquired = false; }

// Moves up to `max` events out, oldest first, and returns how many were written. It does not ask
// whether the keyboard is acquired, so events buffered before an unacquire can still be read. With
// `max` at 0 or below nothing is written.
int host_keyboard_read(HostKeyEvent* out, int max) {
  int n = 0;
  while (n < max && keyboard.count > 0) {
    out[n++] = keyboard.buffer[keyboard.head];
    keyboard.head = (keyboard.head + 1) % kHostKeyBufferSize;
    --keyboard.count;
  }
  return n;
}

// The old entries stay in the array, but with `count` at 0 nothing reads them any more.
void host_keyboard_flush() {
  keyboard.head = 0;
  keyboard.count = 0;
}

uint8_t host_scan_code_from_sdl(int sdl_scancode) {
  // The value is an index into the table, so it is bounded first. Out of range gives the same 0 as
  // a key without a PC code, and keyboard_add drops both.
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return 0;
  return scan_table.code[sdl_scancode];
}

// Packs the lock keys into bits: 1 for Num Lock, 2 for Caps Lock, 4 for Scroll Lock. Num and Caps
// on together give 3. Before SDL's video runs the answer is 0.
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

// What has gathered since the last read (dx, dy and the clicked flags) is kept apart from the
// present state (the buttons and the last position). The present state follows events even while
// the mouse is not acquired; the gathered part grows only while it is.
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

// The size of the primary surface, or 640 x 480 while it has none. Both values are at least 1, so
// the clamps to w - 1 and h - 1 never have an upper bound below 0.
void screen_size(int* w, int* h) {
  hostimpl::Video& v = hostimpl::video();
  *w = v.width > 0 ? v.width : 640;
  *h = v.height > 0 ? v.height : 480;
}

void mouse_last_position(int* x, int* y) {
  // Set on first use and not at start, so that the screen size known by then counts. A 640 x 480
  // screen gives (319, 239).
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

// Turns a position into motion by its distance from the last one. From (319, 239) to (400, 200)
// adds 81 to dx and -39 to dy.
void mouse_moved_to(int sx, int sy) {
  int lx, ly;
  mouse_last_position(&lx, &ly);
  if (mouse.acquired) {
    mouse.dx += sx - lx;
    mouse.dy += sy - ly;
  }
  // Stored even when not acquired; otherwise the first motion after acquiring would contain all
  // the travel made in between.
  mouse.last_x = sx;
  mouse.last_y = sy;
}

// The gathered motion takes the full delta, while the position stops at the screen's edge. At x =
// 639 on a 640 wide screen, a delta of 10 still adds 10 to dx and leaves last_x at 639.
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
  // The injection markers decide before the relative mode does for absolute positions, so a
  // script's screen position works in full screen too, where real motion comes as deltas.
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
    // Without the renderer's scaling the event holds window pixels, which are mapped through the
    // viewport to screen pixels first.
    host_window_to_screen(hostimpl::current_viewport(), w, h, e.x, e.y, &sx, &sy);
    mouse_moved_to(sx, sy);
  }
}

// Buttons other than left and right are ignored. The two pointers pick the held state and the
// click flag of the same button, so that one piece of code serves both.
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
  // Only a press sets the flag; a release must leave it, or a quick click would vanish before
  // host_mouse_read sees it.
  if (pressed && mouse.acquired) *clicked = true;
}

// The flag changes only when SDL accepts the switch, so after a refusal the next call tries again.
// Once the display is lost, SDL is not called.
void set_relative_mode(bool on) {
  if (mouse.relative_mode == on) return;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || hostimpl::display_lost()) return;
  if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0) mouse.relative_mode = on;
}

}  // namespace

bool host_mouse_acquire() {
  mouse.acquired = true;
  // Motion gathered earlier must not show up in the first read.
  mouse.dx = mouse.dy = 0;
  // Full screen: the pointer is captured and only its motion counts.
  if (host_window_fullscreen()) set_relative_mode(true);
  return true;
}

// The held state of the buttons is kept, since mouse_button follows it at all times: a button
// still down at the next acquire reads as down.
void host_mouse_unacquire() {
  mouse.acquired = false;
  mouse.dx = mouse.dy = 0;
  mouse.left_clicked = mouse.right_clicked = false;
  set_relative_mode(false);
}

// Returns false and leaves *out untouched while the mouse is not acquired.
bool host_mouse_read(HostMouseState* out) {
  if (!mouse.acquired) return false;
  out->dx = mouse.dx;
  out->dy = mouse.dy;
  // A click between two reads is not lost: a button that went down since the
  // last read reads as down once.
  out->left = mouse.left || mouse.left_clicked;
  out->right = mouse.right || mouse.right_clicked;
  // Reading consumes the motion and the clicks, so each is reported once. The held buttons stay
  // and read as down until their release arrives.
  mouse.dx = mouse.dy = 0;
  mouse.left_clicked = mouse.right_clicked = false;
  return true;
}

// --- Injection ---------------------------------------------------------------------

void host_inject_key(int sdl_scancode, bool pressed) {
  // 0 is SDL's unknown key, so it is refused along with values out of range.
  if (sdl_scancode <= 0 || sdl_scancode >= SDL_NUM_SCANCODES) return;
  SDL_Event e;
  // Zeroing also sets key.repeat to 0; input_handle_event would drop the event as a system repeat
  // otherwise.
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
  // The pair not filled in stays 0. mouse_motion picks the pair to read by `which` and the mouse
  // mode.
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
  // The position may lie outside the screen; mouse_motion clamps it when the pump hands the event
  // out.
  push_motion(0, hostimpl::kInjectAbsolute, screen_x, screen_y, false);
}

void host_inject_window_mouse_move(int window_x, int window_y) {
  // With `which` at 0 it takes the path of real pointer motion. In relative mode it therefore
  // moves nothing, because its deltas are 0.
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
  // The host counts the right button as 2, but SDL's number 2 is the middle one, hence the
  // mapping.
  e.button.button = button == 1 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
  e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  push_event(e);
}

// Goes through the queue to handle_window_event, so injecting the state the program is already in
// has no effect.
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
        // A key without a PC code arrives as 0 and is dropped in keyboard_add.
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
  // Must come before the reset of `mouse`: set_relative_mode looks at mouse.relative_mode, and
  // with that already cleared it would return early and leave SDL's relative mode on.
  set_relative_mode(false);
  keyboard = Keyboard();
  mouse = Mouse();
}

}  // namespace hostimpl

void host_pump_events() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || hostimpl::display_lost()) return;
  // Script lines first, so that the events they push are handed out now.
  hostimpl::end_if_stopped();
  // The clock moves before the script is asked, so lines that fall due with this step run in this
  // same pass.
  hostimpl::clock_pass();
  hostimpl::script_run_due();
  SDL_Event event;
  bool handled = false;
  // Runs until the queue is empty, so events pushed by a handler are taken in the same pass.
  while (SDL_PollEvent(&event) != 0) {
    hostimpl::input_handle_event(event);
    handled = true;
  }
  hostimpl::present_if_due();
  // Every loop over the pump rests here while nothing happens.
  if (!handled) hostimpl::rest_if_idle();
  // Marks the end of the pass, from which the next rest_if_idle measures its gap; it comes last so
  // that the rest itself is not counted.
  hostimpl::pass_done();
}

bool host_events_waiting() {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || hostimpl::display_lost()) return false;
  SDL_PumpEvents();
  // With no array to fill, SDL only counts the queued events and removes none. Script lines that
  // are due do not count until a pump has pushed them.
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void host_set_activate_handler(HostActivateFunc func) { activate_handler = func; }

void host_set_quit_handler(HostQuitFunc func) {
  // Null brings back default_quit, so a quit request always has something to run.
  quit_handler = func != nullptr ? func : default_quit;
}

void host_set_screensaver(bool allowed) {
  if (allowed) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}
