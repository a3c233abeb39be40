// Random encounters over the sample tables and a plain map: the check's
// pacing and chance, the pick of an entry and its map, the conditions, the
// six formations placing a group, and the set-up of an entry's groups with
// their items, teams and fights, with every random draw in its order.
#include <algorithm>
#include <vector>

#include "files/message.h"
#include "game/anim.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/roll.h"
#include "game/scripts.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/combat.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/rules_fixture.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_encounter.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "support/headless_bar.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace rulestest {
namespace {

constexpr int kDudeTile = 20100;
constexpr int kCritterPid = 0x1000003;
constexpr int kScannerPid = 59;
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
    // The critters' wield animations go with the critters.
    anim_stop_all();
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

// A base type of the test's own: one critter type placing `count` critters.
int own_base(int formation_kind, int spacing) {
  EncBaseType base;
  wmEncBaseTypeInit(&base);
  base.formation = formation_kind;
  base.spacing = spacing;
  base.critter_count = 1;
  wmCritterTypeInit(&base.critters[0]);
  base.critters[0].pid = kCritterPid;
  base.critters[0].single = 0;
  base.critters[0].distance = 4;
  wm_tables().base_types.push_back(base);
  return int(wm_tables().base_types.size()) - 1;
}

int step(int tile, int direction, int count) { return tile_in_direction(tile, direction, count); }

TEST_F(EncounterTest, EachFormationPlacesItsGroupAsDrawn) {
  constexpr int kMap = 19;
  constexpr int kStart = kDudeTile - 10 * 200;
  MapInfo& map = wm_tables().maps[kMap];
  map.start_count = 1;
  map.starts[0] = {0, kStart, -1};
  map_data.map_index = kMap;
  const int toward = tile_direction(kStart, kDudeTile);
  // The tiles each formation gives its four critters, from the start tile
  // toward the player with turns of 1 (side 0) and 5 (side 1), spacing 2.
  auto lines = [&] {
    int sides[2] = {kStart, kStart};
    const int turns[2] = {1, 5};
    std::vector<int> tiles = {kStart};
    for (int i = 1, s = 0; i < 4; ++i, s = 1 - s) {
      const int one = (toward + turns[s]) % 6;
      sides[s] = step(step(sides[s], one, 2), (one + turns[s]) % 6, 2);
      tiles.push_back(sides[s]);
    }
    return tiles;
  };
  auto wedge = [&](int extra) {
    int sides[2] = {kStart, kStart};
    const int turns[2] = {1, 5};
    std::vector<int> tiles = {kStart};
    for (int i = 1, s = 0; i < 4; ++i, s = 1 - s) {
      sides[s] = step(sides[s], (toward + turns[s] + extra) % 6, 2);
      tiles.push_back(sides[s]);
    }
    return tiles;
  };
  auto huddle = [&] {
    std::vector<int> tiles = {kStart};
    int direction = toward;
    int at = kStart;
    for (int i = 1; i < 4; ++i) {
      direction = (direction + 1) % 6;
      at = step(at, direction, 2);
      tiles.push_back(at);
    }
    return tiles;
  };
  struct Case {
    int formation;
    std::vector<int> tiles;
  } cases[] = {{kWmFormationStraightLine, lines()},
               {kWmFormationDoubleLine, lines()},
               {kWmFormationWedge, wedge(0)},
               {kWmFormationCone, wedge(3)},
               {kWmFormationHuddle, huddle()}};
  for (const Case& c : cases) {
    const int base = own_base(c.formation, 2);
    draws.clear();
    Object* first = nullptr;
    ASSERT_EQ(wmSetupCritterObjs(base, &first, 4), 0);
    // The one start point is drawn, nothing else.
    EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{0, 0}})) << c.formation;
    std::vector<int> tiles;
    for (Object* o : critters()) {
      tiles.push_back(o->tile);
      EXPECT_EQ(o->rotation, tile_direction(o->tile, kDudeTile));
      EXPECT_EQ(o->elevation, 0);
    }
    std::vector<int> expected = c.tiles;
    std::sort(tiles.begin(), tiles.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tiles, expected) << "formation " << c.formation;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->tile, kStart);
    for (Object* o : critters()) obj_destroy(o, nullptr);
  }
}

