// Animation sequences: registration and its limits, the delay rule, the
// wake step and its reservation, stopping and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/anim/anim_fixture.h"
#include "world/object_query.h"

namespace {

// Callbacks that log their calls; a step stays open while `open` is set.
std::vector<std::string> calls;
bool keep_open = false;
int logged(void* first, void* /*object*/) {
  calls.push_back(static_cast<const char*>(first));
  return keep_open ? 1 : 0;
}
int stays_open(void* first, void* /*object*/) {
  calls.push_back(static_cast<const char*>(first));
  return 1;
}

class SequenceTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    calls.clear();
    keep_open = false;
    bot_ = critter(kStart);
  }
  Object* bot_ = nullptr;
};

TEST_F(SequenceTest, AnEmptySequenceEndsAtOnce) {
  ASSERT_EQ(anim_begin(1), 0);
  EXPECT_EQ(anim_registering_slot(), 0);
  EXPECT_EQ(anim_sequence(0)->flags, kAnimSeqRegistering);
  EXPECT_EQ(anim_begin(1), -1);  // one registration at a time
  EXPECT_EQ(anim_end(), 0);
  EXPECT_TRUE(slot_free(0));
  EXPECT_EQ(anim_sequence(0)->flags, 0);
  EXPECT_EQ(anim_end(), -1);
  EXPECT_EQ(anim_set_uninterruptible(1), -1);
}

TEST_F(SequenceTest, RegistrarFailuresCancelTheRegistration) {
  // 55 steps are taken, the 56th cancels everything.
  ASSERT_EQ(anim_begin(1), 0);
  for (int i = 0; i < kAnimStepCount; ++i) ASSERT_EQ(anim_add_rotation_inc(bot_), 0) << i;
  EXPECT_EQ(anim_add_rotation_inc(bot_), -1);
  EXPECT_EQ(anim_registering_slot(), -1);
  EXPECT_EQ(anim_end(), -1);
  EXPECT_TRUE(slot_free(0));
  EXPECT_EQ(anim_sequence(0)->flags, 0);

  // A walk onto its own hex adds nothing and keeps the registration open;
  // an action-point limit of 0, a null callback and missing art cancel.
  ASSERT_EQ(anim_begin(1), 0);
  EXPECT_EQ(anim_add_move_to_tile(bot_, kStart, 0, -1, 0), 0);
  EXPECT_EQ(anim_registering_slot(), 0);
  EXPECT_EQ(anim_add_move_to_tile(bot_, walk(kStart, 1, 3), 0, 0, 0), -1);
  EXPECT_EQ(anim_registering_slot(), -1);
  ASSERT_EQ(anim_begin(1), 0);
  EXPECT_EQ(anim_add_callback(nullptr, nullptr, nullptr, 0), -1);
  EXPECT_EQ(anim_registering_slot(), -1);
  ASSERT_EQ(anim_begin(1), 0);
  EXPECT_EQ(anim_add_animate(bot_, 60, 0), -1);  // no such animation
  EXPECT_EQ(anim_registering_slot(), -1);
  EXPECT_EQ(anim_add_rotation_inc(bot_), -1);  // nothing open
}

TEST_F(SequenceTest, DelaysDecideWhenStepsStart) {
  // (open, -1, 0): the second waits for the first to complete, the third
  // starts with the second.
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_callback(const_cast<char*>("a"), nullptr, stays_open, 5);
  anim_add_callback(const_cast<char*>("b"), nullptr, logged, -1);
  anim_add_callback(const_cast<char*>("c"), nullptr, logged, 0);
  keep_open = true;
  ASSERT_EQ(anim_end(), 0);
  EXPECT_EQ(calls, std::vector<std::string>({"a"}));  // the first step never waits
  EXPECT_EQ(anim_run_slot(0), 0);
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(anim_advance_slot(0, 1), 0);
  EXPECT_EQ(calls, std::vector<std::string>({"a", "b", "c"}));
  keep_open = false;
  anim_stop_slot(0);

  // A delay of 2 while an earlier step runs: counted down by anim_end's run
  // and the next call, the step starts at the third.
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_callback(const_cast<char*>("a"), nullptr, stays_open, 0);
  anim_add_callback(const_cast<char*>("d"), nullptr, stays_open, 2);
  anim_end();
  anim_run_slot(0);
  EXPECT_EQ(calls.size(), 4u);
  anim_run_slot(0);
  EXPECT_EQ(calls.back(), "d");
}

// A cancelled registration leaves alone the reservation a running
// sequence's wake step holds: the sequence registered into the reserved
// slot still waits for its wake step.
TEST_F(SequenceTest, CancellingKeepsOtherSequencesWaitMarks) {
  ASSERT_EQ(anim_begin(1), 0);  // slot 0, not cancellable
  anim_add_callback(const_cast<char*>("a"), nullptr, stays_open, 0);
  ASSERT_EQ(anim_add_wake_slot(1, -1), 0);
  anim_add_rotation_inc(bot_);
  EXPECT_EQ(anim_sequence(1)->flags, kAnimSeqWaiting);
  anim_end();

  // Another registration passes over the reserved slot, wants the bot and
  // is refused: it is cancelled.
  ASSERT_EQ(anim_begin(kAnimBeginPassWaiting | 1), 0);
  EXPECT_EQ(anim_registering_slot(), 2);
  EXPECT_EQ(anim_add_rotation_dec(bot_), -1);
  EXPECT_EQ(anim_sequence(1)->flags, kAnimSeqWaiting);
  EXPECT_EQ(anim_sequence(2)->flags, 0);

  // The woken sequence lands in slot 1 and stays unstarted at its end.
  ASSERT_EQ(anim_begin(1), 0);
  EXPECT_EQ(anim_registering_slot(), 1);
  anim_add_callback(const_cast<char*>("woken"), nullptr, logged, 0);
  anim_end();
  EXPECT_EQ(calls, std::vector<std::string>({"a"}));
  EXPECT_FALSE(slot_free(1));

  // The first step completes: the wake step starts slot 1.
  anim_advance_slot(0, 1);
  EXPECT_EQ(calls, std::vector<std::string>({"a", "woken"}));
  EXPECT_TRUE(slot_free(1));
  EXPECT_TRUE(slot_free(0));  // its rotation completed, so did the sequence
}

