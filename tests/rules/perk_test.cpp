// Perks and traits: availability by level, requirements and primary stats,
// adding and removing ranks with their effects, the rank rows of the party
// types, and the traits' modifiers.
#include <array>
#include <filesystem>

#include "game/game.h"
#include "game/game_input.h"
#include "rules/rules_fixture.h"
#include "world/light.h"

namespace rulestest {
namespace {

// Perk and trait calls are made on the player and on made critters, and the result is read back as
// a return value, a rank, a bonus or an offer list. Ranks, bonuses, skills and level live on
// shared state, so a step inside a test sees what earlier steps left, and loops that need a clean
// start call reset_player first. The helpers set up or snapshot that state.
class PerkTest : public RulesTest {
 protected:
  // The buffer has room for kPerkTotal ids and is not initialised, so just the first count entries
  // are copied out.
  std::vector<int> available(Object* critter) {
    int ids[kPerkTotal];
    const int count = perk_list_available(critter, ids);
    return std::vector<int>(ids, ids + count);
  }
  // Writes base values, not bonuses, so perk effects already applied as bonuses are left alone.
  void primaries(int value) {
    for (int stat = 0; stat < kStatPrimaryCount; ++stat) stat_set_base(obj_dude, stat, value);
  }
  // Returns the bonuses by value, so a snapshot stays fixed while perks change the critter and can
  // be compared with == afterwards.
  std::array<int, kSavedStatCount> bonuses(Object* critter) {
    std::array<int, kSavedStatCount> out{};
    for (int stat = 0; stat < kSavedStatCount; ++stat)
      out[size_t(stat)] = stat_get_bonus(critter, stat);
    return out;
  }
};

// The whole vector is compared, so the order of the ids matters as well as which ones are offered.
TEST_F(PerkTest, AvailableForCharacters) {
  struct Case {
    const char* what;
    int level;
    int primary;  // every primary stat
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"a new character", 1, 5, {}},
      {"level 3, every stat 5", 3, 5, {0, 48, 49, 50, 92, 94, 105}},
      {"level 3, every stat 10", 3, 10, {0,  2,  6,  7,  9,  10, 12, 13, 16,  19,
                                         45, 48, 49, 50, 80, 81, 92, 94, 104, 105}},
  };
  for (const Case& c : cases) {
    // Perks, stats and level from the previous case would change the offer, so the reset comes
    // before the case's own values are set.
    reset_player();
    primaries(c.primary);
    stat_pc_set(kPcStatLevel, c.level);
    EXPECT_EQ(available(obj_dude), c.expected) << c.what;
  }
}

TEST_F(PerkTest, Requirements) {
  stat_pc_set(kPcStatLevel, 30);
  primaries(10);
  // A perk of one rank, once held, is offered no more.
  EXPECT_EQ(perk_can_add(obj_dude, 0), 1);
  EXPECT_EQ(perk_add(obj_dude, 0), 0);
  EXPECT_EQ(perk_can_add(obj_dude, 0), 0);
  EXPECT_EQ(perk_add(obj_dude, 0), -1);
  // Force passes over the requirements but still keeps a rank limit: perk 0 has one rank and it is
  // taken.
  EXPECT_EQ(perk_add_force(obj_dude, 0), -1);
  // Granted perks are never offered, but force raises them without limit.
  EXPECT_EQ(perk_can_add(obj_dude, 60), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(perk_add_force(obj_dude, 60), 0);
  EXPECT_EQ(perk_level(obj_dude, 60), 5);
  // Min level 310: never.
  for (int perk : {27, 36, 40, 42, 44}) EXPECT_EQ(perk_can_add(obj_dude, perk), 0) << perk;
  // Kind 1 (perk 31): skill 13 or skill 12 at 40.
  EXPECT_EQ(perk_can_add(obj_dude, 31), 1) << "skill 12 is 4 x 10 = 40";
  // Skill 12 falls to 4 x 9 = 36 and skill 13 stands at 3 x 9 = 27, so neither reaches 40.
  stat_set_base(obj_dude, kStatIntelligence, 9);
  EXPECT_EQ(perk_can_add(obj_dude, 31), 0) << "36 and 27";
  // 27 + 13 = 40, exactly the threshold, so a skill equal to the required value is enough.
  player().skills[kSkillRobotRepair] = 13;
  EXPECT_EQ(perk_can_add(obj_dude, 31), 1) << "skill 13 at 40";
  // Kind 2 (perk 25): skill 8 and skill 3 at 80.
  EXPECT_EQ(perk_can_add(obj_dude, 25), 0);
  player().skills[kSkillSneaking] = 45;  // 5 + 30 + 45
  EXPECT_EQ(perk_can_add(obj_dude, 25), 0) << "unarmed 30 + 2 x 20 = 70";
  // Unarmed goes from 70 to 80 while sneaking stays at 80. Kind 2 needs both, where kind 1 was
  // content with one.
  player().skills[kSkillUnarmed] = 10;
  EXPECT_EQ(perk_can_add(obj_dude, 25), 1);
  player().skills[kSkillUnarmed] = 0;
  stat_set_base(obj_dude, kStatStrength, 1);
  EXPECT_EQ(perk_can_add(obj_dude, 25), 0) << "unarmed 30 + 2 x 11 = 52";
  // A primary value of -10 (perk 84) only while the stat is below 10.
  stat_set_base(obj_dude, kStatStrength, 10);
  EXPECT_EQ(perk_can_add(obj_dude, 84), 0);
  stat_set_base(obj_dude, kStatStrength, 9);
  EXPECT_EQ(perk_can_add(obj_dude, 84), 1);
  // The level counts for the player.
  stat_pc_set(kPcStatLevel, 11);
  // Strength is still 9, as in the accepted check above, so the drop from level 30 to 11 alone
  // causes the refusal.
  EXPECT_EQ(perk_can_add(obj_dude, 84), 0);
  // Bad ids.
  EXPECT_EQ(perk_can_add(obj_dude, 119), 0);
  EXPECT_EQ(perk_add(obj_dude, -1), -1);
  EXPECT_EQ(perk_add_force(obj_dude, 119), -1);
  EXPECT_EQ(perk_sub(obj_dude, 119), -1);
  EXPECT_EQ(perk_sub(obj_dude, 1), -1) << "no rank to take";
  // Reading a rank with a bad id gives 0, while the calls that change ranks give -1.
  EXPECT_EQ(perk_level(obj_dude, 500), 0);
}

TEST_F(PerkTest, GlobalVariableRequirement) {
  // The file has to be in place before game_load_info runs, because the global variables come from
  // it.
  std::filesystem::copy_file(std::filesystem::path(VL_SAMPLE_DIR) / "data" / "bastion13.gam",
                             data_ / "data" / "bastion13.gam");
  ASSERT_EQ(game_load_info(), 0);
  // Stops the test before index 0 of an empty array is written.
  ASSERT_GT(game_global_vars_count(), 0);
  stat_pc_set(kPcStatLevel, 6);
  player().skills[kSkillStealing] = 35;  // 15 + 35
  // The skill is already at 15 + 35 = 50, so the variable being one short of 50 is what refuses
  // the perk. The last check swaps the roles: variable 50, skill 49.
  game_global_vars_data()[0] = 49;
  EXPECT_EQ(perk_can_add(obj_dude, 91), 0);
  game_global_vars_data()[0] = 50;
  EXPECT_EQ(perk_can_add(obj_dude, 91), 1);
  player().skills[kSkillStealing] = 34;
  EXPECT_EQ(perk_can_add(obj_dude, 91), 0);
}

TEST_F(PerkTest, AddingThenRemovingLeavesTheBonuses) {
  // Starting from a bonus that is not zero catches a removal that clears a bonus instead of
  // subtracting its own share.
  stat_set_bonus(obj_dude, kStatStrength, 1);
  const auto before = bonuses(obj_dude);
  for (int perk = 0; perk < kPerkTotal; ++perk) {
    // Perk 92 acts on experience and has its own test, LevelExperience.
    if (perk == 92) continue;
    reset_player();
    // Set again after each reset so that the player matches the snapshot in before.
    stat_set_bonus(obj_dude, kStatStrength, 1);
    ASSERT_EQ(perk_add_force(obj_dude, perk), 0) << perk;
    ASSERT_EQ(perk_sub(obj_dude, perk), 0) << perk;
    EXPECT_EQ(bonuses(obj_dude), before) << perk;
  }
  // The stat column and a granted perk's primary values.
  reset_player();
  perk_add_force(obj_dude, 62);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatRadiationResistance), 30);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatStrength), 3);
  perk_add_force(obj_dude, 54);
  // Perk effects add up: 3 from perk 62 and -2 from perk 54 leave 1.
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatStrength), 1);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatAgility), -3);
  perk_add_force(obj_dude, 13);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatCarryWeight), 50);
}

