// Actions on objects: looking and examining with their texts, taking and
// leaving items, reading books, striking flares, arming explosives, healing
// kits, drugs and fuel cells on targets, scripted items, scenery exits,
// locks, placing near a tile, and the scripts objects get from their
// prototypes.
#include "rules/protinst.h"

#include <filesystem>
#include <string>
#include <vector>

#include "game/anim.h"
#include "game/game.h"
#include "game/game_input.h"
#include "game/intextra.h"
#include "game/queue.h"
#include "game/scripts.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/combat.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"
#include "screens/worldmap/worldmap.h"
#include "support/headless_bar.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "world/art.h"
#include "world/map_file.h"
#include "world/object_query.h"
#include "world/proto.h"
#include "world/tile.h"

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
    flush_input_buffer();
    bar_.stop();
    scripts_clear_requests();
    queue_reset();
    item_exit();
    RulesTest::TearDown();
  }

  // The timer dialog answered through the input: the window system up, and the presses of
  // minus or plus from its 1:00 to the seconds, then Enter, waiting in the input ring.
  void answer_timer(int seconds) {
    start_windows();
    for (int at = 60; at > seconds; at -= 10) enqueue_input(7000);
    for (int at = 60; at < seconds; at += 10) enqueue_input(6000);
    enqueue_input(kKeyEnter);
  }

  // Puts an item in a critter's hand (the right one unless told).
  Object* held(Object* critter, int32_t pid, int32_t hand = kObjectInRightHand) {
    Object* item = make(pid);
    EXPECT_EQ(item_add(critter, item, 1), 0);
    // Carried objects stand in no list.
    EXPECT_EQ(obj_disconnect(item, nullptr), 0);
    item->flags |= hand;
    return item;
  }

  // The skill level a critter's points give.
  void set_skill(Object* critter, int skill, int level) {
    data_of(critter).skills[skill] = 0;
    data_of(critter).skills[skill] = level - skill_level(critter, skill);
    ASSERT_EQ(skill_level(critter, skill), level);
  }

  void set_health(Object* critter, int hp, int max_hp) {
    data_of(critter).base_stats[kStatMaxHitPoints] = max_hp;
    data_of(critter).bonus_stats[kStatMaxHitPoints] = 0;
    ASSERT_EQ(stat_get_value(critter, kStatMaxHitPoints), max_hp);
    critter->data.critter.hp = hp;
  }

  // The window system, for the timer dialog.
  void start_windows() {
    if (windows_up_) return;
    ASSERT_TRUE(bar_.start());
    windows_up_ = true;
  }

  Object* bot_ = nullptr;
  testsupport::HeadlessBar bar_;
  bool windows_up_ = false;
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

