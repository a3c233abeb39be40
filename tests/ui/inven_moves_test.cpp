// The moves of the own inventory screen over the sample's items, without the window: the slot
// items taken out and put back, each kind of drop (hands, armour, list, containers, a weapon
// taking ammunition, the picture of an opened container), and a long random sequence of drags
// that keeps every item and every round.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

#include "game/scripts.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "rules/ai_fixture.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "support/headless_bar.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "world/art.h"

namespace {

using namespace sample;
using rulestest::AiTest;
using rulestest::kFieldBotPid;
using rulestest::WantedDraw;

// Screen positions of the drop places.
constexpr int kListX = inven::kWindowX + 44 + 32;
int row_y(int row) { return 35 + 48 * row + 24; }
constexpr int kLeftX = 279;
constexpr int kRightX = 370;
constexpr int kHandsY = 316;
constexpr int kArmourX = 279;
constexpr int kArmourY = 213;
constexpr int kPictureX = 286;
constexpr int kPictureY = 87;

constexpr int32_t kSlotFlags = kObjectInLeftHand | kObjectInRightHand | kObjectWorn;

class InvenMovesTest : public AiTest {
 protected:
  void TearDown() override {
    flush_input_buffer();
    bar_.stop();
    host_set_clock_virtual(false);
    inven::slots = inven::Slots{};
    inven::lists = inven::Lists{};
    inven_set_owner_to_player();
    AiTest::TearDown();
  }

  Object* give(Object* holder, int32_t pid, int quantity = 1) {
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    EXPECT_EQ(item_add(holder, item, quantity), 0);
    return item;
  }

  void open() { inven::take_out_slots(obj_dude, inven::kWindowOwn); }

  // The window system for the number dialogs, on the virtual clock (their passes rest).
  void start_windows() {
    if (windows_up_) return;
    host_set_clock_virtual(true);
    ASSERT_TRUE(bar_.start());
    windows_up_ = true;
  }
  // The next number dialog's answer: the digits and Enter, then Esc should they be refused.
  static void answer(const std::string& digits) {
    flush_input_buffer();
    for (char c : digits) enqueue_input(c);
    enqueue_input(kKeyEnter);
    enqueue_input(kKeyEsc);
  }

  testsupport::HeadlessBar bar_;
  bool windows_up_ = false;

  // The row of an item in the current list (newest first), -1 when absent.
  static int row_of(Object* item) {
    Object* list = inven::holder();
    for (int i = 0; i < list->inventory_count; ++i) {
      if (list->inventory[i].item == item) return list->inventory_count - 1 - i;
    }
    return -1;
  }

