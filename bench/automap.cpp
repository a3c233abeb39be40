// Storing a map level again in an automap database of 100 entries: the
// whole file is written anew through the temporary file and renamed over
// the database, so its cost should stay close to a plain copy of that file,
// measured beside it in the same run.
#include "screens/worldmap/automap.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>

#include "rules/perk.h"
#include "rules/stat.h"
#include "tools/sample/protos.h"
#include "world.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/proto.h"

namespace {

constexpr int kEntries = 100;
constexpr int kFirstMap = 3;
constexpr int kReplacedMap = kFirstMap + kEntries / 2;

struct Database {
  BenchWorld world{bench_world_folder("automap"), BenchWorld::Floors::kNone};
  std::filesystem::path file = std::filesystem::current_path() / "data" / "MAPS" / "AUTOMAP.DB";

  Database() {
    stat_init();
    perk_init();
    proto_init();
    // Rooms of seen walls with a few trees, as a visited level leaves them.
    for (int row = 40; row < 160; row += 20) {
      for (int column = 20; column < 180; ++column) place(sample::kSampleWallEw, row, column);
    }
    for (int column = 20; column < 180; column += 40) {
      for (int row = 40; row < 160; ++row) place(sample::kSampleWallNs, row, column);
    }
    for (int k = 0; k < 60; ++k) place(sample::kSampleTree, 45 + k % 110, 25 + (k * 37) % 150);
    automap_reset();
    map_elevation = 0;
    for (int map = kFirstMap; map < kFirstMap + kEntries; ++map) {
      map_data.map_index = map;
      automap_vex_save();
    }
  }
  static void place(int pid, int row, int column) {
    Object* o = nullptr;
    if (obj_pid_new(&o, pid) != 0) return;
    obj_move_to_tile(o, row * 200 + column, 0, nullptr);
    o->flags |= kObjectSeen;
  }
};

Database& database() {
  static Database db;
  return db;
}

void BM_ReplaceEntry(benchmark::State& state) {
  Database& db = database();
  map_data.map_index = kReplacedMap;
  map_elevation = 0;
  int stored = 0;
  for (auto _ : state) benchmark::DoNotOptimize(stored = automap_vex_save());
  if (stored != 1) state.SkipWithError("the level was not stored");
  state.counters["file_bytes"] = double(std::filesystem::file_size(db.file));
}

void BM_CopyDatabase(benchmark::State& state) {
  Database& db = database();
  const std::filesystem::path copy = db.file.parent_path() / "COPY.DB";
  std::error_code ec;
  for (auto _ : state) {
    std::filesystem::copy_file(db.file, copy, std::filesystem::copy_options::overwrite_existing,
                               ec);
  }
  if (ec) state.SkipWithError("the copy failed");
  state.counters["file_bytes"] = double(std::filesystem::file_size(db.file));
}

}  // namespace

BENCHMARK(BM_ReplaceEntry);
BENCHMARK(BM_CopyDatabase);
