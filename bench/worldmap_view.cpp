// The world-map screen over the sample world: a full redraw of the view
// (tiles, circles, fog, markers and the panel, shown) against a memcpy of
// the whole screen in the same run.
#include "screens/worldmap/worldmap_view.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "game/game_input.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "sample_folder.h"
#include "screens/worldmap/worldmap.h"
#include "world/art.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The screen as the game opens it, with the fog lifted over half the world.
struct Screen {
  Screen() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VL_WINDOWED", "1", 0);
    const fs::path root = bench_sample_folder(
        "worldmap",
        {"art", "palette", "fonts", "aaf_fonts", "world_tables", "world_texts", "game_data"});
    fs::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "language", "english");
    db_init(".", nullptr, nullptr, 0);
    win_set_title(("vl-bench-worldmap-" + std::to_string(getpid())).c_str());
    if (win_init(init_mode_640_480, svga_exit, 0) != 0) std::abort();
    color_load_table("color.pal");
    if (art_init() != 0 || fontmgr_init() != 0) std::abort();
    text_add_manager(&aaf_font_manager);
    game_load_info();
    if (wmWorldMap_init() != 0) std::abort();
    for (int y = 0; y < 600; y += 50) {
      for (int x = 0; x < 525; x += 50) wmRevealArea(x, y, 0);
    }
    if (wmInterfaceInit() != 0) std::abort();
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

}  // namespace

static void BM_WorldMapViewFullRedraw(benchmark::State& state) {
  screen();
  for (auto _ : state) {
    if (wmRefreshView() != 0) state.SkipWithError("the view failed");
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_WorldMapViewFullRedraw);

static void BM_MemcpyScreen(benchmark::State& state) {
  screen();
  const uint8_t* src = win_get_buf(wm_view_window());
  std::vector<uint8_t> dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::memcpy(dst.data(), src, dst.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyScreen);
