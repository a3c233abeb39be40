// The item-slot lookups, wielding and armour over the sample's items on a small built map:
// searches through nested containers, the hand and armour flags with the art and light that
// follow them, and the bonuses armour moves.
#include "ui/inven.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rules/ai_fixture.h"
#include "rules/item.h"
#include "rules/stat.h"
#include "tools/sample/protos.h"
#include "world/art.h"
#include "world/map.h"

namespace {

using namespace sample;
using rulestest::AiTest;
using rulestest::kFieldBotPid;

class InvenTest : public AiTest {
 protected:
  // A new item of the pid inside a container (or any holder), `quantity` of it.
  Object* put_in(Object* holder, int32_t pid, int quantity = 1) {
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    EXPECT_EQ(item_add(holder, item, quantity), 0);
    return item;
  }
};

// The searches walk every level: the pid lookups into any item, the id lookup into containers
// only; counts add the stacks of every level; positions outside the list give none.
TEST_F(InvenTest, LookupsReachIntoNestedContainers) {
  Object* darts = put_in(obj_dude, kSampleDarts, 3);
  Object* satchel = put_in(obj_dude, kSampleSatchel);
  Object* tonic = put_in(satchel, kSampleTonic, 2);
  Object* crate = put_in(satchel, kSampleCrate);
  Object* inner_darts = put_in(crate, kSampleDarts, 5);
  Object* key = put_in(crate, kSampleKey);
  Object* spanner = put_in(obj_dude, kSampleSpanner);
  // Something inside an item that is no container: the pid searches see it, the id search not.
  Object* hidden = put_in(spanner, kSampleRedDrops);

  struct Case {
    int32_t pid;
    Object* first;
    int count;
  };
  const Case cases[] = {
      {kSampleDarts, darts, 8}, {kSampleTonic, tonic, 2},     {kSampleKey, key, 1},
      {kSampleCrate, crate, 1}, {kSampleRedDrops, hidden, 1}, {kSamplePistol, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pid);
    EXPECT_EQ(inven_find_pid(obj_dude, c.pid), c.first);
    EXPECT_EQ(inven_count_pid(obj_dude, c.pid), c.count);
    EXPECT_EQ(inven_has_pid_deep(obj_dude, c.pid), c.first != nullptr ? 1 : 0);
  }
  EXPECT_EQ(inven_find_pid(satchel, kSampleDarts), inner_darts) << "depth first from the holder";
  EXPECT_EQ(inven_count_pid(nullptr, kSampleDarts), 0);
  EXPECT_EQ(inven_find_pid(nullptr, kSampleDarts), nullptr);

  EXPECT_EQ(inven_find_id(obj_dude, obj_dude->id), obj_dude) << "the holder itself";
  EXPECT_EQ(inven_find_id(obj_dude, key->id), key);
  EXPECT_EQ(inven_find_id(obj_dude, inner_darts->id), inner_darts);
  EXPECT_EQ(inven_find_id(obj_dude, hidden->id), nullptr) << "only containers are searched";
  EXPECT_EQ(inven_find_id(nullptr, key->id), nullptr);

  const int count = obj_dude->inventory_count;
  ASSERT_EQ(count, 3);
  EXPECT_EQ(inven_item_at(obj_dude, 0), darts);
  EXPECT_EQ(inven_item_at(obj_dude, count - 1), spanner);
  for (int index : {-1, count, 1 << 30}) EXPECT_EQ(inven_item_at(obj_dude, index), nullptr);
  EXPECT_EQ(inven_item_at(nullptr, 0), nullptr);
}

// A stack count past the int range is capped, not wrapped.
TEST_F(InvenTest, CountsOfHugeStacksAreCapped) {
  Object* satchel = put_in(obj_dude, kSampleSatchel);
  put_in(obj_dude, kSampleRedDrops, INT32_MAX);
  put_in(satchel, kSampleRedDrops, INT32_MAX);
  EXPECT_EQ(inven_count_pid(obj_dude, kSampleRedDrops), INT32_MAX);
}

// The hand lookups answer the first item with the flag; an item held in both hands is the
// item of each; a critter with nothing held answers none.
TEST_F(InvenTest, HandAndArmourLookupsReadTheFlags) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  EXPECT_EQ(inven_item_in_right_hand(bot), nullptr);
  EXPECT_EQ(inven_item_in_left_hand(bot), nullptr);
  EXPECT_EQ(inven_worn_armor(bot), nullptr);
  put_in(bot, kSampleTonic);
  Object* pole = put_in(bot, kSampleLongPole);
  Object* coat = put_in(bot, kSampleCoat);
  pole->flags |= kObjectInLeftHand | kObjectInRightHand;
  coat->flags |= kObjectWorn;
  EXPECT_EQ(inven_item_in_right_hand(bot), pole);
  EXPECT_EQ(inven_item_in_left_hand(bot), pole);
  EXPECT_EQ(inven_worn_armor(bot), coat);
  EXPECT_EQ(inven_item_in_right_hand(nullptr), nullptr);
}

