// The cost of a get_input call that finds no input: the repeat scan, the
// host's event pump, the background list, the mouse poll and the walk over
// the windows' buttons. Measured with a typical screen (a full-screen
// window, two dialogs with buttons, the cursor, five background processes),
// with nothing but the screen window, and against the host's event pump
// alone.
#include "platform/input.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/headless.h"
#include "platform/button.h"
#include "platform/host/host.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"

namespace {

namespace fs = std::filesystem;

int bk_counter;
void bk_a() { bk_counter++; }
void bk_b() { bk_counter++; }
void bk_c() { bk_counter++; }
void bk_d() { bk_counter++; }
void bk_e() { bk_counter++; }

struct System {
  fs::path dir;
  bool up = false;

  System() {
    dir = bench_headless_folder("input");
    if (dir.empty()) return;
    up = win_init(init_mode_640_480, svga_exit, 0) == 0;
    // As the program entry does before the game starts.
    host_set_activate_handler(winmain_on_activate);
    program_active = 1;
  }
  ~System() {
    if (up) win_exit();
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
  }
};

System& system_up() {
  static System s;
  return s;
}

void typical_screen() {
  static bool made = false;
  if (made) return;
  made = true;
  const int full = win_add(0, 0, 640, 480, 0, 0);
  win_draw(full);
  for (int d = 0; d < 2; d++) {
    const int id = win_add(100 + d * 200, 100 + d * 50, 180, 120, 256, 0);
    for (int b = 0; b < 4; b++) {
      win_register_text_button(id, 10, 10 + b * 25, -1, -1, -1, 500 + b, "Button", 0);
    }
    win_draw(id);
  }
  mouse_show();
  add_bk_process(bk_a);
  add_bk_process(bk_b);
  add_bk_process(bk_c);
  add_bk_process(bk_d);
  add_bk_process(bk_e);
}

void BM_GetInputIdleTypical(benchmark::State& state) {
  if (!system_up().up) {
    state.SkipWithError("window system did not start");
    return;
  }
  typical_screen();
  for (auto _ : state) benchmark::DoNotOptimize(get_input());
}
BENCHMARK(BM_GetInputIdleTypical);

void BM_ProcessInputIdleTypical(benchmark::State& state) {
  if (!system_up().up) {
    state.SkipWithError("window system did not start");
    return;
  }
  typical_screen();
  for (auto _ : state) process_input();
}
BENCHMARK(BM_ProcessInputIdleTypical);

void BM_HostPumpOnly(benchmark::State& state) {
  if (!system_up().up) {
    state.SkipWithError("window system did not start");
    return;
  }
  for (auto _ : state) host_pump_events();
}
BENCHMARK(BM_HostPumpOnly);

}  // namespace
