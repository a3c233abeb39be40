// One frame of the conversation's talking head (the room background into
// the 388 x 200 head area, the head frame, the two highlights and the eight
// frame pieces drawn back) against a plain memcpy of the head area in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/headless.h"
#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"
#include "world/art.h"

namespace {

constexpr int kAreaWidth = 388;
constexpr int kAreaHeight = 200;

// Also marks that the setup is done: start() sets it last and returns at once when it is not null.
Art* fidget = nullptr;

// Runs the setup once, however often the benchmark is called. A failed step aborts the program, so
// no head frame is timed on a half-built screen.
void start() {
  if (fidget != nullptr) return;
  const std::filesystem::path dir = bench_headless_folder("gdialog_head");
  if (dir.empty() || !sample::write_one(dir, "art")) {
    std::abort();
  }
  if (win_init(init_mode_640_480, svga_exit, 0) != 0) std::abort();
  program_active = 1;
  config_init(&game_config);
  config_set_string(&game_config, "system", "language", "english");
  if (db_init(".", nullptr, nullptr, 0) != 0 || art_init() != 0) std::abort();
  gdialog::State& s = gdialog::state();
  s.background_window = win_add(0, 0, 640, 480, 0, 0);
  s.panel_window = win_add(0, 290, 640, 190, 0, 0);
  uint8_t* back = win_get_buf(s.background_window);
  // A repeating pattern of the values 1 to 200, never 0: pixel 199 gets 200 and pixel 200 gets 1
  // again. It must be in place before the frame pieces are saved from this buffer below.
  for (int i = 0; i < 640 * 480; ++i) back[i] = uint8_t(1 + i % 200);
  gdialogSetBackground(1);
  gdialog_set_head_area(back);
  gdialog_save_frame_pieces(back);
  gdialog_build_lighting();
  CacheEntry* handle = nullptr;
  // The handle is dropped and the art stays locked, so the pointer remains valid for every later
  // run.
  fidget = art_lock(art_id(kArtHeads, 0, kHeadMoodNeutral, 1, 0), &handle);
  if (fidget == nullptr) std::abort();
}

void BM_HeadFrame(benchmark::State& state) {
  start();
  int frame = 0;
  for (auto _ : state) {
    gdialogDrawHead(fidget, frame);
    // Steps through the frames and wraps after the last, so the time is an average over the whole
    // animation.
    frame = (frame + 1) % art_frame_count(fidget);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HeadFrame);

void BM_MemcpyHeadArea(benchmark::State& state) {
  std::vector<uint8_t> src(640 * 480, 7);
  std::vector<uint8_t> dst(640 * 480);
  for (auto _ : state) {
    for (int y = 0; y < kAreaHeight; ++y) {
      // The area starts at row 14, column 126 of a 640-byte-wide screen, the first byte at 14 *
      // 640 + 126 = 9086. Rows are copied one by one because only 388 bytes of each belong to it.
      std::memcpy(dst.data() + (14 + y) * 640 + 126, src.data() + (14 + y) * 640 + 126, kAreaWidth);
    }
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kAreaWidth) * kAreaHeight);
}
BENCHMARK(BM_MemcpyHeadArea);

}  // namespace