TEST_F(EncounterTest, TheSurroundingFormationRingsThePlayer) {
  const int base = own_base(kWmFormationSurrounding, 1);
  Object* first = nullptr;
  ASSERT_EQ(wmSetupCritterObjs(base, &first, 3), 0);
  // Side 0's direction, then for each critter the step and its turn.
  ASSERT_EQ(draws.size(), 1u + 3 * 2);
  EXPECT_EQ(draws[0].min, 0);
  EXPECT_EQ(draws[0].max, 5);
  std::vector<int> expected;
  int direction = draws[0].value;
  for (int i = 0; i < 3; ++i) {
    const Draw& count = draws[size_t(1 + 2 * i)];
    const Draw& turn = draws[size_t(2 + 2 * i)];
    EXPECT_EQ(count.max, 2);
    EXPECT_EQ(turn.max, 5);
    const int around = step(kDudeTile, direction, 4);
    direction = (direction + 1) % 6;
    expected.push_back(step(around, (direction + turn.value) % 6, count.value));
  }
  std::vector<int> tiles;
  for (Object* o : critters()) tiles.push_back(o->tile);
  std::sort(tiles.begin(), tiles.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(tiles, expected);
}

TEST_F(EncounterTest, APlaceNobodyCanReachIsTriedAgainThenGivenUp) {
  // A huddle from the player's own tile: the first try is the player's hex.
  const int base = own_base(kWmFormationHuddle, 1);
  int tile = -1;
  ASSERT_EQ(wmFormationStart(base), 0);
  ASSERT_EQ(wmSetupRndNextTileNum(base, 0, &tile), 0);
  EXPECT_EQ(tile, step(kDudeTile, (tile_direction(kDudeTile, kDudeTile) + 1) % 6, 1));
  // Walled in: every hex around the player blocked, 26 tries and no tile.
  for (int d = 0; d < 6; ++d) put(kCritterPid, step(kDudeTile, d, 1));
  debug_.clear();
  ASSERT_EQ(wmFormationStart(base), 0);
  EXPECT_EQ(wmSetupRndNextTileNum(base, 0, &tile), -1);
  const std::string log = debug_.text();
  size_t failures = 0;
  for (size_t at = 0; (at = log.find("EVAL-TILE-NUM FAILED", at)) != std::string::npos; ++at) {
    ++failures;
  }
  EXPECT_GE(failures, 1u);
  EXPECT_LE(failures, 26u);
  // An unknown formation refuses to start.
  wm_tables().base_types[size_t(base)].formation = 6;
  EXPECT_EQ(wmFormationStart(base), -1);
}

// The sample's meadow table: entry 0 is "(2-3) Rovers AMBUSH player",
// entry 1 "(1-2) Drovers FIGHTING (2-4) Rovers", entry 3 "(2) Herders AND
// player" with a dead herder.
class EncounterSetupTest : public EncounterTest {
 protected:
  void roll_entry(int entry) {
    wm_state().encounter_table = 0;
    wm_state().encounter_entry = entry;
    wm_state().encounter_map = 18;
    map_data.map_index = 18;
    wm_tables().maps[18].start_count = 1;
    wm_tables().maps[18].starts[0] = {0, kDudeTile - 8 * 200, -1};
  }
  static int team_count(int team) {
    int n = 0;
    for (Object* o : critters()) n += o->data.critter.combat.team == team ? 1 : 0;
    return n;
  }
};

TEST_F(EncounterSetupTest, AnAmbushFallsOnThePlayer) {
  roll_entry(0);
  ASSERT_EQ(wmSetupRandomEncounter(), 0) << debug_.text();
  // The count, then the formation's direction, and for each critter its
  // distance by Perception, step and turn, then its items' amounts.
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws[0].min, 2);
  EXPECT_EQ(draws[0].max, 3);
  const std::vector<Object*> rovers = critters();
  ASSERT_EQ(rovers.size(), 2u);  // 60% and 40% of 2 or 3, at least one each
  for (Object* rover : rovers) {
    EXPECT_EQ(rover->data.critter.combat.team, 8);
    EXPECT_LE(tile_dist(rover->tile, kDudeTile), 12);
  }
  // The first type carries money and wields the second item.
  Object* first = nullptr;
  for (Object* rover : rovers) {
    if (inven_count_pid(rover, sample::kSampleMoney) > 0) first = rover;
  }
  ASSERT_NE(first, nullptr);
  const int money = inven_count_pid(first, sample::kSampleMoney);
  EXPECT_GE(money, 5);
  EXPECT_LE(money, 20);
  Object* held = inven_item_in_right_hand(first);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->pid, sample::kSamplePistol);
  // The player's own group takes the ambush: the rover strikes first.
  EXPECT_EQ(first->data.critter.combat.who_hit_me, obj_dude);
  const CombatStartInfo* fight = scripts_requested_combat();
  ASSERT_NE(fight, nullptr);
  EXPECT_EQ(fight->attacker, first);
  EXPECT_EQ(fight->target, obj_dude);
  EXPECT_EQ(fight->max_damage, 500);
  EXPECT_NE(scripts_requests() & kRequestCombatLocked, 0);
}