TEST_F(ProtinstTest, ArmingAnExplosiveSetsItsEventByTheRoll) {
  constexpr GameTime kDayTwo = 864000 + 1000;
  const struct {
    const char* name;
    bool perk;  // the demolition perk arms without a roll
    int skill;  // explosives
    GameTime now;
    int type;  // of the event queued
    GameTime delay;
  } cases[] = {
      {"perk", true, 0, kGameTimeStart, kQueueExplosion, 300},
      {"success", false, 150, kGameTimeStart, kQueueExplosion, 300},
      {"failure: half the time", false, -50, kGameTimeStart, kQueuePrematureExplosion, 150},
      {"critical failure: at once", false, -1000, kDayTwo, kQueuePrematureExplosion, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    perk_reset();
    if (c.perk) {
      ASSERT_EQ(perk_add_force(obj_dude, 82), 0);
    }
    set_skill(obj_dude, kSkillExplosives, c.skill);
    game_time_set(c.now);
    draws.clear();
    Object* jar = make(kSampleBlastJar);
    answer_timer(30);
    EXPECT_EQ(obj_use_item(obj_dude, jar), kUseDropArmed);
    EXPECT_EQ(jar->pid, kSampleBlastJarArmed);
    EXPECT_EQ(queue_find(jar, c.type), 1);
    EXPECT_EQ(queue_next_time(), c.now + c.delay);
    EXPECT_EQ(draws.empty(), c.perk);
    EXPECT_NE(monitor().find("You set the timer."), std::string::npos);
    queue_remove_object(jar);
    obj_destroy(jar, nullptr);
  }
}

TEST_F(ProtinstTest, AnArmedOrCancelledExplosiveIsStillDroppedArmed) {
  Object* jar = make(kSampleRockSplitter);
  // The timer dialog cancelled, or not to be had: nothing set, yet the result drops it.
  EXPECT_EQ(obj_use_item(obj_dude, jar), kUseDropArmed);
  start_windows();
  enqueue_input(kKeyEsc);
  EXPECT_EQ(obj_use_item(obj_dude, jar), kUseDropArmed);
  EXPECT_EQ(jar->pid, kSampleRockSplitter);
  EXPECT_EQ(queue_is_empty(), 1);
  answer_timer(10);
  set_skill(obj_dude, kSkillExplosives, 150);
  EXPECT_EQ(obj_use_item(obj_dude, jar), kUseDropArmed);
  EXPECT_EQ(jar->pid, 209);
  debug_.clear();
  EXPECT_EQ(obj_use_item(obj_dude, jar), kUseDropArmed);
  EXPECT_NE(monitor().find("The timer is already running."), std::string::npos);
  EXPECT_EQ(queue_count(), 1);
}

TEST_F(ProtinstTest, AnExplosiveArmedFromTheHandIsDroppedAndSeen) {
  answer_timer(60);
  set_skill(obj_dude, kSkillExplosives, 150);
  Object* jar = held(obj_dude, kSampleBlastJar);
  Object* spare = held(obj_dude, kSampleBlastJar, 0);
  // A watcher two hexes off, of another team and with sharp eyes.
  ASSERT_EQ(obj_move_to_tile(bot_, tile_in_direction(obj_dude->tile, 1, 2), 0, nullptr), 0);
  data_of(bot_).base_stats[kStatPerception] = 10;
  bot_->data.critter.combat.team = 5;
  EXPECT_EQ(obj_use_item_from_hand(obj_dude, jar), 0);
  EXPECT_EQ(jar->owner, nullptr);
  EXPECT_EQ(jar->tile, obj_dude->tile);
  EXPECT_EQ(queue_find(jar, kQueueExplosion), 1);
  // The armed jar is no longer like the spare, which stays in the pack.
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), nullptr);
  EXPECT_EQ(item_count(obj_dude, spare), 1);
  EXPECT_EQ(bot_->data.critter.combat.who_hit_me, obj_dude);
  EXPECT_NE(scripts_requests() & kRequestCombat, 0);
}

TEST_F(ProtinstTest, AnIdenticalItemTakesOverTheHandOfAUsedUpOne) {
  stat_set_base(obj_dude, kStatIntelligence, 8);
  Object* manual = held(obj_dude, kSampleGadgetManual);
  Object* spare = held(obj_dude, kSampleGadgetManual, 0);
  const int id = manual->id;
  EXPECT_EQ(obj_use_item_from_hand(obj_dude, manual), 0);
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), spare);
  EXPECT_EQ(obj_dude->inventory_count, 1);
  EXPECT_EQ(obj_find_by_id(id), nullptr);
}

