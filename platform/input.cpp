// The input pump and the background processes.

#include "platform/input.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/button.h"
#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/vcr.h"
#include "platform/win.h"
#include "platform/winmain.h"

// Merges keyboard, mouse and window-button input into one ring of integer codes that get_input
// hands out one at a time. A pass of get_input pumps device keys into the keyboard module, runs
// the background processes, polls the mouse, queues at most one new code and then takes the
// oldest. Stop, pause and dump keys are caught as they are queued and never enter the ring. All
// state is shared by the whole module, so input_init must run before the pump, and the waits
// re-enter the same pump while they hold.
uint8_t scan_code_map[256];

namespace {

// The mouse position is stored when the code is queued, so get_input_position tells where the
// pointer was at that moment, not where it is when the code is read.
struct InputEvent {
  int key;
  int mouse_x;
  int mouse_y;
};

InputEvent ring[kInputRingSize];
int ring_write;
// -1 means the ring is empty. That leaves ring_read == ring_write free to mean full, so all 40
// slots can be used.
int ring_read = -1;
int last_x = -1;
int last_y = -1;

// Newest entry first. The list owns its entries, which come from internal_malloc.
BkProcess* bk_list;
int bk_depth;  // nesting of process_bk: only the outermost run frees entries

struct RepeatEntry {
  uint32_t time;  // last press or repeat, or kNotHeld
  uint16_t count;
};
constexpr uint32_t kNotHeld = 0xFFFFFFFF;
// Indexed by the device's key code, not by the mapped scan code, so a repeat can be replayed
// through handle_dinput_key as a fresh press.
RepeatEntry repeat_table[256];

int pause_key = kKeyAltP;
PauseWindowFunc pause_func = default_pause_window;
int dump_key = kKeyAltC;
ScreenDumpFunc dump_func = default_screendump;
int stop_key = -1;
StopKeyFunc stop_func = nullptr;
int paused;
int bk_disabled;
// The clock as read at the start of the last process_bk run; it stands still while paused or
// disabled.
uint32_t bk_time;
uint32_t repeat_delay = 500;
uint32_t repeat_rate = 80;
FocusFunc focus_func;
IdleFunc idle_func;
int hook_state;

// The answer when the clock appears to run backwards. It is large enough to end ordinary waits at
// once instead of hanging them.
constexpr uint32_t kWrapped = 2147483647;

void clear_repeat_table() {
  for (RepeatEntry& e : repeat_table) {
    e.time = kNotHeld;
    e.count = 0;
  }
}

bool is_extended(int code) {
  switch (code) {
    case 156:
    case 157:
    case 181:
    case 184:
    case 199:
    case 200:
    case 201:
    case 203:
    case 205:
    case 207:
    case 208:
    case 209:
    case 210:
    case 211:
      return true;
  }
  return false;
}

void handle_dinput_key(const DxKeyEvent& event) {
  int code = event.code & 0xFF;
  int mapped = scan_code_map[code];
  // During playback live keys never reach kb_event; at most they stop the playback.
  if (vcr_status() == VCR_STATE_PLAYING) {
    if (vcr_stop_flags() & VCR_STOP_ON_KEY) vcr_stop_by_input();
    return;
  }
  if (is_extended(code)) {
    kb_event(224);
    // The keyboard module expects extended keys as 224 followed by the low code. Device code 200
    // is sent as 224, 72, and kb_event adds the 128 back.
    mapped -= 128;
  }
  if (!event.pressed) {
    repeat_table[code].time = kNotHeld;
    mapped |= 0x80;
  } else {
    repeat_table[code].time = get_time();
    // A zero count makes the first repeat wait for repeat_delay; later ones wait for repeat_rate.
    repeat_table[code].count = 0;
  }
  kb_event(mapped);
}

// Sets the keyboard's state for the program being active or not. On Windows
// a keyboard hook swallowed every key message while the program was active
// (all but Ctrl+Alt+Del, Ctrl+Esc, Alt+Tab and the lock keys), because keys
// were read only from the keyboard device. The host's keyboard device is the
// only road keys take here and the desktop keeps its own shortcuts, so there
// is no hook to install; only the device is acquired or released.
int set_keyboard_hook(int on) {
  on = on ? 1 : 0;
  // A request for the present state does nothing. A failed acquire returns before hook_state
  // changes, so a later call tries again.
  if (on == hook_state) return 0;
  if (on) {
    if (!dxinput_acquire_keyboard()) return -1;
  } else {
    dxinput_unacquire_keyboard();
  }
  // Both changes of state forget held keys and waiting events. Otherwise a key released while
  // nobody was reading would stay down.
  kb_clear();
  hook_state = on;
  return 0;
}

// A device step that has nothing to do; kept for its place in start-up and
// shut-down.
int input_device_step(int /*on*/) { return 0; }

void wait_while_inactive() {
  if (focus_func) focus_func(0);
  while (!program_active) {
    pump_events();
    if (idle_func) idle_func();
    // Tested again because the pump or the idle function may have made the program active; the
    // short delay keeps the loop from spinning.
    if (!program_active) host_delay(1);
  }
  if (focus_func) focus_func(1);
}

int dequeue_input() {
  if (ring_read == -1) return -1;
  const InputEvent& e = ring[ring_read];
  last_x = e.mouse_x;
  last_y = e.mouse_y;
  int key = e.key;
  ring_read = (ring_read + 1) % kInputRingSize;
  // Taking the last event must restore the empty state, since equal indices left as they are would
  // read as full.
  if (ring_read == ring_write) {
    ring_write = 0;
    ring_read = -1;
  }
  return key;
}

void run_pause(int key) {
  // The loop below reads input through the same pump, so a second pause key arrives here again and
  // is swallowed.
  if (paused) return;
  paused = 1;
  int win = pause_func(key);
  // Codes other than Esc are thrown away. A pause function that returns -1 still pauses; there is
  // just no window to delete. Background processes rest meanwhile because process_bk checks the
  // paused flag.
  while (get_input() != kKeyEsc) {
  }
  paused = 0;
  if (win != -1) win_delete(win);
}

// The screen dump's target while the screen is drawn into it.
uint8_t* dump_buffer;
int dump_width;
int dump_height;

// Stands in for scr_blit and mouse_blit during a dump. A copy is clipped on both sides: dx = -5
// with width 20 becomes dx = 0, width 15, and the source starts five pixels further right.
int dump_blit(uint8_t* src, int src_pitch, int src_height, int sx, int sy, int width, int height,
              int dx, int dy) {
  if (!dump_buffer) return 0;
  // Keep every copy inside the buffer.
  if (dx < 0) {
    sx -= dx;
    width += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    height += dy;
    dy = 0;
  }
  // Nor read rows the source does not have.
  if (sy < 0) {
    dy -= sy;
    height += sy;
    sy = 0;
  }
  if (sy + height > src_height) height = src_height - sy;
  if (dx + width > dump_width) width = dump_width - dx;
  if (dy + height > dump_height) height = dump_height - dy;
  if (width <= 0 || height <= 0) return 0;
  for (int row = 0; row < height; row++) {
    std::memcpy(dump_buffer + (dy + row) * dump_width + dx, src + (sy + row) * src_pitch + sx,
                static_cast<size_t>(width));
  }
  return 0;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, giving little-endian order: 1078 is written as 36 04 00 00 in hex.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void free_bk_list() {
  BkProcess* p = bk_list;
  while (p) {
    BkProcess* next = p->next;
    internal_free(p);
    p = next;
  }
  bk_list = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end.

int input_init(int /*flags*/) {
  // Each failure undoes the steps before it in reverse order. dxinput_init gives 0 when the
  // devices already exist, so a second input_init without input_exit fails here.
  if (!dxinput_init()) return -1;
  if (kb_init() == -1) {
    dxinput_exit();
    return -1;
  }
  if (mouse_init() == -1) {
    kb_exit();
    dxinput_exit();
    return -1;
  }
  if (input_device_step(1) == -1) {
    mouse_exit();
    kb_exit();
    dxinput_exit();
    return -1;
  }
  input_activate(1);
  // Needs the layout that kb_init has set, because the map differs by layout.
  build_scan_code_map();
  clear_repeat_table();
  flush_input_buffer();
  last_x = -1;
  last_y = -1;
  paused = 0;
  bk_disabled = 0;
  // Processes added before this call are dropped, and the special keys below return to their
  // defaults. Repeat times and the focus and idle functions are kept.
  free_bk_list();
  pause_key = kKeyAltP;
  pause_func = default_pause_window;
  dump_key = kKeyAltC;
  dump_func = default_screendump;
  stop_key = -1;
  stop_func = nullptr;
  return 0;
}

void input_exit() {
  set_keyboard_hook(0);
  input_device_step(0);
  mouse_exit();
  kb_exit();
  dxinput_exit();
  free_bk_list();
}

// ---------------------------------------------------------------------------
// The pump.

void pump_events() {
  if (program_active && !kb_is_disabled()) {
    DxKeyEvent event;
    while (dxinput_read_key(&event)) handle_dinput_key(event);
    uint32_t now = get_time();
    for (int code = 0; code < 256; code++) {
      RepeatEntry& e = repeat_table[code];
      if (e.time == kNotHeld) continue;
      // With the default times a held key repeats once more than 500 ms have passed, then after
      // each wait of more than 80 ms. A late pass yields one repeat per key, not a burst to catch
      // up.
      uint32_t since = elapsed_between(now, e.time);
      uint32_t wait = e.count ? repeat_rate : repeat_delay;
      if (since > wait) {
        handle_dinput_key(DxKeyEvent{code, 1});
        // The replayed press has just set the count to 0, so time and count are written after it.
        // The count of 1 then selects repeat_rate.
        e.time = now;
        e.count = static_cast<uint16_t>(e.count + 1);
      }
    }
  }
  // Runs even when the program is inactive or the keyboard disabled; wait_while_inactive relies on
  // it to see the program become active.
  host_pump_events();
}

int get_input() {
  pump_events();
  if (!program_active) wait_while_inactive();
  process_input();
  int key = dequeue_input();
  // A queued code goes before a mouse event. Only with an empty ring is -2 reported, together with
  // the live pointer position.
  if (key == -1 && (mouse_get_buttons() & kMouseEventBits)) {
    mouse_get_position(&last_x, &last_y);
    return kKeyMouse;
  }
  return win_check_menu_keys(key);
}

void wait_pass() {
  pump_events();
  process_input();
}

void process_input() {
  process_bk();
  if (vcr_update() != 3) mouse_poll();
  int key = win_check_all_buttons();
  // A window button's code goes first; the key then stays in the keyboard's own ring until a later
  // pass.
  if (key == -1) key = kb_getch();
  if (key != -1) enqueue_input(key);
}

void enqueue_input(int key) {
  if (key == -1) return;
  // The stop key is tested first, so it wins when it equals the pause or dump key. Codes handled
  // here are not queued, even when a window button posted them.
  if (key == stop_key && stop_func != nullptr) {
    stop_func();
    return;
  }
  if (key == pause_key) {
    run_pause(key);
    return;
  }
  if (key == dump_key) {
    dump_screen();
    return;
  }
  if (ring_read == ring_write) return;  // full
  InputEvent& e = ring[ring_write];
  e.key = key;
  mouse_get_position(&e.mouse_x, &e.mouse_y);
  // The first event in an empty ring: reading must start at the slot just filled, before
  // ring_write moves on.
  if (ring_read == -1) ring_read = ring_write;
  ring_write = (ring_write + 1) % kInputRingSize;
}

int input_pending() { return ring_read != -1 ? 1 : 0; }

void flush_input_buffer() {
  ring_write = 0;
  ring_read = -1;
}

void get_input_position(int* x, int* y) {
  if (x) *x = last_x;
  if (y) *y = last_y;
}

// ---------------------------------------------------------------------------
// Background processes.

BkProcess* add_bk_process(BkFunc func) {
  // A function is listed once at most. Adding it again clears its removal mark and returns the
  // entry it already has.
  for (BkProcess* p = bk_list; p; p = p->next) {
    if (p->func == func) {
      p->flags &= ~1;
      return p;
    }
  }
  auto* p = static_cast<BkProcess*>(internal_malloc(sizeof(BkProcess)));
  if (!p) return nullptr;
  p->flags = 0;
  p->func = func;
  p->next = bk_list;
  bk_list = p;
  return p;
}

void remove_bk_process(BkFunc func) {
  for (BkProcess* p = bk_list; p; p = p->next) {
    if (p->func == func) {
      // Only marked here, because a process may remove itself or another while process_bk walks
      // the list.
      p->flags |= 1;
      return;
    }
  }
}

void enable_bk() { bk_disabled = 0; }

// A plain flag, not a count: one enable_bk undoes any number of disable_bk calls.
void disable_bk() { bk_disabled = 1; }

void process_bk() {
  if (paused || bk_disabled) return;
  bk_time = get_time();
  bk_depth++;
  // Entries added meanwhile go to the head and run from the next pass; a
  // removed entry is only marked, and only the outermost run unlinks it, so
  // no run ever holds a freed entry as its next one.
  BkProcess** link = &bk_list;
  BkProcess* p = bk_list;
  while (p) {
    BkProcess* next = p->next;
    if (p->flags & 1) {
      if (bk_depth == 1) {
        // The link may have moved when the list grew at its head.
        if (*link != p) {
          link = &bk_list;
          while (*link && *link != p) link = &(*link)->next;
        }
        if (*link == p) {
          *link = next;
          internal_free(p);
        }
      } else {
        // A nested run steps over a marked entry and leaves it for the outermost run, which may
        // still hold a pointer to it.
        link = &p->next;
      }
    } else {
      link = &p->next;
      p->func();
    }
    p = next;
  }
  bk_depth--;
}

// ---------------------------------------------------------------------------
// Pause and screen dump.

void register_pause(int key_code, PauseWindowFunc func) {
  pause_key = key_code;
  pause_func = func ? func : default_pause_window;
}

void register_screendump(int key_code, ScreenDumpFunc func) {
  dump_key = key_code;
  dump_func = func ? func : default_screendump;
}

void register_stop_key(int key_code, StopKeyFunc func) {
  stop_key = func != nullptr ? key_code : -1;
  stop_func = func;
}

int default_pause_window(int /*key_code*/) {
  int w = text_width("Paused");
  int h = text_height();
  int width = w + 32;
  int height = 3 * h + 16;
  int screen_w = scr_size.lrx - scr_size.ulx + 1;
  int screen_h = scr_size.lry - scr_size.uly + 1;
  int id = win_add((screen_w - width) / 2, (screen_h - height) / 2, width, height, kColorBackground,
                   kWinOnTop | kWinModal);
  if (id == -1) return -1;
  win_border(id);
  win_print(id, "Paused", 0, 16, 8, color_table[31 << 10]);
  // Done gives kKeyEsc, the code that ends the loop in run_pause.
  win_register_text_button(id, (width - text_width("Done") - 16) / 2, 2 * h + 2, -1, -1, -1,
                           kKeyEsc, "Done", 0);
  win_draw(id);
  return id;
}

void dump_screen() {
  int width = scr_size.lrx - scr_size.ulx + 1;
  int height = scr_size.lry - scr_size.uly + 1;
  if (width <= 0 || height <= 0) return;
  auto* buf = static_cast<uint8_t*>(internal_malloc(static_cast<size_t>(width) * height));
  if (!buf) return;
  std::memset(buf, 0, static_cast<size_t>(width) * height);
  // The screen is captured by redrawing it: the blit functions are swapped for dump_blit,
  // everything is refreshed, and they are put back before dump_func runs, so that function may
  // draw normally.
  ScreenBlitFunc old_scr = scr_blit;
  ScreenBlitFunc old_mouse = mouse_blit;
  ScreenTransBlitFunc old_trans = mouse_blit_trans;
  dump_buffer = buf;
  dump_width = width;
  dump_height = height;
  scr_blit = dump_blit;
  mouse_blit = dump_blit;
  mouse_blit_trans = nullptr;
  win_refresh_all(&scr_size);
  scr_blit = old_scr;
  mouse_blit = old_mouse;
  mouse_blit_trans = old_trans;
  dump_buffer = nullptr;
  dump_func(width, height, buf, color_get_system_palette());
  // The pixels belong to this call, so dump_func must not keep the pointer.
  internal_free(buf);
}

int default_screendump(int width, int height, uint8_t* pixels, uint8_t* palette) {
  if (width <= 0 || height <= 0 || !pixels || !palette) return -1;
  char name[32];
  FILE* f = nullptr;
  int n;
  // Takes the first number whose file cannot be opened for reading, from scr00000.bmp upwards;
  // with all 100000 taken the dump fails.
  for (n = 0; n < 100000; n++) {
    std::snprintf(name, sizeof name, "scr%.5d.bmp", n);
    FILE* probe = std::fopen(name, "rb");
    if (!probe) break;
    std::fclose(probe);
  }
  if (n == 100000) return -1;
  f = std::fopen(name, "wb");
  if (!f) return -1;
  // Rows of a BMP file are padded to a multiple of four bytes.
  uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
  uint32_t image = stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> out;
  out.reserve(1078 + image);
  // 19778 is 0x4D42, the letters BM in file order. The pixels start at 1078: 14 bytes of file
  // header, 40 of picture header and 256 palette entries of four bytes.
  put16(out, 19778);
  put32(out, image + 1078);
  put16(out, 0);
  put16(out, 0);
  put32(out, 1078);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, 8);
  for (int i = 0; i < 6; i++) put32(out, 0);
  for (int i = 0; i < 256; i++) {
    // BMP stores blue, green, red and a zero byte. The shift scales the palette's values, so 63
    // becomes 252.
    out.push_back(static_cast<uint8_t>(palette[i * 3 + 2] << 2));
    out.push_back(static_cast<uint8_t>(palette[i * 3 + 1] << 2));
    out.push_back(static_cast<uint8_t>(palette[i * 3] << 2));
    out.push_back(0);
  }
  // BMP rows run from the bottom up. With a width of 5 the stride is 8, so three zero bytes follow
  // each row.
  for (int y = height - 1; y >= 0; y--) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * width;
    out.insert(out.end(), row, row + width);
    out.insert(out.end(), stride - width, 0);
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The call stands left of && so that the file is flushed and closed even after a failed write.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Time.

uint32_t get_time() { return host_ticks(); }

uint32_t elapsed_time(uint32_t earlier) { return elapsed_between(get_time(), earlier); }

uint32_t elapsed_between(uint32_t later, uint32_t earlier) {
  if (later < earlier) return kWrapped;
  return later - earlier;
}

uint32_t get_bk_time() { return bk_time; }

// Keeps input and background processes running while it waits. The result is the time really
// spent, which may exceed ms.
uint32_t pause_for_ms(uint32_t ms) {
  uint32_t start = get_time();
  for (;;) {
    uint32_t elapsed = elapsed_time(start);
    if (elapsed >= ms) return elapsed;
    wait_pass();
  }
}

// Unlike pause_for_ms, handles no events and does not rest.
uint32_t busy_wait_ms(uint32_t ms) {
  uint32_t start = get_time();
  for (;;) {
    uint32_t elapsed = elapsed_time(start);
    if (elapsed >= ms) return elapsed;
  }
}

void input_finish_pass(uint32_t start, uint32_t period_ms) {
  uint32_t used = elapsed_time(start);
  if (used < period_ms) host_delay(period_ms - used);
}

void input_hold_ms(uint32_t start, uint32_t ms) {
  while (elapsed_time(start) < ms) {
    pump_events();
    const uint32_t used = elapsed_time(start);
    // Time is read again after the pump, and the test keeps the unsigned subtraction from wrapping
    // when the events used up the rest.
    if (used < ms) host_delay(ms - used);
  }
}

void set_repeat_rate(uint32_t ms) { repeat_rate = ms; }

uint32_t get_repeat_rate() { return repeat_rate; }

void set_repeat_delay(uint32_t ms) { repeat_delay = ms; }

uint32_t get_repeat_delay() { return repeat_delay; }

void set_focus_func(FocusFunc func) { focus_func = func; }

FocusFunc get_focus_func() { return focus_func; }

void set_idle_func(IdleFunc func) { idle_func = func; }

IdleFunc get_idle_func() { return idle_func; }

// ---------------------------------------------------------------------------
// Activation.

void input_activate(int on) {
  set_keyboard_hook(on);
  if (on) {
    dxinput_acquire_mouse();
  } else {
    dxinput_unacquire_mouse();
  }
}

void input_reset() {
  set_keyboard_hook(1);
  dxinput_acquire_mouse();
  build_scan_code_map();
  clear_repeat_table();
}

void unhook_keyboard() { set_keyboard_hook(0); }

void input_clear_repeat() { clear_repeat_table(); }

int input_paused() { return paused; }