TEST_F(EncounterSetupTest, TwoGroupsFightEachOther) {
  roll_entry(1);
  ASSERT_EQ(wmSetupRandomEncounter(), 0) << debug_.text();
  ASSERT_GE(team_count(9), 1);
  ASSERT_GE(team_count(8), 2);
  const CombatStartInfo* fight = scripts_requested_combat();
  ASSERT_NE(fight, nullptr);
  ASSERT_NE(fight->attacker, nullptr);
  ASSERT_NE(fight->target, nullptr);
  EXPECT_EQ(fight->attacker->data.critter.combat.team, 9);
  EXPECT_EQ(fight->target->data.critter.combat.team, 8);
  EXPECT_EQ(fight->attacker->data.critter.combat.who_hit_me, fight->target);
  EXPECT_EQ(fight->target->data.critter.combat.who_hit_me, fight->attacker);
  // The drovers stand in a line from the map's start point.
  for (Object* o : critters()) {
    if (o->data.critter.combat.team == 9) {
      EXPECT_LE(tile_dist(o->tile, kDudeTile - 8 * 200), 8);
    }
  }
}

TEST_F(EncounterSetupTest, DifficultyChangesTheCounts) {
  // "(2) Herders": 2 on normal; hard adds 2; easy takes 2 but not below 2.
  struct Case {
    int difficulty;
    int herders;
  } cases[] = {{0, 2}, {1, 2}, {2, 4}};
  for (const Case& c : cases) {
    config_set_value(&game_config, "preferences", "game_difficulty", c.difficulty);
    roll_entry(3);
    ASSERT_EQ(wmSetupRandomEncounter(), 0);
    EXPECT_EQ(team_count(10), c.herders) << "difficulty " << c.difficulty;
    // Half of them lie dead from the start.
    int dead = 0;
    for (Object* o : critters()) dead += critter_is_dead(o) != 0 ? 1 : 0;
    EXPECT_EQ(dead, c.herders / 2);
    EXPECT_EQ(scripts_requested_combat(), nullptr) << "\"and\" starts no fight";
    for (Object* o : critters()) obj_destroy(o, nullptr);
  }
}

TEST_F(EncounterSetupTest, NothingIsSetUpOffTheEncountersMapOrForABadScenery) {
  roll_entry(0);
  map_data.map_index = 17;
  EXPECT_EQ(wmSetupRandomEncounter(), 0);
  EXPECT_TRUE(critters().empty());
  map_data.map_index = 18;
  wm_tables().tables[0].entries[0].scenery = 4;
  debug_.clear();
  EXPECT_EQ(wmSetupRandomEncounter(), -1);
  EXPECT_NE(debug_.text().find("invalid Scenery Type"), std::string::npos);
  EXPECT_TRUE(critters().empty());
}

