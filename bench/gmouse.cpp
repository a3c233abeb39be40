// The map mouse's hover handler on the sample temple, one call a frame as
// the map view runs it: the pointer still (nothing to place, no rest action
// due) and moving a hex each frame (the cursor objects placed, the moved
// rectangles redrawn, the rest undone), against a memcpy of the 640 x 380
// view in the same run.
#include "ui/gmouse.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "platform/color.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sample_folder.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 380;

struct View {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kWidth * kHeight);
  View() {
    const fs::path root = bench_sample_folder(
        "gmouse", {"art", "protos", "maps", "palette", "messages", "rules_texts"});
    fs::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "master_patches", "data");
    config_set_string(&game_config, "system", "language", "english");
    db_init(".", nullptr, nullptr, 0);
    color_load_table("color.pal");
    art_init();
    int32_t* squares[3] = {map_squares(0), map_squares(1), map_squares(2)};
    tile_init(squares, 100, 100, 200, 200, buffer.data(), kWidth, kHeight, kWidth, nullptr);
    obj_init(buffer.data(), kWidth, kHeight, kWidth);
    stat_init();
    perk_init();
    proto_init();
    map_make_folders();
    map_load("vltemple.map");
    scr_size = {0, 0, 639, 479};
    mouse_set_position(400, 250);
    gmouse_init();
    gmouse_reset();
    // The first frames show the cursor objects and run the rest action once.
    for (int i = 0; i < 3; ++i) gmouse_handle_hover();
  }
};

View& view() {
  static View v;
  return v;
}

}  // namespace

static void BM_HoverPointerStill(benchmark::State& state) {
  view();
  for (auto _ : state) {
    gmouse_handle_hover();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HoverPointerStill);

static void BM_HoverPointerMoving(benchmark::State& state) {
  view();
  int step = 0;
  for (auto _ : state) {
    // A hex's width to and fro: the hex cursor changes hex every frame.
    mouse_set_position(400 + (step & 1) * 32, 250);
    ++step;
    gmouse_handle_hover();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HoverPointerMoving);

static void BM_MemcpyMapView(benchmark::State& state) {
  std::vector<uint8_t>& src = view().buffer;
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_MemcpyMapView);
