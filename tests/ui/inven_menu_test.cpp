// The item menu over the sample's items: which actions an item offers in which window and for
// whose item, what each action does to the kit and the map (drops of stacks and money, a drug
// taken, a weapon unloaded, an armed explosive left behind), and the description box's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/main.h"
#include "game/scripts.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "rules/ai_fixture.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "support/headless_bar.h"
#include "tools/sample/protos.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "world/object_query.h"

namespace {

using namespace sample;
using rulestest::AiTest;
using rulestest::kFieldBotPid;

constexpr int kCancel = 0;
constexpr int kDrop = 1;
constexpr int kLook = 3;
constexpr int kUse = 6;
constexpr int kUnload = 7;
constexpr int32_t kSlotFlags = kObjectInLeftHand | kObjectInRightHand | kObjectWorn;

class InvenMenuTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    if (HasFatalFailure()) return;
    host_set_clock_virtual(true);
    ASSERT_TRUE(bar_.start());
    inven_set_owner_to_player();
  }
  void TearDown() override {
    flush_input_buffer();
    if (inven::window_id() != -1) inven::window_close();
    if (inven_screen_active() != 0) inven::screen_close();
    bar_.stop();
    host_set_clock_virtual(false);
    scripts_clear_requests();
    inven_set_owner_to_player();
    AiTest::TearDown();
  }

  Object* give(Object* holder, int32_t pid, int quantity = 1) {
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    EXPECT_EQ(item_add(holder, item, quantity), 0);
    return item;
  }

  // The player's inventory screen as it stands open.
  void open() {
    ASSERT_EQ(inven::screen_open(), 0);
    ASSERT_EQ(inven::window_open(inven::kWindowOwn), 0);
  }

  // The row code of an item in the current list (newest first).
  static int code_of(Object* item) {
    Object* list = inven::holder();
    for (int i = 0; i < list->inventory_count; ++i) {
      if (list->inventory[i].item == item) return inven::kCodeRow + list->inventory_count - 1 - i;
    }
    return -1;
  }

  // The next number dialog's answer.
  static void answer(const std::string& digits) {
    flush_input_buffer();
    for (char c : digits) enqueue_input(c);
    enqueue_input(kKeyEnter);
    enqueue_input(kKeyEsc);
  }

  // The objects of a pid lying on the player's hex, and the amount of money among them.
  static int lying(int32_t pid, int* money = nullptr) {
    int count = 0;
    if (money != nullptr) *money = 0;
    for (Object* o = obj_find_first_at_tile(obj_dude->elevation, obj_dude->tile); o != nullptr;
         o = obj_find_next_at_tile()) {
      if (o->pid != pid) continue;
      ++count;
      if (money != nullptr) *money += item_money_get_amount(o);
    }
    return count;
  }

  testsupport::HeadlessBar bar_;
};

