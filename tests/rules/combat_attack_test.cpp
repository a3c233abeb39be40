// Whole attacks: the order of every draw of compute_attack and combat_attack (the roll, the
// bad-luck roll of misses, the kick, the perk rolls, criticals, stray shots, where a missed
// grenade lands and its blast), range, deaths, the start record, and the checks that refuse an
// attack with a reason.
#include <string>

#include "rules/combat_fixture.h"
#include "rules/perk.h"
#include "rules/trait.h"

namespace rulestest {
namespace {

using namespace sample;
using Ranges = std::vector<std::pair<int, int>>;

class AttackTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    bot_ = foe(kFieldBotPid, from_player(1, 3));
    for (int32_t pid : {kSamplePistol, kSampleLongRifle}) {
      ProtoWeaponData& w = item_proto_of(pid).data.weapon;
      w.min_damage = 20;
      w.max_damage = 20;
    }
  }
  AttackRecord record(Object* attacker, Object* defender, int hit_mode = kHitModeRightPrimary,
                      int location = kHitLocationUncalled) {
    AttackRecord r;
    combat_attack_record_init(&r, attacker, defender, hit_mode, location);
    return r;
  }
  // The sample's critter art with every fight animation, with a weapon code: the attack's
  // animation needs it.
  static void give_fight_art(Object* critter, int weapon) {
    obj_change_fid(critter, art_id(kArtCritters, 0, 0, weapon, 0), nullptr);
  }
  int chance(Object* attacker, Object* defender, int hit_mode = kHitModeRightPrimary) {
    return determine_to_hit(attacker, attacker->tile, defender, kHitLocationUncalled, hit_mode, 1);
  }
  Object* bot_ = nullptr;
};

// A hit: the roll (no critical roll on the first day), then one damage roll.
TEST_F(AttackTest, AHitRollsOnceThenItsDamage) {
  wield(obj_dude, kSamplePistol);
  const int c = chance(obj_dude, bot_);
  ASSERT_GT(c, 0);
  seed_for({{1, 100, 1, c}});
  AttackRecord r = record(obj_dude, bot_);
  ASSERT_EQ(compute_attack(&r), 0);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {20, 20}}));
  EXPECT_EQ(r.attacker_flags, kCombatResultHit);
  EXPECT_GT(r.defender_damage, 0);
  EXPECT_EQ(r.defender_hit_location, kHitLocationTorso) << "uncalled counts as the torso";
  EXPECT_EQ(r.rounds_used, 1);
}

// Out of range nothing is drawn or spent.
TEST_F(AttackTest, OutOfRangeIsRefusedBeforeAnyDraw) {
  wield(obj_dude, kSampleSpanner);
  obj_dude->data.critter.combat.ap = 5;
  draws.clear();
  AttackRecord r = record(obj_dude, bot_);
  EXPECT_EQ(compute_attack(&r), -1);
  EXPECT_EQ(combat_attack(obj_dude, bot_, kHitModeRightPrimary, kHitLocationUncalled), -1);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(obj_dude->data.critter.combat.ap, 5);
}

// A miss draws the bad-luck roll 0..1 only when the player has trait 9 or perk 118; it
// then turns the miss into a critical failure half the time, whoever attacks.
TEST_F(AttackTest, OnlyBadLuckDrawsTheBadLuckRollOfAMiss) {
  game_time_set(10 * 864000);  // critical failures are possible; rolls may draw a second time
  wield(bot_, kSampleSpanner);
  ASSERT_EQ(obj_move_to_tile(bot_, from_player(1, 1), 0, nullptr), 0);
  const int c = chance(bot_, obj_dude);
  // A miss whose margin makes no critical failure: a roll of at most c + 9 above it.
  const int lo = std::max(1, c + 1);
  const int hi = std::min(100, c + 9);
  ASSERT_LE(lo, hi);
  seed_for({{1, 100, lo, hi}, {1, 100, 1, 100}});
  AttackRecord r = record(bot_, obj_dude);
  ASSERT_EQ(compute_attack(&r), 0);
  ASSERT_EQ(draws.size(), 2u) << "a plain miss without bad luck draws nothing more";
  EXPECT_EQ(r.attacker_flags, 0);

  trait_set(9, -1);
  seed_for({{1, 100, lo, hi}, {1, 100, 1, 100}, {0, 1, 1, 1}, {1, 100, 1, 100}});
  r = record(bot_, obj_dude);
  ASSERT_EQ(compute_attack(&r), 0);
  ASSERT_GE(draws.size(), 4u);
  EXPECT_EQ(ranges()[2], (std::pair<int, int>{0, 1})) << "the bad-luck roll";
  EXPECT_EQ(ranges()[3], (std::pair<int, int>{1, 100})) << "the critical failure's band roll";
  seed_for({{1, 100, lo, hi}, {1, 100, 1, 100}, {0, 1, 0, 0}});
  r = record(bot_, obj_dude);
  ASSERT_EQ(compute_attack(&r), 0);
  EXPECT_EQ(draws.size(), 3u) << "a plain miss: nothing more";
  EXPECT_EQ(r.attacker_flags, 0);
}

