// Fuzz target: a movie's subtitle file, read and drawn under the picture
// while the movie plays, buffered and straight on the screen. Every movie
// starts and ends.
#include <cstdint>
#include <cstdlib>

#include "movie_layer.h"
#include "scratch.h"
#include "sound/movie.h"

namespace {

const char* subtitle_path(const char*) { return "m.sve"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = movielayerfuzz::set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("m.sve", data, size)) return 0;
  movieSetSubtitleFunc(subtitle_path);
  if (movielayerfuzz::play(kMovieSetSubtitles) != 0) std::abort();
  if (movielayerfuzz::play(kMovieSetSubtitles | kMovieSetCentred) != 0) std::abort();
  return 0;
}
