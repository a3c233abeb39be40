// Inventories and money: stacks, checked and unchecked adds, removal,
// moves, dropping a whole inventory, hidden items, money, and the weights,
// sizes and values they are measured by.
#include <algorithm>
#include <climits>
#include <vector>

#include "platform/mem.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"
#include "tools/sample/protos.h"
#include "world/art.h"

namespace rulestest {
namespace {

using namespace sample;

// The test's own loose items still alive, and those freed since the start.
std::vector<Object*> alive;
std::vector<Object*> destroyed;
void note_destroyed(Object* object) {
  destroyed.push_back(object);
  alive.erase(std::remove(alive.begin(), alive.end(), object), alive.end());
}

bool was_destroyed(Object* object) {
  return std::find(destroyed.begin(), destroyed.end(), object) != destroyed.end();
}

class InventoryTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(obj_add_destroy_listener(note_destroyed), 0);
    destroyed.clear();
    alive.clear();
  }
  void TearDown() override {
    // Items left with no holder and on no map belong to nobody else.
    std::vector<Object*> left = alive;
    for (Object* o : left) {
      ObjectListNode* node = nullptr;
      if (std::find(alive.begin(), alive.end(), o) != alive.end() && o->owner == nullptr &&
          obj_find_node(o, &node, nullptr) == -1)
        obj_destroy(o, nullptr);
    }
    RulesTest::TearDown();
  }

  static ProtoItem& proto_of(int pid) {
    Proto* proto = nullptr;
    EXPECT_EQ(proto_ptr(pid, &proto), 0) << pid;
    return proto->item;
  }

  // A new item in no list, as carried items are.
  Object* loose(int pid) {
    Object* o = make(pid);
    obj_disconnect(o, nullptr);
    alive.push_back(o);
    return o;
  }
  Object* box(int rounds) {
    Object* o = loose(kSampleDarts);
    o->data.item.first = rounds;
    return o;
  }
  Object* bot(int body_type = 0) {
    Object* o = make(kSampleBot);
    data_of(o).body_type = body_type;
    return o;
  }
};

TEST_F(InventoryTest, IdenticalItemsShareOneEntry) {
  Object* first = loose(kSampleSpanner);
  Object* second = loose(kSampleSpanner);
  ASSERT_EQ(item_add(obj_dude, first, 1), 0);
  ASSERT_EQ(item_add(obj_dude, second, 1), 0);
  ASSERT_EQ(obj_dude->inventory_count, 1);
  EXPECT_EQ(obj_dude->inventory[0].item, second);
  EXPECT_EQ(obj_dude->inventory[0].quantity, 2);
  EXPECT_EQ(second->owner, obj_dude);
  EXPECT_TRUE(was_destroyed(first));

  // The stack's own object again: a warning, nothing else.
  debug_.clear();
  EXPECT_EQ(item_add(obj_dude, second, 5), 0);
  EXPECT_EQ(obj_dude->inventory[0].quantity, 2);
  EXPECT_NE(monitor().find("Warning! Attempt to add same item twice in item_add()"),
            std::string::npos);

  // Items that keep entries of their own.
  struct Case {
    const char* what;
    void (*change)(Object* item);
  };
  const Case apart[] = {
      {"in a hand", [](Object* o) { o->flags |= kObjectInRightHand; }},
      {"worn", [](Object* o) { o->flags |= kObjectWorn; }},
      {"with a queued event", [](Object* o) { o->flags |= kObjectQueued; }},
      {"another script", [](Object* o) { o->sid = 77; }},
      {"other rounds in a weapon", [](Object* o) { o->data.item.first = 3; }},
      {"another pid", [](Object* o) { o->pid = kSamplePistol; }},
  };
  for (const Case& c : apart) {
    Object* other = loose(kSampleSpanner);
    c.change(other);
    EXPECT_EQ(item_is_same(second, other), 0) << c.what;
    EXPECT_EQ(item_is_same(other, second), 0) << c.what;
    other->sid = -1;
    other->pid = kSampleSpanner;
  }
  Object* held = loose(kSampleSpanner);
  held->flags |= kObjectInRightHand;
  ASSERT_EQ(item_add(obj_dude, held, 1), 0);
  EXPECT_EQ(obj_dude->inventory_count, 2);
  EXPECT_FALSE(was_destroyed(second));
  // A flagged item already in the list is still the same object.
  EXPECT_EQ(item_add(obj_dude, held, 1), 0);
  EXPECT_EQ(obj_dude->inventory_count, 2);
  EXPECT_EQ(obj_dude->inventory[1].quantity, 1);

  // Containers never stack; a box's rounds and money's amount do not count.
  Object* crate = loose(kSampleCrate);
  ASSERT_EQ(item_add(obj_dude, crate, 1), 0);
  ASSERT_EQ(item_add(obj_dude, loose(kSampleCrate), 1), 0);
  EXPECT_EQ(item_count(obj_dude, crate), 1);
  EXPECT_EQ(item_is_same(box(3), box(20)), 1);
  Object* coins = loose(kSampleMoney);
  Object* more = loose(kSampleMoney);
  item_money_set_amount(more, 9);
  EXPECT_EQ(item_is_same(coins, more), 1);
}

