// The AI's equipment sense on small built maps: the inventory walk and wielding it relies on,
// weapon scores and ranks, the random choice, crippled arms, secondary attacks at range,
// ammunition, the item search radius, armour ties and the friendly-fire radius.
#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "rules/ai_fixture.h"
#include "ui/inven.h"
#include "world/map.h"

namespace rulestest {
namespace {

using namespace sample;

// The inventory walk by type: each call goes on after the last item found.
TEST_F(AiTest, FindTypeWalksOnFromThePosition) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* drug = carry(bot, kSampleRedDrops);
  Object* first = carry(bot, kSampleSpanner);
  carry(bot, kSampleDarts);
  Object* second = carry(bot, kSamplePistol);
  int position = -1;
  EXPECT_EQ(inven_find_type(bot, kItemTypeWeapon, &position), first);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(inven_find_type(bot, kItemTypeWeapon, &position), second);
  EXPECT_EQ(inven_find_type(bot, kItemTypeWeapon, &position), nullptr);
  EXPECT_EQ(inven_find_type(bot, kItemTypeWeapon, &position), nullptr) << "stays at the end";
  position = -1;
  EXPECT_EQ(inven_find_type(bot, -1, &position), drug) << "-1 matches every item";
  EXPECT_EQ(inven_find_type(bot, kItemTypeDrug, nullptr), drug) << "no position starts anew";
  EXPECT_EQ(inven_find_type(nullptr, -1, nullptr), nullptr);
}

// Wielding at once takes the hand from the item held there and shows the weapon; an item the
// critter has no art for is refused and nothing changes; putting away shows the fists.
TEST_F(AiTest, WieldingAtOnceShowsTheWeaponOrRefusesItWholly) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* spanner = carry(bot, kSampleSpanner);
  Object* pistol = carry(bot, kSamplePistol);
  // Thrown with a weapon code whose throwing art the critter lacks.
  item_proto_of(kSampleBlastCharge).data.weapon.animation_code = 1;
  Object* charge = carry(bot, kSampleBlastCharge);
  ASSERT_EQ(inven_wield(bot, spanner, 1, 0), 0);
  EXPECT_EQ(inven_item_in_right_hand(bot), spanner);
  EXPECT_EQ(art_fid_weapon(bot->fid), item_weapon_art_code(spanner));
  ASSERT_EQ(inven_wield(bot, pistol, 1, 0), 0);
  EXPECT_EQ(inven_item_in_right_hand(bot), pistol);
  EXPECT_EQ(spanner->flags & (kObjectInRightHand | kObjectInLeftHand), 0);
  EXPECT_EQ(art_fid_weapon(bot->fid), item_weapon_art_code(pistol));

  debug_.clear();
  EXPECT_EQ(inven_wield(bot, charge, 1, 0), -1);
  EXPECT_NE(debug_.text().find("inven_wield failed!"), std::string::npos);
  EXPECT_EQ(inven_item_in_right_hand(bot), pistol);
  EXPECT_EQ(charge->flags & kObjectInRightHand, 0);

  Object* lying = make(kSampleSpanner);
  EXPECT_EQ(inven_wield(bot, lying, 1, 0), -1) << "only what the critter carries";

  ASSERT_EQ(inven_unwield(bot, 1, 0), 0);
  EXPECT_EQ(inven_item_in_right_hand(bot), nullptr);
  EXPECT_EQ(art_fid_weapon(bot->fid), 0);
}

// Wielding animated: the hand is taken at once, the art follows when the sequence has played.
TEST_F(AiTest, WieldingAnimatedChangesTheArtThroughASequence) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* spanner = carry(bot, kSampleSpanner);
  map_enable_world_processing();
  ASSERT_EQ(inven_wield_animated(bot, spanner, 1), 0);
  EXPECT_EQ(inven_item_in_right_hand(bot), spanner);
  EXPECT_EQ(anim_object_busy(bot), -1) << "a sequence plays";
  EXPECT_EQ(art_fid_weapon(bot->fid), 0) << "the weapon is not out yet";
  play_out();
  EXPECT_EQ(art_fid_weapon(bot->fid), item_weapon_art_code(spanner));
  ASSERT_EQ(inven_unwield_animated(bot, 1), 0);
  play_out();
  EXPECT_EQ(art_fid_weapon(bot->fid), 0);
  map_disable_world_processing();
}

