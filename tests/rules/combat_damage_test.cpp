// Damage of an attack worked out by hand: threshold and resistance, armour bypass, ammunition,
// difficulty, the player's perks and traits, and knockback with its draw; the burst split; blast
// rings; lines of fire; facing.
#include <functional>
#include <string>

#include "rules/combat_fixture.h"
#include "rules/perk.h"
#include "rules/trait.h"

namespace rulestest {
namespace {

using namespace sample;

class DamageTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    bot_ = foe(kFieldBotPid, from_player(1, 1));
    // Every weapon of these cases rolls exactly 20.
    for (int32_t pid : {kSamplePistol, kSampleLongRifle, kSampleGlowRifle}) {
      ProtoWeaponData& w = item_proto_of(pid).data.weapon;
      w.min_damage = 20;
      w.max_damage = 20;
    }
  }
  // The victim's threshold and resistance of a damage type.
  void armour(Object* victim, int type, int threshold, int resistance) {
    data_of(victim).base_stats[kStatDamageThreshold + type] = threshold;
    data_of(victim).base_stats[kStatDamageResistance + type] = resistance;
    data_of(victim).bonus_stats[kStatDamageThreshold + type] = 0;
    data_of(victim).bonus_stats[kStatDamageResistance + type] = 0;
  }
  // A melee weapon whose roll (its maximum plus the wielder's melee damage) is exactly 30.
  void melee_rolls_30(int32_t pid, Object* wielder) {
    ProtoWeaponData& w = item_proto_of(pid).data.weapon;
    w.min_damage = 30;
    w.max_damage = 30 - stat_get_value(wielder, kStatMeleeDamage);
  }
  AttackRecord hit(Object* attacker, Object* defender, int hit_mode = kHitModeRightPrimary) {
    AttackRecord r;
    combat_attack_record_init(&r, attacker, defender, hit_mode, kHitLocationTorso);
    r.attacker_flags = kCombatResultHit;
    return r;
  }
  Object* bot_ = nullptr;
};

struct DamageCase {
  const char* name;
  int32_t weapon;
  int rounds;
  int multiplier;
  std::function<void(AttackRecord&)> setup;
  int damage;
  int knockback;
};

