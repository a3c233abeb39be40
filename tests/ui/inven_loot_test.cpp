// The loot and theft screen and the barter rules over the sample's items on a small built map,
// under the headless window system: bodies on one hex looked through and emptied, stacks
// dragged across, theft with its check, experience and set-aside slots, refusals; the price of
// an offer and its judgement; and a long random sequence of loot and barter moves that keeps
// every item where the moves say.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "files/config.h"
#include "game/main.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/winmain.h"
#include "rules/ai_fixture.h"
#include "rules/critter.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/protinst.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "tools/sample/art.h"
#include "tools/sample/protos.h"
#include "tools/sample/sample.h"
#include "ui/gdialog.h"
#include "ui/gmouse.h"
#include "ui/inven.h"
#include "ui/inven_internal.h"
#include "world/object_query.h"
#include "world/proto.h"

namespace {

namespace fs = std::filesystem;
using namespace sample;
using rulestest::AiTest;
using rulestest::kFieldBotPid;
using rulestest::WantedDraw;

constexpr int32_t kSlotFlags = kObjectInLeftHand | kObjectInRightHand | kObjectWorn;
constexpr int kPassLimit = 3000;

// Screen positions: a row's middle in the looter's and the target's columns.
constexpr int kOwnColumnX = 80 + 176 + 32;
constexpr int kTheirColumnX = 80 + 297 + 32;
int row_y(int row) { return 37 + 48 * row + 24; }

struct Step {
  int pass;
  std::function<void()> act;
};
int g_pass = 0;
bool g_overran = false;
std::vector<Step> g_steps;

void drive() {
  ++g_pass;
  for (const Step& s : g_steps) {
    if (s.pass == g_pass) s.act();
  }
  if (g_pass > kPassLimit) {
    g_overran = true;
    game_quit_state = 1;
  }
}

void move_to(int x, int y) {
  int cx = 0;
  int cy = 0;
  mouse_get_position(&cx, &cy);
  host_inject_mouse_motion(x - cx, y - cy);
}

// Steps from `pass`: a key, or a drag from one screen position to another with the answer to the
// number dialog a stack asks (Enter: one; a stray one does nothing to the screens).
int key_at(int pass, int key) {
  g_steps.push_back({pass, [key] { enqueue_input(key); }});
  return pass + 3;
}
int drag_at(int pass, int x0, int y0, int x1, int y1, int answer = kKeyEnter) {
  g_steps.push_back({pass, [=] { move_to(x0, y0); }});
  g_steps.push_back({pass + 2, [] { host_inject_mouse_button(1, true); }});
  g_steps.push_back({pass + 5, [=] { move_to(x1, y1); }});
  g_steps.push_back({pass + 7, [] { host_inject_mouse_button(1, false); }});
  return key_at(pass + 12, answer) + 3;
}

class LootTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& entry : fs::directory_iterator(VL_SAMPLE_DIR)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".fon" || ext == ".aaf" || ext == ".pal") {
        fs::copy_file(entry.path(), data_ / entry.path().filename());
        fs::copy_file(entry.path(), dir_.path() / entry.path().filename());
      }
    }
    program_active = 1;
    title_ = "vl-loottest-" + std::to_string(getpid());
    win_set_title(title_.c_str());
    ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
    ASSERT_EQ(fontmgr_init(), 0);
    ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
    windows_up_ = true;
    mouse_show();
    g_pass = 0;
    g_overran = false;
    g_steps.clear();
    game_quit_state = 0;
    add_bk_process(drive);
    inven_set_owner_to_player();
    // Room to carry what the tests hand over.
    stat_set_base(obj_dude, kStatStrength, 10);
  }

  void TearDown() override {
    remove_bk_process(drive);
    game_quit_state = 0;
    inven::slots = inven::Slots{};
    inven::lists = inven::Lists{};
    inven::other = inven::OtherSide{};
    inven::barter = inven::Barter{};
    if (windows_up_) {
      fontmgr_exit();
      win_exit();
    }
    AiTest::TearDown();
    EXPECT_FALSE(g_overran) << "a screen did not end by itself";
  }

  Object* give(Object* holder, int32_t pid, int quantity = 1, int32_t flags = 0) {
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    item->flags |= flags;
    EXPECT_EQ(item_add(holder, item, quantity), 0);
    return item;
  }

  Object* body(int tile) {
    Object* critter = put(kFieldBotPid, tile);
    critter->data.critter.combat.results |= kCombatResultDead;
    return critter;
  }

  // A living critter who notices every theft, or none.
  Object* mark(int tile, bool watchful) {
    Object* critter = foe(kFieldBotPid, tile);
    data_of(critter).skills[kSkillStealing] = watchful ? 300 : -300;
    player().skills[kSkillStealing] = watchful ? -300 : 250;
    return critter;
  }

  static int count_of(Object* holder, Object* item) {
    for (int i = 0; i < holder->inventory_count; ++i) {
      if (holder->inventory[i].item == item) return holder->inventory[i].quantity;
    }
    return 0;
  }

  // The row (newest first) an item stands on in a list.
  static int row_of(Object* holder, Object* item) {
    for (int i = 0; i < holder->inventory_count; ++i) {
      if (holder->inventory[i].item == item) return holder->inventory_count - 1 - i;
    }
    return -1;
  }

  static void expect_no_stray_flags(Object* holder, const char* who) {
    for (int i = 0; i < holder->inventory_count; ++i) {
      Object* item = holder->inventory[i].item;
      const int32_t flags = item->flags & kSlotFlags;
      if (flags == 0) continue;
      const bool fits = ((flags & kObjectWorn) != 0) == (item_get_type(item) == kItemTypeArmor);
      EXPECT_TRUE(fits) << who << ": item " << item->pid << " has slot flags " << std::hex << flags;
    }
  }

  // Interface art of one frame of w x h pixels in place of the sample's.
  void patch_art(const char* file, int w, int h) {
    sample::FrmImage image;
    image.directions.push_back(
        {sample::FrmFrame{w, h, 0, 0, std::vector<uint8_t>(size_t(w) * size_t(h), uint8_t{9})}});
    ASSERT_TRUE(
        sample::write_file(data_ / "art" / "intrface" / file, sample::frm_file_bytes(image)));
    art_flush();
  }

  std::string title_;
  bool windows_up_ = false;
};