// Equal ranks: a score margin above 5 decides, else the value; different ranks: the rank, but
// an unset preference lets a much better score win.
TEST_F(AiTest, BetterWeaponByScoreValueAndRank) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* target = foe(kFieldBotPid, from_player(0, 4));
  target->data.critter.combat.team = 2;
  struct Case {
    const char* what;
    int best_weapon;
    int32_t pid_a, max_a, cost_a;
    int32_t pid_b, max_b, cost_b;
    bool b_wins;
  } cases[] = {
      {"scores 10 and 14: the one worth more", 0, kSampleSpanner, 20, 10, kSampleLongPole, 28, 50,
       true},
      {"scores 10 and 14, the first worth more", 0, kSampleSpanner, 20, 90, kSampleLongPole, 28, 50,
       false},
      {"scores 10 and 16: the higher score", 0, kSampleSpanner, 20, 90, kSampleLongPole, 32, 50,
       true},
      {"gun before melee by rank", 0, kSampleSpanner, 40, 10, kSamplePistol, 2, 10, true},
      {"melee before the gun for melee_over_ranged", 2, kSampleSpanner, 2, 10, kSamplePistol, 40,
       10, false},
      {"unset: a much better melee score beats the gun", -1, kSampleSpanner, 40, 10, kSamplePistol,
       2, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packet().best_weapon = c.best_weapon;
    for (auto [pid, max, cost] :
         {std::tuple{c.pid_a, c.max_a, c.cost_a}, std::tuple{c.pid_b, c.max_b, c.cost_b}}) {
      ProtoItem& p = item_proto_of(pid);
      p.data.weapon.min_damage = 0;
      p.data.weapon.max_damage = max;
      p.cost = cost;
    }
    Object* a = make(c.pid_a);
    Object* b = make(c.pid_b);
    if (item_ammo_capacity(b) > 0) item_set_ammo_count(b, 1);
    EXPECT_EQ(ai_better_weapon(bot, a, b, target), c.b_wins ? b : a);
  }
}

// The flare (a thrown weapon here) loses to any weapon of another rank, even a worse-ranked
// one; fists out of reach have no rank; a packet that wants melee gives the fists none either.
TEST_F(AiTest, FlaresAndFistsOutOfReachLose) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* near = foe(kFieldBotPid, from_player(0, 4));
  Object* far = foe(kFieldBotPid, from_player(0, 9));
  ProtoItem& flare_proto = item_proto_of(kSampleSignalStick);
  const ProtoItem& thrown = item_proto_of(kSampleBlastCharge);
  flare_proto.type = kItemTypeWeapon;
  flare_proto.data = thrown.data;
  flare_proto.extended_flags = thrown.extended_flags;
  Object* flare = make(kSampleSignalStick);
  ASSERT_EQ(item_attack_class(flare, kHitModeRightPrimary), kAttackClassThrown);
  Object* spanner = make(kSampleSpanner);
  EXPECT_EQ(ai_better_weapon(bot, flare, spanner, near), spanner);
  EXPECT_EQ(ai_better_weapon(bot, spanner, flare, near), spanner);
  EXPECT_EQ(ai_better_weapon(bot, nullptr, spanner, far), spanner);
  EXPECT_EQ(ai_better_weapon(bot, nullptr, nullptr, far), nullptr) << "neither side ranks";
  packet().best_weapon = 1;  // melee
  EXPECT_EQ(ai_better_weapon(bot, nullptr, spanner, near), spanner);
}

// "random" draws 1..100: above 50 the second weapon.
TEST_F(AiTest, RandomPreferenceDrawsOnce) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* a = make(kSampleSpanner);
  Object* b = make(kSampleLongPole);
  packet().best_weapon = 7;
  for (auto [lo, hi, wanted] : {std::tuple{51, 100, b}, std::tuple{1, 50, a}}) {
    seed_for({{1, 100, lo, hi}});
    EXPECT_EQ(ai_better_weapon(bot, a, b, nullptr), wanted);
    EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{1, 100}}));
  }
}