  // A drag from a slot code let go at a screen position.
  static void drag(int code, int x, int y) {
    Object* item;
    Object** slot;
    Object* holder;
    const int quantity = inven::from_button(code, &item, &slot, &holder);
    if (quantity == 0) return;
    inven::drop_item(item, slot, slot == nullptr ? code - inven::kCodeRow : -1, quantity, x, y);
  }
  static void drag_row(Object* item, int x, int y) {
    ASSERT_NE(row_of(item), -1);
    drag(inven::kCodeRow + row_of(item), x, y);
  }
};

// Every pid's quantity, nested containers and the held slots included, and every round of
// ammunition whether boxed or loaded.
struct Totals {
  std::map<int32_t, int64_t> count;
  int64_t rounds = 0;
  bool operator==(const Totals&) const = default;
};

int64_t loaded(Object* item) {
  return item_get_type(item) == kItemTypeWeapon ? std::max(0, item_ammo_count(item)) : 0;
}

void add_up(Object* holder, Totals& totals) {
  for (int i = 0; i < holder->inventory_count; ++i) {
    const InventoryItem& entry = holder->inventory[i];
    Object* item = entry.item;
    if (item_get_type(item) == kItemTypeAmmo) {
      totals.rounds +=
          int64_t(entry.quantity - 1) * item_ammo_capacity(item) + item_ammo_count(item);
    } else {
      totals.count[item->pid] += entry.quantity;
      totals.rounds += entry.quantity * loaded(item);
    }
    add_up(item, totals);
  }
}

Totals totals_of(Object* owner) {
  Totals totals;
  add_up(owner, totals);
  const inven::Slots& s = inven::slots;
  for (Object* item : {s.left, s.right == s.left ? nullptr : s.right, s.armor}) {
    if (item == nullptr) continue;
    if (item_get_type(item) == kItemTypeAmmo) {
      totals.rounds += item_ammo_count(item);
      continue;
    }
    totals.count[item->pid] += 1;
    totals.rounds += loaded(item);
    add_up(item, totals);
  }
  return totals;
}

// Slot flags: on top-level items only, at most one item each.
void expect_flags_sound(Object* owner, bool open) {
  int left = 0, right = 0, worn = 0;
  for (int i = 0; i < owner->inventory_count; ++i) {
    Object* item = owner->inventory[i].item;
    left += (item->flags & kObjectInLeftHand) != 0;
    right += (item->flags & kObjectInRightHand) != 0;
    worn += (item->flags & kObjectWorn) != 0;
    if ((item->flags & kSlotFlags) != 0) {
      EXPECT_EQ(owner->inventory[i].quantity, 1);
    }
    std::vector<Object*> inner = {item};
    while (!inner.empty()) {
      Object* o = inner.back();
      inner.pop_back();
      for (int k = 0; k < o->inventory_count; ++k) {
        EXPECT_EQ(o->inventory[k].item->flags & kSlotFlags, 0) << "a slot flag inside a container";
        inner.push_back(o->inventory[k].item);
      }
    }
  }
  EXPECT_LE(left, open ? 0 : 1);
  EXPECT_LE(right, open ? 0 : 1);
  EXPECT_LE(worn, open ? 0 : 1);
}

// Opening takes the three slot items out without their flags (the lookups answer them from the
// slots); closing puts them back with them, an item held in both hands with both.
TEST_F(InvenMovesTest, SlotItemsLeaveTheListWhileOpenAndComeBackWithTheirFlags) {
  Object* pole = give(obj_dude, kSampleLongPole);
  Object* coat = give(obj_dude, kSampleCoat);
  give(obj_dude, kSampleTonic, 3);
  pole->flags |= kObjectInLeftHand | kObjectInRightHand;
  coat->flags |= kObjectWorn;
  open();
  EXPECT_EQ(obj_dude->inventory_count, 1);
  EXPECT_EQ(pole->flags & kSlotFlags, 0);
  EXPECT_EQ(coat->flags & kSlotFlags, 0);
  EXPECT_EQ(inven_item_in_left_hand(obj_dude), pole);
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), pole);
  EXPECT_EQ(inven_worn_armor(obj_dude), coat);
  const int weight = item_total_weight(obj_dude);
  inven::put_back_slots();
  EXPECT_EQ(item_total_weight(obj_dude), weight) << "the slot items weigh while out";
  EXPECT_EQ(obj_dude->inventory_count, 3);
  EXPECT_EQ(pole->flags & kSlotFlags, kObjectInLeftHand | kObjectInRightHand);
  EXPECT_EQ(coat->flags & kSlotFlags, kObjectWorn);
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), pole);
}