// A critter made from its prototype fights in the prototype's own art: the field bot punches
// from beside the player and, holding the pistol with its art code, shoots from farther off;
// each attack's animation is made, so the attack goes ahead.
TEST_F(AttackTest, APrototypesCritterAttacksInItsOwnArt) {
  give_fight_art(obj_dude, 0);
  const struct {
    const char* name;
    int hit_mode;
    int hexes;
    bool armed;
  } kCases[] = {{"punch", kHitModePunch, 1, false}, {"pistol", kHitModeRightPrimary, 3, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    anim_stop_all();
    ASSERT_EQ(obj_move_to_tile(bot_, from_player(1, c.hexes), 0, nullptr), 0);
    const int code = c.armed ? item_weapon_art_code(wield(bot_, kSamplePistol)) : 0;
    const int art = art_id(kArtCritters, art_fid_index(bot_->fid), 0, code, 0);
    ASSERT_EQ(obj_change_fid(bot_, art, nullptr), 0);
    bot_->data.critter.combat.ap = 10;
    seed_for({});
    EXPECT_EQ(combat_attack(bot_, obj_dude, c.hit_mode, kHitLocationUncalled), 0);
    EXPECT_LT(bot_->data.critter.combat.ap, 10);
  }
}

// A critter's punch becomes a kick by a roll of 1..4 (when its art has a kick); the player's
// never draws it.
TEST_F(AttackTest, TheKickRollIsTheFirstDrawOfACrittersPunch) {
  ASSERT_EQ(obj_move_to_tile(bot_, from_player(1, 1), 0, nullptr), 0);
  bot_->data.critter.combat.ap = 10;
  give_fight_art(bot_, 0);
  give_fight_art(obj_dude, 0);
  seed_for({});
  combat_attack(bot_, obj_dude, kHitModePunch, kHitLocationUncalled);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(ranges()[0], (std::pair<int, int>{1, 4}));
  EXPECT_NE(debug_.text().find("computing attack...\n"), std::string::npos);
  EXPECT_NE(debug_.text().find("running attack...\n"), std::string::npos);
  EXPECT_LT(bot_->data.critter.combat.ap, 10) << "the attack's action points are spent";

  obj_dude->data.critter.combat.ap = 10;
  seed_for({});
  combat_attack(obj_dude, bot_, kHitModePunch, kHitLocationUncalled);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(ranges()[0], (std::pair<int, int>{1, 100}));
}

// The player's perk rolls are drawn only where their conditions before them hold: perk 24's
// 1..10 on a gun hit, perk 117's 1..100 on a hit of such a weapon, a special unarmed mode's
// 1..100 on a hit.
TEST_F(AttackTest, PerkRollsOnlyWhereTheirConditionsHold) {
  wield(obj_dude, kSamplePistol);
  const int c = chance(obj_dude, bot_);
  seed_for({{1, 100, 1, c}, {1, 10, 1, 1}});
  AttackRecord r = record(obj_dude, bot_);
  compute_attack(&r);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {20, 20}})) << "no perk 24, no roll";
  perk_add_force(obj_dude, 24);
  seed_for({{1, 100, 1, c}, {1, 10, 1, 1}});
  r = record(obj_dude, bot_);
  compute_attack(&r);
  ASSERT_GE(draws.size(), 3u);
  EXPECT_EQ((Ranges{ranges()[0], ranges()[1], ranges()[2]}), (Ranges{{1, 100}, {1, 10}, {1, 100}}))
      << "a luck of 5 makes it critical: the band roll follows";
  EXPECT_NE(r.attacker_flags & kCombatResultCritical, 0);

  ASSERT_EQ(obj_move_to_tile(bot_, from_player(1, 1), 0, nullptr), 0);
  wield(obj_dude, kSampleKnuckles);
  const int punch = chance(obj_dude, bot_, kHitModeRightPrimary);
  seed_for({{1, 100, 1, punch}});
  r = record(obj_dude, bot_);
  compute_attack(&r);
  ASSERT_GE(draws.size(), 3u);
  EXPECT_EQ((Ranges{ranges()[0], ranges()[1]}), (Ranges{{1, 100}, {1, 100}}))
      << "perk 117's knock-out roll before the damage";

  clear_map();
  bot_ = foe(kFieldBotPid, from_player(1, 1));
  const int special = chance(obj_dude, bot_, 13);
  ASSERT_GT(special, 0);
  seed_for({{1, 100, 1, special}, {1, 100, 1, 40}});
  r = record(obj_dude, bot_, 13);
  compute_attack(&r);
  ASSERT_GE(draws.size(), 3u);
  EXPECT_EQ((Ranges{ranges()[0], ranges()[1], ranges()[2]}), (Ranges{{1, 100}, {1, 100}, {1, 100}}))
      << "hit mode 13 turns critical at 40 or below: the band roll follows";
  EXPECT_NE(r.attacker_flags & kCombatResultCritical, 0);
}

