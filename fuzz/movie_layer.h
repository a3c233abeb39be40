// What the movie layer's fuzz targets share: a window system under the
// dummy video driver in the scratch folder, with the sample's font, colour
// table and small movie ("m.mve"), the movie layer started, and a whole
// play of the movie in a screen-sized window.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/db.h"
#include "int/window.h"
#include "int/wintext.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "scratch.h"
#include "sound/movie.h"

namespace movielayerfuzz {

inline bool set_up() {
  namespace fs = std::filesystem;
  const fs::path dir = fuzzscratch::folder();
  const fs::path sample = VL_SAMPLE_DIR;
  std::error_code ec;
  for (const char* name : {"font0.fon", "color.pal"}) {
    fs::copy_file(sample / name, dir / name, ec);
    if (ec) return false;
  }
  fs::copy_file(sample / "seeds" / "movie_layer.mve", dir / "m.mve", ec);
  if (ec) return false;
  fs::current_path(dir, ec);
  if (ec) return false;
  program_active = 1;
  static const std::string title = "vl-fuzz-movie-" + std::to_string(getpid());
  win_set_title(title.c_str());
  windowInit(kWindowMode640x480, 0);
  if (db_init(dir.c_str(), nullptr, nullptr, 0) != 0) return false;
  windowSetFont(0);
  initMovie(1);
  return true;
}

// Plays m.mve to its end with the layer's flags: 0, or -1 when it did not
// start or did not end.
inline int play(int flags) {
  static const int window = win_add(0, 0, 640, 480, 0, 0);
  if (window == -1) return -1;
  movieSetFlags(flags);
  if (moviePlay(window, "m.mve") != 0) return -1;
  for (int i = 0; i < 100 && moviePlaying(); ++i) movieUpdate();
  if (moviePlaying()) {
    movieStop();
    movieUpdate();
    return -1;
  }
  return 0;
}

}  // namespace movielayerfuzz
