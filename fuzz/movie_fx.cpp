// Fuzz target: a movie's effects file (m.cfg beside m.mve), read by
// moviefx_start and applied frame by frame while the movie plays. Every
// installed fade lies in the list as read, and every shown palette keeps
// its components in 0..63.
#include <cstdint>
#include <cstdlib>

#include "movie_layer.h"
#include "scratch.h"
#include "sound/moviefx.h"
#include "world/palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = movielayerfuzz::set_up() && moviefx_init() == 0;
  if (!ready) return 0;
  if (!fuzzscratch::put("m.cfg", data, size)) return 0;
  const int r = moviefx_start("m.mve");
  if ((r == 0) != (moviefx_count() > 0)) std::abort();
  for (int i = 0; i < moviefx_count(); ++i) {
    const MovieFade* f = moviefx_at(i);
    if (f->type != kMovieFadeIn && f->type != kMovieFadeOut) std::abort();
    if (f->red > 63 || f->green > 63 || f->blue > 63) std::abort();
  }
  if (movielayerfuzz::play(kMovieSetCentred) != 0) std::abort();
  const uint8_t* shown = palette_current();
  for (int i = 0; i < 768; ++i) {
    if (shown[i] > 63) std::abort();
  }
  moviefx_stop();
  return 0;
}
