// The wrist computer inside the test process, on a started game over a copy
// of the sample set: the time until an hour, how rests are played and what
// they heal, resting until healed when nothing heals, and the quest and
// datadisk tables with damaged lines.
#include "screens/vex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/xfile.h"
#include "game/game.h"
#include "game/gametime.h"
#include "rules/critter.h"
#include "rules/stat.h"
#include "support/started_game.h"
#include "support/support.h"
#include "world/object.h"

namespace fs = std::filesystem;

namespace {

class VexGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { game_.start(); }
  static void TearDownTestSuite() { game_.stop(); }
  void SetUp() override {
    ASSERT_TRUE(game_.ok());
    ASSERT_NE(obj_dude, nullptr);
    vex_rest_heal_reset();
  }
  void TearDown() override { stat_set_bonus(obj_dude, kStatHealingRate, bonus_); }

  // Midnight of a later day, so that rests never run into the new game's
  // own start.
  static GameTime day_start() { return 10 * kGameTimeTicksPerDay; }
  static void set_clock(int hours, int minutes) {
    game_time_set(day_start() + GameTime(hours) * kGameTimeTicksPerHour +
                  GameTime(minutes) * kGameTimeTicksPerMinute);
  }
  static int max_hp() { return stat_get_value(obj_dude, kStatMaxHitPoints); }
  static int hp() { return critter_get_hit_points(obj_dude); }
  static void hurt_to(int value) { critter_adjust_hit_points(obj_dude, value - hp()); }

  // A table file in the game's patch folder, read before the archive's.
  static void put_data(const char* name, const std::string& text) {
    fs::create_directories(game_.dir() / "data" / "data");
    std::ofstream(game_.dir() / "data" / "data" / name) << text;
    xfile_forget_names();
  }

  int bonus_ = stat_get_bonus(obj_dude, kStatHealingRate);
  static testsupport::StartedGame game_;
};

testsupport::StartedGame VexGame::game_;

}  // namespace

// The hours and minutes to the next o'clock of an hour, from several
// clock times; at the hour itself a whole day.
TEST_F(VexGame, HoursUntilAnHour) {
  struct Case {
    int h, m, hour, hours, minutes;
  };
  const Case cases[] = {
      {8, 0, 8, 24, 0},   {7, 30, 8, 0, 30},   {8, 30, 8, 23, 30},
      {10, 0, 8, 22, 0},  {10, 20, 8, 21, 40}, {23, 0, 0, 1, 0},
      {23, 15, 0, 0, 45}, {0, 0, 0, 24, 0},    {6, 59, 18, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + " until " +
                 std::to_string(c.hour));
    set_clock(c.h, c.m);
    int hours = -1, minutes = -1;
    vex_hours_until(&hours, &minutes, c.hour);
    EXPECT_EQ(hours, c.hours);
    EXPECT_EQ(minutes, c.minutes);
  }
}

// Frames of each part of a timed rest: 20 a share of 3.5 * minutes / 1440
// + 0.25, whole frames only; a part may get none.
TEST(VexRestFrames, FramesOfEachPart) {
  struct Case {
    int hours, minutes, minute_frames, hour_frames;
  };
  const Case cases[] = {
      {0, 10, 5, 0},  // 5.49
      {0, 30, 6, 0},  {6, 0, 0, 22},  {3, 0, 0, 13},
      {24, 0, 0, 75}, {23, 1, 0, 72},  // the minute's share is 0.05 frames
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.hours) + " h " + std::to_string(c.minutes) + " min");
    const VexRestFrames frames = vex_rest_frames(c.hours, c.minutes);
    EXPECT_EQ(frames.minute_frames, c.minute_frames);
    EXPECT_EQ(frames.hour_frames, c.hour_frames);
  }
}

// Six hours heal the party once: 22 frames of 16 minutes make 352 minutes,
// and the count starts over at 192, the 12 beyond 180 dropped. The clock
// ends exactly six hours on.
TEST_F(VexGame, SixHoursHealOnce) {
  set_clock(9, 0);
  const int rate = stat_get_value(obj_dude, kStatHealingRate);
  ASSERT_GE(rate, 1);
  hurt_to(max_hp() - 3 * rate);
  const int before = hp();
  testsupport::DebugCapture log;
  EXPECT_EQ(vex_rest(6, 0, 0), 0);
  EXPECT_EQ(game_time_ticks(), day_start() + 15 * kGameTimeTicksPerHour);
  EXPECT_EQ(testsupport::count_of(log.text(), "health added!"), 1u);
  EXPECT_EQ(hp(), before + rate);
  // The 160 minutes left over count on: another six hours heal twice.
  log.clear();
  EXPECT_EQ(vex_rest(6, 0, 0), 0);
  EXPECT_EQ(testsupport::count_of(log.text(), "health added!"), 2u);
}