TEST_F(SequenceTest, AWakeStepWithNothingToWakeStopsItsSequence) {
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_wake_slot(1, 0);
  anim_add_callback(const_cast<char*>("after"), nullptr, logged, -1);
  anim_end();
  EXPECT_TRUE(slot_free(0));
  EXPECT_TRUE(calls.empty());
}

TEST_F(SequenceTest, StoppingRunsWhatMustRunAndDestroysHidden) {
  Object* crate = put(sample::kSampleCrate, walk(kStart, 4, 2));
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_hide(crate);
  anim_add_callback(const_cast<char*>("open"), nullptr, stays_open, -1);
  anim_add_callback_always(const_cast<char*>("always"), nullptr, logged, -1);
  anim_add_callback(const_cast<char*>("never"), nullptr, logged, -1);
  anim_end();
  EXPECT_NE(crate->flags & kObjectHidden, 0);
  EXPECT_EQ(anim_stop_slot(0), 0);
  EXPECT_EQ(calls, std::vector<std::string>({"open", "always"}));
  EXPECT_EQ(obj_find_first_at_tile(0, walk(kStart, 4, 2)), nullptr);  // destroyed
  EXPECT_EQ(anim_stop_slot(0), -1);
}

// An object destroyed while a sequence names it is forgotten by every step: a hidden
// projectile destroyed at the stop, whose other steps follow its hide step, and a crate
// destroyed from outside before its steps start; the steps that would act on it do nothing.
TEST_F(SequenceTest, DestroyedObjectsAreForgottenByTheirSteps) {
  Object* dart = put(sample::kSampleCrate, walk(kStart, 4, 2));
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_callback(const_cast<char*>("a"), nullptr, stays_open, 0);
  anim_add_hide_always(dart);
  anim_add_rotation_inc(dart);
  ASSERT_EQ(anim_end(), 0);
  EXPECT_EQ(anim_stop_slot(0), 0);  // destroys the dart, then looks at its other steps
  EXPECT_EQ(obj_find_first_at_tile(0, walk(kStart, 4, 2)), nullptr);

  Object* crate = put(sample::kSampleCrate, walk(kStart, 4, 2));
  ASSERT_EQ(anim_begin(1), 0);
  anim_add_callback(const_cast<char*>("b"), nullptr, stays_open, 0);
  anim_add_rotation_inc(crate);
  anim_add_callback(const_cast<char*>("after"), crate, logged, -1);
  ASSERT_EQ(anim_end(), 0);
  ASSERT_EQ(obj_destroy(crate, nullptr), 0);
  EXPECT_EQ(anim_sequence(0)->steps[1].object, nullptr);
  EXPECT_EQ(anim_sequence(0)->steps[2].object, nullptr);
  anim_advance_slot(0, 1);
  EXPECT_EQ(calls, std::vector<std::string>({"a", "b", "after"}));
  EXPECT_TRUE(slot_free(0));
}

TEST_F(SequenceTest, ClearingAndBusyObjects) {
  // One stand animation alone does not make its critter busy.
  ASSERT_EQ(anim_begin(1), 0);
  ASSERT_EQ(anim_add_animate(bot_, kAnimStand, 0), 0);
  anim_end();
  EXPECT_EQ(anim_object_busy(bot_), 0);
  EXPECT_EQ(anim_clear_object(bot_), 0);
  EXPECT_TRUE(slot_free(0));
  EXPECT_EQ(anim_clear_object(bot_), -1);

  ASSERT_EQ(anim_begin(1), 0);
  anim_add_animate(bot_, kAnimStand, 0);
  anim_add_rotation_inc(bot_);
  anim_set_uninterruptible(1);
  anim_end();
  EXPECT_EQ(anim_object_busy(bot_), -1);
  EXPECT_EQ(anim_clear_object(bot_), -2);
  EXPECT_FALSE(slot_free(0));
  // A cancellable sequence gives way to a new one that wants its critter.
  anim_stop_all();
  ASSERT_EQ(anim_begin(kAnimBeginCancellable | 1), 0);
  anim_add_animate(bot_, kAnimStand, 0);
  anim_end();
  ASSERT_EQ(anim_begin(1), 0);
  EXPECT_EQ(anim_add_rotation_inc(bot_), 0);
  EXPECT_TRUE(slot_free(0));
  anim_end();
}

TEST_F(SequenceTest, UnreservedSequencesAreLimited) {
  keep_open = true;
  for (int i = 0; i < kAnimUnreservedLimit; ++i) {
    ASSERT_EQ(anim_begin(1), 0) << i;
    anim_add_callback(const_cast<char*>("x"), nullptr, stays_open, 0);
    anim_end();
  }
  EXPECT_EQ(anim_begin(1), -1);
  for (int i = kAnimUnreservedLimit; i < kAnimSlotCount; ++i) {
    ASSERT_EQ(anim_begin(kAnimBeginReserved), 0) << i;
    anim_add_callback(const_cast<char*>("x"), nullptr, stays_open, 0);
    anim_end();
  }
  EXPECT_EQ(anim_begin(kAnimBeginReserved), -1);
}

}  // namespace
