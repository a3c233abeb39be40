// The party-member types of "data\\party.txt": pids, allowed-option flags
// and level information, as the sample has them and from damaged tables.
#include <filesystem>
#include <fstream>

#include "rules/rules_fixture.h"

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
