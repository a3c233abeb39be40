// Skills: levels with tags, traits, perks and the difficulty, point costs,
// rolls with their draws, the use-time rule, the built-in uses on a target
// and the stealing check.
#include <functional>

#include "game/scripts.h"
#include "rules/rules_fixture.h"

namespace rulestest {
namespace {

// Runs the skill rules on the sample data and compares their results, random draws and messages
// with worked numbers. RulesTest::SetUp resets the player, seeds the generator and empties the
// logs, then a test calls a rule and reads `draws` for the rolls and monitor() for the texts.
// Margins are worked out from the logged value, so those checks hold whatever number came up. Both
// logs grow through a test, so a step that looks at its own draws or text clears them beforehand.
// Points and body types are written into prototypes, so they reach every critter with that pid and
// must be put back where a later step depends on them.
class SkillTest : public RulesTest {
 protected:
  // The sample critter, short of `missing` hit points.
  Object* hurt_bot(int missing) {
    Object* bot = make(kFieldBotPid);
    // The body type is read from the prototype, not the object. Type 0 lets the healing skills
    // work; HealingRobotsAndTheUnhurt sets 2 on the same prototype to get a robot.
    data_of(bot).body_type = 0;
    // Counted down from the effective maximum, so callers need not know the sample's hit points,
    // and `missing` 0 gives an unhurt critter.
    bot->data.critter.hp = stat_get_value(bot, kStatMaxHitPoints) - missing;
    return bot;
  }
  // Drops the rolled values and keeps the limits in order, so a test can state which rolls a rule
  // makes without depending on their outcome.
  std::vector<std::pair<int, int>> ranges() const {
    std::vector<std::pair<int, int>> out;
    for (const Draw& d : draws) out.push_back({d.min, d.max});
    return out;
  }
  using Ranges = std::vector<std::pair<int, int>>;
};

// Each row changes the reset player through its setup and then reads one level. The expected sums
// keep their parts apart (base, tag, points, perks) to show which rule contributes what.
TEST_F(SkillTest, Levels) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int skill;
    int expected;
  };
  const int tag_firearms[4] = {kSkillFirearms, -1, -1, -1};
  // The same tag as above but in the fourth slot. At agility 10 the first slot lifts the level
  // from 45 to 65, while the fourth slot with perk 51 leaves it at 45.
  const int fourth_firearms[4] = {-1, -1, -1, kSkillFirearms};
  // Firearms is 5 + 4 x agility, so agility 5 gives 25 and agility 10 gives 45.
  const Case cases[] = {
      {"firearms at agility 5", [] {}, kSkillFirearms, 25},
      {"firearms at agility 10", [] { stat_set_base(obj_dude, kStatAgility, 10); }, kSkillFirearms,
       45},
      {"tagged",
       [&] {
         stat_set_base(obj_dude, kStatAgility, 10);
         skill_set_tags(tag_firearms, 4);
       },
       kSkillFirearms, 65},
      {"in the fourth slot with perk 51",
       [&] {
         stat_set_base(obj_dude, kStatAgility, 10);
         skill_set_tags(fourth_firearms, 4);
         perk_add_force(obj_dude, 51);
       },
       kSkillFirearms, 45},
      {"tagged points count twice",
       [&] {
         // 25 from agility, 20 for the tag, and 10 points that count double add up to 65.
         // Untagged, the same points would give 35.
         skill_set_tags(tag_firearms, 4);
         player().skills[kSkillFirearms] = 10;
       },
       kSkillFirearms, 25 + 20 + 20},
      {"two stats", [] {}, kSkillUnarmed, 30 + 2 * 10},
      {"easy game: healing +20",
       [] { config_set_value(&game_config, "preferences", "game_difficulty", 0); },
       kSkillLightHealing, 40},
      {"easy game: weapons unchanged",
       [] { config_set_value(&game_config, "preferences", "game_difficulty", 0); }, kSkillFirearms,
       25},
      {"hard game: travel -10",
       [] { config_set_value(&game_config, "preferences", "game_difficulty", 2); }, kSkillTravel,
       20 - 10},
      {"trait 10: weapons -10, persuasion +15", [] { trait_set(10, -1); }, kSkillPersuasion,
       25 + 15},
      {"trait 15: every skill -10", [] { trait_set(15, -1); }, kSkillChance, 30 - 10},
      {"perks 31 and 105",
       [] {
         perk_add_force(obj_dude, 31);
         perk_add_force(obj_dude, 105);
       },
       kSkillDevices, 20 + 10},
      {"perks 33, 91 and 105 on stealing",
       [] {
         for (int perk : {33, 91, 105}) perk_add_force(obj_dude, perk);
       },
       kSkillStealing, 15 + 15 + 20 + 10},
      {"perks 16 and 47 on travel",
       [] {
         perk_add_force(obj_dude, 16);
         perk_add_force(obj_dude, 47);
       },
       kSkillTravel, 20 + 40},
      {"capped at 300", [] { player().skills[kSkillFirearms] = INT32_MAX; }, kSkillFirearms, 300},
      {"no lower bound",
       [] {
         // Trait 15 lifts the governing stat from 5 to 6, so the base is 2 x 6 = 12. Traits 15 and
         // 10 each take 10, which leaves -8. The hard difficulty takes nothing more, since this is
         // a weapon skill.
         trait_set(15, 10);
         config_set_value(&game_config, "preferences", "game_difficulty", 2);
       },
       kSkillHeavyFirearms, 2 * 6 - 10 - 10},
      {"bad id", [] {}, 18, -5},
      {"bad id -1", [] {}, -1, -5},
  };
  for (const Case& c : cases) {
    reset_player();
    // reset_player leaves the difficulty alone, so without this line a row that set 0 or 2 would
    // change the rows after it.
    config_set_value(&game_config, "preferences", "game_difficulty", 1);
    c.setup();
    EXPECT_EQ(skill_level(obj_dude, c.skill), c.expected) << c.what;
  }
  // A critter other than the player: no tags or difficulty; an item: 0.
  reset_player();
  // The player's tag is set on purpose: if it leaked to other critters, the bot below would read
  // 53 instead of 5 + 4 x 7 = 33.
  skill_set_tags(tag_firearms, 4);
  Object* bot = make(kFieldBotPid);
  EXPECT_EQ(skill_level(bot, kSkillFirearms), 5 + 4 * 7 + 0);
  EXPECT_EQ(skill_level(make(0x0000001), kSkillFirearms), 0);
}

