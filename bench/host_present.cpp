// The host's present of a full 640 x 480 8-bit frame: palette lookup into
// the streaming texture and the renderer's copy, on the headless driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"

namespace {

bool ready() {
  static bool ok = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    host_set_windowed(true);
    if (!host_video_init() || !host_window_create("bench") || !host_screen_set_mode(640, 480, 8)) {
      return false;
    }
    HostSurface s;
    if (!host_screen_lock(&s)) return false;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) s.pixels[y * s.pitch + x] = uint8_t(x ^ y);
    }
    host_screen_unlock();
    return true;
  }();
  return ok;
}

void BM_PresentFullFrame(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no headless screen");
    return;
  }
  for (auto _ : state) host_present_force();
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_PresentFullFrame);

// Only the frame's conversion share: a lock, a full-surface write, an unlock
// that presents at most once a refresh, as the screen blits do.
void BM_LockWriteUnlock(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no headless screen");
    return;
  }
  uint8_t value = 0;
  for (auto _ : state) {
    HostSurface s;
    host_screen_lock(&s);
    std::memset(s.pixels, value++, size_t(s.pitch) * s.height);
    host_screen_unlock();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_LockWriteUnlock);

}  // namespace
