// The rules' readers on the player: the effective value of a primary stat
// and a skill level with traits and perks (every step of the formulas
// taken), each against reading the stored base in the same run (straight
// from the prototype data, and through stat_get_base_direct).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/world.h"
#include "game/game.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

struct Player {
  BenchWorld world{bench_world_folder("rules"), BenchWorld::Floors::kEverywhere};
  CritterProtoData* data = nullptr;
  Player() {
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
