// Input recording and playback through the real pump: host events recorded
// to a file, the file's bytes, and playback into get_input.
#include "platform/vcr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/kb.h"
#include "tools/sample/selfrun.h"

using dlgtest::PlatformFixture;

namespace {

// The clock: the test moves it 10 ms per pump pass. A wait that keeps asking
// without the test moving it sees time pass slowly, so that no wait hangs.
uint32_t g_now = 50000;
int g_asks = 0;
uint32_t test_clock() {
  if (++g_asks > 1000) {
    g_asks = 0;
    ++g_now;
  }
  return g_now;
}

std::vector<int> g_reasons;
void on_done(int reason) { g_reasons.push_back(reason); }

struct Seen {
  int code;
  uint32_t tick;  // ms since the session's start
  int buttons;
  bool operator==(const Seen& o) const {
    return code == o.code && tick == o.tick && buttons == o.buttons;
  }
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.code << " @" << s.tick << " b" << s.buttons << "}";
}

class Vcr : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    g_now = 50000;
    g_asks = 0;
    g_reasons.clear();
    host_set_tick_func(test_clock);
  }
  void TearDown() override {
    if (vcr_status() != VCR_STATE_IDLE) {
      vcr_stop();
      step();
    }
    PlatformFixture::TearDown();
  }

  // One pass of the pump, 10 ms after the last.
  int step() {
    g_now += 10;
    g_asks = 0;
    return get_input();
  }
  // Runs passes while the scripted actions last, then `extra` more; keeps
  // what get_input handed out, with its time since `base`.
  std::vector<Seen> run(uint32_t base, int extra) {
    std::vector<Seen> out;
    while (!actions_done() || extra-- > 0) {
      int code = step();
      if (code != -1) out.push_back({code, g_now - base, code == -2 ? mouse_get_buttons() : 0});
    }
    return out;
  }

  std::vector<uint8_t> file_bytes(const char* name) {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  static uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
  }
  static int be16(const std::vector<uint8_t>& b, size_t at) { return b[at] << 8 | b[at + 1]; }

  // Records the scripted actions into `name`; returns what get_input gave.
  std::vector<Seen> record(const char* name, int extra = 3) {
    EXPECT_EQ(vcr_record(name), 1);
    uint32_t base = g_now;
    std::vector<Seen> seen = run(base, extra);
    vcr_stop();
    step();
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    return seen;
  }
};

}  // namespace

TEST_F(Vcr, ARecordingStoppedAtOnceHoldsOnlyTheInitEvent) {
  kb_set_layout(kKbGerman);
  ASSERT_EQ(vcr_record("empty.vcr"), 1);
  EXPECT_EQ(vcr_status(), VCR_STATE_RECORDING);
  EXPECT_EQ(vcr_record("other.vcr"), 0);  // one at a time
  vcr_stop();
  EXPECT_NE(vcr_status(), VCR_STATE_RECORDING);  // the stop is pending
  EXPECT_NE(vcr_status(), VCR_STATE_IDLE);
  step();
  EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);

  int x, y;
  mouse_get_position(&x, &y);
  std::vector<uint8_t> b = file_bytes("empty.vcr");
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(be32(b, 0), 1u);  // init
  EXPECT_EQ(be32(b, 4), 0u);  // time
  EXPECT_EQ(be32(b, 8), 0u);  // step
  EXPECT_EQ(be32(b, 12), static_cast<uint32_t>(x));
  EXPECT_EQ(be32(b, 16), static_cast<uint32_t>(y));
  EXPECT_EQ(be32(b, 20), 2u);  // the German layout
}

TEST_F(Vcr, KeysAreRecordedAsScanCodeBytes) {
  press(kHostKeyA);
  idle(3);
  press(kHostKeyRight);  // an extended key: each byte comes after 224
  record("keys.vcr");

  std::vector<uint8_t> b = file_bytes("keys.vcr");
  ASSERT_EQ(b.size(), 24u + 6 * 14u);
  const int codes[] = {30, 30 | 0x80, 224, 77, 224, 77 | 0x80};
  for (int i = 0; i < 6; ++i) {
    size_t at = 24 + 14 * i;
    SCOPED_TRACE(i);
    EXPECT_EQ(be32(b, at), 2u);
    uint32_t time = be32(b, at + 4);
    uint32_t counter = be32(b, at + 8);
    // Stamped with the step they came in and the time of that step.
    EXPECT_GE(counter, 2u);
    EXPECT_EQ(time, 10 * (counter - 1));
    EXPECT_EQ(be16(b, at + 12), codes[i]);
  }
  // Press and release arrived in one pass; the arrow came three passes on.
  EXPECT_EQ(be32(b, 24 + 8), be32(b, 24 + 14 + 8));
  EXPECT_EQ(be32(b, 24 + 2 * 14 + 8), be32(b, 24 + 8) + 4);
}