// The sample pistol (darts: x1 / 1) against threshold 3 and resistance 20: a round of 20 is
// 20 x 2 / 2 = 20, less 3 is 17, less 17 x 20% is 14.
TEST_F(DamageTest, CasesWorkedOutByHand) {
  auto none = [](AttackRecord&) {};
  const DamageCase cases[] = {
      {"one round", kSamplePistol, 1, 2, none, 14, 0},
      {"three rounds", kSamplePistol, 3, 2, none, 42, 0},
      {"double damage", kSamplePistol, 1, 4, none, 30, 0},  // 40 - 3 = 37, less 7
      {"armour bypassed", kSamplePistol, 1, 2,
       [](AttackRecord& r) { r.defender_flags |= kCombatResultBypassArmor; }, 20, 0},
      {"bypass does not touch pulse damage", kSamplePistol, 1, 2,
       [this](AttackRecord& r) {
         item_proto_of(kSamplePistol).data.weapon.damage_type = kDamagePulse;
         armour(bot_, kDamagePulse, 3, 20);
         r.defender_flags |= kCombatResultBypassArmor;
       },
       14, 0},
      // Perk 60: threshold 20%: 30 - 0, less 6; melee knocks back 24 / 10.
      {"perk 60", kSamplePick, 1, 2,
       [this](AttackRecord&) { melee_rolls_30(kSamplePick, obj_dude); }, 24, 2},
      {"trait 4: resistance + 30", kSamplePistol, 1, 2, [](AttackRecord&) { trait_set(4, -1); }, 9,
       0},  // 17 less 17 x 50%
      {"slugs: resistance + 10, damage / 2", kSampleLongRifle, 1, 2, none, 5, 0},
      {"power pack: resistance - 10, damage x 2", kSampleGlowRifle, 1, 2,
       [this](AttackRecord&) { armour(bot_, kDamageLaser, 3, 20); }, 34, 0},
      // Resistance (at most 90 as a stat) with the ammunition's modifier is held to 0..100.
      {"resistance held to 100", kSampleLongRifle, 1, 2,
       [this](AttackRecord&) { armour(bot_, kDamageNormal, 3, 90); }, 0, 0},
      {"resistance held to 0", kSampleGlowRifle, 1, 2,
       [this](AttackRecord&) { armour(bot_, kDamageLaser, 3, 5); }, 37, 0},
      {"no divisor", kSamplePistol, 1, 2,
       [](AttackRecord&) { item_proto_of(kSampleDarts).data.ammo.damage_divisor = 0; }, 14, 0},
      {"perk 4, rank 2: 4 a round", kSamplePistol, 2, 2,
       [](AttackRecord&) { perkGetLevelData(obj_dude)[4] = 2; }, 34, 0},  // 24 - 3 = 21, less 4
      {"perk 97: + 5", kSamplePistol, 1, 2, [](AttackRecord&) { perk_add_force(obj_dude, 97); }, 19,
       0},
      {"perk 97 spares kill type 10", kSamplePistol, 1, 2,
       [this](AttackRecord&) {
         perk_add_force(obj_dude, 97);
         data_of(bot_).kill_type = 10;
       },
       14, 0},
      {"perk 101: + 5 for fire", kSamplePistol, 1, 2,
       [this](AttackRecord&) {
         perk_add_force(obj_dude, 101);
         item_proto_of(kSamplePistol).data.weapon.damage_type = kDamageFire;
         armour(bot_, kDamageFire, 3, 20);
       },
       19, 0},
      {"perk 101 without fire", kSamplePistol, 1, 2,
       [](AttackRecord&) { perk_add_force(obj_dude, 101); }, 14, 0},
      {"the player at difficulty 0", kSamplePistol, 1, 2,
       [](AttackRecord&) { config_set_value(&game_config, "preferences", "combat_difficulty", 0); },
       14, 0},
      // Explosions knock back even from guns: 14 / 10.
      {"an explosive shot", kSamplePistol, 1, 2,
       [this](AttackRecord&) {
         item_proto_of(kSamplePistol).data.weapon.damage_type = kDamageExplosion;
         armour(bot_, kDamageExplosion, 3, 20);
       },
       14, 1},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    reset_player();
    obj_dude->data.critter.combat.team = 0;
    config_set_value(&game_config, "preferences", "combat_difficulty", 1);
    item_proto_of(kSamplePistol).data.weapon.damage_type = kDamageNormal;
    item_proto_of(kSampleDarts).data.ammo.damage_divisor = 1;
    data_of(bot_).kill_type = 3;
    armour(bot_, kDamageNormal, 3, 20);
    wield(obj_dude, c.weapon);
    AttackRecord r = hit(obj_dude, bot_);
    c.setup(r);
    draws.clear();
    compute_damage(&r, c.rounds, c.multiplier);
    EXPECT_EQ(r.defender_damage, c.damage);
    EXPECT_EQ(r.defender_knockback, c.knockback);
    EXPECT_EQ(r.attacker_damage, 0);
    EXPECT_EQ(draws.size(), size_t(c.rounds)) << "one damage roll a round";
  }
}

// Another team's attacks at difficulty 0 and 2: 75% and 125% before the armour.
TEST_F(DamageTest, DifficultyScalesTheOtherTeamsDamage) {
  wield(bot_, kSamplePistol);
  armour(obj_dude, kDamageNormal, 3, 20);
  const int cases[][2] = {{0, 10}, {1, 14}, {2, 18}};  // 15 - 3 = 12 - 2; 25 - 3 = 22 - 4
  for (const auto& c : cases) {
    config_set_value(&game_config, "preferences", "combat_difficulty", c[0]);
    AttackRecord r = hit(bot_, obj_dude);
    compute_damage(&r, 1, 2);
    EXPECT_EQ(r.defender_damage, c[1]) << "difficulty " << c[0];
  }
}

