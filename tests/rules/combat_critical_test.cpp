// Critical hits and failures: the tables' bounds and their given rows, the bands of the rolls,
// a critical hit's roll, flags, message and immunities, and the effects of critical failures
// with the draws each one makes.
#include <set>
#include <string>

#include "files/message.h"
#include "game/gametime.h"
#include "rules/combat_ai.h"
#include "rules/combat_fixture.h"
#include "tools/sample/combat_texts.h"

namespace rulestest {
namespace {

using namespace sample;
using Ranges = std::vector<std::pair<int, int>>;

constexpr int32_t kTableBits = 0xFF | 0x400 | 0x800 | 0x1000 | 0x4000 | 0x8000 | 0x200000;

// The first text of each kill type's own range.
int kind_base(int kill_type) {
  if (kill_type <= 14) return 5000 + 100 * kill_type;
  return 6700 + 100 * (kill_type - 15);
}

TEST(CriticalTables, EveryEntryKeepsToTheBoundsAndTheTextsExist) {
  std::set<int> texts;
  for (const MsgRecord& r : sample_combat_texts()) texts.insert(r.number);
  int32_t used = 0;
  for (int kind = 0; kind < kKillTypeCount; ++kind) {
    const int base = kind_base(kind);
    for (int location = 0; location < kHitLocationCount; ++location) {
      int previous = 2;
      for (int band = 0; band < kCriticalBands; ++band) {
        const CriticalEntry& e = *combat_critical_entry(kind, location, band);
        SCOPED_TRACE("kill type " + std::to_string(kind) + " location " + std::to_string(location) +
                     " band " + std::to_string(band));
        EXPECT_GE(e.multiplier, 2);
        EXPECT_LE(e.multiplier, 8);
        EXPECT_GE(e.multiplier, previous) << "severity falls with the band";
        previous = e.multiplier;
        EXPECT_EQ(e.flags & ~kTableBits, 0);
        EXPECT_EQ(e.failure_flags & ~kTableBits, 0);
        used |= e.flags | e.failure_flags;
        EXPECT_TRUE(std::set<int>({-1, 0, 2, 5, 6}).count(e.check_stat)) << e.check_stat;
        const bool own = e.message > base && e.message < base + 100;
        EXPECT_TRUE(own || (e.message >= 5001 && e.message <= 5037)) << e.message;
        EXPECT_TRUE(texts.count(e.message)) << e.message;
        if (e.check_stat == -1) {
          EXPECT_EQ(e.failure_message, 5000);
          continue;
        }
        EXPECT_GE(e.check_modifier, -3);
        EXPECT_LE(e.check_modifier, 4);
        const bool own_failure = e.failure_message > base && e.failure_message < base + 100;
        EXPECT_TRUE(own_failure || (e.failure_message >= 5001 && e.failure_message <= 5037));
        EXPECT_TRUE(texts.count(e.failure_message)) << e.failure_message;
      }
    }
  }
  EXPECT_EQ(used, kTableBits) << "every bit of the tables is used somewhere";
  for (int location = 0; location < kHitLocationCount; ++location) {
    for (int band = 0; band < kCriticalBands; ++band) {
      const CriticalEntry& e = *combat_player_critical_entry(location, band);
      EXPECT_TRUE(texts.count(e.message)) << e.message;
      EXPECT_GE(e.message, 6500);
      EXPECT_LE(e.message, 6526);
      if (e.check_stat != -1) {
        EXPECT_TRUE(texts.count(e.failure_message)) << e.failure_message;
      }
    }
  }
}

// The sample's "combat.msg" as the engine reads it holds every text the tables name.
TEST_F(CombatTest, TheSampleCombatListHoldsTheTablesTexts) {
  MessageList list;
  ASSERT_EQ(message_init(&list), 1);
  ASSERT_EQ(message_load(&list, "game\\combat.msg"), 1);
  for (const MsgRecord& r : sample_combat_texts()) {
    MessageListItem item;
    item.num = r.number;
    ASSERT_EQ(message_search(&list, &item), 1) << r.number;
    EXPECT_EQ(std::string(item.text), r.text);
  }
  message_exit(&list);
}

TEST(CriticalTables, TheGivenRowsAreAsWritten) {
  struct Row {
    int kind;
    int location;
    int band;
    CriticalEntry entry;
  };
  const Row rows[] = {
      {0, kHitLocationHead, 0, {4, 0, -1, 0, 0, 5001, 5000}},
      {0, kHitLocationHead, 4, {6, 0x801, 6, 0, 0x40, 5005, 5006}},
      {0, kHitLocationHead, 5, {6, 0x80, -1, 0, 0, 5007, 5000}},
      {0, kHitLocationLeftArm, 2, {4, 0, 2, -3, 0x10, 5010, 5011}},
      {0, kHitLocationTorso, 4, {6, 0x801, -1, 0, 0, 5020, 5000}},
      {0, kHitLocationRightLeg, 4, {4, 0x80a, 2, 0, 0x1, 5025, 5026}},
      {0, kHitLocationEyes, 0, {4, 0, 6, 4, 0x40, 5027, 5028}},
      {0, kHitLocationEyes, 4, {8, 0x841, -1, 0, 0, 5031, 5000}},
      {0, kHitLocationGroin, 1, {3, 0x800, 2, -3, 0x2, 5034, 5035}},
      {0, kHitLocationUncalled, 2, {4, 0, -1, 0, 0, 5018, 5000}},
      // Of the player's table: rolls, the death of the eyes and the uncalled row.
      {-1, kHitLocationHead, 3, {3, 0x802, 2, 2, 0x1, 6503, 6502}},
      {-1, kHitLocationLeftArm, 1, {2, 0x8000, -1, 0, 0, 6507, 5000}},
      {-1, kHitLocationTorso, 5, {4, 0x802, 6, 2, 0x80, 6503, 6513}},
      {-1, kHitLocationRightLeg, 5, {4, 0x809, -1, 0, 0, 6517, 5000}},
      {-1, kHitLocationLeftLeg, 2, {3, 0x2, 2, 0, 0x4, 6514, 6515}},
      {-1, kHitLocationEyes, 2, {3, 0x800, 6, 3, 0x40, 6501, 6519}},
      {-1, kHitLocationEyes, 5, {6, 0x80, -1, 0, 0, 6522, 5000}},
      {-1, kHitLocationGroin, 3, {3, 0x2, 2, 4, 0x1, 6524, 6525}},
      {-1, kHitLocationUncalled, 4, {4, 0x802, -1, 0, 0, 6503, 5000}},
  };
  for (const Row& r : rows) {
    const CriticalEntry& e = r.kind == -1 ? *combat_player_critical_entry(r.location, r.band)
                                          : *combat_critical_entry(r.kind, r.location, r.band);
    SCOPED_TRACE("kind " + std::to_string(r.kind) + " location " + std::to_string(r.location) +
                 " band " + std::to_string(r.band));
    EXPECT_EQ(e.multiplier, r.entry.multiplier);
    EXPECT_EQ(e.flags, r.entry.flags);
    EXPECT_EQ(e.check_stat, r.entry.check_stat);
    EXPECT_EQ(e.message, r.entry.message);
    if (e.check_stat == -1) continue;
    EXPECT_EQ(e.check_modifier, r.entry.check_modifier);
    EXPECT_EQ(e.failure_flags, r.entry.failure_flags);
    EXPECT_EQ(e.failure_message, r.entry.failure_message);
  }
  // The failure table, row by row.
  const int32_t failures[7][5] = {
      {0, 0x8000, 0x8000, 0x80002, 0x200000},       {0, 0x8000, 0x4000, 0x100000, 0x10000},
      {0, 0x20000, 0x4000, 0x100000, 0x2000},       {0x8000, 0x28000, 0xc000, 0x100000, 0x9000},
      {0x40000, 0x4000, 0x84000, 0x100000, 0x1000}, {0x8000, 0x40000, 0x2000, 0x100000, 0x9002},
      {0, 0x8000, 0x100000, 0x2000, 0x9400},
  };
  for (int row = 0; row < 7; ++row) {
    for (int band = 0; band < 5; ++band) {
      EXPECT_EQ(combat_critical_failure_entry(row, band), failures[row][band]) << row << band;
    }
  }
}

TEST(CriticalTables, BandsOfTheRolls) {
  const int hit[][2] = {{-50, 0}, {20, 0}, {21, 1}, {45, 1},  {46, 2},  {70, 2},
                        {71, 3},  {90, 3}, {91, 4}, {100, 4}, {101, 5}, {180, 5}};
  for (const auto& c : hit) EXPECT_EQ(combat_critical_hit_band(c[0]), c[1]) << c[0];
  const int failure[][2] = {{-20, 0}, {20, 0}, {21, 1}, {50, 1}, {51, 2},
                            {75, 2},  {76, 3}, {95, 3}, {96, 4}, {125, 4}};
  for (const auto& c : failure) EXPECT_EQ(combat_critical_failure_band(c[0]), c[1]) << c[0];
}

// A kill type outside the tables reads table 0 and says so.
TEST_F(CombatTest, AKillTypeOutsideTheTablesReadsTableZero) {
  EXPECT_EQ(combat_critical_entry(19, kHitLocationEyes, 4),
            combat_critical_entry(0, kHitLocationEyes, 4));
  EXPECT_EQ(combat_critical_entry(-3, kHitLocationHead, 0),
            combat_critical_entry(0, kHitLocationHead, 0));
  EXPECT_NE(debug_.text().find("kill type 19"), std::string::npos);
}

class CriticalHitTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    bot_ = foe(kFieldBotPid, from_player(1, 1));
    data_of(bot_).kill_type = 0;
  }
  void set_better_criticals(Object* critter, int value) {
    data_of(critter).bonus_stats[kStatBetterCriticals] =
        value - stat_get_value(critter, kStatBetterCriticals) +
        data_of(critter).bonus_stats[kStatBetterCriticals];
  }
  AttackRecord record_at(Object* attacker, Object* defender, int location) {
    AttackRecord r;
    combat_attack_record_init(&r, attacker, defender, kHitModeRightPrimary, location);
    return r;
  }
  Object* bot_ = nullptr;
};

