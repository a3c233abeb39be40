// The input pump end to end: SDL events pushed into the host come out of
// get_input as key codes and mouse events; the event ring, key repeat, the
// pause window, the screen dump, the timers, activation and the background
// processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "input_fixture.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/vcr.h"

using namespace inputtest;

namespace {

struct KeyCase {
  std::vector<int> held;  // SDL scancodes held around the key
  int key;
  int expected;
};

TEST_F(InputFixture, KeysComeOutAsKeyCodes) {
  const KeyCase cases[] = {
      {{}, kHostKeyA, 'a'},
      {{kHostKeyLShift}, kHostKeyA, 'A'},
      {{kHostKeyLCtrl}, kHostKeyA, 1},
      {{kHostKeyLAlt}, kHostKeyQ, 272},
      {{kHostKeyRAlt}, kHostKeyA, 286},
      {{kHostKeyLShift}, kHostKey1, '!'},
      {{}, kHostKeyReturn, 13},
      {{kHostKeyRCtrl}, kHostKeyReturn, 10},
      {{}, kHostKeyEscape, 27},
      {{}, kHostKeyBackspace, 8},
      {{}, kHostKeySpace, 32},
      {{}, kHostKeyLeftBracket, '['},
      {{}, kHostKeyF1, 315},
      {{kHostKeyLShift}, kHostKeyF12, 392},
      {{}, kHostKeyUp, 328},
      {{kHostKeyRCtrl}, kHostKeyUp, 397},
      {{kHostKeyLAlt}, kHostKeyDelete, 419},
      {{}, kHostKeyKp8, 328},
      {{kHostKeyLShift}, kHostKeyKp8, '8'},
      {{}, kHostKeyKpDivide, '/'},
      {{kHostKeyLCtrl}, kHostKeyKpDivide, 3},
      {{}, kHostKeyKpEnter, 13},
  };
  // Start with the locks off, whatever the system's state.
  if (kb_lock_flags() & kLockNum) kb_toggle_num();
  if (kb_lock_flags() & kLockCaps) kb_toggle_caps();
  for (const KeyCase& c : cases) {
    for (int h : c.held) host_inject_key(h, true);
    tap(c.key);
    for (int h : c.held) host_inject_key(h, false);
    EXPECT_EQ(events(), std::vector<int>{c.expected}) << "key " << c.key;
  }
}

TEST_F(InputFixture, MouseMotionAndClicks) {
  fake_now = 1000;  // a still clock: no 250 ms repeat in between
  host_set_tick_func(fake_clock);
  mouse_show();
  int x, y;
  mouse_get_position(&x, &y);
  EXPECT_EQ(x, 320);  // the arrow's top-left at (319, 239), its hot spot at (1, 1)
  EXPECT_EQ(y, 240);
  host_inject_mouse_motion(15, -7);
  EXPECT_EQ(events(), std::vector<int>{});  // motion alone is no event
  mouse_get_position(&x, &y);
  EXPECT_EQ(x, 335);
  EXPECT_EQ(y, 233);

  host_inject_mouse_button(1, true);
  EXPECT_EQ(next_event(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftPress);
  EXPECT_EQ(get_input(), -1);  // held: 0x04 is no event
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftHeld);
  host_inject_mouse_button(1, false);
  EXPECT_EQ(next_event(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftRelease);
  EXPECT_EQ(get_input(), -1);
  EXPECT_EQ(mouse_get_buttons(), 0);

  host_inject_mouse_button(2, true);
  host_inject_mouse_button(1, true);
  EXPECT_EQ(next_event(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftPress | kMouseRightPress);
  host_inject_mouse_button(2, false);
  host_inject_mouse_button(1, false);
  EXPECT_EQ(next_event(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftRelease | kMouseRightRelease);

  // Far past the right and bottom edges: the hot spot stops on the last pixel.
  host_inject_mouse_motion(5000, 5000);
  events(2);
  mouse_get_position(&x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  int gx, gy;
  host_inject_mouse_button(1, true);
  host_inject_mouse_button(1, false);
  EXPECT_EQ(next_event(), kKeyMouse);
  get_input_position(&gx, &gy);
  EXPECT_EQ(gx, 639);
  EXPECT_EQ(gy, 479);
}

// A key and a mouse press in the same step: the key comes out, the press is
// not reported; the release is reported in a later step.
TEST_F(InputFixture, KeyBeforePressInTheSameStep) {
  fake_now = 1000;
  host_set_tick_func(fake_clock);
  mouse_show();
  tap(kHostKeyA);
  EXPECT_EQ(get_input(), -1);  // the host has the key now; the pump reads it next pass
  host_inject_mouse_button(1, true);
  host_inject_mouse_button(1, false);
  EXPECT_EQ(get_input(), 'a');
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftPress);
  EXPECT_EQ(get_input(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftRelease);
}

TEST_F(InputFixture, HeldKeyRepeats) {
  fake_now = 1000;
  host_set_tick_func(fake_clock);
  host_inject_key(kHostKeyA, true);
  EXPECT_EQ(next_event(), 'a');
  std::vector<int> codes;
  // 500 ms before the first repeat, 80 ms between later ones, "more than".
  const struct {
    uint32_t at;
    int expected;
  } steps[] = {{1500, -1}, {1501, 'a'}, {1581, -1}, {1582, 'a'},
               {1662, -1}, {1663, 'a'}, {1700, -1}, {1744, 'a'}};
  for (const auto& s : steps) {
    fake_now = s.at;
    EXPECT_EQ(get_input(), s.expected) << "at " << s.at;
  }
  host_inject_key(kHostKeyA, false);
  EXPECT_EQ(events(2), std::vector<int>{});
  fake_now = 5000;
  EXPECT_EQ(events(4), std::vector<int>{});
}

// The keyboard's events wait while it is disabled, and do not repeat.
TEST_F(InputFixture, DisabledKeyboardLeavesEventsWaiting) {
  kb_disable();
  tap(kHostKeyA);
  EXPECT_EQ(events(4), std::vector<int>{});
  kb_enable();
  EXPECT_EQ(events(2), std::vector<int>{'a'});
}

TEST_F(InputFixture, The41stEventIsDropped) {
  for (int i = 0; i < 41; i++) {
    mouse_set_position(i, 2 * i);
    enqueue_input(1000 + i);
  }
  for (int i = 0; i < 40; i++) {
    EXPECT_EQ(get_input(), 1000 + i);
    int x, y;
    get_input_position(&x, &y);
    EXPECT_EQ(x, i);
    EXPECT_EQ(y, 2 * i);
  }
  EXPECT_EQ(get_input(), -1);
  // The emptied ring starts over.
  enqueue_input(7);
  enqueue_input(-1);
  enqueue_input(8);
  EXPECT_EQ(get_input(), 7);
  EXPECT_EQ(get_input(), 8);
  EXPECT_EQ(get_input(), -1);
  enqueue_input(9);
  flush_input_buffer();
  EXPECT_EQ(get_input(), -1);
}

// ---------------------------------------------------------------------------
// The pause window.

int pause_calls;
int bk_runs_while_paused;
int pause_window;
void count_bk() {
  if (input_paused()) bk_runs_while_paused++;
}

// The button reacts to a press only once the mouse is over it: the click
// goes in when the mouse has entered.
void click_on_enter(int /*button_id*/, int /*key*/) {
  host_inject_mouse_button(1, true);
  host_inject_mouse_button(1, false);
}

// The default window, then a click on its "Done" button through the host.
int pause_and_click_done(int key) {
  pause_calls++;
  pause_window = default_pause_window(key);
  EXPECT_EQ(input_paused(), 1);
  const int w = text_width("Paused");
  const int h = text_height();
  Rect r;
  EXPECT_EQ(win_get_rect(pause_window, &r), 0);
  EXPECT_EQ(r.ulx, (640 - (w + 32)) / 2);
  EXPECT_EQ(r.uly, (480 - (3 * h + 16)) / 2);
  EXPECT_EQ(r.lrx - r.ulx + 1, w + 32);
  EXPECT_EQ(r.lry - r.uly + 1, 3 * h + 16);
  EXPECT_EQ(win_find(pause_window)->flags & 0x14, 0x14);
  // "Paused" in the red of the colour table, inside its text box only.
  const uint8_t red = color_table[31 << 10];
  std::vector<uint8_t> px(640 * 480);
  EXPECT_TRUE(host_screen_read(px.data(), px.size()));
  int inside = 0, outside = 0;
  for (int y = r.uly; y <= r.lry; y++) {
    for (int x = r.ulx; x <= r.lrx; x++) {
      if (px[y * 640 + x] != red) continue;
      bool in_text = x >= r.ulx + 16 && x < r.ulx + 16 + w && y >= r.uly + 8 && y < r.uly + 8 + h;
      (in_text ? inside : outside)++;
    }
  }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // The "Done" button's middle.
  const int bx = r.ulx + (w + 32 - text_width("Done") - 16) / 2 + (text_width("Done") + 16) / 2;
  const int by = r.uly + 2 * h + 2 + (h + 6) / 2;
  int mx, my;
  mouse_get_position(&mx, &my);
  host_inject_mouse_motion(bx - mx, by - my);
  Button* done = win_find(pause_window)->buttons;
  EXPECT_NE(done, nullptr);
  if (done) {
    EXPECT_EQ(done->release_key, 27);
    win_register_button_func(done->id, click_on_enter, nullptr, nullptr, nullptr);
  }
  return pause_window;
}

TEST_F(InputFixture, PauseWindowClosesWithDone) {
  mouse_show();
  pause_calls = 0;
  bk_runs_while_paused = 0;
  add_bk_process(count_bk);
  register_pause(kKeyAltP, pause_and_click_done);
  const int windows = win_count_windows();
  host_inject_key(kHostKeyLAlt, true);
  tap(kHostKeyP);
  host_inject_key(kHostKeyLAlt, false);
  // The pass that opened the pause ends after the release that closed it,
  // and reports that release.
  EXPECT_EQ(events(4), std::vector<int>{kKeyMouse});
  EXPECT_EQ(mouse_get_buttons(), 0);
  EXPECT_EQ(pause_calls, 1);
  EXPECT_EQ(bk_runs_while_paused, 0);
  EXPECT_EQ(input_paused(), 0);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_EQ(win_find(pause_window), nullptr);
}

int plain_pause(int key) {
  pause_calls++;
  return default_pause_window(key);
}

// Esc closes the pause; the pause key inside it does nothing, no background
// process runs meanwhile, and codes typed meanwhile are dropped.
TEST_F(InputFixture, PauseKeyInsidePauseDoesNothing) {
  pause_calls = 0;
  bk_runs_while_paused = 0;
  add_bk_process(count_bk);
  register_pause(kKeyAltP, plain_pause);
  host_inject_key(kHostKeyLAlt, true);
  tap(kHostKeyP);
  tap(kHostKeyP);
  host_inject_key(kHostKeyLAlt, false);
  tap(kHostKeyA);
  tap(kHostKeyEscape);
  tap(kHostKeyE);
  EXPECT_EQ(events(6), std::vector<int>{'e'});
  EXPECT_EQ(pause_calls, 1);
  EXPECT_EQ(bk_runs_while_paused, 0);
  // A posted code equal to the pause key opens it too (as a button would).
  pause_calls = 0;
  tap(kHostKeyEscape);
  enqueue_input(kKeyAltP);
  EXPECT_EQ(pause_calls, 1);
  // Without a pause key, Alt-P is an ordinary code.
  register_pause(-1, nullptr);
  host_inject_key(kHostKeyLAlt, true);
  tap(kHostKeyP);
  host_inject_key(kHostKeyLAlt, false);
  EXPECT_EQ(events(4), std::vector<int>{kKeyAltP});
}

int stop_calls = 0;
void count_stop() { stop_calls++; }

// Ctrl-R as a recording's stop key: it reaches its function in a loop over
// get_input and in a wait alike, and never comes out as a code; removed, it
// is an ordinary code again.
TEST_F(InputFixture, AStopKeyIsAnsweredInLoopsAndWaitsAlike) {
  auto ctrl_r = [] {
    host_inject_key(kHostKeyLCtrl, true);
    tap(kHostKeyR);
    host_inject_key(kHostKeyLCtrl, false);
  };
  stop_calls = 0;
  register_stop_key(18, count_stop);
  ctrl_r();
  tap(kHostKeyA);
  EXPECT_EQ(events(6), std::vector<int>{'a'});
  EXPECT_EQ(stop_calls, 1);
  ctrl_r();
  for (int i = 0; i < 4; i++) wait_pass();
  EXPECT_EQ(stop_calls, 2) << "a wait answers it too";
  EXPECT_TRUE(events(4).empty());
  register_stop_key(-1, nullptr);
  ctrl_r();
  EXPECT_EQ(events(6), std::vector<int>{18});
  EXPECT_EQ(stop_calls, 2);
}

// ---------------------------------------------------------------------------
// The screen dump.

// A BMP file as the format has it, built here from its parts.
std::vector<uint8_t> expected_bmp(int w, int h, const uint8_t* pixels, const uint8_t* palette) {
  const int stride = (w + 3) / 4 * 4;
  std::vector<uint8_t> b;
  auto le = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  b.push_back('B');
  b.push_back('M');
  le(1078 + stride * h, 4);
  le(0, 4);
  le(1078, 4);
  le(40, 4);
  le(w, 4);
  le(h, 4);
  le(1, 2);
  le(8, 2);
  for (int i = 0; i < 6; i++) le(0, 4);
  for (int i = 0; i < 256; i++) {
    b.push_back(static_cast<uint8_t>(palette[3 * i + 2] * 4));
    b.push_back(static_cast<uint8_t>(palette[3 * i + 1] * 4));
    b.push_back(static_cast<uint8_t>(palette[3 * i] * 4));
    b.push_back(0);
  }
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < stride; x++) b.push_back(x < w ? pixels[y * w + x] : 0);
  }
  return b;
}

std::vector<uint8_t> read_file(const char* name) {
  std::ifstream f(name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(InputDump, BmpBytesForEveryWidth) {
  testsupport::TempDir dir;
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  uint8_t palette[768];
  for (int i = 0; i < 768; i++) palette[i] = static_cast<uint8_t>((i * 7) % 64);
  // A file of the first name is never overwritten.
  {
    std::ofstream keep("scr00000.bmp");
    keep << "keep";
  }
  const struct { int w, h; } sizes[] = {{4, 2}, {5, 3}, {3, 1}, {6, 2}, {640, 2}};
  int n = 1;
  for (const auto& s : sizes) {
    std::vector<uint8_t> px(s.w * s.h);
    for (size_t i = 0; i < px.size(); i++) px[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_EQ(default_screendump(s.w, s.h, px.data(), palette), 0);
    char name[32];
    std::snprintf(name, sizeof name, "scr%.5d.bmp", n++);
    EXPECT_EQ(read_file(name), expected_bmp(s.w, s.h, px.data(), palette)) << s.w << "x" << s.h;
  }
  EXPECT_EQ(read_file("scr00000.bmp"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  std::filesystem::current_path(old);
}

// Alt-C through the real path writes the screen as shown, cursor included.
TEST_F(InputFixture, DumpKeyWritesTheScreen) {
  int id = win_add(100, 50, 200, 100, 0, 0);
  ASSERT_GE(id, 1);
  uint8_t* buf = win_get_buf(id);
  for (int i = 0; i < 200 * 100; i++) buf[i] = static_cast<uint8_t>(1 + i % 200);
  win_draw(id);
  mouse_show();
  host_inject_mouse_motion(-170, -140);  // hot spot to (150, 100), over the window
  events(2);
  std::vector<uint8_t> shown = screen();
  host_inject_key(kHostKeyLAlt, true);
  tap(kHostKeyC);
  host_inject_key(kHostKeyLAlt, false);
  EXPECT_EQ(events(4), std::vector<int>{});
  std::vector<uint8_t> file = read_file("scr00000.bmp");
  EXPECT_EQ(file, expected_bmp(640, 480, shown.data(), color_get_system_palette()));
  // The cursor is in it: the arrow's white at the hot spot.
  EXPECT_EQ(shown[100 * 640 + 150], color_table[0x7FFF]);
  // The screen itself is unchanged by the dump.
  EXPECT_EQ(screen(), shown);
}

// ---------------------------------------------------------------------------
// Time.

TEST(InputTime, ElapsedAndWrap) {
  EXPECT_EQ(elapsed_between(10, 5), 5u);
  EXPECT_EQ(elapsed_between(5, 5), 0u);
  EXPECT_EQ(elapsed_between(5, 10), 2147483647u);
  EXPECT_EQ(elapsed_between(3, 0xFFFFFFF0u), 2147483647u);
  EXPECT_EQ(elapsed_between(0xFFFFFFF0u, 3), 0xFFFFFFEDu);
  fake_now = 0xFFFFFFF0u;
  host_set_tick_func(fake_clock);
  EXPECT_EQ(get_time(), 0xFFFFFFF0u);
  EXPECT_EQ(elapsed_time(0xFFFFFF00u), 0xF0u);
  fake_now = 4;  // the clock wrapped
  EXPECT_EQ(elapsed_time(0xFFFFFFF0u), 2147483647u);
  host_set_tick_func(nullptr);
}

uint32_t stepping_now;
uint32_t stepping_clock() { return stepping_now += 7; }

TEST(InputTime, WaitsEndOnTimeAndOnWrap) {
  stepping_now = 0;
  host_set_tick_func(stepping_clock);
  uint32_t got = busy_wait_ms(100);
  EXPECT_GE(got, 100u);
  EXPECT_LT(got, 107u);
  got = pause_for_ms(50);  // each input step reads the clock as well
  EXPECT_GE(got, 50u);
  EXPECT_LT(got, 80u);
  // A wait that the clock wraps under ends at once.
  stepping_now = 0xFFFFFFF0u;
  EXPECT_EQ(busy_wait_ms(1000), 2147483647u);
  stepping_now = 0xFFFFFFF0u;
  EXPECT_EQ(pause_for_ms(1000), 2147483647u);
  host_set_tick_func(nullptr);
}

// A pass rests for what is left of its period, on the clock the loop reads;
// a pass already as long (or a clock that wrapped under it) rests not at all.
TEST(InputTime, APassRestsTheRestOfItsPeriod) {
  host_set_clock_virtual(true);
  host_delay(1000);
  const uint32_t now = get_time();
  input_finish_pass(now - 10, kInputPassMs);
  EXPECT_EQ(elapsed_time(now), kInputPassMs - 10);
  const uint32_t later = get_time();
  input_finish_pass(later - kInputPassMs - 5, kInputPassMs);
  input_finish_pass(later + 100, kInputPassMs);
  EXPECT_EQ(elapsed_time(later), 0u);
  // A hold lasts its time exactly, the host's events taken meanwhile.
  const uint32_t hold = get_time();
  input_hold_ms(hold, 69);
  EXPECT_EQ(elapsed_time(hold), 69u);
  host_set_clock_virtual(false);
}

TEST(InputTime, RepeatSettings) {
  EXPECT_EQ(get_repeat_delay(), 500u);
  EXPECT_EQ(get_repeat_rate(), 80u);
  set_repeat_delay(300);
  set_repeat_rate(40);
  EXPECT_EQ(get_repeat_delay(), 300u);
  EXPECT_EQ(get_repeat_rate(), 40u);
  set_repeat_delay(500);
  set_repeat_rate(80);
}

// ---------------------------------------------------------------------------
// Background processes.

std::vector<char> bk_log;
void bk_a();
void bk_b();
void bk_c();
bool a_removes_self, a_removes_b, a_adds_c, a_reenters;
int a_depth;

void bk_a() {
  bk_log.push_back('a');
  if (a_removes_self) remove_bk_process(bk_a);
  if (a_removes_b) remove_bk_process(bk_b);
  if (a_adds_c) add_bk_process(bk_c);
  if (a_reenters && a_depth == 0) {
    a_depth++;
    process_bk();
    a_depth--;
  }
  bk_log.push_back('.');  // the call runs to its end
}
bool b_removes_self;
void bk_b() {
  bk_log.push_back('b');
  if (b_removes_self) remove_bk_process(bk_b);
}
void bk_c() { bk_log.push_back('c'); }

class Bk : public ::testing::Test {
 protected:
  void SetUp() override {
    bk_log.clear();
    a_removes_self = a_removes_b = a_adds_c = a_reenters = b_removes_self = false;
    a_depth = 0;
  }
  void TearDown() override {
    remove_bk_process(bk_a);
    remove_bk_process(bk_b);
    remove_bk_process(bk_c);
    process_bk();
  }
  std::string pass() {
    bk_log.clear();
    process_bk();
    return std::string(bk_log.begin(), bk_log.end());
  }
};

TEST_F(Bk, NewestRunsFirst) {
  add_bk_process(bk_c);
  BkProcess* b = add_bk_process(bk_b);
  ASSERT_NE(b, nullptr);
  add_bk_process(bk_a);
  EXPECT_EQ(pass(), "a.bc");
  // Adding again keeps the one entry.
  EXPECT_EQ(add_bk_process(bk_b), b);
  EXPECT_EQ(pass(), "a.bc");
}

TEST_F(Bk, RemovingItselfFinishesTheCallAndFreesOnTheNextPass) {
  add_bk_process(bk_b);
  add_bk_process(bk_a);
  a_removes_self = true;
  EXPECT_EQ(pass(), "a.b");
  MemStats before = mem_get_stats();
  EXPECT_EQ(pass(), "b");
  EXPECT_EQ(mem_get_stats().blocks, before.blocks - 1);
  // A removed process comes back with add_bk_process.
  a_removes_self = false;
  add_bk_process(bk_a);
  EXPECT_EQ(pass(), "a.b");
}

TEST_F(Bk, RemovingAnotherTakesEffectWhenTheWalkReachesIt) {
  add_bk_process(bk_b);
  add_bk_process(bk_a);  // a runs first, then b
  a_removes_b = true;
  EXPECT_EQ(pass(), "a.");  // b comes after a and is not run any more
  EXPECT_EQ(pass(), "a.");
}

TEST_F(Bk, RemovingOneThatAlreadyRanStopsItFromTheNextPass) {
  add_bk_process(bk_a);
  add_bk_process(bk_b);  // b runs first, then a
  a_removes_b = true;
  EXPECT_EQ(pass(), "ba.");
  EXPECT_EQ(pass(), "a.");
}

TEST_F(Bk, AddedProcessRunsFromTheNextPass) {
  add_bk_process(bk_a);
  a_adds_c = true;
  EXPECT_EQ(pass(), "a.");
  a_adds_c = false;
  EXPECT_EQ(pass(), "ca.");
}

// The nested run marks b removed while the outer run holds b as its next
// entry: the outer run must not see a freed entry (ASan watches this) and
// unlinks b itself.
TEST_F(Bk, NestedRunRemovingTheNextEntry) {
  add_bk_process(bk_c);
  add_bk_process(bk_b);
  add_bk_process(bk_a);
  a_reenters = true;
  b_removes_self = true;
  EXPECT_EQ(pass(), "aa.bc.c");
  MemStats after = mem_get_stats();
  a_reenters = false;
  EXPECT_EQ(pass(), "a.c");
  EXPECT_EQ(mem_get_stats().blocks, after.blocks);
}

TEST_F(Bk, DisabledAndBackgroundTime) {
  fake_now = 100;
  host_set_tick_func(fake_clock);
  add_bk_process(bk_c);
  EXPECT_EQ(pass(), "c");
  EXPECT_EQ(get_bk_time(), 100u);
  disable_bk();
  fake_now = 200;
  EXPECT_EQ(pass(), "");
  EXPECT_EQ(get_bk_time(), 100u);
  enable_bk();
  EXPECT_EQ(pass(), "c");
  EXPECT_EQ(get_bk_time(), 200u);
  host_set_tick_func(nullptr);
}

// Re-entry through get_input itself, from a background process.
int reentries;
void reenter_get_input() {
  if (reentries++ == 0) {
    remove_bk_process(bk_b);
    get_input();
    get_input();
  }
}

TEST_F(InputFixture, BackgroundProcessReentersGetInput) {
  bk_log.clear();
  add_bk_process(bk_c);
  add_bk_process(bk_b);
  add_bk_process(reenter_get_input);
  EXPECT_EQ(events(3), std::vector<int>{});
  // b was removed before it ran; c ran in the nested passes and the outer one.
  EXPECT_EQ(std::string(bk_log.begin(), bk_log.end()), "ccccc");
  tap(kHostKeyA);
  EXPECT_EQ(next_event(), 'a');
  remove_bk_process(reenter_get_input);
  remove_bk_process(bk_c);
}

// ---------------------------------------------------------------------------
// Activation.

std::vector<int> focus_log;
int idle_calls;
void on_focus(int active) { focus_log.push_back(active); }
size_t bk_runs_when_inactive;
void on_focus(int active);
void on_idle() {
  if (idle_calls++ == 0) bk_runs_when_inactive = bk_log.size();
  if (idle_calls == 3) {
    EXPECT_EQ(bk_log.size(), bk_runs_when_inactive);  // nothing ran meanwhile
    host_inject_focus(true);
    host_inject_key(kHostKeyA, true);
    host_inject_key(kHostKeyA, false);
  }
}

TEST_F(InputFixture, InactiveProgramWaitsForActivation) {
  set_focus_func(on_focus);
  set_idle_func(on_idle);
  add_bk_process(bk_c);
  bk_log.clear();
  host_inject_focus(false);
  host_pump_events();
  EXPECT_EQ(program_active, 0);
  tap(kHostKeyE);  // typed while inactive: the released keyboard drops it
  host_pump_events();
  EXPECT_EQ(next_event(), 'a');
  EXPECT_EQ(program_active, 1);
  EXPECT_EQ(focus_log, (std::vector<int>{0, 1}));
  EXPECT_GE(idle_calls, 3);
  EXPECT_FALSE(bk_log.empty());
  set_focus_func(nullptr);
  set_idle_func(nullptr);
  remove_bk_process(bk_c);
}

}  // namespace

// ---------------------------------------------------------------------------
// Recording and playback, as the pump and the devices take part in them.

std::vector<int> done_reasons;
void on_done(int reason) { done_reasons.push_back(reason); }

TEST_F(InputFixture, RecordedKeysReplayAndARealKeyStopsThePlayback) {
  mouse_show();
  ASSERT_EQ(vcr_record("keys.vcr"), 1);
  tap(kHostKeyA);
  EXPECT_EQ(events(3), (std::vector<int>{'a'}));
  host_inject_mouse_motion(5, 0);
  tap(kHostKeyE);
  EXPECT_EQ(events(3), (std::vector<int>{'e'}));
  vcr_stop();
  get_input();  // completes the stop
  ASSERT_EQ(vcr_status(), VCR_STATE_IDLE);
  int x0, y0;
  mouse_get_position(&x0, &y0);
  EXPECT_EQ(x0, 325);

  // Played back: the same codes, the same motion; real motion is ignored.
  mouse_set_position(100, 100);
  ASSERT_EQ(vcr_play("keys.vcr", 0, on_done), 1);
  host_inject_mouse_motion(40, 40);
  std::vector<int> replayed;
  for (int i = 0; i < 200 && vcr_status() != VCR_STATE_IDLE; i++) {
    int code = get_input();
    if (code != -1) replayed.push_back(code);
  }
  EXPECT_EQ(replayed, (std::vector<int>{'a', 'e'}));
  EXPECT_EQ(done_reasons, std::vector<int>{1});
  int x, y;
  mouse_get_position(&x, &y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);

  // With stop flag 1 the first real key ends it, and is not itself used.
  done_reasons.clear();
  ASSERT_EQ(vcr_play("keys.vcr", VCR_STOP_ON_KEY, on_done), 1);
  events(1);  // the init event puts the stop flags in force
  tap(kHostKeyQ);
  replayed.clear();
  for (int i = 0; i < 200 && vcr_status() != VCR_STATE_IDLE; i++) {
    int code = get_input();
    if (code != -1) replayed.push_back(code);
  }
  EXPECT_EQ(done_reasons, std::vector<int>{2});
  EXPECT_EQ(std::count(replayed.begin(), replayed.end(), 'q'), 0);
}
