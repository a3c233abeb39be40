// A running script window system under the headless video driver: a
// made-up bitmap font and the sample colour table in a fresh folder, a
// unique title, windowInit in the 640x480 mode, a started interpreter with a
// test clock, programs assembled from text, and a frame step that runs the
// input pump, the window update and the interpreter as the game's loop does.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/intrpret.h"
#include "int/window.h"
#include "int/wintext.h"
#include "int/winupdate.h"
#include "platform/color.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "platform/win_fixture.h"
#include "platform/winmain.h"
#include "support/screen.h"
#include "support/support.h"
#include "tools/asm/asm.h"
#include "tools/sample/sample.h"

namespace scriptwin {

// Compares the host's screen with the reviewed picture `name` of
// tests/int/scriptwin/golden (see support/screen.h); PNGs go to `look`.
inline void expect_screen(const std::string& name, const std::filesystem::path& look) {
  testsupport::expect_picture(std::filesystem::path(VL_SOURCE_DIR) / "tests/int/scriptwin/golden",
                              name, testsupport::screen_with_palette(),
                              testsupport::Picture::kPaletteAndPixels, testsupport::Compare::kAll,
                              look);
}

inline uint32_t g_now = 0;
inline uint32_t testTime() { return g_now; }

// The made-up font: glyphs 4 wide with 1 of spacing, 10 high.
constexpr int kGlyph = 4;
constexpr int kAdvance = 5;
constexpr int kLine = 10;

class ScriptWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    ASSERT_TRUE(sample::write_file(dir_.path() / "font0.fon", wintest::box_font(kLine, kGlyph)));
    ASSERT_TRUE(sample::write_one(dir_.path(), "palette"));
    ASSERT_TRUE(sample::write_one(dir_.path(), "script_window_pictures"));
    program_active = 1;
    title_ = "vl-scriptwin-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    windowInit(kWindowMode640x480, 0);
    // The colour tables load once a process: show their palette again, as
    // the first start-up of a process does.
    color_set_system_palette(color_palette);
    ASSERT_EQ(db_init(dir_.str().c_str(), nullptr, nullptr, 0), 0);
    host_set_activate_handler(winmain_on_activate);
    windowSetFont(0);
    mouse_show();
    g_now = 1000;
    interpSetTimeFunc(testTime, 1000);
    interpInit();
  }

  void TearDown() override {
    interpFreeAllPrograms();
    interpClose();
    windowExit();
    std::filesystem::current_path(old_cwd_);
  }

  Program* load(const std::string& source, const char* name = "test.int") {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(vlasm::assemble(source, bytes, error)) << error;
    Program* p = programLoadImage(name, bytes.data(), bytes.size());
    EXPECT_NE(p, nullptr);
    if (p != nullptr) {
      programAddToRunList(p);
      programExecute(p, -1);
    }
    return p;
  }

  static int32_t global(Program* p, int index) {
    return int32_t(interpReadLong(p->dataStack, size_t(p->globalsBase + 6 * index)));
  }

  // One frame of the game's loop.
  static void frame() {
    get_input();
    windowUpdate();
    interpUpdate();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Moves the pointer to a screen position through the mouse device.
  static void move_to(int x, int y) {
    int cx, cy;
    mouse_get_position(&cx, &cy);
    host_inject_mouse_motion(x - cx, y - cy);
    frames(3);
  }
  static void button(int which, bool down) {
    host_inject_mouse_button(which, down);
    frames(3);
  }

  static std::vector<uint8_t> screen() {
    std::vector<uint8_t> out(640 * 480);
    EXPECT_TRUE(host_screen_read(out.data(), out.size()));
    return out;
  }

  testsupport::DebugCapture debug_;
  testsupport::TempDir dir_;
  std::filesystem::path old_cwd_;
  std::string title_;
};

// A program whose procedures each append a digit to a global: procedure
// "logG_D" does global G = global G * 10 + D. Procedures run at once
// (critical), as a press handler of a script does.
inline std::string logging_program(int globals, int digits) {
  std::string src = ".proc start\n";
  for (int g = 0; g < globals; ++g)
    for (int d = 1; d <= digits; ++d)
      src += ".proc log" + std::to_string(g) + "_" + std::to_string(d) + " critical\n";
  src += "start:\n  set_global\n";
  for (int g = 0; g < globals; ++g) src += "  push 0\n";
  src += "  stop\n";
  for (int g = 0; g < globals; ++g)
    for (int d = 1; d <= digits; ++d) {
      src += "log" + std::to_string(g) + "_" + std::to_string(d) + ":\n";
      src += "  push_base\n  push " + std::to_string(g) + "\n  fetch_global\n  push 10\n  mul\n";
      src += "  push " + std::to_string(d) + "\n  add\n  push " + std::to_string(g) +
             "\n  store_global\n  pop_to_base\n  pop_base\n  pop_return\n";
    }
  return src;
}

// The procedure index of logG_D in logging_program.
inline int log_proc(int g, int d, int digits) { return 1 + g * digits + (d - 1); }

}  // namespace scriptwin