// Each case: the band roll (1..100 plus better criticals) picks the band, the defender's stat
// roll (1..10 against the stat plus the entry's modifier) its outcome; the draws are the band
// roll, the stat roll when the entry has one and nothing more.
TEST_F(CriticalHitTest, TheBandPicksTheEntryAndTheStatRollItsOutcome) {
  struct Case {
    const char* name;
    bool on_player;
    int better_criticals;
    WantedDraw band_roll;
    int location;
    int stat;  // the defender's stat of the entry's roll (-1: none), its value and roll
    int stat_value;
    WantedDraw stat_roll;
    int multiplier;
    int32_t flags;
    int message;
  };
  const Case cases[] = {
      // Above 100 always: band 5; the head's death has no roll.
      {"band 5 head", false, 100, {1, 100, 1, 100}, kHitLocationHead, -1, 0, {}, 6, 0x80, 5007},
      {"band 0 eyes, LK 10 + 4 passes",
       false,
       0,
       {1, 100, 1, 20},
       kHitLocationEyes,
       kStatLuck,
       10,
       {1, 10, 1, 10},
       4,
       0,
       5027},
      {"band 0 groin, EN 1 + 2 fails a 4",
       false,
       0,
       {1, 100, 1, 20},
       kHitLocationGroin,
       kStatEndurance,
       1,
       {1, 10, 4, 10},
       3,
       0x2,
       5033},
      {"band 0 groin, EN 1 + 2 passes a 3",
       false,
       0,
       {1, 100, 1, 20},
       kHitLocationGroin,
       kStatEndurance,
       1,
       {1, 10, 1, 3},
       3,
       0,
       5032},
      {"band 2 left arm, EN 10 - 3 passes",
       false,
       0,
       {1, 100, 46, 70},
       kHitLocationLeftArm,
       kStatEndurance,
       10,
       {1, 10, 1, 7},
       4,
       0,
       5010},
      {"band 2 left arm, EN 10 - 3 fails",
       false,
       0,
       {1, 100, 46, 70},
       kHitLocationLeftArm,
       kStatEndurance,
       10,
       {1, 10, 8, 10},
       4,
       0x10,
       5011},
      {"band 3 torso of the player",
       true,
       0,
       {1, 100, 71, 90},
       kHitLocationTorso,
       -1,
       0,
       {},
       3,
       0x802,
       6503},
      {"the player's eyes in band 5 die",
       true,
       100,
       {1, 100, 1, 100},
       kHitLocationEyes,
       -1,
       0,
       {},
       6,
       0x80,
       6522},
      {"the player's head in band 5, EN 1 - 2 fails",
       true,
       100,
       {1, 100, 1, 100},
       kHitLocationHead,
       kStatEndurance,
       1,
       {1, 10, 1, 10},
       6,
       0x880,
       6505},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* defender = c.on_player ? obj_dude : bot_;
    Object* attacker = c.on_player ? bot_ : obj_dude;
    set_better_criticals(attacker, c.better_criticals);
    if (c.stat != -1) {
      data_of(defender).base_stats[c.stat] = c.stat_value;
      data_of(defender).bonus_stats[c.stat] = 0;
    }
    AttackRecord r = record_at(attacker, defender, c.location);
    std::vector<WantedDraw> wanted = {c.band_roll};
    if (c.stat != -1) wanted.push_back(c.stat_roll);
    seed_for(wanted);
    EXPECT_EQ(combat_critical_hit(&r), c.multiplier);
    EXPECT_EQ(r.defender_flags, c.flags);
    EXPECT_EQ(r.critical_message, c.message);
    EXPECT_EQ(r.attacker_flags, kCombatResultCritical);
    std::vector<std::pair<int, int>> expected = {{1, 100}};
    if (c.stat != -1) expected.push_back({1, 10});
    EXPECT_EQ(ranges(), expected);
    set_better_criticals(attacker, 0);
  }
}

