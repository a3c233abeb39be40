// Stats: the effective value's steps, the setters' results, the derived
// stats, the player statistics with the level-ups, and the stat roll.
#include <functional>

#include "rules/combat.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"

namespace rulestest {
namespace {

// Checks what the stat rules return for reads, setters, derived stats, player statistics and
// rolls, with each expected number built up from the defaults. Primary stats start at 5, and
// setting one recomputes the derived stats, which are stored as bases of their own. A read then
// adds bonus, traits, perks, injuries, combat and age and holds the result to the stat's range.
// Experience drives the level, and the level in turn drives the hit-point bonus. The combat state
// and the clock are globals that reset_player does not touch, so tests that change them set them
// back.
class StatTest : public RulesTest {};

TEST_F(StatTest, EffectiveValueSteps) {
  struct Case {
    const char* what;
    // Returning the critter lets one table cover the player, another critter, an item and no
    // object at all.
    std::function<Object*()> setup;  // the critter asked about
    int stat;
    int expected;
  };
  const Case cases[] = {
      {"id 38", [] { return obj_dude; }, 38, 0},
      {"id -1", [] { return obj_dude; }, -1, 0},
      {"default strength", [] { return obj_dude; }, kStatStrength, 5},
      {"traits 1 and 15 give +3 strength",
       [] {
         // Trait 1 gives 2 and trait 15 gives 1, so 5 becomes 8.
         trait_set(1, 15);
         return obj_dude;
       },
       kStatStrength, 8},
      {"trait 2 with strength base 6: carry weight less 60",
       [] {
         // Strength 6 stores a carry weight of 25 + 25 x 6 = 175; trait 2 is taken off when the
         // value is read, which leaves 115.
         stat_set_base(obj_dude, kStatStrength, 6);
         trait_set(2, -1);
         return obj_dude;
       },
       kStatCarryWeight, 175 - 60},
      {"trait 5 cancels the armour-class base",
       [] {
         trait_set(5, -1);
         return obj_dude;
       },
       kStatArmorClass, 0},
      {"trait 5 in combat: the action-point bonus alone",
       [] {
         // The base of 5 is dropped, but the unused action points still count, so the result is 4
         // and not 9.
         trait_set(5, -1);
         combat_state |= kCombatRunning;
         obj_dude->data.critter.combat.ap = 4;
         return obj_dude;
       },
       kStatArmorClass, 4},
      {"armour class in combat adds action points",
       [] {
         combat_state |= kCombatRunning;
         obj_dude->data.critter.combat.ap = 3;
         return obj_dude;
       },
       kStatArmorClass, 8},
      {"armour class outside combat has no action points",
       [] {
         obj_dude->data.critter.combat.ap = 3;
         return obj_dude;
       },
       kStatArmorClass, 5},
      {"perk 84 adds a point of strength",
       [] {
         perk_add_force(obj_dude, 84);
         return obj_dude;
       },
       kStatStrength, 6},
      {"perk 79 only below half the hit points",
       [] {
         perk_add_force(obj_dude, 79);
         // The maximum is 30, so half is 15: 14 is below it and brings the extra point, while 15
         // in the next row is not.
         obj_dude->data.critter.hp = 14;
         return obj_dude;
       },
       kStatStrength, 6},
      {"perk 79 at half the hit points",
       [] {
         perk_add_force(obj_dude, 79);
         obj_dude->data.critter.hp = 15;
         return obj_dude;
       },
       kStatStrength, 5},
      {"perk 78 raises poison resistance by 10",
       [] {
         perk_add_force(obj_dude, 78);
         return obj_dude;
       },
       kStatPoisonResistance, 35},
      {"perks 74 and 75: only the smaller bonus",
       [] {
         perk_add_force(obj_dude, 74);
         perk_add_force(obj_dude, 75);
         return obj_dude;
       },
       kStatDamageResistance + 6, 5},
      {"maximum hit points with perks 108 and 111",
       [] {
         perk_add_force(obj_dude, 108);
         perk_add_force(obj_dude, 111);
         return obj_dude;
       },
       kStatMaxHitPoints, 30 + 2 - 4},
      {"blinded: perception less 5",
       [] {
         // Starting from 8 keeps the result at 3, clear of the minimum of 1, so the full loss of 5
         // shows. From the default 5 it would be 0 and is held at 1, as the next row checks.
         stat_set_base(obj_dude, kStatPerception, 8);
         obj_dude->data.critter.combat.results |= 0x40;
         return obj_dude;
       },
       kStatPerception, 3},
      {"blinded at perception 5 stops at the minimum",
       [] {
         obj_dude->data.critter.combat.results |= 0x40;
         return obj_dude;
       },
       kStatPerception, 1},
      {"age grows a year each 315360000 ticks",
       [] {
         // The default age is 25, and two full years of game time are added on reading.
         game_time_set(kGameTimeStart + 2 * kGameTimeTicksPerYear);
         return obj_dude;
       },
       kStatAge, 27},
      {"a bonus over the maximum is clamped",
       [] {
         // 5 + 20 = 25 is cut to the maximum of 10 when read.
         stat_set_bonus(obj_dude, kStatStrength, 20);
         return obj_dude;
       },
       kStatStrength, 10},
      {"a huge bonus does not overflow",
       [] {
         // The sum has to stop at INT32_MAX; plain int addition of a base and this bonus could
         // wrap to a negative number.
         stat_set_bonus(obj_dude, 10, INT32_MAX);
         return obj_dude;
       },
       10, INT32_MAX},
      {"current hit points", [] { return obj_dude; }, kStatCurrentHitPoints, 30},
      {"traits apply only to the player",
       [this] {
         // The traits are set on the player while the bot is read. Its strength stays 5, where the
         // player's would be 8.
         trait_set(1, 15);
         return make(kFieldBotPid);
       },
       kStatStrength, 5},
      {"an item has no stats", [this] { return make(0x0000001); }, kStatCurrentHitPoints, 0},
      {"no object has no stats", [] { return static_cast<Object*>(nullptr); }, kStatStrength, 0},
  };
  for (const Case& c : cases) {
    reset_player();
    // Set before each row because reset_player clears the player's combat data but not this
    // global; a combat row would otherwise raise the armour class in later rows.
    combat_state = 0;
    game_time_set(kGameTimeStart);
    Object* critter = c.setup();
    EXPECT_EQ(stat_get_value(critter, c.stat), c.expected) << c.what;
  }
  // The loop clears the flag only before a row, so this covers the last one.
  combat_state = 0;
}

TEST_F(StatTest, UnarmedArmourClassInCombat) {
  // Perk 93 with no weapon in hand: twice the action points and a twelfth
  // of the unarmed skill (30 + 2 x 10 = 50).
  perk_add_force(obj_dude, 93);
  combat_state |= kCombatRunning;
  obj_dude->data.critter.combat.ap = 4;
  // 5 from agility, 8 for twice the four action points, and 50 / 12 = 4 in whole numbers: 17.
  EXPECT_EQ(stat_get_value(obj_dude, kStatArmorClass), 5 + 2 * 4 + 50 / 12);
  // A drawn weapon (weapon art code 4) in a hand: the plain bonus.
  Object* spanner = make(0x0000001);
  ASSERT_EQ(item_add(obj_dude, spanner, 1), 0);
  // Carrying the item is not enough; this flag marks it as held. The perk's share then disappears
  // and 5 + 4 = 9 remains.
  spanner->flags |= kObjectInRightHand;
  EXPECT_EQ(stat_get_value(obj_dude, kStatArmorClass), 5 + 4);
  EXPECT_EQ(item_remove(obj_dude, spanner, 1), 0);
  combat_state = 0;
  // The hands are empty again, but outside combat neither the action points nor the perk count.
  EXPECT_EQ(stat_get_value(obj_dude, kStatArmorClass), 5);
}

TEST_F(StatTest, SettersResults) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int stat;
    int value;
    int result;
    int stored;  // the stored base afterwards (stat_get_base_direct)
  };
  // The results tell the reasons apart: -1 for a derived stat, -2 below the minimum, -3 above the
  // maximum and -5 for an unknown id. After a failure the stored base is unchanged. With trait 15
  // the setter stores the value less the trait's point, so 10 is kept as 9, while 1 would become 0
  // and is refused.
  const Case cases[] = {
      {"carry weight is derived", [] {}, kStatCarryWeight, 300, -1, 150},
      {"strength 11 is above the maximum", [] {}, kStatStrength, 11, -3, 5},
      {"strength 0 is below the minimum", [] {}, kStatStrength, 0, -2, 5},
      {"strength 7", [] {}, kStatStrength, 7, 0, 7},
      {"trait 15 gives +1: strength 10 stores 9", [] { trait_set(15, -1); }, kStatStrength, 10, 0,
       9},
      {"trait 15: strength 1 stores 0, below the minimum", [] { trait_set(15, -1); }, kStatStrength,
       1, -2, 5},
      {"age 30", [] {}, kStatAge, 30, 0, 30},
      {"stat 38", [] {}, 38, 1, -5, 0},
      {"stat -1", [] {}, -1, 1, -5, 0},
  };
  for (const Case& c : cases) {
    reset_player();
    c.setup();
    EXPECT_EQ(stat_set_base(obj_dude, c.stat, c.value), c.result) << c.what;
    // Reads the stored number without the trait's point, which is why a successful 10 shows up as
    // 9.
    EXPECT_EQ(stat_get_base_direct(obj_dude, c.stat), c.stored) << c.what;
  }
}