// Perk 25: a melee hit from behind (both facing the same way, or one step apart) while
// sneaking, on a defender that is not after the player, does double damage.
TEST_F(AttackTest, ASilentStrikeFromBehindDoublesTheDamage) {
  ASSERT_EQ(obj_move_to_tile(bot_, from_player(1, 1), 0, nullptr), 0);
  ProtoWeaponData& w = item_proto_of(kSampleSpanner).data.weapon;
  w.min_damage = 30;
  w.max_damage = 30 - stat_get_value(obj_dude, kStatMeleeDamage);
  data_of(bot_).base_stats[kStatDamageThreshold] = 0;
  data_of(bot_).base_stats[kStatDamageResistance] = 0;
  wield(obj_dude, kSampleSpanner);
  perk_add_force(obj_dude, 25);
  const int c = chance(obj_dude, bot_);
  struct Case {
    const char* name;
    bool sneaking;
    int bot_rotation;
    bool after_player;
    int damage;
  };
  const Case cases[] = {
      {"from behind", true, 1, false, 60},           {"one step beside", true, 2, false, 60},
      {"face to face", true, 4, false, 30},          {"not sneaking", false, 1, false, 30},
      {"it is after the player", true, 1, true, 30},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.sneaking) {
      player().flags |= 1 << kPlayerFlagSneak;
    } else {
      player().flags &= ~(1 << kPlayerFlagSneak);
    }
    obj_dude->rotation = 1;
    bot_->rotation = k.bot_rotation;
    bot_->data.critter.combat.who_hit_me = k.after_player ? obj_dude : nullptr;
    seed_for({{1, 100, 1, c}});
    AttackRecord r = record(obj_dude, bot_);
    ASSERT_EQ(compute_attack(&r), 0);
    EXPECT_EQ(r.attacker_flags, kCombatResultHit);
    EXPECT_EQ(r.defender_damage, k.damage);
  }
  player().flags &= ~(1 << kPlayerFlagSneak);
}

// A missed grenade lands 1..distance/2 hexes away in a random direction and blows up there.
TEST_F(AttackTest, AMissedGrenadeLandsNearAndBlowsUpThere) {
  clear_map();
  Object* far = foe(kFieldBotPid, from_player(1, 6));
  wield(obj_dude, kSampleBlastCharge);
  const int c = chance(obj_dude, far);
  ASSERT_LT(c, 100);
  seed_for({{1, 100, std::max(1, c + 1), 100}, {0, 5, 3, 3}, {1, 3, 3, 3}});
  AttackRecord r = record(obj_dude, far);
  ASSERT_EQ(compute_attack(&r), 0);
  EXPECT_EQ(ranges(), (Ranges{{1, 100}, {0, 5}, {1, 3}}))
      << "no one stands within 2 hexes of where it lands: no damage rolls";
  EXPECT_EQ(r.target_tile, tile_in_direction(far->tile, 3, 3));
  EXPECT_EQ(r.attacker_flags & kCombatResultHit, 0);
  EXPECT_EQ(r.extras_count, 0);

  // A critter two hexes from where it lands is caught by the blast.
  Object* near = foe(kFieldBotPid, tile_in_direction(tile_in_direction(far->tile, 3, 3), 4, 2));
  seed_for({{1, 100, std::max(1, c + 1), 100}, {0, 5, 3, 3}, {1, 3, 3, 3}});
  r = record(obj_dude, far);
  ASSERT_EQ(compute_attack(&r), 0);
  ASSERT_EQ(r.extras_count, 1);
  EXPECT_EQ(r.extras[0], near);
  EXPECT_EQ(ranges().size(), 4u) << "the extra's damage roll";
}