TEST_F(InventoryTest, BoxesOfRoundsStackByBoxes) {
  struct Case {
    int top_rounds;  // of the stack's object, 24 a box
    int stack;       // boxes in the stack
    int new_rounds;
    int quantity;
    int rounds_after;
    int stack_after;
  };
  const Case cases[] = {
      {20, 1, 12, 1, 8, 2},  // 32 rounds: one full box more, 8 on top
      {20, 3, 12, 4, 8, 3 + 1 + 3}, {10, 2, 12, 1, 22, 2},  // the two fit in one box
      {10, 2, 12, 3, 22, 4},        {12, 1, 12, 1, 24, 1},  // exactly one box
  };
  for (const Case& c : cases) {
    Object* holder = bot();
    Object* top = box(c.top_rounds);
    ASSERT_EQ(item_add(holder, top, c.stack), 0);
    Object* added = box(c.new_rounds);
    ASSERT_EQ(item_add(holder, added, c.quantity), 0);
    ASSERT_EQ(holder->inventory_count, 1);
    EXPECT_EQ(holder->inventory[0].item, added);
    EXPECT_EQ(added->data.item.first, c.rounds_after) << c.top_rounds << "+" << c.new_rounds;
    EXPECT_EQ(holder->inventory[0].quantity, c.stack_after) << c.top_rounds << "+" << c.new_rounds;
    EXPECT_TRUE(was_destroyed(top));
  }
}

TEST_F(InventoryTest, RemovingPartOfAStackLeavesACopy) {
  Object* spanner = loose(kSampleSpanner);
  ASSERT_EQ(item_add(obj_dude, spanner, 3), 0);
  ASSERT_EQ(item_remove(obj_dude, spanner, 1), 0);
  ASSERT_EQ(obj_dude->inventory_count, 1);
  Object* copy = obj_dude->inventory[0].item;
  alive.push_back(copy);
  EXPECT_NE(copy, spanner);
  EXPECT_EQ(copy->pid, kSampleSpanner);
  EXPECT_EQ(copy->tile, -1);
  EXPECT_EQ(obj_dude->inventory[0].quantity, 2);
  EXPECT_EQ(spanner->owner, nullptr);
  // More than the entry holds, or an object not there.
  EXPECT_EQ(item_remove(obj_dude, copy, 3), -1);
  EXPECT_EQ(item_remove(obj_dude, spanner, 1), -1);
  EXPECT_EQ(item_remove(obj_dude, copy, 0), -1);
  // All of it: the entry goes and the hand and worn flags with it.
  copy->flags |= kObjectInLeftHand | kObjectWorn;
  ASSERT_EQ(item_remove(obj_dude, copy, 2), 0);
  EXPECT_EQ(obj_dude->inventory_count, 0);
  EXPECT_EQ(copy->flags & (kObjectInLeftHand | kObjectWorn), 0);

  // A box taken off a stack keeps its rounds; the copy left behind is full.
  Object* darts = box(5);
  ASSERT_EQ(item_add(obj_dude, darts, 4), 0);
  ASSERT_EQ(item_remove(obj_dude, darts, 1), 0);
  EXPECT_EQ(darts->data.item.first, 5);
  EXPECT_EQ(obj_dude->inventory[0].item->data.item.first, 24);

  // Inside containers, depth first.
  Object* crate = loose(kSampleCrate);
  Object* satchel = loose(kSampleSatchel);
  Object* key = loose(kSampleKey);
  ASSERT_EQ(item_add(satchel, key, 2), 0);
  ASSERT_EQ(item_add(crate, satchel, 1), 0);
  ASSERT_EQ(item_add(obj_dude, crate, 1), 0);
  EXPECT_EQ(item_count(obj_dude, key), 2);
  EXPECT_EQ(item_count(obj_dude, crate), 1);
  ASSERT_EQ(item_remove(obj_dude, key, 2), 0);
  EXPECT_EQ(satchel->inventory_count, 0);
  EXPECT_EQ(item_count(obj_dude, key), 0);
}

