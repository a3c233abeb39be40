// The party-member types of "data\\party.txt": pids, allowed-option flags
// and level information, as the sample has them and from damaged tables.
#include <filesystem>
#include <fstream>

#include "files/xfile.h"
#include "game/game.h"
#include "rules/rules_fixture.h"
#include "tools/sample/protos.h"
#include "world/text_object.h"

namespace rulestest {
namespace {

class PartyTypesTest : public RulesTest {
 protected:
  void read_table(const std::string& text) {
    std::ofstream(data_ / "data" / "party.txt") << text;
    partyMember_exit();
    ASSERT_EQ(partyMember_init(), 0);
  }
};

TEST_F(PartyTypesTest, TheSampleTable) {
  ASSERT_EQ(partyMemberTypeCount(), 3);
  EXPECT_EQ(partyMemberTypePid(0), 0x1000000);
  EXPECT_EQ(partyMemberTypePid(1), 0x1000001);
  EXPECT_EQ(partyMemberTypePid(2), 0x1000002);
  EXPECT_EQ(partyMemberTypePid(3), -1);
  const PartyMemberConfig* bot = partyMemberTypeConfig(1);
  ASSERT_NE(bot, nullptr);
  EXPECT_EQ(bot->area_attack_mode[0] + bot->area_attack_mode[1] + bot->area_attack_mode[2], 3);
  EXPECT_EQ(bot->area_attack_mode[3] + bot->area_attack_mode[4], 0);
  EXPECT_EQ(bot->run_away_mode[0], 1);
  EXPECT_EQ(bot->run_away_mode[6], 1);
  EXPECT_EQ(bot->best_weapon[7], 1);
  EXPECT_EQ(bot->disposition[3], 1);
  EXPECT_EQ(bot->disposition[4], 0);
  EXPECT_EQ(bot->level_minimum, 2);
  EXPECT_EQ(bot->level_up_every, 3);
  EXPECT_EQ(bot->level_pid_count, 2);
  EXPECT_EQ(bot->level_pids[0], 0x1000001);
  const PartyMemberConfig* other = partyMemberTypeConfig(2);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->distance[4], 1);
  EXPECT_EQ(other->disposition[5], 1);
  EXPECT_EQ(other->level_up_every, 0);
  EXPECT_EQ(other->level_pids[0], -1);
  EXPECT_EQ(partyMemberTypeConfig(3), nullptr);
  // The level states, cleared on a new game.
  partyMemberTypeLevelState(1)->level_ups = 4;
  partyMember_reset();
  EXPECT_EQ(partyMemberTypeLevelState(1)->level_ups, 0);
  EXPECT_EQ(partyMemberTypeLevelState(3), nullptr);
}

TEST_F(PartyTypesTest, DamagedAndMissingTables) {
  // Counting stops at the first number without a pid.
  read_table(
      "[Party Member 0]\nparty_member_pid=16777216\n[Party Member 1]\nparty_member_pid=5\n"
      "[Party Member 3]\nparty_member_pid=6\n");
  EXPECT_EQ(partyMemberTypeCount(), 2);
  // Level information without pids is dropped with its message.
  debug_.clear();
  read_table(
      "[Party Member 0]\nparty_member_pid=16777216\n[Party Member 1]\nparty_member_pid=5\n"
      "level_up_every=2\nlevel_minimum=4\nbest_weapon=melee, nonsense, , random\n");
  EXPECT_NE(monitor().find("Failed to load level information properly!"), std::string::npos);
  EXPECT_NE(monitor().find("Couldn't find match for string: nonsense"), std::string::npos)
      << monitor();
  const PartyMemberConfig* c = partyMemberTypeConfig(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->level_up_every, 0);
  EXPECT_EQ(c->level_minimum, 0);
  EXPECT_EQ(c->best_weapon[1], 1);
  EXPECT_EQ(c->best_weapon[7], 1);
  // At most five level pids.
  read_table(
      "[Party Member 0]\nparty_member_pid=16777216\n[Party Member 1]\nparty_member_pid=5\n"
      "level_up_every=1\nlevel_pids=1,2,3,4,5,6,7\n");
  EXPECT_EQ(partyMemberTypeConfig(1)->level_pid_count, 5);
  EXPECT_EQ(partyMemberTypeConfig(1)->level_pids[4], 5);
  // No table: the player's type alone, with its perk row.
  std::filesystem::remove(data_ / "data" / "party.txt");
  partyMember_exit();
  ASSERT_EQ(partyMember_init(), 0);
  EXPECT_EQ(partyMemberTypeCount(), 1);
  EXPECT_EQ(partyMemberTypePid(0), 0x1000000);
  perk_exit();
  ASSERT_EQ(perk_init(), 0);
  EXPECT_EQ(perk_add_force(obj_dude, 60), 0);
  EXPECT_EQ(perk_level(obj_dude, 60), 1);
}

}  // namespace
}  // namespace rulestest

