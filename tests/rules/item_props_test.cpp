// Item properties over the sample's prototypes: the attack tables by hit
// mode, damage rolls, ranges and action points, aimed shots and areas,
// loading and unloading, armour, and the charged devices with their charge
// drain over game time.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/db.h"
#include "files/xfile.h"
#include "game/queue.h"
#include "rules/item.h"
#include "rules/rules_fixture.h"
#include "tools/sample/protos.h"
#include "world/light.h"

namespace rulestest {
namespace {

namespace fs = std::filesystem;
using namespace sample;

// Bits of the critter's combat.results word. The arms test assigns the whole word, so each row
// states the full set of injuries and nothing carries over from the row before.
constexpr int32_t kCrippledLeftArm = 0x10;
constexpr int32_t kCrippledRightArm = 0x20;

// The player and bot_ are both set up because several rules, such as fast shot, the throwing perk
// and the crippled arms, look at the player alone. Tests run the same call on each to tell a
// general rule from a player's rule.
class ItemPropsTest : public RulesTest {
 protected:
  // The base comes first, as the item module and the queue need its world. The player stands at
  // 20100 and the bot at 20104. debug_ is emptied last so that a test's first look at monitor()
  // finds only its own text.
  void SetUp() override {
    RulesTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so without this check the rest
    // would run on a half-built world.
    if (HasFatalFailure()) return;
    ASSERT_EQ(item_init(), 0);
    queue_init();
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
    bot_ = put(kFieldBotPid, 20104);
    debug_.clear();
  }
  // Undoes SetUp in reverse: pending drain events go first, while the items they refer to and the
  // item module are still there, then the module, then the base world.
  void TearDown() override {
    queue_reset();
    item_exit();
    RulesTest::TearDown();
  }

  // Returns a reference into the prototype itself, not a copy, so a write changes what the rules
  // see for each item of that pid, including those already made. It uses EXPECT because an ASSERT
  // cannot stand in a function that returns a value.
  static ProtoItem& proto_of(int32_t pid) {
    Proto* proto = nullptr;
    EXPECT_EQ(proto_ptr(pid, &proto), 0) << pid;
    return proto->item;
  }

  // A new item (off the map lists) in the holder's inventory, with a hand
  // or worn flag.
  Object* carry(Object* holder, int32_t pid, int32_t slot = 0) {
    // make() leaves the object on the map lists; it has to come off them before it goes into an
    // inventory. A slot of 0 sets no bit, so the item is carried but in neither hand.
    Object* item = make(pid);
    obj_disconnect(item, nullptr);
    item->flags |= slot;
    EXPECT_EQ(item_add(holder, item, 1), 0);
    return item;
  }
  Object* wield(Object* holder, int32_t pid) { return carry(holder, pid, kObjectInRightHand); }

  // The clock moves before the queue is processed, so an event due exactly at the new time fires:
  // with a 600 tick interval run_for(599) does nothing and run_for(1) after it drains a charge.
  void run_for(GameTime ticks) {
    game_time_set(game_time_ticks() + ticks);
    queue_process();
  }

