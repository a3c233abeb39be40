// The inventory screen in a combat, opened by the 'i' key at the player's turn: what it costs in
// action points by the rank of the pack perk (it has one), and its refusal when the points do
// not reach.
#include <string>

#include "rules/combat/combat_fixture.h"
#include "rules/perk.h"
#include "ui/inven.h"

namespace rulestest {
namespace {

constexpr int kPerkPackHandling = 48;
constexpr int kKeyEsc = 27;
// A key the combat turn does nothing with.
constexpr int kKeyIdle = 'z';

class InvenCost : public CombatTest {};

TEST_F(InvenCost, OpeningTheInventoryCostsFourTwoOrNoPoints) {
  struct Case {
    const char* name;
    int ranks;
    int points;  // the player's points as 'i' is pressed
    bool opens;
    int left;  // the points once the screen is open (or refused)
  };
  const Case cases[] = {
      {"four points", 0, 7, true, 3},
      {"exactly four", 0, 4, true, 0},
      {"three are too few", 0, 3, false, 3},
      {"one rank: two points", 1, 3, true, 1},
      {"one rank, one point too few", 1, 1, false, 1},
      {"one rank, exactly two", 1, 2, true, 0},
  };
  const std::string refusal = "You lack the time to look through your pack.";
  inven_set_owner_to_player();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    while (perk_level(obj_dude, kPerkPackHandling) > 0) perk_sub(obj_dude, kPerkPackHandling);
    for (int r = 0; r < c.ranks; ++r) perk_add_force(obj_dude, kPerkPackHandling);
    ASSERT_EQ(perk_level(obj_dude, kPerkPackHandling), c.ranks);
    // A friend far off: the combat ends on Enter.
    Object* friend_ = critter_at(kFieldBot, kPlayerTile + 40, 0);
    int inside = -1;
    int points = -1;
    plan = {{[&c] { obj_dude->data.critter.combat.ap = c.points; }, 'i'},
            {[&] {
               inside = inven_screen_active();
               points = obj_dude->data.critter.combat.ap;
             },
             c.opens ? kKeyEsc : kKeyIdle},
            {{}, kKeyEnter}};
    debug_.clear();
    combat_run(nullptr);
    EXPECT_EQ(plan_overruns, 0);
    EXPECT_EQ(inside, c.opens ? 1 : 0);
    EXPECT_EQ(points, c.left);
    EXPECT_EQ(monitor().find(refusal) != std::string::npos, !c.opens) << monitor();
    EXPECT_EQ(inven_screen_active(), 0);
    obj_destroy(friend_, nullptr);
    plan_overruns = 0;
  }
}

}  // namespace
}  // namespace rulestest