namespace rulestest {
namespace {

constexpr int32_t kHandPid = 0x1000002;
constexpr int32_t kWalkerPid = 0x1000003;

// The party over the sample's types, with members made for each test and
// gone again after it.
class PartyTest : public RulesTest {
 protected:
  void TearDown() override {
    partyMemberRemoveAll();
    RulesTest::TearDown();
  }
  Object* join(int32_t pid, int tile = -1) {
    Object* member = tile == -1 ? make(pid) : put(pid, tile);
    EXPECT_EQ(partyMemberAdd(member), 0);
    return member;
  }
  std::string saved() {
    const std::filesystem::path path = dir_.path() / "party.bin";
    XFile* stream = xfile_open(path.c_str(), "wb");
    EXPECT_EQ(partyMemberWriteSave(stream), 0);
    xfile_close(stream);
    return testsupport::read_file(path);
  }
  int load(const std::string& bytes) {
    const std::filesystem::path path = dir_.path() / "party.bin";
    std::ofstream(path, std::ios::binary) << bytes;
    XFile* stream = xfile_open(path.c_str(), "rb");
    const int result = partyMemberReadSave(stream);
    xfile_close(stream);
    return result;
  }
  static std::string be(std::initializer_list<int32_t> words) {
    std::string out;
    for (int32_t w : words) {
      for (int shift = 24; shift >= 0; shift -= 8) out += char((uint32_t(w) >> shift) & 0xFF);
    }
    return out;
  }
};

TEST_F(PartyTest, JoiningAndLeaving) {
  ASSERT_EQ(partyMemberCount(), 1);
  EXPECT_EQ(partyMemberAt(0), obj_dude);
  Object* bot = make(kFieldBotPid);
  bot->data.critter.combat.team = 5;
  ASSERT_EQ(partyMemberAdd(bot), 0);
  EXPECT_EQ(partyMemberCount(), 2);
  EXPECT_EQ(bot->id, 18001);
  EXPECT_EQ(bot->flags & 0x404, 0x404);
  EXPECT_EQ(bot->data.critter.combat.team, 0);
  EXPECT_EQ(partyMemberIsInParty(bot), 1);
  EXPECT_EQ(partyMemberFindByPid(kFieldBotPid), bot);
  EXPECT_EQ(partyMemberFindObjectById(18001), bot);
  // A second critter of a pid in the party changes nothing.
  Object* twin = make(kFieldBotPid);
  EXPECT_EQ(partyMemberAdd(twin), 0);
  EXPECT_EQ(partyMemberCount(), 2);
  EXPECT_EQ(partyMemberIsInParty(twin), 0);
  EXPECT_EQ(partyMemberAdd(bot), 0);
  EXPECT_EQ(partyMemberCount(), 2);
  // The engine's see-through object joins no party; other objects than
  // critters may, and leave with their own flags back as they were.
  EXPECT_EQ(partyMemberAdd(obj_see_through), -1);
  EXPECT_EQ(partyMemberCount(), 2);
  EXPECT_NE(obj_see_through->flags & kObjectNoRemove, 0);
  Object* crate = make(sample::kSampleCrate);
  EXPECT_EQ(partyMemberAdd(crate), 0);
  EXPECT_EQ(partyMemberCount(), 3);
  EXPECT_EQ(crate->flags & 0x404, 0x404);
  EXPECT_EQ(partyMemberRemove(crate), 0);
  EXPECT_EQ(crate->flags & 0x404, 0);
  EXPECT_EQ(partyMemberCount(), 2);
  // The types, not the party, say what may join.
  EXPECT_EQ(partyMemberIsPartyType(twin), 1);
  EXPECT_EQ(partyMemberIsPartyType(make(kWalkerPid)), 0);
  PartyMemberConfig config{};
  EXPECT_EQ(partyMemberFindConfig(bot, &config), 0);
  EXPECT_EQ(config.level_up_every, 3);
  EXPECT_EQ(partyMemberFindConfig(obj_dude, &config), -1);
  // While suspended nobody joins or leaves.
  Object* hand = make(kHandPid);
  ASSERT_EQ(partyMemberSuspendForSave(), 0);
  EXPECT_EQ(bot->flags & 0x404, 0);
  EXPECT_EQ(partyMemberAdd(hand), -1);
  EXPECT_EQ(partyMemberRemove(bot), -1);
  EXPECT_NE(monitor().find("partyMemberAdd DENIED: Hired hand"), std::string::npos) << monitor();
  EXPECT_NE(monitor().find("partyMemberRemove DENIED: Field bot"), std::string::npos);
  ASSERT_EQ(partyMemberResumeAfterSave(), 0);
  EXPECT_EQ(bot->flags & 0x404, 0x404);
  ASSERT_EQ(partyMemberAdd(hand), 0);
  EXPECT_EQ(hand->id, 18002);
  // The player stays; the last entry fills a leaver's place.
  EXPECT_EQ(partyMemberRemove(obj_dude), -1);
  EXPECT_EQ(partyMemberRemove(twin), -1);
  ASSERT_EQ(partyMemberRemove(bot), 0);
  EXPECT_EQ(bot->flags & 0x404, 0);
  EXPECT_EQ(partyMemberIsInParty(bot), 0);
  ASSERT_EQ(partyMemberCount(), 2);
  EXPECT_EQ(partyMemberAt(1), hand);
  // A destroyed member leaves the party at once.
  hand->flags &= ~kObjectNoRemove;
  ASSERT_EQ(obj_destroy(hand, nullptr), 0);
  EXPECT_EQ(partyMemberCount(), 1);
}

TEST_F(PartyTest, TheAllowedSettingsOfAType) {
  Object* bot = make(kFieldBotPid);
  Object* walker = make(kWalkerPid);
  struct Case {
    int (*fn)(Object*, int);
    int value;
    int expected;
  };
  // The sample's type 1: always, sometimes, be_sure; none, coward, never;
  // no_pref, melee, random; stay_close, charge; whomever_attacking_me,
  // closest; clean, sometimes; none, custom, defensive.
  const Case cases[] = {
      {partyMemberSupportsAreaAttackMode, 2, 1}, {partyMemberSupportsAreaAttackMode, 3, 0},
      {partyMemberSupportsAreaAttackMode, 5, 0}, {partyMemberSupportsRunAwayMode, -1, 1},
      {partyMemberSupportsRunAwayMode, 0, 1},    {partyMemberSupportsRunAwayMode, 5, 1},
      {partyMemberSupportsRunAwayMode, 4, 0},    {partyMemberSupportsRunAwayMode, 6, 0},
      {partyMemberSupportsRunAwayMode, -2, 0},   {partyMemberSupportsBestWeapon, 7, 1},
      {partyMemberSupportsBestWeapon, 8, 0},     {partyMemberSupportsDistance, 1, 1},
      {partyMemberSupportsDistance, 2, 0},       {partyMemberSupportsAttackWho, 4, 1},
      {partyMemberSupportsChemUse, 3, 1},        {partyMemberSupportsChemUse, 1, 0},
      {partyMemberSupportsDisposition, -1, 0},   {partyMemberSupportsDisposition, 0, 1},
      {partyMemberSupportsDisposition, 2, 1},    {partyMemberSupportsDisposition, 3, 0},
      {partyMemberSupportsDisposition, 5, 0},    {partyMemberSupportsDistance, INT32_MAX, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    EXPECT_EQ(c.fn(bot, c.value), c.expected);
    EXPECT_EQ(c.fn(walker, c.value), 0);
  }
}

TEST_F(PartyTest, HealingAndQueries) {
  Object* bot = join(kFieldBotPid);
  Object* hand = join(kHandPid);
  const int maximum = stat_get_value(bot, kStatMaxHitPoints);
  const int rate = stat_get_value(bot, kStatHealingRate);
  ASSERT_GT(rate, 0);
  ASSERT_GT(maximum, 3 * rate);
  EXPECT_EQ(partyMemberNeedsHealing(), 0);
  EXPECT_EQ(partyMemberMostHitPointsMissing(), 0);
  bot->data.critter.hp = 1;
  hand->data.critter.hp = maximum - 1;
  obj_dude->data.critter.hp = 1;  // the player is not asked about
  EXPECT_EQ(partyMemberNeedsHealing(), 1);
  EXPECT_EQ(partyMemberMostHitPointsMissing(), maximum - 1);
  // A hidden member is not seen to need it.
  bot->flags |= kObjectHidden;
  EXPECT_EQ(partyMemberMostHitPointsMissing(), 1);
  EXPECT_EQ(partyMemberActiveCount(), 2);
  bot->flags &= ~kObjectHidden;
  EXPECT_EQ(partyMemberActiveCount(), 3);
  // Under three hours heals nobody; seven hours heal twice the rate, the
  // player too, up to the maximum.
  EXPECT_EQ(partyMemberHealAll(2), 0);
  EXPECT_EQ(bot->data.critter.hp, 1);
  EXPECT_EQ(partyMemberHealAll(7), 1);
  EXPECT_EQ(bot->data.critter.hp, 1 + 2 * rate);
  EXPECT_EQ(hand->data.critter.hp, maximum);
  EXPECT_EQ(obj_dude->data.critter.hp, 1 + 2 * stat_get_value(obj_dude, kStatHealingRate));
  // The best at a skill, and the member's best skill.
  data_of(bot).skills[kSkillRobotRepair] += 90;
  EXPECT_EQ(partyMemberBestAtSkill(kSkillRobotRepair), bot);
  EXPECT_EQ(partyMemberHighestSkillLevel(kSkillRobotRepair), skill_level(bot, kSkillRobotRepair));
  EXPECT_EQ(partyMemberBestSkill(bot), kSkillRobotRepair);
  EXPECT_EQ(partyMemberBestSkill(make(0x5000001)), 0);
}

TEST_F(PartyTest, MembersStandBehindThePlayerOnArrival) {
  for (int rotation : {0, 3, 5}) {
    SCOPED_TRACE(rotation);
    ASSERT_EQ(obj_move_to_tile(obj_dude, 20100, 0, nullptr), 0);
    obj_set_rotation(obj_dude, rotation, nullptr);
    Object* bot = join(kFieldBotPid, 16000);
    Object* hand = join(kHandPid, 16010);
    Object* walker = join(kWalkerPid, 16020);
    partyMemberPlaceNearPlayer();
    EXPECT_EQ(bot->tile, tile_in_direction(20100, (rotation + 4) % 6, 1));
    EXPECT_EQ(hand->tile, tile_in_direction(20100, (rotation + 2) % 6, 1));
    EXPECT_EQ(walker->tile, tile_in_direction(20100, (rotation + 4) % 6, 2));
    EXPECT_EQ(bot->elevation, 0);
    partyMemberRemoveAll();
    for (Object* member : {bot, hand, walker}) obj_destroy(member, nullptr);
  }
}

TEST_F(PartyTest, ReactionBands) {
  const int cases[][2] = {{-10, 0}, {-9, 1}, {10, 1}, {11, 2}, {INT32_MIN, 0}, {INT32_MAX, 2}};
  for (const auto& c : cases) EXPECT_EQ(reaction_band(c[0]), c[1]) << c[0];
  EXPECT_EQ(reaction_influence_stub(1, 2, 3), 0);
  EXPECT_EQ(reaction_get(make(kWalkerPid)), -1);
}

class PartyLevelTest : public PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    if (HasFatalFailure()) return;
    std::ofstream(data_ / "data" / "party.txt")
        << "[Party Member 0]\nparty_member_pid=16777216\n"
           "[Party Member 1]\nparty_member_pid=16777217\nlevel_up_every=3\nlevel_minimum=2\n"
           "level_pids=16777219,16777219\n"
           "[Party Member 2]\nparty_member_pid=16777218\nlevel_up_every=0\n"
           "level_pids=16777219\n";
    partyMember_exit();
    ASSERT_EQ(partyMember_init(), 0);
    stat_pc_set(kPcStatLevel, 2);
    ASSERT_EQ(message_init(&game_misc_messages), 1);
    ASSERT_EQ(message_load(&game_misc_messages, "game\\misc.msg"), 1);
  }
  void TearDown() override {
    message_exit(&game_misc_messages);
    PartyTest::TearDown();
  }
};

TEST_F(PartyLevelTest, EveryThirdLevelCertainlyEarlierByChance) {
  Object* bot = join(kFieldBotPid, 20100);
  PartyMemberLevelState& state = *partyMemberTypeLevelState(1);
  struct Case {
    PartyMemberLevelState before;
    bool draws;
    int chance;                     // the draw must be at most this to level
    PartyMemberLevelState certain;  // after, when no draw
  };
  const Case cases[] = {
      // The first and second level-ups of a cycle may level early.
      {{0, 0, 0}, true, 33, {}},
      {{0, 1, 0}, true, 66, {}},
      // The third levels for sure.
      {{0, 2, 0}, false, 0, {1, 3, 0}},
      // After an early level the next multiple of 3 only clears the flag.
      {{1, 2, 1}, false, 0, {1, 3, 0}},
      // Early and not yet a multiple: nothing more.
      {{1, 3, 1}, false, 0, {1, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before.level_ups << "/" << c.before.early);
    state = c.before;
    draws.clear();
    partyMemberIncLevels();
    if (c.draws) {
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].min, 0);
      EXPECT_EQ(draws[0].max, 100);
      const bool leveled = draws[0].value <= c.chance;
      EXPECT_EQ(state.level_ups, c.before.level_ups + 1);
      EXPECT_EQ(state.levels_gained, leveled ? 1 : 0);
      EXPECT_EQ(state.early, leveled ? 1 : 0);
    } else {
      EXPECT_TRUE(draws.empty());
      EXPECT_EQ(state.levels_gained, c.certain.levels_gained);
      EXPECT_EQ(state.level_ups, c.certain.level_ups);
      EXPECT_EQ(state.early, c.certain.early);
    }
  }
  // A level takes the level prototype's stats, fills the hit points and
  // tells of it in the monitor and over the member (the type's and the
  // level's text).
  state = {0, 2, 0};
  debug_.clear();
  data_of(bot).base_stats[kStatStrength] = 9;
  const int floats = text_object_count();
  partyMemberIncLevels();
  EXPECT_EQ(state.levels_gained, 1);
  EXPECT_EQ(data_of(bot).base_stats[kStatStrength],
            data_of(make(0x1000003)).base_stats[kStatStrength]);
  EXPECT_EQ(bot->data.critter.hp, stat_get_value(bot, kStatMaxHitPoints));
  EXPECT_NE(monitor().find("Field bot has grown more able."), std::string::npos) << monitor();
  EXPECT_EQ(text_object_count(), floats + 1);
  // The last level prototype reached: level-ups no longer count.
  state = {2, 7, 0};
  partyMemberIncLevels();
  EXPECT_EQ(state.level_ups, 7);
  // Below the minimum level nothing counts either.
  state = {0, 0, 0};
  stat_pc_set(kPcStatLevel, 1);
  partyMemberIncLevels();
  EXPECT_EQ(state.level_ups, 0);
}

