// Whole-screen refresh through the window manager with a typical stack (a
// full-screen window, two dialogs, the cursor) against a plain memcpy of the
// 640x480 screen in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless.h"
#include "platform/host/host.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"

namespace {

bool started = false;
bool buffered = false;

void start(bool offscreen) {
  if (started) return;
  bench_headless_folder("win");
  if (win_init(init_mode_640_480, svga_exit, offscreen ? kWinInitOffscreen : 0) != 0) std::abort();
  program_active = 1;
  const int screen = win_add(0, 0, 640, 480, 5, 0);
  const int d1 = win_add(100, 80, 320, 200, 7, 0);
  const int d2 = win_add(300, 220, 280, 180, 9, 0);
  for (int id : {screen, d1, d2}) {
    uint8_t* buf = win_get_buf(id);
    const int n = win_width(id) * win_height(id);
    for (int i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(1 + (i * 7 + id) % 200);
    win_draw(id);
  }
  win_border(d1);
  win_border(d2);
  mouse_set_position(350, 230);  // over both dialogs' corner area
  mouse_show();
  started = true;
  buffered = offscreen;
}

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> src(640 * 480, 7);
  std::vector<uint8_t> dst(640 * 480);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyScreen);

// The same bytes copied a row (640 bytes) at a time, as the blits do.
void BM_MemcpyRows(benchmark::State& state) {
  std::vector<uint8_t> src(640 * 480, 7);
  std::vector<uint8_t> dst(640 * 480);
  for (auto _ : state) {
    for (int y = 0; y < 480; ++y) std::memcpy(dst.data() + y * 640, src.data() + y * 640, 640);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_MemcpyRows);

// refresh_all of the whole screen onto the host's surface.
void BM_RefreshAllScreen(benchmark::State& state) {
  start(false);
  for (auto _ : state) {
    refresh_all(&scr_size, nullptr);
  }
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_RefreshAllScreen);

// The same composition into a target buffer: no screen locks.
void BM_RefreshAllTarget(benchmark::State& state) {
  start(false);
  std::vector<uint8_t> target(640 * 480);
  for (auto _ : state) {
    refresh_all(&scr_size, target.data());
    benchmark::DoNotOptimize(target.data());
  }
  // The composite must be the screen's picture (the cursor aside).
  std::vector<uint8_t> shown(640 * 480);
  mouse_hide();
  refresh_all(&scr_size, nullptr);
  host_screen_read(shown.data(), shown.size());
  mouse_show();
  if (shown != target) state.SkipWithError("target differs from the screen");
  state.SetBytesProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_RefreshAllTarget);

// One dialog redrawn (the common case of a screen updating its window).
void BM_DrawDialog(benchmark::State& state) {
  start(false);
  for (auto _ : state) win_draw(2);
  state.SetBytesProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_DrawDialog);

}  // namespace