TEST_F(InventoryTest, CheckedAddsKeepTheCapacityRules) {
  // Carry weight 25 + 25 x strength = 200; a crate of 190 is carried.
  stat_set_base(obj_dude, kStatStrength, 7);
  ASSERT_EQ(stat_get_value(obj_dude, kStatCarryWeight), 200);
  proto_of(kSampleCrate).weight = 190;
  proto_of(kSampleSpanner).weight = 4;
  Object* crate = loose(kSampleCrate);
  ASSERT_EQ(item_add(obj_dude, crate, 1), 0);
  Object* spanners = loose(kSampleSpanner);
  EXPECT_EQ(item_add_checked(obj_dude, spanners, 3), -6);
  EXPECT_EQ(spanners->owner, nullptr);
  EXPECT_EQ(item_add_checked(obj_dude, spanners, 2), 0);
  EXPECT_EQ(item_total_weight(obj_dude), 198);
  EXPECT_EQ(critter_is_overloaded(obj_dude), 0);
  // The crate holds 190 of weight and 100 of size; the size and, as it is
  // carried, the carrier's weight both count.
  proto_of(kSampleKey).size = 30;
  proto_of(kSampleKey).weight = 0;
  Object* keys = loose(kSampleKey);
  EXPECT_EQ(item_add_checked(crate, keys, 4), -6);
  EXPECT_EQ(item_add_checked(crate, keys, 3), 0);
  EXPECT_EQ(item_container_used_size(crate), 90);
  EXPECT_EQ(item_container_capacity(crate), 100);
  proto_of(kSampleSatchel).size = 1;
  proto_of(kSampleSatchel).weight = 3;
  EXPECT_EQ(item_add_checked(crate, loose(kSampleSatchel), 1), -6);  // 201 of 200

  // Unchecked adds pass the limit, and the excess costs action points.
  const int points = stat_get_value(obj_dude, kStatMaxActionPoints);
  ASSERT_EQ(item_add(obj_dude, loose(kSampleSpanner), 3), 0);
  EXPECT_EQ(critter_is_overloaded(obj_dude), 1);
  EXPECT_LT(stat_get_value(obj_dude, kStatMaxActionPoints), points);

  struct Case {
    const char* what;
    int body_type;  // of the sample critter's prototype
    Object* owner;
    int quantity;
    int expected;
  };
  Object* cell = loose(kSampleCell);
  proto_of(kSampleCell).data.misc.power_type_pid = kSampleTonic;
  Object* critter = bot();
  const Case cases[] = {
      {"quantity 0", 0, critter, 0, -1},
      {"a quadruped", 1, critter, 1, -5},
      {"a robot", 2, critter, 1, -5},
      {"a biped", 0, critter, 1, 0},
      {"a weapon holds nothing", 0, loose(kSampleSpanner), 1, -1},
      {"a misc item takes its power source", 0, cell, 1, 0},
      {"a door: no checks", 0, make(kSampleDoor), 1, 0},
  };
  for (const Case& c : cases) {
    data_of(critter).body_type = c.body_type;
    EXPECT_EQ(item_add_checked(c.owner, loose(kSampleTonic), c.quantity), c.expected) << c.what;
  }
  EXPECT_EQ(item_add_checked(cell, loose(kSampleKey), 1), -1) << "a misc item takes nothing else";
}

TEST_F(InventoryTest, AContainerNeverGoesInsideItself) {
  Object* crate = loose(kSampleCrate);
  Object* satchel = loose(kSampleSatchel);
  Object* inner = loose(kSampleSatchel);
  ASSERT_EQ(item_add(satchel, inner, 1), 0);
  ASSERT_EQ(item_add(crate, satchel, 1), 0);
  EXPECT_EQ(item_add(crate, crate, 1), -1);
  EXPECT_EQ(item_add(inner, crate, 1), -1);
  EXPECT_EQ(item_add_checked(satchel, crate, 1), -1);
  EXPECT_EQ(crate->owner, nullptr);
  EXPECT_EQ(inner->inventory_count, 0);
  // The walks over it still end.
  EXPECT_EQ(item_total_weight(crate), item_weight(satchel));
}

