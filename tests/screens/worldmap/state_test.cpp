// The world map's state over the sample tables: the car's fuel and the
// global variables that stretch it, the save block read back byte for byte
// and refused whole when its counts or places do not fit, a new game
// starting from the state start-up wrote to "worldmap.dat", and travel
// steps paced by the terrain and stopped by the walk mask.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/xfile.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/roll.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "support/support.h"
#include "world/map_file.h"

namespace {

namespace fs = std::filesystem;

// The sample's tables and game variables in a folder of the test's own,
// the world map started as the game starts it.
class WorldState : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "data");
    for (const char* name :
         {"maps.txt", "city.txt", "worldmap.txt", "vlcliffs.msk", "bastion13.gam"}) {
      fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / name, dir_.path() / "data" / name);
    }
    old_cwd_ = fs::current_path();
    fs::current_path(dir_.path());
    ASSERT_EQ(db_init(".", nullptr, nullptr, 0), 0);
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(wmWorldMap_init(), 0);
  }
  void TearDown() override {
    wmWorldMap_exit();
    game_free_global_vars();
    db_exit();
    xfile_forget_names();
    fs::current_path(old_cwd_);
  }
  // The save block as bytes.
  std::string saved(const char* name = "block.sav") {
    XFile* stream = db_fopen(name, "wb");
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return "";
    EXPECT_EQ(wmWorldMap_save(stream), 0);
    db_fclose(stream);
    return testsupport::read_file(dir_.path() / name);
  }
  int load(const std::string& bytes) {
    const fs::path path = dir_.path() / "load.sav";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    xfile_forget_names();
    XFile* stream = db_fopen("load.sav", "rb");
    if (stream == nullptr) return -2;
    const int result = wmWorldMap_load(stream);
    db_fclose(stream);
    return result;
  }
  testsupport::TempDir dir_;
  fs::path old_cwd_;
};

void put_be32(std::string& bytes, size_t at, int value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(uint32_t(value) >> (24 - 8 * i));
}

TEST_F(WorldState, FuelAndTheVariablesThatStretchIt) {
  EXPECT_EQ(wmFuelLevel(), kWorldMapFuelMax);
  wmUseFuel(20000);
  EXPECT_EQ(wmRefuel(40000), 20000);
  EXPECT_EQ(wmFuelLevel(), kWorldMapFuelMax);
  struct Case {
    std::vector<int> globals;
    int taken;
  } cases[] = {{{}, 100}, {{456}, 10}, {{456, 453}, 5}, {{455}, 90}, {{453}, 50}};
  for (const Case& c : cases) {
    for (int g : {453, 455, 456}) game_set_global_var(g, 0);
    for (int g : c.globals) game_set_global_var(g, 1);
    wmRefuel(kWorldMapFuelMax);
    wmUseFuel(100);
    EXPECT_EQ(kWorldMapFuelMax - wmFuelLevel(), c.taken);
  }
  wmUseFuel(kWorldMapFuelMax * 3);
  EXPECT_EQ(wmFuelLevel(), 0);
  EXPECT_EQ(wmFuelEmpty(), 1);
}

TEST_F(WorldState, TheSaveBlockReadsBackByteForByte) {
  wmAreaSetKnownState(1, 1);
  wmMapSetEntranceState(15, 0, 1);
  wmSetCurrentArea(1);
  wmUseFuel(1234);
  wm_tables().tiles[5].subtiles[3][4].fog = 2;
  wm_tables().tables[1].entries[0].counter = 1;
  const std::string first = saved();
  // 11 words, 49 areas of 5 words and their entrances, 6 tiles of 42 fog
  // states, three counted entries.
  int entrances = 0;
  for (const AreaInfo& a : wm_tables().areas) entrances += a.entrance_count;
  EXPECT_EQ(first.size(), size_t(4 * (11 + 1 + 49 * 5 + entrances + 2 + 6 * 42 + 1 + 3 * 3)));
  wmWorldMap_reset();
  EXPECT_EQ(wm_tables().tiles[5].subtiles[3][4].fog, 0);
  ASSERT_EQ(load(first), 0);
  EXPECT_EQ(wm_tables().tiles[5].subtiles[3][4].fog, 2);
  EXPECT_EQ(wm_tables().tables[1].entries[0].counter, 1);
  EXPECT_EQ(saved("again.sav"), first);
}

