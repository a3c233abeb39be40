// The chance to hit, case by case as worked out by hand: distance with perception and weapon
// perks, blindness, the line of fire, strength and traits, armour with ammunition, the body
// part, large and prone targets, light, the start record, difficulty and the cap.
#include <functional>
#include <string>

#include "rules/combat_fixture.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/trait.h"

namespace rulestest {
namespace {

using namespace sample;

class ToHitTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    // The sample critter without armour class of its own.
    data_of(put(kFieldBotPid, from_player(0, 9))).base_stats[kStatArmorClass] = 0;
  }
};

struct ToHitCase {
  const char* name;
  int32_t weapon;  // in the player's right hand; 0 none
  int hit_mode;
  int32_t target_pid;
  int hexes;  // to the right of the player
  int location;
  int check_range;
  std::function<void(Object* target)> setup;
  std::function<int(int base)> expected;  // from the skill of the attack
};

TEST_F(ToHitTest, CasesWorkedOutByHand) {
  ASSERT_EQ(stat_get_value(obj_dude, kStatPerception), 5);
  auto none = [](Object*) {};
  const ToHitCase cases[] = {
      // A scope (perk 64) at 3 hexes counts 3 + 8 = 11: 44 off; perception is not applied.
      {"scope at 3", kSampleLongRifle, 2, kFieldBotPid, 3, 8, 1, none,
       [](int b) { return b - 44; }},
      // At 10: 10 - 5 x (PE - 2) = -5, a bonus of 20, also without range checks.
      {"scope at 10", kSampleLongRifle, 2, kFieldBotPid, 10, 8, 1, none,
       [](int b) { return b + 20; }},
      {"scope at 10 unchecked", kSampleLongRifle, 2, kFieldBotPid, 10, 8, 0, none,
       [](int b) { return b + 20; }},
      // Perk 59: +20; at 7 hexes 7 - 2 x 3 = 1: 4 off, only with range checks.
      {"accurate at 7", kSampleMarksman, 2, kFieldBotPid, 7, 8, 1, none,
       [](int b) { return b + 16; }},
      {"accurate at 7 unchecked", kSampleMarksman, 2, kFieldBotPid, 7, 8, 0, none,
       [](int b) { return b + 20; }},
      // Perk 58: factor 4, 20 - 4 x 3 = 8: 32 off.
      {"long range at 20", kSampleCarbine, 2, kFieldBotPid, 20, 8, 1, none,
       [](int b) { return b - 32; }},
      // The floor of -2 x PE: 1 - 4 x 3 = -11 becomes -10, a bonus of 40.
      {"long range at 1", kSampleCarbine, 2, kFieldBotPid, 1, 8, 1, none,
       [](int b) { return b + 40; }},
      // Perk 14, rank 1: two hexes less, 8 - 2 = 6: 24 off.
      {"keen sight", kSampleCarbine, 2, kFieldBotPid, 20, 8, 1,
       [](Object*) { perk_add_force(obj_dude, 14); }, [](int b) { return b - 24; }},
      // Blinded: PE 5 - 5 counts as 1; 12 - 2 x (1 - 2) = 14 hexes at 12 each, and -25.
      {"blinded", kSampleMarksman, 2, kFieldBotPid, 12, 8, 1,
       [](Object*) { obj_dude->data.critter.combat.results |= 0x40; },
       [](int b) { return b + 20 - 14 * 12 - 25; }},
      // One critter in the line of fire: -10; a large one: -20.
      {"a critter in the way", kSampleMarksman, 2, kFieldBotPid, 6, 8, 1,
       [this](Object* t) {
         put(kFieldBotPid, from_player(1, 3));
         data_of(t).base_stats[kStatArmorClass] = 0;  // a new critter sets its derived stats
       },
       [](int b) { return b + 20 - 10; }},
      {"a large critter in the way", kSampleMarksman, 2, kFieldBotPid, 6, 8, 1,
       [this](Object*) { put(kSampleGreatStrider, from_player(1, 3)); },
       [](int b) { return b + 20 - 20; }},
      // The head of a ranged attack: -40; of a melee attack half of it; the eyes: -30.
      {"ranged head", kSampleMarksman, 2, kFieldBotPid, 1, 0, 1, none,
       [](int b) { return b + 20 + 20 - 40; }},
      {"melee head", kSampleSpanner, 2, kFieldBotPid, 1, 0, 1, none, [](int b) { return b - 20; }},
      {"melee eyes", kSampleSpanner, 2, kFieldBotPid, 1, 6, 1, none, [](int b) { return b - 30; }},
      {"a punch at the groin", 0, kHitModePunch, kFieldBotPid, 1, 7, 1, none,
       [](int b) { return b - 15; }},
      // A reload has no skill; the location counts half.
      {"a reload", kSamplePistol, 7, kFieldBotPid, 1, 0, 1, none, [](int) { return -20; }},
      // Large targets +15; knocked down or out +40.
      {"a large target", kSampleSpanner, 2, kSampleGreatStrider, 2, 8, 1, none,
       [](int b) { return b + 15; }},
      {"knocked down", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object* t) { t->data.critter.combat.results |= 0x02; }, [](int b) { return b + 40; }},
      {"knocked out", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object* t) { t->data.critter.combat.results |= 0x01; }, [](int b) { return b + 40; }},
      // Armour class, and the loaded ammunition's modifier (slugs: -5), not below 0; the scope
      // counts the one hex as 9.
      {"armour class 8", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object* t) { data_of(t).base_stats[kStatArmorClass] = 8; }, [](int b) { return b - 8; }},
      {"armour class 8 against slugs", kSampleLongRifle, 2, kFieldBotPid, 1, 8, 1,
       [](Object* t) { data_of(t).base_stats[kStatArmorClass] = 8; },
       [](int b) { return b - 36 - 3; }},
      {"armour class 3 against slugs", kSampleLongRifle, 2, kFieldBotPid, 1, 8, 1,
       [](Object* t) { data_of(t).base_stats[kStatArmorClass] = 3; }, [](int b) { return b - 36; }},
      // Strength 5 against 7: 40 off; perk 106 makes up 3.
      {"too weak", kSampleMaul, 2, kFieldBotPid, 1, 8, 1, none, [](int b) { return b - 40; }},
      {"too weak with a sure grip", kSampleMaul, 2, kFieldBotPid, 1, 8, 1,
       [](Object*) { perk_add_force(obj_dude, 106); }, [](int b) { return b; }},
      // Trait 3: -40 with two hands, +20 with one.
      {"one hand, two-handed", kSampleLongRifle, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { trait_set(3, -1); }, [](int b) { return b + 20 - 40; }},
      {"one hand, one-handed", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object*) { trait_set(3, -1); }, [](int b) { return b + 20; }},
      // The light on the target, for the player: the bands and their edges (out of the
      // player's own light; melee chances count no distance).
      {"dark", kSampleSpanner, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0x6666, 0); }, [](int b) { return b - 40; }},
      {"dim", kSampleSpanner, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0x6667, 0); }, [](int b) { return b - 25; }},
      {"dim to its edge", kSampleSpanner, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0x9999, 0); }, [](int b) { return b - 25; }},
      {"shaded", kSampleSpanner, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0x999A, 0); }, [](int b) { return b - 10; }},
      {"shaded to its edge", kSampleSpanner, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0xCCCC, 0); }, [](int b) { return b - 10; }},
      {"lit", kSampleSpanner, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0xCCCD, 0); }, [](int b) { return b; }},
      {"dark with a night sight", kSampleGlowRifle, 2, kFieldBotPid, 10, 8, 1,
       [](Object*) { light_set_ambient(0, 0); }, [](int b) { return b - 16; }},
      // The start record's bonus; the cap of 95.
      {"start record bonus", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object*) {
         static CombatStartInfo start{};
         start.to_hit_bonus = 10;
         combat_attack_set_start_record(&start);
       },
       [](int b) { return b + 10; }},
      {"the cap", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object*) {
         static CombatStartInfo start{};
         start.to_hit_bonus = 500;
         combat_attack_set_start_record(&start);
       },
       [](int) { return 95; }},
      // The player's own attacks know no difficulty.
      {"the player at difficulty 0", kSampleSpanner, 2, kFieldBotPid, 1, 8, 1,
       [](Object*) { config_set_value(&game_config, "preferences", "combat_difficulty", 0); },
       [](int b) { return b; }},
  };
  for (const ToHitCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_player();
    obj_dude->data.critter.combat.team = 0;
    light_set_ambient(0x10000, 0);
    combat_attack_set_start_record(nullptr);
    config_set_value(&game_config, "preferences", "combat_difficulty", 1);
    if (c.weapon != 0) wield(obj_dude, c.weapon);
    Object* target = foe(c.target_pid, from_player(1, c.hexes));
    target->data.critter.combat.ap = 0;
    data_of(target).base_stats[kStatArmorClass] = 0;
    c.setup(target);
    const int base = item_attack_skill_level(obj_dude, c.hit_mode);
    EXPECT_EQ(
        determine_to_hit(obj_dude, obj_dude->tile, target, c.location, c.hit_mode, c.check_range),
        c.expected(base))
        << "skill " << base;
    clear_map();
  }
}