// Short and odd rests end on the exact minute: ten minutes, and 23 hours 1
// minute, whose minute part has no frame at all.
TEST_F(VexGame, RestsEndOnTheMinute) {
  set_clock(9, 0);
  EXPECT_EQ(vex_rest(0, 10, 0), 0);
  EXPECT_EQ(game_time_ticks(), day_start() + 9 * kGameTimeTicksPerHour + 6000u);
  set_clock(9, 0);
  EXPECT_EQ(vex_rest(23, 1, 0), 0);
  EXPECT_EQ(game_time_ticks(), day_start() + 32 * kGameTimeTicksPerHour + kGameTimeTicksPerMinute);
}

// Resting until healed: with a healing rate the player ends whole; with a
// rate of 0 nothing heals, and it gives up after two 3-hour rests in a row
// that leave the shortfall as it was.
TEST_F(VexGame, RestUntilHealed) {
  set_clock(9, 0);
  hurt_to(max_hp() - 7);
  EXPECT_EQ(vex_rest(0, 0, kVexRestUntilHealed), 0);
  EXPECT_EQ(hp(), max_hp());

  // Already whole: no time passes.
  const GameTime whole = game_time_ticks();
  EXPECT_EQ(vex_rest(0, 0, kVexRestUntilHealed), 0);
  EXPECT_EQ(game_time_ticks(), whole);

  stat_set_bonus(obj_dude, kStatHealingRate, bonus_ - stat_get_value(obj_dude, kStatHealingRate));
  ASSERT_EQ(stat_get_value(obj_dude, kStatHealingRate), 0);
  hurt_to(max_hp() - 5);
  set_clock(9, 0);
  vex_rest_heal_reset();
  EXPECT_EQ(vex_rest(0, 0, kVexRestUntilHealed), 0);
  EXPECT_EQ(hp(), max_hp() - 5);
  EXPECT_EQ(game_time_ticks(), day_start() + 15 * kGameTimeTicksPerHour);
  hurt_to(max_hp());
}

// The quest table: comments, short lines, words and numbers too large are
// no records; a global variable that does not exist skips its line with a
// note; the rest comes sorted by location, lines of one location in file
// order.
TEST_F(VexGame, TheQuestTable) {
  put_data("quests.txt",
           "# comment\n"
           "20, 1, 5, 1, 2\n"
           "10\t2\t6\t1\t2\n"
           "  #20, 3, 7, 1, 2\n"
           "10, 3, 7, 1\n"
           "10, 4, 8, 1, 2, 9\n"
           "10, x, 8, 1, 2\n"
           "10, 4, 99999999999, 1, 2\n"
           "10, 5, 500, 1, 2\n"
           "10, 6, -1, 1, 2\n"
           "20,7,9,1,2\n"
           "5 , 8 , 10 , 0 , 3\n");
  testsupport::DebugCapture log;
  ASSERT_EQ(vex_load_quests(), 0);
  const std::vector<VexQuest>& quests = vex_quests();
  ASSERT_EQ(quests.size(), 4u);
  EXPECT_EQ(quests[0].location, 5);
  EXPECT_EQ(quests[0].completion, 3);
  EXPECT_EQ(quests[1].description, 2);
  EXPECT_EQ(quests[2].description, 1);
  EXPECT_EQ(quests[3].description, 7);
  EXPECT_EQ(testsupport::count_of(log.text(), "no global variable"), 2u) << log.text();
  vex_free_quests();
  EXPECT_TRUE(vex_quests().empty());
}

// The datadisk table keeps file order; a line with a global variable out of
// range goes.
TEST_F(VexGame, TheDatadiskTable) {
  put_data("datadisk.txt", "453, 600, 1000\n1, 2\n-3, 601, 1100\n12, 601, 1100\n");
  ASSERT_EQ(vex_load_datadisks(), 0);
  ASSERT_EQ(vex_datadisks().size(), 2u);
  EXPECT_EQ(vex_datadisks()[0].gvar, 453);
  EXPECT_EQ(vex_datadisks()[1].gvar, 12);
  vex_free_datadisks();
}
