// The map view of the sample temple: a full redraw of the 640 x 380 view
// (floors, objects, roofs and overlays) against a memcpy of the same
// buffer in the same run, and a one-hex scroll (the kept part moved, one
// strip drawn).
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
#include "platform/color.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sample_folder.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_draw.h"
#include "world/proto.h"
#include "world/tile.h"
#include "world/tile_draw.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 380;

// The map view as the game sets it up: its window (hidden, so that nothing is copied to the
// screen), the grid and the objects over the window's buffer.
struct View {
  View() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("VL_WINDOWED", "1", 0);
    const fs::path root = bench_sample_folder(
        "map", {"art", "protos", "maps", "palette", "fonts", "messages", "rules_texts"});
    fs::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "master_patches", "data");
    config_set_string(&game_config, "system", "language", "english");
    db_init(".", nullptr, nullptr, 0);
    win_set_title(("vl-bench-map-" + std::to_string(getpid())).c_str());
    if (win_init(init_mode_640_480, svga_exit, 0) != 0) std::abort();
    color_load_table("color.pal");
    // The interface bar's part may fail on the sample's data: the view stands before it.
    iso_init();
    if (tile_view_buffer() == nullptr || tile_view_pitch() != kWidth) std::abort();
    stat_init();
    perk_init();
    proto_init();
    map_make_folders();
    map_load("vltemple.map");
  }
};

View& view() {
  static View v;
  return v;
}

}  // namespace

static void BM_MapViewFullRedraw(benchmark::State& state) {
  view();
  Rect all = tile_view_rect();
  for (auto _ : state) {
    map_redraw_game(&all);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MapViewFullRedraw);

static void BM_MemcpyMapView(benchmark::State& state) {
  view();
  const uint8_t* src = tile_view_buffer();
  std::vector<uint8_t> dst(size_t(kWidth) * kHeight);
  for (auto _ : state) {
    std::memcpy(dst.data(), src, dst.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyMapView);

static void BM_MapScrollOneHex(benchmark::State& state) {
  view();
  // The map on screen as the game shows it: drawn whole more than once.
  Rect all = tile_view_rect();
  for (int i = 0; i < 3; ++i) map_redraw_game(&all);
  int dx = 1;
  for (auto _ : state) {
    map_scroll_step(dx, 0);
    dx = -dx;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MapScrollOneHex);

// The passes of a full redraw one by one.
static void BM_MapViewPass(benchmark::State& state) {
  view();
  Rect all = tile_view_rect();
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        tile_draw_floors(&all, map_elevation);
        break;
      case 1:
        obj_render_objects(&all, map_elevation);
        break;
      case 2:
        tile_draw_roofs(&all, map_elevation);
        break;
      default:
        obj_render_overlays(&all, map_elevation);
        break;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MapViewPass)->ArgName("floors_objects_roofs_overlays")->DenseRange(0, 3);

// The parts of a one-hex scroll across, over the view scrolled by one hex:
// the move of the whole view by one cell as one memmove, the move with the
// strip's floors copied from the kept floors (as the scroll does), and the
// objects and roofs of the strip.
static void BM_MapScrollPart(benchmark::State& state) {
  view();
  Rect all = tile_view_rect();
  for (int i = 0; i < 3; ++i) map_redraw_game(&all);
  map_scroll_step(1, 0);
  const int step = 32;
  Rect strip{kWidth - step, 0, kWidth - 1, kHeight - 1};
  for (auto _ : state) {
    switch (state.range(0)) {
      case 0:
        std::memmove(tile_view_buffer(), tile_view_buffer() + step,
                     size_t(kWidth) * kHeight - step);
        break;
      case 1:
        benchmark::DoNotOptimize(tile_scroll_with_floors(step, map_elevation));
        break;
      case 2:
        obj_render_objects(&strip, map_elevation);
        break;
      default:
        tile_draw_roofs(&strip, map_elevation);
        break;
    }
    benchmark::ClobberMemory();
  }
  map_scroll_step(-1, 0);
  for (int i = 0; i < 3; ++i) map_redraw_game(&all);
}
BENCHMARK(BM_MapScrollPart)->ArgName("move_floors_objects_roofs")->DenseRange(0, 3);