// Another team's critter: difficulty 0 takes 20 off, 2 adds 20; on the player's team nothing.
TEST_F(ToHitTest, DifficultyMovesOnlyTheOtherTeams) {
  Object* bot = foe(kFieldBotPid, from_player(1, 1));
  wield(bot, kSampleSpanner);
  const int base = item_attack_skill_level(bot, 2);
  const int ac = stat_get_value(obj_dude, kStatArmorClass);
  const int light = 0;  // critters see in any light
  const int cases[][3] = {{0, 1, -20}, {1, 1, 0}, {2, 1, 20}, {0, 0, 0}, {2, 0, 0}};
  for (const auto& c : cases) {
    config_set_value(&game_config, "preferences", "combat_difficulty", c[0]);
    bot->data.critter.combat.team = c[1];
    EXPECT_EQ(determine_to_hit(bot, bot->tile, obj_dude, 8, 2, 1),
              std::min(95, base - ac + light + c[2]))
        << "difficulty " << c[0] << " team " << c[1];
  }
  light_set_ambient(0, 0);
  bot->data.critter.combat.team = 1;
  config_set_value(&game_config, "preferences", "combat_difficulty", 1);
  EXPECT_EQ(determine_to_hit(bot, bot->tile, obj_dude, 8, 2, 1), std::min(95, base - ac))
      << "no light penalty for critters";
}

// A hopeless chance is returned as it is, and logged below -100.
TEST_F(ToHitTest, AVeryBadChanceIsReturnedAndLogged) {
  wield(obj_dude, kSampleMarksman);
  obj_dude->data.critter.combat.results |= 0x40;
  Object* far = foe(kFieldBotPid, from_player(1, 15));
  const int chance = determine_to_hit(obj_dude, obj_dude->tile, far, 6, 2, 1);
  EXPECT_LT(chance, -100);
  EXPECT_NE(debug_.text().find("Whoa! Bad skill value in determine_to_hit!"), std::string::npos);
  EXPECT_EQ(combat_to_hit(obj_dude, far, 6, 2), chance);
  EXPECT_GT(combat_to_hit_no_range(obj_dude, far, 6, 2), chance);
  EXPECT_EQ(combat_to_hit_from_tile(obj_dude, from_player(1, 1), far, 6, 2), chance + 12)
      << "a hex nearer";
}

}  // namespace
}  // namespace rulestest
