// Shared fixture of the AI tests: the attack fixture with one AI packet loaded from a small
// "data\\ai.txt" (its fields set by each test through packet()), critters dressed in the sample
// critter's art, items carried, and a clock the test moves to play sequences out.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/anim_driver.h"
#include "platform/host/host.h"
#include "rules/ai_packets.h"
#include "rules/combat_ai.h"
#include "rules/combat_fixture.h"

namespace rulestest {

class AiTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    now_ = 1000;
    host_set_tick_func(clock);
    std::ofstream(data_ / "data" / "ai.txt") << ai_packet_text("Plain", kAiPacketNumber);
    ASSERT_EQ(combat_ai_init(), 0) << debug_.text();
    ASSERT_NE(ai_packet_by_number(kAiPacketNumber), nullptr);
    debug_.clear();
  }
  void TearDown() override {
    combat_ai_exit();
    host_set_tick_func(nullptr);
    CombatTest::TearDown();
  }

  static AIPacket& packet() { return *ai_packet_by_number(kAiPacketNumber); }

  // A critter of another team, using the packet, in the sample critter's art.
  Object* foe(int32_t pid, int tile) {
    Object* critter = CombatTest::foe(pid, tile);
    critter->data.critter.combat.ai_packet = kAiPacketNumber;
    obj_change_fid(critter, art_id(kArtCritters, 0, kAnimStand, 0, critter->rotation + 1), nullptr);
    return critter;
  }

  // A new item of the pid in the holder's inventory.
  Object* carry(Object* holder, int32_t pid) {
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    EXPECT_EQ(item_add(holder, item, 1), 0);
    return item;
  }

  // Moves the clock on and runs driver passes until no mover is left.
  static void play_out(int limit = 400) {
    for (int n = 0; n < limit && anim_mover_count() > 0; ++n) {
      now_ += 100;
      anim_tick();
    }
  }

  static void advance(uint32_t ms) { now_ += ms; }
  static uint32_t clock() { return now_; }
  static inline uint32_t now_ = 0;
};

}  // namespace rulestest