  Object* bot_ = nullptr;
};

// Class, skill and animation by the attack-kind nibbles, the gun rule and
// the unarmed modes; kinds 9..15 count as none.
TEST_F(ItemPropsTest, AttackTablesFollowTheNibblesAndTheGunRule) {
  // One row is an item and a mode with the three answers expected. Skill -1 and class 0 stand for
  // no attack.
  struct Case {
    int32_t pid;  // 0: empty hand
    int mode;
    int attack_class;
    int skill;
    int anim;
  };
  // The kick with the spanner shows that the answers are found separately: class and skill are
  // none since a weapon was passed, yet the animation is still the kick's 17. The pistol and the
  // drum gun share class 4 and animation 45 but use skills 0 and 1, so the skill does not follow
  // from those two.
  const Case cases[] = {
      {0, kHitModeRightPrimary, 1, 3, 16},
      {0, kHitModeKick, 1, 3, 17},
      {0, 16, 1, 3, 17},
      {kSampleSpanner, kHitModeRightPrimary, 2, 4, 42},
      {kSampleSpanner, kHitModeRightSecondary, 0, -1, 0},
      {kSampleSpanner, kHitModeKick, 0, -1, 17},
      {kSampleLongPole, kHitModeLeftPrimary, 2, 4, 41},
      {kSampleLongPole, kHitModeLeftSecondary, 2, 4, 42},
      {kSampleBlastCharge, kHitModeRightPrimary, 3, 5, 18},
      {kSamplePistol, kHitModeRightPrimary, 4, 0, 45},
      {kSampleDrumGun, kHitModeRightPrimary, 4, 1, 45},
      {kSampleDrumGun, kHitModeRightSecondary, 4, 1, 46},
      {kSampleFlameTube, kHitModeRightPrimary, 4, 1, 47},
      {kSampleArcLance, kHitModeRightPrimary, 4, 2, 45},
      {kSampleSunRifle, kHitModeRightPrimary, 4, 2, 45},
      {kSampleTwinCaster, kHitModeRightPrimary, 4, 2, 45},
  };
  for (const Case& c : cases) {
    Object* weapon = c.pid != 0 ? make(c.pid) : nullptr;
    EXPECT_EQ(item_attack_class(weapon, c.mode), c.attack_class) << c.pid << " mode " << c.mode;
    EXPECT_EQ(item_attack_skill(weapon, c.mode), c.skill) << c.pid << " mode " << c.mode;
    EXPECT_EQ(item_attack_anim(weapon, c.mode), c.anim) << c.pid << " mode " << c.mode;
  }
  // Kinds past the tables, from a damaged prototype, are none.
  Object* pistol = make(kSamplePistol);
  // Both nibbles of both values lie in 9..15: 0x9F holds 15 and 9, 0xFA holds 10 and 15. Whichever
  // nibble a mode reads, it finds no attack.
  for (int32_t kinds : {0x9F, 0xFA}) {
    proto_of(kSamplePistol).extended_flags = 0xA000 | kinds;
    for (int mode : {kHitModeRightPrimary, kHitModeRightSecondary}) {
      EXPECT_EQ(item_attack_class(pistol, mode), 0) << kinds;
      EXPECT_EQ(item_attack_skill(pistol, mode), -1) << kinds;
      EXPECT_EQ(item_attack_anim(pistol, mode), 0) << kinds;
    }
  }
  // Puts a valid kind back, as the pistol wielded below reads this same prototype and is expected
  // to give animation 45 again.
  proto_of(kSamplePistol).extended_flags = 0xA000 | 6;
  // The hands by mode; the skill level of the hand's attack.
  Object* left = carry(obj_dude, kSampleSpanner, kObjectInLeftHand);
  Object* right = wield(obj_dude, kSamplePistol);
  // Indexed by mode: 0, 1 and 6 take the left item, 2, 3 and 7 the right, and 4 and 5 none.
  // Entries not listed are null by array initialisation, so the later unarmed modes are also
  // expected to use no item.
  const Object* hands[kHitModeCount] = {left, left, right, right, nullptr, nullptr, left, right};
  for (int mode = 0; mode < kHitModeCount; ++mode) {
    EXPECT_EQ(item_in_hand_for_hit_mode(obj_dude, mode), hands[mode]) << mode;
  }
  // Skill 4 is the spanner's from the table above. The punch asks for 3 although both hands are
  // full, because the mode and not the hands decides that it is unarmed.
  EXPECT_EQ(item_attack_skill_level(obj_dude, kHitModeLeftPrimary), skill_level(obj_dude, 4));
  EXPECT_EQ(item_attack_skill_level(obj_dude, kHitModePunch), skill_level(obj_dude, 3));
  EXPECT_EQ(item_attack_anim_for_mode(obj_dude, kHitModeRightPrimary), 45);
}

// One draw per roll: a weapon's range, with melee damage for hand weapons;
// unarmed from 1 + the mode's bonus.
TEST_F(ItemPropsTest, DamageRollsDrawOnceFromTheirRange) {
  // Read from the bot rather than written as a number, so the maxima below follow its stats.
  const int melee = stat_get_value(bot_, kStatMeleeDamage);
  Object* spanner = carry(bot_, kSampleSpanner, kObjectInLeftHand);
  wield(bot_, kSamplePistol);
  struct Case {
    int mode;
    int min;
    int max;
  };
  // Unarmed maxima are melee + 2 plus the mode's bonus. Mode 8 has a bonus of 3, giving 1 + 3 = 4
  // up to melee + 5; mode 13 has 10, giving 11 up to melee + 12. The pistol stays at 3 to 8, as
  // melee damage does not help a gun.
  const Case cases[] = {
      {kHitModeLeftPrimary, 1, 5 + melee},
      {kHitModeRightPrimary, 3, 8},
      {kHitModePunch, 1, melee + 2},
      {kHitModeKick, 1, melee + 2},
      {8, 4, melee + 5},
      {13, 11, melee + 12},
      {19, 13, melee + 14},
  };
  for (const Case& c : cases) {
    // The recorded draws are emptied for each row, so the size check counts this roll alone and
    // entry 0 is sure to belong to it.
    draws.clear();
    const int damage = item_weapon_roll_damage(bot_, c.mode);
    ASSERT_EQ(draws.size(), 1u) << c.mode;
    EXPECT_EQ(draws[0].min, c.min) << c.mode;
    EXPECT_EQ(draws[0].max, c.max) << c.mode;
    EXPECT_EQ(damage, draws[0].value);
  }
  int low = 0;
  int high = 0;
  // The range is the prototype's own, 1 to 5; the melee bonus that raised the rolled maximum to 5
  // + melee belongs to the attacker and is added only in the roll.
  EXPECT_EQ(item_weapon_damage_range(spanner, &low, &high), 0);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 5);
  EXPECT_EQ(item_weapon_damage_range(nullptr, &low, &high), -1);
  // Darts are ammunition, so the call is refused, and the null outputs show that it is refused
  // before either is written.
  EXPECT_EQ(item_weapon_damage_range(make(kSampleDarts), nullptr, nullptr), -1);
  // The weapon's type, else the attacker's own.
  EXPECT_EQ(item_weapon_damage_type(bot_, make(kSampleArcLance)), 4);
  EXPECT_EQ(item_weapon_damage_type(bot_, nullptr), 2);
}

TEST_F(ItemPropsTest, RangesByModeWithTheThrowingCap) {
  // The thrown ranges below hold only for strength 5, so a change in the sample critter stops the
  // test here instead of giving puzzling numbers later.
  ASSERT_EQ(stat_get_value(bot_, kStatStrength), 5);
  wield(bot_, kSampleBlastCharge);
  EXPECT_EQ(item_attack_range(bot_, kHitModeRightPrimary), 15);  // range 20, 3 x 5
  // The punch ignores the charge in the right hand and reaches 1, like the empty left hand.
  EXPECT_EQ(item_attack_range(bot_, kHitModePunch), 1);
  EXPECT_EQ(item_attack_range(bot_, kHitModeLeftPrimary), 1);  // empty hand
  // Long reach is a flag on the critter and adds one tile to an unarmed attack, 1 to 2.
  data_of(bot_).flags |= kCritterFlagLongReach;
  EXPECT_EQ(item_attack_range(bot_, kHitModeKick), 2);
  // The player's strength counts 2 more per rank of the throwing perk.
  ASSERT_EQ(stat_get_value(obj_dude, kStatStrength), 5);
  wield(obj_dude, kSampleBlastCharge);
  EXPECT_EQ(item_attack_range(obj_dude, kHitModeRightPrimary), 15);
  // One rank makes the strength count as 5 + 2 = 7, and 3 x 7 = 21 is then cut to the weapon's own
  // range of 20. The result shows the bonus and the cap in one number.
  ASSERT_EQ(perk_add_force(obj_dude, 35), 0);
  EXPECT_EQ(item_attack_range(obj_dude, kHitModeRightPrimary), 20);
  // Guns: the primary and the secondary range.
  carry(obj_dude, kSampleDrumGun, kObjectInLeftHand);
  // The drum gun reaches 25 in the hands of a player whose throwing limit is 21, so that limit
  // does not touch guns.
  EXPECT_EQ(item_attack_range(obj_dude, kHitModeLeftPrimary), 25);
  EXPECT_EQ(item_attack_range(obj_dude, kHitModeLeftSecondary), 20);
}

TEST_F(ItemPropsTest, ActionPointCosts) {
  struct Case {
    const char* name;
    bool player;
    int32_t pid;  // in the right hand; 0 none
    int mode;
    int aimed;
    int perk;   // given to the player, -1 none
    int trait;  // chosen by the player, -1 none
    int cost;
  };
  // The drum gun costs 5 and 6 by its two modes. Aiming adds 1, so 5 becomes 6, and the rate of
  // fire perk takes 1 off, so 5 - 1 + 1 = 5. Neither changes a reload, which stays at 2. Fast shot
  // takes the pistol from 3 to 2 but leaves the spanner at 3, and the bot with the same trait set
  // on the player still pays 3.
  const Case cases[] = {
      {"fast reload", false, kSampleQuickLoader, kHitModeRightReload, 0, -1, -1, 1},
      {"solar reload", false, kSampleSunRifle, kHitModeRightReload, 1, -1, -1, 0},
      {"plain reload, aimed or not", true, kSampleDrumGun, kHitModeRightReload, 1, 5, -1, 2},
      {"reload of an empty hand", false, 0, kHitModeLeftReload, 0, -1, -1, 2},
      {"aimed primary", false, kSampleDrumGun, kHitModeRightPrimary, 1, -1, -1, 6},
      {"aimed primary, rate of fire", true, kSampleDrumGun, kHitModeRightPrimary, 1, 5, -1, 5},
      {"secondary", false, kSampleDrumGun, kHitModeRightSecondary, 0, -1, -1, 6},
      {"empty hand", false, 0, kHitModeRightPrimary, 0, -1, -1, 3},
      {"punch with a gun held", false, kSampleDrumGun, kHitModePunch, 0, -1, -1, 3},
      {"punch, hand-to-hand perk", true, 0, kHitModePunch, 0, 1, -1, 2},
      {"melee, hand-to-hand perk", true, kSampleSpanner, kHitModeRightPrimary, 0, 1, -1, 2},
      {"gun, hand-to-hand perk", true, kSamplePistol, kHitModeRightPrimary, 0, 1, -1, 3},
      {"special 12", false, 0, 12, 0, -1, -1, 6},
      {"special 19 aimed", false, 0, 19, 1, -1, -1, 10},
      {"fast shot at range", true, kSamplePistol, kHitModeRightPrimary, 0, -1, 7, 2},
      {"fast shot in reach", true, kSampleSpanner, kHitModeRightPrimary, 0, -1, 7, 3},
      {"fast shot for another", false, kSamplePistol, kHitModeRightPrimary, 0, -1, 7, 3},
  };
  for (const Case& c : cases) {
    // Perks and the trait belong to the player and would pile up from row to row. The trait is set
    // on each row, -1 clearing it, even when the bot is the one acting.
    reset_player();
    trait_set(c.trait, -1);
    if (c.perk != -1) {
      ASSERT_EQ(perk_add_force(obj_dude, c.perk), 0) << c.name;
    }
    Object* critter = c.player ? obj_dude : bot_;
    Object* weapon = c.pid != 0 ? wield(critter, c.pid) : nullptr;
    // The two functions agree for weapons and for bare hands; they part only for a held item that
    // is no weapon, checked at the end of this test.
    EXPECT_EQ(item_attack_ap_cost(critter, c.mode, c.aimed), c.cost) << c.name;
    EXPECT_EQ(item_hit_mode_ap_cost(critter, c.mode, c.aimed), c.cost) << c.name;
    if (weapon != nullptr) {
      // The weapon leaves the inventory before it is destroyed, and both happen before the next
      // row, which expects its own item or nothing in the right hand.
      item_remove(critter, weapon, 1);
      obj_destroy(weapon, nullptr);
    }
  }
  // The last row leaves fast shot chosen; it is cleared so that the checks below start without a
  // trait.
  trait_set(-1, -1);
  // At least 1; an item that is not a weapon costs 2.
  proto_of(kSampleSpanner).data.weapon.action_point_cost1 = 0;
  wield(bot_, kSampleSpanner);
  EXPECT_EQ(item_attack_ap_cost(bot_, kHitModeRightPrimary, 0), 1);
  carry(bot_, kSampleTonic, kObjectInLeftHand);
  EXPECT_EQ(item_hit_mode_ap_cost(bot_, kHitModeLeftPrimary, 1), 2);
  // The tonic gives 4, the same as an empty hand's 3 plus 1 for aiming, where the function above
  // gives a flat 2 and ignores the aiming.
  EXPECT_EQ(item_attack_ap_cost(bot_, kHitModeLeftPrimary, 1), 4);
}

TEST_F(ItemPropsTest, AimedShotsAndAreas) {
  struct Case {
    int32_t pid;
    int damage_type;  // set on the prototype, -1 as it is
    int aimed;
    int radius;
    int area_damage;
  };
  // Area damage and radius are separate answers: the pistol with type 3 does area damage with
  // radius 0, and with type 6 it has radius 3. The blast charge has radius 2 for types 3 and 5 but
  // none for 0 and 4, and can be aimed exactly in those two rows.
  const Case cases[] = {
      {kSamplePistol, -1, 1, 0, 0},     {kSamplePistol, 3, 1, 0, 1},
      {kSamplePistol, 6, 0, 3, 1},      {kSamplePistol, 2, 0, 0, 0},
      {kSamplePistol, 5, 0, 0, 1},      {kSampleBlastCharge, -1, 0, 2, 1},
      {kSampleBlastCharge, 3, 0, 2, 1}, {kSampleBlastCharge, 5, 0, 2, 1},
      {kSampleBlastCharge, 0, 1, 0, 0}, {kSampleBlastCharge, 4, 1, 0, 0},
      {kSampleFlameTube, -1, 0, 0, 0},  {kSampleSpanner, -1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    ProtoItem& proto = proto_of(c.pid);
    // The prototype is shared by later rows for the same pid, and a row with -1 relies on finding
    // the sample's own type, so the old value is put back at the end of each pass.
    const int32_t kept = proto.data.weapon.damage_type;
    if (c.damage_type != -1) proto.data.weapon.damage_type = c.damage_type;
    Object* weapon = wield(bot_, c.pid);
    // This call takes the critter and a mode and finds the weapon by the hand, so the weapon has
    // to be wielded; the two area calls take the item itself.
    EXPECT_EQ(item_aimed_shot_allowed(bot_, kHitModeRightPrimary), c.aimed)
        << c.pid << " type " << c.damage_type;
    EXPECT_EQ(item_weapon_area_radius(weapon, kHitModeRightPrimary), c.radius)
        << c.pid << " type " << c.damage_type;
    EXPECT_EQ(item_weapon_area_damage(weapon), c.area_damage) << c.pid << " type " << c.damage_type;
    item_remove(bot_, weapon, 1);
    obj_destroy(weapon, nullptr);
    proto.data.weapon.damage_type = kept;
  }
  // Bursts never aim, nor does the player with fast shot.
  wield(bot_, kSampleDrumGun);
  EXPECT_EQ(item_aimed_shot_allowed(bot_, kHitModeRightPrimary), 1);
  EXPECT_EQ(item_aimed_shot_allowed(bot_, kHitModeRightSecondary), 0);
  EXPECT_EQ(item_aimed_shot_allowed(obj_dude, kHitModePunch), 1);
  // The same punch was allowed just above, so the trait alone makes the difference.
  trait_set(7, -1);
  EXPECT_EQ(item_aimed_shot_allowed(obj_dude, kHitModePunch), 0);
  // Double feeds.
  int rounds = 3;
  // The count is changed in place: the twin repeater turns 3 into 6, and the drum gun then returns
  // success but leaves the 6 alone. A missing weapon or a missing count gives -1.
  EXPECT_EQ(item_weapon_adjust_rounds(make(kSampleTwinRepeater), &rounds), 0);
  EXPECT_EQ(rounds, 6);
  EXPECT_EQ(item_weapon_adjust_rounds(make(kSampleDrumGun), &rounds), 0);
  EXPECT_EQ(rounds, 6);
  EXPECT_EQ(item_weapon_adjust_rounds(nullptr, &rounds), -1);
  EXPECT_EQ(item_weapon_adjust_rounds(make(kSampleTwinCaster), nullptr), -1);
}

TEST_F(ItemPropsTest, WeaponFieldsAndTheArms) {
  Object* gun = make(kSampleDrumGun);
  EXPECT_EQ(item_weapon_art_code(gun), 8);
  EXPECT_EQ(item_weapon_min_strength(gun), 6);
  EXPECT_EQ(item_weapon_burst_rounds(gun), 8);
  EXPECT_EQ(item_weapon_ap_primary(gun), 5);
  EXPECT_EQ(item_weapon_ap_secondary(gun), 6);
  EXPECT_EQ(item_weapon_sound_code(gun), 'G');
  EXPECT_EQ(item_weapon_is_two_handed(gun), 1);
  EXPECT_EQ(item_weapon_perk(make(kSampleQuickLoader)), 65);
  Object* coat = make(kSampleCoat);
  // An item that is not a weapon answers 0 here, while a null item answers -1 in the loop below,
  // so callers can tell the two apart.
  EXPECT_EQ(item_weapon_art_code(coat), 0);
  for (int (*field)(Object*) :
       {item_weapon_min_strength, item_weapon_crit_fail_row, item_weapon_perk,
        item_weapon_burst_rounds, item_weapon_projectile_pid, item_weapon_ap_primary,
        item_weapon_sound_code, item_weapon_ammo_pid, item_weapon_art_code}) {
    EXPECT_EQ(field(nullptr), -1);
  }
  // A yes or no question, so null is simply no, unlike the -1 of the field readers.
  EXPECT_EQ(item_weapon_is_two_handed(nullptr), 0);
  // The player's arms, whoever holds the weapon.
  Object* pistol = wield(bot_, kSamplePistol);
  struct Case {
    int32_t results;
    int one_handed;
    int two_handed;
  };
  // One crippled arm stops only two-handed weapons, whichever arm it is; both stop one-handed ones
  // too. The coat is no weapon and is not blocked even then.
  const Case cases[] = {
      {0, 0, 0},
      {kCrippledLeftArm, 0, 1},
      {kCrippledRightArm, 0, 1},
      {kCrippledLeftArm | kCrippledRightArm, 1, 1},
  };
  for (const Case& c : cases) {
    obj_dude->data.critter.combat.results = c.results;
    EXPECT_EQ(item_weapon_blocked_by_arms(pistol), c.one_handed) << c.results;
    EXPECT_EQ(item_weapon_blocked_by_arms(gun), c.two_handed) << c.results;
    EXPECT_EQ(item_weapon_blocked_by_arms(coat), 0) << c.results;
  }
  // The injuries are swapped: the holder has no usable arm and the player has two, and the pistol
  // is still not blocked.
  bot_->data.critter.combat.results = kCrippledLeftArm | kCrippledRightArm;
  obj_dude->data.critter.combat.results = 0;
  EXPECT_EQ(item_weapon_blocked_by_arms(pistol), 0);
}

TEST_F(ItemPropsTest, LoadingMovesWhatFits) {
  ProtoItem& pistol_proto = proto_of(kSamplePistol);
  // A small magazine keeps the numbers below short: from 4 rounds there is room for 6.
  pistol_proto.data.weapon.max_ammo = 10;
  Object* pistol = make(kSamplePistol);
  Object* darts = make(kSampleDarts);
  item_set_ammo_count(pistol, 4);
  pistol->data.item.second = kSampleDarts;
  item_set_ammo_count(darts, 12);
  // The result is what stays in the box, not what was moved: 12 - (10 - 4) = 6. So 0 means a box
  // used up and -1 means that nothing could be loaded.
  EXPECT_EQ(item_weapon_load(pistol, darts), 6);
  EXPECT_EQ(item_ammo_count(pistol), 10);
  EXPECT_EQ(item_ammo_count(darts), 6);
  // Full: nothing moves.
  EXPECT_EQ(item_weapon_load(pistol, darts), 6);
  EXPECT_EQ(item_ammo_count(darts), 6);
  // Another pid of the caliber loads only into an empty weapon; another
  // caliber never.
  proto_of(kSampleSlugs).data.ammo.caliber = 1;
  Object* slugs = make(kSampleSlugs);
  item_set_ammo_count(slugs, 5);
  // The pistol still holds darts, so slugs are refused although their caliber now matches; mixing
  // two pids would lose track of what is loaded, since the weapon stores one pid for its rounds.
  EXPECT_EQ(item_weapon_can_load(pistol, slugs), 0);
  EXPECT_EQ(item_weapon_load(pistol, slugs), -1);
  item_set_ammo_count(pistol, 0);
  EXPECT_EQ(item_weapon_can_load(pistol, slugs), 1);
  // All 5 slugs fit into the emptied pistol, so 0 is left in the box, and the weapon's stored pid
  // changes from darts to slugs.
  EXPECT_EQ(item_weapon_load(pistol, slugs), 0);
  EXPECT_EQ(item_weapon_ammo_pid(pistol), kSampleSlugs);
  EXPECT_EQ(item_weapon_can_load(pistol, make(kSamplePowerPack)), 0);
  EXPECT_EQ(item_weapon_can_load(pistol, make(kSampleTonic)), 0);
  EXPECT_EQ(item_weapon_can_load(make(kSampleCoat), darts), 0);
  // Counts are clamped to the box or the magazine.
  item_set_ammo_count(darts, 99);
  EXPECT_EQ(item_ammo_count(darts), 24);
  item_set_ammo_count(darts, -3);
  EXPECT_EQ(item_ammo_count(darts), 0);
  EXPECT_EQ(item_ammo_capacity(pistol), 10);
  EXPECT_EQ(item_ammo_capacity(darts), 24);
  EXPECT_EQ(item_ammo_caliber(darts), 1);
  EXPECT_EQ(item_ammo_caliber(pistol), 1);  // of the slugs loaded
  pistol->data.item.second = 0x1F4;         // no such prototype
  EXPECT_EQ(item_ammo_caliber(pistol), 0);
}

TEST_F(ItemPropsTest, TheSolarWeaponChargesOnlyInBrightLight) {
  Object* rifle = wield(obj_dude, kSampleSunRifle);
  item_set_ammo_count(rifle, 0);
  light_set_ambient(62259, 0);
  // Null stands for loading without ammunition, as this weapon takes its charge from light. The
  // ambient level is one below the limit here, and the 62260 further down is the first that is
  // enough.
  EXPECT_EQ(item_weapon_can_load(rifle, nullptr), 0);
  EXPECT_NE(monitor().find("There is not enough light to charge it."), std::string::npos);
  EXPECT_EQ(item_weapon_reload_from_inventory(obj_dude, rifle), -1);
  light_set_ambient(62260, 0);
  EXPECT_EQ(item_weapon_reload_from_inventory(obj_dude, rifle), 0);
  EXPECT_EQ(item_ammo_count(rifle), 12);
  EXPECT_EQ(item_weapon_reload_from_inventory(obj_dude, rifle), -1);  // full
  // What light has charged cannot be taken out as a box, even with the weapon full.
  EXPECT_EQ(item_weapon_can_unload(rifle), 0);
  EXPECT_EQ(item_weapon_unload(rifle), nullptr);
}

TEST_F(ItemPropsTest, ReloadingPrefersTheLoadedPidAndDisposesOfEmptyBoxes) {
  proto_of(kSamplePowerPack).data.ammo.caliber = 2;  // another pid of the gun's caliber
  Object* gun = wield(bot_, kSampleDrumGun);
  // The pack goes in before the slugs, so a search that took the first fitting box would pick it.
  // Only the preference for the loaded pid makes the slugs go first.
  Object* pack = carry(bot_, kSamplePowerPack);
  Object* slugs = carry(bot_, kSampleSlugs);
  item_set_ammo_count(slugs, 10);
  gun->data.item.second = kSampleSlugs;
  item_set_ammo_count(gun, 5);
  EXPECT_EQ(item_weapon_reload_from_inventory(bot_, gun), 0);
  // 5 + 10 = 15 of 30: one call uses one box, and does not go on to the pack although there is
  // room.
  EXPECT_EQ(item_ammo_count(gun), 15);
  EXPECT_EQ(item_count(bot_, slugs), 0);  // used up and gone
  EXPECT_EQ(item_count(bot_, pack), 1);
  // Then any loadable one: the power pack once the gun is empty.
  item_set_ammo_count(gun, 0);
  EXPECT_EQ(item_weapon_reload_from_inventory(bot_, gun), 0);
  EXPECT_EQ(item_weapon_ammo_pid(gun), kSamplePowerPack);
  EXPECT_EQ(item_ammo_count(gun), 30);
  EXPECT_EQ(item_count(bot_, pack), 0);                         // used up and gone
  EXPECT_EQ(item_weapon_reload_from_inventory(bot_, gun), -1);  // nothing left
  // A used-up box off a stack: the stack keeps its other, full boxes.
  Object* stack = make(kSampleSlugs);
  obj_disconnect(stack, nullptr);
  // The count of 4 is that of a single box in the stack of 3; the other two count as full. Filling
  // the gun from 26 to 30 uses up just that one, leaving two boxes of 20.
  item_set_ammo_count(stack, 4);
  ASSERT_EQ(item_add(bot_, stack, 3), 0);
  gun->data.item.second = kSampleSlugs;
  item_set_ammo_count(gun, 26);
  EXPECT_EQ(item_weapon_reload_from_inventory(bot_, gun), 0);
  EXPECT_EQ(item_ammo_count(gun), 30);
  ASSERT_EQ(bot_->inventory_count, 2);  // the gun and the slugs
  EXPECT_EQ(bot_->inventory[1].quantity, 2);
  EXPECT_EQ(item_ammo_count(bot_->inventory[1].item), 20);
}

TEST_F(ItemPropsTest, UnloadingHandsOutOneBoxAtATime) {
  Object* gun = make(kSampleDrumGun);
  gun->data.item.second = kSampleSlugs;
  item_set_ammo_count(gun, 30);
  ASSERT_EQ(item_weapon_can_unload(gun), 1);
  Object* box = item_weapon_unload(gun);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->pid, kSampleSlugs);
  EXPECT_EQ(box->tile, -1);
  // A box holds 20 slugs at most, so 30 rounds come out as 20 and then 10, with one call for each
  // box.
  EXPECT_EQ(item_ammo_count(box), 20);
  EXPECT_EQ(item_ammo_count(gun), 10);
  obj_destroy(box, nullptr);  // the caller's, off every list
  box = item_weapon_unload(gun);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(item_ammo_count(box), 10);
  EXPECT_EQ(item_ammo_count(gun), 0);
  obj_destroy(box, nullptr);
  EXPECT_EQ(item_weapon_can_unload(gun), 0);
  EXPECT_EQ(item_weapon_unload(gun), nullptr);
  // A box quantity below 1 from a damaged prototype counts as 1: no empty
  // boxes, no division by it.
  proto_of(kSampleSlugs).data.ammo.quantity = 0;
  // With the box size counted as 1, two rounds give a box of one and leave one in the gun.
  item_set_ammo_count(gun, 2);
  box = item_weapon_unload(gun);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(item_ammo_count(box), 1);
  EXPECT_EQ(item_ammo_capacity(box), 1);
  EXPECT_EQ(item_ammo_count(gun), 1);
  obj_destroy(box, nullptr);
}

TEST_F(ItemPropsTest, AmmunitionModifiers) {
  Object* gun = make(kSampleDrumGun);
  // A stored pid of -1 means no ammunition type. The modifiers are then neutral: 0 for the two
  // that are added, 1 for the multiplier and the divisor, so damage stays as rolled.
  gun->data.item.second = -1;
  EXPECT_EQ(item_ammo_ac_mod(gun), 0);
  EXPECT_EQ(item_ammo_dr_mod(gun), 0);
  EXPECT_EQ(item_ammo_damage_mult(gun), 1);
  EXPECT_EQ(item_ammo_damage_div(gun), 1);
  gun->data.item.second = kSampleSlugs;
  EXPECT_EQ(item_ammo_ac_mod(gun), -5);
  EXPECT_EQ(item_ammo_dr_mod(gun), 10);
  EXPECT_EQ(item_ammo_damage_mult(gun), 1);
  EXPECT_EQ(item_ammo_damage_div(gun), 2);
  // These take the ammunition item itself, where the calls above go through the weapon to its
  // loaded pid.
  Object* pack = make(kSamplePowerPack);
  EXPECT_EQ(item_ammo_proto_ac_mod(pack), 0);
  EXPECT_EQ(item_ammo_proto_dr_mod(pack), -10);
  EXPECT_EQ(item_ammo_proto_damage_mult(pack), 2);
  EXPECT_EQ(item_ammo_proto_damage_div(pack), 1);
  EXPECT_EQ(item_ammo_proto_damage_mult(gun), 1);
}

TEST_F(ItemPropsTest, ArmourByDamageType) {
  Object* coat = make(kSampleCoat);
  // Both arrays are indexed by damage type, 0 to 6.
  const int dr[7] = {0, 10, 5, 5, 0, 0, 20};
  const int dt[7] = {1, 2, 0, 0, 0, 0, 2};
  EXPECT_EQ(item_armour_ac(coat), 5);
  for (int type = 0; type < 7; ++type) {
    EXPECT_EQ(item_armour_dr(coat, type), dr[type]) << type;
    EXPECT_EQ(item_armour_dt(coat, type), dt[type]) << type;
  }
  // Damage types from a damaged weapon or critter prototype index nothing.
  for (int type : {-1, 7, 0x7FFFFFFF}) {
    EXPECT_EQ(item_armour_dr(coat, type), 0) << type;
    EXPECT_EQ(item_armour_dt(coat, type), 0) << type;
  }
  EXPECT_EQ(item_armour_perk(coat), -1);
  EXPECT_EQ(item_armour_male_fid(coat), 0x01000000);
  EXPECT_EQ(item_armour_female_fid(coat), 0x01000001);
  Object* gun = make(kSampleDrumGun);
  // An item that is not armour gives no protection and answers 0; only a null item gives -1.
  EXPECT_EQ(item_armour_ac(gun), 0);
  EXPECT_EQ(item_armour_dr(gun, 0), 0);
  EXPECT_EQ(item_armour_male_fid(nullptr), -1);
}

TEST_F(ItemPropsTest, ChargesAreClampedAndSpentOneAtATime) {
  Object* veil = make(kSampleVeil);
  EXPECT_EQ(item_is_charged_type(veil), 1);
  EXPECT_EQ(item_is_charged_type(make(kSampleTrinket)), 0);
  EXPECT_EQ(item_charges_max(veil), 10);
  EXPECT_EQ(item_misc_power_pid(veil), kSampleCell);
  // A value out of range is clamped and still counts as success: 40 becomes 10 and -1 becomes 0.
  // Failure is kept for items that hold no charges, such as the spanner.
  EXPECT_EQ(item_set_charges(veil, 40), 0);
  EXPECT_EQ(item_charges_left(veil), 10);
  EXPECT_EQ(item_set_charges(veil, -1), 0);
  EXPECT_EQ(item_charges_left(veil), 0);
  EXPECT_EQ(item_use_charge(veil), -1);
  item_set_charges(veil, 1);
  EXPECT_EQ(item_use_charge(veil), 0);
  EXPECT_EQ(item_charges_get(veil), 0);
  // More than the maximum, from a saved game: one less, capped.
  veil->data.item.first = 50;
  // The 50 was written straight into the field, past the clamp. Using one gives 49, which is cut
  // to the maximum of 10, so the device does not end up at 9.
  EXPECT_EQ(item_use_charge(veil), 0);
  EXPECT_EQ(item_charges_left(veil), 10);
  EXPECT_EQ(item_set_charges(make(kSampleSpanner), 3), -1);
}

// The concealment device over game time: a charge on, one per 600 ticks,
// off when none is left; the holder see-through meanwhile.
TEST_F(ItemPropsTest, ConcealmentDrainsOverGameTimeAndSwitchesOff) {
  Object* veil = wield(obj_dude, kSampleVeil);
  // Two charges last 1200 ticks: switching on takes the first, the event at 600 the second, and
  // the one at 1200 finds none and switches the device off.
  item_set_charges(veil, 2);
  ASSERT_EQ(item_use_charged(obj_dude, veil), 0);
  // Being on is shown by another pid on the same object, so the pointer stays good, but code that
  // looks for the veil by pid has to know both.
  EXPECT_EQ(veil->pid, kSampleVeilOn);
  EXPECT_EQ(item_charges_left(veil), 1);
  EXPECT_EQ(item_charged_is_on(veil), 1);
  EXPECT_NE(obj_dude->flags & kObjectTransGlass, 0);
  EXPECT_NE(monitor().find("You switch the Veil on."), std::string::npos);
  EXPECT_EQ(queue_next_time() - game_time_ticks(), 600u);
  run_for(599);
  EXPECT_EQ(item_charges_left(veil), 1);
  run_for(1);
  EXPECT_EQ(item_charges_left(veil), 0);
  // With 0 charges left it stays on, because the interval now running was paid for when the last
  // charge was taken.
  EXPECT_EQ(item_charged_is_on(veil), 1);
  debug_.clear();
  run_for(600);
  EXPECT_EQ(item_charged_is_on(veil), 0);
  EXPECT_EQ(veil->pid, kSampleVeil);
  EXPECT_EQ(obj_dude->flags & kObjectTransGlass, 0);
  // Switching off leaves no drain event behind; otherwise it would later fire for a device that is
  // off.
  EXPECT_EQ(queue_count(), 0);
  EXPECT_NE(monitor().find("The Veil has no charge left."), std::string::npos);
  EXPECT_NE(monitor().find("You switch the Veil off."), std::string::npos);
  // Without charges it does not come on.
  debug_.clear();
  EXPECT_EQ(item_use_charged(obj_dude, veil), -1);
  EXPECT_EQ(veil->pid, kSampleVeil);
  EXPECT_EQ(queue_count(), 0);
  EXPECT_NE(monitor().find("The Veil has no charge left."), std::string::npos);
}

TEST_F(ItemPropsTest, TheCounterReadsTheLevelAndSwitchesOffOnAMapChange) {
  obj_dude->data.critter.radiation = 42;
  // Carried without a hand flag: the counter works from the pack and, unlike the veil, leaves its
  // holder's look unchanged.
  Object* counter = carry(obj_dude, kSampleRayCounter);
  item_set_charges(counter, 5);
  ASSERT_EQ(item_charged_turn_on(counter), 0);
  EXPECT_EQ(counter->pid, kSampleRayCounterOn);
  EXPECT_EQ(obj_dude->flags & kObjectTransGlass, 0);
  EXPECT_NE(monitor().find("The counter reads 42."), std::string::npos);
  run_for(3000);
  // From 5, switching on takes one and the event at 3000 ticks another, leaving 3. The event then
  // queues its successor a full interval ahead.
  EXPECT_EQ(item_charges_left(counter), 3);
  EXPECT_EQ(queue_next_time() - game_time_ticks(), 3000u);
  // A bot's device: on and draining without a word to the player.
  Object* other = carry(bot_, kSampleVeil, kObjectInLeftHand);
  item_set_charges(other, 5);
  debug_.clear();
  ASSERT_EQ(item_charged_turn_on(other), 0);
  EXPECT_NE(bot_->flags & kObjectTransGlass, 0);
  EXPECT_EQ(monitor(), "");
  // Leaving the map switches every device off.
  debug_.clear();
  // The player's and the bot's devices each have an event in the queue, and this one call switches
  // off both. No charge is taken for it, so the counter keeps its 3.
  queue_leave_map();
  EXPECT_EQ(queue_count(), 0);
  EXPECT_EQ(counter->pid, kSampleRayCounter);
  EXPECT_EQ(other->pid, kSampleVeil);
  EXPECT_EQ(bot_->flags & kObjectTransGlass, 0);
  EXPECT_NE(monitor().find("You switch the Ray counter off."), std::string::npos);
  EXPECT_EQ(item_charges_left(counter), 3);
  // Lying on the ground it cannot come on; other items are no devices.
  Object* loose = put(kSampleRayCounter, 20300);
  item_set_charges(loose, 5);
  debug_.clear();
  EXPECT_EQ(item_use_charged(obj_dude, loose), -1);
  EXPECT_NE(monitor().find("That has to be carried to be switched on."), std::string::npos);
  // The refusal comes before a charge is spent.
  EXPECT_EQ(item_charges_left(loose), 5);
  EXPECT_EQ(item_use_charged(obj_dude, make(kSampleCell)), -1);
}

TEST_F(ItemPropsTest, SeeThroughStaysWhileAnotherDeviceIsOnInAHand) {
  Object* left = carry(obj_dude, kSampleVeil, kObjectInLeftHand);
  Object* right = wield(obj_dude, kSampleVeil);
  item_set_charges(left, 5);
  item_set_charges(right, 5);
  ASSERT_EQ(item_charged_turn_on(left), 0);
  ASSERT_EQ(item_charged_turn_on(right), 0);
  // Translucency belongs to the holder, not to one device. Taking it away with the left veil would
  // expose the player while the right one still runs, so the flag stays until the last goes off.
  ASSERT_EQ(item_charged_turn_off(left), 0);
  EXPECT_NE(obj_dude->flags & kObjectTransGlass, 0);
  // The device named is the one to leave out of the search; the right veil is still on, so the
  // call refuses and changes nothing.
  EXPECT_EQ(item_holder_clear_translucent(obj_dude, left), -1);
  ASSERT_EQ(item_charged_turn_off(right), 0);
  EXPECT_EQ(obj_dude->flags & kObjectTransGlass, 0);
  EXPECT_EQ(item_holder_clear_translucent(obj_dude, right), -1);  // nothing to clear
}

TEST_F(ItemPropsTest, TheScannerSpendsAChargePerUse) {
  Object* scanner = carry(obj_dude, kSampleScanner);
  item_set_charges(scanner, 1);
  EXPECT_EQ(item_use_charged(obj_dude, scanner), 0);
  EXPECT_EQ(item_charges_left(scanner), 0);
  // The scanner has no lasting on state: a use takes its charge at once and queues no drain.
  EXPECT_EQ(queue_count(), 0);
  debug_.clear();
  EXPECT_EQ(item_use_charged(obj_dude, scanner), -1);
  EXPECT_NE(monitor().find("The Field scanner has no charge left."), std::string::npos);
}

// Drain events carry no data: saved and loaded they come back as they were.
TEST_F(ItemPropsTest, DrainEventsSaveAndLoadIdentical) {
  Object* veil = wield(obj_dude, kSampleVeil);
  Object* counter = carry(obj_dude, kSampleRayCounter);
  item_set_charges(veil, 5);
  item_set_charges(counter, 5);
  ASSERT_EQ(item_charged_turn_on(counter), 0);
  // The devices come on 100 ticks apart, so the queue holds two different due times: the veil at
  // 700 and the counter at 3000, counted from the start. The counter was queued first but is due
  // last, which makes the saved order worth checking.
  run_for(100);
  ASSERT_EQ(item_charged_turn_on(veil), 0);
  // Saves the queue and returns the file's raw bytes for comparison. The file is closed before it
  // is read back, since buffered output might not have reached the disk yet.
  auto save = [&](const char* name) {
    XFile* out = db_fopen(name, "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(queue_save(out), 0);
    db_fclose(out);
    std::ifstream in(data_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string first = save("queue1.sav");
  // 4 bytes and then 12 for each of the two events; a payload on either would make the file
  // longer.
  ASSERT_EQ(first.size(), 4u + 2 * 12);
  queue_reset();
  // Whether a device is on is judged by its event in the queue, so emptying the queue alone turns
  // the answer to 0, and loading brings it back to 1.
  EXPECT_EQ(item_charged_is_on(veil), 0);
  XFile* in = db_fopen("queue1.sav", "rb");
  ASSERT_NE(in, nullptr);
  ASSERT_EQ(queue_load(in), 0);
  db_fclose(in);
  EXPECT_EQ(save("queue2.sav"), first);
  EXPECT_EQ(item_charged_is_on(veil), 1);
  EXPECT_EQ(item_charged_is_on(counter), 1);
  // They go on draining.
  run_for(600);
  // The clock is now at 700: the veil went from 5 to 4 on switching on and to 3 by its event,
  // while the counter, due at 3000, has paid only for switching on.
  EXPECT_EQ(item_charges_left(veil), 3);
  EXPECT_EQ(item_charges_left(counter), 4);
}

TEST_F(ItemPropsTest, SplittingOneOffGivesItAnEntryOfItsOwn) {
  Object* spanner = make(kSampleSpanner);
  obj_disconnect(spanner, nullptr);
  ASSERT_EQ(item_add(obj_dude, spanner, 3), 0);
  // The object passed in becomes the single one with the hand flag, so the caller's pointer stays
  // right for the item in hand. A different object stands for the two left in the stack.
  EXPECT_EQ(item_split_one_and_flag(obj_dude, spanner, kObjectInRightHand), spanner);
  EXPECT_NE(spanner->flags & kObjectInRightHand, 0);
  EXPECT_EQ(item_count(obj_dude, spanner), 1);
  EXPECT_EQ(spanner->owner, obj_dude);
  ASSERT_EQ(obj_dude->inventory_count, 2);
  EXPECT_NE(obj_dude->inventory[0].item, spanner);  // the rest of the stack
  EXPECT_EQ(obj_dude->inventory[0].quantity, 2);
  // From inside a container it comes out to the owner's own list.
  Object* bag = carry(obj_dude, kSampleSatchel);
  Object* inner = carry(bag, kSamplePistol);
  EXPECT_EQ(item_split_one_and_flag(obj_dude, inner, kObjectInLeftHand), inner);
  EXPECT_EQ(inner->owner, obj_dude);
  EXPECT_EQ(bag->inventory_count, 0);
  // An item the critter does not hold gives null, and so does a missing critter, even with a valid
  // item.
  EXPECT_EQ(item_split_one_and_flag(obj_dude, make(kSampleDarts), 0), nullptr);
  EXPECT_EQ(item_split_one_and_flag(nullptr, spanner, 0), nullptr);
}

TEST_F(ItemPropsTest, MaterialAndInventoryArt) {
  EXPECT_EQ(item_material(make(kSampleSpanner)), 1);
  EXPECT_EQ(item_inventory_fid(make(kSampleSpanner)), 0x07000002);
  EXPECT_EQ(item_inventory_fid(nullptr), -1);
}

}  // namespace
}  // namespace rulestest
