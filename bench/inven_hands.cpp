// The hand and armour lookups (the rules, the AI and scripts ask them all the
// time) on a critter with 100 entries, the held and worn items near the end:
// the three lookups against a plain scan of the same items' flags in an
// array, in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "sample_folder.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 380;
constexpr int kEntries = 100;

struct Holder {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kWidth * kHeight);
  std::vector<int32_t> squares = std::vector<int32_t>(3 * kSquareGridSize, (1 << 16) | 1);
  Object* critter = nullptr;
  std::vector<int32_t> flags;  // the same items' flags, for the plain scan

  Holder() {
    const std::filesystem::path root =
        bench_sample_folder("inven_hands", {"art", "protos", "messages", "rules_texts"});
    std::filesystem::current_path(root);
    config_init(&game_config);
    config_set_string(&game_config, "system", "master_patches", "data");
    config_set_string(&game_config, "system", "language", "english");
    db_init(".", nullptr, nullptr, 0);
    art_init();
    int32_t* rows[3] = {squares.data(), squares.data() + kSquareGridSize,
                        squares.data() + 2 * kSquareGridSize};
    tile_init(rows, 100, 100, 200, 200, buffer.data(), kWidth, kHeight, kWidth, nullptr);
    obj_init(buffer.data(), kWidth, kHeight, kWidth);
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
