// The weight a critter carries (every read of its action points makes it):
// item_total_weight over an inventory of 100 entries, some of them
// containers holding more, against summing weight x quantity over a plain
// array of the same items in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/world.h"
#include "game/game.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "tools/sample/protos.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

constexpr int kEntries = 100;
constexpr int kContainers = 10;  // each with five items, one also a bag inside
constexpr int kContentsEach = 5;

struct Plain {
  int32_t weight;
  int32_t quantity;
};

struct Carrier {
  BenchWorld world{bench_world_folder("inventory"), BenchWorld::Floors::kEverywhere};
  Object* critter = nullptr;
  std::vector<Plain> plain;

  Object* loose(int pid, int tag) {
    Object* o = nullptr;
    obj_pid_new(&o, pid);
    obj_disconnect(o, nullptr);
    o->data.words[3] = tag;  // keeps every item its own entry
    return o;
  }

  static int32_t own_weight(Object* container) {
    Proto* proto = nullptr;
    proto_ptr(container->pid, &proto);
    return proto->item.weight;
  }

  Carrier() {
    stat_init();
    perk_init();
    proto_init();
    obj_pid_new(&critter, sample::kSampleBot);
    // Loose items of every kind the sample has, weapons, armour, drugs and
    // ammunition among them.
    const int32_t pids[] = {
        sample::kSampleSpanner,     sample::kSamplePistol,     sample::kSampleCoat,
        sample::kSampleTonic,       sample::kSampleKey,        sample::kSampleCell,
        sample::kSampleSlugs,       sample::kSamplePowerPack,  sample::kSampleLongPole,
        sample::kSampleDrumGun,     sample::kSampleArcLance,   sample::kSampleFlameTube,
        sample::kSampleQuickLoader, sample::kSampleBrightDust, sample::kSampleIronTonic,
        sample::kSampleMeshSuit};
    const int kinds = int(std::size(pids));
    int tag = 0;
    for (int c = 0; c < kContainers; ++c) {
      Object* bag = loose(c % 2 == 0 ? sample::kSampleSatchel : sample::kSampleCrate, ++tag);
      for (int k = 0; k < kContentsEach; ++k) {
        Object* item = loose(pids[(c + k) % kinds], ++tag);
        item_add(bag, item, 1 + k);
        plain.push_back({item_weight(item), 1 + k});
      }
      if (c % 3 == 0) {
        Object* inner = loose(sample::kSampleSatchel, ++tag);
        Object* item = loose(pids[c % kinds], ++tag);
        item_add(inner, item, 2);
        plain.push_back({item_weight(item), 2});
        item_add(bag, inner, 1);
        plain.push_back({own_weight(inner), 1});
      }
      plain.push_back({own_weight(bag), 1});
      item_add(critter, bag, 1);
    }
    for (int i = kContainers; i < kEntries; ++i) {
      Object* item = loose(pids[i % kinds], ++tag);
      const int quantity = 1 + i % 4;
      item_add(critter, item, quantity);
      plain.push_back({item_weight(item), quantity});
    }
  }
};

Carrier& carrier() {
  static Carrier c;
  return c;
}

}  // namespace

static void BM_ItemTotalWeight(benchmark::State& state) {
  Object* critter = carrier().critter;
  for (auto _ : state) benchmark::DoNotOptimize(item_total_weight(critter));
  state.counters["entries"] = critter->inventory_count;
  state.counters["items"] = double(carrier().plain.size());
}
BENCHMARK(BM_ItemTotalWeight);

static void BM_PlainArraySum(benchmark::State& state) {
  const std::vector<Plain>& plain = carrier().plain;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const Plain& p : plain) sum += int64_t(p.weight) * p.quantity;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["items"] = double(plain.size());
}
BENCHMARK(BM_PlainArraySum);