TEST_F(CriticalHitTest, BetterCriticalsOfEightyReachBandFive) {
  set_better_criticals(obj_dude, 80);
  seed_for({{1, 100, 21, 100}});
  AttackRecord r = record_at(obj_dude, bot_, kHitLocationHead);
  EXPECT_EQ(combat_critical_hit(&r), 6);
  EXPECT_EQ(r.defender_flags, 0x80);
  seed_for({{1, 100, 1, 20}, {1, 10, 1, 1}});
  r = record_at(obj_dude, bot_, kHitLocationHead);
  combat_critical_hit(&r);
  EXPECT_EQ(r.critical_message, 5005) << "band 4: 81..100, the luck roll passed";
}

// No critical effect on a critter that nothing hurts, nor on an object that is no critter;
// a knock-out weapon adds its bit; a critter that keeps its weapon cannot drop it; the random
// limb becomes one limb by one roll.
TEST_F(CriticalHitTest, ImmunitiesKnockOutWeaponsAndTheRandomLimb) {
  Object* shell = foe(kSampleStoneShell, from_player(2, 1));
  AttackRecord r = record_at(obj_dude, shell, kHitLocationHead);
  draws.clear();
  EXPECT_EQ(combat_critical_hit(&r), 2);
  EXPECT_EQ(r.defender_flags | r.attacker_flags, 0);
  EXPECT_TRUE(draws.empty());
  Object* tree = put(kSampleTree, from_player(3, 2));
  r = record_at(obj_dude, tree, kHitLocationTorso);
  EXPECT_EQ(combat_critical_hit(&r), 2);
  EXPECT_TRUE(draws.empty());

  wield(obj_dude, kSampleKnuckles);
  seed_for({{1, 100, 1, 20}});
  r = record_at(obj_dude, bot_, kHitLocationTorso);
  combat_critical_hit(&r);
  EXPECT_EQ(r.defender_flags, kCombatResultKnockedOut);

  // An arm in band 5 of kill type 0 drops the weapon (0x4000) unless the critter keeps it.
  set_better_criticals(obj_dude, 100);
  Object* keeper = foe(kSampleIronKeeper, from_player(4, 1));
  data_of(keeper).kill_type = 0;
  r = record_at(obj_dude, keeper, kHitLocationLeftArm);
  combat_critical_hit(&r);
  EXPECT_EQ(r.defender_flags, 0x810 | kCombatResultKnockedOut);
  r = record_at(obj_dude, bot_, kHitLocationLeftArm);
  combat_critical_hit(&r);
  EXPECT_EQ(r.defender_flags, 0x4810 | kCombatResultKnockedOut);

  EXPECT_EQ(combat_result_immunities(keeper, nullptr), kCombatResultDropsWeapon);
  EXPECT_EQ(combat_result_immunities(bot_, nullptr), 0);
  EXPECT_EQ(combat_result_immunities(tree, nullptr), 0);
  Object* pistol = make(kSamplePistol);
  item_proto_of(kSamplePistol).extended_flags |= kItemHiddenFlag;
  EXPECT_EQ(combat_result_immunities(bot_, pistol), kCombatResultDropsWeapon);
  item_proto_of(kSamplePistol).extended_flags &= ~kItemHiddenFlag;

  const int32_t limbs[4] = {0x04, 0x08, 0x10, 0x20};
  for (int i = 0; i < 4; ++i) {
    seed_for({{0, 3, i, i}});
    EXPECT_EQ(combat_cripple_random_limb(0x200000 | 0x800), 0x800 | limbs[i]);
  }
  draws.clear();
  EXPECT_EQ(combat_cripple_random_limb(0x802), 0x802);
  EXPECT_TRUE(draws.empty());
}