// A shot that misses flies on: a wall behind the target stops it and becomes the defender.
TEST_F(AttackTest, AMissedShotStopsAtTheFirstObjectBehind) {
  wield(obj_dude, kSamplePistol);
  Object* wall = put(kSampleWallEw, from_player(1, 5));
  const int c = chance(obj_dude, bot_);
  seed_for({{1, 100, std::max(1, c + 1), 100}});
  AttackRecord r = record(obj_dude, bot_);
  ASSERT_EQ(compute_attack(&r), 0);
  EXPECT_EQ(r.defender, wall);
  EXPECT_EQ(r.target_tile, wall->tile);
  EXPECT_EQ(r.aimed_defender, bot_);
  EXPECT_EQ(r.attacker_flags, kCombatResultHit) << "it struck the wall";
  EXPECT_EQ(r.defender_damage, 0) << "walls take nothing";
}

// A flame gives its defender one round at most (the direct roll) and each critter on its lines
// one round, up to six extras; the line rolls come in the order the lines meet the critters.
TEST_F(AttackTest, AFlameSpreadsOneRoundToEachCritterUpToSix) {
  clear_map();
  item_proto_of(kSampleFlameTube).data.weapon.max_range1 = 12;
  Object* defender = foe(kFieldBotPid, from_player(1, 3));
  std::vector<Object*> behind;
  for (int hexes = 4; hexes <= 10; ++hexes)
    behind.push_back(foe(kFieldBotPid, from_player(1, hexes)));
  wield(obj_dude, kSampleFlameTube);
  CombatStartInfo start{};
  start.to_hit_bonus = 500;  // every chance is 95
  start.max_damage = INT32_MAX;
  combat_attack_set_start_record(&start);
  // The burst's roll, the direct round's, the defender met on the centre line, then each
  // critter behind it and its damage.
  std::vector<WantedDraw> wanted = {{1, 100, 1, 95}, {1, 100, 1, 95}, {1, 100, 1, 95}};
  for (int i = 0; i < 6; ++i) {
    wanted.push_back({1, 100, 1, 95});
    wanted.push_back({10, 20, 10, 20});
  }
  seed_for(wanted);
  AttackRecord r = record(obj_dude, defender);
  ASSERT_EQ(compute_attack(&r), 0);
  ASSERT_EQ(r.extras_count, 6);
  EXPECT_EQ(std::vector<Object*>(r.extras, r.extras + 6),
            std::vector<Object*>(behind.begin(), behind.begin() + 6));
  ASSERT_EQ(draws.size(), 3u + 12u + 1u) << "the side lines meet nobody once six are caught";
  for (int i = 0; i < 6; ++i) {
    // One round each: the power pack doubles it, the critter has no fire armour.
    EXPECT_EQ(r.extras_damage[i], 2 * draws[4 + 2 * i].value);
    EXPECT_EQ(r.extras_hit_location[i], kHitLocationTorso);
  }
  EXPECT_EQ(r.defender_damage, 2 * draws.back().value) << "one round on the defender";
  EXPECT_EQ(r.attacker_flags, kCombatResultHit);
  EXPECT_EQ(r.rounds_used, 1);
}

// A burst fires the smaller of the loaded rounds and its burst; an empty gun cannot fire.
TEST_F(AttackTest, ABurstFiresWhatIsLoadedUpToItsRounds) {
  Object* gun = wield(obj_dude, kSampleDrumGun);
  player().base_stats[kStatStrength] = 10;
  item_set_ammo_count(gun, 5);
  AttackRecord r = record(obj_dude, bot_, kHitModeRightSecondary);
  ASSERT_EQ(compute_attack(&r), 0);
  EXPECT_EQ(r.rounds_used, 5);
  item_set_ammo_count(gun, 40);
  r = record(obj_dude, bot_, kHitModeRightSecondary);
  ASSERT_EQ(compute_attack(&r), 0);
  EXPECT_EQ(r.rounds_used, 8);
  item_set_ammo_count(gun, 0);
  r = record(obj_dude, bot_, kHitModeRightSecondary);
  draws.clear();
  EXPECT_EQ(compute_attack(&r), -1);
  EXPECT_TRUE(draws.empty());
}

