// The AI's cost: one round of 30 computer-controlled critters (each turn: target, weapon
// choice, positioning, the attack loop, their walks played out on the benchmark's clock)
// against as many path searches across the same field, in the same run. The turns run as in a
// combat, each waiting out its sequences through the input pump; the view is not drawn.
#include "rules/combat_ai.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/headless.h"
#include "bench/world.h"
#include "game/anim.h"
#include "game/anim_driver.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/svga.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "rules/combat.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "tools/sample/protos.h"
#include "tools/sample/sample.h"
#include "world/art.h"
#include "world/light.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCentre = 20100;
constexpr int kCombatants = 30;
constexpr int kPacket = 1;
constexpr int kAp = 10;

// The benchmark's clock: every look at it is 5 ms later, so that waits for sequences end.
uint32_t fake_now = 1000;
uint32_t fake_clock() { return fake_now += 5; }

// A packet that charges whoever it sees.
std::string packet_text() {
  std::string text =
      "[Charger]\npacket_num=1\nmax_dist=30\nmin_to_hit=0\nmin_hp=0\naggression=50\n"
      "secondary_freq=3\ncalled_freq=4\nfont=101\ncolor=215\noutline_color=0\nchance=0\n"
      "distance=charge\n";
  for (const char* key :
       {"run", "move", "attack", "miss", "hit_head", "hit_left_arm", "hit_right_arm", "hit_torso",
        "hit_right_leg", "hit_left_leg", "hit_eyes", "hit_groin"}) {
    text += std::string(key) + "_start=100\n" + key + "_end=100\n";
  }
  return text;
}

struct Field {
  std::optional<BenchWorld> world;
  std::vector<Object*> critters;
  std::vector<int> homes;
  Field() {
    const fs::path root = bench_headless_folder("combat_ai");
    for (const char* part : {"art", "protos", "messages", "rules_texts", "ai_packets"}) {
      sample::write_one(root, part);
    }
    fs::create_directories(root / "data" / "data");
    std::ofstream(root / "data" / "data" / "ai.txt") << packet_text();
    fs::current_path(root);
    win_init(init_mode_640_480, svga_exit, 0);
    host_set_activate_handler(winmain_on_activate);
    program_active = 1;
    world.emplace(root, BenchWorld::Floors::kNone);
    // The AI's work, not the drawing of the walks it orders.
    tile_disable_refresh();
    stat_init();
    perk_init();
    skill_init();
    proto_init();
    item_init();
    host_set_tick_func(fake_clock);
    anim_init();
    combat_ai_init();
    light_set_ambient(0x10000, 0);
    obj_move_to_tile(obj_dude, kCentre, 0, nullptr);
    obj_dude->flags &= ~kObjectHidden;
    // Scenery to walk round: a tree on every eleventh hex.
    for (int t = 0; t < kHexGridSize; t += 11) {
      if (tile_dist(t, kCentre) > 2) put((kObjTypeScenery << 24) | 0, t);
    }
    // Two lines of 15, 8 and 10 hexes west of the player, facing it, each with a spanner: seven
    // hexes either way of the line's middle, each critter on a hex of its own.
    for (int i = 0; i < kCombatants; ++i) {
      Object* o = nullptr;
      obj_pid_new(&o, sample::kSampleBot);
      obj_change_fid(o, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
      const int row = i % 15 - 7;
      const int middle = tile_in_direction(kCentre, 4, i < 15 ? 8 : 10);
      const int home =
          row >= 0 ? tile_in_direction(middle, 0, row) : tile_in_direction(middle, 3, -row);
      obj_move_to_tile(o, home, 0, nullptr);
      o->data.critter.combat.team = 1;
      o->data.critter.combat.ai_packet = kPacket;
      o->data.critter.hp = 1000;
      Object* spanner = nullptr;
      obj_pid_new(&spanner, sample::kSampleSpanner);
      obj_disconnect(spanner, nullptr);
      item_add(o, spanner, 1);
      critters.push_back(o);
      homes.push_back(home);
    }
    std::vector<Object*> list = critters;
    list.push_back(obj_dude);
    combat_ai_list_copy(int(list.size()), list.data());
    // A combat runs: every turn waits for its sequences, which the input pump plays.
    add_bk_process(anim_tick);
    combat_state |= kCombatRunning;
  }
  static void put(int fid, int tile) {
    Object* o = nullptr;
    obj_new(&o, fid, -1);
    obj_move_to_tile(o, tile, 0, nullptr);
  }
  void reset() {
    anim_stop_all();
    for (size_t i = 0; i < critters.size(); ++i) {
      Object* o = critters[i];
      obj_move_to_tile(o, homes[i], 0, nullptr);
      o->data.critter.combat.ap = kAp;
      o->data.critter.combat.combat_state = 0;
      o->data.critter.combat.who_hit_me = obj_dude;
      for (int k = 0; k < o->inventory_count; ++k)
        o->inventory[k].item->flags &= ~kObjectInRightHand;
    }
    obj_dude->data.critter.hp = 1000000;
  }
};

Field& field() {
  static Field f;
  return f;
}

}  // namespace

static void BM_AiRoundOfThirty(benchmark::State& state) {
  Field& f = field();
  for (auto _ : state) {
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
    for (Object* o : f.critters) {
      benchmark::DoNotOptimize(combat_ai_turn(o, nullptr));
    }
  }
}
BENCHMARK(BM_AiRoundOfThirty)->Unit(benchmark::kMicrosecond);

static void BM_ThirtyPathSearches(benchmark::State& state) {
  Field& f = field();
  f.reset();
  uint8_t directions[kAnimPathMax];
  for (auto _ : state) {
    for (size_t i = 0; i < f.critters.size(); ++i) {
      benchmark::DoNotOptimize(
          anim_make_path(f.critters[i], f.homes[i], obj_dude->tile, directions, 0));
    }
  }
}
BENCHMARK(BM_ThirtyPathSearches)->Unit(benchmark::kMicrosecond);
