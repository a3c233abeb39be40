// The critter built-ins run from assembled scripts: what they change in the
// critters, the player and the map.
#include <string>

#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "world/object_query.h"

namespace builtintest {
namespace {

// Runs short assembled scripts against a live critter, the player and objects put on the map, then
// checks what each opcode changed or answered. A body pushes its arguments in order and ends in an
// opcode; result() is for opcodes that leave an answer, while bare run() serves where the effect
// or the reported error is what counts. Changes pile up from run to run within a test, so the
// order of the steps matters.
class Critters : public BuiltinTest {
 protected:
  // Expects the body to leave its answer on top of the stack. A set error flag is recorded along
  // with the debug text but doesn't end the test, so the value is read either way.
  int32_t result(const std::string& body) {
    Program* p = run(body);
    EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
    return int32_t(top(p).value);
  }
};

TEST_F(Critters, SetCritterStatOnThePlayerAnswersThreeAndRaisesTheBase) {
  const int before = stat_get_base(obj_dude, kStatPerception);
  // The pushed 1 is an amount to add, not a new value: the base ends at before + 1.
  EXPECT_EQ(result(push(obj_dude) + push(kStatPerception) + push(1) + op(0x80CB)), 3);
  EXPECT_EQ(stat_get_base(obj_dude, kStatPerception), before + 1);
}

TEST_F(Critters, ModSkillOnATaggedSkillMovesHalfTheAmount) {
  const int tags[] = {kSkillMelee, -1, -1, -1};
  skill_set_tags(tags, 4);
  // Raising a skill draws on this pool, so it must hold points before the first run.
  stat_pc_set(kPcStatUnspentSkillPoints, 10);
  run(push(obj_dude) + push(kSkillMelee) + push(4) + op(0x813C));
  // For the tagged skill an amount of 4 gives 2 points, and the -4 below takes the same 2 away
  // again.
  EXPECT_EQ(skill_points(obj_dude, kSkillMelee), 2);
  run(push(obj_dude) + push(kSkillMelee) + push(-4) + op(0x813C));
  EXPECT_EQ(skill_points(obj_dude, kSkillMelee), 0);
  // Any amount ends at the first refused point: the unspent ones run out.
  run(push(obj_dude) + push(kSkillUnarmed) + push(2147483647) + op(0x813C));
  EXPECT_EQ(stat_pc_get(kPcStatUnspentSkillPoints), 0);
}

TEST_F(Critters, StateAndInjuries) {
  // Only text is built here; each result(state) runs it afresh and so sees the critter as it is by
  // then.
  const std::string state = push(critter_) + op(0x80FB);
  run(push(critter_) + push(0x04) + op(0x8127));
  EXPECT_EQ(result(state), 4);  // crippled left leg
  // The same injury bit 0x04 combined with 0x800000 takes the injury back, so the state returns to
  // 0.
  run(push(critter_) + push(0x800004) + op(0x8127));
  EXPECT_EQ(result(state), 0);
  critter_->data.critter.combat.results |= kCombatResultKnockedOut;
  EXPECT_EQ(result(state), 2);
  // Clears the knockout first, so the 1 expected below can come only from the kill.
  critter_->data.critter.combat.results = 0;
  run(push(critter_) + push(0) + op(0x80ED));
  EXPECT_EQ(result(state), 1);
}

TEST_F(Critters, FleeAndStopAttacking) {
  run(push(critter_) + push(1) + op(0x8152));
  EXPECT_EQ(result(push(critter_) + op(0x8151)), 1);
  // Set beforehand so that the null check after the opcode proves something was cleared.
  critter_->data.critter.combat.who_hit_me = obj_dude;
  run(push(critter_) + op(0x8155));
  EXPECT_EQ(critter_->data.critter.combat.who_hit_me, nullptr);
  EXPECT_EQ(critter_->data.critter.combat.combat_state, 0x06);
  run(push(critter_) + push(0) + op(0x8152));
  EXPECT_EQ(result(push(critter_) + op(0x8151)), 0);
}

TEST_F(Critters, KillCritterTypeKillsEveryStandingOneOfThePid) {
  Object* second = put(sample::kSampleBot, kMiddle + 5);
  Object* third = put(sample::kSampleBot, kMiddle + 7);
  Object* crate = put(sample::kSampleCrate, kMiddle + 9);
  run(push(sample::kSampleBot) + push(1) + op(0x80EE), false);
  // critter_ comes from the fixture and shares the pid, so it must die along with the two put
  // here.
  for (Object* o : {critter_, second, third}) EXPECT_TRUE(critter_is_dead(o));
  EXPECT_EQ(debug_.text().find("Infinite loop"), std::string::npos);
  // Mode 0 destroys; the dead and other pids are left alone.
  Object* fourth = put(sample::kSampleBot, kMiddle + 11);
  // The handle is taken while the object exists; after the destruction the pointer may no longer
  // be used, but the handle can still be looked up.
  const int handle = obj_to_handle(fourth);
  run(push(sample::kSampleBot) + push(0) + op(0x80EE), false);
  EXPECT_EQ(obj_from_handle(handle), nullptr);
  // Already killed by the first run, critter_ has the right pid and is still passed over by mode
  // 0.
  EXPECT_EQ(obj_from_handle(obj_to_handle(critter_)), critter_);
  EXPECT_EQ(obj_from_handle(obj_to_handle(crate)), crate);
  // Killing leaves objects that are no critters; destroying takes them.
  const int crate_handle = obj_to_handle(crate);
  run(push(sample::kSampleCrate) + push(1) + op(0x80EE), false);
  EXPECT_EQ(obj_from_handle(crate_handle), crate);
  run(push(sample::kSampleCrate) + push(0) + op(0x80EE), false);
  EXPECT_EQ(obj_from_handle(crate_handle), nullptr);
  EXPECT_EQ(debug_.text().find("Infinite loop"), std::string::npos);
}

TEST_F(Critters, DamageTypeWordAndTheOwnObject) {
  const int before = critter_get_hit_points(critter_);
  // 0x206: type 6 without animation; the script's own critter stops it.
  Program* p =
      run(push(critter_) + push(7) + push(0x206) + op(0x80EF) + push(1) + push(2) + op(0x80B4));
  EXPECT_EQ(critter_get_hit_points(critter_), before - 7);
  // Had the script gone on, the 1 and 2 or the answer of 0x80B4 would lie on the stack; an empty
  // one shows that it ended at the damage opcode.
  EXPECT_EQ(p->dataPos, 0);  // stopped before random
  // Another object is no critter.
  Object* crate = put(sample::kSampleCrate, kMiddle + 20);
  run(push(crate) + push(3) + push(0) + op(0x80EF));
  EXPECT_NE(debug_.text().find("op_critter_damage: follows\n Can't call on non-critters!"),
            std::string::npos);
}

TEST_F(Critters, TeamAndPacketAndTheParty) {
  // Both writes go in one script: object, kind 1, number, value. Number 6 is the team, as the
  // party check further down shows.
  run(push(critter_) + push(1) + push(6) + push(4) + op(0x8102) + push(critter_) + push(1) +
      push(5) + push(9) + op(0x8102));
  // The reading opcode takes the kind before the object, the reverse of the writing one.
  EXPECT_EQ(result(push(1) + push(critter_) + push(6) + op(0x80F3)), 4);
  EXPECT_EQ(result(push(1) + push(critter_) + push(5) + op(0x80F3)), 9);
  run(push(critter_) + op(0x8124));
  ASSERT_EQ(partyMemberIsInParty(critter_), 1) << debug_.text();
  // Looking the pid up in the party answers with the member's handle, and with 0 once the critter
  // has left.
  EXPECT_EQ(result(push(sample::kSampleBot) + op(0x814B)), obj_to_handle(critter_));
  // A member's team stays the party's.
  const int team = critter_->data.critter.combat.team;
  // team + 3 is sure to differ from the current team, so a write that got through would be
  // noticed.
  run(push(critter_) + push(1) + push(6) + push(team + 3) + op(0x8102));
  EXPECT_EQ(critter_->data.critter.combat.team, team);
  run(push(critter_) + op(0x8125));
  EXPECT_EQ(partyMemberIsInParty(critter_), 0);
  EXPECT_EQ(result(push(sample::kSampleBot) + op(0x814B)), 0);
}

TEST_F(Critters, PerksAddedAndRemovedOnThePlayer) {
  // Kind 0 addresses perks: perk 9 reads 1 after the adding and 0 after 0x8103 with the same
  // arguments.
  run(push(obj_dude) + push(0) + push(9) + push(1) + op(0x8102));
  EXPECT_EQ(result(push(0) + push(obj_dude) + push(9) + op(0x80F3)), 1);
  run(push(obj_dude) + push(0) + push(9) + push(1) + op(0x8103));
  EXPECT_EQ(result(push(0) + push(obj_dude) + push(9) + op(0x80F3)), 0);
  // The sample critter keeps no perk row: refused, reported, no crash.
  run(push(critter_) + push(0) + push(9) + push(1) + op(0x8102));
  EXPECT_NE(debug_.text().find("op_critter_add_trait: perk_add_force failed"), std::string::npos);
}

}  // namespace
}  // namespace builtintest
