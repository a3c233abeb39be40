// The palette module: the fade's calibration against the display's palette
// change, fades of that length, the jump when the measure took no time,
// and cycling paused during a fade.
#include "world/palette.h"

#include <cstring>

#include "palette_fixture.h"
#include "platform/color.h"
#include "world/cycle.h"

namespace {

using namespace palettetest;

TEST(PaletteSteps, SixtyStepsScaledToSevenHundredMs) {
  struct Case {
    uint32_t ms;
    int steps;
  } cases[] = {{450, 93}, {700, 60}, {1000, 42}, {42000, 1}, {42001, 0}, {1, 42000}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(palette_steps_for(c.ms), c.steps) << c.ms;
}

class PaletteTest : public PaletteFixture {};

TEST_F(PaletteTest, FadeLastsAboutSevenHundredMsOfPaletteChanges) {
  // Every palette change takes 10 ms: the measuring fade of 60 steps and its
  // final palette take 610 ms, so a fade takes 42000 / 610 = 68 steps.
  ms_per_change = 10;
  testsupport::DebugCapture log;
  palette_init();
  EXPECT_EQ(palette_changes, 61);
  EXPECT_EQ(palette_fade_steps(), 68);
  EXPECT_NE(log.text().find("\nFade time is 610\nFade steps are 68\n"), std::string::npos);
  EXPECT_EQ(memcmp(palette_current(), color_get_system_palette(), kPaletteSize), 0);
  for (int i = 0; i < kPaletteSize; i++) {
    ASSERT_EQ(black_palette[i], 0);
    ASSERT_EQ(white_palette[i], 63);
  }

  palette_changes = 0;
  const uint32_t start = fake_now;
  palette_fade_to(white_palette);
  EXPECT_EQ(fake_now - start, 690u);
  EXPECT_EQ(memcmp(palette_current(), white_palette, kPaletteSize), 0);
  EXPECT_EQ(shown(0), (std::array<uint8_t, 3>{252, 252, 252}));
  EXPECT_EQ(shown(200), (std::array<uint8_t, 3>{252, 252, 252}));
}

TEST_F(PaletteTest, MeasureOfNoTimeMakesFadesJump) {
  testsupport::DebugCapture log;
  palette_init();  // the clock stands still
  EXPECT_EQ(palette_fade_steps(), 0);
  EXPECT_NE(log.text().find("\nFade time is 0\nFade steps are 0\n"), std::string::npos);
  palette_changes = 0;
  palette_fade_to(white_palette);
  EXPECT_EQ(palette_changes, 1);  // straight to the target
  EXPECT_EQ(shown(7), (std::array<uint8_t, 3>{252, 252, 252}));
}

// A measure far quicker than later palette changes (the display made its
// refreshes wait only afterwards) cannot make a fade last for minutes.
TEST_F(PaletteTest, AQuickMeasureMakesFadesOfAtMostTheLongestCount) {
  ms_per_change = 0;
  svga_set_palette_callback([] {
    count_change();
    if (palette_changes == 30) fake_now += 1;  // 1 ms for the whole measure
  });
  testsupport::DebugCapture log;
  host_set_clock_virtual(true);  // the display's refreshes take no real time
  palette_init();
  EXPECT_EQ(palette_fade_steps(), kPaletteMaxFadeSteps);
  EXPECT_NE(log.text().find("\nFade time is 1\nFade steps are 256\n"), std::string::npos)
      << log.text();
  palette_changes = 0;
  palette_fade_to(white_palette);
  EXPECT_EQ(palette_changes, kPaletteMaxFadeSteps + 1);
  host_set_clock_virtual(false);
}

int cycling_during_fade = -1;
void note_cycling() {
  count_change();
  if (cycle_is_enabled()) cycling_during_fade = 1;
}

TEST_F(PaletteTest, FadePausesCyclingAndRestoresWhatItFound) {
  ms_per_change = 10;
  palette_init();
  svga_set_palette_callback(note_cycling);
  for (int enabled : {1, 0}) {
    enabled ? cycle_enable() : cycle_disable();
    cycling_during_fade = 0;
    palette_fade_to(enabled ? black_palette : white_palette);
    EXPECT_EQ(cycling_during_fade, 0);
    EXPECT_EQ(cycle_is_enabled(), enabled);
  }
  cycle_disable();
}

TEST_F(PaletteTest, SetAndSetRangeMakeThePaletteCurrent) {
  palette_set(black_palette);
  EXPECT_EQ(memcmp(palette_current(), black_palette, kPaletteSize), 0);
  const uint8_t entries[6] = {10, 20, 30, 40, 50, 60};
  palette_set_range(entries, 100, 101);
  EXPECT_EQ(memcmp(palette_current() + 300, entries, 6), 0);
  EXPECT_EQ(palette_current()[299], 0);
  EXPECT_EQ(palette_current()[306], 0);
  EXPECT_EQ(shown(101), (std::array<uint8_t, 3>{160, 200, 240}));
  palette_set_range(entries, 255, 256);  // past the end: nothing
  EXPECT_EQ(palette_current()[765], 0);
}

}  // namespace