// Bodies on one hex: the shown one starts at the target, PgDn shows the next, 'A' takes all it
// has (not its hidden item, which goes back to it), and the first body keeps its things.
TEST_F(LootTest, BodiesOnOneHexAndTakeAll) {
  const int tile = from_player(2, 1);
  Object* first = body(tile);
  Object* second = body(tile);
  Object* darts = give(first, kSampleDarts, 3);
  Object* pistol = give(second, kSamplePistol, 1, kObjectInRightHand);
  Object* coat = give(second, kSampleCoat, 1, kObjectWorn);
  Object* tonic = give(second, kSampleTonic, 2);
  Object* pocket_item = give(second, kSampleHiddenHolder);
  Proto* proto = nullptr;
  ASSERT_EQ(proto_ptr(kSampleHiddenHolder, &proto), 0);
  proto->item.extended_flags |= kItemHiddenFlag;

  Object** list = nullptr;
  const int count = obj_create_list(tile, 0, kArtCritters, &list);
  ASSERT_EQ(count, 2);
  const bool first_is_first = list[0] == first;
  obj_delete_list(list);

  int pass = key_at(3, first_is_first ? kKeyPageDown : kKeyPageUp);
  pass = key_at(pass, 'A');
  key_at(pass, kKeyEsc);
  EXPECT_EQ(inven_loot_or_steal(obj_dude, first), 0);

  EXPECT_EQ(count_of(first, darts), 3) << "the first body was not emptied";
  for (Object* item : {pistol, coat, tonic}) EXPECT_NE(count_of(obj_dude, item), 0) << item->pid;
  EXPECT_EQ(count_of(obj_dude, tonic), 2);
  EXPECT_EQ(second->inventory_count, 1);
  EXPECT_EQ(count_of(second, pocket_item), 1) << "the hidden item went back";
  EXPECT_EQ(count_of(obj_dude, pocket_item), 0);
  expect_no_stray_flags(obj_dude, "looter");
  EXPECT_EQ(pistol->flags & kSlotFlags, 0);
  EXPECT_EQ(coat->flags & kSlotFlags, 0);
  EXPECT_EQ(inven_screen_active(), 0);
  EXPECT_EQ(inven_owner(), obj_dude);
}

// A living target looted outside theft is in no body list: the screen starts from the first
// body, so PgDn shows the second of the list.
TEST_F(LootTest, ATargetOutsideTheBodyListStartsAtTheFirstBody) {
  const int tile = from_player(2, 1);
  Object* standing = foe(kFieldBotPid, tile);
  Object* a = body(tile);
  Object* b = body(tile);
  give(a, kSampleDarts, 2);
  give(b, kSampleTonic, 4);
  Object** list = nullptr;
  ASSERT_EQ(obj_create_list(tile, 0, kArtCritters, &list), 3);
  std::vector<Object*> bodies;
  for (int i = 0; i < 3; ++i) {
    if (list[i] != standing) bodies.push_back(list[i]);
  }
  obj_delete_list(list);
  Object* second = bodies[1];
  const int before = second->inventory[0].quantity;
  const int32_t pid = second->inventory[0].item->pid;

  int pass = key_at(3, kKeyPageDown);
  pass = key_at(pass, 'A');
  key_at(pass, kKeyEsc);
  EXPECT_EQ(inven_open_loot(obj_dude, standing), 0);
  EXPECT_EQ(second->inventory_count, 0);
  EXPECT_EQ(inven_count_pid(obj_dude, pid), before);
  EXPECT_EQ(bodies[0]->inventory_count, 1);
}