// Knockback: damage / 10 for melee and unarmed (/ 5 with perk 61), none for guns, large
// critters or those of critter flag 0x4000; the player's perk 104 draws 0..100: below 50 none,
// else half, and it draws even where there is no knockback.
TEST_F(DamageTest, KnockbackAndItsDraw) {
  armour(bot_, kDamageNormal, 3, 20);
  melee_rolls_30(kSampleSpanner, obj_dude);
  melee_rolls_30(kSampleMaul, obj_dude);
  wield(obj_dude, kSampleSpanner);
  AttackRecord r = hit(obj_dude, bot_);
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.defender_damage, 22);  // 30 - 3 = 27, less 5
  EXPECT_EQ(r.defender_knockback, 2);
  wield(obj_dude, kSampleMaul);
  r = hit(obj_dude, bot_);
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.defender_knockback, 4) << "perk 61: 22 / 5";

  for (int32_t pid : {kSampleGreatStrider, kSampleRootedHusk}) {
    Object* big = foe(pid, from_player(3, 2));
    armour(big, kDamageNormal, 3, 20);
    r = hit(obj_dude, big);
    compute_damage(&r, 1, 2);
    EXPECT_GT(r.defender_damage, 0);
    EXPECT_EQ(r.defender_knockback, 0) << pid;
  }

  // The player hit with perk 104.
  perk_add_force(obj_dude, 104);
  melee_rolls_30(kSampleSpanner, bot_);
  wield(bot_, kSampleSpanner);
  armour(obj_dude, kDamageNormal, 3, 20);
  seed_for({{30, 30, 30, 30}, {0, 100, 0, 49}});
  r = hit(bot_, obj_dude);
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.defender_knockback, 0);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{30, 30}, {0, 100}}));
  seed_for({{30, 30, 30, 30}, {0, 100, 50, 100}});
  r = hit(bot_, obj_dude);
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.defender_knockback, 1) << "22 / 10 = 2, halved";
  wield(bot_, kSamplePistol);
  r = hit(bot_, obj_dude);
  draws.clear();
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.defender_knockback, 0);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{20, 20}, {0, 100}}))
      << "a shot knocks nobody back, yet the perk's roll is drawn";
}

// Without the hit bit the attacker takes the damage, and no knockback; objects that are no
// critters take nothing and draw nothing.
TEST_F(DamageTest, TheAttackerWithoutTheHitBitAndObjectsThatAreNoCritters) {
  armour(obj_dude, kDamageNormal, 3, 20);
  wield(obj_dude, kSamplePistol);
  AttackRecord r = hit(obj_dude, bot_);
  r.attacker_flags = 0;
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.attacker_damage, 14);
  EXPECT_EQ(r.defender_damage, 0);
  EXPECT_EQ(r.defender_knockback, 0);

  Object* tree = put(kSampleTree, from_player(4, 2));
  r = hit(obj_dude, tree);
  r.defender_damage = 7;
  draws.clear();
  compute_damage(&r, 3, 2);
  EXPECT_EQ(r.defender_damage, 0);
  EXPECT_TRUE(draws.empty());
}

// A damage type outside the table counts as normal, and says so.
TEST_F(DamageTest, ADamageTypeOutsideTheTableCountsAsNormal) {
  armour(bot_, kDamageNormal, 3, 20);
  item_proto_of(kSamplePistol).data.weapon.damage_type = 11;
  wield(obj_dude, kSamplePistol);
  AttackRecord r = hit(obj_dude, bot_);
  compute_damage(&r, 1, 2);
  EXPECT_EQ(r.defender_damage, 14);
  EXPECT_NE(debug_.text().find("damage type 11"), std::string::npos);
}