TEST_F(PerkTest, LevelExperience) {
  stat_pc_set(kPcStatExperience, 1500);
  ASSERT_EQ(stat_pc_get(kPcStatLevel), 2);
  ASSERT_EQ(perk_add_force(obj_dude, 92), 0);
  // The perk lifts experience from 1500 to the 3000 where level 3 begins, and the level follows.
  // Removing it takes the same 1500 back.
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 3000);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 3);
  ASSERT_EQ(perk_sub(obj_dude, 92), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 1500);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 2);
  // Without a next level it gives nothing (and takes nothing back).
  stat_pc_set(kPcStatLevel, 98);
  stat_pc_set(kPcStatExperience, 4753000);
  ASSERT_EQ(perk_add_force(obj_dude, 92), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 4753000);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 99);
  // Success here means a rank was held, since perk_sub gives -1 without one. The perk is recorded
  // even when it grants no experience.
  ASSERT_EQ(perk_sub(obj_dude, 92), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 4753000);
}

TEST_F(PerkTest, RowsOfPartyTypesAndOthers) {
  // The sample's table: the player and two member types.
  ASSERT_EQ(partyMemberTypeCount(), 3);
  Object* bot = make(kFieldBotPid);
  EXPECT_EQ(perk_add_force(bot, 30), 0);
  EXPECT_EQ(perk_level(bot, 30), 1);
  EXPECT_EQ(perk_level(obj_dude, 30), 0);
  EXPECT_EQ(stat_get_bonus(bot, kStatPoisonResistance), 25);
  // A critter of no party type keeps no perks: reads 0, writes refused.
  Object stranger = *bot;
  // The copy differs from the bot in its pid alone, so the refusals below come from the pid
  // matching no party type.
  stranger.pid = 0x1000007;
  // The player now holds the perk, so a stranger wrongly read from the player's row would show 1
  // instead of 0.
  perk_add_force(obj_dude, 30);
  debug_.clear();
  EXPECT_EQ(perk_level(&stranger, 30), 0);
  EXPECT_EQ(perkGetLevelData(&stranger), nullptr);
  ASSERT_NE(perkGetLevelData(bot), nullptr);
  EXPECT_EQ(perkGetLevelData(bot)[30], 1);
  EXPECT_NE(monitor().find("Can't find party member match!"), std::string::npos);
  EXPECT_EQ(perk_add_force(&stranger, 30), -1);
  EXPECT_EQ(perk_add(&stranger, 30), -1);
  EXPECT_EQ(perk_sub(&stranger, 30), -1);
  // Not a critter: no ranks and no effects.
  Object* item = make(0x0000001);
  EXPECT_EQ(perk_level(item, 30), 0);
  EXPECT_EQ(perk_add_force(item, 30), -1);
  debug_.clear();
  perk_add_effect(item, 30);
  perk_remove_effect(item, 30);
  EXPECT_NE(monitor().find("perk_remove_effect: Was called on non-critter!"), std::string::npos);
  // perk_reset clears every row.
  perk_reset();
  // The bot and the player each held a rank until the reset, so both zeros mean something.
  EXPECT_EQ(perk_level(bot, 30), 0);
  EXPECT_EQ(perk_level(obj_dude, 30), 0);
}