TEST_F(WorldState, ABlockThatDoesNotFitIsRefusedWhole) {
  const std::string good = saved();
  const size_t areas_at = 11 * 4;
  const size_t first_entrances = areas_at + 4 + 4 * 4;
  // Where the counts and triples stand in the sample's block.
  int entrances = 0;
  for (const AreaInfo& a : wm_tables().areas) entrances += a.entrance_count;
  const size_t tiles_at = areas_at + 4 + size_t(49 * 5 + entrances) * 4;
  const size_t triples_at = tiles_at + 8 + 6 * 42 * 4;
  struct Case {
    const char* what;
    size_t at;
    int value;
  } cases[] = {
      {"the current area", 4, 49},
      {"the party off the world", 8, 1050},
      {"an encounter map", 20, 150},
      {"an entry without a table", 28, 0},
      {"the car area", 36, -2},
      {"fifty areas", areas_at, 50},
      {"eleven entrances", first_entrances, 11},
      {"seven tiles", tiles_at, 7},
      {"a table past the tables", triples_at + 4, 2},
      {"an entry past the table", triples_at + 8, 4},
  };
  wmAreaSetKnownState(2, 1);
  const std::string before = saved("before.sav");
  for (const Case& c : cases) {
    std::string bad = good;
    put_be32(bad, c.at, c.value);
    EXPECT_EQ(load(bad), -1) << c.what;
    EXPECT_EQ(saved("after.sav"), before) << c.what;
  }
  // Cut short anywhere: refused, nothing changed.
  for (size_t cut : {size_t(3), areas_at + 2, tiles_at + 8, good.size() - 1}) {
    EXPECT_EQ(load(good.substr(0, cut)), -1) << cut;
    EXPECT_EQ(saved("after.sav"), before) << cut;
  }
  // More triples than entries with counters, each one restored.
  std::string more = good;
  put_be32(more, triples_at, 4);
  for (int v : {0, 1, 9}) {  // table 0, entry 1, counter 9
    const size_t at = more.size();
    more.resize(at + 4);
    put_be32(more, at, v);
  }
  ASSERT_EQ(load(more), 0);
  EXPECT_EQ(wm_tables().tables[0].entries[1].counter, 9);
}

TEST_F(WorldState, ANewGameStartsFromWhatStartUpWrote) {
  ASSERT_TRUE(fs::exists(dir_.path() / "worldmap.dat"));
  wmAreaSetPosition(3, 700, 400);
  wmAreaSetVisible(3, 1, 1);
  wmAreaSetKnownState(3, 2);
  wm_tables().tables[0].entries[1].counter = 0;
  wmSetCurrentArea(3);
  wmUseFuel(5000);
  wmWorldMap_reset();
  const AreaInfo& area = wm_tables().areas[3];
  EXPECT_EQ(area.x, 460);
  EXPECT_EQ(area.state, 0);
  EXPECT_EQ(area.known_state, 0);
  EXPECT_EQ(wm_tables().tables[0].entries[1].counter, 2);
  int current = 0;
  wmGetCurrentArea(&current);
  EXPECT_EQ(current, -1);
  EXPECT_EQ(wmFuelLevel(), kWorldMapFuelMax);
}

// Puts the party at a world position (through area 3, which may move).
void place_party(int x, int y) {
  ASSERT_EQ(wmAreaSetPosition(3, x, y), 0);
  ASSERT_EQ(wmSetCurrentArea(3), 0);
}

