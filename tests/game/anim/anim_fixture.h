// The world model of the sample with the sequences and the driver started,
// on a clock the test moves: anim_tick runs every mover whose frame delay
// has passed on it.
#pragma once

#include <cstdint>

#include "game/anim.h"
#include "game/anim_driver.h"
#include "platform/host/host.h"
#include "tools/sample/protos.h"
#include "world/world_fixture.h"

class AnimTest : public WorldTest {
 protected:
  static constexpr int kStart = 20100;

  void SetUp() override {
    WorldTest::SetUp();
    now_ = 1000;
    host_set_tick_func(clock);
    anim_init();
  }
  void TearDown() override {
    anim_exit();
    host_set_tick_func(nullptr);
    WorldTest::TearDown();
  }

  static uint32_t clock() { return now_; }
  // Moves the clock on and runs one driver pass, `count` times.
  void ticks(int count, uint32_t ms = 100) {
    for (int i = 0; i < count; ++i) {
      now_ += ms;
      anim_tick();
    }
  }
  // Runs passes until no mover is left (at most `limit`); the passes run.
  int run_out(int limit = 400) {
    int n = 0;
    while (anim_mover_count() > 0 && n < limit) {
      ticks(1);
      ++n;
    }
    return n;
  }
  static int walk(int tile, int direction, int count) {
    return tile_in_direction(tile, direction, count);
  }
  // The sample's bot on a hex, dressed in the sample critter's art (the
  // bot's own list entry has no files).
  Object* critter(int tile, int rotation = 0) {
    Object* o = put(sample::kSampleBot, tile);
    obj_change_fid(o, art_id(kArtCritters, 0, kAnimStand, 0, rotation), nullptr);
    obj_set_rotation(o, rotation, nullptr);
    return o;
  }
  static bool slot_free(int slot) { return anim_sequence(slot)->current == kAnimSlotFree; }

  static inline uint32_t now_ = 0;
};
