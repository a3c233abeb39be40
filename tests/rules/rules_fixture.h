// Shared fixture of the rules tests: the world model over the sample data
// with the rules' texts and party-member table, the rules modules started,
// a plain player (default stats, no points, traits, tags or perks) and a
// sample critter, the debug output (and so the message monitor) captured,
// and every random draw logged.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "game/gametime.h"
#include "game/roll.h"
#include "rules/critter.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "rules/skill.h"
#include "rules/stat.h"
#include "rules/trait.h"
#include "support/support.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/proto_cache.h"
#include "world/world_fixture.h"

namespace rulestest {

// The sample's critter prototype.
constexpr int32_t kFieldBotPid = 0x1000001;

struct Draw {
  int min;
  int max;
  int value;
  bool operator==(const Draw& o) const { return min == o.min && max == o.max && value == o.value; }
};
inline std::vector<Draw> draws;
inline void log_draw(int min, int max, int value) { draws.push_back({min, max, value}); }

inline std::ostream& operator<<(std::ostream& out, const Draw& d) {
  return out << "(" << d.min << ".." << d.max << ": " << d.value << ")";
}

class RulesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(data_ / "data");
    std::filesystem::copy_file(std::filesystem::path(VL_SAMPLE_DIR) / "data" / "party.txt",
                               data_ / "data" / "party.txt");
    perk_exit();
    ASSERT_EQ(partyMember_init(), 0);
    ASSERT_EQ(perk_init(), 0);
    ASSERT_EQ(skill_init(), 0);
    ASSERT_EQ(trait_init(), 0);
    message_set_config(&game_config);
    config_set_value(&game_config, "preferences", "game_difficulty", 1);
    game_time_set(kGameTimeStart);
    reset_player();
    draws.clear();
    random_set_draw_log(log_draw);
    random_seed(12345);
    debug_.clear();
  }

  void TearDown() override {
    random_set_draw_log(nullptr);
    trait_exit();
    skill_exit();
    partyMember_exit();
    WorldTest::TearDown();
  }

  static CritterProtoData& data_of(Object* critter) {
    Proto* proto = nullptr;
    EXPECT_EQ(proto_ptr(critter->pid, &proto), 0);
    return proto->critter.data;
  }
  static CritterProtoData& player() { return data_of(obj_dude); }

  // The player of a new game: default stats, derived stats recomputed, full
  // hit points.
  void reset_player() {
    CritterProtoData& d = player();
    stat_fill_defaults(&d);
    skill_clear_points(&d);
    stat_pc_reset();
    trait_reset();
    skill_reset();
    perk_reset();
    critter_player_flag_clear(0);
    critter_player_flag_clear(3);
    obj_dude->data.critter.combat = CombatData{};
    stat_recalc_derived(obj_dude);
    obj_dude->data.critter.hp = stat_get_value(obj_dude, kStatMaxHitPoints);
  }

  // The monitor's lines since the last clear.
  std::string monitor() const { return debug_.text(); }

  testsupport::DebugCapture debug_;
};

}  // namespace rulestest
