// Drugs: stat changes at once and after their delays over game time, the
// dose limit, addiction with its chance and withdrawal, the cure, the map
// change filters, and the saved effect and withdrawal records.
#include "rules/drug.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "files/db.h"
#include "files/xfile.h"
#include "game/game_input.h"
#include "game/queue.h"
#include "platform/mem.h"
#include "rules/item.h"
#include "rules/party_member.h"
#include "rules/rules_fixture.h"
#include "tools/sample/game_scripts.h"
#include "tools/sample/protos.h"

namespace rulestest {
namespace {

namespace fs = std::filesystem;

constexpr int kWits = kStatIntelligence;
constexpr int kNimbleness = kStatAgility;
constexpr int kTraitDependent = 11;
constexpr int kTraitResistant = 12;
constexpr int kPerkResistance = 42;
// The withdrawal of the focus tea: wits -3, nimbleness -2.
constexpr int kFocusWithdrawal = 55;
constexpr GameTime kMinute = kGameTimeTicksPerMinute;

class DrugTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    if (HasFatalFailure()) return;
    fs::copy_file(fs::path(VL_SAMPLE_DIR) / "data" / "bastion13.gam",
                  data_ / "data" / "bastion13.gam");
    ASSERT_EQ(game_load_info(), 0);
    ASSERT_EQ(item_init(), 0);
    ASSERT_EQ(critter_init(), 0);
    queue_init();
    critter_player_flag_clear(kPlayerFlagAddicted);
    debug_.clear();
  }
  void TearDown() override {
    queue_reset();
    critter_exit();
    item_exit();
    game_free_global_vars();
    RulesTest::TearDown();
  }

  static ProtoDrugData& drug_of(int pid) {
    Proto* proto = nullptr;
    EXPECT_EQ(proto_ptr(pid, &proto), 0);
    return proto->item.data.drug;
  }

  int use(int pid, Object* critter = nullptr) {
    Object* drug = make(pid);
    const int result = item_use_drug(critter != nullptr ? critter : obj_dude, drug);
    obj_destroy(drug, nullptr);
    return result;
  }

  void run_for(GameTime ticks) {
    game_time_set(game_time_ticks() + ticks);
    while (queue_next_time() != 0 && queue_next_time() <= game_time_ticks()) queue_process();
  }

  static int pending(Object* critter, int type) {
    int count = 0;
    for (void* d = queue_find_first(critter, type); d != nullptr;
         d = queue_find_next(critter, type))
      ++count;
    return count;
  }

  static const WithdrawalEvent* withdrawal(Object* critter) {
    return static_cast<const WithdrawalEvent*>(queue_find_first(critter, kQueueWithdrawal));
  }

  static int wits() { return stat_get_value(obj_dude, kWits); }

  // The value of the last addiction roll (1..100).
  static int last_roll() {
    for (auto it = draws.rbegin(); it != draws.rend(); ++it) {
      if (it->min == 1 && it->max == 100) return it->value;
    }
    return -1;
  }
};

// The focus tea: wits +2 at once, -2 after an hour; its second delay changes
// nothing and queues nothing.
TEST_F(DrugTest, EffectsComeAfterTheirDelays) {
  const int before = wits();
  drug_of(sample::kSampleFocusTea).addiction_chance = 0;
  EXPECT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(wits(), before + 2);
  EXPECT_NE(monitor().find("You gain 2 Wits."), std::string::npos);
  EXPECT_EQ(pending(obj_dude, kQueueDrug), 1);
  EXPECT_EQ(queue_next_time() - game_time_ticks(), 60 * kMinute);
  run_for(60 * kMinute - 1);
  EXPECT_EQ(wits(), before + 2);
  debug_.clear();
  run_for(1);
  EXPECT_EQ(wits(), before);
  EXPECT_NE(monitor().find("You lose 2 Wits."), std::string::npos);
  EXPECT_EQ(queue_is_empty(), 1);

  // The salve's delays change nothing: no event at all.
  obj_dude->data.critter.hp = 3;
  EXPECT_EQ(use(sample::kSampleMendingSalve), 1);
  EXPECT_EQ(critter_get_hit_points(obj_dude), 11);
  EXPECT_EQ(queue_is_empty(), 1);

  // With the fast-effects trait the delay is half as long.
  trait_set(kTraitResistant, -1);
  EXPECT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(queue_next_time() - game_time_ticks(), 30 * kMinute);
}

