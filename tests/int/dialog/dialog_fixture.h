// The script window fixture on the virtual clock, with what the dialogue
// tests add: recorded input played by the host's event script (its times
// counted from now), screen dumps compared with reviewed pictures, a
// watchdog that ends a conversation that waits too long, and a timeline of
// host-side steps run from the input pump.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "int/dialog.h"
#include "int/scriptwin/scriptwin_fixture.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "support/screen.h"
#include "support/support.h"

namespace dialogtest {

// Host milliseconds when the window was made: the event script's zero.
inline uint32_t g_window_made = 0;

// A conversation still running this long after a play or timeline began is
// ended (and the test fails).
constexpr uint32_t kWatchdogMs = 20000;

struct TimelineStep {
  int pass;  // pump passes after the start
  std::function<void()> action;
};

inline std::vector<TimelineStep> g_timeline;
inline size_t g_timeline_next = 0;
inline int g_passes = 0;
inline uint32_t g_watch_start = 0;
inline bool g_watchdog_fired = false;

inline void pump_step() {
  ++g_passes;
  while (g_timeline_next < g_timeline.size() && g_timeline[g_timeline_next].pass <= g_passes)
    g_timeline[g_timeline_next++].action();
  if (!g_watchdog_fired && host_ticks() - g_watch_start > kWatchdogMs) {
    g_watchdog_fired = true;
    dialogQuit();
  }
}

class DialogTest : public scriptwin::ScriptWindowTest {
 protected:
  void SetUp() override {
    host_set_clock_virtual(true);
    const bool made = host_window_exists();
    ScriptWindowTest::SetUp();
    if (!made) g_window_made = host_ticks();
    ASSERT_TRUE(sample::write_one(dir_.path(), "cursors"));
    g_timeline.clear();
    g_timeline_next = 0;
    g_passes = 0;
    g_watch_start = host_ticks();
    g_watchdog_fired = false;
    add_bk_process(pump_step);
  }

  void TearDown() override {
    remove_bk_process(pump_step);
    EXPECT_FALSE(g_watchdog_fired) << "a conversation waited for input that never came";
    while (dialogGetLevel() != -1) dialogEndLevel();
    // The settings live for the process: back to their start.
    dialogSetReplyWindow(0, 0, 0, 0, nullptr);
    dialogSetOptionWindow(0, 0, 0, 0, nullptr);
    dialogSetBorder(kDialogBorder, kDialogBorder);
    dialogSetOptionSpacing(kDialogSpacing);
    dialogSetTextFlags(0);
    dialogSetTitle(nullptr);
    dialogSetOptionCallback(nullptr);
    dialogSetWindowCallbacks(nullptr, nullptr);
    ScriptWindowTest::TearDown();
  }

  // Host-side steps at pump passes counted from now.
  static void timeline(std::vector<TimelineStep> steps) {
    g_timeline = std::move(steps);
    g_timeline_next = 0;
    g_passes = 0;
    g_watch_start = host_ticks();
  }

  // Plays recorded input: lines "<ms> <command>" with times from now. A
  // "dump NAME" writes the screen to NAME in the test's folder; a "move X Y"
  // is played as the motion from where the pointer is then, as the mouse
  // device reports it.
  void play(const std::string& events) {
    const uint32_t now = host_ticks() - g_window_made;
    int x = 0, y = 0;
    mouse_get_position(&x, &y);
    std::istringstream in(events);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      uint32_t ms = 0;
      std::string command, rest;
      if (!(words >> ms >> command)) continue;
      std::getline(words, rest);
      if (command == "dump") rest = " " + (dir_.path() / rest.substr(1)).string();
      if (command == "move") {
        int to_x = 0, to_y = 0;
        std::istringstream(rest) >> to_x >> to_y;
        command = "motion";
        rest = " " + std::to_string(to_x - x) + " " + std::to_string(to_y - y);
        x = to_x;
        y = to_y;
      }
      out << (now + ms) << " " << command << rest << "\n";
    }
    const std::filesystem::path file = dir_.path() / "events.txt";
    std::ofstream(file) << out.str();
    ASSERT_TRUE(host_event_script_load(file.string().c_str()));
    g_watch_start = host_ticks();
  }

  // Compares a dump with the reviewed picture `name` of
  // tests/int/dialog/golden (see support/screen.h), its PNGs in the build
  // folder. The pictures hold the palette and pixels, not the dump's header.
  void expect_dump(const std::string& name) {
    const std::string dump = testsupport::read_file(dir_.path() / name);
    ASSERT_GT(dump.size(), testsupport::kDumpHeader) << "no dump " << name;
    testsupport::expect_picture(std::filesystem::path(VL_SOURCE_DIR) / "tests/int/dialog/golden",
                                name, std::string_view(dump).substr(testsupport::kDumpHeader),
                                testsupport::Picture::kPaletteAndPixels, testsupport::Compare::kAll,
                                old_cwd_);
  }
};

}  // namespace dialogtest