TEST_F(SkillTest, PointCosts) {
  // Level and cost at both edges of each band. Up to 100, negative levels included, a point costs
  // 1; the cost then rises by one at 101, 126, 151, 176 and 201.
  const int bands[][2] = {{100, 1}, {101, 2}, {125, 2}, {126, 3}, {150, 3}, {151, 4},
                          {175, 4}, {176, 5}, {200, 5}, {201, 6}, {-40, 1}};
  for (const auto& b : bands) EXPECT_EQ(skill_point_cost(b[0]), b[1]) << b[0];

  // Firearms 25 + points: level 100 costs 1, then 101 costs 2.
  player().skills[kSkillFirearms] = 75;
  // Three points pay for exactly two raises: 3 - 1 = 2, then 2 - 2 = 0. The level is then 102, and
  // the next raise is refused with -4.
  stat_pc_set(kPcStatUnspentSkillPoints, 3);
  EXPECT_EQ(skill_inc_point(obj_dude, kSkillFirearms), 0);
  EXPECT_EQ(stat_pc_get(kPcStatUnspentSkillPoints), 2);
  EXPECT_EQ(skill_inc_point(obj_dude, kSkillFirearms), 0);
  EXPECT_EQ(stat_pc_get(kPcStatUnspentSkillPoints), 0);
  EXPECT_EQ(skill_inc_point(obj_dude, kSkillFirearms), -4);
  stat_pc_set(kPcStatUnspentSkillPoints, 1);
  EXPECT_EQ(skill_inc_point(obj_dude, kSkillFirearms), -4) << "fewer points than the cost";
  // Taking back refunds the band of the level below.
  EXPECT_EQ(skill_dec_point(obj_dude, kSkillFirearms), 0);
  // The level drops from 102 to 101, whose band costs 2, so the pool goes from 1 to 3 and the
  // stored points from 77 to 76.
  EXPECT_EQ(stat_pc_get(kPcStatUnspentSkillPoints), 3);
  EXPECT_EQ(player().skills[kSkillFirearms], 76);

  // 25 + 275 is the cap of 300. Both ways of raising return -3 there, however many unspent points
  // are left.
  player().skills[kSkillFirearms] = 275;
  stat_pc_set(kPcStatUnspentSkillPoints, 100);
  EXPECT_EQ(skill_inc_point(obj_dude, kSkillFirearms), -3);
  EXPECT_EQ(skill_inc_point_free(obj_dude, kSkillFirearms), -3);
  // Result -5 covers a critter other than the player as well as an unknown skill id.
  EXPECT_EQ(skill_inc_point(make(kFieldBotPid), kSkillFirearms), -5);
  EXPECT_EQ(skill_inc_point(obj_dude, 18), -5);
  // With no points in the skill there is nothing to take back, so both ways of lowering return -2.
  // The free pair then goes one up and one down, ending at 0 again.
  EXPECT_EQ(skill_dec_point(obj_dude, kSkillThrowing), -2);
  EXPECT_EQ(skill_dec_point_free(obj_dude, kSkillThrowing), -2);
  EXPECT_EQ(skill_inc_point_free(obj_dude, kSkillThrowing), 0);
  EXPECT_EQ(skill_dec_point_free(obj_dude, kSkillThrowing), 0);
  EXPECT_EQ(player().skills[kSkillThrowing], 0);

  // A tagged point raised the level by two: at 102 the band of 101 is 2
  // but the point takes it to 100, so the refund is one less.
  const int tags[4] = {kSkillUnarmed, -1, -1, -1};
  skill_set_tags(tags, 4);
  player().skills[kSkillUnarmed] = 16;
  // 30 + 2 x 10 for the stats, 20 for the tag and 2 x 16 for the points. The refund below only
  // shows the special case at exactly 102, so the test stops here if the level differs.
  ASSERT_EQ(skill_level(obj_dude, kSkillUnarmed), 102);
  stat_pc_set(kPcStatUnspentSkillPoints, 0);
  EXPECT_EQ(skill_dec_point(obj_dude, kSkillUnarmed), 0);
  EXPECT_EQ(stat_pc_get(kPcStatUnspentSkillPoints), 1);
  EXPECT_EQ(skill_level(obj_dude, kSkillUnarmed), 100);
}