class CriticalFailureTest : public CriticalHitTest {
 protected:
  void SetUp() override {
    CriticalHitTest::SetUp();
    if (HasFatalFailure()) return;
    game_time_set(6 * 864000 + 1);
    player().base_stats[kStatLuck] = 5;
  }
  // A fumble of the player with a weapon whose failure row is set, its roll in a band.
  AttackRecord fumble(int32_t pid, int row, int band) {
    obj_dude->data.critter.combat.ap = 7;
    wield(obj_dude, pid);
    item_proto_of(pid).data.weapon.critical_failure_type = row;
    const int bands[5][2] = {{1, 20}, {21, 50}, {51, 75}, {76, 95}, {96, 100}};
    AttackRecord r = record_at(obj_dude, bot_, kHitLocationTorso);
    r.attacker_flags = kCombatResultHit;
    seed_for({{1, 100, bands[band][0], bands[band][1]}});
    EXPECT_EQ(combat_critical_failure(&r), 0);
    return r;
  }
};

TEST_F(CriticalFailureTest, TheRowAndBandGiveTheAttackersFlagsAndTheirEffects) {
  // Row 2, band 1 empties a gun: every loaded round counts as used.
  AttackRecord r = fumble(kSampleLongRifle, 2, 1);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultEmptiesGun);
  EXPECT_EQ(r.rounds_used, 5);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{1, 100}}));
  // The same entry on a melee weapon only marks the attack critical.
  r = fumble(kSampleSpanner, 2, 1);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical);
  EXPECT_EQ(r.rounds_used, 0);
  // Band 0 of row 0: nothing at all, a plain miss.
  r = fumble(kSampleSpanner, 0, 0);
  EXPECT_EQ(r.attacker_flags, 0);
  // Row 0, band 1: the turn is lost with the action points left.
  r = fumble(kSampleSpanner, 0, 1);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultLosesTurn);
  EXPECT_EQ(obj_dude->data.critter.combat.ap, 0);
  // Row 1, band 4: the attacker hits itself with the weapon (its damage roll follows).
  r = fumble(kSampleSpanner, 1, 4);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultHitsSelf);
  const int most = 5 + stat_get_value(obj_dude, kStatMeleeDamage);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{1, 100}, {1, most}}));
  // Row 0, band 4: a random limb of the attacker.
  r = fumble(kSampleSpanner, 0, 4);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{1, 100}, {0, 3}}));
  EXPECT_EQ(r.attacker_flags & ~0x3C, kCombatResultCritical);
  EXPECT_EQ(__builtin_popcount(r.attacker_flags & 0x3C), 1) << "one limb bit";
  // Row 5, band 2: 0x2000 alone; row 4, band 2: 1..5 damage to itself and the weapon dropped.
  r = fumble(kSampleSpanner, 5, 2);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultFumble);
  r = fumble(kSampleSpanner, 4, 2);
  EXPECT_EQ(ranges(), (std::vector<std::pair<int, int>>{{1, 100}, {1, 5}}));
  EXPECT_GE(r.attacker_damage, 1);
  EXPECT_LE(r.attacker_damage, 5);
  // A hit on a random other target with nobody to take it: the defender stays.
  r = fumble(kSampleSpanner, 1, 3);
  EXPECT_EQ(r.defender, bot_);
  EXPECT_EQ(r.target_tile, bot_->tile);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultRandomTarget);
}

