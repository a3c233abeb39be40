// The interface bar and its monitor under the headless window system over
// the sample data (its art, fonts and texts), on a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/win_fixture.h"
#include "sample_ui_fixture.h"
#include "tools/sample/art.h"
#include "ui/intface.h"
#include "world/art.h"

namespace bartest {

inline uint32_t g_now = 0;
inline uint32_t fake_clock() { return g_now; }

class BarFixture : public uitest::SampleUiFixture {
 protected:
  void SetUp() override {
    SampleUiFixture::SetUp();
    if (HasFatalFailure()) return;
    color_set_system_palette(color_palette);
    host_set_tick_func(fake_clock);
    g_now = 10000;
    process_bk();
  }

  void TearDown() override {
    intface_exit();
    host_set_tick_func(nullptr);
    SampleUiFixture::TearDown();
  }

  // The frame clock moved on by ms.
  static void advance(uint32_t ms) {
    g_now += ms;
    process_bk();
  }
};

}  // namespace bartest