// Take-all is refused with a message box when the looter cannot carry it; dragging a stack
// moves one item each way; Esc and the quit state in the middle of a drag leave it where it was.
TEST_F(LootTest, TakeAllRefusedAndDragsEachWay) {
  Object* dead = body(from_player(1, 1));
  Object* crate = give(dead, kSampleCrate);
  give(dead, kSampleDarts, 3);
  Object* spanner = give(obj_dude, kSampleSpanner);
  stat_set_bonus(obj_dude, kStatCarryWeight,
                 item_total_weight(obj_dude) + item_total_weight(dead) - 1 -
                     stat_get_value(obj_dude, kStatCarryWeight) +
                     stat_get_bonus(obj_dude, kStatCarryWeight));
  ASSERT_LT(stat_get_value(obj_dude, kStatCarryWeight) - item_total_weight(obj_dude),
            item_total_weight(dead));

  // Esc in the number dialog moves nothing; a dart (the newest, row 0) to the looter, then the
  // spanner (below the dart now) to the body.
  int pass = drag_at(3, kTheirColumnX, row_y(0), kOwnColumnX, row_y(0), kKeyEsc);
  pass = drag_at(pass, kTheirColumnX, row_y(0), kOwnColumnX, row_y(0));
  pass = drag_at(pass, kOwnColumnX, row_y(1), kTheirColumnX, row_y(0));
  pass = key_at(pass, 'A');
  int boxes = 0;
  g_steps.push_back({pass + 2, [&boxes] { boxes = win_count_windows(); }});
  pass = key_at(pass + 3, kKeyEsc);  // closes the message box
  key_at(pass, kKeyEsc);
  const int windows = win_count_windows();
  EXPECT_EQ(inven_loot_or_steal(obj_dude, dead), 0);
  EXPECT_EQ(boxes, windows + 2) << "the screen and the message box";
  EXPECT_EQ(count_of(dead, crate), 1);
  EXPECT_EQ(inven_count_pid(dead, kSampleDarts), 2);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 1);
  EXPECT_EQ(count_of(dead, spanner), 1);
  EXPECT_EQ(count_of(obj_dude, spanner), 0);

  // A quit state while the darts are held: nothing moves and the screen ends.
  g_pass = 0;
  g_steps.clear();
  g_steps.push_back({3, [] { move_to(kTheirColumnX, row_y(1)); }});
  g_steps.push_back({5, [] { host_inject_mouse_button(1, true); }});
  g_steps.push_back({8, [] { move_to(kOwnColumnX, row_y(0)); }});
  g_steps.push_back({10, [] { game_quit_state = 1; }});
  EXPECT_EQ(inven_loot_or_steal(obj_dude, dead), 0);
  host_inject_mouse_button(1, false);
  EXPECT_EQ(inven_count_pid(dead, kSampleDarts), 2);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 1);
  EXPECT_EQ(inven_screen_active(), 0);
}

// Three clean thefts earn 10 + 20 + 30, capped at 300 less the steal skill; the target's hands
// and armour are out of reach meanwhile and come back with their flags.
TEST_F(LootTest, TheftEarnsGrowingStepsCappedBySkill) {
  Object* victim = mark(from_player(2, 1), false);
  Object* pistol = give(victim, kSamplePistol, 1, kObjectInRightHand);
  Object* coat = give(victim, kSampleCoat, 1, kObjectWorn);
  give(victim, kSampleDarts, 5);
  const int skill = skill_level(obj_dude, kSkillStealing);
  ASSERT_LT(300 - skill, 60) << "the cap should bite";
  ASSERT_GT(300 - skill, 0);
  seed_for(std::vector<WantedDraw>(12, WantedDraw{1, 100, 1, 50}));
  const int before = stat_pc_get(kPcStatExperience);

  int pass = 3;
  // The darts are the only row: hands and armour are set aside.
  for (int i = 0; i < 3; ++i) pass = drag_at(pass, kTheirColumnX, row_y(0), kOwnColumnX, row_y(0));
  // A drag from the empty second row does nothing.
  pass = drag_at(pass, kTheirColumnX, row_y(1), kOwnColumnX, row_y(0));
  key_at(pass, kKeyEsc);
  EXPECT_EQ(inven_loot_or_steal(obj_dude, victim), 0);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 3);
  EXPECT_EQ(inven_count_pid(victim, kSampleDarts), 2);
  EXPECT_EQ(stat_pc_get(kPcStatExperience) - before, 300 - skill);
  EXPECT_NE(monitor().find(std::to_string(300 - skill)), std::string::npos) << monitor();
  EXPECT_EQ(count_of(victim, pistol), 1);
  EXPECT_EQ(count_of(victim, coat), 1);
  EXPECT_EQ(pistol->flags & kSlotFlags, kObjectInRightHand);
  EXPECT_EQ(coat->flags & kSlotFlags, kObjectWorn);
  EXPECT_EQ(inven_loot_taken_count(), 0) << "the attempts are cleared after";
}

// A watchful target catches the thief at the first try: the screen ends at once, nothing
// moved, no experience; a prototype that forbids looting shows message 50 and no screen.
TEST_F(LootTest, CaughtStealingAndUnlootable) {
  Object* victim = mark(from_player(2, 1), true);
  Object* coat = give(victim, kSampleCoat, 1, kObjectWorn);
  give(victim, kSampleTonic, 2);
  const int before = stat_pc_get(kPcStatExperience);
  const int windows = win_count_windows();
  drag_at(3, kTheirColumnX, row_y(0), kOwnColumnX, row_y(0));
  // No Esc: being caught ends the screen.
  EXPECT_EQ(inven_loot_or_steal(obj_dude, victim), 0);
  EXPECT_EQ(inven_count_pid(victim, kSampleTonic), 2);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 0);
  EXPECT_EQ(stat_pc_get(kPcStatExperience), before);
  EXPECT_EQ(coat->flags & kSlotFlags, kObjectWorn);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_LT(g_pass, 40);

  EXPECT_EQ(inven_loot_or_steal(obj_dude, obj_dude), -1);

  Object* guarded = body(from_player(3, 1));
  give(guarded, kSampleTonic);
  critter_proto_flag_set(guarded->pid, 0x20);
  debug_.clear();
  g_pass = 0;
  g_steps.clear();
  EXPECT_EQ(inven_loot_or_steal(obj_dude, guarded), 0);
  EXPECT_EQ(g_pass, 0) << "no screen";
  EXPECT_NE(monitor().find("nothing here to take"), std::string::npos) << monitor();
  EXPECT_EQ(guarded->inventory_count, 1);
}

