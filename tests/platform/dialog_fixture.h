// A running window system under the headless video driver for the dialog,
// menu and recorder tests, with a feeder that hands the dialogs their input
// as real host events: one scripted action per pass of the input pump.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace dlgtest {

constexpr int kW = 640;
constexpr int kH = 480;

// SDL scancodes of the keys the tests press.
constexpr int kScanA = 4;
constexpr int kScan1 = 30;
constexpr int kScan0 = 39;
constexpr int kScanEnter = 40;
constexpr int kScanEsc = 41;
constexpr int kScanBackspace = 42;
constexpr int kScanSpace = 44;
constexpr int kScanMinus = 45;
constexpr int kScanRight = 79;
constexpr int kScanLeft = 80;
constexpr int kScanDown = 81;
constexpr int kScanUp = 82;

inline int scan_of(char c) {
  if (c >= 'a' && c <= 'z') return kScanA + (c - 'a');
  if (c >= '1' && c <= '9') return kScan1 + (c - '1');
  switch (c) {
    case '0': return kScan0;
    case '\n': return kScanEnter;
    case '\x1b': return kScanEsc;
    case '\b': return kScanBackspace;
    case ' ': return kScanSpace;
    case '-': return kScanMinus;
    default: return -1;
  }
}

// "font0.fon": 128 glyphs, each glyph_width wide and `height` high, spacing
// 1; every glyph but the blank is a box outline.
inline std::vector<uint8_t> box_font(int height, int glyph_width) {
  std::vector<uint8_t> out;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const int count = 128;
  const int row_bytes = (glyph_width + 7) / 8;
  put32(count);
  put32(height);
  put32(1);
  put32(0);
  put32(0);
  for (int i = 0; i < count; ++i) {
    put32(glyph_width);
    put32(i * height * row_bytes);
  }
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < height; ++r) {
      const bool edge = r == 0 || r == height - 1;
      uint32_t bits = 0;
      if (i != ' ') {
        for (int x = 0; x < glyph_width; ++x) {
          if (edge || x == 0 || x == glyph_width - 1) bits |= 1u << (row_bytes * 8 - 1 - x);
        }
      }
      for (int b = row_bytes - 1; b >= 0; --b) out.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
  }
  return out;
}

struct MoveState {
  int from_x = 0;
  int from_y = 0;
  int sent_x = 0;
  int sent_y = 0;
  double ratio_x = 1.0;
  double ratio_y = 1.0;
};

// The motion to send for a wanted distance when motion arrives scaled by
// ratio: rounded away from zero, so that a last pixel is not lost.
inline int scaled(int distance, double ratio) {
  if (distance == 0 || ratio <= 0.0) return distance;
  double want = distance / ratio;
  int out = static_cast<int>(want);
  if (out == 0) out = distance > 0 ? 1 : -1;
  return out;
}

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    ASSERT_TRUE(sample::write_file(dir_.path() / "font0.fon", box_font(10, 4)));
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    title_ = "vl-dlgtest-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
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
    win_exit();
    host_set_activate_handler(nullptr);
    host_set_tick_func(nullptr);
    std::filesystem::current_path(old_cwd_);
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
  // Moves the cursor's hot spot to (x, y) with relative motion. The window
  // may show the screen scaled, which scales the motion too, so the move is
  // made in a few corrections, each learning how far the last one went.
  void move_to(int x, int y) {
    auto state = std::make_shared<MoveState>();
    for (int i = 0; i < 8; ++i) {
      then([x, y, state] {
        int cx, cy;
        mouse_get_position(&cx, &cy);
        if (state->sent_x != 0 && cx != state->from_x) {
          state->ratio_x = double(cx - state->from_x) / state->sent_x;
        }
        if (state->sent_y != 0 && cy != state->from_y) {
          state->ratio_y = double(cy - state->from_y) / state->sent_y;
        }
        state->from_x = cx;
        state->from_y = cy;
        state->sent_x = scaled(x - cx, state->ratio_x);
        state->sent_y = scaled(y - cy, state->ratio_y);
        if (state->sent_x != 0 || state->sent_y != 0) {
          host_inject_mouse_motion(state->sent_x, state->sent_y);
        }
      });
      then([] {});
    }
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

  static std::vector<uint8_t> screen() {
    std::vector<uint8_t> out(kW * kH);
    EXPECT_TRUE(host_screen_read(out.data(), out.size()));
    return out;
  }

  // The top window (the dialog that is open).
  static int top_window() {
    Window* w = win_at_position(win_count_windows() - 1);
    return w == nullptr ? -1 : w->id;
  }

  static int scheme(int code) { return win_resolve_color(code) & 0xFF; }

  testsupport::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::string title_;
  std::deque<std::function<void()>> actions_;
  int passes_ = 0;

 private:
  static void feed() {
    PlatformFixture* self = self_;
    if (self == nullptr) return;
    if (++self->passes_ > 20000) {
      // A dialog that never closes: fail, and keep pressing Esc.
      if (self->passes_ == 20001) ADD_FAILURE() << "the dialog did not finish";
      host_inject_key(kScanEsc, true);
      host_inject_key(kScanEsc, false);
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
