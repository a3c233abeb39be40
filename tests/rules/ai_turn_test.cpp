// The AI's turn on small built maps: fleeing when hurt and safety beyond max_dist, healing by
// chem_use and AP, extra drugs on every third round, aiming by IN and difficulty, running out of
// ammunition, the cap of 10 attack rounds, and taunts.
#include <algorithm>
#include <string>

#include "files/message.h"
#include "game/anim_driver.h"
#include "game/anim_path.h"
#include "game/game.h"
#include "platform/input.h"
#include "rules/ai_fixture.h"
#include "rules/combat_ai_internal.h"
#include "ui/inven.h"

namespace rulestest {
namespace {

using namespace sample;

class AiTurnTest : public AiTest {
 protected:
  void SetUp() override {
    AiTest::SetUp();
    if (HasFatalFailure()) return;
    message_init(&game_misc_messages);
    ASSERT_EQ(message_load(&game_misc_messages, "game\\misc.msg"), 1);
    bot_ = foe(kFieldBotPid, from_player(0, 3));
    bot_->data.critter.hp = stat_get_value(bot_, kStatMaxHitPoints);
    bot_->data.critter.combat.ap = 10;
    combat_round = 0;
    debug_.clear();
  }
  void TearDown() override {
    message_exit(&game_misc_messages);
    AiTest::TearDown();
  }
  size_t count(const std::string& what) const {
    const std::string text = debug_.text();
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  bool drew(int min, int max) const {
    for (const Draw& d : draws) {
      if (d.min == min && d.max == max) return true;
    }
    return false;
  }
  Object* bot_ = nullptr;
};

// Hurt below min_hp, hurt where the packet minds it, or fleeing already: the critter runs and
// does nothing else; already farther than max_dist from its danger it only stops attacking.
TEST_F(AiTurnTest, HurtCrittersRunAwayAndNothingElse) {
  struct Case {
    const char* what;
    int hp_below_min;
    int32_t results;
    int32_t hurt_flags;
    int hexes;
    int32_t status;
  } cases[] = {
      {"below min_hp", 1, 0, 0, 2, kCombatStatusFlees},
      {"blinded, and the packet minds it", 0, kCombatResultBlinded, kCombatResultBlinded, 2,
       kCombatStatusFlees},
      {"blinded, and the packet does not mind", 0, kCombatResultBlinded, 0x0C, 2, 0},
      {"below min_hp beyond max_dist", 1, 0, 0, 9, kCombatStatusStops},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    packet().hurt_too_much = c.hurt_flags;
    CombatData& data = bot_->data.critter.combat;
    data.combat_state = 0;
    data.results = c.results;
    bot_->data.critter.hp = c.hp_below_min != 0 ? packet().min_hp - 1 : 30;
    Object* enemy = foe(kFieldBotPid, tile_in_direction(bot_->tile, 3, c.hexes));
    enemy->data.critter.combat.team = 2;
    const int tile = bot_->tile;
    debug_.clear();
    combat_ai_turn(bot_, enemy);
    play_out();
    EXPECT_EQ(data.combat_state & (kCombatStatusFlees | kCombatStatusStops), c.status);
    const bool hurt = c.status != 0;
    EXPECT_EQ(count("FLEEING: I'm Hurt!"), hurt ? 1u : 0u);
    if (hurt) {
      EXPECT_EQ(count("computing attack"), 0u) << "no attack";
      EXPECT_EQ(bot_->tile != tile, c.status == kCombatStatusFlees) << "flees or stays";
    }
    obj_destroy(enemy, nullptr);
    ASSERT_EQ(obj_move_to_tile(bot_, tile, 0, nullptr), 0);
  }
}

// Healing: below the row's percent of maximum hit points and with 2 AP a healing drug is taken
// (AP - 2, the monitor line); "clean" never takes one.
TEST_F(AiTurnTest, HealingByChemUseAndActionPoints) {
  struct Case {
    int chem_use;
    int percent;
    int ap;
    bool heals;
  } cases[] = {
      {2, 25, 10, true},  {2, 35, 10, false}, {1, 55, 10, true},
      {0, 10, 10, false}, {2, 25, 1, false},  {-1, 45, 10, true},
  };
  const int max = stat_get_value(bot_, kStatMaxHitPoints);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chem_use << " at " << c.percent << "% with " << c.ap);
    packet().chem_use = c.chem_use;
    Object* drops = carry(bot_, kSampleRedDrops);
    const int id = drops->id;
    bot_->data.critter.hp = max * c.percent / 100;
    bot_->data.critter.combat.ap = c.ap;
    debug_.clear();
    ai_use_drugs(bot_);
    EXPECT_EQ(inven_find_id(bot_, id) == nullptr, c.heals);
    EXPECT_EQ(bot_->data.critter.combat.ap, c.heals ? c.ap - 2 : c.ap);
    EXPECT_EQ(count(std::string(critter_name(bot_)) + " takes Red drops."), c.heals ? 1u : 0u);
    if (Object* left = inven_find_id(bot_, id)) {
      item_remove(bot_, left, 1);
      obj_destroy(left, nullptr);
    }
  }
}

// "sometimes": the extra drug is rolled for only on rounds 0, 3, 6, ..., and only one the
// packet likes is taken.
TEST_F(AiTurnTest, SometimesRollsForAnExtraDrugEveryThirdRound) {
  packet().chem_use = 3;
  packet().chem_primary_desire[0] = kSampleQuickstep;
  Object* tea = carry(bot_, kSampleFocusTea);  // not one it likes
  for (int round = 0; round <= 6; ++round) {
    SCOPED_TRACE(round);
    combat_round = round;
    Object* step = carry(bot_, kSampleQuickstep);
    const int id = step->id;
    seed_for({{0, 100, 0, 24}});
    ai_use_drugs(bot_);
    const bool rolled = round % 3 == 0;
    EXPECT_EQ(drew(0, 100), rolled);
    EXPECT_EQ(inven_find_id(bot_, id) == nullptr, rolled);
    EXPECT_EQ(tea->owner, bot_);
    if (Object* left = inven_find_id(bot_, id)) {
      item_remove(bot_, left, 1);
      obj_destroy(left, nullptr);
    }
    bot_->data.critter.combat.ap = 10;
  }
}

// Aiming: the called-shot roll, then IN 7, 5 or 3 for combat difficulty 0, 1 and 2; only then
// is a location rolled.
TEST_F(AiTurnTest, AimingNeedsIntelligenceByDifficulty) {
  Object* enemy = foe(kFieldBotPid, from_player(0, 5));
  wield(bot_, kSamplePistol);
  packet().called_freq = 4;
  struct Case {
    int difficulty;
    int intelligence;
    bool aims;
  } cases[] = {{2, 3, true}, {1, 4, false}, {1, 5, true}, {0, 6, false}, {0, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "difficulty " << c.difficulty << ", IN " << c.intelligence);
    config_set_value(&game_config, "preferences", "combat_difficulty", c.difficulty);
    stat_set_base(bot_, kStatIntelligence, c.intelligence);
    seed_for({{1, 4, 1, 1}});
    ai_pick_hit_location(bot_, enemy, kHitModeRightPrimary);
    EXPECT_EQ(drew(0, 8), c.aims);
  }
  seed_for({{1, 4, 2, 4}});
  EXPECT_EQ(ai_pick_hit_location(bot_, enemy, kHitModeRightPrimary), kHitLocationTorso);
  EXPECT_FALSE(drew(0, 8));
}

// Out of ammunition with none anywhere: the monitor line, the gun put away, another weapon.
TEST_F(AiTurnTest, OutOfAmmunitionPutsTheGunAwayForAnother) {
  Object* enemy = foe(kFieldBotPid, from_player(0, 4));
  enemy->data.critter.combat.team = 2;
  Object* pistol = wield(bot_, kSamplePistol);
  item_set_ammo_count(pistol, 0);
  Object* spanner = carry(bot_, kSampleSpanner);
  ai_try_attack(bot_, enemy);
  EXPECT_EQ(count(std::string(critter_name(bot_)) + " is out of rounds for Dart pistol."), 1u);
  EXPECT_EQ(inven_item_in_right_hand(bot_), spanner);
}

// The attack loop ends after 10 rounds even with AP left (each attack's sequence played out,
// as in a combat).
TEST_F(AiTurnTest, TheAttackLoopStopsAfterTenRounds) {
  Object* enemy = foe(kFieldBotPid, from_player(0, 4));
  enemy->data.critter.combat.team = 2;
  wield(bot_, kSampleSpanner);
  obj_change_fid(bot_, art_id(kArtCritters, 0, kAnimStand, 4, bot_->rotation + 1), nullptr);
  bot_->data.critter.combat.ap = 100;
  // The driver on the test's clock, as the input pump runs it while the sequences play.
  void (*drive)() = [] {
    advance(100);
    anim_tick();
  };
  combat_state |= kCombatRunning;
  add_bk_process(drive);
  const int result = ai_try_attack(bot_, enemy);
  remove_bk_process(drive);
  combat_state &= ~kCombatRunning;
  EXPECT_EQ(result, -1);
  EXPECT_EQ(count("computing attack"), 10u);
  EXPECT_GT(bot_->data.critter.combat.ap, 0);
}

// A shooter whose chance is below its packet's floor walks along its path to the first hex it
// may hit from (the walk closer takes the path the step count was read from).
TEST_F(AiTurnTest, BelowItsFloorAShooterWalksToTheFirstHexItMayHitFrom) {
  const int start = bot_->tile;
  Object* enemy = foe(kFieldBotPid, from_player(0, 14));
  enemy->data.critter.combat.team = 2;
  // Short-sighted: its chance grows a good deal as it closes in, within the pistol's range.
  ASSERT_EQ(stat_set_base(bot_, kStatPerception, 1), 0);
  Object* pistol = wield(bot_, kSamplePistol);
  void (*drive)() = [] {
    advance(100);
    anim_tick();
  };
  combat_state |= kCombatRunning;
  add_bk_process(drive);
  // The chances as the turn reckons them, in combat.
  uint8_t directions[kAnimPathMax];
  const int length = anim_make_path(bot_, start, enemy->tile, directions, 0);
  ASSERT_GT(length, 8);
  std::vector<int> path{start};
  std::vector<int> chance{
      combat_to_hit_from_tile(bot_, start, enemy, kHitLocationUncalled, kHitModeRightPrimary)};
  for (int i = 0; i < length; ++i) {
    path.push_back(tile_in_direction(path.back(), directions[i], 1));
    chance.push_back(combat_to_hit_from_tile(bot_, path.back(), enemy, kHitLocationUncalled,
                                             kHitModeRightPrimary));
  }
  for (const int at : {1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << "floor of hex " << at);
    const int floor = chance[size_t(at)];
    ASSERT_LT(chance[0], floor);
    const size_t want =
        size_t(std::find_if(chance.begin(), chance.end(), [&](int c) { return c >= floor; }) -
               chance.begin());
    ASSERT_EQ(obj_move_to_tile(bot_, start, 0, nullptr), 0);
    item_set_ammo_count(pistol, item_ammo_capacity(pistol));
    // Points for a shot, less one, and the walk: it stands where it stopped.
    bot_->data.critter.combat.ap =
        item_attack_ap_cost(bot_, kHitModeRightPrimary, 0) - 1 + int(want);
    packet().min_to_hit = floor;
    debug_.clear();
    ai_try_attack(bot_, enemy);
    EXPECT_EQ(bot_->tile, path[want]) << debug_.text();
  }
  remove_bk_process(drive);
  combat_state &= ~kCombatRunning;
}

// Moving closer walks the first steps of the path a search finds round a wall, stopping beside
// the target, whether the target covers several hexes (the walk goes to the object) or not.
TEST_F(AiTurnTest, MovingCloserWalksTheStartOfTheSearchedPath) {
  const int start = from_player(0, 8);
  // A wall of seven trees straight across the way.
  for (int d : {2, 5}) {
    for (int n = d == 2 ? 0 : 1; n <= 3; ++n) {
      put(kSampleTree, tile_in_direction(from_player(0, 4), d, n));
    }
  }
  Object* target = foe(kFieldBotPid, from_player(0, 1));
  // The driver on the test's clock, as the input pump runs it while the sequences play.
  void (*drive)() = [] {
    advance(100);
    anim_tick();
  };
  combat_state |= kCombatRunning;
  add_bk_process(drive);
  for (const bool multi_hex : {false, true}) {
    for (const int steps : {3, 8}) {
      SCOPED_TRACE(testing::Message() << multi_hex << " " << steps);
      ASSERT_EQ(obj_move_to_tile(bot_, start, 0, nullptr), 0);
      bot_->data.critter.combat.ap = 10;
      if (multi_hex) target->flags |= kObjectMultiHex;
      // The path over the same map, the target hidden while it covers several hexes.
      if (multi_hex) target->flags |= kObjectHidden;
      uint8_t directions[kAnimPathMax];
      const int length = anim_make_path(bot_, start, target->tile, directions, 0);
      target->flags &= ~kObjectHidden;
      ASSERT_GT(length, 8);
      int want = start;
      for (int i = 0; i < steps; ++i) want = tile_in_direction(want, directions[i], 1);
      EXPECT_EQ(ai_move_steps_closer(bot_, target, steps, 0), 0);
      EXPECT_EQ(bot_->tile, want);
      target->flags &= ~kObjectMultiHex;
    }
  }
  remove_bk_process(drive);
  combat_state &= ~kCombatRunning;
}

// Taunts: chance 0 never speaks; an empty range or a hit location outside the eight says
// nothing; the player never taunts; a text is cut to 259 characters.
TEST_F(AiTurnTest, TauntsByChanceRangeAndKind) {
  MessageList* taunts = combat_ai_messages();
  const std::string long_text(300, 'x');
  for (int number : {100, 101}) {
    MessageListItem entry{number, 0, const_cast<char*>(""),
                          const_cast<char*>(number == 100 ? "Over here!" : long_text.c_str())};
    ASSERT_EQ(message_add(taunts, &entry), 1);
  }
  auto say = [&](Object* who, AttackRecord* record, int kind) {
    anim_begin(2);
    const int result = combatai_msg(who, record, kind, 0);
    anim_cancel_registration();
    return result;
  };
  packet().chance = 0;
  seed_for({});
  EXPECT_EQ(say(bot_, nullptr, 1), -1);
  EXPECT_TRUE(drew(1, 100)) << "the chance is rolled";
  packet().chance = 100;
  EXPECT_EQ(say(bot_, nullptr, 1), 0);
  EXPECT_STREQ(combatai_msg_text(1), "Over here!");
  EXPECT_EQ(say(obj_dude, nullptr, 1), -1);
  packet().run_start = 101;
  packet().run_end = 101;
  EXPECT_EQ(say(bot_, nullptr, 0), 0);
  EXPECT_EQ(std::string(combatai_msg_text(0)), long_text.substr(0, 259));
  packet().attack_start = 101;
  packet().attack_end = 100;
  EXPECT_EQ(say(bot_, nullptr, 2), -1) << "the end below the start";
  AttackRecord record;
  combat_attack_record_init(&record, obj_dude, bot_, kHitModePunch, 9);
  EXPECT_EQ(say(bot_, &record, 4), -1) << "no such location";
  record.defender_hit_location = kHitLocationHead;
  EXPECT_EQ(say(bot_, &record, 4), 0);
  EXPECT_STREQ(combatai_msg_text(4), "Over here!");
  packet().miss_start = 102;
  packet().miss_end = 102;
  debug_.clear();
  EXPECT_EQ(say(bot_, nullptr, 3), -1);
  EXPECT_EQ(count("Couldn't find message # 102"), 1u);
}

}  // namespace
}  // namespace rulestest