TEST_F(InventoryTest, WeightsAndValues) {
  ProtoItem& pistol = proto_of(kSamplePistol);
  ProtoItem& slugs = proto_of(kSampleSlugs);  // 20 a box
  pistol.weight = 3;
  pistol.cost = 150;
  slugs.weight = 2;
  slugs.cost = 40;
  Object* gun = loose(kSamplePistol);
  gun->data.item.second = kSampleSlugs;
  struct Case {
    int rounds;
    int weight;
    int cost;
  };
  for (const Case& c : {Case{0, 3, 150}, Case{7, 5, 164}, Case{20, 5, 190}, Case{21, 7, 192}}) {
    gun->data.item.first = c.rounds;
    EXPECT_EQ(item_weight(gun), c.weight) << c.rounds;
    EXPECT_EQ(item_cost(gun), c.cost) << c.rounds;
  }

  // A box of fewer than one round counts as one: no division by nothing.
  slugs.data.ammo.quantity = 0;
  gun->data.item.first = 7;
  EXPECT_EQ(item_weight(gun), 3 + 7 * 2);
  EXPECT_EQ(item_cost(gun), 150 + 7 * 40);
  Object* partial = loose(kSampleSlugs);
  partial->data.item.first = 3;
  EXPECT_EQ(item_cost(partial), 120);
  slugs.data.ammo.quantity = 20;
  // A stack of boxes: the top one by its rounds, the others full.
  partial->data.item.first = 10;
  Object* satchel = loose(kSampleSatchel);
  proto_of(kSampleSatchel).weight = 1;
  proto_of(kSampleSatchel).cost = 15;
  ASSERT_EQ(item_add(satchel, partial, 3), 0);
  EXPECT_EQ(item_total_cost(satchel), 20 + 2 * 40);
  EXPECT_EQ(item_cost(satchel), 15 + 20 + 2 * 40);
  EXPECT_EQ(item_weight(satchel), 1 + 3 * 2);

  // Hidden items weigh nothing; the half-weight armour weighs half.
  proto_of(kSampleKey).weight = 5;
  Object* key = loose(kSampleKey);
  EXPECT_EQ(item_weight(key), 5);
  proto_of(kSampleKey).extended_flags |= kItemHiddenFlag;
  EXPECT_EQ(item_weight(key), 0);
  EXPECT_EQ(item_weight(loose(kSampleMeshSuit)), proto_of(kSampleMeshSuit).weight / 2);

  // Sums far past the int range stop at its top.
  proto_of(kSampleTonic).weight = 1000;
  Object* tonic = loose(kSampleTonic);
  ASSERT_EQ(item_add(obj_dude, tonic, INT_MAX), 0);
  EXPECT_EQ(item_total_weight(obj_dude), INT_MAX);
  EXPECT_EQ(item_add(obj_dude, loose(kSampleTonic), 1), -1) << "a stack past the int range";
  EXPECT_EQ(obj_dude->inventory[0].quantity, INT_MAX);
  EXPECT_EQ(obj_dude->inventory[0].item, tonic);
}

TEST_F(InventoryTest, PayingTakesTheListFirstThenContainers) {
  Object* satchel = loose(kSampleSatchel);
  ASSERT_EQ(item_money_adjust(satchel, 80), 0);
  ASSERT_EQ(item_add(obj_dude, satchel, 1), 0);
  ASSERT_EQ(item_money_adjust(obj_dude, 60), 0);
  EXPECT_EQ(item_money_total(obj_dude), 140);
  // More than there is: nothing changes.
  EXPECT_EQ(item_money_adjust(obj_dude, -141), -1);
  EXPECT_EQ(item_money_total(obj_dude), 140);
  ASSERT_EQ(item_money_adjust(obj_dude, -100), 0);
  EXPECT_EQ(item_money_total(obj_dude), 40);
  EXPECT_EQ(item_money_total(satchel), 40);
  EXPECT_EQ(obj_dude->inventory_count, 1) << "the spent stack is gone";
  // Income goes to the first stack, here the one in the satchel.
  ASSERT_EQ(item_money_adjust(obj_dude, 5), 0);
  EXPECT_EQ(item_money_total(satchel), 45);
  // Part of a stack; then all of it, which starts the scan over.
  ASSERT_EQ(item_money_adjust(obj_dude, -45), 0);
  EXPECT_EQ(item_money_total(obj_dude), 0);
  EXPECT_EQ(satchel->inventory_count, 0);
  // A stack never passes the int range.
  ASSERT_EQ(item_money_adjust(obj_dude, INT_MAX), 0);
  EXPECT_EQ(item_money_adjust(obj_dude, 1), -1);
  EXPECT_EQ(item_money_total(obj_dude), INT_MAX);
  EXPECT_EQ(item_money_adjust(obj_dude, INT_MIN), -1);

  Object* coins = loose(kSampleMoney);
  EXPECT_EQ(item_money_set_amount(coins, 12), 0);
  EXPECT_EQ(item_money_get_amount(coins), 12);
  EXPECT_EQ(item_money_get_amount(satchel), -1);
  EXPECT_EQ(item_money_set_amount(satchel, 3), -1);
}