// The start record's damage bonus and bounds, and forced flags; deaths are marked.
TEST_F(AttackTest, TheStartRecordBoundsTheDamageAndDeathsAreMarked) {
  wield(obj_dude, kSamplePistol);
  give_fight_art(obj_dude, item_weapon_art_code(item_in_hand_for_hit_mode(obj_dude, 2)));
  give_fight_art(bot_, 0);
  obj_dude->data.critter.combat.ap = 10;
  CombatStartInfo start{};
  start.damage_bonus = 100;
  start.max_damage = 7;
  start.force_result_flags = 1;
  start.defender_results = kCombatResultKnockedDown;
  start.to_hit_bonus = 500;
  combat_attack_set_start_record(&start);
  ASSERT_EQ(combat_attack(obj_dude, bot_, kHitModeRightPrimary, kHitLocationUncalled), 0);
  EXPECT_EQ(combat_main_attack.defender_damage, 7);
  EXPECT_EQ(combat_main_attack.defender_flags, kCombatResultKnockedDown);
  EXPECT_EQ(combat_attack_due, kCombatDueResults | kCombatDueMessages);
  EXPECT_EQ(obj_dude->data.critter.combat.who_hit_me, bot_);
  combat_attack_set_start_record(nullptr);

  bot_->data.critter.hp = 5;
  AttackRecord r = record(obj_dude, bot_);
  r.attacker_flags = kCombatResultHit;
  r.defender_damage = 5;
  combat_mark_deaths(&r);
  EXPECT_NE(r.defender_flags & kCombatResultDead, 0);
  r.defender_damage = 4;
  r.defender_flags = 0;
  combat_mark_deaths(&r);
  EXPECT_EQ(r.defender_flags, 0);
  Object* shell = foe(kSampleStoneShell, from_player(3, 1));
  shell->data.critter.hp = 1;
  r = record(obj_dude, shell);
  r.defender_damage = 50;
  combat_mark_deaths(&r);
  EXPECT_EQ(r.defender_flags, 0) << "critter flag 0x400: nothing kills it";
}

// Objects the attack in progress names are forgotten when they are destroyed.
TEST_F(AttackTest, TheAttackInProgressForgetsDestroyedObjects) {
  Object* other = foe(kFieldBotPid, from_player(2, 2));
  combat_attack_record_init(&combat_main_attack, obj_dude, bot_, kHitModePunch, 3);
  combat_main_attack.extras[0] = other;
  combat_main_attack.extras[1] = bot_;
  combat_main_attack.extras_damage[1] = 9;
  combat_main_attack.extras_count = 2;
  obj_destroy(other, nullptr);
  EXPECT_EQ(combat_main_attack.extras_count, 1);
  EXPECT_EQ(combat_main_attack.extras[0], bot_);
  EXPECT_EQ(combat_main_attack.extras_damage[0], 9);
  obj_destroy(bot_, nullptr);
  EXPECT_EQ(combat_main_attack.defender, nullptr);
  EXPECT_EQ(combat_main_attack.aimed_defender, nullptr);
  EXPECT_EQ(combat_main_attack.extras_count, 0);
  combat_attack_record_init(&combat_main_attack, obj_dude, nullptr, kHitModePunch, 3);
}

// The reasons an attack is refused, each in its turn.
TEST_F(AttackTest, TheChecksThatRefuseAnAttack) {
  struct Case {
    const char* name;
    int32_t weapon;
    int hexes;
    int32_t results;
    int ap;
    int reason;
  };
  const Case cases[] = {
      {"possible", kSamplePistol, 3, 0, 10, 0},
      {"no action points", kSamplePistol, 3, 0, 2, 3},
      {"out of range", kSampleSpanner, 3, 0, 10, 2},
      {"both arms", kSampleSpanner, 1, 0x30, 10, 7},
      {"one arm, two hands", kSampleLongRifle, 3, 0x10, 10, 6},
      {"one arm, one hand", kSamplePistol, 3, 0x20, 10, 0},
      {"empty", kSamplePistol, 3, 0, 10, 1},
      {"a wall in the way", kSamplePistol, 3, 0, 10, 5},
      {"dead", kSamplePistol, 3, 0, 10, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_map();
    Object* target = foe(kFieldBotPid, from_player(1, c.hexes));
    Object* weapon = wield(obj_dude, c.weapon);
    if (std::string(c.name) == "empty") item_set_ammo_count(weapon, 0);
    if (std::string(c.name) == "a wall in the way") put(kSampleWallEw, from_player(1, 2));
    if (std::string(c.name) == "dead") target->data.critter.combat.results |= kCombatResultDead;
    obj_dude->data.critter.combat.results = c.results;
    obj_dude->data.critter.combat.ap = c.ap;
    EXPECT_EQ(combat_attack_check(obj_dude, target, kHitModeRightPrimary, 0), c.reason);
  }
  obj_dude->data.critter.combat.results = 0;
  EXPECT_EQ(combat_attack_check(obj_dude, nullptr, kHitModeRightPrimary, 0), 0)
      << "no target: a range of 1 and a free line";
}

}  // namespace
}  // namespace rulestest
