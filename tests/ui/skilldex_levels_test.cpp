// The skilldex's level digits over the rules: the player's levels as the
// digit strip's cells, a level below 0 as zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/win.h"
#include "rules/rules_fixture.h"
#include "rules/skill.h"
#include "support/headless_bar.h"
#include "tools/sample/art.h"
#include "ui/skilldex.h"

namespace {

// The panel runs its own loop inside skilldex_select, so its pixels are copied from within that
// loop: the background process fills `shown`, then queues Escape to let the call return. Only
// afterwards are the copied cells compared with the sample strip. `shown` carries the result
// across and must be empty before the process is added.
constexpr int kDigitsX = 110;
constexpr int kDigitsY = 48;
constexpr int kRowStep = 36;
constexpr int kCellW = 14;
constexpr int kCellH = 24;

// The digit cells of the panel's first two rows as shown, taken by a
// background process once the panel stands; it then closes the panel.
std::vector<uint8_t> shown;
void look_and_close() {
  // A filled `shown` marks the copy as done, so later passes neither append cells nor queue
  // another Escape.
  if (!shown.empty()) return;
  const int id = win_at_point(600, 100);
  // Three digits reach to column 110 + 3 * 14 = 152; a narrower window is not read.
  if (id <= 0 || win_width(id) < kDigitsX + 3 * kCellW) return;
  const uint8_t* buf = win_get_buf(id);
  const int pitch = win_width(id);
  for (int row = 0; row < 2; ++row) {
    for (int y = 0; y < kCellH; ++y) {
      const uint8_t* line = buf + size_t(kDigitsY + kRowStep * row + y) * size_t(pitch) + kDigitsX;
      shown.insert(shown.end(), line, line + 3 * kCellW);
    }
  }
  enqueue_input(kKeyEsc);
}

class SkilldexLevels : public rulestest::RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(bar_.start());
  }
  void TearDown() override {
    bar_.stop();
    RulesTest::TearDown();
  }
  testsupport::HeadlessBar bar_;
};

TEST_F(SkilldexLevels, TheDigitsShowTheLevelsAndALevelBelowZeroAsZeros) {
  player().skills[kSkillSneaking] = -300;
  ASSERT_LT(skill_level(obj_dude, kSkillSneaking), -1);
  const int handiwork = skill_level(obj_dude, kSkillHandiwork);
  ASSERT_GE(handiwork, 0);
  shown.clear();
  add_bk_process(look_and_close);
  EXPECT_EQ(skilldex_select(), 0);
  remove_bk_process(look_and_close);
  // 2 * 24 * 42 = 2016 bytes; stops before the indexing below if nothing was copied.
  ASSERT_EQ(shown.size(), size_t(2 * kCellH * 3 * kCellW));
  const sample::FrmImage strip = sample::sample_art_image("intrface", "bignum.frm");
  const sample::FrmFrame& digits = strip.directions.at(0).at(0);
  // A level of 47 gives the cells 0, 4, 7.
  const int want[2][3] = {{0, 0, 0}, {handiwork / 100, handiwork / 10 % 10, handiwork % 10}};
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 3; ++k) {
      int differ = 0;
      for (int y = 0; y < kCellH; ++y) {
        for (int x = 0; x < kCellW; ++x) {
          // `shown` is packed at 42 bytes a line, so row 1, digit 2 starts at 24 * 42 + 28 = 1036.
          const uint8_t got = shown[size_t(row * kCellH + y) * 3 * kCellW + size_t(k * kCellW + x)];
          differ +=
              got !=
              digits.pixels[size_t(y) * size_t(digits.width) + size_t(want[row][k] * kCellW + x)];
        }
      }
      EXPECT_EQ(differ, 0) << "row " << row << ", digit " << k << " is no " << want[row][k];
    }
  }
}

}  // namespace