// The lists by item, window and owner: a weapon with rounds can always be unloaded, and
// dropped too unless another's in another window; a container worn or held in the own screen
// cannot be used; elsewhere only the player's items can be dropped and another's container
// only looked into.
TEST_F(InvenMenuTest, TheMenuListsGoByItemWindowAndOwner) {
  const std::vector<int> A = {kLook, kUse, kDrop, kCancel};
  const std::vector<int> B = {kLook, kDrop, kCancel};
  const std::vector<int> C = {kLook, kUse, kCancel};
  const std::vector<int> D = {kLook, kCancel};
  const std::vector<int> E = {kLook, kUnload, kDrop, kCancel};
  const std::vector<int> F = {kLook, kUnload, kCancel};
  Object* bot = foe(kFieldBotPid, from_player(1, 3));
  struct Case {
    const char* what;
    int32_t pid;
    int rounds;  // -1: as made
    std::vector<int> own, own_slot, players, others;
  };
  const Case cases[] = {
      {"a loaded weapon", kSamplePistol, 3, E, E, E, F},
      {"an empty weapon", kSamplePistol, 0, B, B, B, D},
      {"a container", kSampleSatchel, -1, A, B, A, C},
      {"a drug", kSampleTonic, -1, A, A, B, D},
      {"a plain tool", kSampleSpanner, -1, B, B, B, D},
  };
  auto list = [](Object* item, int type, bool in_slot) {
    const int* actions = nullptr;
    const int count = inven::menu_actions(item, type, in_slot, &actions);
    return std::vector<int>(actions, actions + count);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* mine = give(obj_dude, c.pid);
    Object* theirs = give(bot, c.pid);
    if (c.rounds != -1) {
      item_set_ammo_count(mine, c.rounds);
      item_set_ammo_count(theirs, c.rounds);
    }
    EXPECT_EQ(list(mine, inven::kWindowOwn, false), c.own);
    EXPECT_EQ(list(mine, inven::kWindowOwn, true), c.own_slot);
    for (int type : {inven::kWindowUseOn, inven::kWindowLoot, inven::kWindowBarter}) {
      SCOPED_TRACE(type);
      EXPECT_EQ(list(mine, type, false), c.players);
      EXPECT_EQ(list(theirs, type, false), c.others);
    }
    item_remove(obj_dude, mine, 1);
    item_remove(bot, theirs, 1);
    obj_destroy(mine, nullptr);
    obj_destroy(theirs, nullptr);
  }
}

// Drops: three of a stack of five as answered, one object at a time; money as one object
// holding the amount; a held item through the list, its hand flag gone; an armed explosive
// asks for a fight once the screen closes. Cancelled, nothing moves.
TEST_F(InvenMenuTest, DroppingStacksMoneyHeldItemsAndExplosives) {
  Object* tonics = give(obj_dude, kSampleTonic, 5);
  Object* money = give(obj_dude, kSampleMoney, 40);
  Object* spanner = give(obj_dude, kSampleSpanner);
  spanner->flags |= kObjectInRightHand;
  Object* jar = give(obj_dude, kSampleBlastJarArmed);
  Object* bot = foe(kFieldBotPid, from_player(1, 2));
  bot->data.critter.combat.team = 1;
  stat_set_bonus(bot, kStatPerception, 20);
  open();

  answer("3");
  inven::menu_action(code_of(tonics), kDrop);
  EXPECT_EQ(lying(kSampleTonic), 3);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 2);
  flush_input_buffer();
  enqueue_input(kKeyEsc);
  inven::menu_action(code_of(inven_find_pid(obj_dude, kSampleTonic)), kDrop);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 2) << "cancelled";

  answer("25");
  inven::menu_action(code_of(money), kDrop);
  int amount = 0;
  EXPECT_EQ(lying(kSampleMoney, &amount), 1);
  EXPECT_EQ(amount, 25);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleMoney), 15);

  ASSERT_EQ(inven::slots.right, spanner);
  inven::menu_action(inven::kCodeRightHand, kDrop);
  EXPECT_EQ(inven::slots.right, nullptr);
  EXPECT_EQ(lying(kSampleSpanner), 1);
  EXPECT_EQ(spanner->flags & kSlotFlags, 0);
  EXPECT_EQ(spanner->owner, nullptr);

  inven::menu_action(code_of(jar), kDrop);
  EXPECT_EQ(lying(kSampleBlastJarArmed), 1);
  seed_for({{1, 10, 2, 10}});
  inven::window_close();
  inven::screen_close();
  const CombatStartInfo* fight = scripts_requested_combat();
  ASSERT_NE(fight, nullptr);
  EXPECT_EQ(fight->attacker, bot);
  for (int i = 0; i < obj_dude->inventory_count; ++i)
    EXPECT_EQ(obj_dude->inventory[i].item->flags & kSlotFlags, 0);
}

