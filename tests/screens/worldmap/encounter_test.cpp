// Random encounters over the sample tables and a plain map: the check's
// pacing and chance, the pick of an entry and its map, the conditions, the
// six formations placing a group, and the set-up of an entry's groups with
// their items, teams and fights, with every random draw in its order.
#include <algorithm>
#include <vector>

#include "game/game_input.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "rules/combat.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_encounter.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "tools/sample/protos.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace rulestest {
namespace {

constexpr int kDudeTile = 20100;
constexpr int kCritterPid = 0x1000003;
// The sample's frequency words: "forced" is 100.
constexpr int kForced = 5;
// A party place in the sample's meadow (table 0), away from every area.
constexpr int kMeadowX = 60;
constexpr int kMeadowY = 260;

class EncounterTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    host_set_clock_virtual(true);
    ASSERT_EQ(item_init(), 0);
    queue_init();
    ASSERT_EQ(obj_move_to_tile(obj_dude, kDudeTile, 0, nullptr), 0);
    wm_state() = WmState{};
    wm_state().x = kMeadowX;
    wm_state().y = kMeadowY;
    wm_state().last_check = get_time() - 5000;
    map_data.map_index = -1;
    game_time_set(kGameTimeStart);
    // Nobody sees an encounter coming: none may be avoided.
    for (WorldTile& tile : wm_tables().tiles) tile.encounter_difficulty = -1000;
  }
  void TearDown() override {
    scripts_clear_requests();
    queue_reset();
    item_exit();
    host_set_clock_virtual(false);
    RulesTest::TearDown();
  }

  SubTile& here() {
    SubTile* sub = nullptr;
    EXPECT_EQ(wmSubTileAt(wm_state().x, wm_state().y, &sub), 0);
    return *sub;
  }
  // An encounter table of the test's own in place of table 0, every entry
  // an unconditional one with these chances and counters.
  EncounterTable& own_table(std::vector<int> chances, std::vector<int> counters = {}) {
    EncounterTable& t = wm_tables().tables[0];
    t.entry_count = int(chances.size());
    for (size_t i = 0; i < chances.size(); ++i) {
      wmEncounterEntryInit(&t.entries[i]);
      t.entries[i].chance = chances[i];
      t.entries[i].counter = i < counters.size() ? counters[i] : -1;
      t.entries[i].map = 18;
    }
    here().table = 0;
    return t;
  }
  // The draws' ranges in order.
  static std::vector<std::pair<int, int>> ranges() {
    std::vector<std::pair<int, int>> out;
    for (const Draw& d : draws) out.emplace_back(d.min, d.max);
    return out;
  }
  // A seed whose first draw of (min, max) gives value, found by trying.
  int seed_for(int min, int max, int value) {
    for (int seed = 1; seed < 200000; ++seed) {
      random_seed(seed);
      if (random_between(min, max) == value) return seed;
    }
    ADD_FAILURE() << "no seed draws " << value;
    return 1;
  }
  // The critters standing on the map but the player.
  static std::vector<Object*> critters() {
    std::vector<Object*> out;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
      if (o != obj_dude && (o->pid >> 24) == kObjTypeCritter) out.push_back(o);
    }
    return out;
  }
};

TEST_F(EncounterTest, TheCheckIsPacedByTheClockAndByTheDistanceMoved) {
  here().frequency[0] = here().frequency[1] = here().frequency[2] = kForced;
  wm_state().last_check = get_time() - 1000;
  EXPECT_EQ(wmRandomEncounterCheck(), 0);
  EXPECT_TRUE(draws.empty()) << "a check within 1500 ms rolls nothing";
  // Along the row of the last encounter nothing is rolled until y moved 3.
  struct Case {
    int dx, dy;
    bool rolls;
  } cases[] = {{10, 0, false}, {10, 2, false}, {2, 10, false}, {3, 3, true}, {-3, -3, true}};
  for (const Case& c : cases) {
    draws.clear();
    wm_state().last_encounter_x = wm_state().x - c.dx;
    wm_state().last_encounter_y = wm_state().y - c.dy;
    wm_state().last_check = get_time() - 1500;
    own_table({10});
    wmRandomEncounterCheck();
    EXPECT_EQ(!draws.empty(), c.rolls) << c.dx << "," << c.dy;
    wm_state().marker_shown = 0;
  }
}

// Whether an encounter was rolled shows in the draws: the pick's entry has
// a random condition that always fails, so a pick draws once more.
TEST_F(EncounterTest, DifficultyMovesTheChanceByAFifteenth) {
  EncounterTable& t = own_table({10});
  t.entries[0].condition.count = 1;
  t.entries[0].condition.terms[0] = {kWmTermRandom, 0, -1, 0};
  wm_tables().frequency[2] = 30;  // "uncommon"
  for (int f : {0, 1, 2}) here().frequency[f] = 2;
  wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
  struct Case {
    int difficulty;
    int chance;
  } cases[] = {{0, 28}, {1, 30}, {2, 32}};
  for (const Case& c : cases) {
    config_set_value(&game_config, "preferences", "game_difficulty", c.difficulty);
    for (int roll = c.chance - 2; roll <= c.chance + 1; ++roll) {
      const int seed = seed_for(0, 100, roll);
      random_seed(seed);
      draws.clear();
      wm_state().last_check = get_time() - 2000;
      EXPECT_EQ(wmRandomEncounterCheck(), 0);
      ASSERT_FALSE(draws.empty());
      EXPECT_EQ(draws[0].value, roll);
      EXPECT_EQ(draws.size() > 1, roll < c.chance)
          << "difficulty " << c.difficulty << " roll " << roll;
    }
  }
}