// A first stat of -2 draws the second stat's change from the first two
// amounts; a drug that changes nothing says so; ids past the stats are
// skipped without a message.
TEST_F(DrugTest, RangesAndStatsThatDoNothing) {
  obj_dude->data.critter.hp = 1;
  EXPECT_EQ(use(sample::kSampleBrightDust), 1);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front().min, 5);
  EXPECT_EQ(draws.front().max, 15);
  EXPECT_EQ(critter_get_hit_points(obj_dude), 1 + draws.front().value);

  debug_.clear();
  EXPECT_EQ(use(sample::kSampleCleanDraught), 1);
  EXPECT_NE(monitor().find("You feel no different."), std::string::npos);

  debug_.clear();
  const int32_t stats[3] = {kDrugStatRange, 38, kDrugStatRange};
  const int32_t amounts[3] = {1, 2, 3};
  drug_apply_stats(obj_dude, stats, amounts, 1);
  EXPECT_EQ(monitor().find("You gain"), std::string::npos);
  EXPECT_EQ(monitor().find("(null)"), std::string::npos);
  EXPECT_NE(monitor().find("You feel no different."), std::string::npos);
}

// A fifth dose of a drug with limit 4 while four effects are pending shows
// the warning, changes nothing, and still rolls for addiction.
TEST_F(DrugTest, TheDoseLimitHoldsBackTheFifthDose) {
  drug_of(sample::kSampleFocusTea).addiction_chance = 0;
  for (int dose = 0; dose < 4; ++dose) EXPECT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(pending(obj_dude, kQueueDrug), 4);
  EXPECT_EQ(drug_dose_allowed(obj_dude, sample::kSampleFocusTea), 0);
  const int before = wits();
  const size_t rolls = draws.size();
  debug_.clear();
  EXPECT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(wits(), before);
  EXPECT_EQ(pending(obj_dude, kQueueDrug), 4);
  EXPECT_NE(monitor().find("You have had too much of that for now."), std::string::npos);
  ASSERT_EQ(draws.size(), rolls + 1);
  EXPECT_EQ(draws.back().min, 1);
  EXPECT_EQ(draws.back().max, 100);
  // Unlimited drugs and drugs outside the table are always allowed.
  EXPECT_EQ(drug_dose_allowed(obj_dude, sample::kSampleMendingSalve), 1);
  EXPECT_EQ(drug_dose_allowed(obj_dude, 5), 1);
}

// The addiction chance: doubled by one trait, halved by the other and by
// the perk, each halving rounding down; the roll decides against it.
TEST_F(DrugTest, TheAddictionChanceFollowsTraitsAndPerk) {
  struct Case {
    const char* name;
    int trait1;
    int trait2;
    bool perk;
    int chance;
  };
  const Case cases[] = {
      {"plain", -1, -1, false, 41},
      {"dependent", kTraitDependent, -1, false, 82},
      {"resistant", kTraitResistant, -1, false, 20},
      {"perk", -1, -1, true, 20},
      {"dependent with the perk", kTraitDependent, -1, true, 41},
      {"resistant with the perk", kTraitResistant, -1, true, 10},
      {"both traits", kTraitDependent, kTraitResistant, false, 41},
  };
  drug_of(sample::kSampleFocusTea).addiction_chance = 41;
  for (const Case& c : cases) {
    int addicted = 0;
    for (int seed = 1; seed <= 40; ++seed) {
      reset_player();
      queue_reset();
      drug_clear_addicted(sample::kSampleFocusTea);
      trait_set(c.trait1, c.trait2);
      if (c.perk) {
        ASSERT_EQ(perk_add_force(obj_dude, kPerkResistance), 0);
      }
      random_seed(seed);
      draws.clear();
      ASSERT_EQ(use(sample::kSampleFocusTea), 1);
      const bool expected = c.chance >= last_roll();
      EXPECT_EQ(drug_is_addicted(sample::kSampleFocusTea) != 0, expected) << c.name << seed;
      EXPECT_EQ(pending(obj_dude, kQueueWithdrawal), expected ? 1 : 0) << c.name << seed;
      addicted += expected;
    }
    // The seeds reach both outcomes where the chance allows.
    EXPECT_GT(addicted, 0) << c.name;
    EXPECT_LT(addicted, 40) << c.name;
  }
}

