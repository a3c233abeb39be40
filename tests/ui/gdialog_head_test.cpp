// The talking head of the conversation on the sample head (three good, two
// neutral and one bad fidget) under the real window system and a replaced
// clock: the fidget choice and its random draws, the waits between fidgets,
// the reactions' moods and transitions, the option layout, and head frames
// and lights larger than their places.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/roll.h"
#include "platform/host/host.h"
#include "platform/text.h"
#include "platform/win.h"
#include "sample_ui_fixture.h"
#include "support/support.h"
#include "tools/sample/art.h"
#include "tools/sample/sample.h"
#include "ui/gdialog.h"
#include "ui/gdialog_internal.h"

namespace {

uint32_t now_ms = 0;
// Every look at the clock moves it on a little, so that busy waits end.
uint32_t test_clock() { return now_ms += 5; }

std::vector<std::pair<int, int>> draws;
void note_draw(int min, int max, int value) {
  if (min == 1 && max == 100) draws.push_back({100, value});
  if (min == 0 && max == 3) draws.push_back({3, value});
}

class GdialogHeadTest : public uitest::SampleUiFixture {
 protected:
  void SetUp() override {
    SampleUiFixture::SetUp();
    now_ms = 1000;
    host_set_tick_func(test_clock);
    random_seed(1234);
    draws.clear();
    random_set_draw_log(note_draw);
    head_ = art_id(kArtHeads, 0, 0, 0, 0);
  }
  void TearDown() override {
    gdialog_release_head();
    gdialog::state() = gdialog::State{};
    random_set_draw_log(nullptr);
    host_set_tick_func(nullptr);
    SampleUiFixture::TearDown();
  }
  // The fidget chosen last, from the log.
  int last_fidget() {
    const std::string text = debug_.text();
    const size_t at = text.rfind("Choosing fidget ");
    return at == std::string::npos ? -1 : text[at + 16] - '0';
  }
  int head_ = -1;
  testsupport::DebugCapture debug_;
};

// Fidgets by the draw r (1..100): with three, 1 below 52, 2 below 77, else
// 3; with two, 1 below 68, else 2; with one, always 1.
int expected_fidget(int fidgets, int r) {
  if (fidgets >= 3) return r < 52 ? 1 : r < 77 ? 2 : 3;
  if (fidgets == 2) return r < 68 ? 1 : 2;
  return 1;
}

TEST_F(GdialogHeadTest, EachFidgetChoiceDrawsOnceAndFollowsTheThresholds) {
  const std::pair<int, int> moods[] = {
      {kHeadMoodGood, 3}, {kHeadMoodNeutral, 2}, {kHeadMoodBad, 1}};
  for (int round = 0; round < 12; ++round) {
    for (auto [mood, fidgets] : moods) {
      draws.clear();
      gdialogChooseFidget(head_, mood);
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(last_fidget(), expected_fidget(fidgets, draws[0].second)) << "mood " << mood;
      EXPECT_EQ(gdialog_head_mood(), mood);
    }
  }
  // Without a head: no draw, no mood.
  draws.clear();
  gdialogChooseFidget(-1, kHeadMoodGood);
  EXPECT_TRUE(draws.empty());
  EXPECT_EQ(gdialog_head_mood(), -1);
}

TEST_F(GdialogHeadTest, TheFirstWaitIsTenSecondsThenFourToSeven) {
  ASSERT_EQ(gdialog_fidget_delay(), 10000);
  gdialogChooseFidget(head_, kHeadMoodNeutral);

  // The ticker plays the fidget (four frames at ten a second), waits, then
  // draws the next wait and the next fidget, in that order.
  constexpr uint32_t kFidgetPlay = 600;
  size_t seen = draws.size();
  uint32_t last = now_ms;
  int wait = 10000;
  int choices = 0;
  for (const uint32_t start = now_ms; choices < 4 && now_ms - start < 60000;) {
    gdialogHeadTicker();
    if (draws.size() == seen) continue;
    ASSERT_EQ(draws.size(), seen + 2);
    EXPECT_EQ(draws[seen].first, 3);
    EXPECT_EQ(draws[seen + 1].first, 100);
    EXPECT_GE(now_ms - last, uint32_t(wait)) << choices;
    EXPECT_LE(now_ms - last, uint32_t(wait) + kFidgetPlay) << choices;
    wait = gdialog_fidget_delay();
    EXPECT_EQ(wait, (draws[seen].second + 4) * 1000);
    last = now_ms;
    seen = draws.size();
    ++choices;
  }
  EXPECT_EQ(choices, 4);
}

TEST_F(GdialogHeadTest, ReactionsMoveTheMoodByTheirTable) {
  // A panel up, so that transitions play.
  gdialog::state().panel_window = win_add(0, 300, 640, 180, 0, 0);
  struct Case {
    int mood;
    int reaction;
    int after;
    bool transition;
  };
  const Case cases[] = {
      {kHeadMoodGood, -1, kHeadMoodGood, true},
      {kHeadMoodNeutral, -1, kHeadMoodGood, true},
      {kHeadMoodBad, -1, kHeadMoodNeutral, true},
      {kHeadMoodGood, 0, kHeadMoodGood, false},
      {kHeadMoodNeutral, 0, kHeadMoodNeutral, false},
      {kHeadMoodBad, 0, kHeadMoodBad, false},
      {kHeadMoodGood, 1, kHeadMoodNeutral, true},
      {kHeadMoodNeutral, 1, kHeadMoodBad, true},
      {kHeadMoodBad, 1, kHeadMoodBad, true},
      {kHeadMoodNeutral, 2, kHeadMoodNeutral, false},
  };
  for (const Case& c : cases) {
    gdialogChooseFidget(head_, c.mood);
    debug_.clear();
    gdialogReaction(c.reaction);
    EXPECT_EQ(gdialog_head_mood(), c.after) << c.mood << " " << c.reaction;
    EXPECT_EQ(debug_.text().find("Starting transition...") != std::string::npos, c.transition)
        << c.mood << " " << c.reaction;
    EXPECT_EQ(debug_.text().find("Error locking transition"), std::string::npos);
  }
  win_delete(gdialog::state().panel_window);
}

TEST_F(GdialogHeadTest, OptionsThatDoNotFitGetNoButtonAndOnlyLaterOnesAreLogged) {
  gdialog::State& s = gdialog::state();
  s.background_window = win_add(0, 0, 640, 480, 0, 0);
  s.reply_window = win_add(135, 225, 379, 58, 0, 0);
  s.option_window = win_add(127, 335, 393, 117, 0, 0);
  text_set_font(gdialog::kDialogFont);
  gdialogBeginExchange(nullptr);
  gdialogSetReplyText(nullptr, 0, "A reply.");
  for (int i = 0; i < 11; ++i) {
    gdialogAddOptionText(0, ("option " + std::to_string(i)).c_str(), nullptr,
                         kDialogReactionNeutral);
  }
  debug_.clear();
  ASSERT_EQ(gdialogDrawOptions(), 0);
  const int height = text_height();
  int fitted = 0;
  for (int i = 0; i < 11; ++i) {
    const DialogOptionSlot* slot = gdialog_option(i);
    if (slot->button == -1) continue;
    ++fitted;
    EXPECT_LT(slot->bottom, 112) << i;
    EXPECT_EQ(slot->bottom - slot->top, height + 2) << i;
  }
  // Each option takes its line and 2 pixels from the top at 5.
  EXPECT_EQ(fitted, (112 - 5 - 1) / (height + 2));
  size_t logged = 0;
  for (size_t at = 0; (at = debug_.text().find("went below the window", at)) != std::string::npos;
       ++at) {
    ++logged;
  }
  EXPECT_EQ(logged, size_t(11 - fitted - 1));
  for (int* w : {&s.option_window, &s.reply_window, &s.background_window}) win_delete(*w);
  for (int* w : {&s.option_window, &s.reply_window, &s.background_window}) *w = -1;
  gdialogBeginExchange(nullptr);
}

// Head frames move by a running offset from their art and may be larger
// than the head area: each is cut to the area, and the lights to the
// window. The columns left of the area, which no light reaches, stay as
// they were.
TEST_F(GdialogHeadTest, HeadFramesAreCutToTheHeadArea) {
  namespace fs = std::filesystem;
  const fs::path heads = dir_.path() / "patch" / "art" / "heads";
  fs::create_directories(heads);
  sample::FrmImage fidget;
  fidget.shift_x[0] = -100;
  fidget.shift_y[0] = 50;
  std::vector<sample::FrmFrame> frames;
  for (int i = 0; i < 4; ++i) {
    frames.push_back({500, 260, 36, 0, std::vector<uint8_t>(500 * 260, uint8_t(40 + i))});
  }
  fidget.directions.push_back(frames);
  for (const char* name : {"hdsagegf1.frm", "hdsagegf2.frm", "hdsagegf3.frm"}) {
    ASSERT_TRUE(sample::write_file(heads / name, sample::frm_file_bytes(fidget)));
  }
  patch_art("hilite1.frm", 700, 500, 200);
  patch_art("hilite2.frm", 700, 500, 201);

  gdialog::State& st = gdialog::state();
  st.background_window = win_add(0, 0, 640, 480, 0, 0);
  st.panel_window = win_add(0, 290, 640, 190, 0, 0);
  ASSERT_NE(st.background_window, -1);
  ASSERT_NE(st.panel_window, -1);
  uint8_t* bg = win_get_buf(st.background_window);
  constexpr uint8_t kUntouched = 0x33;
  std::fill_n(bg, 640 * 480, kUntouched);
  gdialog_set_head_area(bg);
  ASSERT_EQ(gdialog_build_lighting(), 0);
  gdialogChooseFidget(head_, kHeadMoodGood);
  for (int i = 0; i < 400; ++i) gdialogHeadTicker();
  bool drawn = false;
  for (int y = 14; y < 214; ++y)
    drawn = drawn || (bg[y * 640 + 130] >= 40 && bg[y * 640 + 130] < 44);
  EXPECT_TRUE(drawn) << "the head shows";
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 126; ++x) ASSERT_EQ(bg[y * 640 + x], kUntouched) << x << "," << y;
  }
  gdialog_free_lighting();
  win_delete(st.panel_window);
  win_delete(st.background_window);
}

}  // namespace