// Each kind of drop, from an open screen: where the item ends up, and the armour bonuses.
TEST_F(InvenMovesTest, DropsPutItemsWhereTheyWereLetGo) {
  Object* pistol = give(obj_dude, kSamplePistol);
  Object* darts = give(obj_dude, kSampleDarts, 2);
  Object* coat = give(obj_dude, kSampleCoat);
  Object* mesh = give(obj_dude, kSampleMeshSuit);
  Object* satchel = give(obj_dude, kSampleSatchel);
  Object* tonic = give(obj_dude, kSampleTonic, 2);
  item_set_ammo_count(pistol, 0);
  const int ac = stat_get_bonus(obj_dude, kStatArmorClass);
  open();

  drag_row(pistol, kRightX, kHandsY);
  EXPECT_EQ(inven::slots.right, pistol);
  EXPECT_EQ(row_of(pistol), -1);

  drag_row(coat, kArmourX, kArmourY);
  EXPECT_EQ(inven::slots.armor, coat);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatArmorClass), ac + item_armour_ac(coat));
  drag_row(tonic, kArmourX, kArmourY);
  EXPECT_EQ(inven::slots.armor, coat) << "only armour goes onto the armour slot";
  drag_row(mesh, kArmourX, kArmourY);
  EXPECT_EQ(inven::slots.armor, mesh);
  EXPECT_NE(row_of(coat), -1) << "the old armour goes back to the list";
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatArmorClass), ac + item_armour_ac(mesh));

  // Darts on the held pistol: asked, one box, the top one, loads.
  start_windows();
  answer("1");
  drag_row(darts, kRightX, kHandsY);
  EXPECT_EQ(inven::slots.right, pistol);
  EXPECT_EQ(item_ammo_count(pistol), item_ammo_capacity(pistol));
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 2) << "a box was only partly used";

  // The tonics onto the satchel's row go inside it, both of them as answered.
  answer("2");
  drag_row(tonic, kListX, row_y(row_of(satchel)));
  EXPECT_EQ(inven_count_pid(satchel, kSampleTonic), 2);
  EXPECT_EQ(row_of(tonic), -1);

  // The pistol from the hand back onto the list.
  drag(inven::kCodeRightHand, kListX, row_y(0));
  EXPECT_EQ(inven::slots.right, nullptr);
  EXPECT_NE(row_of(pistol), -1);

  // Inside the opened satchel, the tonics dropped on the picture go up to the owner: asked,
  // none (Esc), then one, then the last without asking.
  ASSERT_TRUE(inven::open_container(satchel));
  flush_input_buffer();
  enqueue_input(kKeyEsc);
  drag(inven::kCodeRow, kPictureX, kPictureY);
  EXPECT_EQ(inven_count_pid(satchel, kSampleTonic), 2);
  answer("1");
  drag(inven::kCodeRow, kPictureX, kPictureY);
  EXPECT_EQ(inven_count_pid(satchel, kSampleTonic), 1);
  flush_input_buffer();
  drag(inven::kCodeRow, kPictureX, kPictureY);
  EXPECT_EQ(inven_count_pid(satchel, kSampleTonic), 0);
  ASSERT_TRUE(inven::leave_container());
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 2);
  EXPECT_FALSE(inven::leave_container());

  // The armour taken off onto the list loses its bonuses.
  drag(inven::kCodeArmor, kListX, row_y(0));
  EXPECT_EQ(inven::slots.armor, nullptr);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatArmorClass), ac);
  inven::put_back_slots();
  expect_flags_sound(obj_dude, false);
}

// Ammunition dropped on a weapon loads box after box, as many boxes as answered: a spent box
// goes and the stack's next one follows, and loading stops at a box that is not spent. A
// refused drop into a container puts what was taken back.
TEST_F(InvenMovesTest, AmmunitionLoadsBoxAfterBoxAndRefusedDropsComeBack) {
  start_windows();
  Object* pistol = give(obj_dude, kSamplePistol);
  Object* darts = give(obj_dude, kSampleDarts, 3);
  item_set_ammo_count(pistol, 0);
  const int magazine = item_ammo_capacity(pistol);
  const int box = item_ammo_count(darts);
  ASSERT_GT(box, magazine) << "a full box fills the magazine";
  item_set_ammo_count(darts, magazine / 2);
  open();
  const Totals before = totals_of(obj_dude);
  answer("3");
  drag_row(darts, kListX, row_y(row_of(pistol)));
  EXPECT_EQ(item_ammo_count(pistol), magazine);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 2) << "the half box went, the next stayed";
  Object* rest = inven_find_pid(obj_dude, kSampleDarts);
  EXPECT_EQ(item_ammo_count(rest), box - (magazine - magazine / 2));
  EXPECT_EQ(totals_of(obj_dude), before);
  // Full now: nothing loads, nothing goes.
  answer("1");
  drag_row(rest, kListX, row_y(row_of(pistol)));
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 2);
  EXPECT_EQ(totals_of(obj_dude), before);

  Object* satchel = give(obj_dude, kSampleSatchel);
  // Forty tonics are more than the satchel holds.
  Object* tonics = give(obj_dude, kSampleTonic, 40);
  const Totals kit = totals_of(obj_dude);
  answer("40");
  drag_row(tonics, kListX, row_y(row_of(satchel)));
  EXPECT_EQ(totals_of(obj_dude), kit);
  EXPECT_EQ(inven_count_pid(satchel, kSampleTonic), 0);
  EXPECT_NE(row_of(inven_find_pid(obj_dude, kSampleTonic)), -1);
  inven::put_back_slots();
}