// A wild shot at a random target: a random start in the AI's copy of the combat list, then the
// first entry that is neither attacker nor defender, lies in the attacker's facing and can be
// attacked; it takes the gun's every loaded round.
TEST_F(CriticalFailureTest, AWildShotFindsTheFirstFacedTargetFromARandomStart) {
  Object* behind = foe(kFieldBotPid, from_player(4, 2));
  Object* front = foe(kFieldBotPid, from_player(0, 2));
  Object* list[] = {obj_dude, bot_, behind, front};
  combat_ai_list_copy(4, list);
  AttackRecord r = fumble(kSampleLongRifle, 2, 3);
  EXPECT_EQ(r.defender, front);
  EXPECT_EQ(r.target_tile, front->tile);
  EXPECT_EQ(r.defender_hit_location, kHitLocationTorso);
  EXPECT_EQ(r.attacker_flags, kCombatResultHit | kCombatResultRandomTarget);
  Ranges expected = {{1, 100}, {0, 3}};
  for (int i = 0; i < 5; ++i) expected.push_back({8, 20});
  EXPECT_EQ(ranges(), expected) << "the band, the start, then the damage of five rounds";

  Object* only[] = {obj_dude, bot_, behind};
  combat_ai_list_copy(3, only);
  r = fumble(kSampleLongRifle, 2, 3);
  EXPECT_EQ(r.defender, bot_) << "nobody faced: the aimed-at defender stays";
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultRandomTarget);
  combat_ai_list_free();
}

