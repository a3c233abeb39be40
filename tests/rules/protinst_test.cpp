// Actions on objects: looking and examining with their texts, taking and
// leaving items, reading books, striking flares, locks and the action
// points of an action in combat.
#include "rules/protinst.h"

#include <string>
#include <vector>

#include "game/queue.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"
#include "tools/sample/protos.h"
#include "world/proto.h"

namespace rulestest {
namespace {

using namespace sample;

constexpr int32_t kSampleDoor = 0x2000001;
constexpr int kBotTile = 20104;

std::vector<std::string> shown;
void keep(const char* text) { shown.emplace_back(text); }

class ProtinstTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(item_init(), 0);
    queue_init();
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
    bot_ = put(kFieldBotPid, kBotTile);
    shown.clear();
    debug_.clear();
  }
  void TearDown() override {
    queue_reset();
    item_exit();
    RulesTest::TearDown();
  }

  void set_health(Object* critter, int hp, int max_hp) {
    data_of(critter).base_stats[kStatMaxHitPoints] = max_hp;
    data_of(critter).bonus_stats[kStatMaxHitPoints] = 0;
    ASSERT_EQ(stat_get_value(critter, kStatMaxHitPoints), max_hp);
    critter->data.critter.hp = hp;
  }

  Object* bot_ = nullptr;
};

TEST_F(ProtinstTest, HealthWordFollowsHitPointsAndStaysInRange) {
  const struct {
    int hp, max_hp, word;
  } cases[] = {
      {10, 30, 2},
      {30, 30, 4},
      {0, 30, 0},
      {-5, 30, 0},
      {1, 30, 1},
      {29, 30, 3},
      // A maximum of nothing, and more than the maximum, read as full health.
      {5, 0, 4},
      {40, 30, 4},
  };
  for (const auto& c : cases) {
    set_health(bot_, c.hp, c.max_hp);
    EXPECT_EQ(obj_health_word(bot_), c.word) << c.hp << "/" << c.max_hp;
  }
}

TEST_F(ProtinstTest, ExaminingShowsDescriptionAndHealth) {
  set_health(bot_, 10, 30);
  EXPECT_EQ(obj_examine_to(obj_dude, bot_, keep), 0);
  // The pronoun text of the critter's gender carries the health word.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "A squat machine that tends the fields.");
  EXPECT_EQ(shown[1], stat_get_value(bot_, 34) == 0 ? "He looks hurt" : "She looks hurt");

  shown.clear();
  obj_dude->data.critter.hp = stat_get_value(obj_dude, kStatMaxHitPoints);
  EXPECT_EQ(obj_examine_to(obj_dude, obj_dude, keep), 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "You are unhurt");

  // Someone else examining gets the description alone; a dead looker nothing.
  shown.clear();
  EXPECT_EQ(obj_examine_to(bot_, obj_dude, keep), 0);
  EXPECT_EQ(shown.size(), 1u);
  shown.clear();
  set_health(bot_, 0, 30);
  EXPECT_EQ(obj_examine_to(obj_dude, bot_, keep), 0);
  EXPECT_NE(shown.back().find("looks down"), std::string::npos) << shown.back();
}

TEST_F(ProtinstTest, ExaminingAmmunitionShowsItsModifiers) {
  Object* slugs = put(kSampleSlugs, 20200);
  EXPECT_EQ(obj_examine_to(obj_dude, slugs, keep), 0);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[1].rfind("Armour class modifier: ", 0), 0u) << shown[1];
  EXPECT_EQ(shown[3].rfind("Damage: ", 0), 0u) << shown[3];
}

TEST_F(ProtinstTest, LookingNamesTheObject) {
  Object* manual = put(kSampleGadgetManual, 20200);
  EXPECT_EQ(obj_look_at_to(obj_dude, manual, keep), -1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "You see: Gadget manual.");
}