// Only four slots exist. 99 and -7 name no skill and become -1, and the fifth and sixth values are
// ignored on the way in. On the way out only four entries are written, so the last two keep their
// filler 9.
TEST_F(SkillTest, TagsFromOutsideAreChecked) {
  const int values[6] = {3, 99, -7, 17, 5, 6};
  skill_set_tags(values, 6);
  int tags[6] = {9, 9, 9, 9, 9, 9};
  skill_get_tags(tags, 6);
  const int expected[6] = {3, -1, -1, 17, 9, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tags[i], expected[i]) << i;
  EXPECT_EQ(skill_is_tagged(17), 1);
  // Empty slots hold -1, yet asking for id -1 must not match them.
  EXPECT_EQ(skill_is_tagged(-1), 0);
  EXPECT_EQ(skill_is_tagged(5), 0);
}

TEST_F(SkillTest, RollDrawsAndTheSneakBonus) {
  int margin = 0;
  int result = skill_roll(obj_dude, kSkillFirearms, 10, &margin);
  ASSERT_EQ(draws.size(), 1u);
  // Level plus bonus minus the draw: 35 - 30 = 5 succeeds, a draw of 35 gives 0 and still
  // succeeds, and 36 gives -1 and fails.
  EXPECT_EQ(margin, 25 + 10 - draws[0].value);
  EXPECT_EQ(result, margin >= 0 ? ROLL_SUCCESS : ROLL_FAILURE);
  EXPECT_EQ(skill_roll(obj_dude, 18, 100, nullptr), ROLL_FAILURE);
  EXPECT_EQ(draws.size(), 1u) << "a bad id draws nothing";

  // Stealing while sneaking after a successful sneak check: +30.
  critter_player_flag_set(0);
  // Player flag 0 alone earns nothing; the successful check must be on record too. The second half
  // clears only this value and the 30 is gone.
  critter_set_sneak_succeeded(1);
  draws.clear();
  skill_roll(obj_dude, kSkillStealing, 0, &margin);
  EXPECT_EQ(margin, 15 + 30 - draws[0].value);
  critter_set_sneak_succeeded(0);
  draws.clear();
  skill_roll(obj_dude, kSkillStealing, 0, &margin);
  EXPECT_EQ(margin, 15 - draws[0].value);
  critter_player_flag_clear(0);

  // After the first day a critical draw follows.
  game_time_set(2 * kGameTimeTicksPerDay);
  draws.clear();
  skill_roll(obj_dude, kSkillFirearms, 0, nullptr);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {1, 100}}));

  // The opposed roll: b rolls only after a's success.
  game_time_set(kGameTimeStart);
  // Back on the first day no critical draw follows, so one logged draw stands for one roll and the
  // log shows whether b rolled at all.
  draws.clear();
  // a rolls against 25 + 200 = 225 and cannot fail; b rolls against 25 - 200 = -175 and cannot
  // succeed. That makes two draws and a's win certain.
  EXPECT_EQ(skill_opposed_roll(obj_dude, obj_dude, kSkillFirearms, 200, -200, &margin),
            ROLL_SUCCESS);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {1, 100}}));
  draws.clear();
  EXPECT_EQ(skill_opposed_roll(obj_dude, obj_dude, kSkillFirearms, -200, 200, &margin),
            ROLL_FAILURE);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}}));
  draws.clear();
  skill_opposed_roll(obj_dude, obj_dude, kSkillFirearms, 200, 100, &margin);
  // Both sides are sure to succeed here (225 and 125 against at most 100), so the margin handed
  // back is a's margin minus b's.
  EXPECT_EQ(margin, (225 - draws[0].value) - (125 - draws[1].value));
}