TEST_F(WorldState, TravelStepsByTheTerrain) {
  // Meadow, scrub and ridge (difficulty 1, 2 and 4) on the sample's top row.
  struct Case {
    const char* what;
    int x, y, to_x, to_y, calls, moved, down;
  } cases[] = {
      {"10 right and 3 down on the meadow", 100, 100, 110, 103, 10, 10, 3},
      {"up and left, steep", 100, 100, 97, 90, 10, 10, 10},
      {"scrub: six of eight", 400, 100, 450, 100, 8, 6, 0},
      {"ridge: two of eight", 900, 100, 950, 100, 8, 2, 0},
  };
  for (const Case& c : cases) {
    place_party(c.x, c.y);
    wmSetDestination(c.to_x, c.to_y);
    int area = 0;
    wmGetCurrentArea(&area);
    EXPECT_EQ(area, -1) << c.what;
    int moved = 0, down = 0;
    for (int i = 0; i < c.calls; ++i) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      wmGetPosition(&x0, &y0);
      wmTravelStep();
      wmGetPosition(&x1, &y1);
      moved += x1 != x0 || y1 != y0 ? 1 : 0;
      down += y1 != y0 ? 1 : 0;
    }
    EXPECT_EQ(moved, c.moved) << c.what;
    EXPECT_EQ(down, c.down) << c.what;
    if (c.moved == c.calls) {
      int x = 0, y = 0;
      wmGetPosition(&x, &y);
      EXPECT_EQ(x, c.to_x) << c.what;
      EXPECT_EQ(y, c.to_y) << c.what;
      EXPECT_EQ(wmIsMoving(), 0) << c.what;
    }
  }
  // The cliffs of tile 4 stop a journey at the last free pixel.
  place_party(450, 400);
  wmSetDestination(450, 440);
  for (int i = 0; i < 200 && wmIsMoving() != 0; ++i) wmTravelStep();
  int x = 0, y = 0;
  wmGetPosition(&x, &y);
  EXPECT_EQ(y, 419);
  EXPECT_EQ(wmIsMoving(), 0);
}

TEST_F(WorldState, TimePassesWholeWithNothingQueued) {
  const GameTime before = game_time_ticks();
  EXPECT_EQ(wmPassTime(18000), 0);
  EXPECT_EQ(game_time_ticks(), before + 18000);
}

TEST_F(WorldState, Area45GivesWayTo46) {
  wmSwapArea45For46();
  EXPECT_EQ(wm_tables().areas[46].state, 0);
  ASSERT_EQ(wmSetCurrentArea(45), 0);
  wmAreaSetVisible(45, 1, 1);
  wmSwapArea45For46();
  EXPECT_EQ(wm_tables().areas[45].state, 0);
  EXPECT_EQ(wm_tables().areas[46].state, 1);
  EXPECT_EQ(wm_tables().areas[46].known_state, 1);
}

// A pass of the journey with no encounter check due (the last one just
// now).
int travel_pass(uint32_t* last_heal) {
  wm_state().last_check = get_time();
  return wmTravelPass(last_heal);
}

TEST_F(WorldState, APassHealsOnceMoreThanASecondOfTheClockPassed) {
  // The clock stands still while the test works, ten seconds on.
  struct VirtualClock {
    VirtualClock() { host_set_clock_virtual(true); }
    ~VirtualClock() { host_set_clock_virtual(false); }
  } clock;
  host_delay(10000);
  struct Case {
    uint32_t ago;
    bool healed;
  } cases[] = {{0, false}, {999, false}, {1000, false}, {1001, true}, {5000, true}};
  for (const Case& c : cases) {
    place_party(100, 100);
    wmSetDestination(140, 100);
    const uint32_t last = get_time() - c.ago;
    uint32_t noted = last;
    EXPECT_EQ(travel_pass(&noted), kWmPassGoOn);
    if (c.healed) {
      EXPECT_GE(noted - last, c.ago) << c.ago << " ms ago: the time noted";
    } else {
      EXPECT_EQ(noted, last) << c.ago << " ms ago";
    }
  }
}

