// Decoding a second of compressed sound (22050 mono samples) at zero and at
// four levels, against a memcpy of the same PCM in the same run. The sound
// plays for one second; the goal is to decode it in under 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sound/sounddecoder.h"
#include "tools/sample/acm.h"

namespace {

constexpr int kSamples = 22050;

struct Input {
  std::vector<uint8_t> bytes;
  size_t at = 0;
};
Input g_input;

int read_input(int, void* buffer, unsigned int bytes) {
  const size_t n = std::min(size_t(bytes), g_input.bytes.size() - g_input.at);
  if (n > 0) std::memcpy(buffer, g_input.bytes.data() + g_input.at, n);
  g_input.at += n;
  return int(n);
}

// A tone with some noise: blocks take several modes.
std::vector<int16_t> tone() {
  std::vector<int16_t> pcm(static_cast<size_t>(kSamples));
  uint32_t seed = 1;
  for (int i = 0; i < kSamples; i++) {
    seed = seed * 1664525u + 1013904223u;
    pcm[size_t(i)] = int16_t(std::lround(8000 * std::sin(i * 0.0627)) + int(seed >> 24) - 128);
  }
  return pcm;
}

sample::acm::Stream stream_at(int levels) {
  if (levels == 0) return sample::acm::from_pcm(tone(), 1, 22050, 256);
  // 16 columns of 86 rows: 16 blocks of 1376 values give 22016 samples.
  sample::acm::Stream st = sample::acm::patterned(levels, 86, 17, 3);
  st.total_samples = kSamples;
  return st;
}

void BM_Decode(benchmark::State& state) {
  g_input.bytes = sample::acm::encode(stream_at(int(state.range(0))));
  std::vector<int16_t> out(static_cast<size_t>(kSamples));
  for (auto _ : state) {
    g_input.at = 0;
    SoundDecoderStream* s = soundDecoderOpen(read_input, 0, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(soundDecoderRead(s, out.data(), kSamples * 2));
    soundDecoderClose(s);
  }
  state.counters["file_bytes"] = double(g_input.bytes.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * kSamples * 2);
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(4);

void BM_MemcpyPcm(benchmark::State& state) {
  const std::vector<int16_t> pcm = tone();
  std::vector<int16_t> out(pcm.size());
  for (auto _ : state) {
    std::memcpy(out.data(), pcm.data(), pcm.size() * 2);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSamples * 2);
}
BENCHMARK(BM_MemcpyPcm);

}  // namespace