TEST(BurstSplit, RoundsOfEachLine) {
  // rounds: direct, centre, left, right.
  const int cases[][5] = {{1, 1, 0, 0, 0}, {2, 1, 0, 0, 1},  {3, 1, 0, 1, 1},  {4, 1, 0, 1, 2},
                          {5, 1, 0, 1, 3}, {6, 1, 2, 2, 2},  {7, 1, 2, 2, 3},  {8, 1, 2, 2, 4},
                          {9, 1, 3, 3, 3}, {10, 1, 3, 3, 4}, {11, 1, 3, 3, 5}, {12, 2, 4, 4, 4}};
  for (const auto& c : cases) {
    const BurstSplit s = combat_burst_split(c[0], kAnimBurst);
    EXPECT_EQ(s.direct, c[1]) << c[0];
    EXPECT_EQ(s.center, c[2]) << c[0];
    EXPECT_EQ(s.left, c[3]) << c[0];
    EXPECT_EQ(s.right, c[4]) << c[0];
  }
  const BurstSplit flame = combat_burst_split(12, kAnimFlame);
  EXPECT_EQ(flame.direct + flame.center + flame.left + flame.right, 4);
}

class BlastTest : public CombatTest {
 protected:
  static constexpr int kCenter = 20100 + 200 * 10 + 10;
  // A blast on the empty hex kCenter, without the hit bit, by the player.
  AttackRecord blast_record() {
    AttackRecord r;
    combat_attack_record_init(&r, obj_dude, nullptr, kHitModeRightPrimary, kHitLocationTorso);
    r.target_tile = kCenter;
    return r;
  }
  Object* at(int direction, int hexes) {
    return foe(kFieldBotPid, tile_in_direction(kCenter, direction, hexes));
  }
  static std::vector<Object*> extras(const AttackRecord& r) {
    return std::vector<Object*>(r.extras, r.extras + r.extras_count);
  }
};

// Thrown explosives reach 2 hexes, others 3; the ring walk starts in direction 0 of each
// ring; walls shelter; the dead and the centre are passed.
TEST_F(BlastTest, RingsOfRadiusTwoAndThree) {
  Object* one = at(4, 1);
  Object* two = at(1, 2);
  Object* three = at(3, 3);
  Object* four = at(0, 4);
  Object* dead = at(5, 1);
  dead->data.critter.combat.results |= kCombatResultDead;
  put(kSampleWallEw, tile_in_direction(kCenter, 2, 1));
  Object* sheltered = at(2, 2);
  AttackRecord r = blast_record();
  compute_explosion_on_extras(&r, 0, 1, 1);
  EXPECT_EQ(extras(r), (std::vector<Object*>{one, two}));
  r = blast_record();
  compute_explosion_on_extras(&r, 0, 0, 1);
  EXPECT_EQ(extras(r), (std::vector<Object*>{one, two, three}));
  for (int i = 0; i < r.extras_count; ++i) {
    EXPECT_EQ(r.extras_hit_location[i], kHitLocationTorso);
    EXPECT_EQ(r.extras_damage[i], 0);
  }
  (void)four;
  (void)sheltered;
}

// At most six: ring 1 is walked from direction 0 round through 1, 2, 3, 4 and 5.
TEST_F(BlastTest, SixExtrasAtMostInTheOrderOfTheWalk) {
  Object* outer = at(0, 2);
  std::vector<Object*> ring;
  for (int d : {3, 5, 0, 2, 4, 1}) ring.push_back(at(d, 1));
  AttackRecord r = blast_record();
  compute_explosion_on_extras(&r, 0, 1, 1);
  std::vector<Object*> walk;
  for (int d = 0; d < 6; ++d) {
    for (Object* o : ring) {
      if (o->tile == tile_in_direction(kCenter, d, 1)) walk.push_back(o);
    }
  }
  EXPECT_EQ(extras(r), walk);
  EXPECT_EQ(std::find(r.extras, r.extras + 6, outer), r.extras + 6);
}

