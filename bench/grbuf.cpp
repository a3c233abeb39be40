// Rectangle copies of a whole 640 x 480 screen: buf_to_buf and
// trans_buf_to_buf (with and without the wide loops) against memcpy of the
// same bytes; and trans_buf_to_buf of a sprite sheet (every frame of the
// sample critter's walk, one row of frames a direction) at each vector
// level against memcpy of the sheet.
#include "platform/grbuf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/svga.h"
#include "tools/sample/art.h"

namespace {

// Each benchmark sets up its buffers outside the timed loop, repeats one copy inside it, and
// reports bytes per second, so the rows compare directly. The full-screen benchmarks build a fresh
// Screens each, while the two sheet benchmarks share one Sheet and write into the same backdrop.
// Those that set the process-wide mmx_enabled put the old value back after the loop, so a row
// doesn't depend on which ran before it.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The generator has a fixed seed, so every run copies the same pixels. Index i is 0 when (i / 7) %
// 4 is 0: indexes 0 to 6 are transparent, 7 to 27 opaque, 28 to 34 transparent again. Opaque
// values are 1 + rng() % 255, which is 1 to 255 and so never the transparent 0.
struct Screens {
  std::vector<uint8_t> src;
  std::vector<uint8_t> dst;
  Screens() : src(kWidth * kHeight), dst(kWidth * kHeight) {
    std::mt19937 rng(1);
    // A quarter of the pixels transparent, in runs, as in sprites.
    for (size_t i = 0; i < src.size(); i++)
      src[i] = (i / 7) % 4 == 0 ? 0 : uint8_t(1 + rng() % 255);
  }
};

void BM_memcpy(benchmark::State& state) {
  Screens s;
  for (auto _ : state) {
    std::memcpy(s.dst.data(), s.src.data(), s.src.size());
    // These two calls make the compiler treat the copied bytes as used; without them it could drop
    // the copy as dead work.
    benchmark::DoNotOptimize(s.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// The same bytes as 480 copies of one 640-byte row each.
void BM_memcpy_rows(benchmark::State& state) {
  Screens s;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; y++) {
      std::memcpy(s.dst.data() + y * kWidth, s.src.data() + y * kWidth, kWidth);
    }
    benchmark::DoNotOptimize(s.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_buf_to_buf(benchmark::State& state) {
  Screens s;
  const int saved = mmx_enabled;
  // 1 or 0, from the Arg calls at the registration; it must be set before the timed loop and
  // restored after it.
  mmx_enabled = int(state.range(0));
  for (auto _ : state) {
    buf_to_buf(s.src.data(), kWidth, kHeight, kWidth, s.dst.data(), kWidth);
    benchmark::DoNotOptimize(s.dst.data());
    benchmark::ClobberMemory();
  }
  mmx_enabled = saved;
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_trans_buf_to_buf(benchmark::State& state) {
  Screens s;
  const int saved = mmx_enabled;
  mmx_enabled = int(state.range(0));
  for (auto _ : state) {
    trans_buf_to_buf(s.src.data(), kWidth, kHeight, kWidth, s.dst.data(), kWidth);
    benchmark::DoNotOptimize(s.dst.data());
    benchmark::ClobberMemory();
  }
  mmx_enabled = saved;
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Lays the frames out in a grid of equal cells, each as wide as the widest frame and as tall as
// the tallest. Smaller frames sit at the top left of their cell, and the rest stays 0, which is
// transparent.
struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> backdrop;
  Sheet() {
    const sample::FrmImage walk =
        sample::sample_art_image("critters", std::string(sample::kSampleCritter) + "ab.frm");
    int cell_w = 0, cell_h = 0;
    size_t columns = 0;
    for (const auto& direction : walk.directions) {
      columns = std::max(columns, direction.size());
      for (const sample::FrmFrame& f : direction) {
        cell_w = std::max(cell_w, f.width);
        cell_h = std::max(cell_h, f.height);
      }
    }
    width = cell_w * int(columns);
    height = cell_h * int(walk.directions.size());
    pixels.assign(size_t(width) * height, 0);
    for (size_t d = 0; d < walk.directions.size(); d++) {
      for (size_t i = 0; i < walk.directions[d].size(); i++) {
        const sample::FrmFrame& f = walk.directions[d][i];
        for (int y = 0; y < f.height; y++) {
          // With 40 x 60 cells and a sheet 400 wide, row 0 of frame 2 in direction 1 starts at (1
          // * 60 + 0) * 400 + 2 * 40 = 24080.
          std::memcpy(&pixels[(d * cell_h + y) * width + i * cell_w],
                      &f.pixels[size_t(y) * f.width], size_t(f.width));
        }
      }
    }
    backdrop.assign(pixels.size(), 7);
  }
};

// Built on the first call, which comes before the timed loops, so loading the art is never
// measured.
Sheet& sheet() {
  static Sheet s;
  return s;
}

void BM_memcpy_sheet(benchmark::State& state) {
  Sheet& s = sheet();
  // After SkipWithError the loop makes no passes, so an empty sheet needs no early return here.
  if (s.pixels.empty()) state.SkipWithError("no sample walk");
  for (auto _ : state) {
    std::memcpy(s.backdrop.data(), s.pixels.data(), s.pixels.size());
    benchmark::DoNotOptimize(s.backdrop.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.pixels.size()));
  state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height));
}

void BM_trans_buf_to_buf_sheet(benchmark::State& state) {
  Sheet& s = sheet();
  if (s.pixels.empty()) state.SkipWithError("no sample walk");
  const int saved = mmx_enabled;
  mmx_enabled = 1;
  // The returned level, not the requested one, names the row in the label below.
  const int level = grbuf_set_vector_level(int(state.range(0)));
  for (auto _ : state) {
    trans_buf_to_buf(s.pixels.data(), s.width, s.height, s.width, s.backdrop.data(), s.width);
    benchmark::DoNotOptimize(s.backdrop.data());
    benchmark::ClobberMemory();
  }
  // This goes back to the best level rather than to the one set before the benchmark.
  grbuf_set_vector_level(grbuf_best_vector_level());
  mmx_enabled = saved;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.pixels.size()));
  state.SetLabel(grbuf_vector_level_name(level));
}

}  // namespace

BENCHMARK(BM_memcpy_sheet);
// DenseRange includes both ends and steps by 1, giving a row for each integer level between them.
BENCHMARK(BM_trans_buf_to_buf_sheet)->DenseRange(kVectorPlain, kVectorAvx512);
BENCHMARK(BM_memcpy);
BENCHMARK(BM_memcpy_rows);
BENCHMARK(BM_buf_to_buf)->Arg(1)->Arg(0);
BENCHMARK(BM_trans_buf_to_buf)->Arg(1)->Arg(0);
