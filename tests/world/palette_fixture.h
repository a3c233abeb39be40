// The running window system of the input tests, with an empty game
// configuration, the test's clock installed and a count of the display's
// palette changes.
#pragma once

#include <array>
#include <cstdint>

#include "files/config.h"
#include "game/game.h"
#include "platform/input_fixture.h"

namespace palettetest {

using inputtest::fake_now;
// Palette changes seen, and how far each moves the clock.
inline int palette_changes = 0;
inline uint32_t ms_per_change = 0;
inline void count_change() {
  palette_changes++;
  fake_now += ms_per_change;
}

class PaletteFixture : public inputtest::InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    ASSERT_EQ(config_init(&game_config), 1);
    fake_now = 0;
    palette_changes = 0;
    ms_per_change = 0;
    host_set_tick_func(inputtest::fake_clock);
    svga_set_palette_callback(count_change);
  }

  void TearDown() override {
    svga_set_palette_callback(nullptr);
    config_exit(&game_config);
    InputFixture::TearDown();
  }

  // The display's entry as the host shows it (8-bit components).
  static std::array<uint8_t, 3> shown(int index) {
    std::array<uint8_t, 3> rgb{};
    host_palette_get(index, 1, rgb.data());
    return rgb;
  }
};

}  // namespace palettetest