TEST_F(InventoryTest, DroppingEverythingEndsUnarmed) {
  const int tile = 20100;
  Object* critter = put(kSampleBot, 20102);
  const int standing = art_id(kArtCritters, art_fid_index(critter->fid), 0, 0, 0);
  ASSERT_EQ(
      obj_change_fid(critter, art_id(kArtCritters, art_fid_index(critter->fid), 0, 4, 0), nullptr),
      0);
  Object* spanner = loose(kSampleSpanner);
  spanner->flags |= kObjectInRightHand;
  ASSERT_EQ(item_add(critter, spanner, 1), 0);
  ASSERT_EQ(item_add(critter, loose(kSampleKey), 3), 0);
  ASSERT_EQ(item_money_adjust(critter, 25), 0);
  ASSERT_EQ(item_drop_all(critter, tile), 0);
  EXPECT_EQ(critter->inventory_count, 0);
  EXPECT_EQ(critter->fid, standing);
  int keys = 0;
  int money = 0;
  for (ObjectListNode* n = obj_tile_list(tile); n != nullptr; n = n->next) {
    if (n->object->pid == kSampleKey) ++keys;
    if (n->object->pid == kSampleMoney) money += item_money_get_amount(n->object);
  }
  EXPECT_EQ(keys, 3);
  EXPECT_EQ(money, 25);
  EXPECT_EQ(spanner->tile, tile);
  EXPECT_EQ(spanner->flags & kObjectInRightHand, 0);

  // Nowhere to put them: each entry is tried once and everything stays.
  ASSERT_EQ(item_add(critter, loose(kSampleKey), 3), 0);
  ASSERT_EQ(item_add(critter, loose(kSampleSpanner), 2), 0);
  ASSERT_EQ(item_money_adjust(critter, 7), 0);
  EXPECT_EQ(item_drop_all(critter, -1), -1);
  EXPECT_EQ(critter->inventory_count, 3);
  EXPECT_EQ(item_money_total(critter), 7);
  int carried = 0;
  for (int i = 0; i < critter->inventory_count; ++i) carried += critter->inventory[i].quantity;
  EXPECT_EQ(carried, 3 + 2 + 7);
}

TEST_F(InventoryTest, RefusedMovesLoseNothing) {
  // The sample critter's prototype is a robot's: one refuses, one is forced.
  Object* giver = obj_dude;
  Object* robot = bot(2);
  Object* key = loose(kSampleKey);
  ASSERT_EQ(item_add(giver, key, 3), 0);
  EXPECT_EQ(item_move(giver, robot, key, 2), -1);
  ASSERT_EQ(giver->inventory_count, 1);
  EXPECT_EQ(giver->inventory[0].quantity, 3);
  EXPECT_EQ(robot->inventory_count, 0);
  // Forced, the robot takes them.
  Object* stack = giver->inventory[0].item;
  ASSERT_EQ(item_move_force(giver, robot, stack, 2), 0);
  EXPECT_EQ(item_count(robot, stack), 2);
  EXPECT_EQ(stack->owner, robot);
  EXPECT_EQ(giver->inventory[0].quantity, 1);
  EXPECT_EQ(item_move(giver, robot, stack, 1), -1) << "not in the giver";

  // The giver cannot take them back (its list cannot grow) and lies on no
  // map: the receiver keeps them after all.
  Object* full = make(kSampleBot);
  Object* satchel = loose(kSampleSatchel);
  Object* tonic = loose(kSampleTonic);
  ASSERT_EQ(item_add(satchel, tonic, 1), 0);
  ASSERT_EQ(item_add(full, satchel, 1), 0);
  while (full->inventory_count < full->inventory_capacity)
    ASSERT_EQ(item_add(full, loose(kSampleCrate), 1), 0);
  Object* other_robot = bot(2);
  ASSERT_EQ(full->tile, -1);
  static bool refuse_growth = false;
  mem_register_func(
      mem_debug_malloc,
      [](void* ptr, size_t size) -> void* {
        return refuse_growth && ptr != nullptr ? nullptr : mem_debug_realloc(ptr, size);
      },
      mem_debug_free);
  refuse_growth = true;
  void* probe = internal_malloc(4);
  void* grown = internal_realloc(probe, 64);
  const int result = grown == nullptr ? item_move(full, other_robot, tonic, 1) : -2;
  refuse_growth = false;
  mem_register_func(mem_debug_malloc, mem_debug_realloc, mem_debug_free);
  internal_free(grown == nullptr ? probe : grown);
  // A window system started earlier in the same process (a test of the bar) fixed the hooks
  // for good: the refusal cannot be staged then.
  if (grown != nullptr) GTEST_SKIP() << "the memory hooks are fixed";
  EXPECT_EQ(result, -1);
  EXPECT_EQ(tonic->owner, other_robot);
  EXPECT_EQ(item_count(other_robot, tonic), 1);
}