TEST_F(WorldState, APassIsHalfAnHourAndTheCarTakesFourToNineSteps) {
  struct Case {
    const char* what;
    bool car;
    std::vector<int> globals;
    int steps;
    int fuel;  // burnt
  } cases[] = {
      {"on foot", false, {}, 1, 0},          {"by car", true, {}, 4, 100},
      {"car with 439", true, {439}, 5, 100}, {"car with 455", true, {455}, 5, 90},
      {"car with 456", true, {456}, 7, 10},  {"car with all three", true, {439, 455, 456}, 9, 9},
  };
  for (const Case& c : cases) {
    for (int g : {439, 455, 456}) game_set_global_var(g, 0);
    for (int g : c.globals) game_set_global_var(g, 1);
    place_party(60, 100);
    wm_state().in_car = c.car ? 1 : 0;
    wmSetDestination(260, 100);
    const int fuel = wmFuelLevel();
    const GameTime before = game_time_ticks();
    uint32_t heal = get_time();
    EXPECT_EQ(travel_pass(&heal), kWmPassGoOn) << c.what;
    int x = 0, y = 0;
    wmGetPosition(&x, &y);
    EXPECT_EQ(x - 60, c.steps) << c.what;
    EXPECT_EQ(game_time_ticks() - before, 18000u) << c.what;
    EXPECT_EQ(fuel - wmFuelLevel(), c.fuel) << c.what;
    wm_state().in_car = 0;
    wmRefuel(kWorldMapFuelMax);
  }
  for (int g : {439, 455, 456}) game_set_global_var(g, 0);
}

TEST_F(WorldState, RunningDryOutsideAnAreaLeavesTheCarThereAsArea21) {
  place_party(200, 280);
  wm_state().in_car = 1;
  wmUseFuel(kWorldMapFuelMax - 100);
  wmSetDestination(300, 280);
  uint32_t heal = get_time();
  EXPECT_EQ(travel_pass(&heal), kWmPassGoOn);
  const WmState& s = wm_state();
  EXPECT_EQ(wmFuelEmpty(), 1);
  EXPECT_EQ(s.in_car, 0);
  EXPECT_EQ(s.moving, 0);
  EXPECT_EQ(s.car_area, 21);
  const AreaInfo& car = wm_tables().areas[21];
  EXPECT_EQ(car.state, 1);
  EXPECT_EQ(car.known_state, 1);
  // Four steps on the meadow. Without the screen's pictures the marker and
  // the circle have no size: the circle stands where the party stopped
  // (and the party's place is in no circle).
  EXPECT_EQ(s.x, 204);
  EXPECT_EQ(car.x, s.x);
  EXPECT_EQ(car.y, s.y);
}

// The wild map's sounds: wind 40, birds 30, water 30. A draw walks them in
// order; the top draw of 0..100 lies past them all and picks nothing. At
// night the birds are crickets.
TEST_F(WorldState, TheAmbientPickWalksTheChancesAndNightChangesTheBirds) {
  constexpr int kWildOne = 18;
  const int old_map = map_data.map_index;
  map_data.map_index = kWildOne;
  ASSERT_EQ(wmAmbientSfxCount(), 3);
  struct Case {
    int draw, pick;
  } cases[] = {{0, 0}, {39, 0}, {40, 1}, {69, 1}, {70, 2}, {99, 2}, {100, -1}};
  for (const Case& c : cases) {
    // A seed whose first draw of 0..100 is the case's.
    int seed = 0;
    while (seed < 100000) {
      random_seed(seed);
      if (random_between(0, 100) == c.draw) break;
      ++seed;
    }
    ASSERT_LT(seed, 100000) << c.draw;
    random_seed(seed);
    EXPECT_EQ(wmPickAmbientSfx(), c.pick) << "draw " << c.draw;
  }
  struct Name {
    GameTime at;
    int index;
    const char* name;
  } names[] = {
      {12 * 36000, 1, "brdchirp"},
      {23 * 36000, 1, "cricket1"},
      {3 * 36000, 1, "cricket1"},
      {23 * 36000, 0, "wind1"},
  };
  for (const Name& n : names) {
    game_time_set(n.at);
    char* name = nullptr;
    ASSERT_EQ(wmAmbientSfxName(n.index, &name), 0);
    EXPECT_STREQ(name, n.name) << n.at;
  }
  char* name = nullptr;
  EXPECT_EQ(wmAmbientSfxName(3, &name), -1);
  EXPECT_EQ(wmAmbientSfxName(0, nullptr), -1);
  map_data.map_index = old_map;
}

}  // namespace