TEST_F(Vcr, MouseStepsAreRecordedWithTheirButtons) {
  show_mouse();
  int x0, y0, x1 = 0, y1 = 0;
  mouse_get_position(&x0, &y0);
  then([] { host_inject_mouse_motion(50, -30); });
  idle(2);
  then([&] { mouse_get_position(&x1, &y1); });
  button(true);
  idle(2);
  button(false);
  record("mouse.vcr");

  std::vector<uint8_t> b = file_bytes("mouse.vcr");
  ASSERT_EQ(b.size(), 24u + 3 * 24u);
  // The motion as the cursor took it (the window may scale it).
  EXPECT_GT(x1, x0);
  EXPECT_LT(y1, y0);
  const int values[3][3] = {{x1 - x0, y1 - y0, 0}, {0, 0, 1}, {0, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    size_t at = 24 + 24 * i;
    SCOPED_TRACE(i);
    EXPECT_EQ(be32(b, at), 3u);
    EXPECT_EQ(be32(b, at + 4), 10 * (be32(b, at + 8) - 1));
    EXPECT_EQ(static_cast<int>(be32(b, at + 12)), values[i][0]);
    EXPECT_EQ(static_cast<int>(be32(b, at + 16)), values[i][1]);
    EXPECT_EQ(static_cast<int>(be32(b, at + 20)), values[i][2]);
  }
}

TEST_F(Vcr, PlaybackGivesTheSameKeysAtTheSameTicks) {
  kb_set_layout(kKbGerman);
  idle(2);
  press(kHostKeyA);
  idle(5);
  press(kHostKeyB);
  press(kHostKeyA);
  idle(12);
  press(kHostKeyRight);
  std::vector<Seen> recorded = record("keys.vcr");
  ASSERT_EQ(recorded.size(), 4u);
  // In the German layout the Z and Y keys swap; A and B stay.
  EXPECT_EQ(recorded[0].code, 'a');
  EXPECT_EQ(recorded[3].code, 333);

  kb_set_layout(kKbEnglish);
  ASSERT_EQ(vcr_play("keys.vcr", 0, on_done), 1);
  EXPECT_EQ(vcr_status(), VCR_STATE_PLAYING);
  EXPECT_EQ(vcr_record("x.vcr"), 0);
  EXPECT_EQ(vcr_play("keys.vcr", 0, on_done), 0);

  // The first pass replays the init event, which restarts the clock.
  EXPECT_EQ(step(), -1);
  EXPECT_EQ(kb_get_layout(), kKbGerman);
  uint32_t base = g_now;
  std::vector<Seen> played;
  for (int i = 0; i < 200 && g_reasons.empty(); ++i) {
    int code = step();
    if (code != -1) played.push_back({code, g_now - base, 0});
  }
  EXPECT_EQ(played, recorded);
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});
  EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
  EXPECT_EQ(kb_get_layout(), kKbEnglish);  // restored
}

TEST_F(Vcr, PlaybackMovesTheMouseAsRecorded) {
  show_mouse();
  int x0, y0;
  mouse_get_position(&x0, &y0);
  then([] { host_inject_mouse_motion(-40, 25); });
  idle(3);
  button(true);
  idle(2);
  button(false);
  idle(3);
  then([] { host_inject_mouse_motion(7, 7); });
  std::vector<Seen> recorded = record("mouse.vcr");
  int x1, y1;
  mouse_get_position(&x1, &y1);
  EXPECT_LT(x1, x0);  // the motion may arrive scaled by the window
  EXPECT_GT(y1, y0);
  ASSERT_EQ(recorded.size(), 2u);  // the press and the release

  // Start elsewhere: the init event puts the cursor back where the recording
  // began.
  mouse_set_position(10, 10);
  ASSERT_EQ(vcr_play("mouse.vcr", 0, on_done), 1);
  step();
  int px, py;
  mouse_get_position(&px, &py);
  EXPECT_EQ(px, x0);
  EXPECT_EQ(py, y0);
  uint32_t base = g_now;
  std::vector<Seen> played;
  for (int i = 0; i < 200 && g_reasons.empty(); ++i) {
    int code = step();
    if (code != -1) played.push_back({code, g_now - base, mouse_get_buttons()});
  }
  mouse_get_position(&px, &py);
  EXPECT_EQ(px, x1);
  EXPECT_EQ(py, y1);
  ASSERT_EQ(played.size(), recorded.size());
  for (size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(played[i].code, -2);
    EXPECT_EQ(played[i].buttons, recorded[i].buttons);
    // A mouse step is stamped after the step's count has moved on, so it
    // comes back one pass later than the keys of its step.
    EXPECT_EQ(played[i].tick, recorded[i].tick + 10);
  }
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});
}

