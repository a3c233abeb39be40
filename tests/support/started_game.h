// The game started in-process as the program entry starts it, in a copy of
// the sample folder, for a suite of tests that share it: `start` in the
// suite's set-up, `stop` in its tear-down.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/main.h"
#include "platform/winmain.h"
#include "support/support.h"

namespace testsupport {

class StartedGame {
 public:
  // Copies the sample folder, works in the copy and starts the game; false
  // when start-up failed.
  bool start() {
    dir_ = std::make_unique<TempDir>();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::copy(VL_SAMPLE_DIR, dir_->path(), std::filesystem::copy_options::recursive);
    std::filesystem::current_path(dir_->path());
    setenv("XDG_RUNTIME_DIR", dir_->str().c_str(), 1);
    setenv("VL_WINDOWED", "1", 1);
    program_ = (dir_->path() / "vorlane2").string();
    char* argv[] = {program_.data()};
    // As the program entry does: the input pump waits while the program is
    // not the active one.
    program_active = 1;
    ok_ = main_init(1, argv) == 1;
    return ok_;
  }
  // Ends the game when it started and leaves the copy, which goes.
  void stop() {
    if (ok_) game_exit();
    ok_ = false;
    std::filesystem::current_path(old_dir_);
    dir_.reset();
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& dir() const { return dir_->path(); }

 private:
  std::unique_ptr<TempDir> dir_;
  std::filesystem::path old_dir_;
  std::string program_;
  bool ok_ = false;
};

}  // namespace testsupport