// One crippled arm rules out two-handed weapons, two arms every weapon; a skill below
// min_to_hit or a class the packet does not want rules a weapon out too.
TEST_F(AiTest, ArmsSkillAndPreferenceDecideWhetherAWeaponIsUsable) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* spanner = make(kSampleSpanner);
  Object* pole = make(kSampleLongPole);  // two-handed
  struct Case {
    int32_t arms;
    Object* weapon;
    int usable;
  } cases[] = {
      {0, spanner, 1},
      {0, pole, 1},
      {kCombatResultCrippledLeftArm, pole, 0},
      {kCombatResultCrippledRightArm, pole, 0},
      {kCombatResultCrippledRightArm, spanner, 1},
      {kCombatResultCrippledLeftArm | kCombatResultCrippledRightArm, spanner, 0},
  };
  for (const Case& c : cases) {
    bot->data.critter.combat.results = c.arms;
    EXPECT_EQ(ai_can_use_weapon(bot, c.weapon, kHitModeRightPrimary), c.usable)
        << c.arms << " " << item_name(c.weapon);
  }
  bot->data.critter.combat.results = 0;
  packet().min_to_hit = skill_level(bot, item_attack_skill(spanner, kHitModeRightPrimary)) + 1;
  EXPECT_EQ(ai_can_use_weapon(bot, spanner, kHitModeRightPrimary), 0);
  packet().min_to_hit = 0;
  packet().best_weapon = 4;  // ranged
  EXPECT_EQ(ai_can_use_weapon(bot, spanner, kHitModeRightPrimary), 0);
  EXPECT_EQ(ai_can_use_weapon(bot, nullptr, kHitModeRightPrimary), 0);
}

// The secondary attack: with area_attack_mode unset a clever critter never uses it 10 or more
// hexes away (and draws nothing), nearer it rolls 1..secondary_freq; a frequency of 0 always
// rolls 1; "always" needs no roll.
TEST_F(AiTest, SecondaryAttacksByCautionAndRange) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* pole = carry(bot, kSampleLongPole);  // thrust, then swing
  stat_set_base(bot, kStatIntelligence, 8);
  struct Case {
    const char* what;
    int area_mode;
    int freq;
    int hexes;
    int roll;  // wanted 1..freq draw, 0 none
    int mode;
  } cases[] = {
      {"unset, 10 hexes: never", -1, 3, 10, 0, kHitModeRightPrimary},
      {"unset, 9 hexes: the roll 1", -1, 3, 9, 1, kHitModeRightSecondary},
      {"unset, 9 hexes: the roll 2", -1, 3, 9, 2, kHitModeRightPrimary},
      {"sometimes, frequency 0", 1, 0, 20, 1, kHitModeRightSecondary},
      {"always", 0, 3, 20, 0, kHitModeRightSecondary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packet().area_attack_mode = c.area_mode;
    packet().secondary_freq = c.freq;
    Object* target = foe(kFieldBotPid, tile_in_direction(bot->tile, 0, c.hexes));
    target->data.critter.combat.team = 2;
    if (c.roll != 0) {
      seed_for({{1, c.freq, c.roll, c.roll}});
    } else {
      seed_for({});
    }
    EXPECT_EQ(ai_pick_hit_mode(bot, pole, target), c.mode);
    EXPECT_EQ(draws.size(), c.roll != 0 ? 1u : 0u);
    obj_destroy(target, nullptr);
  }
  EXPECT_EQ(ai_pick_hit_mode(bot, nullptr, nullptr), kHitModePunch);
  EXPECT_EQ(ai_pick_hit_mode(bot, make(kSampleRedDrops), nullptr), kHitModePunch);
}

// Ammunition: the first box that fits; a weapon of light needs bright light.
TEST_F(AiTest, AmmunitionFromTheInventoryOrLight) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* pistol = wield(bot, kSamplePistol);
  carry(bot, kSampleSlugs);
  Object* darts = carry(bot, kSampleDarts);
  Object* found = nullptr;
  EXPECT_EQ(ai_find_ammo(bot, pistol, &found), 1);
  EXPECT_EQ(found, darts);
  EXPECT_EQ(inven_item_in_right_hand(bot), pistol) << "a gun that reaches 3 hexes stays out";

  Object* sun = make(kSampleSunRifle);
  for (auto [light, result] : {std::pair{0xF333, 0}, std::pair{0xF334, 1}}) {
    light_set_ambient(light, 0);
    EXPECT_EQ(ai_find_ammo(bot, sun, &found), result) << light;
    EXPECT_EQ(found, nullptr);
  }
}