// Containers open nine deep below the owner, not more.
TEST_F(InvenMovesTest, ContainersOpenNineLevelsDeep) {
  Object* outer = give(obj_dude, kSampleSatchel);
  Object* bag = outer;
  for (int i = 0; i < 10; ++i) bag = give(bag, kSampleSatchel);
  open();
  bag = outer;
  for (int level = 1; level <= 9; ++level) {
    ASSERT_TRUE(inven::open_container(bag)) << level;
    EXPECT_EQ(inven_owner(), bag);
    bag = inven_item_at(bag, 0);
  }
  EXPECT_FALSE(inven::open_container(bag));
  EXPECT_EQ(inven::lists.level, 9);
  for (int level = 9; level > 0; --level) ASSERT_TRUE(inven::leave_container());
  EXPECT_EQ(inven_owner(), obj_dude);
  inven::put_back_slots();
}

// Random drags over the sample's kit between every slot and place, containers opened and left
// on the way: nothing is lost or doubled, and no slot flag strays once the screen closes.
TEST_F(InvenMovesTest, RandomDragsKeepEveryItem) {
  for (int32_t pid : {kSamplePistol, kSampleSpanner, kSampleLongPole, kSampleCoat, kSampleMeshSuit,
                      kSampleTonic, kSampleKey, kSampleCrate}) {
    give(obj_dude, pid);
  }
  give(obj_dude, kSampleDarts, 4);
  give(obj_dude, kSampleTonic, 3);
  Object* satchel = give(obj_dude, kSampleSatchel);
  give(satchel, kSampleRedDrops, 2);
  give(satchel, kSampleDarts, 1);
  const Totals before = totals_of(obj_dude);
  std::mt19937 rng(7);
  start_windows();
  const std::vector<std::pair<int, int>> places = {
      {kLeftX, kHandsY},  {kRightX, kHandsY}, {kArmourX, kArmourY}, {kPictureX, kPictureY},
      {600, 400},         {kListX, row_y(0)}, {kListX, row_y(1)},   {kListX, row_y(2)},
      {kListX, row_y(3)}, {kListX, row_y(5)}};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    open();
    for (int move = 0; move < 25; ++move) {
      const int pick = int(rng() % 10);
      if (pick == 9) {
        Object* row_item;
        Object** slot;
        Object* holder;
        if (inven::from_button(inven::kCodeRow + int(rng() % 6), &row_item, &slot, &holder) != 0)
          inven::open_container(row_item);
        continue;
      }
      if (pick == 8) {
        inven::leave_container();
        continue;
      }
      const int code = pick < 6 ? inven::kCodeRow + pick : inven::kCodeRightHand + int(rng() % 3);
      const auto& [x, y] = places[rng() % places.size()];
      // Should a number dialog ask, a count that may be more than the stack holds.
      answer(std::to_string(1 + rng() % 4));
      drag(code, x, y);
      ASSERT_EQ(totals_of(obj_dude), before)
          << "after a drag of " << code << " to " << x << "," << y;
    }
    while (inven::leave_container()) {
    }
    inven::put_back_slots();
    expect_flags_sound(obj_dude, false);
    ASSERT_EQ(totals_of(obj_dude), before);
  }
}

