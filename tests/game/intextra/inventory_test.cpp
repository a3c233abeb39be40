// The inventory built-ins run from assembled scripts: what they add, take,
// move and destroy, and what they refuse.
#include <string>

#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "rules/item.h"

namespace builtintest {
namespace {

class Inventory : public BuiltinTest {
 protected:
  int32_t result(const std::string& body, bool record = true) {
    Program* p = run(body, record);
    EXPECT_EQ(p->flags & kProgError, 0) << debug_.text();
    return p->dataPos >= 6 ? int32_t(top(p).value) : -999;
  }
};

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