// The critter on the centre and the defender hit are not extras; the attacker in its own
// blast takes a round and is marked; each new extra takes its own damage roll.
TEST_F(BlastTest, TheCentreTheAttackerAndDamage) {
  Object* target = at(0, 0);
  Object* near = at(3, 1);
  wield(obj_dude, kSampleBlastCharge);
  ASSERT_EQ(obj_move_to_tile(obj_dude, tile_in_direction(kCenter, 4, 2), 0, nullptr), 0);
  AttackRecord r;
  combat_attack_record_init(&r, obj_dude, target, kHitModeRightPrimary, kHitLocationTorso);
  r.attacker_flags = kCombatResultHit;
  draws.clear();
  compute_explosion_on_extras(&r, 0, 1, 0);
  EXPECT_EQ(extras(r), std::vector<Object*>{near});
  EXPECT_NE(r.attacker_flags & kCombatResultInOwnBlast, 0);
  EXPECT_NE(r.attacker_flags & kCombatResultHit, 0) << "the hit bit comes back";
  EXPECT_EQ(draws.size(), 2u) << "the extra's round and the attacker's";
  EXPECT_EQ(r.extras_flags[0] & ~kCombatResultDead, 0);

  AttackRecord bad = blast_record();
  bad.target_tile = -1;
  compute_explosion_on_extras(&bad, 0, 1, 0);
  EXPECT_NE(debug_.text().find("compute_explosion_on_extras: Called with bad target/tileNum"),
            std::string::npos);
}

// Lines of fire: critters count (2 for a large one; the dead not), anything else blocks.
TEST_F(CombatTest, LinesOfFire) {
  Object* target = foe(kFieldBotPid, from_player(1, 8));
  struct Case {
    const char* name;
    std::function<void()> setup;
    int blocked;
    int count;
  };
  const Case cases[] = {
      {"clear", [] {}, 0, 0},
      {"a critter", [this] { foe(kFieldBotPid, from_player(1, 3)); }, 0, 1},
      {"two critters",
       [this] {
         foe(kFieldBotPid, from_player(1, 2));
         foe(kFieldBotPid, from_player(1, 5));
       },
       0, 2},
      {"a large critter", [this] { foe(kSampleGreatStrider, from_player(1, 4)); }, 0, 2},
      {"a dead critter",
       [this] { foe(kFieldBotPid, from_player(1, 3))->data.critter.combat.results |= 0x80; }, 0, 0},
      {"a wall", [this] { put(kSampleWallEw, from_player(1, 4)); }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setup();
    int count = -1;
    EXPECT_EQ(combat_line_of_fire_blocked(obj_dude, obj_dude->tile, target->tile, target, &count),
              c.blocked);
    if (c.blocked == 0) {
      EXPECT_EQ(count, c.count);
    }
    EXPECT_EQ(combat_line_of_fire_blocked(obj_dude, obj_dude->tile, target->tile, target, nullptr),
              c.blocked);
    clear_map();
    target = foe(kFieldBotPid, from_player(1, 8));
  }
  // A target that is no critter does not block its own line.
  Object* tree = put(kSampleTree, from_player(1, 6));
  EXPECT_EQ(combat_line_of_fire_blocked(obj_dude, obj_dude->tile, tree->tile, tree, nullptr), 0);
}

TEST_F(CombatTest, FacingTests) {
  Object* other = foe(kFieldBotPid, from_player(1, 2));  // straight along direction 1
  const int differs[6] = {0, 0, 1, 1, 1, 0};             // by the other's rotation
  const int faces[6] = {1, 1, 1, 0, 0, 0};               // by the player's rotation
  for (int rotation = 0; rotation < 6; ++rotation) {
    obj_dude->rotation = 1;
    other->rotation = (1 + rotation) % 6;
    EXPECT_EQ(object_rotation_differs(obj_dude, other), differs[rotation]) << rotation;
    obj_dude->rotation = rotation;
    EXPECT_EQ(object_faces_toward(obj_dude, other), faces[rotation]) << rotation;
  }
}

}  // namespace
}  // namespace rulestest
