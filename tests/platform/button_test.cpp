// Buttons: the state machine as mouse steps -> key codes and callbacks,
// toggles, radio and check groups, hit masks, text buttons, and a button
// reporting through the real get_input.
#include "platform/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "win_fixture.h"

namespace {

std::vector<std::string> calls;

void log_call(const char* what, int id, int key) {
  calls.push_back(std::string(what) + "(" + std::to_string(id) + "," + std::to_string(key) + ")");
}
void on_enter(int id, int key) { log_call("enter", id, key); }
void on_exit(int id, int key) { log_call("exit", id, key); }
void on_press(int id, int key) { log_call("press", id, key); }
void on_release(int id, int key) { log_call("release", id, key); }
void on_rpress(int id, int key) { log_call("rpress", id, key); }
void on_rrelease(int id, int key) { log_call("rrelease", id, key); }
void on_press_sound(int id, int key) { log_call("psound", id, key); }
void on_release_sound(int id, int key) { log_call("rsound", id, key); }
void on_refuse(int id) { log_call("refuse", id, 0); }

std::string joined() {
  std::string out;
  for (const std::string& s : calls) out += (out.empty() ? "" : " ") + s;
  return out;
}

// Raw buttons of a step.
constexpr int kUp = 0;
constexpr int kLeft = 1;
constexpr int kRight = 2;

struct Step {
  int x, y;         // where the hot spot goes
  int buttons;      // raw buttons held in this step
  int key;          // the code win_check_all_buttons must give
  const char* log;  // callbacks called in this step, in order
};

class ButtonTest : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    // A still clock: however slow the run, a held button never shows its
    // 250 ms repeat between two steps.
    host_set_tick_func([]() -> uint32_t { return 5000; });
    calls.clear();
    win_ = win_add(100, 100, 200, 100, 3, 0);
    ASSERT_GT(win_, 0);
    std::fill(up_, up_ + sizeof(up_), 50);
    std::fill(down_, down_ + sizeof(down_), 60);
    std::fill(hover_, hover_ + sizeof(hover_), 70);
    win_draw(win_);
    mouse_set_position(10, 10);
    mouse_show();
  }

  void TearDown() override {
    host_set_tick_func(nullptr);
    WinFixture::TearDown();
  }

  // A 40 x 20 button at (20, 20) in the window: screen 120..159 x 120..139.
  int make(int flags, int x = 20, int y = 20) {
    return win_register_button(win_, x, y, 40, 20, 1001, 1002, 1003, 1004, up_, down_, hover_,
                               flags);
  }

  // Moves the hot spot to (x, y) with the raw buttons and routes the step.
  static int step(int x, int y, int buttons) {
    int cx, cy;
    mouse_get_position(&cx, &cy);
    mouse_simulate_input(x - cx, y - cy, buttons);
    return win_check_all_buttons();
  }

  void run(const std::vector<Step>& steps, const char* name) {
    for (size_t i = 0; i < steps.size(); ++i) {
      calls.clear();
      const Step& s = steps[i];
      EXPECT_EQ(step(s.x, s.y, s.buttons), s.key) << name << " step " << i;
      EXPECT_EQ(joined(), s.log) << name << " step " << i;
    }
  }

  int win_ = -1;
  uint8_t up_[800];
  uint8_t down_[800];
  uint8_t hover_[800];
};

}  // namespace

TEST_F(ButtonTest, PlainButtonKeyCodes) {
  const int id = make(0);
  ASSERT_EQ(id, 1);
  Button* b = button_find(id, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->current, up_);
  EXPECT_EQ(win_get_buf(win_)[20 * 200 + 20], 50);  // drawn into the window
  run(
      {
          {10, 10, kUp, -1, ""},        // outside the window
          {110, 110, kUp, -1, ""},      // in the window, off the button
          {130, 125, kUp, 1001, ""},    // enter
          {131, 125, kUp, -1, ""},      // still over it
          {131, 125, kLeft, 1003, ""},  // press
          {131, 125, kLeft, -1, ""},    // held
          {131, 125, kUp, 1004, ""},    // release
          {110, 110, kUp, 1002, ""},    // leave the button
          {130, 125, kUp, 1001, ""},    // back on it
          {10, 10, kUp, 1002, ""},      // straight out of the window
      },
      "plain");
}