TEST_F(ProtinstTest, PickingUpAndDroppingMoveTheItem) {
  Object* manual = put(kSampleGadgetManual, 20200);
  ASSERT_EQ(obj_pickup_callback(obj_dude, manual), 0);
  EXPECT_EQ(item_count(obj_dude, manual), 1);
  EXPECT_EQ(manual->tile, -1);
  ASSERT_EQ(obj_drop(obj_dude, manual), 0);
  EXPECT_EQ(item_count(obj_dude, manual), 0);
  EXPECT_EQ(manual->tile, obj_dude->tile);
  EXPECT_EQ(obj_drop(obj_dude, nullptr), -1);
}

TEST_F(ProtinstTest, ReadingABookTeachesByTheSkillLeft) {
  stat_set_base(obj_dude, kStatIntelligence, 8);
  const int base = skill_level(obj_dude, kSkillDevices) - skill_points(obj_dude, kSkillDevices);
  const struct {
    int level;  // devices skill before reading
    bool perk;  // the quick reader's perk
    int gained;
  } cases[] = {
      {95, false, 0},
      {35, false, 6},
      {35, true, 9},
      {150, false, 0},  // past the ceiling there is nothing to learn either
  };
  for (const auto& c : cases) {
    player().skills[kSkillDevices] = c.level - base;
    ASSERT_EQ(skill_level(obj_dude, kSkillDevices), c.level);
    perk_reset();
    if (c.perk) {
      ASSERT_EQ(perk_add_force(obj_dude, 81), 0);
    }
    debug_.clear();
    const GameTime start = game_time_ticks();
    EXPECT_EQ(obj_use_item(obj_dude, make(kSampleGadgetManual)), 1);
    EXPECT_EQ(skill_points(obj_dude, kSkillDevices) - (c.level - base), c.gained) << c.level;
    if (c.gained == 0) {
      EXPECT_NE(monitor().find("nothing left for you to learn"), std::string::npos) << monitor();
      EXPECT_EQ(game_time_ticks(), start);
    } else {
      // Intelligence 8: three hours.
      EXPECT_EQ(game_time_ticks() - start, 3 * 3600 * 10);
      EXPECT_NE(monitor().find("You read the book."), std::string::npos);
      EXPECT_NE(monitor().find("Your devices skill grows."), std::string::npos);
    }
  }
}

TEST_F(ProtinstTest, StrikingAFlareLightsItOnce) {
  Object* stick = make(kSampleSignalStick);
  EXPECT_EQ(obj_use_item(obj_dude, stick), 0);
  EXPECT_EQ(stick->pid, kSampleSignalStickLit);
  EXPECT_EQ(stick->light_radius, 8);
  EXPECT_EQ(obj_use_item(obj_dude, stick), 0);
  EXPECT_NE(monitor().find("You strike the signal stick."), std::string::npos);
  EXPECT_NE(monitor().find("It is burning already."), std::string::npos);
}

TEST_F(ProtinstTest, UsingAPlainItemDoesNothing) {
  EXPECT_EQ(obj_use_item(obj_dude, make(kSampleTrinket)), -1);
  EXPECT_NE(monitor().find("That does nothing."), std::string::npos);
  EXPECT_EQ(obj_use_item(obj_dude, make(kSampleTonic)), -1);  // drugs are taken elsewhere
}

TEST_F(ProtinstTest, LocksOfDoorsAndContainers) {
  Object* door = put(kSampleDoor, 20300);
  Object* crate = put(kSampleCrate, 20302);
  Object* manual = put(kSampleGadgetManual, 20304);
  for (Object* o : {door, crate}) {
    EXPECT_EQ(obj_is_lockable(o), 1);
    EXPECT_EQ(obj_lock(o), 0);
    EXPECT_EQ(obj_locked_state(o), 1);
    EXPECT_EQ(obj_jam_lock(o), 0);
    EXPECT_EQ(obj_is_jammed(o), 1);
  }
  obj_unjam_all_locks();
  EXPECT_EQ(obj_is_jammed(door), 0);
  EXPECT_EQ(obj_is_jammed(crate), 0);
  EXPECT_EQ(obj_locked_state(door), 1);
  EXPECT_EQ(obj_is_lockable(manual), 0);
  EXPECT_EQ(obj_is_jammed(manual), -1);
  EXPECT_EQ(obj_locked_state(manual), 0);
}

}  // namespace
}  // namespace rulestest