// The availability call returns the index of the slot to use next, or -1 when all three are taken.
// Recording stores the present time in that slot.
TEST_F(SkillTest, UseSlotsThreeADay) {
  const GameTime start = kGameTimeStart;
  for (int use = 0; use < 3; ++use) {
    EXPECT_EQ(skill_use_slot_available(kSkillLightHealing), use);
    // The stamps land at hours 0, 1 and 2, so each one runs out at a different moment below.
    game_time_set(start + GameTime(use) * kGameTimeTicksPerHour);
    EXPECT_EQ(skill_use_slot_record(kSkillLightHealing), 0);
  }
  // One tick short of 25 hours after the first stamp. A plain 24 hours is not enough: the use
  // frees up only when the oldest stamp is 25 hours old.
  game_time_set(start + 24 * kGameTimeTicksPerHour + kGameTimeTicksPerHour - 1);
  EXPECT_EQ(skill_use_slot_available(kSkillLightHealing), -1);
  EXPECT_EQ(skill_use_slot_record(kSkillLightHealing), -1);
  EXPECT_EQ(skill_use_slot_available(kSkillFullHealing), 0) << "each skill its own stamps";
  game_time_set(start + 25 * kGameTimeTicksPerHour);
  // Slot 2 is offered rather than 0, because the two younger stamps move down and the new one goes
  // last, which keeps the stamps in time order.
  EXPECT_EQ(skill_use_slot_available(kSkillLightHealing), 2);
  EXPECT_EQ(skill_use_slot_record(kSkillLightHealing), 0);
  // The oldest stamp dropped out: the next is an hour later.
  EXPECT_EQ(skill_use_slot_available(kSkillLightHealing), -1);
  game_time_set(start + 26 * kGameTimeTicksPerHour);
  EXPECT_EQ(skill_use_slot_available(kSkillLightHealing), 2);
  EXPECT_EQ(skill_use_slot_available(-1), -1);
}