// Addiction: a withdrawal begins after the onset and lasts a week, less
// with the trait and the perk; its end clears the mark and the flag.
TEST_F(DrugTest, WithdrawalLengths) {
  struct Case {
    const char* name;
    int trait;
    bool perk;
    GameTime minutes;
  };
  const Case cases[] = {
      {"plain", -1, false, 10080},
      {"dependent", kTraitDependent, false, 5040},
      {"perk", -1, true, 5040},
      {"dependent with the perk", kTraitDependent, true, 2520},
  };
  drug_of(sample::kSampleFocusTea).addiction_chance = 100;
  for (const Case& c : cases) {
    reset_player();
    queue_reset();
    trait_set(c.trait, -1);
    if (c.perk) {
      ASSERT_EQ(perk_add_force(obj_dude, kPerkResistance), 0);
    }
    const int plain_wits = wits();
    ASSERT_EQ(use(sample::kSampleFocusTea), 1);
    EXPECT_EQ(drug_is_addicted(sample::kSampleFocusTea), 1) << c.name;
    EXPECT_EQ(game_get_global_var(drug_addiction_var(sample::kSampleFocusTea)), 1) << c.name;
    EXPECT_EQ(critter_player_flag_test(kPlayerFlagAddicted), 1) << c.name;
    // The tea wears off after an hour; the craving starts after a day.
    run_for(1440 * kMinute - 1);
    EXPECT_EQ(wits(), plain_wits) << c.name;
    debug_.clear();
    run_for(1);
    EXPECT_EQ(wits(), plain_wits - 3) << c.name;
    EXPECT_NE(monitor().find("Special ability number 55."), std::string::npos) << c.name;
    const WithdrawalEvent* end = withdrawal(obj_dude);
    ASSERT_NE(end, nullptr) << c.name;
    EXPECT_EQ(end->start, 0) << c.name;
    EXPECT_EQ(queue_next_time() - game_time_ticks(), c.minutes * kMinute) << c.name;
    run_for(c.minutes * kMinute - 1);
    EXPECT_EQ(wits(), plain_wits - 3) << c.name;
    debug_.clear();
    run_for(1);
    EXPECT_EQ(wits(), plain_wits) << c.name;
    EXPECT_NE(monitor().find("The craving has passed."), std::string::npos) << c.name;
    EXPECT_EQ(drug_is_addicted(-1), 0) << c.name;
    EXPECT_EQ(critter_player_flag_test(kPlayerFlagAddicted), 0) << c.name;
    EXPECT_EQ(queue_is_empty(), 1) << c.name;
  }
}

// Another dose during a withdrawal ends its effects and starts the onset
// anew; a dose before the withdrawal began only starts the onset anew.
TEST_F(DrugTest, AnotherDoseRestartsTheOnset) {
  drug_of(sample::kSampleFocusTea).addiction_chance = 100;
  const int plain_wits = wits();
  ASSERT_EQ(use(sample::kSampleFocusTea), 1);
  run_for(1000 * kMinute);
  ASSERT_EQ(pending(obj_dude, kQueueWithdrawal), 1);
  // Already marked: no further roll, the onset starts again.
  const size_t rolls = draws.size();
  ASSERT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(draws.size(), rolls);
  ASSERT_EQ(pending(obj_dude, kQueueWithdrawal), 1);
  run_for(1439 * kMinute);
  EXPECT_EQ(withdrawal(obj_dude)->start, 1);
  run_for(kMinute);
  ASSERT_EQ(withdrawal(obj_dude)->start, 0);
  EXPECT_EQ(wits(), plain_wits - 3);

  // During the withdrawal: its effects end at once; the tea's own +2 shows.
  debug_.clear();
  ASSERT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(wits(), plain_wits + 2);
  EXPECT_EQ(stat_get_value(obj_dude, kNimbleness), stat_get_base(obj_dude, kNimbleness));
  EXPECT_NE(monitor().find("The craving has passed."), std::string::npos);
  ASSERT_EQ(pending(obj_dude, kQueueWithdrawal), 1);
  const WithdrawalEvent* again = withdrawal(obj_dude);
  EXPECT_EQ(again->start, 1);
  EXPECT_EQ(again->perk, kFocusWithdrawal);
  EXPECT_EQ(again->drug_pid, sample::kSampleFocusTea);
  EXPECT_EQ(drug_is_addicted(sample::kSampleFocusTea), 1);
}

