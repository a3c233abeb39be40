// The party across map changes on the sample maps: a member's script with
// its map-local variables and the scripts of the items it carries come
// along, and a copy of the member that a map brings back is destroyed.
#include "game/sample_maps_fixture.h"
#include "rules/item.h"
#include "world/object_query.h"
#include "world/tile.h"

namespace gamecore {
namespace {

constexpr int32_t kHandPid = 0x1000002;
constexpr int32_t kCharmPid = 0x0000001;

class PartyMapTest : public SampleMapsTest {
 protected:
  void TearDown() override {
    partyMemberRemoveAll();
    SampleMapsTest::TearDown();
  }
  static int local(Object* owner, int index) {
    int value = -1;
    EXPECT_EQ(scr_get_local_var(owner->sid, index, &value), 0);
    return value;
  }
  static Script* record(Object* owner) {
    Script* script = nullptr;
    EXPECT_EQ(scr_ptr(owner->sid, &script), 0) << std::hex << owner->sid;
    return script;
  }
  static int count_of_pid(int pid) {
    int n = 0;
    for (Object* o = obj_find_first(); o != nullptr; o = obj_find_next()) n += o->pid == pid;
    return n;
  }
  // The hired hand beside the player, with its script and a charm with
  // its own, each with a local variable set.
  Object* hire() {
    Object* hand = put(kHandPid, tile_in_direction(obj_dude->tile, 2, 2));
    make_script(kScriptCritter, sample::sample_script_index("vlhand"), hand);
    EXPECT_EQ(scr_set_local_var(hand->sid, 1, 70), 0);
    Object* charm = make(kCharmPid);
    obj_disconnect(charm, nullptr);
    EXPECT_EQ(item_add(hand, charm, 1), 0);
    make_script(kScriptItem, sample::sample_script_index("vlcharm"), charm);
    EXPECT_EQ(scr_set_local_var(charm->sid, 0, 30), 0);
    EXPECT_EQ(partyMemberAdd(hand), 0);
    return hand;
  }
};

TEST_F(PartyMapTest, AMembersScriptsAndItemScriptsTravelWithIt) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  Object* hand = hire();
  Object* charm = hand->inventory[0].item;
  EXPECT_EQ(hand->sid, 0x4000000 | 18002);
  int hand_enters = local(hand, 0);
  int charm_enters = local(charm, 0);
  ASSERT_EQ(charm_enters, 30);
  int item_sid = 0x3000000 | 20000;
  for (const char* map : {"vltower.map", "vltemple.map"}) {
    SCOPED_TRACE(map);
    ASSERT_EQ(map_load(map), 0) << debug_.text();
    ASSERT_EQ(partyMemberCount(), 2);
    ASSERT_EQ(partyMemberAt(1), hand);
    ASSERT_EQ(hand->inventory_count, 1);
    ASSERT_EQ(hand->inventory[0].item, charm);
    // The member's script: its own sid, its owner, the kept flags, its
    // variables as they were plus its own count of the maps it entered.
    Script* script = record(hand);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(hand->sid, 0x4000000 | 18002);
    EXPECT_EQ(script->owner, hand);
    EXPECT_EQ(script->flags & 0x18, 0x18);
    EXPECT_EQ(local(hand, 1), 70);
    EXPECT_EQ(local(hand, 0), ++hand_enters);
    // The charm's script: a new number each time, the same variables.
    EXPECT_GE(charm->id, 20000);
    EXPECT_EQ(charm->sid, item_sid);
    Script* item_script = record(charm);
    ASSERT_NE(item_script, nullptr);
    EXPECT_EQ(item_script->owner, charm);
    EXPECT_EQ(item_script->owner_id, charm->id);
    EXPECT_EQ(item_script->flags & 0x18, 0);
    EXPECT_EQ(local(charm, 0), ++charm_enters);
    ++item_sid;
  }
  EXPECT_EQ(partyMemberItemScriptCounter(), 20002);
}

TEST_F(PartyMapTest, ACopyOfAMemberThatAMapBringsBackIsDestroyed) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  Object* hand = hire();
  ASSERT_EQ(map_load("vltower.map"), 0);
  // A copy of the hand, without a script, stays on the tower when the party
  // leaves and is there again on its return.
  put(kHandPid, tile_in_direction(obj_dude->tile, 0, 3));
  ASSERT_EQ(count_of_pid(kHandPid), 2);
  ASSERT_EQ(map_load("vltemple.map"), 0);
  debug_.clear();
  ASSERT_EQ(map_load("vltower.map"), 0);
  EXPECT_NE(debug_.text().find("\nDestroying evil critter doppleganger!"), std::string::npos);
  EXPECT_EQ(count_of_pid(kHandPid), 1);
  EXPECT_EQ(partyMemberAt(1), hand);
  EXPECT_EQ(record(hand)->owner, hand);
  // A copy that cannot be destroyed is reported once, and the scan ends.
  Object* fixed = put(kHandPid, tile_in_direction(obj_dude->tile, 0, 4));
  fixed->flags |= kObjectNoRemove;
  debug_.clear();
  EXPECT_EQ(partyMemberFixDoubles(), 0);
  EXPECT_NE(debug_.text().find("doppleganger FAILED!"), std::string::npos);
  EXPECT_EQ(count_of_pid(kHandPid), 2);
  fixed->flags &= ~kObjectNoRemove;
}

TEST_F(PartyMapTest, FaultsOfAMapChangeAreLoggedAndPassedOver) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  Object* hand = hire();
  // The script's variables run past the map's: what lies within comes
  // along, the rest is 0.
  Script* script = record(hand);
  script->local_vars_offset = num_map_local_vars - 1;
  const int within = map_local_vars[num_map_local_vars - 1];
  // A member without a script travels without one.
  Object* walker = put(0x1000003, tile_in_direction(obj_dude->tile, 4, 2));
  ASSERT_EQ(partyMemberAdd(walker), 0);
  debug_.clear();
  ASSERT_EQ(map_load("vltower.map"), 0);
  EXPECT_NE(debug_.text().find("partyMemberPrepLoadInstance: Can't find script!"),
            std::string::npos);
  EXPECT_NE(debug_.text().find("partyMemberRecoverLoadInstance: No script!"), std::string::npos);
  ASSERT_EQ(partyMemberCount(), 3);
  EXPECT_EQ(walker->sid, -1);
  EXPECT_EQ(local(hand, 0), within + 1);
  EXPECT_EQ(local(hand, 1), 0);
}

// A map entry places the members both as the elevation is set and as the
// player is placed: the second time a member already on its place stays
// there, though it stands in the way of the player's path to that place.
TEST_F(PartyMapTest, AMemberPlacedTwiceStaysOnItsPlace) {
  ASSERT_EQ(map_load("vltemple.map"), 0);
  Object* hand = hire();
  ASSERT_EQ(map_load("vltower.map"), 0) << debug_.text();
  const int place = tile_in_direction(obj_dude->tile, (obj_dude->rotation + 4) % 6, 1);
  EXPECT_EQ(hand->tile, place);
  partyMemberPlaceNearPlayer();
  EXPECT_EQ(hand->tile, place);
  EXPECT_EQ(hand->elevation, obj_dude->elevation);
}

}  // namespace
}  // namespace gamecore
