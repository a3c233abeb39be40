// The rules' readers on the player: the effective value of a primary stat
// and a skill level with traits and perks (every step of the formulas
// taken), each against reading the stored base in the same run (straight
// from the prototype data, and through stat_get_base_direct).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "sample_folder.h"
#include "world/art.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/tile.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 380;

struct Player {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kWidth * kHeight);
  std::vector<int32_t> squares = std::vector<int32_t>(3 * kSquareGridSize, (1 << 16) | 1);
  CritterProtoData* data = nullptr;
  Player() {
    const std::filesystem::path root =
        bench_sample_folder("rules", {"art", "protos", "messages", "rules_texts"});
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
    partyMember_init();
    stat_init();
    skill_init();
    trait_init();
    perk_init();
    proto_init();
    Proto* proto = nullptr;
    proto_ptr(kDudePid, &proto);
    data = &proto->critter.data;
    trait_set(1, 15);
    const int tags[4] = {kSkillLightHealing, -1, -1, -1};
    skill_set_tags(tags, 4);
    for (int perk : {32, 84, 107}) perk_add_force(obj_dude, perk);
    data->skills[kSkillLightHealing] = 20;
  }
};

Player& player() {
  static Player p;
  return p;
}

}  // namespace

static void BM_StatGetValuePrimary(benchmark::State& state) {
  player();
  for (auto _ : state) benchmark::DoNotOptimize(stat_get_value(obj_dude, kStatStrength));
}
BENCHMARK(BM_StatGetValuePrimary);

static void BM_SkillLevelOfThePlayer(benchmark::State& state) {
  player();
  for (auto _ : state) benchmark::DoNotOptimize(skill_level(obj_dude, kSkillLightHealing));
}
BENCHMARK(BM_SkillLevelOfThePlayer);

static void BM_StoredBase(benchmark::State& state) {
  CritterProtoData* data = player().data;
  for (auto _ : state) {
    benchmark::DoNotOptimize(data);
    benchmark::DoNotOptimize(data->base_stats[kStatStrength]);
  }
}
BENCHMARK(BM_StoredBase);

static void BM_StatGetBaseDirect(benchmark::State& state) {
  player();
  for (auto _ : state) benchmark::DoNotOptimize(stat_get_base_direct(obj_dude, kStatStrength));
}
BENCHMARK(BM_StatGetBaseDirect);