// The lasting withdrawal never ends by itself; the cure ends it.
TEST_F(DrugTest, OnlyTheCureEndsTheLastingWithdrawal) {
  drug_of(sample::kSampleSparkGum).addiction_chance = 100;
  const int might = stat_get_value(obj_dude, kStatStrength);
  ASSERT_EQ(use(sample::kSampleSparkGum), 1);
  run_for(600 * kMinute);
  EXPECT_EQ(stat_get_value(obj_dude, kStatStrength), might - 1);
  run_for(20 * 10080 * kMinute);
  EXPECT_EQ(stat_get_value(obj_dude, kStatStrength), might - 1);
  EXPECT_EQ(drug_is_addicted(sample::kSampleSparkGum), 1);
  EXPECT_EQ(queue_is_empty(), 1);

  EXPECT_EQ(use(sample::kSampleCleanDraught), 0);
  EXPECT_EQ(stat_get_value(obj_dude, kStatStrength), might);
  EXPECT_EQ(drug_is_addicted(-1), 0);
  EXPECT_EQ(critter_player_flag_test(kPlayerFlagAddicted), 0);
  // Without the addiction the cure is a plain drug, used up.
  EXPECT_EQ(use(sample::kSampleCleanDraught), 1);
}

// The marks: one variable per drug row, two drugs sharing one; the flag
// stays while another mark remains.
TEST_F(DrugTest, AddictionMarks) {
  EXPECT_EQ(drug_addiction_var(sample::kSampleGlowWard), 26);
  EXPECT_EQ(drug_addiction_var(sample::kSampleGlowFlush), 26);
  EXPECT_EQ(drug_addiction_var(sample::kSampleSparkGum), 296);
  EXPECT_EQ(drug_addiction_var(5), -1);
  drug_set_addicted(sample::kSampleGlowFlush);
  drug_set_addicted(sample::kSampleNightCap);
  EXPECT_EQ(drug_is_addicted(sample::kSampleGlowWard), 1);
  EXPECT_EQ(game_get_global_var(295), 1);
  drug_clear_addicted(sample::kSampleGlowWard);
  EXPECT_EQ(critter_player_flag_test(kPlayerFlagAddicted), 1);
  drug_clear_addicted(sample::kSampleNightCap);
  EXPECT_EQ(critter_player_flag_test(kPlayerFlagAddicted), 0);
  EXPECT_EQ(drug_is_addicted(-1), 0);
}

// Who cannot take drugs; a critter killed by one; a withdrawal perk past
// the table gives no withdrawal.
TEST_F(DrugTest, RobotsTheDeadAndDeathByADrug) {
  Object* bot = put(kFieldBotPid, 20100);
  data_of(bot).body_type = kBodyTypeRobotic;
  EXPECT_EQ(use(sample::kSampleMendingSalve, bot), -1);
  data_of(bot).body_type = kBodyTypeBiped;
  EXPECT_EQ(use(sample::kSampleMendingSalve, obj_dude), 1);
  Object* item = make(sample::kSampleFocusTea);
  EXPECT_EQ(item_use_drug(item, make(sample::kSampleMendingSalve)), -1);
  EXPECT_EQ(item_use_drug(bot, item), 1);

  // A fleeing critter hurt by a drug stops fleeing; one brought to 0 dies.
  bot->data.critter.combat.combat_state = 0x04;
  bot->data.critter.hp = 5;
  drug_of(sample::kSampleMendingSalve).amount[0] = -5;
  debug_.clear();
  EXPECT_EQ(use(sample::kSampleMendingSalve, bot), 1);
  EXPECT_EQ(bot->data.critter.combat.combat_state & 0x04, 0);
  EXPECT_EQ(critter_is_dead(bot), 1);
  EXPECT_NE(monitor().find(std::string(critter_name(bot)) + " collapses."), std::string::npos);
  EXPECT_EQ(use(sample::kSampleMendingSalve, bot), -1);

  // A delayed effect that kills stops the queue.
  Object* other = put(kFieldBotPid, 20102);
  other->data.critter.hp = 2;
  const int32_t stats[3] = {kStatCurrentHitPoints, -1, -1};
  const int32_t amounts[3] = {-2, 0, 0};
  ASSERT_EQ(drug_queue_effect(other, nullptr, 1, stats, amounts), 0);
  game_time_set(game_time_ticks() + kMinute);
  EXPECT_EQ(queue_process(), 1);
  EXPECT_EQ(critter_is_dead(other), 1);

  drug_of(sample::kSampleFocusTea).addiction_chance = 100;
  drug_of(sample::kSampleFocusTea).withdrawal_effect = 119;
  EXPECT_EQ(use(sample::kSampleFocusTea), 1);
  EXPECT_EQ(pending(obj_dude, kQueueWithdrawal), 0);
  EXPECT_EQ(drug_is_addicted(sample::kSampleFocusTea), 0);
}