TEST_F(ButtonTest, CallbacksConsumeTheirKeysUnlessKept) {
  const int id = make(0);
  win_register_button_func(id, on_enter, on_exit, on_press, on_release);
  run(
      {
          {130, 125, kUp, -1, "enter(1,1001)"},
          {130, 125, kLeft, -1, "press(1,1003)"},
          {130, 125, kUp, -1, "release(1,1004)"},
          {110, 110, kUp, -1, "exit(1,1002)"},
      },
      "consumed");
  const int kept = make(kButtonKeepKey, 100, 20);  // screen 200..239 x 120..139
  win_register_button_func(kept, on_enter, on_exit, on_press, on_release);
  run(
      {
          {210, 125, kUp, 1001, "enter(2,1001)"},
          {210, 125, kLeft, 1003, "press(2,1003)"},
          {210, 125, kUp, 1004, "release(2,1004)"},
          {210, 150, kUp, 1002, "exit(2,1002)"},
      },
      "kept");
}

TEST_F(ButtonTest, ImagesAndSoundsFollowTheSteps) {
  const int id = make(0);
  win_register_button_sound_func(id, on_press_sound, on_release_sound);
  Button* b = button_find(id, nullptr);
  step(130, 125, kUp);
  EXPECT_EQ(b->current, hover_);
  calls.clear();
  step(130, 125, kLeft);
  EXPECT_EQ(b->current, down_);
  EXPECT_EQ(joined(), "psound(1,1003)");
  calls.clear();
  step(130, 125, kUp);
  EXPECT_EQ(b->current, hover_);
  step(110, 110, kUp);
  EXPECT_EQ(b->current, up_);
  EXPECT_EQ(joined(), "rsound(1,1004)");
  // The refresh copied the up image back into the window and to the screen.
  const std::vector<uint8_t> s = screen();
  EXPECT_EQ(s[125 * wintest::kW + 130], 50);
}

TEST_F(ButtonTest, PressMovedOffAndBackStillReleases) {
  make(0);
  run(
      {
          {130, 125, kUp, 1001, ""},
          {130, 125, kLeft, 1003, ""},
          {110, 110, kLeft, 1002, ""},  // dragged off while held
          {112, 110, kLeft, -1, ""},
          {130, 125, kLeft, 1001, ""},  // back over the pressed button
          {130, 125, kUp, 1004, ""},
      },
      "off and back");
}

TEST_F(ButtonTest, PressOnArrivalDoesNothing) {
  make(0);
  run(
      {
          {110, 110, kUp, -1, ""},
          {130, 125, kLeft, -1, ""},  // arrives pressed: not hovered first
          {130, 125, kUp, -1, ""},    // released: still nothing
          {131, 125, kUp, 1001, ""},  // now it is entered
      },
      "arrival");
}

TEST_F(ButtonTest, RightButtonCodes) {
  const int plain = make(0);
  (void)plain;
  run(
      {
          {130, 125, kUp, 1001, ""},
          {130, 125, kRight, -1, ""},  // no right codes: as the background
          {130, 125, kUp, -1, ""},
      },
      "no right");
  const int id = make(0, 100, 20);
  win_register_right_button(id, 2003, 2004, on_rpress, nullptr);
  EXPECT_NE(button_find(id, nullptr)->flags & kButtonRight, 0);
  run(
      {
          {210, 125, kUp, 1002, ""},  // the first button is left
          {211, 125, kUp, 1001, ""},
          {211, 125, kRight, -1, "rpress(2,2003)"},
          {211, 125, kUp, 2004, ""},
      },
      "right");
  win_register_right_button(id, -1, -1, nullptr, nullptr);
  EXPECT_EQ(button_find(id, nullptr)->flags & kButtonRight, 0);
  win_register_right_button(id, -1, 2004, nullptr, on_rrelease);
  run(
      {
          {211, 125, kRight, -1, ""},
          {211, 125, kUp, -1, "rrelease(2,2004)"},
      },
      "right release only");
}

