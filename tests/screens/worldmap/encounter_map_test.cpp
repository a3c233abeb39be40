// An encounter set up by the map loader itself: loading the rolled
// encounter's map (one with a map script) places its groups there, with
// their scripts; any other map, or the same map with nothing rolled, stays
// as its file has it.
#include "game/anim.h"
#include "game/sample_maps_fixture.h"
#include "rules/combat.h"
#include "rules/item.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "tools/sample/wild_maps.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace gamecore {
namespace {

constexpr int kWildOneIndex = 18;

class EncounterMapTest : public SampleMapsTest {
 protected:
  void SetUp() override {
    SampleMapsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(item_init(), 0);
    wm_state() = WmState{};
    // Read again now that the script list is known: critter types name
    // their scripts by it.
    wm_tables_free();
    ASSERT_EQ(wm_config_read(nullptr), 0);
  }
  void TearDown() override {
    anim_stop_all();
    scripts_clear_requests();
    item_exit();
    wm_state() = WmState{};
    SampleMapsTest::TearDown();
  }
  static std::vector<Object*> critters() {
    std::vector<Object*> out;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) {
      if (o != obj_dude && (o->pid >> 24) == kObjTypeCritter) out.push_back(o);
    }
    return out;
  }
  static void roll(int table, int entry, int map) {
    wm_state().encounter_table = table;
    wm_state().encounter_entry = entry;
    wm_state().encounter_map = map;
  }
};

TEST_F(EncounterMapTest, LoadingTheRolledMapPlacesTheGroups) {
  // "(2-3) Rovers AMBUSH player": the rovers' first type has a script.
  roll(0, 0, kWildOneIndex);
  ASSERT_EQ(map_load(sample::kWildOneMap), 0) << debug_.text();
  EXPECT_EQ(map_get_index(), kWildOneIndex);
  const std::vector<Object*> rovers = critters();
  ASSERT_EQ(rovers.size(), 2u) << debug_.text();
  int scripted = 0;
  for (Object* rover : rovers) {
    EXPECT_EQ(rover->data.critter.combat.team, 8);
    EXPECT_EQ(rover->elevation, 0);
    Script* script = nullptr;
    if (rover->sid != -1 && scr_ptr(rover->sid, &script) == 0) {
      EXPECT_EQ(script->list_index, sample::sample_script_index(sample::kRoverScript));
      EXPECT_EQ(rover->sid >> 24, kScriptCritter);
      ++scripted;
    }
  }
  EXPECT_EQ(scripted, 1);
  const CombatStartInfo* fight = scripts_requested_combat();
  ASSERT_NE(fight, nullptr);
  EXPECT_EQ(fight->target, obj_dude);
}

TEST_F(EncounterMapTest, OtherMapsAndNothingRolledStayAsTheirFilesHaveThem) {
  roll(0, 0, kWildOneIndex);
  ASSERT_EQ(map_load(sample::kWildTwoMap), 0) << debug_.text();
  EXPECT_TRUE(critters().empty());
  roll(-1, -1, -1);
  ASSERT_EQ(map_load(sample::kWildOneMap), 0) << debug_.text();
  EXPECT_TRUE(critters().empty());
  EXPECT_EQ(scripts_requested_combat(), nullptr);
}

}  // namespace
}  // namespace gamecore
