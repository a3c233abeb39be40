/*
 * Hands out zero-filled memory buffers as frame surfaces through a table of four functions. A
 * surface has one lock at a time: a second lock without an unlock between them gets null, so
 * callers must pair the two calls around their use of the pixels.
 */
#include "sound/movie/mvesurface.h"

#include <cstddef>
#include <new>
#include <vector>

struct MovieSurface {
  std::vector<uint8_t> pixels;
  bool locked = false;
};

namespace {

MovieSurface* create(int width, int height, int bytes_per_pixel) {
  if (width <= 0 || height <= 0 || bytes_per_pixel <= 0) return nullptr;
  const long bytes = long(width) * height * bytes_per_pixel;
  if (bytes > kMovieSurfaceMostBytes) return nullptr;
  MovieSurface* s = new (std::nothrow) MovieSurface;
  if (s == nullptr) return nullptr;
  s->pixels.assign(size_t(bytes), 0);
  return s;
}

uint8_t* lock(MovieSurface* s) {
  if (s == nullptr || s->locked) return nullptr;
  s->locked = true;
  return s->pixels.data();
}

void unlock(MovieSurface* s) {
  if (s != nullptr) s->locked = false;
}

void release(MovieSurface* s) { delete s; }

constexpr MovieDirectDraw kMemory = {create, lock, unlock, release};

}  // namespace

const MovieDirectDraw* movieMemorySurfaces() { return &kMemory; }