TEST_F(ButtonTest, HitMaskAndDisabledButtons) {
  const int id = make(0);
  uint8_t mask[800] = {};
  for (int y = 0; y < 20; ++y)
    for (int x = 20; x < 40; ++x) mask[y * 40 + x] = 1;  // only the right half is hot
  win_register_button_mask(id, mask);
  run(
      {
          {125, 125, kUp, -1, ""},    // inside the rectangle, mask 0
          {145, 125, kUp, 1001, ""},  // mask 1
          {125, 125, kUp, 1002, ""},
      },
      "mask");
  win_register_button_mask(id, nullptr);
  win_disable_button(id);
  EXPECT_NE(button_find(id, nullptr)->flags & kButtonDisabled, 0);
  run({{126, 125, kUp, -1, ""}, {126, 125, kLeft, -1, ""}, {126, 125, kUp, -1, ""}}, "disabled");
  win_enable_button(id);
  run({{127, 125, kUp, 1001, ""}}, "enabled");
}

TEST_F(ButtonTest, TogglesChangeOnReleaseOrOnPress) {
  const int on_release = make(kButtonToggle);
  run(
      {
          {130, 125, kUp, 1001, ""},
          {130, 125, kLeft, -1, ""},  // nothing yet
          {130, 125, kUp, 1003, ""},  // checks: the press code
          {130, 125, kLeft, -1, ""},
          {130, 125, kUp, 1004, ""},  // unchecks: the release code
      },
      "on release");
  EXPECT_EQ(win_button_checked(on_release), 0);
  const int on_press = make(kButtonToggle | kButtonToggleOnPress, 100, 20);
  run(
      {
          {210, 125, kUp, 1002, ""},
          {211, 125, kUp, 1001, ""},
          {211, 125, kLeft, 1003, ""},  // checks on the press
          {211, 125, kUp, -1, ""},
      },
      "on press");
  EXPECT_EQ(win_button_checked(on_press), 1);
  EXPECT_EQ(button_find(on_press, nullptr)->current, hover_);
  const int stay = make(kButtonToggle | kButtonToggleOnPress | kButtonStayChecked, 20, 60);
  run(
      {
          {211, 150, kUp, 1002, ""},
          {130, 165, kUp, 1001, ""},
          {130, 165, kLeft, 1003, ""},
          {130, 165, kUp, -1, ""},
          {130, 165, kLeft, -1, ""},  // stays checked
          {130, 165, kUp, -1, ""},
      },
      "stay");
  // A checked toggle rests on its down image.
  EXPECT_EQ(button_find(on_press, nullptr)->current, down_);
  EXPECT_EQ(win_button_checked(stay), 1);
  // 0x02 and 0x04 are dropped from a button that is not a toggle.
  const int plain = make(kButtonToggleOnPress | kButtonStayChecked, 100, 60);
  EXPECT_EQ(button_find(plain, nullptr)->flags & 0x06, 0);
}

TEST_F(ButtonTest, RadioGroupUnchecksTheOtherMember) {
  const int a = make(kButtonToggle);
  const int b = make(kButtonToggle, 100, 20);
  win_register_button_func(a, nullptr, nullptr, nullptr, on_release);
  const int ids[2] = {a, b};
  ASSERT_EQ(win_group_radio_buttons(2, ids), 0);
  step(130, 125, kUp);
  step(130, 125, kLeft);
  EXPECT_EQ(step(130, 125, kUp), 1003);  // checked on release: the press code
  EXPECT_EQ(win_button_checked(a), 1);
  calls.clear();
  step(210, 125, kUp);
  step(211, 125, kUp);
  step(211, 125, kLeft);
  EXPECT_EQ(step(211, 125, kUp), 1003);
  EXPECT_EQ(win_button_checked(a), 0);
  EXPECT_EQ(win_button_checked(b), 1);
  // a was unchecked with its release function and release key.
  EXPECT_EQ(joined(), "release(1,1004)");
  EXPECT_EQ(button_find(a, nullptr)->current, up_);
}

