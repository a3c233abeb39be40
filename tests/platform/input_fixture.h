// A running window system under the headless video driver, for the input,
// keyboard and mouse tests: the sample fonts and colour table in a fresh
// folder, a unique title, the 640x480 mode, the host's activation handler as
// the program entry installs it, and a clock the test can set.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/host_keys.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace inputtest {

// The test's clock: host_ticks() reads it while installed.
inline uint32_t fake_now = 0;
inline uint32_t fake_clock() { return fake_now; }

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    ASSERT_TRUE(sample::write_one(dir_.path(), "fonts"));
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    title_ = "vl-inputtest-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
    host_set_activate_handler(winmain_on_activate);
    program_active = 1;
  }

  void TearDown() override {
    host_set_tick_func(nullptr);
    win_exit();
    // As the program ends: the host's devices go with their held buttons
    // and keys, so that the next test starts as a fresh program does.
    host_shutdown();
    mouse_set_sensitivity(1.0);
    std::filesystem::current_path(old_cwd_);
  }

  // Calls get_input until it hands back an event, at most `calls` times.
  static int next_event(int calls = 8) {
    for (int i = 0; i < calls; i++) {
      int code = get_input();
      if (code != -1) return code;
    }
    return -1;
  }

  // Every event of `calls` passes.
  static std::vector<int> events(int calls = 8) {
    std::vector<int> out;
    for (int i = 0; i < calls; i++) {
      int code = get_input();
      if (code != -1) out.push_back(code);
    }
    return out;
  }

  static void tap(int sdl) {
    host_inject_key(sdl, true);
    host_inject_key(sdl, false);
  }

  static std::vector<uint8_t> screen() {
    std::vector<uint8_t> out(640 * 480);
    EXPECT_TRUE(host_screen_read(out.data(), out.size()));
    return out;
  }

  testsupport::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::string title_;
};

}  // namespace inputtest