// Art of any size: a loot window, buttons, a cursor and a number dialog far smaller than their
// places (and a body button larger than its own) draw clipped or padded, and the screen works as
// ever: a stack dragged across with the number dialog's one. So does the own screen with a tiny
// window and both-hands plate.
TEST_F(LootTest, ArtOfAnySizeDrawsClipped) {
  struct Patch {
    const char* file;
    int w;
    int h;
  };
  const Patch patches[] = {
      {"lootbox.frm", 30, 20}, {"lsbutup.frm", 2, 2},    {"invupup.frm", 1, 1},
      {"invdnx.frm", 3, 40},   {"lootpvup.frm", 50, 60}, {"takeallu.frm", 3, 3},
      {"invarrow.frm", 1, 1},  {"numbox.frm", 10, 10},   {"qplus.frm", 1, 30},
  };
  for (const Patch& p : patches) ASSERT_NO_FATAL_FAILURE(patch_art(p.file, p.w, p.h));
  Object* dead = body(from_player(1, 1));
  body(from_player(1, 1));
  give(dead, kSampleDarts, 3);
  const int pass = drag_at(3, kTheirColumnX, row_y(0), kOwnColumnX, row_y(0));
  key_at(pass + 2, kKeyEsc);
  EXPECT_EQ(inven_loot_or_steal(obj_dude, dead), 0);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleDarts), 1);
  EXPECT_EQ(inven_count_pid(dead, kSampleDarts), 2);

  // The own screen with its window and the both-hands plate tiny, a pole held in both hands.
  ASSERT_NO_FATAL_FAILURE(patch_art("invbox.frm", 20, 20));
  ASSERT_NO_FATAL_FAILURE(patch_art("slotup.frm", 5, 5));
  Object* pole = give(obj_dude, kSampleLongPole, 1, kObjectInLeftHand | kObjectInRightHand);
  g_pass = 0;
  g_steps.clear();
  key_at(3, kKeyEsc);
  EXPECT_EQ(inven_open_inventory(), 0);
  EXPECT_EQ(pole->flags & kSlotFlags, kObjectInLeftHand | kObjectInRightHand);
  EXPECT_EQ(count_of(obj_dude, pole), 1);
}

// ---------------------------------------------------------------------------
// Barter.

class BarterTest : public LootTest {
 protected:
  void SetUp() override {
    LootTest::SetUp();
    if (HasFatalFailure()) return;
    partner_ = foe(kFieldBotPid, from_player(2, 1));
    ASSERT_EQ(obj_new(&mine_, -1, -1), 0);
    ASSERT_EQ(obj_new(&theirs_, -1, -1), 0);
    said_.clear();
    inven::barter_reply = say;
    inven::barter.partner = partner_;
    inven::barter.player_table = mine_;
    inven::barter.partner_table = theirs_;
    // The partner's barter level that of the player: a ratio of 1.
    data_of(partner_).skills[kSkillBartering] +=
        skill_level(obj_dude, kSkillBartering) - skill_level(partner_, kSkillBartering);
    ASSERT_EQ(skill_level(partner_, kSkillBartering), skill_level(obj_dude, kSkillBartering));
  }
  void TearDown() override {
    inven::barter_reply = gdialogDisplayText;
    obj_destroy(mine_, nullptr);
    obj_destroy(theirs_, nullptr);
    LootTest::TearDown();
  }

  // The last reply the barter rules gave.
  static inline std::string said_;
  static void say(const char* text) { said_ = text; }
  std::string said() const { return said_; }

  Object* partner_ = nullptr;
  Object* mine_ = nullptr;
  Object* theirs_ = nullptr;
};