// Wielding at once: which flag the item takes, what the other items keep, and the art the
// critter shows afterwards (only the active hand, the right one for a critter other than the
// player, shows its weapon).
TEST_F(InvenTest, WieldingSetsTheFlagsAndTheArtOfTheActiveHand) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* spanner = put_in(bot, kSampleSpanner);
  Object* pistol = put_in(bot, kSamplePistol);
  const int spanner_code = item_weapon_art_code(spanner);
  const int pistol_code = item_weapon_art_code(pistol);
  ASSERT_NE(spanner_code, pistol_code);
  struct Step {
    const char* what;
    Object* item;  // null: unwield the hand
    int hand;
    int32_t spanner_flags;
    int32_t pistol_flags;
    int shown_code;
  };
  const Step steps[] = {
      {"spanner left", spanner, kHandIndexLeft, kObjectInLeftHand, 0, 0},
      {"pistol right", pistol, kHandIndexRight, kObjectInLeftHand, kObjectInRightHand, pistol_code},
      {"spanner right", spanner, kHandIndexRight, kObjectInLeftHand | kObjectInRightHand, 0,
       spanner_code},
      {"right empty", nullptr, kHandIndexRight, 0, 0, 0},
      {"pistol left", pistol, kHandIndexLeft, 0, kObjectInLeftHand, 0},
      {"left empty", nullptr, kHandIndexLeft, 0, 0, 0},
  };
  constexpr int32_t kSlots = kObjectInLeftHand | kObjectInRightHand | kObjectWorn;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.item != nullptr) {
      ASSERT_EQ(inven_wield(bot, s.item, s.hand, 0), 0);
    } else {
      ASSERT_EQ(inven_unwield(bot, s.hand, 0), 0);
    }
    EXPECT_EQ(spanner->flags & kSlots, s.spanner_flags);
    EXPECT_EQ(pistol->flags & kSlots, s.pistol_flags);
    EXPECT_EQ(art_fid_weapon(bot->fid), s.shown_code);
  }
}

// Armour worn by a critter other than the player takes the worn flag from the old armour and
// brings its bonuses; the art index follows the gender.
TEST_F(InvenTest, WieldingArmourMovesTheWornFlagAndTheBonuses) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* coat = put_in(bot, kSampleCoat);
  Object* mesh = put_in(bot, kSampleMeshSuit);
  const int ac = stat_get_bonus(bot, kStatArmorClass);
  ASSERT_EQ(inven_wield(bot, coat, kHandIndexRight, 0), 0);
  EXPECT_EQ(inven_worn_armor(bot), coat);
  EXPECT_EQ(stat_get_bonus(bot, kStatArmorClass), ac + item_armour_ac(coat));
  ASSERT_EQ(inven_wield(bot, mesh, kHandIndexRight, 0), 0);
  EXPECT_EQ(inven_worn_armor(bot), mesh);
  EXPECT_EQ(coat->flags & kObjectWorn, 0);
  EXPECT_EQ(stat_get_bonus(bot, kStatArmorClass), ac + item_armour_ac(mesh));
  EXPECT_EQ(inven_item_in_right_hand(bot), nullptr) << "armour goes into no hand";
  inven_apply_armor_change(bot, mesh, nullptr);
  EXPECT_EQ(stat_get_bonus(bot, kStatArmorClass), ac);
}

// The light item lends its light while held: the larger radius and intensity of holder and
// item; another item in that hand gives the holder its own light back (the player's lamp of 4
// at full light, a critter its prototype's).
TEST_F(InvenTest, TheLightItemLightsItsHolderWhileHeld) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  obj_set_light(bot, 2, 0x8000, nullptr);
  obj_set_light(obj_dude, 4, 0x10000, nullptr);
  struct Case {
    Object* holder;
    int own_radius;
    int own_intensity;
  };
  Proto* bot_proto = nullptr;
  ASSERT_EQ(proto_ptr(bot->pid, &bot_proto), 0);
  const Case cases[] = {
      {obj_dude, 4, 0x10000},
      {bot, bot_proto->critter.light_radius, bot_proto->critter.light_intensity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder == obj_dude ? "player" : "critter");
    Object* flare = put_in(c.holder, kPidLightGiver);
    obj_set_light(flare, 8, 0xC000, nullptr);
    Object* spanner = put_in(c.holder, kSampleSpanner);
    const int before_intensity = c.holder->light_intensity;
    ASSERT_EQ(inven_wield(c.holder, flare, kHandIndexLeft, 0), 0);
    EXPECT_EQ(c.holder->light_radius, 8);
    EXPECT_EQ(c.holder->light_intensity, std::max(before_intensity, 0xC000));
    ASSERT_EQ(inven_wield(c.holder, spanner, kHandIndexLeft, 0), 0);
    EXPECT_EQ(c.holder->light_radius, c.own_radius);
    EXPECT_EQ(c.holder->light_intensity, c.own_intensity);
  }
}

