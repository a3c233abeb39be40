// The per-frame update of the script windows with a full table (16 managed
// windows, each with 8 buttons and 8 polygon regions, and the update
// regions of one), the mouse resting over a region, against a plain memcpy
// of the 640x480 screen in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/headless.h"
#include "int/winbutton.h"
#include "int/window.h"
#include "int/winregion.h"
#include "int/wintext.h"
#include "int/winupdate.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "platform/winmain.h"

namespace {

constexpr int kButtons = 8;
constexpr int kRegions = 8;
int32_t watched[4] = {1, 2, 3, 4};

void start() {
  static bool started = false;
  if (started) return;
  bench_headless_folder("winupd");
  program_active = 1;
  windowInit(kWindowMode640x480, 0);
  windowSetFont(0);
  for (int w = 0; w < kManagedWindowMax; ++w) {
    const std::string name = "w" + std::to_string(w);
    if (windowCreate(name.c_str(), (w % 4) * 160, (w / 4) * 120, 160, 120, 5 + w, 0) != w)
      std::abort();
    windowSelect(name.c_str());
    for (int b = 0; b < kButtons; ++b)
      windowAddButton(("b" + std::to_string(b)).c_str(), 4 + (b % 4) * 38, 4 + (b / 4) * 20, 34, 16,
                      0);
    for (int r = 0; r < kRegions; ++r) {
      windowStartRegion(5);
      const int x = 4 + (r % 4) * 38, y = 50 + (r / 4) * 32;
      windowAddRegionPoint(x, y, 1);
      windowAddRegionPoint(x + 30, y, 1);
      windowAddRegionPoint(x + 30, y + 14, 1);
      windowAddRegionPoint(x + 15, y + 28, 1);
      windowAddRegionPoint(x, y + 14, 1);
      windowEndRegion();
      windowNameRegion(("r" + std::to_string(r)).c_str());
    }
  }
  const int last = windowGetHandle(kManagedWindowMax - 1);
  for (int i = 0; i < 4; ++i)
    win_register_update(last, 4, 90, nullptr, nullptr, &watched[i],
                        kUpdateInputInt | kUpdateOutputInt, 200);
  // Over region 5 of window 5.
  mouse_set_position(160 + 4 + 38 + 10, 120 + 82 + 10);
  mouse_show();
  started = true;
}

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> src(640 * 480, 7);
  std::vector<uint8_t> dst(640 * 480);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyScreen);

void BM_WindowUpdateFullTable(benchmark::State& state) {
  start();
  for (auto _ : state) {
    ++watched[0];
    benchmark::DoNotOptimize(windowUpdate());
  }
}
BENCHMARK(BM_WindowUpdateFullTable);

}  // namespace
