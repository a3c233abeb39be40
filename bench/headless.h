// The set-up the window benchmarks share: SDL's dummy drivers in a window,
// and a scratch folder of their own holding the sample fonts and palette,
// made the current folder, with the program's title named after it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/win.h"
#include "tools/sample/sample.h"

// The scratch folder, or an empty path when the sample files could not be
// written.
inline std::filesystem::path bench_headless_folder(const char* name) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VL_WINDOWED", "1", 0);
  const std::string title = std::string("vl-bench-") + name + "-" + std::to_string(getpid());
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / title;
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  if (!sample::write_one(dir, "fonts") || !sample::write_one(dir, "palette")) return {};
  win_set_title(title.c_str());
  return dir;
}