TEST_F(SkillTest, LightHealingDrawsTimeAndTexts) {
  Object* bot = hurt_bot(2);
  const GameTime before = game_time_ticks();
  // The bonus of 200 puts the target above 100, so the success does not depend on the draw.
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 200), 0);
  // The roll, then the hit points healed (at least the two missing).
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {1, 5}}));
  // A draw of 1 would heal only one of the two missing points and spoil the text and hit-point
  // checks below. The seed has to yield 2 or more here, so a new draw made earlier could break
  // this test.
  ASSERT_GE(draws[1].value, 2);
  EXPECT_EQ(game_time_ticks() - before, 1800u * kGameTimeTicksPerSecond);
  // The text names the points really restored: 2, even when the draw was as high as 5.
  EXPECT_NE(monitor().find("You heal 2 hit points."), std::string::npos) << monitor();
  EXPECT_NE(monitor().find("You gain 25 experience points"), std::string::npos) << monitor();
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 25);
  EXPECT_EQ(bot->data.critter.hp, stat_get_value(bot, kStatMaxHitPoints));

  // Perk 19 widens the range.
  perk_add_force(obj_dude, 19);
  // Hurt again so that there is something to heal. This is the second use of the day.
  bot->data.critter.hp = 1;
  draws.clear();
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 200), 0);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {5, 15}}));

  // The third use of the day works, the fourth is refused with its text.
  bot->data.critter.hp = 1;
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 200), 0);
  bot->data.critter.hp = 1;
  // Empties the log so that what follows shows only the refusal: a single 0..2 draw that picks the
  // text, and no skill roll.
  draws.clear();
  debug_.clear();
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 200), -1);
  EXPECT_EQ(ranges(), (Ranges{{0, 2}}));
  EXPECT_NE(monitor().find(draws[0].value == 0   ? "too tired"
                           : draws[0].value == 1 ? "need a rest"
                                                 : "Not again today."),
            std::string::npos)
      << monitor();
  EXPECT_EQ(bot->data.critter.hp, 1);
}