TEST_F(Vcr, ARealKeyStopsPlaybackWhenAsked) {
  idle(2);
  for (int i = 0; i < 10; ++i) {
    press(kHostKeyA);
    idle(2);
  }
  std::vector<Seen> recorded = record("long.vcr");
  ASSERT_EQ(recorded.size(), 10u);

  // Flags 1: a real key ends it with reason 2.
  ASSERT_EQ(vcr_play("long.vcr", VCR_STOP_ON_KEY, on_done), 1);
  idle(3);
  press(kHostKeyB);
  std::vector<Seen> played = run(g_now, 3);
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_BY_INPUT});
  EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
  EXPECT_LT(played.size(), 10u);
  for (const Seen& s : played) EXPECT_EQ(s.code, 'a');  // the real 'b' was not taken

  // Without flag 1 the real key is ignored and the recording plays out.
  g_reasons.clear();
  ASSERT_EQ(vcr_play("long.vcr", 0, on_done), 1);
  idle(3);
  press(kHostKeyB);
  played = run(g_now, 60);
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});
  EXPECT_EQ(played.size(), 10u);
  for (const Seen& s : played) EXPECT_EQ(s.code, 'a');
}

TEST_F(Vcr, RealMouseMotionWithoutItsFlagIsIgnored) {
  show_mouse();
  idle(2);
  for (int i = 0; i < 5; ++i) press(kHostKeyA);
  record("keys.vcr");
  int x0, y0;
  mouse_get_position(&x0, &y0);

  ASSERT_EQ(vcr_play("keys.vcr", VCR_STOP_ON_KEY, on_done), 1);
  step();
  then([] { host_inject_mouse_motion(30, 30); });
  idle(2);
  then([&] {
    int x, y;
    mouse_get_position(&x, &y);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(vcr_status(), VCR_STATE_PLAYING);
  });
  run(g_now, 40);
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});

  // With flag 2 the same motion ends it.
  g_reasons.clear();
  ASSERT_EQ(vcr_play("keys.vcr", VCR_STOP_ON_MOUSE_MOTION, on_done), 1);
  step();
  then([] { host_inject_mouse_motion(30, 30); });
  run(g_now, 5);
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_BY_INPUT});
}

TEST_F(Vcr, BadFilesStartNothingOrEndEarly) {
  EXPECT_EQ(vcr_play("missing.vcr", 0, on_done), 0);
  EXPECT_EQ(vcr_play(nullptr, 0, on_done), 0);
  EXPECT_EQ(vcr_record(nullptr), 0);
  ASSERT_TRUE(sample::write_file(dir_.path() / "empty.vcr", std::string()));
  EXPECT_EQ(vcr_play("empty.vcr", 0, on_done), 0);
  EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);

  // A record of an unknown type, and a key record cut short, end playback
  // at the last whole event.
  idle(2);
  press(kHostKeyA);
  idle(2);
  press(kHostKeyB);
  record("keys.vcr");
  std::vector<uint8_t> b = file_bytes("keys.vcr");
  ASSERT_EQ(b.size(), 24u + 4 * 14u);
  std::vector<uint8_t> cut(b.begin(), b.end() - 7);  // the last release cut
  ASSERT_TRUE(sample::write_file(dir_.path() / "cut.vcr", cut));
  std::vector<uint8_t> odd = b;
  odd[24 + 2 * 14 + 3] = 9;  // the third key record claims type 9
  ASSERT_TRUE(sample::write_file(dir_.path() / "odd.vcr", odd));

  for (const char* name : {"cut.vcr", "odd.vcr"}) {
    SCOPED_TRACE(name);
    g_reasons.clear();
    ASSERT_EQ(vcr_play(name, 0, on_done), 1);
    std::vector<Seen> played = run(g_now, 40);
    EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});
    ASSERT_GE(played.size(), 1u);
    EXPECT_EQ(played[0].code, 'a');
    EXPECT_EQ(played.size(), name[0] == 'c' ? 2u : 1u);  // 'b' pressed, not released
    kb_clear();
  }
}

TEST(VcrTiming, StepTimesSpreadTheGapWithoutOverflow) {
  VcrEvent last{};
  VcrEvent next{};
  last.time = 1000;
  last.counter = 10;
  next.time = 2000;
  next.counter = 20;
  EXPECT_EQ(vcr_step_time(&last, &next, 10), 1000u);
  EXPECT_EQ(vcr_step_time(&last, &next, 15), 1500u);
  EXPECT_EQ(vcr_step_time(&last, &next, 19), 1900u);
  // A gap of 50 minutes over 3000 steps: the product passes 2^32.
  last.time = 0;
  last.counter = 0;
  next.time = 3000000;
  next.counter = 3000;
  EXPECT_EQ(vcr_step_time(&last, &next, 2999), 2999000u);
  EXPECT_EQ(vcr_step_time(&last, &next, 1500), 1500000u);
  // Steps outside the counters stay within the two times: a recording whose
  // first event has a counter ahead of the steps waits for nothing beyond
  // them (as written, the step before it asked for a wait of weeks).
  last.time = 0;
  last.counter = 205;
  next.time = 400;
  next.counter = 300;
  EXPECT_EQ(vcr_step_time(&last, &next, 30), 0u);
  EXPECT_EQ(vcr_step_time(&last, &next, 301), 400u);
}