TEST_F(ProtinstTest, AHealingKitIsUsedUpOnceInTenUses) {
  int used_up = 0;
  constexpr int kUses = 200;
  for (int i = 0; i < kUses; ++i) {
    Object* kit = make(kSampleFieldKit);
    draws.clear();
    const int result = obj_use_item_on(obj_dude, bot_, kit);
    ASSERT_FALSE(draws.empty());
    const Draw& last = draws.back();
    ASSERT_EQ(last.min, 1);
    ASSERT_EQ(last.max, 10);
    EXPECT_EQ(result, last.value == 1 ? kUseUsedUp : kUseKept);
    used_up += result == kUseUsedUp ? 1 : 0;
    obj_destroy(kit, nullptr);
  }
  EXPECT_GT(used_up, kUses / 20);
  EXPECT_LT(used_up, kUses / 5);
  EXPECT_NE(monitor().find("The field kit is used up."), std::string::npos);
  // Not in a fight.
  combat_state |= kCombatRunning;
  debug_.clear();
  EXPECT_EQ(obj_use_item_on(obj_dude, bot_, make(kSampleSurgeonKit)), kUseRefused);
  EXPECT_NE(monitor().find("Not now, in the middle of a fight."), std::string::npos);
  combat_state &= ~kCombatRunning;
}

TEST_F(ProtinstTest, DrugsGivenToOthers) {
  Object* dust = make(kSampleBrightDust);
  // Someone else takes it, with both names in the text.
  EXPECT_GE(obj_use_item_on(obj_dude, bot_, dust), 0);
  EXPECT_NE(monitor().find("You give the Bright dust to Field bot."), std::string::npos)
      << monitor();
  // The dead take nothing; scenery neither.
  set_health(bot_, 0, 30);
  bot_->data.critter.combat.results |= kCombatResultDead;
  draws.clear();
  EXPECT_EQ(obj_use_item_on(obj_dude, bot_, make(kSampleBrightDust)), kUseRefused);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0], (Draw{0, 3, draws[0].value}));
  debug_.clear();
  Object* tree = put(kSampleTree, 20400);
  EXPECT_EQ(obj_use_item_on(obj_dude, tree, make(kSampleBrightDust)), kUseRefused);
  EXPECT_NE(monitor().find("That does nothing."), std::string::npos);
}

TEST_F(ProtinstTest, FuelCellsFillTheCartByTheirCharge) {
  Proto* proto = nullptr;
  ASSERT_EQ(proto_ptr(kSampleFuelCell, &proto), 0);
  const struct {
    const char* name;
    int32_t pid;
    int capacity;  // of the cell's prototype
    int rounds;    // left in the cell
    int fuel;      // before
    int after;
    const char* text;
  } cases[] = {
      {"a full cell", kSampleFuelCell, 10, 10, 0, 16000, "You fill the cart's tank."},
      {"half a cell", kSampleFuelCell, 10, 5, 1000, 9000, "You fill the cart's tank."},
      {"a large cell tops up", kSampleLargeFuelCell, 20, 20, 70000, 80000,
       "You fill the cart's tank."},
      {"the tank is full", kSampleFuelCell, 10, 10, 80000, 80000, "The tank is full already."},
      // A box of no size holds one charge: nothing divides by 0.
      {"no capacity", kSampleFuelCell, 0, 1, 0, 16000, "You fill the cart's tank."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    proto->item.data.ammo.quantity = c.capacity;
    wmUseFuel(kWorldMapFuelMax);
    wmRefuel(c.fuel);
    Object* cell = make(c.pid);
    ASSERT_EQ(item_set_ammo_count(cell, c.rounds), 0);
    debug_.clear();
    EXPECT_EQ(obj_use_item_on(obj_dude, obj_dude, cell), kUseUsedUp);
    EXPECT_EQ(wmFuelLevel(), c.after);
    EXPECT_NE(monitor().find(c.text), std::string::npos);
  }
  proto->item.data.ammo.quantity = 10;
  wmUseFuel(kWorldMapFuelMax);
}

TEST_F(ProtinstTest, ScriptsComeFromThePrototype) {
  Object* bird = make(kSampleWindUpBird);
  ASSERT_NE(bird->sid, -1);
  Script* script = nullptr;
  ASSERT_EQ(scr_ptr(bird->sid, &script), 0);
  EXPECT_EQ(sid_type(bird->sid), kScriptItem);
  EXPECT_EQ(script->list_index, sample::sample_script_index("vlgadget"));
  EXPECT_EQ(script->owner, bird);
  EXPECT_EQ(script->owner_id, bird->id);
  int sid = 0;
  EXPECT_EQ(obj_get_sid(bird, &sid), 0);
  EXPECT_EQ(sid, bird->sid);
  // A critter keeps the list index in its own word too.
  Object* hand = make(0x1000002);
  EXPECT_EQ(hand->script_index, sample::sample_script_index("vlhand"));
  // Unscripted prototypes and misc objects have none.
  EXPECT_EQ(make(kSampleTrinket)->sid, -1);
  Object* marker = make(kSampleMarker);
  EXPECT_EQ(obj_create_script(marker, &sid), -1);
  // A script given by type and index always comes with a new id.
  const int old_id = marker->id;
  ASSERT_EQ(obj_attach_script(marker, kScriptSpatial, 2), 0);
  EXPECT_NE(marker->id, old_id);
  ASSERT_EQ(scr_ptr(marker->sid, &script), 0);
  EXPECT_EQ(script->radius, 3);
  EXPECT_EQ(obj_attach_script(marker, 9, 2), -1);
}

TEST_F(ProtinstTest, DisposingTakesTheItemOutOfItsOwner) {
  Object* stick = held(obj_dude, kSampleSignalStick);
  ASSERT_EQ(obj_use_item(obj_dude, stick), 0);  // lit: a burn-out event waits
  std::vector<int> gone;
  ASSERT_EQ(queue_find(stick, kQueueDestroyObject), 1);
  EXPECT_EQ(obj_dispose(stick), 0);
  EXPECT_EQ(obj_dude->inventory_count, 0);
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), nullptr);
  EXPECT_EQ(queue_is_empty(), 1);
  EXPECT_EQ(obj_dispose(nullptr), -1);
}

