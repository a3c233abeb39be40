// One step of a playing movie through the movie layer (movieUpdate): a
// 320 x 240 movie of mixed blocks (a moving square of noise over bands)
// decoded and shown centred on the screen, and the same into a window's
// buffer. The goal: a step under a tenth of a 15 fps frame period (6.7 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/headless.h"
#include "files/db.h"
#include "int/window.h"
#include "int/wintext.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "sound/movie.h"
#include "tools/sample/mve.h"

namespace {

constexpr int kBlocksW = 40, kBlocksH = 30;
constexpr int kFrames = 30;

int start() {
  static int window = -1;
  if (window != -1) return window;
  const std::filesystem::path dir = bench_headless_folder("movie");
  if (dir.empty()) std::abort();
  program_active = 1;
  windowInit(kWindowMode640x480, 0);
  if (db_init(dir.c_str(), nullptr, nullptr, 0) != 0) std::abort();
  // No timer: the steps do not wait for their frames' times.
  sample::mve::Writer w({kBlocksW, kBlocksH});
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 256; ++i) rgb.insert(rgb.end(), {uint8_t(i % 64), uint8_t(i / 4), 32});
  w.palette(0, rgb);
  const int W = kBlocksW * 8, H = kBlocksH * 8;
  uint32_t seed = 1;
  for (int f = 0; f < kFrames; ++f) {
    sample::mve::Picture p{W, H, std::vector<uint16_t>(size_t(W) * size_t(H))};
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const bool square = x >= 40 + f * 6 && x < 120 + f * 6 && y >= 60 && y < 140;
        p.pixels[size_t(y) * size_t(W) + size_t(x)] =
            uint16_t(square ? seed >> 24 : (y + f) / 8 % 16 + (x / 64) * 16);
      }
    }
    w.frame(p, 0, f == 0 ? 256 : 0);
  }
  const std::vector<uint8_t> bytes = w.finish();
  if (bytes.empty() || !sample::write_file(dir / "bench.mve", bytes)) std::abort();
  initMovie(1);
  window = win_add(0, 0, 640, 480, 0, 0);
  win_show(window);
  return window;
}

void step(benchmark::State& state, int flags) {
  const int window = start();
  for (auto _ : state) {
    if (!moviePlaying()) {
      state.PauseTiming();
      movieSetFlags(flags);
      if (moviePlay(window, "bench.mve") != 0) std::abort();
      state.ResumeTiming();
    }
    movieUpdate();
  }
  movieStop();
  movieUpdate();
}

void BM_MovieUpdateDirect(benchmark::State& state) { step(state, kMovieSetCentred); }
void BM_MovieUpdateBuffered(benchmark::State& state) { step(state, 0); }

}  // namespace

BENCHMARK(BM_MovieUpdateDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovieUpdateBuffered)->Unit(benchmark::kMicrosecond);