// An armed explosive dropped from the screen: on closing, the critters of other teams in the
// blast's reach who notice it (a Perception roll) blame the player, and the first asks for a
// fight with the player; an unarmed one, a critter that misses the roll, a team mate or a
// critter out of reach do nothing.
TEST_F(InvenMovesTest, AnArmedExplosiveDroppedMakesTheNoticingAskForAFight) {
  struct Case {
    const char* what;
    int32_t dropped;
    int perception_bonus;
    int team;
    int hexes;
    bool fight;
  };
  const Case cases[] = {
      {"noticed", kSampleBlastJarArmed, 20, 1, 2, true},
      {"the other armed charge", 209, 20, 1, 1, true},
      {"not armed", kSampleBlastJar, 20, 1, 2, false},
      {"missed", kSampleBlastJarArmed, -20, 1, 2, false},
      {"a team mate", kSampleBlastJarArmed, 20, 0, 2, false},
      {"out of reach", kSampleBlastJarArmed, 20, 1, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_map();
    scripts_clear_requests();
    Object* bot = foe(kFieldBotPid, from_player(1, c.hexes));
    bot->data.critter.combat.team = c.team;
    const int bonus = stat_get_bonus(bot, kStatPerception);
    stat_set_bonus(bot, kStatPerception, c.perception_bonus);
    Object* charge = make(c.dropped);
    inven_note_explosive_dropped(charge);
    seed_for({{1, 10, 2, 10}});  // a roll above the lowest Perception
    inven::check_dropped_explosive();
    const CombatStartInfo* fight = scripts_requested_combat();
    if (c.fight) {
      ASSERT_NE(fight, nullptr);
      EXPECT_EQ(fight->attacker, bot);
      EXPECT_EQ(fight->target, obj_dude);
      EXPECT_EQ(fight->max_damage, INT32_MAX);
      EXPECT_EQ(bot->data.critter.combat.who_hit_me, obj_dude);
    } else {
      EXPECT_EQ(fight, nullptr);
      EXPECT_NE(bot->data.critter.combat.who_hit_me, obj_dude);
    }
    EXPECT_FALSE(inven::lists.explosive_dropped) << "the flag is spent";
    stat_set_bonus(bot, kStatPerception, bonus);
  }
  scripts_clear_requests();
}

// A screen that cannot be set up (its texts or a cursor art missing, or no window to be had)
// answers -1 and leaves the kit as it was: the slot items in the list with their flags.
TEST_F(InvenMovesTest, AScreenThatCannotBeSetUpChangesNothing) {
  namespace fs = std::filesystem;
  Object* pistol = give(obj_dude, kSamplePistol);
  Object* coat = give(obj_dude, kSampleCoat);
  give(obj_dude, kSampleTonic, 2);
  pistol->flags |= kObjectInRightHand;
  coat->flags |= kObjectWorn;
  const fs::path texts = data_ / "text" / "english" / "game" / "inventry.msg";
  const fs::path cursor = data_ / "art" / "intrface" / "marrow.frm";
  struct Case {
    fs::path missing;
    const char* logged;
  };
  const Case cases[] = {{texts, "inventry.msg cannot be read"},
                        {cursor, "cursor art 250 is missing"},
                        {fs::path(), ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing.string());
    const fs::path aside = c.missing.string() + ".aside";
    if (!c.missing.empty()) fs::rename(c.missing, aside);
    art_flush();
    debug_.clear();
    EXPECT_EQ(inven_open_inventory(), -1);
    EXPECT_NE(debug_.text().find(c.logged), std::string::npos) << debug_.text();
    if (!c.missing.empty()) fs::rename(aside, c.missing);
    EXPECT_EQ(inven_screen_active(), 0);
    EXPECT_EQ(obj_dude->inventory_count, 3);
    EXPECT_EQ(pistol->flags & kSlotFlags, kObjectInRightHand);
    EXPECT_EQ(coat->flags & kSlotFlags, kObjectWorn);
    EXPECT_EQ(inven_item_in_right_hand(obj_dude), pistol);
  }
}

// An object destroyed while a window is open (a script's doing) leaves the slots and the opened
// containers: nothing freed goes back into the list.
TEST_F(InvenMovesTest, ADestroyedObjectLeavesTheScreen) {
  Object* pistol = give(obj_dude, kSamplePistol);
  Object* satchel = give(obj_dude, kSampleSatchel);
  Object* bag = give(satchel, kSampleSatchel);
  pistol->flags |= kObjectInRightHand;
  open();
  ASSERT_EQ(inven::slots.right, pistol);
  obj_destroy(pistol, nullptr);
  EXPECT_EQ(inven::slots.right, nullptr);
  ASSERT_TRUE(inven::open_container(satchel));
  ASSERT_TRUE(inven::open_container(bag));
  ASSERT_EQ(item_remove(satchel, bag, 1), 0);
  obj_destroy(bag, nullptr);
  EXPECT_EQ(inven::lists.level, 1);
  EXPECT_EQ(inven_owner(), satchel);
  inven::leave_container();
  inven::put_back_slots();
  EXPECT_EQ(obj_dude->inventory_count, 1);
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), nullptr);
}

}  // namespace