// Using: a drug is taken and, used up, leaves the stack; a container opens a level deeper.
// Unloading: the rounds come out in boxes into the list, none lost.
TEST_F(InvenMenuTest, UsingAndUnloading) {
  Object* tonics = give(obj_dude, kSampleTonic, 2);
  Object* satchel = give(obj_dude, kSampleSatchel);
  Object* pistol = give(obj_dude, kSamplePistol);
  const int rounds = item_ammo_capacity(pistol);
  item_set_ammo_count(pistol, rounds);
  open();
  inven::menu_action(code_of(tonics), kUse);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 1);
  EXPECT_EQ(lying(kSampleTonic), 0) << "disposed, not left on the map";

  inven::menu_action(code_of(pistol), kUnload);
  EXPECT_EQ(item_ammo_count(pistol), 0);
  Object* box = inven_find_pid(obj_dude, kSampleDarts);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(item_ammo_count(box), rounds);
  EXPECT_EQ(pistol->owner, obj_dude);

  inven::menu_action(code_of(satchel), kUse);
  EXPECT_EQ(inven::lists.level, 1);
  EXPECT_EQ(inven_owner(), satchel);
  EXPECT_EQ(inven_close_container(inven::kCodePicture, inven::kWindowOwn), 0);
  EXPECT_EQ(inven_close_container(inven::kCodePicture, inven::kWindowOwn), -1);
}

// The number over a stack's picture: rounds for ammunition (the top box's and the full boxes'
// below, in 64 bits, capped at 99999; the top box not counted while dragged), else the count
// from 2 up (one less while one is dragged).
TEST_F(InvenMenuTest, QuantityTextsCountRoundsAndStacks) {
  Object* darts = make(kSampleDarts);
  const int box = item_ammo_capacity(darts);
  item_set_ammo_count(darts, 10);
  Object* tonic = make(kSampleTonic);
  struct Case {
    const char* what;
    Object* item;
    int quantity;
    bool dragged;
    int shown;
  };
  const Case cases[] = {
      {"three boxes", darts, 3, false, 2 * box + 10},
      {"three boxes, the top one dragged", darts, 3, true, 2 * box},
      {"one box", darts, 1, false, 10},
      {"boxes past the int range", darts, INT32_MAX, false, 99999},
      {"one item", tonic, 1, false, -1},
      {"two items", tonic, 2, false, 2},
      {"two items, one dragged", tonic, 2, true, -1},
      {"three items, one dragged", tonic, 3, true, 2},
      {"a huge stack", tonic, 250000, false, 99999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(inven::shown_quantity(c.item, c.quantity, c.dragged), c.shown);
  }
  obj_destroy(darts, nullptr);
  obj_destroy(tonic, nullptr);
}

// In a loot window containers open on either side, each side nine levels deep at most, and
// each side's picture code leaves its own side's container.
TEST_F(InvenMenuTest, ContainersOpenOnEitherSideOfALootWindow) {
  Object* bot = foe(kFieldBotPid, from_player(1, 2));
  Object* mine = give(obj_dude, kSampleSatchel);
  Object* theirs = give(bot, kSampleSatchel);
  Object* bag = theirs;
  for (int i = 0; i < 10; ++i) bag = give(bag, kSampleSatchel);
  inven::take_out_slots(obj_dude, inven::kWindowLoot);
  inven::other = inven::OtherSide{};
  inven::other.stack[0] = bot;
  const int other_row = inven::kCodeOtherRow;
  EXPECT_EQ(inven_open_container(inven::kCodeRow, inven::kWindowLoot), 0);
  EXPECT_EQ(inven_owner(), mine);
  for (int level = 1; level <= 9; ++level)
    EXPECT_EQ(inven_open_container(other_row, inven::kWindowLoot), 0) << level;
  EXPECT_EQ(inven_open_container(other_row, inven::kWindowLoot), -1) << "a tenth level";
  EXPECT_EQ(inven::other.level, 9);
  EXPECT_EQ(inven::other.stack[1], theirs);
  EXPECT_EQ(inven_open_container(other_row, inven::kWindowOwn), -1) << "not the open window";
  EXPECT_EQ(inven_close_container(inven::kCodeOtherPicture, inven::kWindowLoot), 0);
  EXPECT_EQ(inven::other.level, 8);
  EXPECT_EQ(inven::lists.level, 1);
  EXPECT_EQ(inven_close_container(inven::kCodePicture, inven::kWindowLoot), 0);
  EXPECT_EQ(inven::lists.level, 0);
  EXPECT_EQ(inven_close_container(inven::kCodePicture, inven::kWindowLoot), -1);
  inven::put_back_slots();
  inven::other = inven::OtherSide{};
}

// A quit state while the button is down ends the wait: the held item stays in its hand, and
// once the screen closes it is back in the list with its flag.
TEST_F(InvenMenuTest, AQuitStateLeavesTheItemWhereItWas) {
  Object* spanner = give(obj_dude, kSampleSpanner);
  spanner->flags |= kObjectInRightHand;
  Object* tonics = give(obj_dude, kSampleTonic, 3);
  open();
  game_quit_state = 1;
  inven_item_menu(inven::kCodeRightHand, inven::kWindowOwn);
  inven_item_menu(code_of(tonics), inven::kWindowOwn);
  game_quit_state = 0;
  EXPECT_EQ(inven::slots.right, spanner);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 3);
  inven::window_close();
  EXPECT_EQ(spanner->flags & kSlotFlags, kObjectInRightHand);
  EXPECT_EQ(spanner->owner, obj_dude);
  EXPECT_EQ(lying(kSampleSpanner) + lying(kSampleTonic), 0);
}

