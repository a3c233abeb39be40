// The art cache on its hot path: a lock and unlock of a cached FRM (a hit),
// a lock of missing art, and art_frame_data on a locked image, each against a plain hash-map
// lookup of the same key in the same run; and heap compaction of a
// fragmented arena.
#include "world/art.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "tools/sample/sample.h"
#include "world/heap.h"

namespace {

namespace fs = std::filesystem;

// The sample art set, written once into a temp folder and started.
bool start_art() {
  static bool started = [] {
    fs::path root = fs::temp_directory_path() / ("vl-bench-art-" + std::to_string(getpid()));
    if (!sample::write_all(root)) return false;
    fs::current_path(root);
    if (db_init("master.dat", nullptr, "data", 1) != 0) return false;
    if (db_init("critter.dat", nullptr, nullptr, 1) != 0) return false;
    config_init(&game_config);
    return art_init() == 0;
  }();
  return started;
}

// The walk of the sample critter: 8 frames in each of 6 directions.
int walk_fid() { return art_id(kArtCritters, 0, 1, 0, 0); }

void BM_ArtLockUnlockHit(benchmark::State& state) {
  if (!start_art()) state.SkipWithError("no sample art");
  int fid = walk_fid();
  CacheEntry* handle = nullptr;
  if (art_lock(fid, &handle) == nullptr) state.SkipWithError("no walk");
  art_unlock(handle);
  for (auto _ : state) {
    Art* art = art_lock(fid, &handle);
    benchmark::DoNotOptimize(art);
    art_unlock(handle);
  }
}
BENCHMARK(BM_ArtLockUnlockHit);

// A lock of art that has no file (a critter's animation the data set
// lacks), as object creation and drawing meet it: the miss is remembered,
// so this stays near the cost of a hit; `BM_ArtLockMissingFlushed` forgets
// it each time and so opens the files of every search path as before.
void BM_ArtLockMissing(benchmark::State& state) {
  if (!start_art()) state.SkipWithError("no sample art");
  const int fid = art_id(kArtCritters, 0, 2, 0, 0);
  CacheEntry* handle = nullptr;
  if (art_lock(fid, &handle) != nullptr) state.SkipWithError("the art exists");
  for (auto _ : state) benchmark::DoNotOptimize(art_lock(fid, &handle));
}
BENCHMARK(BM_ArtLockMissing);

void BM_ArtLockMissingFlushed(benchmark::State& state) {
  if (!start_art()) state.SkipWithError("no sample art");
  const int fid = art_id(kArtCritters, 0, 2, 0, 0);
  CacheEntry* handle = nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    art_flush();
    state.ResumeTiming();
    benchmark::DoNotOptimize(art_lock(fid, &handle));
  }
}
BENCHMARK(BM_ArtLockMissingFlushed);

void BM_ArtFrameData(benchmark::State& state) {
  if (!start_art()) state.SkipWithError("no sample art");
  CacheEntry* handle = nullptr;
  Art* art = art_lock(walk_fid(), &handle);
  int n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(art_frame_data(art, n & 7, (n >> 3) % 6));
    n++;
  }
  art_unlock(handle);
}
BENCHMARK(BM_ArtFrameData);

// The yardstick: a lookup of the same kind of key in a map of as many
// entries as the art cache holds.
void BM_HashMapLookup(benchmark::State& state) {
  std::unordered_map<int, std::vector<uint8_t>> map;
  for (int i = 0; i < 64; i++) map[(1 << 24) | (1 << 16) | i] = std::vector<uint8_t>(16);
  int key = (1 << 24) | (1 << 16) | 7;
  for (auto _ : state) {
    auto it = map.find(key);
    benchmark::DoNotOptimize(it->second.data());
  }
}
BENCHMARK(BM_HashMapLookup);

// An arena of 400 blocks with every other one freed and every tenth locked:
// a request larger than any free block is served by compaction.
void BM_HeapCompaction(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Heap heap{};
    heap_init(&heap, 400 * 1020);
    std::vector<int> handles(400);
    for (int& h : handles) heap_alloc(&heap, &h, 1000, 1);
    for (size_t i = 1; i < handles.size(); i += 2) heap_free(&heap, handles[i]);
    uint8_t* data = nullptr;
    for (size_t i = 0; i < handles.size(); i += 10) heap_lock(&heap, handles[i], &data);
    int big = -1;
    state.ResumeTiming();
    benchmark::DoNotOptimize(heap_alloc(&heap, &big, 5000, 1));
    state.PauseTiming();
    heap_exit(&heap);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeapCompaction);

}  // namespace
