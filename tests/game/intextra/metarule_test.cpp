// The multiplexed built-ins run from assembled scripts: metarule's and
// metarule3's sub-codes as one table of queries, then the ones that walk a
// tile's objects, change objects, inventories and the queue, and the
// world-map request.
#include <string>

#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "rules/combat_ai.h"
#include "rules/item.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_tables.h"
#include "ui/inven.h"
#include "world/map_file.h"
#include "world/object_query.h"

namespace builtintest {
namespace {

constexpr int kMetarule = 0x810B;
constexpr int kMetarule3 = 0x80E1;

class Metarule : public BuiltinTest {
 protected:
  // The world map as a new game starts it, its tank full again after.
  void SetUp() override {
    BuiltinTest::SetUp();
    wmWorldMap_reset();
  }
  void TearDown() override {
    wmRefuel(kWorldMapFuelMax);
    BuiltinTest::TearDown();
  }
  int32_t meta(int code, int32_t value) { return result(push(code) + push(value) + op(kMetarule)); }
  int32_t meta3(int code, int32_t a, int32_t b, int32_t c) {
    return result(push(code) + push(a) + push(b) + push(c) + op(kMetarule3));
  }
  int32_t result(const std::string& body) {
    Program* p = run(body);
    EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
    EXPECT_EQ(p->dataPos, 6);
    return p->dataPos == 6 ? int32_t(top(p).value) : -999;
  }
};

// Sub-codes whose answer is a query of the world map, a prototype or an
// object; $C is the sample critter, $K a trading keeper, $W a weapon, $I an
// item that is none, $M an object of misc art 10.
TEST_F(Metarule, QueriesAsOneTable) {
  Object* keeper = put(sample::kSampleKeeper, kMiddle + 5);
  Object* weapon = put(sample::kSamplePistol, kMiddle + 7);
  Object* coat = put(sample::kSampleCoat, kMiddle + 9);
  Object* misc = put(sample::kSampleBot, kMiddle + 11);
  misc->fid = art_id(kArtMisc, 10, 0, 0, 0);
  int pistol_damage = item_weapon_damage_type(nullptr, weapon);
  ASSERT_NE(pistol_damage, 6) << "the fixture tells the two apart";
  wm_tables().areas[1].known_state = 2;
  struct Case {
    int opcode, code;
    int32_t a, b, c;
    int32_t want;
    const char* debug;  // a text the call logs
  } const cases[] = {
      {kMetarule, 17, 1, 0, 0, 2, nullptr},  // area 1 on and visited
      {kMetarule, 17, 3, 0, 0, 0, nullptr},  // an area that is off
      {kMetarule, 17, 49, 0, 0, 0, nullptr},
      {kMetarule, 17, -1, 0, 0, 0, nullptr},
      {kMetarule, 30, 0, 0, 0, -1, nullptr},     // the car stands nowhere
      {kMetarule, 32, 500, 0, 0, 500, nullptr},  // a full tank gives it all back
      {kMetarule, 44, 0, 0, 0, 173, nullptr},    // the party's world position
      {kMetarule, 45, 0, 0, 0, 122, nullptr},
      {kMetarule, 46, 0, 0, 0, -1, "\nIntextra: Error: metarule: current_town"},
      {kMetarule, 49, 'W', 0, 0, pistol_damage, nullptr},
      {kMetarule, 49, 'M', 0, 0, 6, nullptr},
      {kMetarule, 49, 'I', 0, 0, 0, "op_metarule:w_damage_type: follows\nNot a weapon!"},
      {kMetarule, 49, 0, 0, 0, 0, "op_metarule:w_damage_type: follows\nNot a weapon!"},
      {kMetarule, 50, 'K', 0, 0, 1, nullptr},  // critter flag 0x02
      {kMetarule, 50, 'C', 0, 0, 0, nullptr},
      {kMetarule, 50, 'W', 0, 0, 0, nullptr},  // an item is no critter
      {kMetarule, 50, 0, 0, 0, 0, nullptr},
      {kMetarule, 0, 5, 0, 0, 0, nullptr},  // unknown sub-codes
      {kMetarule, 20, 5, 0, 0, 0, nullptr},
      {kMetarule, 54, 5, 0, 0, 0, nullptr},
      {kMetarule3, 103, 3, 0, 0, 0, nullptr},  // nobody killed yet
      {kMetarule3, 103, 99, 0, 0, 0, nullptr},
      {kMetarule3, 105, 173, 122, 0, 2, nullptr},  // start-up lifted the fog there
      {kMetarule3, 105, 1000, 550, 0, 0, nullptr},
      {kMetarule3, 105, -5, 10, 0, 0, nullptr},  // outside the world
      {kMetarule3, 109, 'C', 0, 0, ai_get_chem_use(critter_), nullptr},
      {kMetarule3, 109, 0, 0, 0, -1, nullptr},
      {kMetarule3, 110, 0, 0, 0, 0, nullptr},
      {kMetarule3, 111, 0, 0, 0, map_get_current_city(), nullptr},
      {kMetarule3, 0, 1, 2, 3, 0, nullptr},
      {kMetarule3, 102, 1, 2, 3, 0, nullptr},
  };
  wmRevealAroundPosition(173, 122);
  auto object = [&](int32_t v) -> int32_t {
    switch (v) {
      case 'C':
        return obj_to_handle(critter_);
      case 'K':
        return obj_to_handle(keeper);
      case 'W':
        return obj_to_handle(weapon);
      case 'I':
        return obj_to_handle(coat);
      case 'M':
        return obj_to_handle(misc);
      default:
        return v;
    }
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.opcode == kMetarule ? "metarule " : "metarule3 ") +
                              std::to_string(c.code) + " (" + std::to_string(c.a) + ")";
    debug_.clear();
    const int32_t got =
        c.opcode == kMetarule ? meta(c.code, object(c.a)) : meta3(c.code, object(c.a), c.b, c.c);
    EXPECT_EQ(got, c.want) << where;
    if (c.debug != nullptr) {
      EXPECT_NE(debug_.text().find(c.debug), std::string::npos) << where << ": " << debug_.text();
    }
  }
}

TEST_F(Metarule, AMapFromItsFileAgainstARestoredOne) {
  const int flags = map_file_flags();
  map_set_file_header(20, flags & ~kMapSavedCopy);
  EXPECT_EQ(meta(14, 0), 1);
  map_set_file_header(20, flags | kMapSavedCopy);
  EXPECT_EQ(meta(14, 0), 0);
  map_set_file_header(20, flags);
}

TEST_F(Metarule, TheWorldMapsStateFromScripts) {
  // 101 lifts the fog (a position outside the world does nothing), 105
  // reads it.
  wmSetAllFog(0);
  EXPECT_EQ(meta3(101, 600, 400, 1), 0);
  EXPECT_EQ(meta3(105, 600, 400, 0), 2);
  EXPECT_EQ(meta3(105, 650, 450, 0), 1);
  EXPECT_EQ(meta3(101, 5000, 400, 1), 0);
  // 104: map a, elevation c, state b.
  AreaInfo& valley = wm_tables().areas[0];
  const int temple = valley.entrances[1].map;
  ASSERT_EQ(valley.entrances[1].elevation, 1);
  ASSERT_EQ(valley.entrances[1].state, 1);
  EXPECT_EQ(meta3(104, temple, 0, 1), 0);
  EXPECT_EQ(valley.entrances[1].state, 0);
  EXPECT_EQ(valley.entrances[0].state, 1) << "the other elevation's entrance";
  EXPECT_EQ(meta3(104, temple, 1, 1), 0);
  EXPECT_EQ(valley.entrances[1].state, 1);
  EXPECT_EQ(meta3(104, 5000, 1, 1), -1);
  // 19 asks for the entrance of a map, 17 for an area.
  EXPECT_EQ(meta(19, temple), 1);
  // 31 drives off: the car's area goes and the world map is asked for.
  EXPECT_EQ(meta(31, 0), 0);
  EXPECT_EQ(map_pending_jump().map, -2);
  EXPECT_EQ(wmAreaKnownState(21), 0);
  wmUseFuel(kWorldMapFuelMax);
  EXPECT_EQ(meta3(110, 0, 0, 0), 1);
  EXPECT_EQ(meta(31, 0), -1) << "no fuel";
  EXPECT_EQ(meta(32, 300), 0);
  EXPECT_EQ(wmFuelLevel(), 300);
}

TEST_F(Metarule, ATilesCrittersOneAfterTheOther) {
  // The critter already on the middle + 3, an item and a second critter
  // there too, and the player elsewhere.
  const int tile = kMiddle + 3;
  put(sample::kSampleCoat, tile);
  Object* second = put(sample::kSampleKeeper, tile);
  Object* first = nullptr;
  Object* next = nullptr;
  for (Object* o = obj_find_first_at_tile(0, tile); o != nullptr; o = obj_find_next_at_tile()) {
    if (proto_type(o->pid) != kObjTypeCritter) continue;
    (first == nullptr ? first : next) = o;
  }
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE((first == critter_ && next == second) || (first == second && next == critter_));
  EXPECT_EQ(meta3(106, tile, 0, 0), obj_to_handle(first));
  EXPECT_EQ(meta3(106, tile, 0, obj_to_handle(first)), obj_to_handle(next));
  EXPECT_EQ(meta3(106, tile, 0, obj_to_handle(next)), 0) << "none after the last";
  EXPECT_EQ(meta3(106, tile, 1, 0), 0) << "another elevation";
  EXPECT_EQ(meta3(106, tile + 1, 0, 0), 0);
  EXPECT_EQ(meta3(106, -1, 0, 0), 0);
  EXPECT_EQ(meta3(106, 40000, 0, 0), 0);
  EXPECT_EQ(meta3(106, tile, 7, 0), 0);
}

TEST_F(Metarule, ObjectsChangedByScripts) {
  // 107: another art index of the same type, animation and direction.
  const int fid = critter_->fid;
  EXPECT_EQ(meta3(107, obj_to_handle(critter_), 5, 0), 0);
  EXPECT_EQ(art_fid_index(critter_->fid), 5);
  EXPECT_EQ(art_fid_type(critter_->fid), art_fid_type(fid));
  EXPECT_EQ(art_fid_rotation(critter_->fid), art_fid_rotation(fid));
  EXPECT_EQ(meta3(107, 0, 5, 0), 0);
  // 108 centres the view.
  EXPECT_EQ(meta3(108, kMiddle + 400, 0, 0), 0);
  EXPECT_EQ(tile_center(), kMiddle + 400);
  // 100 removes the script's timers of one fixed parameter.
  run(push(critter_) + push(50) + push(3) + op(0x80F0));
  run(push(critter_) + push(60) + push(4) + op(0x80F0));
  EXPECT_EQ(meta3(100, obj_to_handle(critter_), 3, 0), 0);
  EXPECT_EQ(queue_find(critter_, kQueueScriptTimer), 1) << "parameter 4 stays";
  EXPECT_EQ(meta3(100, obj_to_handle(critter_), 4, 0), 0);
  EXPECT_EQ(queue_find(critter_, kQueueScriptTimer), 0);
  // 52 and 53: the first data word of item prototype 455.
  EXPECT_EQ(meta(52, 1234), 1);
  EXPECT_EQ(meta(53, 0), 1234);
}

TEST_F(Metarule, DroppingAllAndUnwielding) {
  Object* pistol = put(sample::kSamplePistol, kMiddle + 30);
  Object* knuckles = put(sample::kSampleKnuckles, kMiddle + 31);
  ASSERT_EQ(item_add(critter_, pistol, 1), 0);
  ASSERT_EQ(item_add(critter_, knuckles, 1), 0);
  obj_disconnect(pistol, nullptr);
  obj_disconnect(knuckles, nullptr);
  ASSERT_EQ(inven_wield(critter_, pistol, 1, 0), 0);
  ASSERT_EQ(inven_wield(critter_, knuckles, 0, 0), 0);
  // Another critter than the player unwields its right hand; a weapon in
  // its left loses its hand too.
  EXPECT_EQ(meta(43, obj_to_handle(critter_)), 0);
  EXPECT_EQ(inven_item_in_right_hand(critter_), nullptr);
  EXPECT_EQ(inven_item_in_left_hand(critter_), nullptr);
  EXPECT_EQ(meta(43, 0), -1);
  // 42 drops everything on the critter's hex.
  EXPECT_EQ(meta(42, obj_to_handle(critter_)), 0);
  EXPECT_EQ(critter_->inventory_count, 0);
  EXPECT_EQ(pistol->tile, critter_->tile);
  EXPECT_EQ(meta(42, 0), 0);
}

TEST_F(Metarule, TheWorldMapRequest) {
  scripts_clear_requests();
  Program* p = run(op(0x8108));
  EXPECT_EQ(p->dataPos, 0);
  EXPECT_NE(scripts_requests() & kRequestWorldMap, 0);
  scripts_clear_requests();
}

}  // namespace
}  // namespace builtintest
