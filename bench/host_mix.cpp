// The host's mixer: eight looping sounds of the kinds the game plays (music
// in 16-bit stereo, speech and effects in 16-bit and 8-bit mono, one at
// another rate, some attenuated and panned) mixed a second at a time, on the
// virtual clock's output (no device thread). The goal is under 1 % of the
// second they play.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "platform/host/host.h"

namespace {

bool ready() {
  static bool ok = [] {
    host_set_clock_virtual(true);
    if (!host_audio_init()) return false;
    struct Sound {
      HostSoundFormat format;
      int32_t attenuation;
      int32_t pan;
    };
    const Sound sounds[] = {
        {{kHostMixRate, 2, 16}, 0, 0},    {{kHostMixRate, 2, 16}, -600, 0},
        {{kHostMixRate, 1, 16}, 0, 0},    {{kHostMixRate, 1, 16}, -1000, 3000},
        {{kHostMixRate, 1, 8}, 0, -2000}, {{kHostMixRate, 1, 8}, -300, 0},
        {{11025, 1, 8}, -1500, 500},      {{44100, 2, 16}, -2000, 0},
    };
    uint32_t seed = 1;
    for (const Sound& s : sounds) {
      // Two seconds of noise each.
      uint32_t bytes = uint32_t(s.format.rate * s.format.channels * s.format.bits / 8 * 2);
      int id = host_sound_create(s.format, bytes);
      void* first = nullptr;
      uint32_t n = 0;
      if (id == 0 || !host_sound_lock(id, 0, bytes, &first, &n, nullptr, nullptr)) return false;
      auto* p = static_cast<uint8_t*>(first);
      for (uint32_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        p[i] = uint8_t(seed >> 16);
      }
      if (!host_sound_unlock(id, first, n, nullptr, 0) ||
          !host_sound_set_attenuation(id, s.attenuation) || !host_sound_set_pan(id, s.pan) ||
          !host_sound_play(id, true)) {
        return false;
      }
    }
    return true;
  }();
  return ok;
}

void BM_MixEightSoundsOneSecond(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no sound output");
    return;
  }
  std::vector<int16_t> out(size_t(kHostMixRate) * kHostMixChannels);
  for (auto _ : state) {
    host_audio_step(out.data(), kHostMixRate);
    benchmark::DoNotOptimize(out.data());
  }
  // Playing time per mixed second: the counter reads as the share of it.
  state.counters["share_of_playing_time"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(state.iterations()) * kHostMixRate);
}
BENCHMARK(BM_MixEightSoundsOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