// Reloading the wielded weapon: a used-up box goes.
TEST_F(AiTest, ReloadingEmptiesAndDestroysTheBox) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* pistol = wield(bot, kSamplePistol);
  item_set_ammo_count(pistol, item_ammo_capacity(pistol) - 2);
  Object* darts = carry(bot, kSampleDarts);
  item_set_ammo_count(darts, 2);
  const int id = darts->id;
  ai_reload_wielded_weapon(bot, 0);
  EXPECT_EQ(item_ammo_count(pistol), item_ammo_capacity(pistol));
  EXPECT_EQ(inven_find_id(bot, id), nullptr) << "the empty box is gone";
  ai_reload_wielded_weapon(bot, 1);  // full: nothing happens
  EXPECT_EQ(item_ammo_count(pistol), item_ammo_capacity(pistol));
}

// The best weapon of an inventory: guns without rounds anywhere and weapons the AP do not pay
// for (with the check) are passed over; the one in the hand is not counted.
TEST_F(AiTest, BestInventoryWeaponPassesOverWhatCannotFire) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* target = foe(kFieldBotPid, from_player(0, 5));
  target->data.critter.combat.team = 2;
  item_proto_of(kSamplePistol).data.weapon.action_point_cost1 = 6;
  Object* spanner = carry(bot, kSampleSpanner);
  Object* pistol = carry(bot, kSamplePistol);
  item_set_ammo_count(pistol, 0);
  EXPECT_EQ(ai_best_inventory_weapon(bot, 0, target), spanner) << "an empty gun without darts";
  carry(bot, kSampleDarts);
  EXPECT_EQ(ai_best_inventory_weapon(bot, 0, target), pistol);
  bot->data.critter.combat.ap = 5;
  EXPECT_EQ(ai_best_inventory_weapon(bot, 1, target), spanner);
  pistol->flags |= kObjectInRightHand;
  EXPECT_EQ(ai_best_inventory_weapon(bot, 0, target), spanner);
}

// Items on the ground count only within PE + 5 hexes, even when nothing nearer qualifies.
TEST_F(AiTest, NearbyItemsWithinPerceptionPlusFive) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  const int reach = stat_get_value(bot, kStatPerception) + 5;
  Object* beyond = put(kSampleRedDrops, tile_in_direction(bot->tile, 1, reach + 1));
  EXPECT_EQ(ai_find_nearby_item(bot, kItemTypeDrug), nullptr);
  Object* within = put(kSampleRedDrops, tile_in_direction(bot->tile, 1, reach));
  Object* spanner = put(kSampleSpanner, tile_in_direction(bot->tile, 1, 1));
  EXPECT_EQ(ai_find_nearby_item(bot, kItemTypeDrug), within) << "past the nearer spanner";
  EXPECT_EQ(ai_find_nearby_item(bot, kItemTypeWeapon), spanner);
  EXPECT_EQ(ai_find_nearby_item(bot, kItemTypeAmmo), nullptr);
  (void)beyond;
  put(kSampleQuickstep, tile_in_direction(bot->tile, 2, 1));
  EXPECT_EQ(ai_find_nearby_item(bot, kItemTypeDrug), within) << "a drug it does not want";
  packet().chem_primary_desire[1] = kSampleQuickstep;
  EXPECT_NE(ai_find_nearby_item(bot, kItemTypeDrug), within) << "one it likes, nearer";
}