TEST_F(Vcr, ADisabledMouseHeldDownDoesNotHoldUpTheStart) {
  // The button goes down while the mouse takes steps; then the mouse is
  // disabled, so that its buttons can no longer change.
  show_mouse();
  button(true);
  idle(3);
  run(g_now, 0);
  ASSERT_TRUE(mouse_get_buttons() & (kMouseLeftPress | kMouseLeftHeld));
  mouse_disable();
  EXPECT_EQ(vcr_record("held.vcr"), 1);
  vcr_stop();
  step();
  EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
  EXPECT_EQ(file_bytes("held.vcr").size(), 24u);
  EXPECT_EQ(vcr_play("held.vcr", 0, on_done), 1);
  for (int i = 0; i < 20 && g_reasons.empty(); ++i) step();
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});
  mouse_enable();
  // The button is let go, so that no later start waits for it.
  button(false);
  idle(2);
  run(g_now, 0);
}

namespace {

// A clock that moves 1 ms at every read and, 1 s after it was set, puts a
// real key press in the host's queue (as a person would during a wait).
uint32_t g_key_at = 0;
uint32_t keyed_clock() {
  if (++g_now == g_key_at) {
    host_inject_key(kHostKeyB, true);
    host_inject_key(kHostKeyB, false);
  }
  return g_now;
}

}  // namespace

// A recording whose times go backwards or leap further than the longest
// gap ends at the damaged event, with a debug line, as at its end; the
// events before it were played.
TEST_F(Vcr, ARecordingWhoseTimesJumpEndsAtTheDamagedEvent) {
  using sample::VcrRecord;
  const uint32_t kLeap = 8323472;  // one byte of the time changed
  const struct {
    const char* name;
    uint32_t time;
  } kCases[] = {{"leap.vcr", kLeap}, {"back.vcr", 3}, {"too_long.vcr", kVcrMaxEventGapMs + 11}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    testsupport::DebugCapture debug;
    g_reasons.clear();
    ASSERT_TRUE(sample::write_file(
        dir_.path() / c.name, sample::vcr_file_bytes({{VcrRecord::kInit, 0, 0, 10, 20, 0},
                                                      {VcrRecord::kKey, 10, 1, 0, 0, 0, 30},
                                                      {VcrRecord::kKey, c.time, 2, 0, 0, 0, 31},
                                                      {VcrRecord::kKey, c.time, 3, 0, 0, 0, 32}})));
    ASSERT_EQ(vcr_play(c.name, 0, on_done), 1);
    std::vector<Seen> played;
    for (const Seen& s : run(g_now, 40)) {
      if (s.code >= 0) played.push_back(s);  // keys only
    }
    EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_END_OF_RECORDING});
    EXPECT_EQ(vcr_status(), VCR_STATE_IDLE);
    ASSERT_EQ(played.size(), 1u) << ::testing::PrintToString(played);
    EXPECT_EQ(played[0].code, 'a');
    EXPECT_NE(debug.text().find("vcr: damaged recording: an event at " + std::to_string(c.time) +
                                " ms follows one at 10 ms; playback ends\n"),
              std::string::npos)
        << debug.text();
    kb_clear();
  }
}

// The wait for a recorded event minutes away goes through the event pump:
// a real key in the middle of it ends the playback at once.
TEST_F(Vcr, ARealKeyEndsTheWaitForALateEvent) {
  using sample::VcrRecord;
  ASSERT_TRUE(sample::write_file(
      dir_.path() / "late.vcr",
      sample::vcr_file_bytes({{VcrRecord::kInit, 0, 0, 10, 20, 0},
                              {VcrRecord::kKey, kVcrMaxEventGapMs - 1, 5, 0, 0, 0, 30}})));
  ASSERT_EQ(vcr_play("late.vcr", VCR_STOP_ON_KEY, on_done), 1);
  step();  // the init event
  g_key_at = g_now + 1000;
  host_set_tick_func(keyed_clock);
  std::vector<Seen> played;
  for (int i = 0; i < 20 && g_reasons.empty(); ++i) {
    int code = get_input();
    if (code >= 0) played.push_back({code, 0, 0});
  }
  EXPECT_EQ(g_reasons, std::vector<int>{VCR_STOP_BY_INPUT});
  EXPECT_TRUE(played.empty()) << ::testing::PrintToString(played);
  EXPECT_LT(g_now, g_key_at + 1000);
}