// On a map change the party keeps its events; another critter's pending
// effects apply at once and its withdrawal ends at once.
TEST_F(DrugTest, MapChangeSettlesOtherCrittersEvents) {
  Object* bot = put(kFieldBotPid, 20100);
  const int bot_wits = stat_get_value(bot, kWits);
  drug_of(sample::kSampleFocusTea).addiction_chance = 0;
  ASSERT_EQ(use(sample::kSampleFocusTea, bot), 1);
  ASSERT_EQ(use(sample::kSampleFocusTea, obj_dude), 1);
  EXPECT_EQ(stat_get_value(bot, kWits), bot_wits + 2);
  perform_withdrawal_start(bot, kFocusWithdrawal, sample::kSampleFocusTea);
  ASSERT_EQ(drug_queue_withdrawal(bot, 1, 60, kFocusWithdrawal, sample::kSampleFocusTea), 0);
  ASSERT_EQ(drug_queue_withdrawal(obj_dude, 1, 60, kFocusWithdrawal, sample::kSampleFocusTea), 0);
  EXPECT_EQ(stat_get_value(bot, kWits), bot_wits - 1);
  EXPECT_EQ(pending(bot, kQueueWithdrawal), 2);

  queue_leave_map();
  EXPECT_EQ(stat_get_value(bot, kWits), bot_wits);
  EXPECT_EQ(pending(bot, kQueueDrug), 0);
  EXPECT_EQ(pending(bot, kQueueWithdrawal), 0);
  EXPECT_EQ(pending(obj_dude, kQueueDrug), 1);
  EXPECT_EQ(pending(obj_dude, kQueueWithdrawal), 1);
}

// Flushing applies a critter's pending effects at once and takes them off
// the queue; a deadly one ends it there. Others' events and withdrawals stay.
TEST_F(DrugTest, FlushingAppliesPendingEffectsAtOnce) {
  Object* bot = put(kFieldBotPid, 20100);
  Object* other = put(kFieldBotPid, 20102);
  const int bot_wits = stat_get_value(bot, kWits);
  const int32_t wits_stats[3] = {kWits, -1, -1};
  const int32_t plus_one[3] = {1, 0, 0};
  ASSERT_EQ(drug_queue_effect(bot, nullptr, 30, wits_stats, plus_one), 0);
  ASSERT_EQ(drug_queue_effect(bot, nullptr, 90, wits_stats, plus_one), 0);
  ASSERT_EQ(drug_queue_effect(other, nullptr, 30, wits_stats, plus_one), 0);
  ASSERT_EQ(drug_queue_withdrawal(bot, 1, 60, kFocusWithdrawal, sample::kSampleFocusTea), 0);
  EXPECT_EQ(partyMemberFlushDrugEffects(bot), 0);
  EXPECT_EQ(stat_get_value(bot, kWits), bot_wits + 2);
  EXPECT_EQ(pending(bot, kQueueDrug), 0);
  EXPECT_EQ(pending(bot, kQueueWithdrawal), 1);
  EXPECT_EQ(pending(other, kQueueDrug), 1);
  EXPECT_EQ(partyMemberFlushDrugEffects(bot), 0);
  EXPECT_EQ(partyMemberFlushDrugEffects(nullptr), 0);

  // A deadly effect: the critter dies, what follows it is dropped.
  bot->data.critter.hp = 2;
  const int32_t hp_stats[3] = {kStatCurrentHitPoints, -1, -1};
  const int32_t minus_two[3] = {-2, 0, 0};
  ASSERT_EQ(drug_queue_effect(bot, nullptr, 10, hp_stats, minus_two), 0);
  ASSERT_EQ(drug_queue_effect(bot, nullptr, 20, wits_stats, plus_one), 0);
  EXPECT_EQ(partyMemberFlushDrugEffects(bot), 1);
  EXPECT_EQ(critter_is_dead(bot), 1);
  EXPECT_EQ(stat_get_value(bot, kWits), bot_wits + 2);
  EXPECT_EQ(pending(bot, kQueueDrug), 0);
}

