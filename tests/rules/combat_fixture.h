// Shared fixture of the attack and critical-hit tests: the rules fixture with the items
// started, full light, the player on a hex facing right, weapons put in hands, and seeds
// found so that the first draws of an attack fall where a case wants them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/anim.h"
#include "game/queue.h"
#include "rules/combat.h"
#include "rules/combat_ai.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"
#include "tools/sample/protos.h"
#include "world/light.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace rulestest {

// A draw the code under test is to make: its range and where its value should fall.
struct WantedDraw {
  int min;
  int max;
  int lo;
  int hi;
};

class CombatTest : public RulesTest {
 protected:
  static constexpr int kPlayerTile = 20100;

  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(item_init(), 0);
    ASSERT_EQ(anim_init(), 0);
    light_set_ambient(0x10000, 0);
    obj_dude->flags &= ~kObjectHidden;  // on the map, as in a game
    ASSERT_EQ(obj_move_to_tile(obj_dude, kPlayerTile, 0, nullptr), 0);
    obj_dude->rotation = 1;
    obj_dude->data.critter.combat.team = 0;
    combat_attack_set_start_record(nullptr);
    config_set_value(&game_config, "preferences", "combat_difficulty", 1);
    debug_.clear();
  }
  void TearDown() override {
    combat_attack_set_start_record(nullptr);
    combat_ai_list_free();
    queue_reset();  // events a test queued (a drug's later effects) go with it
    anim_exit();
    item_exit();
    RulesTest::TearDown();
  }

  // The hex `hexes` steps from the player in a direction.
  static int from_player(int direction, int hexes) {
    return tile_in_direction(kPlayerTile, direction, hexes);
  }

  static ProtoItem& item_proto_of(int32_t pid) {
    Proto* proto = nullptr;
    EXPECT_EQ(proto_ptr(pid, &proto), 0) << pid;
    return proto->item;
  }

  // A new item in the holder's right hand (loaded full when it takes ammunition); what the
  // hand held stays in the inventory.
  Object* wield(Object* holder, int32_t pid) {
    for (int i = 0; i < holder->inventory_count; ++i) {
      holder->inventory[i].item->flags &= ~kObjectInRightHand;
    }
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    item->flags |= kObjectInRightHand;
    if (item_ammo_capacity(item) > 0) item_set_ammo_count(item, item_ammo_capacity(item));
    EXPECT_EQ(item_add(holder, item, 1), 0);
    return item;
  }

  // A critter of another team than the player's.
  Object* foe(int32_t pid, int tile) {
    Object* critter = put(pid, tile);
    critter->data.critter.combat.team = 1;
    critter->data.critter.hp = 1000;
    return critter;
  }

  // Takes every object but the player off the map, and the player's hands empty.
  void clear_map() {
    std::vector<Object*> placed;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
      if (o != obj_dude && o != obj_see_through) placed.push_back(o);
    }
    for (Object* o : placed) obj_destroy(o, nullptr);
    for (int i = 0; i < obj_dude->inventory_count; ++i) {
      obj_dude->inventory[i].item->flags &= ~(kObjectInRightHand | kObjectInLeftHand);
    }
  }

  // Seeds the generator so that the draws come as wanted (the first seed from 1 that gives
  // them), and clears the draw log.
  void seed_for(const std::vector<WantedDraw>& wanted) {
    random_set_draw_log(nullptr);
    for (int seed = 1; seed < 200000; ++seed) {
      random_seed(seed);
      bool good = true;
      for (const WantedDraw& w : wanted) {
        const int v = random_between(w.min, w.max);
        if (v < w.lo || v > w.hi) {
          good = false;
          break;
        }
      }
      if (good) {
        random_seed(seed);
        draws.clear();
        random_set_draw_log(log_draw);
        return;
      }
    }
    ADD_FAILURE() << "no seed gives the wanted draws";
  }

  // The ranges of the logged draws.
  static std::vector<std::pair<int, int>> ranges() {
    std::vector<std::pair<int, int>> out;
    for (const Draw& d : draws) out.emplace_back(d.min, d.max);
    return out;
  }
};

}  // namespace rulestest
