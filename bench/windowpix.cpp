// The 16.16 scaler on a 640 x 480 picture: enlarged from 320 x 240 (rows
// copied), reduced from 800 x 600, stretched from 512 x 384 and at equal
// size, against memcpy of the same 640 x 480 bytes.
#include "int/windowpix.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<uint8_t> picture(int width, int height) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  std::mt19937 rng(7);
  for (uint8_t& p : pixels) p = uint8_t(rng());
  return pixels;
}

void BM_memcpy(benchmark::State& state) {
  const std::vector<uint8_t> src = picture(kWidth, kHeight);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Source width and height in the two arguments; the destination is 640 x 480.
void BM_windowScaleBlit(benchmark::State& state) {
  const int sw = int(state.range(0));
  const int sh = int(state.range(1));
  const std::vector<uint8_t> src = picture(sw, sh);
  std::vector<uint8_t> dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    windowScaleBlit(dst.data(), kWidth, kHeight, kWidth, src.data(), sw, sh, sw);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

}  // namespace

BENCHMARK(BM_memcpy);
BENCHMARK(BM_windowScaleBlit)
    ->Args({320, 240})
    ->Args({512, 384})
    ->Args({800, 600})
    ->Args({640, 480});