// The bonuses of an armour change: each stat moves by the difference of the two armours, a
// missing armour counting nothing; a party member (the player) also trades the armours' perks.
TEST_F(InvenTest, ArmourChangesMoveEveryBonusByTheDifference) {
  Object* coat = put_in(obj_dude, kSampleCoat);
  Object* mesh = put_in(obj_dude, kSampleMeshSuit);
  struct Case {
    const char* what;
    Object* old_armor;
    Object* new_armor;
  };
  const Case cases[] = {
      {"on", nullptr, coat},  {"exchanged", coat, mesh},  {"back", mesh, coat},
      {"off", coat, nullptr}, {"none", nullptr, nullptr}, {"same", mesh, mesh},
  };
  std::vector<int> stats = {kStatArmorClass};
  for (int t = 0; t < 7; ++t) {
    stats.push_back(kStatDamageThreshold + t);
    stats.push_back(kStatDamageResistance + t);
  }
  auto value_of = [](Object* armor, int stat) {
    if (armor == nullptr) return 0;
    if (stat == kStatArmorClass) return item_armour_ac(armor);
    if (stat >= kStatDamageResistance) return item_armour_dr(armor, stat - kStatDamageResistance);
    return item_armour_dt(armor, stat - kStatDamageThreshold);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> before;
    for (int stat : stats) before.push_back(stat_get_bonus(obj_dude, stat));
    inven_apply_armor_change(obj_dude, c.old_armor, c.new_armor);
    for (size_t i = 0; i < stats.size(); ++i) {
      const int delta = c.old_armor == c.new_armor
                            ? 0
                            : value_of(c.new_armor, stats[i]) - value_of(c.old_armor, stats[i]);
      EXPECT_EQ(stat_get_bonus(obj_dude, stats[i]) - before[i], delta) << "stat " << stats[i];
    }
  }
  EXPECT_NE(item_armour_dr(mesh, 6), item_armour_dr(coat, 6)) << "the sample armours differ";

  // A perk granting strength and radiation resistance, on the coat.
  constexpr int kStrengthPerk = 62;
  item_proto_of(kSampleCoat).data.armor.perk = kStrengthPerk;
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  for (Object* wearer : {obj_dude, bot}) {
    const bool member = wearer == obj_dude;
    SCOPED_TRACE(member ? "party member" : "not in the party");
    const int strength = stat_get_bonus(wearer, kStatStrength);
    inven_apply_armor_change(wearer, nullptr, coat);
    EXPECT_EQ(stat_get_bonus(wearer, kStatStrength) - strength, member ? 3 : 0);
    inven_apply_armor_change(wearer, coat, nullptr);
    EXPECT_EQ(stat_get_bonus(wearer, kStatStrength), strength);
  }
}

// A bonus near the int range stays in it.
TEST_F(InvenTest, ArmourBonusesStayInTheIntRange) {
  Object* mesh = put_in(obj_dude, kSampleMeshSuit);
  stat_set_bonus(obj_dude, kStatArmorClass, INT32_MAX - 1);
  inven_apply_armor_change(obj_dude, nullptr, mesh);
  EXPECT_EQ(stat_get_bonus(obj_dude, kStatArmorClass), INT32_MAX);
  stat_set_bonus(obj_dude, kStatArmorClass, 0);
}

// The owner's picture art: the prototype's critter art, the worn armour's art by gender, the
// weapon code of the active hand's weapon; a non-critter owner shows its own art.
TEST_F(InvenTest, TheOwnersPictureFollowsArmourGenderAndWeapon) {
  Object* coat = put_in(obj_dude, kSampleCoat);
  Object* spanner = put_in(obj_dude, kSampleSpanner);
  inven_set_owner_to_player();
  Proto* player = nullptr;
  ASSERT_EQ(proto_ptr(kDudePid, &player), 0);
  const int base = art_fid_index(player->any.fid);
  const int male = art_fid_index(item_armour_male_fid(coat));
  const int female = art_fid_index(item_armour_female_fid(coat));
  ASSERT_NE(male, female);
  EXPECT_EQ(inven_update_owner_fid(), art_id(kArtCritters, base, 0, 0, 0));
  coat->flags |= kObjectWorn;
  const int gender = stat_get_base(obj_dude, kStatGender);
  stat_set_base(obj_dude, kStatGender, 0);
  EXPECT_EQ(inven_update_owner_fid(), art_id(kArtCritters, male, 0, 0, 0));
  stat_set_base(obj_dude, kStatGender, 1);
  EXPECT_EQ(inven_update_owner_fid(), art_id(kArtCritters, female, 0, 0, 0));
  spanner->flags |= kObjectInRightHand | kObjectInLeftHand;
  EXPECT_EQ(inven_update_owner_fid(),
            art_id(kArtCritters, female, 0, item_weapon_art_code(spanner), 0));
  stat_set_base(obj_dude, kStatGender, gender);

  Object* crate = make(kSampleCrate);
  inven_set_owner(crate, crate->pid);
  EXPECT_EQ(inven_update_owner_fid(), crate->fid);
  inven_set_owner_to_player();
}

}  // namespace