TEST_F(EncounterSetupTest, AnObjectThatCannotBeMadeAsksForTheWorldMapAgain) {
  roll_entry(0);
  EncBaseType& rovers =
      wm_tables().base_types[size_t(wm_tables().tables[0].entries[0].groups[0].base_type)];
  rovers.critters[1].items[0].pid = 0x00FFFFFF;  // no such item
  EXPECT_EQ(wmSetupRandomEncounter(), -1);
  EXPECT_NE(scripts_requests() & kRequestWorldMap, 0);
  EXPECT_EQ(critters().size(), 2u) << "the critters placed stay";
}

// The check through to its end: a forced chance in the meadow, one entry
// "Rovers" on map 18, the party's best scout against the tile's difficulty.
class EncounterCheckTest : public EncounterTest {
 protected:
  void SetUp() override {
    EncounterTest::SetUp();
    if (HasFatalFailure()) return;
    message_init(&game_misc_messages);
    ASSERT_EQ(message_load(&game_misc_messages, "game\\misc.msg"), 1);
    for (int f : {0, 1, 2}) here().frequency[f] = kForced;
    own_table({10});
    wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
  }
  void TearDown() override {
    message_exit(&game_misc_messages);
    bar_.stop();
    EncounterTest::TearDown();
  }
  // The tile's difficulty that makes the best scout's figure `s`.
  void scout_figure(int s) {
    const int skill = std::min(partyMemberHighestSkillLevel(kSkillTravel), 95);
    for (WorldTile& tile : wm_tables().tiles) tile.encounter_difficulty = s - skill;
  }
  // The box's answer waiting in the input.
  void answer(int key) {
    if (!windows_) {
      windows_ = bar_.start();
      ASSERT_TRUE(windows_);
    }
    enqueue_input(key);
  }
  int check() {
    wm_state().last_check = get_time() - 2000;
    draws.clear();
    return wmRandomEncounterCheck();
  }
  // The monitor's lines run together without their spaces.
  static std::string monitor_text() {
    std::string text;
    for (int i = 0; i < monitor_write_index(); ++i) {
      for (const char* c = monitor_line(i); *c != '\0'; ++c) {
        if (*c != ' ') text += *c;
      }
    }
    return text;
  }
  static void carry(Object* owner, Object* item) {
    ASSERT_EQ(item_add(owner, item, 1), 0);
    obj_disconnect(item, nullptr);
  }
  testsupport::HeadlessBar bar_;
  bool windows_ = false;
};

TEST_F(EncounterCheckTest, AnUnseenEncounterIsEnteredWithItsDrawsInOrder) {
  random_seed(seed_for(0, 100, 42));
  EXPECT_EQ(check(), 1);
  // The check's roll, the pick's, then the avoidance roll.
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{0, 100}, {0, 10}, {1, 100}}));
  EXPECT_EQ(wm_state().encounter_map, 18);
  EXPECT_EQ(wm_state().marker_shown, 1);
  EXPECT_EQ(wmEncounterMarkerLook(), 1) << "a normal marker ends shown";
  EXPECT_EQ(wm_state().last_encounter_x, kMeadowX);
  EXPECT_EQ(wm_state().last_encounter_y, kMeadowY);
  // Seven looks of 200 ms each.
  EXPECT_GE(elapsed_time(wm_state().last_check), 1400u);
}

TEST_F(EncounterCheckTest, ASpecialEntryBlinksBetweenItsTwoLooks) {
  wm_tables().tables[0].entries[0].flags |= kWmEntrySpecial;
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(wmEncounterMarkerLook(), 1) << "a special marker ends on look 1";
}

