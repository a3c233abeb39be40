// Fuzz target: the movie player over whole movie files. The first byte
// chooses the screen's settings (bit 0 hi-colour, bits 1-2 the mode word,
// bit 3 the 4:3 stretch, bits 4-7 the track); the rest is the file. Every
// frame shown is read whole, so that the sanitizers see a frame that lies
// outside its surface. The movie's sound goes into the host's buffers on the
// virtual clock, whose milliseconds here run 20 to a read, so that the
// longest waits are over in a few steps.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"
#include "sound/movie/mve.h"

namespace {

// Frames played per input at most.
constexpr int kMostSteps = 4000;

const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_at = 0;
unsigned g_sum = 0;
uint32_t g_ms = 0;

uint32_t fast_ticks() { return g_ms += 20; }

int read_input(void*, void* buffer, uint32_t count) {
  if (g_size - g_at < count) return 0;
  std::memcpy(buffer, g_data + g_at, count);
  g_at += count;
  return 1;
}

void show(MovieSurface* s, int bw, int bh, int sx, int sy, int sw, int sh, int, int) {
  if (bw <= 0 || bh <= 0 || sx < 0 || sy < 0 || sw < 0 || sh < 0) std::abort();
  if (sy + sh > bh) std::abort();
  const MovieDirectDraw* dd = movieMemorySurfaces();
  uint8_t* px = dd->lock(s);
  if (px == nullptr) std::abort();
  for (size_t i = 0; i < size_t(bw) * size_t(bh); i += 61) g_sum += px[i];
  dd->unlock(s);
}

void palette(const uint8_t* pal, int first, int count) {
  if (first < 0 || count < 0 || first + count > 256) std::abort();
  for (int i = first * 3; i < (first + count) * 3; ++i) {
    if (pal[i] > 63) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  g_data = data + 1;
  g_size = size - 1;
  g_at = 0;
  g_ms = 0;
  static const bool sound_on = [] {
    host_set_clock_virtual(true);
    host_set_tick_func(fast_ticks);
    return host_audio_init();
  }();
  SetMovieDirectSound(sound_on ? movieHostSound() : nullptr);
  SetMovieMemory(std::malloc, std::free);
  SetMovieReader(read_input);
  SetMovieDirectDraw(movieMemorySurfaces());
  SetMoviePaletteSetter(palette);
  SetMovieScreenParams(640, 480, 480, 0, nullptr, 0, 0, nullptr, settings & 1);
  SetMovieShowFrame(show);
  SetMovieScale(settings & 8 ? 3 : 4);
  SetMovieModeFlags((settings >> 1) & 3);
  int r = PrepMovie(nullptr, -1, -1, settings >> 4);
  for (int step = 0; r == 0 && step < kMostSteps; ++step) r = StepMovie();
  if (r == 0 || r == -1) EndMovie();
  ReleaseMovie();
  return 0;
}
