// The movie player's frame clock on the virtual clock: timer periods, the
// waits for deadlines, frames shown at their times, and late frames losing
// their pictures one at a time.
#include <gtest/gtest.h>

#include <vector>

#include "harness.h"
#include "sound/movie/mve_internal.h"

namespace {

using namespace mvetest;

class MovieClockTest : public ::testing::Test {
 protected:
  void SetUp() override { install(); }
  void TearDown() override {
    ReleaseMovie();
    mveTimerOff();
  }
};

TEST_F(MovieClockTest, TimerPeriods) {
  struct Case {
    uint32_t rate;
    uint16_t subdivision;
    int32_t period;
  };
  const Case cases[] = {
      {40, 3, 121},
      {40, 1, 40},
      {8333, 8, 66668},
      {0xFFFFFFFFu, 0xFFFF, kMovieMostFramePeriodUs},
      {1000001, 1, kMovieMostFramePeriodUs},
  };
  for (const Case& c : cases) {
    mveTimerOff();
    mveSetTimer(c.rate, c.subdivision);
    EXPECT_EQ(mveTimerPeriod(), c.period) << c.rate << " x " << c.subdivision;
  }
}

TEST_F(MovieClockTest, WaitsForDeadlines) {
  mveTimerOff();
  EXPECT_EQ(mveTimeNow(), 0);
  EXPECT_EQ(mveWaitFrame(), 0) << "a stopped clock has nothing to wait for";

  const uint32_t t0 = host_ticks();
  mveSetTimer(1000, 10);  // 10005 us
  EXPECT_NEAR(mveTimeNow(), -10005, 50);
  host_delay(4);
  mveSetTimer(1000, 10);
  EXPECT_NEAR(mveTimeNow(), -6005, 50) << "the same period again does not restart the clock";

  // A new period waits for the current deadline, then starts one period
  // before the next.
  mveSetTimer(2000, 10);
  EXPECT_NEAR(double(host_ticks() - t0), 10, 1);
  EXPECT_NEAR(mveTimeNow(), -20005, 1000);
  EXPECT_EQ(mveTimerPeriod(), 20005);

  EXPECT_EQ(mveWaitFrame(), 1);
  EXPECT_NEAR(double(host_ticks() - t0), 30, 2);
  EXPECT_NEAR(mveTimeNow(), -20005, 1000) << "the deadline moves a period on";

  // Past the deadline nothing waits, and the deadline still moves on.
  host_delay(35);
  const uint32_t t1 = host_ticks();
  EXPECT_EQ(mveWaitFrame(), 0);
  EXPECT_EQ(host_ticks(), t1);
  EXPECT_NEAR(mveTimeNow(), 35000 - 20005 - 20005, 1000);
  mveWaitDeadline();
  EXPECT_NEAR(double(host_ticks() - t1), 5, 1);

  mveStartClock(-3000);
  EXPECT_NEAR(mveTimeNow(), -3000, 50);
  mveTimerOff();
  const uint32_t t2 = host_ticks();
  mveWaitDeadline();
  EXPECT_EQ(host_ticks(), t2) << "a stopped clock does not wait";
}

// A frame sync without a timer has no deadline: it neither waits nor drops.
TEST_F(MovieClockTest, FrameSyncWithoutTimer) {
  mveTimerOff();
  MoviePlayer& p = mvePlayer();
  p.dropped_last = true;
  const uint32_t t0 = host_ticks();
  mveFrameSync();
  EXPECT_EQ(host_ticks(), t0);
  EXPECT_FALSE(p.drop_next);
  EXPECT_FALSE(p.dropped_last);
}

// Frames of one colour each (their number), paced at 15 a second.
Bytes paced_movie(int frames) {
  Writer w;
  w.op(2, 0, cat(words({8333, 0}), words({8})));  // 66668 us
  w.op(5, 2, video_setup(2, 1)).end_chunk();
  for (int f = 1; f <= frames; ++f) {
    w.op(4, 0, {}).op(15, 0, {0xEE});
    w.op(17, 3, video_data(0, 0, 2, 1, 0, {uint8_t(f), uint8_t(f)}));
    w.op(7, 1, words({0, 0, 0})).end_chunk();
  }
  return w.finish();
}

struct Shown {
  int frame;
  uint32_t ms;
};
std::vector<Shown> g_shown;
int g_slow_frame = 0;
uint32_t g_slow_ms = 0;

void timed_show(MovieSurface* s, int bw, int bh, int sx, int sy, int sw, int sh, int dx, int dy) {
  show_hook(s, bw, bh, sx, sy, sw, sh, dx, dy);
  const int frame = g_state.frames.back().pixels[0];
  g_shown.push_back({frame, host_ticks()});
  if (frame == g_slow_frame) host_delay(g_slow_ms);
}

TEST_F(MovieClockTest, FramesAtTheirTimes) {
  SetMovieShowFrame(timed_show);
  g_shown.clear();
  g_slow_frame = 0;
  const uint32_t t0 = host_ticks();
  ASSERT_EQ(play(paced_movie(8)), kMovieEnd);
  ASSERT_EQ(g_shown.size(), 8u);
  // The timer starts the clock a period before the first deadline; each
  // frame goes a quarter period past its deadline.
  EXPECT_NEAR(double(g_shown[0].ms - t0), 66.668 * 1.25, 1.0);
  for (size_t i = 0; i < g_shown.size(); ++i) {
    EXPECT_EQ(g_shown[i].frame, int(i) + 1);
    EXPECT_NEAR(double(g_shown[i].ms - g_shown[0].ms), 66.668 * double(i), 1.0) << i;
  }
  // Ending waits for the next deadline.
  EXPECT_NEAR(double(host_ticks() - g_shown.back().ms), 66.668 * 0.75, 1.0);
}

TEST_F(MovieClockTest, LateFramesLoseTheirPicturesOneAtATime) {
  struct Case {
    double periods;  // how long the second frame's showing takes
    std::vector<int> dropped;
  };
  const Case cases[] = {
      {1.4, {}},      // a little late: shown
      {1.6, {3}},     // over three quarters of a period late
      {3.0, {3}},     // the fourth is late too, but follows a dropped one
      {5.0, {3, 5}},  // late all the way to the sixth
  };
  SetMovieShowFrame(timed_show);
  for (const Case& c : cases) {
    g_shown.clear();
    g_slow_frame = 2;
    g_slow_ms = uint32_t(66.668 * c.periods + 0.5);
    ASSERT_EQ(play(paced_movie(8)), kMovieEnd);
    std::vector<int> missing;
    size_t at = 0;
    for (int f = 1; f <= 8; ++f) {
      if (at < g_shown.size() && g_shown[at].frame == f) {
        ++at;
      } else {
        missing.push_back(f);
      }
    }
    EXPECT_EQ(missing, c.dropped) << c.periods;
    int shown = 0, dropped = 0;
    GetMovieFrameCounts(&shown, &dropped);
    EXPECT_EQ(shown, 8);
    EXPECT_EQ(dropped, int(c.dropped.size()));
  }
}

}  // namespace