// The price: goods at twice their value by the ratio of barter skills and the percentage of
// the modifier (less 25 with perk 17), money at face value, truncated; a negative percentage
// floors at 1 %; a price past the int range is the largest.
TEST_F(BarterTest, OfferPrices) {
  Object* key = give(theirs_, kSampleKey);  // worth 1
  const int best = partyMemberHighestSkillLevel(kSkillBartering);
  struct Case {
    const char* what;
    int modifier;
    bool perk;
    int money;
    int partner_extra;  // barter points the partner has on top of the player's level
    int price;
  };
  const Case cases[] = {
      {"plain: 2 x 1", 0, false, 0, 0, 2},
      {"money at face value", 0, false, 7, 0, 9},
      {"a bad reaction's +25: 2.5", 25, false, 0, 0, 2},
      {"a good reaction's -15: 1.7", -15, false, 0, 0, 1},
      {"perk 17: 1.5", 0, true, 0, 0, 1},
      {"a percentage of 0 is kept", -100, false, 3, 0, 3},
      {"a negative percentage floors at 1 %", -300, true, 0, 0, 0},
      {"twice the skill: ratio 2", 0, false, 0, best + 160, 4},
      {"ratio 2 and 1.7", -15, false, 0, best + 160, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* money = nullptr;
    if (c.money > 0) money = give(theirs_, kSampleMoney, c.money);
    data_of(partner_).skills[kSkillBartering] += c.partner_extra;
    if (c.perk) perk_add_force(obj_dude, 17);
    inven::barter.effective = c.modifier;
    EXPECT_EQ(inven_barter_price(obj_dude, partner_), c.price);
    data_of(partner_).skills[kSkillBartering] -= c.partner_extra;
    while (perk_level(obj_dude, 17) > 0) perk_sub(obj_dude, 17);
    if (money != nullptr) {
      item_remove(theirs_, money, c.money);
      obj_destroy(money, nullptr);
    }
  }
  // The floor bites where the value is large enough to show it: 150 x 2 x 1 %.
  item_remove(theirs_, key, 1);
  obj_destroy(key, nullptr);
  give(theirs_, kSamplePistol);
  inven::barter.effective = -300;
  EXPECT_EQ(inven_barter_price(obj_dude, partner_), 3);
  // A modifier a script set far out: the price stops at the int range.
  inven::barter.effective = 2000000000;
  EXPECT_EQ(inven_barter_price(obj_dude, partner_), INT_MAX);
}

// The judgements: too heavy for the player (31), too heavy for a member (32), and outside the
// party an empty offer, one with a pending timed event or one worth less than the price (28);
// nothing moves on a refusal, an accepted offer swaps the tables.
TEST_F(BarterTest, OffersJudged) {
  Object* pistol = give(theirs_, kSamplePistol);  // price 300
  const auto refused = [&](int message_text_of) {
    EXPECT_EQ(inven_barter_accept(obj_dude, mine_, partner_, theirs_), -1);
    EXPECT_EQ(said(), inven::message_text(message_text_of));
    EXPECT_EQ(count_of(theirs_, pistol), 1);
  };
  refused(28);                                   // nothing offered
  Object* darts = give(mine_, kSampleDarts, 2);  // worth 40
  refused(28);
  Object* armed = give(mine_, kSampleTonic);
  armed->flags |= kObjectQueued;
  give(mine_, kSampleCoat, 4);  // worth 360 with the rest
  ASSERT_GE(item_total_cost(mine_), 300);
  refused(28);  // the pending event
  armed->flags &= ~kObjectQueued;

  // Too heavy for the player.
  const int carry = stat_get_value(obj_dude, kStatCarryWeight);
  stat_set_bonus(obj_dude, kStatCarryWeight,
                 stat_get_bonus(obj_dude, kStatCarryWeight) - carry + item_total_weight(obj_dude));
  refused(31);
  stat_set_bonus(obj_dude, kStatCarryWeight, 0);

  EXPECT_EQ(inven_barter_accept(obj_dude, mine_, partner_, theirs_), 0);
  EXPECT_EQ(count_of(obj_dude, pistol), 1);
  EXPECT_EQ(count_of(partner_, darts), 2);
  EXPECT_EQ(mine_->inventory_count, 0);
  EXPECT_EQ(theirs_->inventory_count, 0);

  // A party member weighs instead of pricing: what it cannot carry is refused with 32, an empty
  // offer of the player's is fine.
  Object* member = make(kFieldBotPid);
  ASSERT_EQ(partyMemberAdd(member), 0);
  inven::barter.partner = member;
  Object* spanner = give(theirs_, kSampleSpanner);
  EXPECT_EQ(inven_barter_price(obj_dude, member), item_total_weight(theirs_));
  EXPECT_EQ(inven_barter_accept(obj_dude, mine_, member, theirs_), 0);
  EXPECT_EQ(count_of(obj_dude, spanner), 1);
  give(mine_, kSampleCrate, 3);
  stat_set_bonus(member, kStatCarryWeight,
                 item_total_weight(member) - stat_get_value(member, kStatCarryWeight) +
                     stat_get_bonus(member, kStatCarryWeight) + 1);
  EXPECT_EQ(inven_barter_accept(obj_dude, mine_, member, theirs_), -1);
  EXPECT_EQ(said(), inven::message_text(32));
  EXPECT_EQ(inven_count_pid(mine_, kSampleCrate), 3);
  EXPECT_EQ(partyMemberRemove(member), 0);
}

// Without a panel window the barter screen is refused with -1 and changes nothing.
TEST_F(BarterTest, NoPanelWindowRefused) {
  Object* coat = give(partner_, kSampleCoat, 1, kObjectWorn);
  const int windows = win_count_windows();
  EXPECT_EQ(inven_open_barter(-1, partner_, mine_, theirs_, 0), -1);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_EQ(coat->flags & kSlotFlags, kObjectWorn);
  EXPECT_EQ(inven_screen_active(), 0);
  EXPECT_EQ(g_pass, 0);
}

// The barter screen over a stand-in panel window: a stack of the player's to the player's table,
// one of the partner's to theirs, 'm' accepts the offer (the reply window says so), Esc leaves;
// a refused offer is taken back with 't'. The partner's withheld armour and weapon come back
// with their flags either way.
TEST_F(BarterTest, TheScreenOverAPanelWindow) {
  Object* coat = give(partner_, kSampleCoat, 1, kObjectWorn);
  Object* pistol = give(partner_, kSamplePistol, 1, kObjectInRightHand);
  Object* darts = give(partner_, kSampleDarts, 3);
  Object* key = give(partner_, kSampleKey);
  give(obj_dude, kSampleTonic, 2);
  const int panel = win_add(0, 290, 640, 190, 257, 0);
  ASSERT_NE(panel, -1);
  // Screen middles: the player's row 0, the player's table, the partner's row 0 and table.
  constexpr int kOwnX = 80 + 29 + 32, kOwnY = 290 + 35 + 24;
  constexpr int kMineX = 80 + 165 + 32, kTheirsX = 80 + 250 + 32, kTableY = 290 + 20 + 24;
  constexpr int kPartnerX = 80 + 395 + 32;
  int pass = drag_at(3, kOwnX, kOwnY, kMineX, kTableY);
  pass = drag_at(pass, kPartnerX, kOwnY, kTheirsX, kTableY);
  int during = -1;
  g_steps.push_back(
      {pass, [&] { during = count_of(partner_, coat) + count_of(partner_, pistol); }});
  pass = key_at(pass + 1, 'm');
  key_at(pass + 2, kKeyEsc);
  EXPECT_EQ(inven_open_barter(panel, partner_, mine_, theirs_, 0), 0);
  EXPECT_EQ(during, 0) << "armour and weapon withheld during the barter";
  EXPECT_EQ(said(), inven::message_text(27));
  EXPECT_EQ(count_of(obj_dude, key), 1) << "the partner's key is the player's";
  EXPECT_EQ(inven_count_pid(partner_, kSampleTonic), 1);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic), 1);
  EXPECT_EQ(coat->flags & kSlotFlags, kObjectWorn);
  EXPECT_EQ(pistol->flags & kSlotFlags, kObjectInRightHand);
  EXPECT_EQ(count_of(partner_, coat) + count_of(partner_, pistol), 2);

  // The newest rows now: the player's key for the partner's tonic, worth 60 to the player: refused,
  // and 't' gives both tables back.
  g_pass = 0;
  g_steps.clear();
  pass = drag_at(3, kOwnX, kOwnY, kMineX, kTableY);
  pass = drag_at(pass, kPartnerX, kOwnY, kTheirsX, kTableY);
  pass = key_at(pass + 1, 'm');
  int offered = -1;
  g_steps.push_back({pass, [&] { offered = mine_->inventory_count + theirs_->inventory_count; }});
  key_at(pass + 2, 't');
  EXPECT_EQ(inven_open_barter(panel, partner_, mine_, theirs_, 0), 0);
  EXPECT_EQ(offered, 2) << "a refused offer stays on the tables";
  EXPECT_EQ(said(), inven::message_text(28));
  EXPECT_EQ(mine_->inventory_count + theirs_->inventory_count, 0);
  EXPECT_EQ(inven_count_pid(partner_, kSampleDarts), 3);
  EXPECT_EQ(count_of(partner_, darts), 3);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleTonic) + inven_count_pid(partner_, kSampleTonic), 2);
  expect_no_stray_flags(obj_dude, "player");
  win_delete(panel);
}

