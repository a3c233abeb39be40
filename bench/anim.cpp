// The animation hot paths: the worst path search (the goal walled in, so
// the search fills its 2000 nodes and gives up) on a full 200 x 200 map
// strewn with scenery, and one driver pass over a full table of walkers.
#include "game/anim.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/world.h"
#include "game/anim_driver.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "platform/host/host.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCentre = 20100;
constexpr int kWalkers = 50;

uint32_t fake_now = 1000;
uint32_t fake_clock() { return fake_now; }

struct World {
  BenchWorld world{bench_world_folder("anim"), BenchWorld::Floors::kNone};
  std::vector<Object*> walkers;
  int goal = 0;
  World() {
    // The walkers' prototype, as the search and its door rule read it.
    stat_init();
    perk_init();
    proto_init();
    host_set_tick_func(fake_clock);
    anim_init();
    // A tree on every seventh hex, and a ring of rocks round the goal.
    for (int t = 0; t < kHexGridSize; t += 7) put((kObjTypeScenery << 24) | 0, t);
    goal = tile_in_direction(kCentre, 1, 30);
    for (int d = 0; d < kRotationCount; ++d)
      put((kObjTypeScenery << 24) | 1, tile_in_direction(goal, d, 1));
    for (int i = 0; i < kWalkers; ++i) {
      Object* o = nullptr;
      obj_new(&o, art_id(kArtCritters, 0, 0, 0, 0), (kObjTypeCritter << 24) | 1);
      const int home = (20 + 3 * i) * kHexGridWidth + 120;
      obj_move_to_tile(o, home, 0, nullptr);
      walkers.push_back(o);
      homes.push_back(home);
    }
  }
  static void put(int fid, int tile) {
    Object* o = nullptr;
    obj_new(&o, fid, -1);
    obj_move_to_tile(o, tile, 0, nullptr);
  }
  // Every walker back home and ordered 12 hexes east; the table takes the
  // first 24, the other sequences stop at their start.
  void order_walks() {
    anim_stop_all();
    for (size_t i = 0; i < walkers.size(); ++i) {
      Object* o = walkers[i];
      obj_move_to_tile(o, homes[i], 0, nullptr);
      anim_begin(1);
      anim_add_move_to_tile(o, tile_in_direction(homes[i], 1, 12), 0, -1, 0);
      anim_end();
    }
  }
  std::vector<int> homes;
};

World& world() {
  static World w;
  return w;
}

}  // namespace

static void BM_PathSearchNodeLimit(benchmark::State& state) {
  World& w = world();
  Object* mover = w.walkers[0];
  uint8_t directions[kAnimPathMax];
  for (auto _ : state)
    benchmark::DoNotOptimize(anim_make_path(mover, kCentre, w.goal, directions, 0));
}
BENCHMARK(BM_PathSearchNodeLimit);

static void BM_DriverPassFullTable(benchmark::State& state) {
  World& w = world();
  w.order_walks();
  for (auto _ : state) {
    if (anim_mover_count() < kAnimMoverCount) {
      state.PauseTiming();
      w.order_walks();
      state.ResumeTiming();
    }
    fake_now += 100;
    anim_tick();
  }
  state.counters["movers"] = anim_mover_count();
}
BENCHMARK(BM_DriverPassFullTable);
