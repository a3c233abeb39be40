// The animation driver: walkers hex by hex, doors in the way, in-place
// animations, frame delays, the player's click-to-move and idle fidgets.
#include <gtest/gtest.h>

#include <vector>

#include "files/config.h"
#include "game/anim/anim_fixture.h"
#include "game/game.h"
#include "game/roll.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "rules/combat.h"
#include "rules/protinst.h"
#include "ui/gmouse.h"
#include "world/object_query.h"

namespace {

class DriverTest : public AnimTest {
 protected:
  // Walks a critter to a tile; the hexes it enters, in order.
  std::vector<int> walk_to(Object* o, int tile, int ap_limit = -1) {
    std::vector<int> entered;
    EXPECT_EQ(anim_begin(1), 0);
    EXPECT_EQ(anim_add_move_to_tile(o, tile, 0, ap_limit, 0), 0);
    EXPECT_EQ(anim_end(), 0);
    int last = o->tile;
    for (int n = 0; n < 400 && anim_mover_count() > 0; ++n) {
      ticks(1);
      if (o->tile != last) entered.push_back(last = o->tile);
    }
    return entered;
  }
};

TEST_F(DriverTest, AWalkerEntersEveryHexAndStandsOnTheLast) {
  Object* bot = critter(kStart);
  const std::vector<int> want = {walk(kStart, 1, 1), walk(kStart, 1, 2), walk(kStart, 1, 3)};
  EXPECT_EQ(walk_to(bot, walk(kStart, 1, 3)), want);
  EXPECT_EQ(bot->x, 0);
  EXPECT_EQ(bot->y, 0);
  EXPECT_EQ(bot->rotation, 1);
  EXPECT_EQ(art_fid_anim(bot->fid), kAnimStand);  // stood up when its sequence ended
  EXPECT_TRUE(slot_free(0));
}

TEST_F(DriverTest, WalksEndShortOfOccupiedHexesAndAtTheLimit) {
  Object* bot = critter(kStart);
  Object* other = critter(walk(kStart, 1, 3));
  EXPECT_EQ(walk_to(bot, other->tile).back(), walk(kStart, 1, 2));
  // An action-point limit of 3 cuts a 10-hex walk to 3 hexes.
  Object* runner = critter(walk(kStart, 2, 4));
  EXPECT_EQ(walk_to(runner, walk(runner->tile, 1, 10), 3).size(), 3u);
  // A walk whose shortened length is 0 completes at once.
  Object* next = critter(walk(kStart, 5, 4));
  Object* neighbour = critter(walk(next->tile, 1, 1));
  EXPECT_TRUE(walk_to(next, neighbour->tile).empty());
  EXPECT_EQ(next->tile, walk(kStart, 5, 4));
}

// A sequence stopped during a driver pass keeps its slot until the pass
// ends: one begun from inside the pass lands in another slot.
int begun_in_pass = -1;
int stop_and_begin(void* /*first*/, void* /*object*/) {
  anim_stop_slot(1);
  EXPECT_EQ(anim_sequence(1)->flags, kAnimSeqStoppedInPass);
  anim_begin(1);
  begun_in_pass = anim_registering_slot();
  anim_cancel_registration();
  return 0;
}
int stay_open(void* /*first*/, void* /*object*/) { return 1; }

TEST_F(DriverTest, SlotsStoppedInAPassWaitForItsEnd) {
  Object* bot = critter(kStart);
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_move_to_tile(bot, walk(kStart, 1, 3), 0, -1, 0);
  anim_add_callback(nullptr, nullptr, stop_and_begin, 1);
  anim_end();
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_callback(nullptr, nullptr, stay_open, 0);
  anim_end();
  ticks(1);
  EXPECT_EQ(begun_in_pass, 2);
  EXPECT_EQ(anim_sequence(1)->flags, 0);  // free again after the pass
  run_out();
}

// The table holds 24 movers; the step that would start a 25th fails and
// stops its sequence.
TEST_F(DriverTest, TheTwentyFifthMoverStopsItsSequence) {
  for (int i = 0; i < kAnimMoverCount + 1; ++i) {
    Object* o = critter(walk(walk(kStart, 2, i / 8), 1, i % 8));
    ASSERT_EQ(anim_begin(kAnimBeginReserved), 0);
    ASSERT_EQ(anim_add_animate_forever(o, kAnimWalk, 0), 0);
    anim_end();
  }
  EXPECT_EQ(anim_mover_count(), kAnimMoverCount);
  EXPECT_FALSE(slot_free(kAnimMoverCount - 1));
  EXPECT_TRUE(slot_free(kAnimMoverCount));
  ticks(3);
  EXPECT_EQ(anim_mover_count(), kAnimMoverCount);  // looping until stopped
  anim_stop_all();
  EXPECT_EQ(anim_mover_count(), 0);
}

// In combat each hex costs its movement cost, free moves first; out of
// points, the walk ends.
TEST_F(DriverTest, CombatWalksSpendFreeMovesThenActionPoints) {
  Object* bot = critter(kStart);
  bot->data.critter.combat.ap = 2;
  combat_free_move = 1;
  combat_state = kCombatRunning;
  EXPECT_EQ(walk_to(bot, walk(kStart, 1, 10)).size(), 3u);
  combat_state = 0;
  EXPECT_EQ(bot->data.critter.combat.ap, 0);
  EXPECT_EQ(combat_free_move, 0);
}

TEST_F(DriverTest, ACritterOpensTheDoorInItsWay) {
  Object* bot = critter(kStart);
  Object* door = put(sample::kSampleDoor, walk(kStart, 1, 2));
  const std::vector<int> entered = walk_to(bot, walk(kStart, 1, 4));
  EXPECT_EQ(entered.size(), 4u);
  EXPECT_EQ(entered[1], door->tile);  // straight through
  EXPECT_NE(door->flags & kObjectNoBlock, 0);
  EXPECT_EQ(door->frame, 3);  // swung open to its last frame
}

TEST_F(DriverTest, ALockedDoorIsWalkedRound) {
  Object* bot = critter(kStart);
  Object* door = put(sample::kSampleDoor, walk(kStart, 1, 2));
  door->data.scenery.first |= kDoorLocked;
  const std::vector<int> entered = walk_to(bot, walk(kStart, 1, 4));
  EXPECT_EQ(entered.size(), 5u);
  EXPECT_EQ(entered.back(), walk(kStart, 1, 4));
  EXPECT_EQ(door->flags & kObjectNoBlock, 0);
}

// A door opened by hand: its sequence plays its frames forward, one a frame
// delay (it already shows its art, so the first pass steps to frame 1; the
// pass after the last frame ends the sequence), and once open lets walkers
// through; closing plays them back.
TEST_F(DriverTest, ADoorOpensThroughASequence) {
  Object* door = put(sample::kSampleDoor, walk(kStart, 1, 2));
  ASSERT_EQ(obj_use_door(obj_dude, door, 0), 0);
  EXPECT_FALSE(slot_free(0));
  EXPECT_EQ(door->flags & kObjectNoBlock, 0);
  std::vector<int> frames;
  for (int n = 0; n < 10 && !slot_free(0); ++n) {
    ticks(1);
    frames.push_back(door->frame);
  }
  EXPECT_EQ(frames, std::vector<int>({1, 2, 3, 3}));
  EXPECT_TRUE(slot_free(0));
  EXPECT_EQ(door->flags & kObjectNoBlock, kObjectNoBlock);
  EXPECT_EQ(door->data.scenery.first & kDoorOpen, kDoorOpen);
  ASSERT_EQ(obj_use_door(obj_dude, door, 0), 0);
  frames.clear();
  for (int n = 0; n < 10 && !slot_free(0); ++n) {
    ticks(1);
    frames.push_back(door->frame);
  }
  EXPECT_EQ(frames, std::vector<int>({2, 1, 0, 0}));
  EXPECT_EQ(door->flags & kObjectNoBlock, 0);
  door->data.scenery.first |= kDoorLocked;
  EXPECT_EQ(obj_use_door(obj_dude, door, 0), -1);
}

// With the flag a door swings open and shut again in one sequence; the open
// bit never moves, so it ends as it began.
TEST_F(DriverTest, ADoorUsedWithTheFlagSwingsBack) {
  Object* door = put(sample::kSampleDoor, walk(kStart, 1, 2));
  ASSERT_EQ(obj_use_door(obj_dude, door, 1), 0);
  std::vector<int> frames;
  for (int n = 0; n < 20 && !slot_free(0); ++n) {
    ticks(1);
    frames.push_back(door->frame);
  }
  EXPECT_EQ(frames, std::vector<int>({1, 2, 3, 2, 1, 0, 0}));
  EXPECT_EQ(door->flags & kObjectNoBlock, 0);
  EXPECT_EQ(door->data.scenery.first & kDoorOpen, 0);
}

// A door's sequence stopped halfway still leaves the door whole: open (its
// last frame, passable) once its opening began.
TEST_F(DriverTest, AStoppedDoorSequenceSettlesTheDoor) {
  Object* door = put(sample::kSampleDoor, walk(kStart, 1, 2));
  ASSERT_EQ(obj_use_door(obj_dude, door, 0), 0);
  ticks(1);
  ASSERT_EQ(door->frame, 1);
  anim_stop_all();
  EXPECT_EQ(door->frame, 3);
  EXPECT_EQ(door->flags & kObjectNoBlock, kObjectNoBlock);
  // Scripts open and close it by the same sequence.
  EXPECT_EQ(obj_close(door), 0);
  run_out();
  EXPECT_EQ(door->frame, 0);
  EXPECT_EQ(door->flags & kObjectNoBlock, 0);
  EXPECT_EQ(obj_close(door), 0);  // closed already: nothing
  EXPECT_TRUE(slot_free(0));
}

TEST_F(DriverTest, FrameDelaysFollowTheArtRate) {
  Object* bot = critter(kStart);
  EXPECT_EQ(anim_frame_delay(bot, art_id(kArtCritters, 0, kAnimWalk, 0, 0)), 100u);  // 10 fps
  EXPECT_EQ(anim_frame_delay(bot, art_id(kArtCritters, 0, kAnimRun, 0, 0)), 83u);    // 12 fps
  EXPECT_EQ(anim_frame_delay(bot, art_id(kArtCritters, 0, 60, 0, 0)), 100u);         // no art: 10
}

TEST_F(DriverTest, ARunUsesTheRunArtUnlessCrippled) {
  Object* bot = critter(kStart);
  ASSERT_EQ(anim_begin(1), 0);
  ASSERT_EQ(anim_add_run_to_tile(bot, walk(kStart, 1, 3), 0, -1, 0), 0);
  EXPECT_EQ(anim_sequence(0)->steps[0].anim, kAnimRun);
  anim_cancel_registration();
  bot->data.critter.combat.results |= 0x04;
  ASSERT_EQ(anim_begin(1), 0);
  ASSERT_EQ(anim_add_run_to_tile(bot, walk(kStart, 1, 3), 0, -1, 0), 0);
  EXPECT_EQ(anim_sequence(0)->steps[0].anim, kAnimWalk);
  anim_cancel_registration();
}

TEST_F(DriverTest, AReversedAnimationEndsAfterFrameZero) {
  Object* bot = critter(kStart);
  ASSERT_EQ(anim_begin(1), 0);
  ASSERT_EQ(anim_add_animate_reverse(bot, kAnimWalk, 0), 0);
  anim_end();
  std::vector<int> frames;
  for (int n = 0; n < 20 && !slot_free(0); ++n) {
    ticks(1);
    frames.push_back(bot->frame);
  }
  EXPECT_EQ(frames, std::vector<int>({7, 6, 5, 4, 3, 2, 1, 0, 0}));
}

// A click on a hex walks the player there; a second click on the same hex
// runs.
TEST_F(DriverTest, ThePlayerWalksToTheMouseAndRunsOnASecondClick) {
  obj_change_fid(obj_dude, art_id(kArtCritters, 0, kAnimStand, 0, 0), nullptr);
  obj_move_to_tile(obj_dude, kStart, 0, nullptr);
  tile_set_center(kStart, kTileCenterIgnoreLimits);
  scr_size = {0, 0, 639, 479};
  const int goal = walk(kStart, 1, 3);
  int x = 0;
  int y = 0;
  tile_to_screen(goal, &x, &y, 0);
  mouse_set_position(x + 16, y + 8);
  // The map mouse up, as in a game, in move mode.
  ASSERT_EQ(gmouse_init(), 0);
  ASSERT_EQ(gmouse_reset(), 0);
  gmouse_handle_click(x + 16, y + 8, kMouseLeftPress);  // the press does nothing
  EXPECT_TRUE(slot_free(0));
  gmouse_handle_click(x + 16, y + 8, kMouseLeftRelease);
  gmouse_exit();
  EXPECT_EQ(anim_sequence(0)->steps[0].anim, kAnimWalk);
  anim_stop_all();
  ASSERT_EQ(anim_move_player_to_mouse(-1), 0);
  EXPECT_EQ(anim_sequence(0)->steps[0].anim, kAnimRun);
  run_out();
  EXPECT_EQ(obj_dude->tile, goal);
}

// Fidgets: 20 s over the candidates, clamped to 1..7 s, plus up to 3 s;
// the candidate is drawn first, then the extra milliseconds.
TEST_F(DriverTest, IdleFidgetsComeSoonerWithMoreCritters) {
  scr_size = {0, 0, 639, 479};
  tile_set_center(kStart, kTileCenterIgnoreLimits);
  obj_move_to_tile(obj_dude, walk(kStart, 4, 6), 0, nullptr);
  obj_hide(obj_dude, nullptr);  // the player hidden: nothing at all
  anim_idle_tick();
  EXPECT_EQ(anim_idle_delay(), 0u);
  obj_show(obj_dude, nullptr);
  obj_change_fid(obj_dude, art_id(kArtCritters, 0, kAnimWalk, 0, 0), nullptr);  // not standing

  struct Case {
    int critters;
    int seconds;
  };
  int made = 0;
  for (const Case& c : {Case{0, 7}, Case{3, 6}, Case{30, 1}}) {
    for (; made < c.critters; ++made) critter(walk(walk(kStart, 2, made / 10), 1, made % 10));
    anim_stop_all();
    random_seed(77);
    const int pick = c.critters > 0 ? random_between(0, c.critters - 1) : 0;
    const int extra = random_between(0, 3000);
    (void)pick;
    random_seed(77);
    // Long enough after the last fidget on the background clock.
    for (int i = 0; i < 30; ++i) process_bk();
    anim_driver_reset();
    anim_idle_tick();
    EXPECT_EQ(anim_idle_delay(), static_cast<uint32_t>(c.seconds * 1000 + extra)) << c.critters;
    EXPECT_EQ(slot_free(0), c.critters == 0);
  }
}

}  // namespace
