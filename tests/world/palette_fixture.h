// A running window system under the headless video driver, with the sample
// fonts and colour table, an empty game configuration, a clock the test sets
// and a count of the display's palette changes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "files/config.h"
#include "game/game.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "support/support.h"
#include "tools/sample/sample.h"

namespace palettetest {

inline uint32_t fake_now = 0;
inline uint32_t fake_clock() { return fake_now; }
// Palette changes seen, and how far each moves the clock.
inline int palette_changes = 0;
inline uint32_t ms_per_change = 0;
inline void count_change() {
  palette_changes++;
  fake_now += ms_per_change;
}

class PaletteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    ASSERT_TRUE(sample::write_one(dir_.path(), "fonts"));
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    title_ = "vl-palettetest-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
    program_active = 1;
    ASSERT_EQ(config_init(&game_config), 1);
    fake_now = 0;
    palette_changes = 0;
    ms_per_change = 0;
    host_set_tick_func(fake_clock);
    svga_set_palette_callback(count_change);
  }

  void TearDown() override {
    svga_set_palette_callback(nullptr);
    host_set_tick_func(nullptr);
    config_exit(&game_config);
    win_exit();
    std::filesystem::current_path(old_cwd_);
  }

  // The display's entry as the host shows it (8-bit components).
  static std::array<uint8_t, 3> shown(int index) {
    std::array<uint8_t, 3> rgb{};
    host_palette_get(index, 1, rgb.data());
    return rgb;
  }

  testsupport::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::string title_;
};

}  // namespace palettetest
