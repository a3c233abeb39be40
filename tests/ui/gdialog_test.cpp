// The conversation screen's pieces under the real window system: the
// word-wrapping text routine and its page offsets, the option and history
// limits, and the lip-sync frames of the phonemes.
#include "ui/gdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "sample_ui_fixture.h"
#include "support/support.h"
#include "ui/gdialog_internal.h"

namespace {

class GdialogTest : public uitest::SampleUiFixture {
 protected:
  void SetUp() override {
    SampleUiFixture::SetUp();
    text_set_font(101);
    gdialogBeginExchange(nullptr);
  }
  void TearDown() override {
    gdialogBeginExchange(nullptr);
    SampleUiFixture::TearDown();
  }
  testsupport::DebugCapture debug_;
};

// Lines of the text that fit `width`, drawn into a buffer; the offsets it
// leaves page by page.
std::vector<int> pages_of(const std::string& text, int width, int height, int line) {
  std::vector<uint8_t> buf(size_t(width + 20) * size_t(height));
  std::vector<int> starts;
  int offset = 0;
  for (int page = 0; page < 20; ++page) {
    starts.push_back(offset);
    Rect rect = {0, 0, width, height};
    display_msg(buf.data(), &rect, text.c_str(), &offset, line, width + 20, 1, 1);
    if (offset == 0 || offset == starts.back()) break;
  }
  return starts;
}

TEST_F(GdialogTest, DisplayMsgWrapsAtSpacesAndLeavesTheNextPage) {
  const int h = text_height();
  ASSERT_GT(h, 0);
  // One line per word at a width that holds one word: three lines per page
  // of three line heights, the offsets at word starts.
  const std::string words = "abcde abcde abcde abcde abcde abcde abcde";
  const int width = text_width("abcde") + 4;
  EXPECT_EQ(pages_of(words, width, 3 * h, h), (std::vector<int>{0, 18, 36}));
  // All of it fits: the offset goes back to 0 and the result is the y below.
  std::vector<uint8_t> buf(640 * 100);
  Rect rect = {0, 0, 600, 100};
  int offset = 0;
  EXPECT_EQ(display_msg(buf.data(), &rect, words.c_str(), &offset, h, 640, 1, 1), h);
  EXPECT_EQ(offset, 0);
  // A word wider than the window leaves the offset at its line: no page
  // can progress past it.
  const std::string wide = "a " + std::string(60, 'w') + " b";
  debug_.clear();
  rect = {0, 0, text_width("a w") + 2, 10 * h};
  offset = 0;
  display_msg(buf.data(), &rect, wide.c_str(), &offset, h, 640, 1, 1);
  EXPECT_EQ(offset, 2);
  EXPECT_NE(debug_.text().find("word too long"), std::string::npos);
  EXPECT_EQ(gdialogCountLines("", 100), 0);
  EXPECT_EQ(gdialogCountLines(words.c_str(), text_width(words.c_str())), 1);
  EXPECT_EQ(gdialogCountLines(words.c_str(), text_width(words.c_str()) - 1), 2);
}

TEST_F(GdialogTest, OptionsAndHistoryStopAtTheirLimits) {
  for (int i = 0; i < kDialogOptionsMax; ++i) {
    ASSERT_EQ(gdialogAddOption(3, 100 + i, nullptr, kDialogReactionNeutral), 0);
  }
  debug_.clear();
  EXPECT_EQ(gdialogAddOptionText(3, "one more", nullptr, kDialogReactionNeutral), -1);
  EXPECT_NE(debug_.text().find("Ran out of options!"), std::string::npos);
  EXPECT_EQ(gdialog_option_count(), kDialogOptionsMax);

  // An option before any reply records nothing in the history.
  gdialogBeginExchange(nullptr);
  gdialogAddOptionText(3, "early", nullptr, kDialogReactionNeutral);
  EXPECT_EQ(gdialog_review_count(), 0);
  for (int i = 0; i < kDialogReviewMax; ++i) gdialogSetReplyText(nullptr, 0, "said");
  debug_.clear();
  gdialogSetReply(nullptr, 3, 100);
  EXPECT_NE(debug_.text().find("Ran out of review slots!"), std::string::npos);
  EXPECT_EQ(gdialog_review_count(), kDialogReviewMax);

  // A given text is bounded to 899 characters with its bullet.
  const std::string longer(2000, 'x');
  gdialogBeginExchange(nullptr);
  gdialogAddOptionText(3, longer.c_str(), nullptr, kDialogReactionNeutral);
  EXPECT_EQ(std::string(gdialog_option(0)->text).size(), size_t(kDialogTextSize - 1));
}

TEST_F(GdialogTest, PhonemesPickMouthFrames) {
  // The first and last phoneme of each group.
  const int cases[][2] = {{0, 0},  {1, 3},  {11, 3}, {2, 1},  {14, 1}, {8, 7},
                          {16, 7}, {9, 8},  {41, 8}, {17, 6}, {32, 6}, {19, 2},
                          {40, 2}, {23, 4}, {24, 4}, {25, 5}, {35, 5}};
  for (const auto& c : cases) EXPECT_EQ(gdialog_phoneme_frame(c[0]), c[1]) << c[0];
  for (int p : {42, 43, 255, -1}) EXPECT_EQ(gdialog_phoneme_frame(p), 0) << p;
}

// A reply whose message file cannot be had ends the option loop with a
// logged error: no key is waited for, and the text windows go again.
TEST_F(GdialogTest, AReplyThatCannotBeFetchedEndsTheExchange) {
  gdialog::State& s = gdialog::state();
  s.background_window = win_add(0, 0, 640, 480, 0, 0);
  gdialogSetReply(nullptr, 999, 100);
  gdialogAddOptionText(999, "never shown", nullptr, kDialogReactionNeutral);
  // A key that would choose the option, were the loop to wait for one.
  enqueue_input('1');
  debug_.clear();
  EXPECT_EQ(gdialogRunOptions(), 0);
  EXPECT_NE(debug_.text().find("GDialog::Error Grabbing text message!"), std::string::npos);
  EXPECT_EQ(s.reply_window, -1);
  EXPECT_EQ(s.option_window, -1);
  EXPECT_EQ(s.option_loop_depth, 0);
  EXPECT_EQ(get_input(), '1');
  win_delete(s.background_window);
  s = gdialog::State{};
}

// A reply whose second page shows nothing new (a word wider than the reply
// window) ends the paging there: Space and Down turn no further page, and
// the loop goes on to the choice.
TEST_F(GdialogTest, APageWithoutProgressEndsThePaging) {
  gdialog::State& s = gdialog::state();
  s.background_window = win_add(0, 0, 640, 480, 0, 0);
  const std::string text = "a " + std::string(80, 'w') + " b";
  gdialogSetReplyText(nullptr, 0, text.c_str());
  gdialogAddOptionText(0, "go", nullptr, kDialogReactionNeutral);
  for (int i = 0; i < 6; ++i) enqueue_input(kKeySpace);
  for (int i = 0; i < 3; ++i) enqueue_input(kKeyDown);
  enqueue_input('1');
  debug_.clear();
  EXPECT_EQ(gdialogRunOptions(), 0);
  // The first page, the one turn that found nothing more to show, and the
  // choice's redrawing of that page.
  const std::string log = debug_.text();
  size_t tries = 0;
  for (size_t at = log.find("word too long"); at != std::string::npos;
       at = log.find("word too long", at + 1))
    ++tries;
  EXPECT_EQ(tries, 3u) << log;
  EXPECT_EQ(s.option_loop_depth, 0);
  win_delete(s.background_window);
  s = gdialog::State{};
}

}  // namespace