TEST_F(StatTest, PrimaryChangesRecomputeDerivedStats) {
  // Endurance 10, agility 9, luck 8, perception 7 and strength 2.
  const int values[7] = {2, 7, 10, 5, 5, 9, 8};
  for (int stat = 0; stat < 7; ++stat) ASSERT_EQ(stat_set_base(obj_dude, stat, values[stat]), 0);
  struct Expected {
    int stat;
    int value;
  };
  // Worked from the values above: hit points 15 + strength 2 + twice endurance 10 = 37, carry
  // weight 25 + 25 x 2 = 75, sequence twice perception 7 = 14, poison resistance 5 x 10 = 50.
  // Armour class equals agility, and critical chance equals luck.
  const Expected expected[] = {
      {kStatMaxHitPoints, 15 + 2 + 20},
      {kStatMaxActionPoints, 5 + 4},
      {kStatArmorClass, 9},
      {kStatMeleeDamage, 1},
      {kStatCarryWeight, 75},
      {kStatSequence, 14},
      {kStatHealingRate, 3},
      {kStatCriticalChance, 8},
      {kStatBetterCriticals, 0},
      {kStatRadiationResistance, 20},
      {kStatPoisonResistance, 50},
  };
  for (const Expected& e : expected) EXPECT_EQ(stat_get_base_direct(obj_dude, e.stat), e.value);
  // Maximum hit points read the base with the trait modifier, not the
  // effective strength.
  trait_set(1, -1);
  // Derived stats are stored, so they are recomputed here after the trait change. Trait 1 makes
  // strength 2 count as 4, which lifts the maximum from 37 to 39.
  stat_recalc_derived(obj_dude);
  EXPECT_EQ(stat_get_base_direct(obj_dude, kStatMaxHitPoints), 15 + 4 + 20);
}

