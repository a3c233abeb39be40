// The interface bar over the headless window system, for tests of code that
// asks the bar (the active hand and its attack, the saved bar block) without
// a whole program: the window system when none runs, then the bar from the
// interface art and texts the current data folder holds.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/host.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "tools/sample/sample.h"
#include "ui/intface.h"

namespace testsupport {

class HeadlessBar {
 public:
  HeadlessBar() = default;
  HeadlessBar(const HeadlessBar&) = delete;
  HeadlessBar& operator=(const HeadlessBar&) = delete;
  ~HeadlessBar() { stop(); }

  // True when the bar stands.
  bool start() {
    if (win_active() == 0) {
      title_ = "vl-bartest-" + std::to_string(getpid());
      win_set_title(title_.c_str());
      // The window system's fonts and colour table in the current folder.
      const std::filesystem::path here = std::filesystem::current_path();
      if (!sample::write_one(here, "fonts") || !sample::write_one(here, "palette")) return false;
      if (win_init(init_mode_640_480, svga_exit, 0) != 0) return false;
      own_windows_ = true;
      program_active = 1;
    }
    return intface_init() == 0;
  }

  void stop() {
    intface_exit();
    if (own_windows_) {
      win_exit();
      host_shutdown();
      own_windows_ = false;
    }
  }

 private:
  std::string title_;
  bool own_windows_ = false;
};

}  // namespace testsupport