TEST_F(ProtinstTest, ExitsLeadUpDownAndAway) {
  // Stairs to map 3, elevation 1, tile 20100, facing 2.
  Object* stairs = put(kSampleStairs, 20500);
  EXPECT_EQ(obj_use_callback(obj_dude, stairs), 0);
  const MapJump& jump = map_pending_jump();
  EXPECT_EQ(jump.map, 3);
  EXPECT_EQ(jump.elevation, 1);
  EXPECT_EQ(jump.tile, 20100);
  EXPECT_EQ(jump.rotation, 2);
  // A ladder of this map takes the user there at once.
  Object* ladder = put(kSampleLadderUp, 20502);
  EXPECT_EQ(obj_use_callback(bot_, ladder), 0);
  EXPECT_EQ(bot_->tile, 20300);
  EXPECT_EQ(bot_->elevation, 1);
  // A destination off the grid or past the elevations goes nowhere.
  for (int32_t bad : {(5 << 29) | 20300, 45000}) {
    ladder->data.scenery.second = bad;
    debug_.clear();
    EXPECT_EQ(obj_use_callback(obj_dude, ladder), 0);
    EXPECT_EQ(obj_dude->tile, 20100);
    EXPECT_EQ(obj_dude->elevation, 0);
    EXPECT_NE(monitor().find("Nothing happens when you use the Ladder up."), std::string::npos);
  }
  // Plain scenery does nothing; an item is no scenery.
  debug_.clear();
  EXPECT_EQ(obj_use_callback(obj_dude, put(kSampleTree, 20600)), 0);
  EXPECT_NE(monitor().find("Nothing happens when you use the Oak tree."), std::string::npos);
  EXPECT_EQ(obj_use_callback(obj_dude, make(kSampleTrinket)), -1);
  EXPECT_EQ(obj_use_callback(bot_, make(kSampleTrinket)), 0);
}