TEST_F(InventoryTest, MovingAllAndHiddenItems) {
  Object* from = bot();
  Object* to = bot();
  proto_of(kSampleTonic).extended_flags |= kItemHiddenFlag;
  Object* tonic = loose(kSampleTonic);
  Object* key = loose(kSampleKey);
  ASSERT_EQ(item_add(from, tonic, 2), 0);
  ASSERT_EQ(item_add(from, key, 1), 0);
  ASSERT_EQ(item_move_all_hidden(from, to), 0);
  EXPECT_EQ(item_count(to, tonic), 2);
  EXPECT_EQ(item_count(from, key), 1);
  ASSERT_EQ(item_move_all(from, to), 0);
  EXPECT_EQ(from->inventory_count, 0);
  EXPECT_EQ(to->inventory_count, 2);
  item_destroy_hidden(to);
  EXPECT_TRUE(was_destroyed(tonic));
  ASSERT_EQ(to->inventory_count, 1);
  EXPECT_EQ(to->inventory[0].item, key);

  // A queued event anywhere inside shows on the holder.
  Object* satchel = loose(kSampleSatchel);
  Object* cell = loose(kSampleCell);
  ASSERT_EQ(item_add(satchel, cell, 1), 0);
  ASSERT_EQ(item_add(to, satchel, 1), 0);
  EXPECT_EQ(item_has_queued_event(to), 0);
  cell->flags |= kObjectQueued;
  EXPECT_EQ(item_has_queued_event(to), 1);
}

TEST_F(InventoryTest, AConcealmentDeviceHeldOnMakesItsHolderSeeThrough) {
  Object* critter = put(kSampleBot, 20102);
  struct Case {
    const char* what;
    int32_t pid;
    int32_t flags;
    bool see_through;
  };
  const Case cases[] = {
      {"on, in a hand", kSampleVeilOn, kObjectInRightHand, true},
      {"on, in the pack", kSampleVeilOn, 0, false},
      {"off, in a hand", kSampleVeil, kObjectInLeftHand, false},
  };
  for (const Case& c : cases) {
    Object* veil = loose(c.pid);
    veil->flags |= c.flags;
    ASSERT_EQ(item_add(critter, veil, 1), 0) << c.what;
    EXPECT_EQ((critter->flags & kObjectTransGlass) != 0, c.see_through) << c.what;
    // Taken out of the hand, the holder is seen again.
    ASSERT_EQ(item_remove(critter, veil, 1), 0) << c.what;
    EXPECT_EQ(critter->flags & kObjectTransGlass, 0) << c.what;
  }
}

TEST_F(InventoryTest, MessagesAndNames) {
  ASSERT_EQ(item_init(), 0);
  EXPECT_NE(item_message(500), nullptr);
  EXPECT_EQ(item_message(4), nullptr);
  EXPECT_STREQ(item_name(loose(kSampleKey)), proto_get_name(kSampleKey));
  EXPECT_STREQ(item_description(loose(kSampleKey)), proto_get_description(kSampleKey));
  item_exit();
  EXPECT_EQ(item_message(500), nullptr);
  // Without the file: a debug line, and the names still come.
  std::filesystem::remove(data_ / "text" / "english" / "game" / "item.msg");
  debug_.clear();
  EXPECT_EQ(item_init(), -1);
  EXPECT_NE(monitor().find("could not load game\\item.msg"), std::string::npos);
  EXPECT_STREQ(item_name(loose(kSampleKey)), proto_get_name(kSampleKey));
  item_exit();
}

}  // namespace
}  // namespace rulestest
