// Colour cycling as the display shows it: entries 229-254 read back from the
// host over time on the test's clock, through the input pump.
#include "world/cycle.h"

#include <array>
#include <vector>

#include "palette_fixture.h"
#include "platform/input.h"

namespace {

using namespace palettetest;
using Rgb = std::array<uint8_t, 3>;

// The ranges' colours as stored (8-bit); the display shows each divided by
// 4 at start-up and times 4 again, so the low two bits go.
struct Range {
  int first;
  std::vector<Rgb> colours;
};
const Range kWater = {229, {{0, 108, 0}, {11, 115, 7}, {27, 123, 15}, {43, 131, 27}}};
const Range kShore = {
    248, {{83, 63, 43}, {75, 59, 43}, {67, 55, 39}, {63, 51, 39}, {55, 47, 35}, {51, 43, 35}}};
const Range kFire = {238, {{255, 0, 0}, {215, 0, 0}, {147, 43, 11}, {255, 119, 0}, {255, 59, 0}}};
const Range kSlowFire = {243, {{71, 0, 0}, {123, 0, 0}, {179, 0, 0}, {123, 0, 0}, {71, 0, 0}}};
const Range kLights = {
    233, {{107, 107, 111}, {99, 103, 127}, {87, 107, 143}, {0, 147, 163}, {107, 187, 255}}};

Rgb on_screen(const Rgb& stored) {
  return {uint8_t(stored[0] & 0xFC), uint8_t(stored[1] & 0xFC), uint8_t(stored[2] & 0xFC)};
}

class CycleTest : public PaletteFixture {
 protected:
  void TearDown() override {
    cycle_exit();
    PaletteFixture::TearDown();
  }

  // One pass of the input pump at `now`.
  static void pump_at(uint32_t now) {
    fake_now = now;
    get_input();
  }

  // After `runs` runs, entry j of the range shows colour (j - runs + 1).
  static void expect_runs(const Range& range, int runs) {
    const int n = int(range.colours.size());
    for (int j = 0; j < n; j++) {
      const int colour = ((j - runs + 1) % n + n) % n;
      EXPECT_EQ(shown(range.first + j), on_screen(range.colours[size_t(colour)]))
          << "entry " << range.first + j << " after " << runs << " runs";
    }
  }

  static int pulse() { return shown(kCyclePulseEntry)[0] / 4; }
};

TEST_F(CycleTest, EntriesRotateOnTheirTimers) {
  cycle_init();
  // Later than every interval since the timers' 0: every timer runs at once.
  struct Step {
    uint32_t now;
    int slow, alarm, fast, pulse;  // runs so far, and the pulse level
  } steps[] = {
      // A timer runs at most once per pass, however long it waited.
      {10000, 1, 1, 1, 4},  {10100, 1, 1, 2, 8},  {10142, 1, 2, 2, 12},
      {10200, 2, 2, 3, 16}, {10250, 2, 2, 3, 20}, {10400, 3, 3, 4, 24},
      {10600, 4, 4, 5, 28}, {10800, 5, 5, 6, 32}, {11000, 6, 6, 7, 36},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    palette_changes = 0;
    pump_at(s.now);
    EXPECT_EQ(palette_changes, 1);  // one change for every timer that ran
    expect_runs(kWater, s.slow);
    expect_runs(kShore, s.slow);
    expect_runs(kFire, s.slow);
    expect_runs(kSlowFire, s.alarm);
    expect_runs(kLights, s.fast);
    EXPECT_EQ(pulse(), s.pulse);
    EXPECT_EQ(shown(kCyclePulseEntry)[1] + shown(kCyclePulseEntry)[2], 0);
  }
  // Nothing due: no palette change at all.
  palette_changes = 0;
  pump_at(11010);
  EXPECT_EQ(palette_changes, 0);
}

TEST_F(CycleTest, WaterShowsItsColoursInOrderThenMovesUp) {
  cycle_init();
  pump_at(10000);
  for (int j = 0; j < 4; j++) EXPECT_EQ(shown(229 + j), on_screen(kWater.colours[size_t(j)]));
  pump_at(10200);
  const int second[4] = {3, 0, 1, 2};
  for (int j = 0; j < 4; j++) {
    EXPECT_EQ(shown(229 + j), on_screen(kWater.colours[size_t(second[j])]));
  }
}

TEST_F(CycleTest, PulseRunsUpToSixtyAndBack) {
  cycle_init();
  std::vector<int> levels;
  for (int i = 0; i < 32; i++) {
    pump_at(10000 + uint32_t(i) * 33);
    levels.push_back(pulse());
  }
  std::vector<int> want;
  for (int l = 4; l <= 60; l += 4) want.push_back(l);
  for (int l = 56; l >= 0; l -= 4) want.push_back(l);
  want.push_back(4);
  want.push_back(8);
  EXPECT_EQ(levels, want);
}

TEST_F(CycleTest, SpeedFactorStretchesEveryInterval) {
  ASSERT_EQ(config_set_value(&game_config, "system", "cycle_speed_factor", 2), 1);
  cycle_init();
  EXPECT_EQ(cycle_get_speed_factor(), 2);
  pump_at(10000);
  pump_at(10033);
  EXPECT_EQ(pulse(), 4);
  pump_at(10066);
  EXPECT_EQ(pulse(), 8);
  pump_at(10200);
  expect_runs(kWater, 1);
  pump_at(10400);
  expect_runs(kWater, 2);

  cycle_set_speed_factor(3);
  int written = 0;
  ASSERT_EQ(config_get_value(&game_config, "system", "cycle_speed_factor", &written), 1);
  EXPECT_EQ(written, 3);
}

TEST_F(CycleTest, SwitchedOffInTheConfigurationNothingRuns) {
  ASSERT_EQ(config_set_value(&game_config, "system", "color_cycling", 0), 1);
  const Rgb before = shown(229);
  cycle_init();
  EXPECT_EQ(cycle_is_enabled(), 0);
  cycle_enable();  // no process was added: nothing starts
  palette_changes = 0;
  pump_at(10000);
  pump_at(20000);
  EXPECT_EQ(palette_changes, 0);
  EXPECT_EQ(shown(229), before);
  cycle_disable();
}

TEST_F(CycleTest, PausedCyclingKeepsItsPlace) {
  cycle_init();
  pump_at(10000);
  cycle_disable();
  palette_changes = 0;
  pump_at(10200);
  pump_at(10400);
  EXPECT_EQ(palette_changes, 0);
  expect_runs(kWater, 1);
  cycle_enable();
  pump_at(10600);
  expect_runs(kWater, 2);  // on from where it stopped
}

TEST_F(CycleTest, ClockGoingBackRunsEveryTimer) {
  cycle_init();
  pump_at(10000);
  pump_at(5000);
  expect_runs(kWater, 2);
  expect_runs(kSlowFire, 2);
  expect_runs(kLights, 2);
}

TEST_F(CycleTest, ResetRunsEveryTimerAgainAndExitRemovesTheProcess) {
  cycle_init();
  pump_at(10000);
  pump_at(10010);  // nothing due yet
  cycle_reset();
  pump_at(10020);
  expect_runs(kWater, 2);
  expect_runs(kSlowFire, 2);
  cycle_exit();
  EXPECT_EQ(cycle_is_enabled(), 0);
  palette_changes = 0;
  pump_at(20000);
  EXPECT_EQ(palette_changes, 0);
}

}  // namespace