TEST_F(SkillTest, HealingRobotsAndTheUnhurt) {
  Object* bot = hurt_bot(5);
  data_of(bot).body_type = 2;
  // Light healing of a robot fails without a roll.
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 200), 0);
  EXPECT_TRUE(draws.empty());
  EXPECT_NE(monitor().find("You fail to do any good (by 0)."), std::string::npos) << monitor();
  // Full healing of a robot fails its hit-point roll too.
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillFullHealing, 200), 0);
  // The log has not been cleared since the start, so this covers both healing attempts.
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(bot->data.critter.hp, stat_get_value(bot, kStatMaxHitPoints) - 5);
  // Repair works on the robot only.
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillRobotRepair, 200), 0);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {4, 10}}));
  data_of(bot).body_type = 0;
  debug_.clear();
  // Here -1 means the use was refused outright, unlike the 0 of the failed healings above.
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillRobotRepair, 200), -1);
  EXPECT_NE(monitor().find("That is no machine."), std::string::npos);
  // The unhurt: a text and no experience, but the time passes.
  bot->data.critter.hp = stat_get_value(bot, kStatMaxHitPoints);
  const GameTime before = game_time_ticks();
  debug_.clear();
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 0), 0);
  EXPECT_NE(monitor().find("Field bot is already in full health."), std::string::npos) << monitor();
  ASSERT_EQ(skill_perform(obj_dude, obj_dude, kSkillLightHealing, 0), 0);
  EXPECT_NE(monitor().find("You are already in full health."), std::string::npos) << monitor();
  // Two uses at half an hour each: 1800 seconds of 10 ticks make 18000.
  EXPECT_EQ(game_time_ticks() - before, 2 * 18000u);
  // Nothing was earned since the start of the test, so this covers the successful robot repair
  // too.
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 0);
  // The dead: a random text of three, no time.
  bot->data.critter.combat.results |= kCombatResultDead;
  draws.clear();
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillLightHealing, 0), 0);
  // The refusal of a worn-out healer draws 0..2 as well. The 0 returned above tells the two apart,
  // since that refusal returns -1.
  EXPECT_EQ(ranges(), (Ranges{{0, 2}}));
  EXPECT_EQ(game_time_ticks() - before, 2 * 18000u);
}

TEST_F(SkillTest, FullHealingTreatsInjuriesWorstFirst) {
  // Three missing points are fewer than the smallest draw of the 4..10 range, so the healed amount
  // is 3 whatever is drawn.
  Object* bot = hurt_bot(3);
  // Bit 0x40 is the eyes and 0x04 the left leg. Both must be cleared by the end.
  bot->data.critter.combat.results |= 0x04 | 0x40;
  // The hit-point roll is against the level alone: a sure one.
  player().skills[kSkillFullHealing] = 100;
  const GameTime before = game_time_ticks();
  ASSERT_EQ(skill_perform(obj_dude, bot, kSkillFullHealing, 200), 0);
  // Eyes, then the left leg, then the hit points.
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {1, 100}, {1, 100}, {4, 10}}));
  EXPECT_EQ(bot->data.critter.combat.results & 0x44, 0);
  const std::string text = monitor();
  const size_t eyes = text.find("You mend the eyes.");
  const size_t leg = text.find("You mend the left leg.");
  ASSERT_NE(eyes, std::string::npos) << text;
  // Must hold before the order is compared: npos is the largest size_t, so a missing leg text
  // would pass the check below.
  ASSERT_NE(leg, std::string::npos) << text;
  EXPECT_LT(eyes, leg);
  EXPECT_NE(text.find("You heal 3 hit points."), std::string::npos) << text;
  EXPECT_EQ(game_time_ticks() - before, 3u * 3600 * kGameTimeTicksPerSecond);
  // Experience after each injury and for the hit points: 3 x 50.
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 150);
}

TEST_F(SkillTest, OtherSkillsOnATarget) {
  Object* bot = hurt_bot(0);
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillThrowing, 0), -1);
  EXPECT_NE(monitor().find("That skill cannot be used on anything."), std::string::npos);
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillExplosives, 0), -1);
  EXPECT_NE(monitor().find("Use the explosives on an object instead."), std::string::npos);
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillDevices, 0), -1);
  // Sneaking, and stealing further down, return 0 although nothing is rolled; the -1 results are
  // the refusals, including a null user or target.
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillSneaking, 0), 0);
  EXPECT_EQ(skill_perform(obj_dude, bot, 99, 0), -1);
  EXPECT_EQ(skill_perform(nullptr, bot, kSkillLightHealing, 0), -1);
  EXPECT_EQ(skill_perform(obj_dude, nullptr, kSkillLightHealing, 0), -1);
  EXPECT_EQ(skill_perform(obj_dude, bot, kSkillStealing, 0), 0);
  // Drops requests still waiting in the scripts module, so nothing stays pending after the
  // stealing call.
  scripts_clear_requests();
  EXPECT_TRUE(draws.empty());
}