// A panel window narrower and lower than the barter window's place: the window restores what the
// panel has and the pictures beside it are cut away; the screen works as ever.
TEST_F(BarterTest, APanelWindowSmallerThanItsPlace) {
  Object* key = give(partner_, kSampleKey);
  const int panel = win_add(0, 290, 100, 20, 257, 0);
  ASSERT_NE(panel, -1);
  constexpr int kPartnerX = 80 + 395 + 32, kRowY = 290 + 35 + 24;
  constexpr int kTheirsX = 80 + 250 + 32, kTableY = 290 + 20 + 24;
  const int pass = drag_at(3, kPartnerX, kRowY, kTheirsX, kTableY);
  key_at(pass + 2, 't');
  EXPECT_EQ(inven_open_barter(panel, partner_, mine_, theirs_, 0), 0);
  EXPECT_EQ(count_of(partner_, key), 1) << "'t' gave the table back";
  EXPECT_EQ(theirs_->inventory_count, 0);
  win_delete(panel);
}

// A quit state while an item is dragged ends the wait with the item where it came from, and the
// screen ends: the own screen's right hand keeps its weapon, a partner's row its item (the tables
// keep nothing).
TEST_F(BarterTest, AQuitStateMidDragLeavesTheItemWhereItWas) {
  Object* pistol = give(obj_dude, kSamplePistol, 1, kObjectInRightHand);
  const auto drag_then_quit = [](int x0, int y0, int x1, int y1) {
    g_pass = 0;
    g_steps.clear();
    g_steps.push_back({3, [=] { move_to(x0, y0); }});
    g_steps.push_back({5, [] { host_inject_mouse_button(1, true); }});
    g_steps.push_back({9, [=] { move_to(x1, y1); }});
    g_steps.push_back({12, [] { game_quit_state = 1; }});
  };
  const auto let_go = [] {
    game_quit_state = 0;
    host_inject_mouse_button(1, false);
    get_input();
    flush_input_buffer();
  };
  // From the right hand (370, 316) over the list.
  drag_then_quit(370, 316, 80 + 44 + 32, 35 + 24);
  EXPECT_EQ(inven_open_inventory(), 0);
  EXPECT_GE(g_pass, 12);
  let_go();
  EXPECT_EQ(pistol->flags & kSlotFlags, kObjectInRightHand);
  EXPECT_EQ(inven_item_in_right_hand(obj_dude), pistol);
  EXPECT_EQ(count_of(obj_dude, pistol), 1);

  Object* key = give(partner_, kSampleKey);
  const int panel = win_add(0, 290, 640, 190, 257, 0);
  ASSERT_NE(panel, -1);
  drag_then_quit(80 + 395 + 32, 290 + 35 + 24, 80 + 250 + 32, 290 + 20 + 24);
  EXPECT_EQ(inven_open_barter(panel, partner_, mine_, theirs_, 0), 0);
  EXPECT_GE(g_pass, 12);
  let_go();
  EXPECT_EQ(count_of(partner_, key), 1);
  EXPECT_EQ(theirs_->inventory_count + mine_->inventory_count, 0);
  expect_no_stray_flags(obj_dude, "player");
  win_delete(panel);
}