TEST_F(ProtinstTest, DoorsRefuseWhenLockedOrBlocked) {
  Object* door = put(kSampleDoor, 20300);
  ASSERT_EQ(obj_lock(door), 0);
  EXPECT_EQ(obj_use_door(obj_dude, door, 0), -1);
  EXPECT_EQ(obj_toggle_open(door), -1);
  ASSERT_EQ(obj_unlock(door), 0);
  // An open door with a critter in it stays open.
  door->frame = 1;
  ASSERT_EQ(obj_move_to_tile(bot_, door->tile, 0, nullptr), 0);
  EXPECT_EQ(obj_use_door(obj_dude, door, 0), -1);
  EXPECT_NE(monitor().find("Something is in the way."), std::string::npos);
  // A closed door already opening is left to its sequence.
  door->frame = 0;
  door->data.scenery.first |= kDoorOpen;
  EXPECT_EQ(obj_use_door(obj_dude, door, 0), -1);
  // A locked container says so.
  Object* crate = put(kSampleCrate, 20304);
  ASSERT_EQ(obj_lock(crate), 0);
  debug_.clear();
  EXPECT_EQ(obj_open_container_callback(obj_dude, crate), -1);
  EXPECT_NE(monitor().find("It is locked."), std::string::npos);
  EXPECT_EQ(obj_open_container_callback(obj_dude, door), -1);
}

TEST_F(ProtinstTest, ContainersOpenAndCloseWithTheirTexts) {
  ASSERT_EQ(anim_init(), 0);
  Object* crate = put(kSampleCrate, 20304);
  EXPECT_EQ(obj_open_container_callback(obj_dude, crate), 0);
  EXPECT_NE(monitor().find("You open the Crate."), std::string::npos);
  anim_stop_all();
  crate->frame = 1;
  EXPECT_EQ(obj_open_container_callback(obj_dude, crate), 0);
  EXPECT_NE(monitor().find("You close the Crate."), std::string::npos);
  anim_exit();
}

TEST_F(ProtinstTest, ItemsLeavingTheHandsAndTheBody) {
  // The weapon of the active hand (the bar's, the left at first) leaves the art's weapon code
  // behind.
  Object* pistol = held(obj_dude, kSamplePistol, kObjectInLeftHand);
  obj_dude->fid = art_id(kArtCritters, art_fid_index(obj_dude->fid), 0, 5, 0);
  ASSERT_EQ(obj_remove_item_reset_art(obj_dude, pistol), 0);
  EXPECT_EQ(art_fid_weapon(obj_dude->fid), 0);
  EXPECT_EQ(pistol->owner, nullptr);
  obj_destroy(pistol, nullptr);  // held by nobody, in no list
  // A kit used up through the action callback is gone.
  ASSERT_EQ(obj_dude->inventory_count, 0);
  Object* kit = held(obj_dude, kSampleFieldKit);
  for (int i = 0; i < 200 && obj_dude->inventory_count > 0; ++i) {
    EXPECT_EQ(obj_use_item_on_callback(obj_dude, bot_, kit), 0);
  }
  EXPECT_EQ(obj_dude->inventory_count, 0);
  // Coins picked up count as their amount.
  Object* coins = put(kSampleMoney, 20200);
  ASSERT_EQ(item_money_set_amount(coins, 25), 0);
  ASSERT_EQ(obj_pickup_callback(obj_dude, coins), 0);
  EXPECT_EQ(item_money_total(obj_dude), 25);
}

TEST_F(ProtinstTest, PlacingNearATile) {
  // A free tile is taken as it is.
  Object* crate = make(kSampleCrate);
  ASSERT_EQ(obj_place_near(crate, 20700, 0, 1), 0);
  EXPECT_EQ(crate->tile, 20700);
  // On a blocked tile radius 1 is never taken: the first free, reachable
  // hex two rings out.
  const int blocked = 20900;
  ASSERT_EQ(obj_move_to_tile(bot_, blocked, 0, nullptr), 0);
  Object* other = make(kFieldBotPid);
  ASSERT_EQ(obj_place_near(other, blocked, 0, 1), 0);
  EXPECT_EQ(other->tile, tile_in_direction(blocked, 0, 2));
  // From radius 0 a free neighbour would do, but the reachable second ring
  // comes first.
  Object* third = make(kFieldBotPid);
  ASSERT_EQ(obj_place_near(third, blocked, 0, 0), 0);
  EXPECT_EQ(tile_dist(third->tile, blocked), 2);
  EXPECT_EQ(obj_place_near(third, -1, 0, 0), -1);
  // Reachable placing: a free tile the player can walk to is kept.
  ASSERT_EQ(obj_place_near_reachable(crate, 20710, 0), 0);
  EXPECT_EQ(crate->tile, 20710);
}