TEST_F(SkillTest, StealingCheck) {
  Object* bot = make(kFieldBotPid);
  Object* spanner = make(0x0000001);  // size 1
  for (int planting = 0; planting < 2; ++planting) {
    draws.clear();
    debug_.clear();
    const int result = skill_check_stealing(obj_dude, bot, spanner, planting);
    // The result is 0 for caught and 1 for unseen and is used as an index below, so an error of -1
    // has to stop the test here.
    ASSERT_GE(result, 0);
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws[0].min, 1);
    EXPECT_EQ(draws[0].max, 100);
    const char* expected[2][2] = {
        {"You are caught taking the Spanner.", "You take the Spanner unseen."},
        {"You are caught placing the Spanner.", "You place the Spanner unseen."}};
    EXPECT_NE(monitor().find(expected[planting][result]), std::string::npos) << monitor();
  }
  // An item of size 3, nothing taken yet, no perk: m = 1 - 12 = -11. The
  // thief's roll is sure (a success, no critical on the first day); the
  // victim rolls against its own stealing (3 x agility 7 + 1 point) + 11.
  Proto* proto = nullptr;
  ASSERT_EQ(proto_ptr(0x0000001, &proto), 0);
  // Size is a prototype field, so the spanner made above changes with it.
  proto->item.size = 3;
  player().skills[kSkillStealing] = 200;
  const int victim = skill_level(bot, kSkillStealing);
  ASSERT_EQ(victim, 22);
  for (int i = 0; i < 10; ++i) {
    draws.clear();
    const int result = skill_check_stealing(obj_dude, bot, spanner, 0);
    ASSERT_EQ(draws.size(), 2u);
    // The victim's target is 22 + 11 = 33: a draw of 33 or less catches the thief, and 34 or more
    // lets the theft pass, even though the thief's own roll succeeded.
    EXPECT_EQ(result, victim + 11 >= draws[1].value ? 0 : 1) << draws[1].value;
  }
  // Puts the size and the points back, because the sum below counts on size 1 (minus 4) and a bare
  // level of 15.
  proto->item.size = 1;
  player().skills[kSkillStealing] = 0;
  // Facing away from the thief and knocked down: chance 15 + 1 - 4 - 25 + 20.
  bot->rotation = 3;
  obj_dude->rotation = 0;
  bot->data.critter.combat.results |= kCombatResultKnockedDown;
  draws.clear();
  skill_check_stealing(obj_dude, bot, spanner, 0);
  // The victim rolls against its own stealing level - m unless the thief
  // rolled a critical.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(skill_check_stealing(nullptr, bot, spanner, 0), -1);
}

TEST_F(SkillTest, PartyMemberRemarksAndTexts) {
  const char* remark = skill_party_member_remark(obj_dude, 0);
  ASSERT_NE(remark, nullptr);
  // The draw picks a message number: kind 0 has six remarks from 1000, kind 1 five from 1100.
  // Another kind gives null.
  EXPECT_EQ(ranges(), (Ranges{{1000, 1005}}));
  skill_party_member_remark(obj_dude, 1);
  EXPECT_EQ(draws.back().min, 1100);
  EXPECT_EQ(draws.back().max, 1104);
  EXPECT_EQ(skill_party_member_remark(obj_dude, 2), nullptr);
  EXPECT_STREQ(skill_name(kSkillTravel), "Travel");
  // Unknown ids give null for a name, 0 for an image and -5 for the base and the points.
  EXPECT_EQ(skill_name(18), nullptr);
  EXPECT_EQ(skill_image(kSkillTravel), 45);
  EXPECT_EQ(skill_image(-1), 0);
  EXPECT_EQ(skill_base(kSkillUnarmed), 30);
  EXPECT_EQ(skill_base(18), -5);
  EXPECT_EQ(skill_points(obj_dude, 18), -5);
}

}  // namespace
}  // namespace rulestest
