// One step of the movie player as the movie layer takes it each frame: a
// 640 x 480 frame of a moving picture with 15 frames a second of delta-coded
// stereo sound, decoded, its sound queued and paced, and the frame copied to
// a screen. On the virtual clock, so that the waits for the frame's time cost
// only their bookkeeping. Goal: under a tenth of a frame period (6.7 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/host.h"
#include "sound/movie/mve.h"
#include "tools/sample/mve.h"

namespace {

constexpr int kWidthBlocks = 80, kHeightBlocks = 60;
constexpr int kW = kWidthBlocks * 8, kH = kHeightBlocks * 8;
constexpr int kFrames = 24;
constexpr int kFrameSamples = 1470;

uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

// A still backdrop of gradients and patterns, a band of colours that change
// every frame and a square of noise that moves.
sample::mve::Picture picture(int frame) {
  sample::mve::Picture p{kW, kH, std::vector<uint16_t>(size_t(kW) * kH)};
  const int sx = 40 + frame * 16, sy = 100 + frame * 4;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint16_t v = uint16_t(16 + x / 40 + (y / 60) * 16);
      if ((x / 8 + y / 8) % 5 == 0) v = uint16_t((x + y) % 2 ? 200 : 201);
      if (y >= 400 && y < 416) v = uint16_t(100 + (x / 32 + frame) % 8);
      if (x >= sx && x < sx + 64 && y >= sy && y < sy + 64) {
        v = uint16_t(mix(uint32_t(x - sx), uint32_t(y - sy + frame)) & 0xFF);
      }
      p.pixels[size_t(y) * kW + x] = v;
    }
  }
  return p;
}

std::vector<uint8_t> make_movie() {
  sample::mve::Options o;
  o.width_blocks = kWidthBlocks;
  o.height_blocks = kHeightBlocks;
  sample::mve::Writer w(o);
  w.timer(8333, 8);
  w.audio_setup({true, true, true, 22050}, 12 * kFrameSamples * 4);
  int coded = 0;
  auto audio = [&] {
    std::vector<int16_t> wave;
    for (int i = 0; i < 2 * kFrameSamples; ++i) {
      wave.push_back(int16_t((coded * kFrameSamples + i) * 37 % 8000 - 4000));
    }
    w.audio_delta(wave);
    ++coded;
  };
  for (int k = 0; k < 6; ++k) audio();
  for (int f = 0; f < kFrames; ++f) {
    audio();
    w.frame(picture(f));
  }
  return w.finish();
}

std::vector<uint8_t> g_movie;
size_t g_at = 0;
std::vector<uint8_t> g_screen(size_t(kW) * kH);

int read_movie(void*, void* buffer, uint32_t count) {
  if (g_movie.size() - g_at < count) return 0;
  std::memcpy(buffer, g_movie.data() + g_at, count);
  g_at += count;
  return 1;
}

void show(MovieSurface* s, int bw, int bh, int, int, int, int, int, int) {
  const MovieDirectDraw* dd = movieMemorySurfaces();
  const uint8_t* px = dd->lock(s);
  if (px != nullptr) std::memcpy(g_screen.data(), px, std::min(g_screen.size(), size_t(bw) * bh));
  dd->unlock(s);
}

bool start() {
  g_at = 0;
  return PrepMovie(nullptr, 0, 0, 0) == 0;
}

void BM_MovieStep(benchmark::State& state) {
  host_set_clock_virtual(true);
  if (!host_audio_init()) state.SkipWithError("no sound");
  g_movie = make_movie();
  if (g_movie.empty()) state.SkipWithError("the movie did not fit its chunks");
  SetMovieMemory(std::malloc, std::free);
  SetMovieReader(read_movie);
  SetMovieDirectDraw(movieMemorySurfaces());
  SetMovieScreenParams(640, 480, 480, 0, nullptr, 0, 0, nullptr, 0);
  SetMovieShowFrame(show);
  SetMovieDirectSound(movieHostSound());
  if (!start()) state.SkipWithError("the movie did not start");
  // Frames shown and dropped over the run: a step that drops its picture
  // does less than the layer's.
  int shown = 0, dropped = 0;
  auto count = [&] {
    int s = 0, d = 0;
    GetMovieFrameCounts(&s, &d);
    shown += s;
    dropped += d;
  };
  for (auto _ : state) {
    int r = StepMovie();
    if (r != 0) {
      state.PauseTiming();
      count();
      EndMovie();
      if (!start()) state.SkipWithError("the movie did not start again");
      state.ResumeTiming();
      r = StepMovie();
    }
    benchmark::DoNotOptimize(r);
  }
  count();
  state.counters["shown"] = shown;
  state.counters["dropped"] = dropped;
  ReleaseMovie();
  SetMovieDirectSound(nullptr);
  host_shutdown();
}
BENCHMARK(BM_MovieStep)->Unit(benchmark::kMicrosecond);

}  // namespace