// With the script manager running the sample's scripts: the gadgets' script
// counts its procedures in game globals 20 to 23.
class ScriptedProtinstTest : public ProtinstTest {
 protected:
  void SetUp() override {
    ProtinstTest::SetUp();
    if (HasFatalFailure()) return;
    namespace fs = std::filesystem;
    fs::copy(fs::path(VL_SAMPLE_DIR) / "scripts", data_ / "scripts", fs::copy_options::recursive);
    fs::copy(fs::path(VL_SAMPLE_DIR) / "data", data_ / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_EQ(scr_init(), 0) << debug_.text();
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(scr_game_init(), 0) << debug_.text();
    intextra_init();
    ASSERT_EQ(scr_enable(), 0);
    ASSERT_EQ(message_init(&game_misc_messages), 1);
    ASSERT_EQ(message_load(&game_misc_messages, "game\\misc.msg"), 1);
    for (int n = 20; n <= 23; ++n) game_set_global_var(n, 0);
    debug_.clear();
  }
  void TearDown() override {
    message_exit(&game_misc_messages);
    scr_game_exit();
    scr_exit();
    game_unload_info();
    ProtinstTest::TearDown();
  }
};

TEST_F(ScriptedProtinstTest, ScriptedItemsRunTheirUseProcedure) {
  Object* bird = make(kSampleWindUpBird);
  EXPECT_EQ(obj_use_item(obj_dude, bird), kUseKept);
  EXPECT_EQ(game_get_global_var(20), 1);
  // The music box plays once: from the hand it is used up and disposed of.
  Object* box = held(obj_dude, kSampleMusicBox);
  EXPECT_EQ(obj_use_item(obj_dude, box), kUseUsedUp);
  EXPECT_EQ(game_get_global_var(20), 2);
  EXPECT_EQ(obj_use_item_from_hand(obj_dude, box), 0);
  EXPECT_EQ(game_get_global_var(20), 3);
  EXPECT_EQ(obj_dude->inventory_count, 0);
}

TEST_F(ScriptedProtinstTest, ScriptsAnswerForItemsUsedOnThem) {
  Object* bird = make(kSampleWindUpBird);
  // The item's script answers first, the target's when it overrides.
  EXPECT_EQ(obj_use_item_on(obj_dude, bot_, bird), 7);
  EXPECT_EQ(obj_use_item_on(obj_dude, bird, make(kSampleTrinket)), 7);
  EXPECT_EQ(game_get_global_var(21), 2);
  // Without scripts the default: a trinket does nothing.
  EXPECT_EQ(obj_use_item_on(obj_dude, bot_, make(kSampleTrinket)), kUseRefused);
}

TEST_F(ScriptedProtinstTest, SkillsOnObjects) {
  Object* bird = put(kSampleWindUpBird, 20400);
  EXPECT_EQ(skill_use_on_callback(obj_dude, bird, kSkillDevices), 0);
  EXPECT_EQ(game_get_global_var(22), 1);
  EXPECT_EQ(game_get_global_var(23), kSkillDevices);
  // A jammed lock takes no skill at all.
  Object* crate = put(kSampleCrate, 20402);
  ASSERT_EQ(obj_jam_lock(crate), 0);
  EXPECT_EQ(skill_use_on_callback(obj_dude, crate, kSkillDevices), 0);
  EXPECT_NE(monitor().find("The lock is jammed."), std::string::npos);
  EXPECT_EQ(skill_use_on_callback(obj_dude, nullptr, kSkillDevices), -1);
}

}  // namespace
}  // namespace rulestest
