// The inventory built-ins run from assembled scripts: what they add, take,
// move and destroy, and what they refuse.
#include <string>

#include "game/anim.h"
#include "game/anim_driver.h"
#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "platform/host/host.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "ui/inven.h"

namespace builtintest {
namespace {

class Inventory : public BuiltinTest {
 protected:
  int32_t result(const std::string& body, bool record = true) {
    Program* p = run(body, record);
    EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
    return p->dataPos >= 6 ? int32_t(top(p).value) : -999;
  }

  // Runs the body as the sample critter's script whose record's target is
  // `target`.
  Program* run_on(const std::string& body, Object* target) {
    Program* p = script(body);
    Script* record = nullptr;
    EXPECT_EQ(scr_ptr(critter_->sid, &record), 0);
    if (record != nullptr) record->target = target;
    programExecute(p, -1);
    EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
    return p;
  }

  // An item of the pid carried by the critter.
  Object* carried(int pid, Object* owner) {
    Object* item = put(pid, kMiddle + 30);
    EXPECT_EQ(item_add(owner, item, 1), 0);
    obj_disconnect(item, nullptr);
    return item;
  }

  // Plays the registered sequences out on a clock of its own.
  static void play_out() {
    static uint32_t now = 0;
    host_set_tick_func([] { return now; });
    for (int n = 0; n < 400 && anim_mover_count() > 0; ++n) {
      now += 100;
      anim_tick();
    }
    host_set_tick_func(nullptr);
  }
};

TEST_F(Inventory, PickUpAndDropActThroughTheRecordsTarget) {
  // The pick-up is the critter's action: it walks there (in the sample
  // critter's art) and takes the darts.
  ASSERT_EQ(anim_init(), 0);
  obj_change_fid(critter_, art_id(kArtCritters, 0, 0, 0, critter_->rotation), nullptr);
  Object* darts = put(sample::kSampleDarts, kMiddle + 20);
  run_on(push(darts) + op(0x80D6), critter_);
  EXPECT_EQ(darts->owner, nullptr);
  play_out();
  EXPECT_EQ(darts->owner, critter_);
  EXPECT_EQ(darts->tile, -1);
  run_on(push(darts) + op(0x80D7), critter_);
  EXPECT_EQ(darts->owner, nullptr);
  EXPECT_EQ(darts->tile, critter_->tile);
  EXPECT_EQ(item_count(critter_, darts), 0);
  // What another carries stays with it; scenery is no item to pick up.
  Object* held = carried(sample::kSampleKey, obj_dude);
  run_on(push(held) + op(0x80D6), critter_);
  EXPECT_EQ(held->owner, obj_dude);
  EXPECT_EQ(item_count(critter_, held), 0);
  Object* door = put(sample::kSampleDoor, kMiddle + 40);
  run_on(push(door) + op(0x80D6), critter_);
  EXPECT_EQ(door->owner, nullptr);
  // Without a record: error kind 2, nothing moves.
  for (int opcode : {0x80D6, 0x80D7}) {
    debug_.clear();
    run(push(darts) + op(opcode), false);
    EXPECT_NE(debug_.text().find("can't match program to sid"), std::string::npos) << opcode;
    EXPECT_EQ(darts->owner, nullptr);
  }
  anim_exit();
}

TEST_F(Inventory, WieldingAndPuttingAway) {
  // Wielding needs the critter's art for the weapon: both wear the sample critter's.
  for (Object* o : {critter_, obj_dude}) {
    obj_change_fid(o, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
  }
  Object* pistol = carried(sample::kSamplePistol, critter_);
  Object* spanner = carried(sample::kSampleSpanner, critter_);
  run(push(critter_) + push(pistol) + op(0x80DA));
  EXPECT_EQ(inven_item_in_right_hand(critter_), pistol);
  // Another item takes the hand; the first one leaves it.
  run(push(critter_) + push(spanner) + op(0x80DA));
  EXPECT_EQ(inven_item_in_right_hand(critter_), spanner);
  EXPECT_EQ(pistol->flags & (kObjectInLeftHand | kObjectInRightHand), 0);
  // Armour is worn, a second piece in place of the first.
  Object* coat = carried(sample::kSampleCoat, critter_);
  Object* second = carried(sample::kSampleMeshSuit, critter_);
  run(push(critter_) + push(coat) + op(0x80DA) + push(critter_) + push(second) + op(0x80DA));
  EXPECT_EQ(inven_worn_armor(critter_), second);
  EXPECT_EQ(coat->flags & kObjectWorn, 0);
  // The owner puts the right hand's item away; armour stays on.
  run(op(0x812C));
  EXPECT_EQ(inven_item_in_right_hand(critter_), nullptr);
  EXPECT_EQ(inven_worn_armor(critter_), second);
  // The player wields in the active hand: the bar's, the left at first.
  Object* own = carried(sample::kSamplePistol, obj_dude);
  run(push(obj_dude) + push(own) + op(0x80DA));
  EXPECT_EQ(inven_item_in_left_hand(obj_dude), own);
  // Refusals: an item it does not carry, and no critter.
  Object* loose = put(sample::kSamplePistol, kMiddle + 20);
  Object* crate = put(sample::kSampleCrate, kMiddle + 22);
  debug_.clear();
  run(push(critter_) + push(loose) + op(0x80DA));
  EXPECT_NE(debug_.text().find(" inven_wield failed!  ERROR ERROR ERROR!"), std::string::npos);
  EXPECT_EQ(loose->flags & kObjectInRightHand, 0);
  run(push(crate) + push(loose) + op(0x80DA));
  EXPECT_NE(debug_.text().find("op_wield_obj_critter: follows\n Only works for critters!"),
            std::string::npos);
  // A script without an owner has nobody to put anything away.
  debug_.clear();
  run(op(0x812C), false);
  EXPECT_NE(debug_.text().find("op_unwield_owner: obj is NULL"), std::string::npos);
}

TEST_F(Inventory, UsingGoesThroughTheActions) {
  ASSERT_EQ(anim_init(), 0);
  Object* door = put(sample::kSampleDoor, kMiddle + 40);
  // A critter's script uses the door for its record's target: the critter
  // sets off to it (in the sample critter's art, which walks).
  obj_change_fid(critter_, art_id(kArtCritters, 0, 0, 0, critter_->rotation), nullptr);
  run_on(push(door) + op(0x80DB), critter_);
  EXPECT_EQ(anim_object_busy(door), 0);
  EXPECT_NE(anim_object_busy(critter_), 0);
  anim_clear_object(critter_);
  // Anything else that owns the script uses at once itself.
  Object* crate = put(sample::kSampleCrate, kMiddle + 22);
  Program* p = script(push(door) + op(0x80DB), false);
  attach(p, crate);
  Script* record = nullptr;
  ASSERT_EQ(scr_ptr(crate->sid, &record), 0);
  record->target = crate;
  programExecute(p, -1);
  EXPECT_NE(anim_object_busy(door), 0);
  anim_clear_object(door);
  // Using an item on someone: a drug taken by the critter, given by itself
  // and then by the crate.
  const int wits = stat_get_value(critter_, kStatIntelligence);
  Object* tea = carried(sample::kSampleFocusTea, critter_);
  run(push(tea) + push(critter_) + op(0x8145));
  EXPECT_EQ(stat_get_value(critter_, kStatIntelligence), wits + 2);
  Object* more = put(sample::kSampleFocusTea, kMiddle + 24);
  p = script(push(more) + push(critter_) + op(0x8145), false);
  attach(p, crate);
  programExecute(p, -1);
  EXPECT_EQ(stat_get_value(critter_, kStatIntelligence), wits + 4);
  // Without a record: error kind 1.
  debug_.clear();
  run(push(door) + op(0x80DB), false);
  EXPECT_NE(debug_.text().find("op_use_obj: obj is NULL"), std::string::npos);
  run(push(critter_) + push(door) + op(0x8145), false);
  EXPECT_NE(debug_.text().find("op_use_obj_on_obj: obj is NULL"), std::string::npos);
  EXPECT_EQ(anim_object_busy(door), 0);
  anim_exit();
}

TEST_F(Inventory, AddManyHoldsTheCountToItsLimits) {
  struct {
    int count;
    int added;
  } const kCounts[] = {{100000, 500}, {-3, 1}, {99999, 99999}, {0, 0}};
  for (const auto& c : kCounts) {
    Object* darts = put(sample::kSampleDarts, kMiddle + 20);
    Object* crate = put(sample::kSampleCrate, kMiddle + 22);
    run(push(crate) + push(darts) + push(c.count) + op(0x8116));
    EXPECT_EQ(item_count(crate, darts), c.added) << c.count;
    EXPECT_EQ(darts->tile == -1, c.added != 0) << c.count;
  }
}

TEST_F(Inventory, RemoveManyTakesAtMostTheStack) {
  Object* darts = put(sample::kSampleDarts, kMiddle + 20);
  ASSERT_EQ(item_add(critter_, darts, 4), 0);
  obj_disconnect(darts, nullptr);
  // A count of 0 or below takes nothing.
  EXPECT_EQ(result(push(critter_) + push(darts) + push(0) + op(0x8117)), 0);
  EXPECT_EQ(result(push(critter_) + push(darts) + push(-2) + op(0x8117)), 0);
  EXPECT_EQ(item_count(critter_, darts), 4);
  EXPECT_EQ(result(push(critter_) + push(darts) + push(10) + op(0x8117)), 4);
  EXPECT_EQ(item_count(critter_, darts), 0);
  EXPECT_EQ(darts->tile, 1);
  EXPECT_EQ(darts->elevation, 0);
  EXPECT_EQ(result(push(0) + push(darts) + push(10) + op(0x8117)), 0);
}

TEST_F(Inventory, NothingGoesInsideItself) {
  Object* crate = put(sample::kSampleCrate, kMiddle + 20);
  Object* satchel = put(sample::kSampleSatchel, kMiddle + 21);
  run(push(crate) + push(crate) + op(0x80D8));
  EXPECT_NE(debug_.text().find("op_add_obj_to_inven: follows"), std::string::npos);
  run(push(crate) + push(satchel) + op(0x80D8));
  ASSERT_EQ(satchel->owner, crate);
  // The crate into the satchel it holds, the player into anything.
  debug_.clear();
  run(push(satchel) + push(crate) + op(0x80D8) + push(crate) + push(obj_dude) + op(0x80D8));
  EXPECT_EQ(crate->owner, nullptr);
  EXPECT_EQ(obj_dude->owner, nullptr);
  // What no map may remove stays out of inventories: were its holder
  // destroyed, it would go too.
  debug_.clear();
  run(push(crate) + push(obj_see_through) + op(0x80D8) + push(obj_dude) + push(obj_see_through) +
      push(2) + op(0x8116));
  EXPECT_EQ(obj_see_through->owner, nullptr);
  EXPECT_NE(debug_.text().find(" Can't carry an object that stays on the map!"), std::string::npos);
  // Already carried: refused with its text.
  run(push(critter_) + push(satchel) + op(0x80D8));
  EXPECT_NE(debug_.text().find(" Item was already attached to something else!"), std::string::npos);
  // Moving everything into itself or into a bag it carries is refused.
  debug_.clear();
  run(push(crate) + push(crate) + op(0x8147) + push(crate) + push(satchel) + op(0x8147));
  EXPECT_NE(debug_.text().find("op_move_obj_inven_to_obj: follows"), std::string::npos);
  EXPECT_EQ(satchel->owner, crate);
  run(push(crate) + push(critter_) + op(0x8147));
  EXPECT_EQ(satchel->owner, critter_);
}

TEST_F(Inventory, CritterInventoryQueriesAndMoney) {
  Object* darts = put(sample::kSampleDarts, kMiddle + 20);
  run(push(critter_) + push(darts) + op(0x80D8));
  EXPECT_EQ(result(push(critter_) + push(-2) + op(0x8106)), critter_->inventory_count);
  EXPECT_EQ(result(push(critter_) + push(sample::kSampleDarts) + op(0x80BA)), 1);
  EXPECT_EQ(result(push(critter_) + push(sample::kSampleDarts) + op(0x810D)), obj_to_handle(darts));
  EXPECT_EQ(result(push(critter_) + push(13) + push(critter_->inventory_count - 1) + op(0x8109)),
            obj_to_handle(darts));
  EXPECT_EQ(result(push(critter_) + push(13) + push(99) + op(0x8109)), 0);
  EXPECT_EQ(result(push(critter_) + push(3) + op(0x8106)), 0);
  EXPECT_NE(debug_.text().find("Error in critter_inven_obj -- wrong type!"), std::string::npos);
  EXPECT_EQ(result(push(darts) + push(0) + op(0x8106)), 0);
  EXPECT_NE(debug_.text().find("  Not a critter!"), std::string::npos);
  const int money = result(push(critter_) + op(0x8138));
  EXPECT_EQ(result(push(critter_) + push(25) + op(0x8139)), 0);
  EXPECT_EQ(result(push(critter_) + op(0x8138)), money + 25);
}

TEST_F(Inventory, DestroyManyOfTheScriptsOwnObjectHidesItAndStops) {
  Object* darts = put(sample::kSampleDarts, kMiddle + 20);
  ASSERT_EQ(item_add(critter_, darts, 5), 0);
  obj_disconnect(darts, nullptr);
  Program* p = script(push(darts) + push(2) + op(0x8144) + push(1) + push(2) + op(0x80B4), false);
  attach(p, darts);
  programExecute(p, -1);
  EXPECT_EQ(int32_t(top(p).value), 2);  // stopped before random
  EXPECT_EQ(darts->tile, 1);
  EXPECT_EQ(darts->sid, -1);
  EXPECT_EQ(darts->flags & 0x05, 0x05);
  // Nothing taken out: nothing destroyed, the stack stays listed.
  Object* kept = put(sample::kSampleDarts, kMiddle + 24);
  ASSERT_EQ(item_add(critter_, kept, 3), 0);
  obj_disconnect(kept, nullptr);
  const int stack = item_count(critter_, kept);
  ASSERT_GE(stack, 3);
  EXPECT_EQ(result(push(kept) + push(0) + op(0x8144)), 0);
  EXPECT_EQ(item_count(critter_, kept), stack);
  // Another object is destroyed.
  Object* other = put(sample::kSampleDarts, kMiddle + 22);
  const int handle = obj_to_handle(other);
  EXPECT_EQ(result(push(other) + push(3) + op(0x8144)), 0);
  EXPECT_EQ(obj_from_handle(handle), nullptr);
}

}  // namespace
}  // namespace builtintest
