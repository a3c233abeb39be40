// The world model's hot paths: a cached prototype lookup, the walking
// blocker test of a hex, and a radius-8 light cast and removed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "sample_folder.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/light.h"
#include "world/object.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCentre = 20100;

struct World {
  std::vector<uint8_t> view = std::vector<uint8_t>(640 * 380);
  World() {
    // The sample's art, for the art shifts that order hex lists.
    const fs::path root = bench_sample_folder("world", {"art"});
    db_init(root.c_str(), nullptr, nullptr, 0);
    art_init();
    tile_init(nullptr, 100, 100, 200, 200, view.data(), 640, 380, 640, nullptr);
    obj_init(view.data(), 640, 380, 640);
    // 200 misc prototypes in the cache, made in memory.
    for (int line = 1; line <= 200; ++line) {
      Proto* p;
      proto_new_slot(kObjTypeMisc, &p);
      proto_misc_init(p, (kObjTypeMisc << 24) | line);
    }
    proto_set_max_entries(kObjTypeMisc, 201);
    // A crowded neighbourhood: a few objects on every hex around the centre.
    for (int d = 0; d < 6; ++d) {
      for (int ring = 1; ring <= 8; ++ring) {
        for (int n = 0; n < 3; ++n) {
          Object* o;
          obj_new(&o, (kObjTypeScenery << 24) | n, -1);  // tree, rock, lamp
          if (n == 2) o->flags |= kObjectNoBlock;
          obj_move_to_tile(o, tile_in_direction(kCentre, d, ring), n % 3, nullptr);
        }
      }
    }
  }
};

World& world() {
  static World w;
  return w;
}

}  // namespace

static void BM_ProtoPtrCached(benchmark::State& state) {
  world();
  const int pid = (kObjTypeMisc << 24) | 150;
  Proto* proto;
  for (auto _ : state) benchmark::DoNotOptimize(proto_ptr(pid, &proto));
}
BENCHMARK(BM_ProtoPtrCached);

static void BM_ObjBlockingAt(benchmark::State& state) {
  world();
  const int tile = tile_in_direction(kCentre, 2, 3);
  for (auto _ : state) benchmark::DoNotOptimize(obj_blocking_at(nullptr, tile, 2));
}
BENCHMARK(BM_ObjBlockingAt);

static void BM_LightRadius8AddRemove(benchmark::State& state) {
  world();
  Object* lamp;
  obj_new(&lamp, kObjTypeMisc << 24, -1);
  obj_set_light(lamp, 8, 0x10000, nullptr);
  obj_move_to_tile(lamp, kCentre, 0, nullptr);
  for (auto _ : state) {
    obj_adjust_light(lamp, 1, nullptr);
    obj_adjust_light(lamp, 0, nullptr);
  }
}
BENCHMARK(BM_LightRadius8AddRemove);