TEST_F(PerkTest, SneakingInLowLight) {
  perk_add_force(obj_dude, 38);
  light_set_ambient(0x10000, 0);
  EXPECT_EQ(perk_skill_bonus(obj_dude, kSkillSneaking), 0);
  light_set_ambient(0x4000, 0);
  EXPECT_EQ(perk_skill_bonus(obj_dude, kSkillSneaking), 20);
  // The two perks add up at low light: 20 + 10 = 30.
  perk_add_force(obj_dude, 105);
  EXPECT_EQ(perk_skill_bonus(obj_dude, kSkillSneaking), 30);
  light_set_ambient(0x10000, 0);
  EXPECT_EQ(perk_skill_bonus(obj_dude, kSkillFirearms), 0);
}

TEST_F(PerkTest, Texts) {
  EXPECT_STREQ(perk_name(0), "Knack 0");
  EXPECT_STREQ(perk_name(118), "Knack 118");
  // Perk ids run from 0 to 118. Past the end a name is null, but an image is 0.
  EXPECT_EQ(perk_name(119), nullptr);
  EXPECT_STREQ(perk_description(5), "Special ability number 5.");
  EXPECT_EQ(perk_image(93), 159);
  EXPECT_EQ(perk_image(-3), 0);
}

TEST_F(PerkTest, TraitModifiers) {
  struct Case {
    int first;
    int second;
    int stat;
    int expected;
  };
  // The expected values in the table are stated for a base strength of 6, so it is set before they
  // are read.
  stat_set_base(obj_dude, kStatStrength, 6);
  const Case stats[] = {
      {1, 15, kStatStrength, 3},        {2, -1, kStatCarryWeight, -60},
      {2, 15, kStatAgility, 2},         {5, -1, kStatArmorClass, -5},
      {5, -1, kStatSequence, 5},        {0, -1, kStatPoisonResistance, -25},
      {0, -1, kStatHealingRate, 2},     {6, -1, kStatBetterCriticals, -30},
      {4, -1, kStatCriticalChance, 10}, {1, -1, kStatMaxActionPoints, -2},
      {13, -1, kStatStrength, 0},       {-1, -1, kStatStrength, 0},
  };
  for (const Case& c : stats) {
    // Both slots are overwritten, with -1 for an empty one, so no reset is needed between cases.
    trait_set(c.first, c.second);
    EXPECT_EQ(trait_stat_modifier(c.stat), c.expected)
        << c.first << " " << c.second << " " << c.stat;
  }
  // The same struct serves again, with a skill id in its stat field. Traits 10 and 15 together
  // show effects adding up: 15 - 10 = 5.
  const Case skills[] = {
      {10, -1, kSkillFirearms, -10}, {10, -1, kSkillBartering, 15}, {10, 15, kSkillLightHealing, 5},
      {15, -1, kSkillTravel, -10},   {13, -1, kSkillTravel, 0},
  };
  for (const Case& c : skills) {
    trait_set(c.first, c.second);
    EXPECT_EQ(trait_skill_modifier(c.stat), c.expected) << c.first << " " << c.second;
  }
  trait_set(-1, -1);
  // The id is matched against the slots as it is, so asking for -1 answers 1 while a slot is
  // empty.
  EXPECT_EQ(trait_is_selected(-1), 1);
  trait_set(3, 99);
  // Both start at 0, a value that neither check accepts, so trait_get must really have written
  // them.
  int first = 0;
  int second = 0;
  trait_get(&first, &second);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, -1) << "a bad id from outside empties the slot";
  EXPECT_EQ(trait_is_selected(3), 1);
  EXPECT_STREQ(trait_name(15), "Talented");
  EXPECT_EQ(trait_name(16), nullptr);
  EXPECT_EQ(trait_image(13), 94);
  EXPECT_EQ(trait_image(16), 0);
}

}  // namespace
}  // namespace rulestest