// The search against one through every item of the elevation sorted by distance, round
// critters in the open and beside each side of the grid, with ties, hidden items, items on
// another elevation and a critter of more than one hex.
TEST_F(AiTest, NearbyItemSearchMatchesASortOfEveryItem) {
  auto reference = [](Object* bot, int type) -> Object* {
    Object** list = nullptr;
    const int count = obj_create_list(-1, bot->elevation, kArtItems, &list);
    std::vector<Object*> items(list, list + std::max(count, 0));
    if (count > 0) obj_delete_list(list);
    std::stable_sort(items.begin(), items.end(),
                     [bot](Object* x, Object* y) { return obj_dist(bot, x) < obj_dist(bot, y); });
    const int reach = stat_get_value(bot, kStatPerception) + 5;
    for (Object* item : items) {
      if (obj_dist(bot, item) > reach) break;
      if (item_get_type(item) != type) continue;
      if (type == kItemTypeWeapon ? ai_can_use_weapon(bot, item, kHitModeRightPrimary) != 0
                                  : ai_wants_drug(bot, item) != 0) {
        return item;
      }
    }
    return nullptr;
  };
  std::mt19937 rng(11);
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  const int places[][2] = {{100, 100}, {100, 2}, {100, 197}, {1, 60}, {198, 120}, {60, 15}};
  for (const auto& place : places) {
    const int home = place[0] * kHexGridWidth + place[1];
    for (int i = 0; i < 40; ++i) {
      const int row = std::clamp(place[0] + int(rng() % 29) - 14, 0, kHexGridHeight - 1);
      const int column = std::clamp(place[1] + int(rng() % 29) - 14, 0, kHexGridWidth - 1);
      Object* item = put(rng() % 2 ? kSampleSpanner : kSampleRedDrops, row * kHexGridWidth + column,
                         rng() % 6 == 0 ? 1 : 0);
      if (rng() % 7 == 0) obj_hide(item, nullptr);
    }
    ASSERT_EQ(obj_move_to_tile(bot, home, 0, nullptr), 0);
    for (bool large : {false, true}) {
      if (large) bot->flags |= kObjectMultiHex;
      for (int type : {kItemTypeWeapon, kItemTypeDrug}) {
        EXPECT_EQ(ai_find_nearby_item(bot, type), reference(bot, type))
            << "at " << home << " type " << type << (large ? " large" : "");
      }
      bot->flags &= ~kObjectMultiHex;
    }
  }
  // Two objects of more than one hex count two hexes nearer: the farthest item reach allows.
  ASSERT_EQ(obj_move_to_tile(bot, 150 * kHexGridWidth + 100, 0, nullptr), 0);
  const int reach = stat_get_value(bot, kStatPerception) + 5;
  Object* far = put(kSampleSpanner, tile_in_direction(bot->tile, 0, reach + 2));
  far->flags |= kObjectMultiHex;
  bot->flags |= kObjectMultiHex;
  EXPECT_EQ(reference(bot, kItemTypeWeapon), far);
  EXPECT_EQ(ai_find_nearby_item(bot, kItemTypeWeapon), far);
}

// Fetching: the critter goes and picks the item up (outside combat nothing waits for its
// sequence, so the item is its own once that has played), also when the item joins a stack of
// the same drug, whose entry then takes the fetched object.
TEST_F(AiTest, FetchingPicksTheItemUp) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  bot->data.critter.combat.ap = 10;
  Object* spanner = put(kSampleSpanner, tile_in_direction(bot->tile, 1, 1));
  ai_fetch_item(bot, spanner);
  play_out();
  EXPECT_EQ(spanner->owner, bot);

  carry(bot, kSampleRedDrops);
  Object* lying = put(kSampleRedDrops, tile_in_direction(bot->tile, 2, 1));
  ai_fetch_item(bot, lying);
  play_out();
  EXPECT_EQ(lying->owner, bot);
  EXPECT_EQ(item_count(bot, lying), 2) << "one stack of two";
}

// Armour for party members: one that only equals the worn one's score is not worth a change.
TEST_F(AiTest, ArmourTiesKeepTheWornOne) {
  Object* worn = carry(obj_dude, kSampleMeshSuit);
  worn->flags |= kObjectWorn;
  Object* same = carry(obj_dude, 348);
  EXPECT_EQ(ai_best_inventory_armour(obj_dude), nullptr);
  item_proto_of(349).data.armor.armor_class += 1;
  Object* better = carry(obj_dude, 349);
  EXPECT_EQ(ai_best_inventory_armour(obj_dude), better);
  (void)same;
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  carry(bot, 349);
  EXPECT_EQ(ai_best_inventory_armour(bot), nullptr) << "not a party member";
}