TEST_F(StatTest, CurrentValuesGoThroughTheCritter) {
  EXPECT_EQ(stat_set_base(obj_dude, kStatCurrentHitPoints, 12), 0);
  EXPECT_EQ(stat_get_value(obj_dude, kStatCurrentHitPoints), 12);
  // Current hit points have no separate bonus: the 5 is added to the present 12, giving 17.
  EXPECT_EQ(stat_set_bonus(obj_dude, kStatCurrentHitPoints, 5), 0);
  EXPECT_EQ(stat_get_value(obj_dude, kStatCurrentHitPoints), 17);
  // Never above the maximum.
  EXPECT_EQ(stat_set_base(obj_dude, kStatCurrentHitPoints, 500), 0);
  EXPECT_EQ(stat_get_value(obj_dude, kStatCurrentHitPoints), 30);
  // The player's poison resistance (25) takes a quarter of the 40.
  EXPECT_EQ(stat_set_bonus(obj_dude, kStatPoisonLevel, 40), 0);
  // 25 % of 40 is 10, so 30 arrives.
  EXPECT_EQ(stat_get_value(obj_dude, kStatPoisonLevel), 30);
  // The base of 35..37 is the current value; other ids outside 0..34 give 0.
  EXPECT_EQ(stat_get_base(obj_dude, kStatPoisonLevel), 30);
  EXPECT_EQ(stat_get_base(obj_dude, 38), 0);
  // What was added above went into the current level, so no bonus is stored to read back.
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatPoisonLevel), 0);
  // Setters refuse objects that are not critters.
  Object* item = make(0x0000001);
  // The same -5 as for an unknown stat id, also for a null object.
  EXPECT_EQ(stat_set_base(item, kStatStrength, 5), -5);
  EXPECT_EQ(stat_set_bonus(item, kStatCurrentHitPoints, 5), -5);
  EXPECT_EQ(stat_set_base(nullptr, kStatAge, 20), -5);
}

