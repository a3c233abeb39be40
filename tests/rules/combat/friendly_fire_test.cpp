// The AI's friendly-fire test over a real combat list: a team-mate near the target counts as
// hurt only when the blast's maximum damage passes its threshold and its resistance, taken
// itself as the factor, leaves something.
#include <vector>

#include "rules/combat/combat_fixture.h"
#include "rules/combat_ai.h"
#include "rules/item.h"
#include "tools/sample/protos.h"
#include "world/tile.h"

namespace rulestest {
namespace {

TEST_F(CombatTest, ATeamMateCountsAsHurtByItsResistanceAndThreshold) {
  Object* shooter = critter_at(kWalker, tile_in_direction(kPlayerTile, 4, 2), 1);
  Object* target = critter_at(kWalker, tile_in_direction(kPlayerTile, 1, 6), 2, 0x01);
  Object* mate = critter_at(kFieldBot, tile_in_direction(target->tile, 0, 2), 1);
  Object* tube = nullptr;
  ASSERT_EQ(obj_pid_new(&tube, sample::kSampleRocketTube), 0);
  stat_set_base(shooter, kStatIntelligence, 8);
  int max_damage = 0;
  ASSERT_EQ(item_weapon_damage_range(tube, nullptr, &max_damage), 0);
  const int type = item_weapon_damage_type(shooter, tube);
  struct Case {
    int resistance;
    int threshold;
    int hurts;
  } cases[] = {
      {0, 0, 0}, {50, 0, 1}, {50, max_damage, 0}, {1, max_damage - 2, 0}, {10, max_damage - 10, 1}};
  std::vector<int> results;
  plan = {{[&] {
             for (const Case& c : cases) {
               stat_set_bonus(mate, kStatDamageResistance + type, c.resistance);
               stat_set_bonus(mate, kStatDamageThreshold + type, c.threshold);
               results.push_back(combat_check_friendly_fire(shooter, tube, kHitModeRightPrimary,
                                                            target, nullptr));
             }
             // A team-mate that hit itself does not count.
             mate->data.critter.combat.who_hit_me = mate;
             results.push_back(
                 combat_check_friendly_fire(shooter, tube, kHitModeRightPrimary, target, nullptr));
             mate->data.critter.combat.who_hit_me = nullptr;
             target->data.critter.combat.results |= kCombatResultDead;
           },
           kKeyEnter}};
  CombatStartInfo start{target, obj_dude, 0, 0, 0, 0, 2147483647, 0, 0, 0};
  combat_run(&start);
  ASSERT_EQ(results.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(results[i], cases[i].hurts)
        << "resistance " << cases[i].resistance << ", threshold " << cases[i].threshold;
  }
  EXPECT_EQ(results.back(), 0);
  obj_destroy(tube, nullptr);
}

}  // namespace
}  // namespace rulestest
