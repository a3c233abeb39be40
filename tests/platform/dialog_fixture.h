// A running window system under the headless video driver for the dialog,
// menu and recorder tests (the window tests' set-up, with the program made
// active through its activation handler), with a feeder that hands the
// dialogs their input as real host events: one scripted action per pass of
// the input pump.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/host/host_keys.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "tests/platform/win_fixture.h"

namespace dlgtest {

using wintest::kH;
using wintest::kW;

inline int scan_of(char c) {
  if (c >= 'a' && c <= 'z') return kHostKeyA + (c - 'a');
  if (c >= '1' && c <= '9') return kHostKey1 + (c - '1');
  switch (c) {
    case '0':
      return kHostKey0;
    case '\n':
      return kHostKeyReturn;
    case '\x1b':
      return kHostKeyEscape;
    case '\b':
      return kHostKeyBackspace;
    case ' ':
      return kHostKeySpace;
    case '-':
      return kHostKeyMinus;
    default:
      return -1;
  }
}

class PlatformFixture : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    if (HasFatalFailure()) return;
    // The program is active, as after the main window's first activation.
    host_set_activate_handler(winmain_on_activate);
    winmain_on_activate(1);
    self_ = this;
    passes_ = 0;
    add_bk_process(feed);
    drain();
  }

  void TearDown() override {
    remove_bk_process(feed);
    self_ = nullptr;
    WinFixture::TearDown();
    host_set_activate_handler(nullptr);
    host_set_tick_func(nullptr);
  }

  // Scripted input: each pass of the pump runs the next action.
  void then(std::function<void()> action) { actions_.push_back(std::move(action)); }
  void press(int scan) {
    then([scan] {
      host_inject_key(scan, true);
      host_inject_key(scan, false);
    });
  }
  void type(const std::string& text) {
    for (char c : text) press(scan_of(c));
  }
  // Puts the cursor's hot spot at (x, y) in one pass. The cursor is placed
  // directly rather than walked there with relative host motion: a window
  // that shows the screen scaled may scale that motion, and these tests are
  // about the dialogs, not the device. Keys and buttons stay host events.
  void move_to(int x, int y) {
    then([x, y] { mouse_set_position(x, y); });
    idle(1);
  }
  void button(bool pressed) {
    then([pressed] { host_inject_mouse_button(1, pressed); });
  }
  void click_at(int x, int y) {
    move_to(x, y);
    idle(2);
    button(true);
    idle(2);
    button(false);
    idle(2);
  }
  void idle(int passes) {
    for (int i = 0; i < passes; ++i) then([] {});
  }
  bool actions_done() const { return actions_.empty(); }
  // Shows the cursor and lets it take up any motion the device gathered
  // while it was hidden, so that moves start from a known place. Call it
  // before scripting actions: its passes would run them.
  void show_mouse() {
    mouse_show();
    for (int i = 0; i < 3; ++i) get_input();
    flush_input_buffer();
  }
  // Runs the pump until the scripted actions are used up.
  void run_actions() {
    while (!actions_.empty()) get_input();
  }
  // Plays out the scripted actions left over (a release after the press
  // that closed a dialog) and drops every event still on its way, so that
  // nothing reaches the next dialog.
  void drain() {
    run_actions();
    for (int i = 0; i < 3; ++i) get_input();
    kb_clear();
    flush_input_buffer();
    passes_ = 0;
  }

  // The top window (the dialog that is open).
  static int top_window() {
    Window* w = win_at_position(win_count_windows() - 1);
    return w == nullptr ? -1 : w->id;
  }

  static int scheme(int code) { return win_resolve_color(code) & 0xFF; }

  std::deque<std::function<void()>> actions_;
  int passes_ = 0;

 private:
  static void feed() {
    PlatformFixture* self = self_;
    if (self == nullptr) return;
    if (++self->passes_ > 20000) {
      // A dialog that never closes: fail, and keep pressing Esc.
      if (self->passes_ == 20001) ADD_FAILURE() << "the dialog did not finish";
      host_inject_key(kHostKeyEscape, true);
      host_inject_key(kHostKeyEscape, false);
      return;
    }
    if (self->actions_.empty()) return;
    std::function<void()> action = std::move(self->actions_.front());
    self->actions_.pop_front();
    action();
  }
  static inline PlatformFixture* self_ = nullptr;
};

}  // namespace dlgtest