TEST_F(EncounterCheckTest, ASeenEncounterGivesExperienceAndAsks) {
  scout_figure(70);
  // A seed whose avoidance roll sees it.
  for (int seed = 1;; ++seed) {
    random_seed(seed);
    const int roll = random_between(0, 100);
    random_between(0, 10);
    if (roll < 100 && random_between(1, 100) < 70) {
      random_seed(seed);
      break;
    }
  }
  answer('n');
  const int experience = stat_pc_get(kPcStatExperience);
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), experience + 30);
  EXPECT_NE(monitor_text().find("30experiencepoints."), std::string::npos) << monitor_text();
  // No forgets the encounter.
  EXPECT_EQ(wm_state().encounter_map, -1);
  EXPECT_EQ(wm_state().encounter_table, -1);
  EXPECT_EQ(wm_state().encounter_entry, -1);
  EXPECT_EQ(wmEncounterMarkerLook(), -1);
  // Yes enters it; a figure of 100 or more gives no experience.
  scout_figure(1000);
  wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
  answer('y');
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), experience + 30);
  EXPECT_EQ(wm_state().encounter_map, 18);
}

TEST_F(EncounterCheckTest, TheMotionSensorCountsOnlyCarriedLoose) {
  scout_figure(50);
  struct Case {
    bool loose;
    bool packed;
    int experience;
  } cases[] = {{false, false, 50}, {true, false, 30}, {false, true, 50}};
  for (const Case& c : cases) {
    for (int i = obj_dude->inventory_count - 1; i >= 0; --i) {
      Object* item = obj_dude->inventory[i].item;
      item_remove(obj_dude, item, obj_dude->inventory[i].quantity);
      obj_destroy(item, nullptr);
    }
    if (c.loose) carry(obj_dude, make(kScannerPid));
    if (c.packed) {
      Object* crate = make(sample::kSampleCrate);
      carry(crate, make(kScannerPid));
      carry(obj_dude, crate);
    }
    for (int seed = 1;; ++seed) {
      random_seed(seed);
      const int roll = random_between(0, 100);
      random_between(0, 10);
      if (roll < 100 && random_between(1, 100) < 30) {
        random_seed(seed);
        break;
      }
    }
    answer('n');
    const int experience = stat_pc_get(kPcStatExperience);
    wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
    EXPECT_EQ(check(), 0);
    EXPECT_EQ(stat_pc_get(kPcStatExperience) - experience, c.experience) << c.loose << c.packed;
  }
}

// Morning 40, afternoon 30, night 0: below the roll the encounter asks at
// once, without an avoidance roll.
TEST_F(EncounterCheckTest, TheCarLowersTheChanceByDaytime) {
  wm_state().in_car = 1;
  scout_figure(-1000);
  struct Case {
    int hhmm;
    int roll;
    bool avoidance;
  } cases[] = {{900, 59, true},   {900, 60, false}, {1300, 69, true},
               {1300, 70, false}, {2300, 99, true}, {300, 99, true}};
  for (const Case& c : cases) {
    game_time_set(GameTime(c.hhmm / 100) * 36000 + GameTime(c.hhmm % 100) * 600);
    ASSERT_EQ(game_time_hhmm(), c.hhmm);
    random_seed(seed_for(0, 100, c.roll));
    if (!c.avoidance) answer('y');
    wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
    EXPECT_EQ(check(), 1);
    const bool rolled = draws.size() == 3 && draws[2].min == 1;
    EXPECT_EQ(rolled, c.avoidance) << c.hhmm << " roll " << c.roll;
  }
}

TEST_F(EncounterCheckTest, TheForcedMapComesOnceAfterThirtyFiveDays) {
  game_time_set(GameTime(35) * 864000 + 863999);
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(wm_state().forced_done, 0);
  wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
  game_time_set(GameTime(36) * 864000);
  debug_.clear();
  // The glade's map file is not in this folder: the party stays.
  EXPECT_EQ(check(), 0);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(wm_state().forced_done, 1);
  EXPECT_EQ(wm_state().encounter_map, -1);
  EXPECT_NE(debug_.text().find("149"), std::string::npos);
  wm_state().last_encounter_x = wm_state().last_encounter_y = -100;
  EXPECT_EQ(check(), 1) << "afterwards the tables roll again";
}

}  // namespace
}  // namespace rulestest