TEST_F(PartyLevelTest, AnIntervalOfZeroNeverLevels) {
  join(kHandPid);
  partyMemberIncLevels();
  EXPECT_EQ(partyMemberTypeLevelState(2)->level_ups, 0);
  EXPECT_EQ(partyMemberTypeLevelState(2)->levels_gained, 0);
}

TEST_F(PartyTest, TheSavedBlock) {
  // A new game's: the player alone, the counter at its start, the states.
  partyMemberTypeLevelState(2)->level_ups = 4;
  EXPECT_EQ(saved(), be({1, 20000, 0, 0, 0, 0, 4, 0}));
  Object* bot = join(kFieldBotPid, 20100);
  join(kHandPid, 20104);
  partyMemberTypeLevelState(1)->levels_gained = 2;
  const std::string with_members = saved();
  EXPECT_EQ(with_members, be({3, 20000, 18001, 18002, 2, 0, 0, 0, 4, 0}));
  // Read back over the same map: the same party, the same bytes.
  partyMemberRemoveAll();
  partyMember_reset();
  ASSERT_EQ(load(with_members), 0);
  EXPECT_EQ(partyMemberCount(), 3);
  EXPECT_EQ(partyMemberAt(1), bot);
  EXPECT_EQ(saved(), with_members);
  // A member missing from the map is dropped with a line.
  debug_.clear();
  ASSERT_EQ(load(be({2, 20000, 17999, 0, 0, 0, 0, 0, 0})), 0);
  EXPECT_EQ(partyMemberCount(), 1);
  EXPECT_NE(monitor().find("Couldn't find party member on map...trying to load anyway."),
            std::string::npos);
  // Counts outside the party's room, levels gained outside the level
  // prototypes and short blocks fail and leave the party as it was.
  ASSERT_EQ(load(with_members), 0);
  const std::string bad[] = {
      be({0, 20000, 0, 0, 0, 0, 0, 0}),
      be({-1, 20000, 0, 0, 0, 0, 0, 0}),
      be({24, 20000}),
      be({1, 20000, 3, 0, 0, 0, 0, 0}),
      be({1, 20000, -1, 0, 0, 0, 0, 0}),
      be({1, 20000, 0, 0, 0, 1, 0, 0}),
      be({3, 20000, 18001}),
      be({1, 20000, 0, 0, 0, 0, 0}),
  };
  for (const std::string& bytes : bad) {
    EXPECT_EQ(load(bytes), -1);
    EXPECT_EQ(partyMemberCount(), 3);
    EXPECT_EQ(partyMemberTypeLevelState(1)->levels_gained, 2);
  }
}

}  // namespace
}  // namespace rulestest