TEST_F(EncounterTest, ThePickWalksTheCandidatesChances) {
  own_table({10, 20, 30});
  struct Case {
    int difficulty;
    int roll;
    int entry;
  } cases[] = {{1, 0, 0},  {1, 9, 0}, {1, 10, 1}, {1, 29, 1}, {1, 30, 2}, {1, 35, 2},
               {1, 60, 2}, {0, 3, 0}, {0, 57, 2}, {2, 14, 0}, {2, 15, 1}};
  for (const Case& c : cases) {
    config_set_value(&game_config, "preferences", "game_difficulty", c.difficulty);
    random_seed(seed_for(0, 60, c.roll));
    wmPickEncounter();
    EXPECT_EQ(wm_state().encounter_table, 0);
    EXPECT_EQ(wm_state().encounter_entry, c.entry)
        << "difficulty " << c.difficulty << " roll " << c.roll;
    EXPECT_EQ(wm_state().encounter_map, 18);
  }
}

TEST_F(EncounterTest, AnEntryWithOneCountIsChosenOnce) {
  EncounterTable& t = own_table({10}, {1});
  wmPickEncounter();
  EXPECT_EQ(wm_state().encounter_entry, 0);
  EXPECT_EQ(t.entries[0].counter, 0);
  draws.clear();
  wmPickEncounter();
  EXPECT_EQ(wm_state().encounter_entry, -1);
  EXPECT_EQ(wm_state().encounter_map, -1);
  EXPECT_TRUE(draws.empty()) << "with no candidate nothing is rolled";
}

TEST_F(EncounterTest, TheMapComesFromTheEntryTheTableOrTheTerrain) {
  EncounterTable& t = own_table({10});
  WmTables& tables = wm_tables();
  TerrainType& terrain = tables.terrains[size_t(here().terrain)];
  // The entry's own map.
  t.entries[0].map = 149;
  wmPickEncounter();
  EXPECT_EQ(wm_state().encounter_map, 149);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{0, 10}}));
  // One of the table's.
  t.entries[0].map = -1;
  t.map_count = 2;
  t.maps[0] = 18;
  t.maps[1] = 19;
  draws.clear();
  wmPickEncounter();
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{0, 10}, {0, 1}}));
  EXPECT_EQ(wm_state().encounter_map, t.maps[draws[1].value]);
  // One of the terrain's.
  t.map_count = 0;
  draws.clear();
  wmPickEncounter();
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{0, 10}, {0, terrain.map_count - 1}}));
  EXPECT_EQ(wm_state().encounter_map, terrain.maps[draws[1].value]);
  // None at all: no encounter.
  terrain.map_count = 0;
  wmPickEncounter();
  EXPECT_EQ(wm_state().encounter_map, -1);
}

TEST_F(EncounterTest, ConditionsStopAtAFalseTermBeforeAndAndElseTakeTheLast) {
  const EncTerm yes = {kWmTermLevel, 4, 0, 0};      // level > 0
  const EncTerm no = {kWmTermLevel, 3, 0, 0};       // level < 0
  const EncTerm never = {kWmTermRandom, 0, -1, 0};  // rand <= -1
  const EncTerm always = {kWmTermRandom, 0, 100, 0};
  constexpr int kAnd = 1, kOr = 2;
  struct Case {
    std::vector<EncTerm> terms;
    std::vector<int> connectors;
    int count;
    int result;
    size_t draws;
  } cases[] = {
      {{}, {}, -1, 1, 0},
      {{yes}, {}, -1, 1, 0},
      {{no}, {}, -1, 0, 0},
      {{yes, no}, {kOr}, -1, 0, 0},  // the last term decides
      {{no, yes}, {kOr}, -1, 1, 0},
      {{never, always}, {kAnd}, -1, 0, 1},  // the second term is never read
      {{always, never}, {kAnd}, -1, 0, 2},
      {{yes, no, yes}, {kAnd, kOr}, -1, 1, 0},
      {{no, yes, yes}, {kOr, kAnd}, -1, 1, 0},
      {{{kWmTermCritters, 4, 0, 2}}, {}, 3, 1, 0},  // group count 3 > 2
      {{{kWmTermCritters, 4, 0, 2}}, {}, 2, 0, 0},
      {{{kWmTermDays, 1, 0, 0}}, {}, -1, 1, 0},  // day 0 of the game
      {{{kWmTermTimeOfDay, 3, 0, 24}}, {}, -1, 1, 0},
      {{{kWmTermGlobal, 1, 3, 0}}, {}, -1, 1, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EncCondition condition{};
    condition.count = int(c.terms.size());
    std::copy(c.terms.begin(), c.terms.end(), condition.terms);
    std::copy(c.connectors.begin(), c.connectors.end(), condition.connectors);
    draws.clear();
    EXPECT_EQ(wmEvalConditions(&condition, c.count), c.result) << "case " << i;
    EXPECT_EQ(draws.size(), c.draws) << "case " << i;
  }
  for (int op : {0, 5, -1}) EXPECT_EQ(wmCompareOp(1, op, 1), 0);
}

}  // namespace
}  // namespace rulestest