TEST_F(ButtonTest, CheckGroupRefusesPastItsMaximum) {
  int ids[3];
  for (int i = 0; i < 3; ++i) ids[i] = make(kButtonToggle, 10 + 50 * i, 20);
  ASSERT_EQ(win_group_check_buttons(3, ids, 2, on_refuse), 0);
  auto click = [&](int i) {
    const int x = 100 + 10 + 50 * i + 5;
    step(x, 125, kUp);
    step(x + 1, 125, kUp);
    step(x + 1, 125, kLeft);
    const int key = step(x + 1, 125, kUp);
    step(x + 1, 190, kUp);  // off again
    return key;
  };
  EXPECT_EQ(click(0), 1003);
  EXPECT_EQ(click(1), 1003);
  calls.clear();
  EXPECT_EQ(click(2), -1);
  EXPECT_EQ(joined(), "refuse(3,0)");
  EXPECT_EQ(win_button_checked(ids[2]), 0);
  EXPECT_EQ(button_find(ids[2], nullptr)->current, up_);
  // Unchecking one makes room.
  EXPECT_EQ(click(0), 1004);
  EXPECT_EQ(click(2), 1003);
}

TEST_F(ButtonTest, GroupLimits) {
  const int one = make(kButtonToggle);
  std::vector<int> ids(65, one);
  EXPECT_EQ(win_group_check_buttons(65, ids.data(), 1, nullptr), -1);
  // An unknown id is refused and leaves the record free.
  int bad[2] = {one, 999};
  EXPECT_EQ(win_group_check_buttons(2, bad, 1, nullptr), -1);
  EXPECT_EQ(button_find(one, nullptr)->group, nullptr);
  // 64 records, then none.
  std::vector<int> made;
  for (int i = 0; i < 64; ++i) {
    const int id = win_register_button(win_, (i % 16) * 12, 50 + (i / 16) * 12, 10, 10, -1, -1, -1,
                                       -1, up_, nullptr, nullptr, kButtonToggle);
    ASSERT_GT(id, 0) << i;
    ASSERT_EQ(win_group_check_buttons(1, &id, 1, nullptr), 0) << i;
    made.push_back(id);
  }
  EXPECT_EQ(win_group_check_buttons(1, &one, 1, nullptr), -1);
  // Deleting a member frees its group's record.
  ASSERT_EQ(win_delete_button(made[5]), 0);
  EXPECT_EQ(win_group_check_buttons(1, &one, 1, nullptr), 0);
}

TEST_F(ButtonTest, SetStateAndPressAndRelease) {
  const int id = make(kButtonToggle);
  EXPECT_EQ(win_set_button_state(id, 1, kButtonStateNoRedraw), 0);
  EXPECT_EQ(win_button_checked(id), 1);
  EXPECT_EQ(win_set_button_state(id, 0, 0), 0);
  EXPECT_EQ(win_button_checked(id), 0);
  EXPECT_EQ(button_find(id, nullptr)->current, up_);
  // A click by program: press and release callbacks in order, each
  // consuming its key.
  win_register_button_func(id, nullptr, nullptr, on_press, on_release);
  flush_input_buffer();
  EXPECT_EQ(win_button_press_and_release(id), 0);
  EXPECT_EQ(joined(), "press(1,1003) release(1,1004)");
  EXPECT_EQ(win_set_button_state(999, 1, 0), -1);
  EXPECT_EQ(win_button_press_and_release(999), -1);
}

TEST_F(ButtonTest, TextButtonGeometry) {
  // "ABCDEFGH" is 40 pixels in the 10-pixel box font.
  const int id = win_register_text_button(win_, 5, 7, -1, -1, -1, 27, "ABCDEFGH", 0);
  ASSERT_GT(id, 0);
  Button* b = button_find(id, nullptr);
  EXPECT_EQ(b->rect.ulx, 5);
  EXPECT_EQ(b->rect.uly, 7);
  EXPECT_EQ(b->rect.lrx - b->rect.ulx + 1, 56);
  EXPECT_EQ(b->rect.lry - b->rect.uly + 1, 16);
  EXPECT_EQ(b->flags & kButtonCallerImages, 0);
  const int text = win_resolve_color(kColorSchemeText);
  // The glyph's top-left pixel is set: (8, 3) up, (9, 4) down; the pixel
  // before each is the background side.
  EXPECT_EQ(b->up[3 * 56 + 8], text);
  EXPECT_EQ(b->down[4 * 56 + 9], text);
  EXPECT_NE(b->down[4 * 56 + 8], text);
  // Outline in black at the edge.
  EXPECT_EQ(b->up[0], color_index_of(0));
  EXPECT_EQ(b->down[15 * 56 + 55], color_index_of(0));
  // Too big for the window.
  EXPECT_EQ(win_register_text_button(win_, 190, 0, -1, -1, -1, -1, "AB", 0), -1);
  EXPECT_EQ(win_register_button(win_, -1, 0, 5, 5, -1, -1, -1, -1, up_, nullptr, nullptr, 0), -1);
  EXPECT_EQ(win_register_button(win_, 0, 0, 5, 5, -1, -1, -1, -1, nullptr, down_, nullptr, 0), -1);
}

