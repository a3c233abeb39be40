// The headless window system over the sample data with a patch folder in
// front of it: its art, fonts and texts open, and interface art patched in
// by a test. Also the input of the ui tests' loops, handed in pass by pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win_fixture.h"
#include "tools/sample/art.h"
#include "world/art.h"

namespace uitest {

// A loop under test driven pass by pass: a background process counts its
// passes (its calls of get_input) and runs what a case put at a pass. A
// loop still open after the pass limit is ended by the quit state, and the
// test then fails on g_overran.
namespace passes {

struct Step {
  int pass;
  std::function<void()> act;
};

inline int g_pass = 0;
inline int g_pass_limit = 3000;
inline bool g_overran = false;
inline std::vector<Step> g_steps;
// Runs at the start of each pass, before its steps (a case's own clock).
inline std::function<void()> g_each_pass;
// Runs whenever the clock is read through watched_clock.
inline std::function<void()> g_on_tick;

uint32_t watched_clock();

// The virtual clock's milliseconds, read past the replaced tick.
inline uint32_t now() {
  host_set_tick_func(nullptr);
  const uint32_t ms = host_ticks();
  host_set_tick_func(watched_clock);
  return ms;
}

// The virtual clock as a replaced tick, which lets a case look on whenever
// the loop reads the time.
inline uint32_t watched_clock() {
  if (g_on_tick) g_on_tick();
  return now();
}

inline void drive() {
  ++g_pass;
  if (g_each_pass) g_each_pass();
  for (const Step& s : g_steps) {
    if (s.pass == g_pass) s.act();
  }
  if (g_pass > g_pass_limit) {
    g_overran = true;
    game_quit_state = 1;
  }
}

// A key or button code handed in at `pass`.
inline void code_at(int pass, int code) {
  g_steps.push_back({pass, [code] { enqueue_input(code); }});
}

// The pointer to a screen position at `pass`, pressed two passes later and
// released two after that: the click's code comes at about pass + 5.
inline void click_at(int pass, int x, int y) {
  g_steps.push_back({pass, [x, y] {
                       int cx = 0;
                       int cy = 0;
                       mouse_get_position(&cx, &cy);
                       host_inject_mouse_motion(x - cx, y - cy);
                     }});
  g_steps.push_back({pass + 2, [] { host_inject_mouse_button(1, true); }});
  g_steps.push_back({pass + 4, [] { host_inject_mouse_button(1, false); }});
}

// The count from pass 0 again and no steps: for the next loop of a case.
inline void again() {
  g_pass = 0;
  g_steps.clear();
}

// The driver in place on the virtual clock read through `tick`.
inline void start(int pass_limit, uint32_t (*tick)()) {
  host_set_clock_virtual(true);
  host_set_tick_func(tick);
  again();
  g_pass_limit = pass_limit;
  g_overran = false;
  g_each_pass = nullptr;
  g_on_tick = nullptr;
  game_quit_state = 0;
  add_bk_process(drive);
}

inline void stop() {
  remove_bk_process(drive);
  host_set_tick_func(nullptr);
  host_set_clock_virtual(false);
  g_each_pass = nullptr;
  g_on_tick = nullptr;
  game_quit_state = 0;
}

}  // namespace passes

class SampleUiFixture : public wintest::WinFixture {
 protected:
  void SetUp() override {
    WinFixture::SetUp();
    std::filesystem::create_directories(dir_.path() / "patch" / "art" / "intrface");
    ASSERT_EQ(config_init(&game_config), 1);
    config_set_string(&game_config, "system", "language", "english");
    config_set_value(&game_config, "system", "art_cache_size", 1);
    const std::string patch = (dir_.path() / "patch").string();
    ASSERT_EQ(db_init(VL_SAMPLE_DIR, nullptr, patch.c_str(), 0), 0);
    ASSERT_EQ(art_init(), 0);
    ASSERT_EQ(fontmgr_init(), 0);
    ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
    text_set_font(0);
  }

  void TearDown() override {
    art_exit();
    fontmgr_exit();
    db_exit();
    xfile_forget_names();
    config_exit(&game_config);
    WinFixture::TearDown();
  }

  // A patched interface art: one frame of w x h pixels of `color`.
  void patch_art(const char* file, int w, int h, uint8_t color) {
    sample::FrmImage image;
    image.directions.push_back(
        {sample::FrmFrame{w, h, 0, 0, std::vector<uint8_t>(size_t(w) * size_t(h), color)}});
    ASSERT_TRUE(sample::write_file(dir_.path() / "patch" / "art" / "intrface" / file,
                                   sample::frm_file_bytes(image)));
    art_flush();
  }
};

}  // namespace uitest