TEST_F(StatTest, TextsAndWords) {
  EXPECT_STREQ(stat_name(kStatStrength), "Might");
  EXPECT_STREQ(stat_name(37), "Ray level");
  EXPECT_EQ(stat_name(38), nullptr);
  EXPECT_EQ(stat_description(-1), nullptr);
  EXPECT_EQ(stat_image(8), 75);
  EXPECT_EQ(stat_image(99), 0);
  // Values outside 1..10 use the word at the nearer end, so 0 reads like 1 and 12 like 10.
  EXPECT_STREQ(stat_value_word(0), stat_value_word(1));
  EXPECT_STREQ(stat_value_word(12), stat_value_word(10));
  EXPECT_STREQ(stat_value_word(10), "Peerless");
  EXPECT_STREQ(stat_pc_name(kPcStatLevel), "Level");
  EXPECT_EQ(stat_pc_name(5), nullptr);
}

TEST_F(StatTest, PlayerStatisticsRanges) {
  struct Case {
    int id;
    int value;
    int result;
  };
  // Reputation runs from -20 to 20 and the level from 1 to 99; unspent points cannot go below 0.
  // Results follow stat_set_base: -2 too low, -3 too high, -5 unknown id.
  const Case cases[] = {
      {kPcStatReputation, 21, -3},
      {kPcStatReputation, -21, -2},
      {kPcStatReputation, -20, 0},
      {kPcStatLevel, 0, -2},
      {kPcStatLevel, 100, -3},
      {kPcStatUnspentSkillPoints, -1, -2},
      {5, 0, -5},
      {-1, 0, -5},
      {kPcStatKarma, 7, 0},
  };
  for (const Case& c : cases) {
    // Kept so that a refused value can be shown to leave the statistic as it was. For an unknown
    // id both reads give 0.
    const int before = stat_pc_get(c.id);
    EXPECT_EQ(stat_pc_set(c.id, c.value), c.result) << c.id << " " << c.value;
    EXPECT_EQ(stat_pc_get(c.id), c.result == 0 ? c.value : before) << c.id << " " << c.value;
  }
  EXPECT_EQ(stat_pc_get(9), 0);
  // Level n needs 1000 x n x (n - 1) / 2 experience: 3 gives 3000 and 98 gives 4753000. At 99
  // there is no amount, hence -1.
  const int levels[][2] = {{1, 0}, {2, 1000}, {3, 3000}, {4, 6000}, {98, 4753000}, {99, -1}};
  for (const auto& l : levels) EXPECT_EQ(stat_pc_exp_for_level(l[0]), l[1]) << l[0];
}