TEST_F(ButtonTest, ReportsThroughGetInput) {
  const int id = make(0);
  win_register_button_func(id, on_enter, nullptr, on_press, nullptr);
  // The real road: SDL events into the host, the pump, the mouse, the
  // buttons, the event ring.
  auto events = [](int calls_to_make) {
    std::vector<int> out;
    for (int i = 0; i < calls_to_make; ++i) {
      const int code = get_input();
      if (code != -1) out.push_back(code);
    }
    return out;
  };
  host_set_activate_handler(winmain_on_activate);
  // The pump moves the mouse by the device's relative motion.
  auto move_to = [](int x, int y) {
    int cx, cy;
    mouse_get_position(&cx, &cy);
    host_inject_mouse_motion(x - cx, y - cy);
  };
  events(3);
  move_to(130, 125);
  std::vector<int> got = events(4);
  // The enter function consumed the enter key.
  EXPECT_EQ(joined(), "enter(1,1001)");
  EXPECT_TRUE(got.empty()) << got[0];
  calls.clear();
  host_inject_mouse_button(1, true);
  got = events(4);
  EXPECT_EQ(joined(), "press(1,1003)");
  // The press function consumed the key; with the ring empty, the press is
  // reported as a mouse event.
  EXPECT_EQ(got, std::vector<int>{-2});
  host_inject_mouse_button(1, false);
  got = events(4);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], 1004);
  move_to(115, 110);
  got = events(4);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], 1002);
}

namespace {

int doomed_window = -1;
void delete_window_on_exit(int id, int key) {
  log_call("exit", id, key);
  win_delete(doomed_window);
}

int drag_steps = 0;
int delete_at_step = 1;
void delete_window_while_dragged() {
  if (++drag_steps == delete_at_step) win_delete(doomed_window);
}

}  // namespace

// Callbacks and background processes may delete the window being routed:
// the walk over the windows and the button step must not touch it after.
TEST_F(ButtonTest, WindowDeletedByItsOwnCallbackOrDuringADrag) {
  // A second window below, so that the walk has somewhere to go on to.
  const int below = win_add(0, 0, 640, 480, 4, 0);
  win_show(win_);
  const int id =
      win_register_button(win_, 20, 20, 40, 20, 1001, -1, 1003, 1004, up_, down_, hover_, 0);
  win_register_button_func(id, nullptr, delete_window_on_exit, nullptr, nullptr);
  doomed_window = win_;
  EXPECT_EQ(step(130, 125, kUp), 1001);
  calls.clear();
  // Straight out of the window: no exit key, so the exit function runs with
  // -1 and the walk goes on below.
  EXPECT_EQ(step(10, 10, kUp), -1);
  EXPECT_EQ(joined(), "exit(1,-1)");
  EXPECT_EQ(win_find(win_), nullptr);
  EXPECT_EQ(step(12, 10, kUp), -1);

  // A draggable window that a background process deletes during the drag:
  // on its first pass (the device already shows the release), or on a later
  // one while the button is still held.
  for (const int at : {1, 2}) {
    const int d = win_add(100, 100, 100, 80, 7, kWinDraggable | kWinAlign4);
    win_draw(d);
    doomed_window = d;
    drag_steps = 0;
    delete_at_step = at;
    step(150, 140, kUp);
    if (at == 2) {
      host_inject_mouse_button(1, true);
      host_pump_events();
    }
    add_bk_process(delete_window_while_dragged);
    EXPECT_EQ(step(150, 140, kLeft), -1) << at;
    remove_bk_process(delete_window_while_dragged);
    host_inject_mouse_button(1, false);
    host_pump_events();
    EXPECT_EQ(win_find(d), nullptr) << at;
    EXPECT_EQ(drag_steps, at);
    EXPECT_EQ(step(150, 141, kUp), -1);
  }
  EXPECT_NE(win_find(below), nullptr);
}
