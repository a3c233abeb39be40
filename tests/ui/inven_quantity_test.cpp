// The number dialogs over the sample's art and texts: typed counts, Backspace, the plus, minus
// and all buttons, the timer's ten-second steps and its bounds, refused answers that keep the
// dialog, the ways out, and plus held down with the mouse on a replaced clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "sample_ui_fixture.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"

namespace {

using inven::kWindowMoveItems;
using inven::kWindowSetTimer;

constexpr int kAll = 5000;
constexpr int kPlus = 6000;
constexpr int kMinus = 7000;

class QuantityTest : public uitest::SampleUiFixture {
 protected:
  void SetUp() override {
    host_set_clock_virtual(true);
    SampleUiFixture::SetUp();
  }
  void TearDown() override {
    flush_input_buffer();
    game_quit_state = 0;
    SampleUiFixture::TearDown();
    host_set_clock_virtual(false);
  }

  // The dialog answered by the codes waiting in the input ring.
  static int answer(int type, int maximum, const std::vector<int>& keys) {
    for (int key : keys) enqueue_input(key);
    const int result = inven_quantity_dialog(type, nullptr, maximum);
    flush_input_buffer();
    return result;
  }
};

std::vector<int> typed(const std::string& text) {
  std::vector<int> keys;
  for (char c : text) keys.push_back(c);
  return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// How many: the first digit replaces the 1, later ones append (the last five kept), Backspace
// takes the last digit off (before any digit it clears to 0), the buttons step and take all,
// and the next digit after them starts a new number. A value outside 1..maximum is refused and
// the dialog stays for the next answer.
TEST_F(QuantityTest, CountsAreTypedSteppedAndBounded) {
  const int enter = kKeyEnter;
  const int esc = kKeyEsc;
  const int back = kKeyBackspace;
  struct Case {
    const char* what;
    int maximum;
    std::vector<int> keys;
    int result;
  };
  const Case cases[] = {
      {"at once", 5, {enter}, 1},
      {"one digit replaces the 1", 5, typed("3") + std::vector<int>{enter}, 3},
      {"digits append", 500, typed("42") + std::vector<int>{enter}, 42},
      {"five digits kept", 99999, typed("123456") + std::vector<int>{enter}, 23456},
      {"backspace takes the last digit", 500, typed("42") + std::vector<int>{back, enter}, 4},
      {"backspace first clears, 0 is refused", 5, {back, enter, '2', enter}, 2},
      {"plus and minus", 5, {kPlus, kPlus, kPlus, kMinus, enter}, 3},
      {"minus stops at 1", 5, {kMinus, kMinus, enter}, 1},
      {"plus stops at the maximum", 2, {kPlus, kPlus, kPlus, enter}, 2},
      {"a digit after plus starts anew", 50, typed("4") + std::vector<int>{kPlus, '7', enter}, 7},
      {"all", 17, {kAll, enter}, 17},
      {"all is at most 99999", 250000, {kAll, enter}, 99999},
      {"above the maximum is refused", 5, typed("9") + std::vector<int>{enter, back, '4', enter},
       4},
      {"escape", 5, typed("3") + std::vector<int>{esc}, -1},
      {"nothing can be chosen", 0, {enter, kAll, enter, esc}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(answer(kWindowMoveItems, c.maximum, c.keys), c.result);
  }
}

// The timer starts at 1:00, moves by ten seconds within 10..180 and takes no typing.
TEST_F(QuantityTest, TheTimerStepsByTenSeconds) {
  auto times = [](int code, int n) { return std::vector<int>(size_t(n), code); };
  struct Case {
    const char* what;
    std::vector<int> keys;
    int result;
  };
  const Case cases[] = {
      {"1:00", {kKeyEnter}, 60},
      {"a step up", {kPlus, kKeyEnter}, 70},
      {"up to 3:00 and no further", times(kPlus, 14) + std::vector<int>{kKeyEnter}, 180},
      {"down to 0:10 and no further", times(kMinus, 7) + std::vector<int>{kKeyEnter}, 10},
      {"no typing, no all", typed("5") + std::vector<int>{kKeyBackspace, kAll, kKeyEnter}, 60},
      {"escape", {kMinus, kKeyEsc}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(answer(kWindowSetTimer, 180, c.keys), c.result);
  }
}

// Over the map the timer dialog opens the screens' common state and closes it again; a quit
// state, or art that is missing, answers -1 and leaves no window.
TEST_F(QuantityTest, TheTimerQuestionOpensWhatItNeeds) {
  enqueue_input(kMinus);
  enqueue_input(kKeyEnter);
  EXPECT_EQ(inven_ask_timer(nullptr), 50);
  EXPECT_EQ(inven_screen_active(), 0);

  game_quit_state = 1;
  EXPECT_EQ(inven_ask_timer(nullptr), -1);
  EXPECT_EQ(answer(kWindowMoveItems, 5, {kKeyEnter}), -1);
  game_quit_state = 0;

  const int windows = win_count_windows();
  patch_art("numbox.frm", 0, 0, 0);
  EXPECT_EQ(inven_quantity_dialog(kWindowMoveItems, nullptr, 5), -1);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_EQ(inven_quantity_dialog(3, nullptr, 5), -1) << "not a dialog's type";
}

// The replaced clock moves a millisecond at every read. Once the dialog's window has stood for
// a pass with the pointer over plus, the left button goes down there; it comes up when the
// clock shows 250 ms more, and Enter follows.
uint32_t now_ms = 0;
uint32_t pressed_at = 0;
int windows_before = 0;
bool hovered = false;
uint32_t hold_ms = 0;
bool released = false;
uint32_t stepping_clock() { return ++now_ms; }
void press_and_let_go() {
  if (win_count_windows() == windows_before) return;
  if (!hovered) {
    hovered = true;
    return;
  }
  if (pressed_at == 0) {
    host_inject_mouse_button(1, true);
    pump_events();
    pressed_at = now_ms;
    return;
  }
  if (released || now_ms - pressed_at < hold_ms) return;
  released = true;
  host_inject_mouse_button(1, false);
  pump_events();
  enqueue_input(kKeyEnter);
}

// Plus held down for a time: the value it reached.
int hold_plus(uint32_t ms) {
  host_set_tick_func(stepping_clock);
  now_ms = 0;
  pressed_at = 0;
  hovered = false;
  released = false;
  hold_ms = ms;
  windows_before = win_count_windows();
  mouse_show();
  mouse_set_position(140 + 200 + 8, 80 + 46 + 6);
  add_bk_process(press_and_let_go);
  const int result = inven_quantity_dialog(kWindowMoveItems, nullptr, 99999);
  remove_bk_process(press_and_let_go);
  host_set_tick_func(nullptr);
  EXPECT_TRUE(released);
  EXPECT_EQ(win_count_windows(), windows_before);
  return result;
}

// Holding plus steps at once, again after 99 ms, then after 98, 97 ...: let go at 250 ms, it
// has stepped three times (the fourth would come at 99 + 98 + 97 = 294). Held for 4 s it has
// stepped about 55 times (55 pauses from 99 down to 45 make 3960 ms; even pauses of 99 ms would
// make 40). From the 99th step on (after 4949 ms of pauses) it steps at every pass.
TEST_F(QuantityTest, HoldingPlusKeepsSteppingEverFaster) {
  EXPECT_EQ(hold_plus(250), 1 + 3);
  const int four_seconds = hold_plus(4000);
  EXPECT_GE(four_seconds, 1 + 50);
  EXPECT_LE(four_seconds, 1 + 55);
  const int six = hold_plus(6000);
  EXPECT_GT(six, 200);
}

}  // namespace
