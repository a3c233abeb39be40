// LZSS over a 10000-byte bitmap like the automap's: a few wall and door
// lines on an empty background; and a bitmap of one value (every match full
// length, the tree's replacing path), against zlib on the same data.
#include "world/graphlib.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <vector>

namespace {

constexpr int kSize = 10000;

std::vector<uint8_t> automap_like() {
  std::vector<uint8_t> b(kSize, 0);
  for (int y = 0; y < 100; y++) {
    for (int x = 0; x < 100; x++) {
      if (y % 23 == 5 || x % 31 == 7) b[size_t(y * 100 + x)] = uint8_t(x % 7 == 0 ? 3 : 1);
    }
  }
  return b;
}

void BM_Compress(benchmark::State& state, std::vector<uint8_t> data) {
  std::vector<uint8_t> out(data.size());
  int n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(n = graphlib_compress(data.data(), out.data(), kSize));
  state.counters["stream_bytes"] = n;
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_Decompress(benchmark::State& state, std::vector<uint8_t> data) {
  std::vector<uint8_t> stream(data.size());
  const int n = graphlib_compress(data.data(), stream.data(), kSize);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(graphlib_decompress(stream.data(), n, out.data(), kSize));
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_ZlibCompress(benchmark::State& state, std::vector<uint8_t> data) {
  std::vector<uint8_t> out(compressBound(kSize));
  uLongf n = 0;
  for (auto _ : state) {
    n = uLongf(out.size());
    benchmark::DoNotOptimize(compress(out.data(), &n, data.data(), kSize));
  }
  state.counters["stream_bytes"] = double(n);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Compress, automap, automap_like());
BENCHMARK_CAPTURE(BM_Compress, one_value, std::vector<uint8_t>(kSize, 'A'));
BENCHMARK_CAPTURE(BM_Decompress, automap, automap_like());
BENCHMARK_CAPTURE(BM_ZlibCompress, automap, automap_like());