// The blast radius shrinks by 5 - IN: with IN 3 a radius of 3 is 1; standing inside it with an
// out asked for gives the hexes to back off and 0, without one 1.
TEST_F(AiTest, FriendlyFireRadiusShrinksWithLowIntelligence) {
  Object* bot = foe(kFieldBotPid, from_player(0, 3));
  Object* tube = wield(bot, kSampleRocketTube);
  ASSERT_EQ(item_weapon_area_radius(tube, kHitModeRightPrimary), 3);
  struct Case {
    int intelligence;
    int hexes;
    int result_with_out;
    int out;
    int result_without;
  } cases[] = {
      {3, 1, 0, 1, 1}, {3, 2, 0, 0, 0}, {5, 2, 0, 2, 1},
      {5, 3, 0, 1, 1}, {5, 4, 0, 0, 0}, {1, 1, 0, 0, 0},  // the radius cannot shrink below 0
  };
  for (const Case& c : cases) {
    stat_set_base(bot, kStatIntelligence, c.intelligence);
    Object* target = foe(kFieldBotPid, tile_in_direction(bot->tile, 0, c.hexes));
    target->data.critter.combat.team = 2;
    int out = -1;
    EXPECT_EQ(combat_check_friendly_fire(bot, tube, kHitModeRightPrimary, target, &out),
              c.result_with_out)
        << c.intelligence << " " << c.hexes;
    EXPECT_EQ(out, c.out) << c.intelligence << " " << c.hexes;
    EXPECT_EQ(combat_check_friendly_fire(bot, tube, kHitModeRightPrimary, target, nullptr),
              c.result_without)
        << c.intelligence << " " << c.hexes;
    obj_destroy(target, nullptr);
  }
}

// A named friend closer to the target than the radius is in the way.
TEST_F(AiTest, ANamedFriendInTheBlastIsInTheWay) {
  Object* bot = foe(kFieldBotPid, from_player(0, 1));
  Object* tube = wield(bot, kSampleRocketTube);
  stat_set_base(bot, kStatIntelligence, 8);
  Object* target = foe(kFieldBotPid, from_player(0, 8));
  target->data.critter.combat.team = 2;
  Object* mate = foe(kFieldBotPid, tile_in_direction(target->tile, 1, 2));
  debug_.clear();
  EXPECT_EQ(combat_check_friend_in_fire(bot, target, mate, tube), 1);
  EXPECT_NE(debug_.text().find("Friendly was in the way!"), std::string::npos);
  ASSERT_EQ(obj_move_to_tile(mate, tile_in_direction(target->tile, 1, 3), 0, nullptr), 0);
  EXPECT_EQ(combat_check_friend_in_fire(bot, target, mate, tube), 0);
}

// The careless critter never minds its friends, not even standing in its own blast; the critter
// of prototype 0x1000098 takes up weapons even on four legs, other beasts do not.
TEST_F(AiTest, TwoKindsOfCritterAreSingledOut) {
  Object* brute = foe(kSampleCarelessBrute, from_player(0, 3));
  Object* tube = wield(brute, kSampleRocketTube);
  stat_set_base(brute, kStatIntelligence, 8);
  Object* target = foe(kFieldBotPid, tile_in_direction(brute->tile, 0, 1));
  target->data.critter.combat.team = 2;
  int out = -1;
  EXPECT_EQ(combat_check_friendly_fire(brute, tube, kHitModeRightPrimary, target, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(combat_check_friendly_fire(brute, tube, kHitModeRightPrimary, target, nullptr), 0);

  Object* grazer = foe(kSampleShowCritter, from_player(3, 3));
  data_of(grazer).body_type = kBodyTypeQuadruped;
  Object* club = carry(grazer, kSampleSpanner);
  EXPECT_EQ(ai_best_inventory_weapon(grazer, 0, nullptr), club);
  Object* beast = foe(kFieldBotPid, from_player(3, 5));
  carry(beast, kSampleSpanner);
  data_of(beast).body_type = kBodyTypeQuadruped;
  EXPECT_EQ(ai_best_inventory_weapon(beast, 0, nullptr), nullptr);
}

}  // namespace
}  // namespace rulestest