// The description box: the name on its first line (the counter's line 1), a line left for the
// rule, then the examine text wrapped at the box's width, at most 17 lines: the rest is
// dropped with an error; a word wider than the box ends the text with an error; a text of one
// long word is drawn cut.
TEST_F(InvenMenuTest, TheDescriptionBoxWrapsItsLines) {
  Object* tonic = give(obj_dude, kSampleTonic);
  open();
  int width = 0;
  int height = 0;
  uint8_t* buf = inven::window_buffer(&width, &height);
  ASSERT_NE(buf, nullptr);
  text_set_font(101);
  const int line = text_height();
  ASSERT_LE(44 + 18 * line, 44 + 188) << "seventeen lines below the first fit the box";
  // The lines of the box that differ from the window's art.
  inven::restore_area(297, 44, 152, 188);
  const std::vector<uint8_t> art(buf, buf + size_t(width) * height);
  auto changed = [&]() {
    std::vector<int> lines;
    for (int k = 0; 44 + (k + 1) * line <= 44 + 188; ++k) {
      bool differs = false;
      for (int y = 44 + k * line; y < 44 + (k + 1) * line; ++y) {
        for (int x = 297; x < 297 + 152; ++x)
          differs = differs || buf[size_t(y) * width + x] != art[size_t(y) * width + x];
      }
      if (differs) lines.push_back(k);
    }
    return lines;
  };
  debug_.clear();
  inven_describe_item(obj_dude, tonic);
  const std::vector<int> described = changed();
  ASSERT_FALSE(described.empty());
  EXPECT_EQ(described.front(), 1) << "the name on line 1";
  EXPECT_EQ(debug_.text().find("Error"), std::string::npos) << debug_.text();

  std::string words;
  for (int i = 0; i < 200; ++i) words += "word ";
  debug_.clear();
  inven_describe_item(obj_dude, tonic);
  inven_display_msg(words.c_str());
  EXPECT_NE(debug_.text().find("inven_display_msg: out of bound!"), std::string::npos);
  EXPECT_EQ(changed().back(), 17);

  debug_.clear();
  inven_describe_item(obj_dude, tonic);
  inven_display_msg(("short " + std::string(80, 'w') + " end").c_str());
  EXPECT_NE(debug_.text().find("inven_display_msg: word too long!"), std::string::npos);

  debug_.clear();
  inven_describe_item(obj_dude, tonic);
  inven_display_msg(std::string(80, 'w').c_str());
  EXPECT_EQ(debug_.text().find("Error"), std::string::npos) << "one word is drawn cut";
}

}  // namespace