TEST_F(CriticalFailureTest, RowsOutsideTheTableCountAsRowZero) {
  AttackRecord r = fumble(kSampleSpanner, 9, 1);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultLosesTurn);
  EXPECT_NE(debug_.text().find("row 9"), std::string::npos);
  r = fumble(kSampleSpanner, -1, 1);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultLosesTurn);
}

// Luck moves the band: 1..100 - 5 x (LK - 5).
TEST_F(CriticalFailureTest, LuckMovesTheBand) {
  player().base_stats[kStatLuck] = 1;  // +20: a roll of 1 is band 1
  obj_dude->data.critter.combat.ap = 7;
  wield(obj_dude, kSampleSpanner);
  seed_for({{1, 100, 1, 1}});
  AttackRecord r = record_at(obj_dude, bot_, kHitLocationTorso);
  combat_critical_failure(&r);
  EXPECT_EQ(r.attacker_flags, kCombatResultCritical | kCombatResultLosesTurn);
}

// The player cannot fumble in the first six days; a critter that nothing hurts never does.
TEST_F(CriticalFailureTest, NoFumblesInTheFirstSixDaysNorForTheUnhurtable) {
  game_time_set(6 * 864000 - 1);
  wield(obj_dude, kSampleSpanner);
  AttackRecord r = record_at(obj_dude, bot_, kHitLocationTorso);
  r.attacker_flags = kCombatResultHit;
  draws.clear();
  EXPECT_EQ(combat_critical_failure(&r), 0);
  EXPECT_EQ(r.attacker_flags, 0);
  EXPECT_TRUE(draws.empty());
  game_time_set(6 * 864000);
  combat_critical_failure(&r);
  EXPECT_FALSE(draws.empty());

  Object* shell = foe(kSampleStoneShell, from_player(2, 1));
  r = record_at(shell, obj_dude, kHitLocationTorso);
  draws.clear();
  combat_critical_failure(&r);
  EXPECT_EQ(r.attacker_flags, 0);
  EXPECT_TRUE(draws.empty());
}

}  // namespace
}  // namespace rulestest