TEST_F(StatTest, LevelUpAndBack) {
  // Exactly the threshold of level 3, which already counts as reached. The player passes through
  // two levels in one call and gets the text for each.
  ASSERT_EQ(stat_pc_set(kPcStatExperience, 3000), 0);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 3);
  EXPECT_EQ(testsupport::count_of(monitor(), "You have reached a new level!"), 2u);
  EXPECT_EQ(critter_player_flag_test(3), 1);
  // Endurance 5: 5 / 2 + 2 = 4 hit points a level.
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatMaxHitPoints), 8);
  EXPECT_EQ(stat_get_value(obj_dude, kStatMaxHitPoints), 38);
  // The gain goes to the current hit points as well as to the maximum, so an unhurt player stays
  // unhurt: 30 + 2 x 4 = 38.
  EXPECT_EQ(stat_get_value(obj_dude, kStatCurrentHitPoints), 38);

  // 500 is below the 1000 that level 2 needs, so setting the experience directly takes both levels
  // back, along with their hit points and player flag 3.
  ASSERT_EQ(stat_pc_set(kPcStatExperience, 500), 0);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 1);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 500);
  EXPECT_EQ(critter_player_flag_test(3), 0);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatMaxHitPoints), 0);
  EXPECT_EQ(stat_get_value(obj_dude, kStatMaxHitPoints), 30);
  EXPECT_EQ(stat_get_value(obj_dude, kStatCurrentHitPoints), 30);
}

TEST_F(StatTest, ExperienceWithPerksAndAtTheTop) {
  // Perk 28 adds 4 hit points a rank at each level; perk 50 5 % a rank.
  perk_add_force(obj_dude, 28);
  perk_add_force(obj_dude, 50);
  perk_add_force(obj_dude, 50);
  EXPECT_EQ(stat_pc_add_experience(1000), 0);
  // Two ranks of perk 50 add 10 %, so 1000 becomes 1100, enough for level 2.
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 1100);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 2);
  // One level gained: 4 from endurance and 4 from the single rank of perk 28.
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatMaxHitPoints), 8);
  // No overflow for any amount a script passes.
  EXPECT_EQ(stat_pc_add_experience(INT32_MAX), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), INT32_MAX);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 99);
  // Negative experience lowers the experience but not the level.
  EXPECT_EQ(stat_pc_add_experience(INT32_MIN), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), 0);
  EXPECT_EQ(stat_pc_get(kPcStatLevel), 99);
}

TEST_F(StatTest, RollDrawsOneToTen) {
  // Starts at a value no roll below can produce, so a margin left unwritten would show.
  int margin = 99;
  const int result = stat_roll(obj_dude, kStatLuck, 2, &margin);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].min, 1);
  EXPECT_EQ(draws[0].max, 10);
  // Luck 5 plus 2 against the draw: 7 gives a margin of 0 and succeeds, 8 gives -1 and fails.
  EXPECT_EQ(margin, 5 + 2 - draws[0].value);
  EXPECT_EQ(result, margin >= 0 ? ROLL_SUCCESS : ROLL_FAILURE);
  // Against luck 5 - 20 every roll fails, against 5 + 10 every roll succeeds.
  for (int i = 0; i < 20; ++i) {
    // Even a draw of 1 leaves -15 - 1 = -16 here, and even a 10 leaves 15 - 10 = 5 on the next
    // line, so neither result depends on the generator.
    EXPECT_EQ(stat_roll(obj_dude, kStatLuck, -20, nullptr), ROLL_FAILURE);
    EXPECT_EQ(stat_roll(obj_dude, kStatLuck, 10, nullptr), ROLL_SUCCESS);
  }
}

}  // namespace
}  // namespace rulestest
