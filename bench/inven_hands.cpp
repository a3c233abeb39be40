// The hand and armour lookups (the rules, the AI and scripts ask them all the
// time) on a critter with 100 entries, the held and worn items near the end:
// the three lookups against a plain scan of the same items' flags in an
// array, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/world.h"
#include "game/game.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "world/object.h"
#include "world/proto.h"

namespace {

constexpr int kEntries = 100;

struct Holder {
  BenchWorld world{bench_world_folder("inven_hands"), BenchWorld::Floors::kEverywhere};
  Object* critter = nullptr;
  std::vector<int32_t> flags;  // the same items' flags, for the plain scan

  Holder() {
    stat_init();
    perk_init();
    proto_init();
    obj_pid_new(&critter, sample::kSampleBot);
    for (int i = 0; i < kEntries; ++i) {
      Object* item = nullptr;
      obj_pid_new(&item, i % 2 == 0 ? sample::kSampleSpanner : sample::kSampleTonic);
      obj_disconnect(item, nullptr);
      item->data.words[3] = i;  // keeps every item its own entry
      if (i == kEntries - 3) item->flags |= kObjectInLeftHand;
      if (i == kEntries - 2) item->flags |= kObjectInRightHand;
      if (i == kEntries - 1) item->flags |= kObjectWorn;
      item_add(critter, item, 1);
      flags.push_back(item->flags);
    }
  }
};

Holder& holder() {
  static Holder h;
  return h;
}

}  // namespace

static void BM_HandLookups(benchmark::State& state) {
  Object* critter = holder().critter;
  for (auto _ : state) {
    benchmark::DoNotOptimize(inven_item_in_left_hand(critter));
    benchmark::DoNotOptimize(inven_item_in_right_hand(critter));
    benchmark::DoNotOptimize(inven_worn_armor(critter));
  }
  state.counters["entries"] = critter->inventory_count;
}
BENCHMARK(BM_HandLookups);

static void BM_PlainFlagScan(benchmark::State& state) {
  const std::vector<int32_t>& flags = holder().flags;
  for (auto _ : state) {
    for (int32_t flag : {kObjectInLeftHand, kObjectInRightHand, kObjectWorn}) {
      int found = -1;
      for (size_t i = 0; i < flags.size() && found == -1; ++i) {
        if ((flags[i] & flag) != 0) found = int(i);
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.counters["entries"] = double(flags.size());
}
BENCHMARK(BM_PlainFlagScan);