// The records go out and come back as they were; a loaded effect belongs to
// no drug, and withdrawal records out of range are dropped.
TEST_F(DrugTest, SavedEventsComeBackIdentical) {
  Object* bot = put(kFieldBotPid, 20100);
  ASSERT_EQ(obj_move_to_tile(obj_dude, 20104, 0, nullptr), 0);
  obj_dude->id = 18000;
  bot->id = 18001;
  drug_of(sample::kSampleFocusTea).addiction_chance = 100;
  for (int dose = 0; dose < 4; ++dose) ASSERT_EQ(use(sample::kSampleFocusTea), 1);
  ASSERT_EQ(use(sample::kSampleIronTonic, bot), 1);
  ASSERT_EQ(use(sample::kSampleBrightDust, bot), 1);
  ASSERT_EQ(drug_queue_withdrawal(bot, 0, 90, kPerkLastingWithdrawal, sample::kSampleSparkGum), 0);
  const int32_t stats[3] = {kDrugStatRange, 35, 40};
  const int32_t amounts[3] = {-3, 7, 9};
  ASSERT_EQ(drug_queue_effect(bot, nullptr, 5, stats, amounts), 0);

  auto save = [&](const char* name) {
    const std::string path = (dir_.path() / name).string();
    XFile* out = db_fopen_trusted(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(queue_save(out), 0);
    db_fclose(out);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto load = [&](const fs::path& path) {
    XFile* in = db_fopen_trusted(path.c_str(), "rb");
    EXPECT_NE(in, nullptr);
    const int result = queue_load(in);
    db_fclose(in);
    return result;
  };
  const std::string first = save("q1");
  const int count = queue_count();
  queue_reset();
  ASSERT_EQ(load(dir_.path() / "q1"), 0);
  EXPECT_EQ(queue_count(), count);
  EXPECT_EQ(save("q2"), first);

  // The four loaded effects of the tea count against no dose limit.
  EXPECT_EQ(pending(obj_dude, kQueueDrug), 4);
  EXPECT_EQ(drug_dose_allowed(obj_dude, sample::kSampleFocusTea), 1);
  // The odd ids of the last effect are skipped when it runs.
  debug_.clear();
  const int hp = critter_get_hit_points(bot);
  run_for(5 * kMinute);
  EXPECT_GE(critter_get_hit_points(bot), std::min(hp - 3, hp + 7));
  EXPECT_NE(debug_.text().find("drug stat 40 skipped"), std::string::npos);

  // Withdrawal records: a flag other than 0/1 and a perk past the table
  // are dropped with a line; a record cut short fails the load.
  queue_reset();
  const fs::path odd = dir_.path() / "odd";
  sample::write_file(odd, sample::queue_section({{302400, kQueueWithdrawal, 18000, {2, 87, 55}},
                                                 {302401, kQueueWithdrawal, 18000, {0, 87, 119}},
                                                 {302402, kQueueWithdrawal, 18000, {1, 87, -1}},
                                                 {302403, kQueueWithdrawal, 18000, {1, 87, 55}}}));
  ASSERT_EQ(load(odd), 0);
  EXPECT_EQ(queue_count(), 1);
  EXPECT_NE(debug_.text().find("withdrawal event {2, 87, 55} dropped"), std::string::npos);
  EXPECT_EQ(withdrawal(obj_dude)->perk, 55);
}

}  // namespace
}  // namespace rulestest
