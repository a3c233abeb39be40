// Rectangle copies of a whole 640 x 480 screen: buf_to_buf and
// trans_buf_to_buf (with and without the wide loops) against memcpy of the
// same bytes.
#include "platform/grbuf.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/svga.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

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

}  // namespace

BENCHMARK(BM_memcpy);
BENCHMARK(BM_memcpy_rows);
BENCHMARK(BM_buf_to_buf)->Arg(1)->Arg(0);
BENCHMARK(BM_trans_buf_to_buf)->Arg(1)->Arg(0);