// The offer tables' rows in the barter window: newest first, the table their holder, nothing
// past the rows or in other windows. The item menu acts on them: the look text goes to the reply
// window, and a weapon of the partner's unloads onto its table (list F: not the player's).
TEST_F(BarterTest, TheTablesRowsAndTheirItemMenu) {
  Object* key = give(theirs_, kSampleKey);
  Object* pistol = give(theirs_, kSamplePistol);
  item_set_ammo_count(pistol, item_ammo_capacity(pistol));
  Object* darts = give(mine_, kSampleDarts, 3);
  inven::take_out_slots(obj_dude, inven::kWindowBarter);
  inven::lists.rows = inven::kBarterRows;
  inven::other.stack[0] = partner_;
  struct Case {
    int code;
    Object* item;
    int quantity;
    Object* holder;
  };
  const Case cases[] = {
      {2300, darts, 3, mine_},     {2301, nullptr, 0, mine_},   {2400, pistol, 1, theirs_},
      {2401, key, 1, theirs_},     {2402, nullptr, 0, theirs_}, {2403, nullptr, 0, nullptr},
      {2303, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Object* item = nullptr;
    Object** slot = nullptr;
    Object* holder = nullptr;
    EXPECT_EQ(inven::from_button(c.code, &item, &slot, &holder), c.quantity);
    EXPECT_EQ(item, c.item);
    EXPECT_EQ(slot, nullptr);
    if (c.holder != nullptr) {
      EXPECT_EQ(holder, c.holder);
    }
  }
  inven::lists.type = inven::kWindowLoot;
  Object* item = nullptr;
  Object** slot = nullptr;
  Object* holder = nullptr;
  EXPECT_EQ(inven::from_button(2300, &item, &slot, &holder), 0) << "no tables outside barter";
  inven::lists.type = inven::kWindowBarter;

  said_.clear();
  inven::menu_action(2401, kMouseActionLook);
  const std::string looked = said();
  said_.clear();
  obj_examine_to(obj_dude, key, say);
  EXPECT_FALSE(looked.empty());
  EXPECT_EQ(looked, said());

  const int* actions = nullptr;
  ASSERT_EQ(inven::menu_actions(pistol, inven::kWindowBarter, false, &actions), 3);
  EXPECT_EQ(actions[1], kMouseActionUnload);
  inven::menu_action(2400, kMouseActionUnload);
  EXPECT_EQ(item_ammo_count(pistol), 0);
  EXPECT_EQ(inven_count_pid(theirs_, kSampleDarts), 1);
  EXPECT_EQ(count_of(theirs_, pistol), 1);
  EXPECT_EQ(inven_open_container(2300, inven::kWindowBarter), -1) << "a table opens nothing";
  inven::put_back_slots();
}

// In the item-hand cursor (a right click) a click on a table's row is the item menu's click: the
// item's look text in the reply window, and the items stay where they were.
TEST_F(BarterTest, AClickInTheItemHandCursorLooksAtATablesItem) {
  Object* key = give(partner_, kSampleKey);
  const int panel = win_add(0, 290, 640, 190, 257, 0);
  ASSERT_NE(panel, -1);
  constexpr int kPartnerX = 80 + 395 + 32, kRowY = 290 + 35 + 24;
  constexpr int kTheirsX = 80 + 250 + 32, kTableY = 290 + 20 + 24;
  int pass = drag_at(3, kPartnerX, kRowY, kTheirsX, kTableY);
  g_steps.push_back({pass, [] { host_inject_mouse_button(2, true); }});
  g_steps.push_back({pass + 2, [] { host_inject_mouse_button(2, false); }});
  g_steps.push_back({pass + 4, [] { host_inject_mouse_button(1, true); }});
  g_steps.push_back({pass + 6, [] { host_inject_mouse_button(1, false); }});
  std::string heard;
  g_steps.push_back({pass + 12, [&] { heard = said(); }});
  key_at(pass + 14, kKeyEsc);
  said_.clear();
  EXPECT_EQ(inven_open_barter(panel, partner_, mine_, theirs_, 0), 0);
  said_.clear();
  obj_look_at_to(obj_dude, key, say);
  EXPECT_FALSE(said().empty());
  EXPECT_EQ(heard, said());
  EXPECT_EQ(count_of(theirs_, key), 1) << "the click moved nothing";
  item_move_all(theirs_, partner_);
  win_delete(panel);
}

// ---------------------------------------------------------------------------
// Conservation.

// Every pid's quantity over the holders, nested containers included.
using Totals = std::map<int32_t, int64_t>;
void add_up(Object* holder, Totals& totals) {
  for (int i = 0; i < holder->inventory_count; ++i) {
    totals[holder->inventory[i].item->pid] += holder->inventory[i].quantity;
    add_up(holder->inventory[i].item, totals);
  }
}

// The pointer at a screen position, as the next pass reads it.
void pointer_at(int x, int y) {
  move_to(x, y);
  get_input();
}

// A long random sequence of loot drags (let go on the right column, the wrong one or nowhere),
// drags to and from the offer tables and judged offers keeps every item of the player (slot
// items included), the body and the tables, and leaves no slot flag on a listed item.
TEST_F(BarterTest, RandomLootAndBarterMovesKeepEveryItem) {
  Object* dead = body(from_player(1, 1));
  give(dead, kSampleDarts, 7);
  give(dead, kSampleTonic, 3);
  give(dead, kSampleSpanner);
  Object* satchel = give(dead, kSampleSatchel);
  give(satchel, kSampleTonic, 2);
  give(obj_dude, kSamplePistol, 1, kObjectInRightHand);
  give(obj_dude, kSampleCoat, 1, kObjectWorn);
  give(obj_dude, kSampleMoney, 50);
  give(obj_dude, kSampleDarts, 2);
  give(partner_, kSampleKey, 2);
  give(partner_, kSampleCrate);
  const auto totals = [&] {
    Totals t;
    for (Object* holder : {obj_dude, dead, partner_, mine_, theirs_}) add_up(holder, t);
    for (Object* held : {inven::slots.left, inven::slots.right, inven::slots.armor}) {
      if (held != nullptr) ++t[held->pid];
    }
    return t;
  };
  const Totals before = totals();

  std::mt19937 rng(7);
  const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
  const auto item_on_row = [](Object* list, int first, int row) -> Object* {
    const int64_t position = int64_t(list->inventory_count) - 1 - (first + row);
    return position >= 0 && position < list->inventory_count ? list->inventory[position].item
                                                             : nullptr;
  };
  int moved[4] = {};
  for (int step = 0; step < 400; ++step) {
    const bool loot = pick(2) == 0;
    inven::take_out_slots(obj_dude, loot ? inven::kWindowLoot : inven::kWindowBarter);
    if (!loot) inven::lists.rows = inven::kBarterRows;
    inven::other = inven::OtherSide{};
    inven::other.stack[0] = loot ? dead : partner_;
    const int row = pick(inven::lists.rows);
    const int y = pick(4) == 0 ? 470 : (loot ? row_y(pick(6)) : 290 + 20 + 48 * pick(3) + 24);
    if (loot) {
      const bool theirs = pick(2) == 0;
      Object* item = item_on_row(theirs ? dead : obj_dude, 0, row);
      const int xs[] = {kOwnColumnX, kTheirColumnX, 20};
      pointer_at(xs[pick(3)], y);
      enqueue_input(kKeyEnter);  // one of a stack, when the number dialog asks
      if (inven_move_loot_item(item, row, dead, theirs ? 0 : 1) == 2) ++moved[0];
    } else {
      const int xs[] = {80 + 29 + 32, 80 + 165 + 32, 80 + 250 + 32, 80 + 395 + 32, 5};
      pointer_at(xs[pick(5)], y);
      enqueue_input(kKeyEnter);
      const int kind = pick(5);
      const bool mine = pick(2) == 0;
      if (kind < 2) {
        Object* item = item_on_row(mine ? obj_dude : partner_, 0, row);
        if (inven_barter_to_table(item, 1, row, 0, partner_, mine ? mine_ : theirs_,
                                  mine ? 1 : 0) == 0)
          ++moved[1];
      } else if (kind < 4) {
        Object* table = mine ? mine_ : theirs_;
        if (inven_barter_from_table(item_on_row(table, 0, row), 1, row, partner_, table,
                                    mine ? 1 : 0) == 0)
          ++moved[2];
      } else {
        inven::barter.effective = pick(3) == 0 ? -300 : 0;
        if (inven_barter_accept(obj_dude, mine_, partner_, theirs_) == 0) ++moved[3];
      }
    }
    ASSERT_EQ(totals(), before) << "step " << step;
    inven::put_back_slots();
    for (Object* holder : {obj_dude, dead, partner_, mine_, theirs_})
      expect_no_stray_flags(holder, "holder");
  }
  EXPECT_EQ(totals(), before);
  for (int kind = 0; kind < 4; ++kind) EXPECT_GT(moved[kind], 0) << "moves of kind " << kind;
}

}  // namespace
