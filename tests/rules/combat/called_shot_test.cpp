// The called-shot window as the player sees it: over the map, the target's picture, each body
// part's chance and name; a row picked, a cancel, and the quit state, which attacks nothing.
#include <string>

#include "game/main.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/svga.h"
#include "platform/text.h"
#include "platform/win.h"
#include "rules/combat.h"
#include "rules/combat/combat_fixture.h"
#include "rules/item.h"
#include "support/screen.h"
#include "tools/sample/protos.h"

namespace rulestest {
namespace {

// What the background process does once the window is up: the screen it saw, and the key it
// pressed (or the quit state it set).
std::string seen;
int answer_key = -1;
bool answer_quits = false;
bool answered = false;

// With hovering on, the pointer first goes over the head's row and a few input steps pass.
bool hovering = false;
int hover_steps = 0;
constexpr int kHeadRowX = 68 + 33 + 20;
constexpr int kHeadRowY = 20 + 122 - 90 + 10;
constexpr int kHoverSteps = 4;

void answer() {
  if (answered || win_at_point(80, 30) == 0) return;
  if (hovering && hover_steps++ < kHoverSteps) {
    mouse_set_position(kHeadRowX, kHeadRowY);
    return;
  }
  answered = true;
  seen = testsupport::screen_with_palette();
  if (answer_quits) {
    game_quit_state = kGameQuitOver;
  } else {
    enqueue_input(answer_key);
  }
}

class CalledShot : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    if (HasFatalFailure()) return;
    // The game's palette on the display, whatever an earlier test of the process left there.
    svga_set_palette(color_get_palette());
    ASSERT_TRUE(sample::write_one(dir_.path(), "aaf_fonts"));
    ASSERT_EQ(fontmgr_init(), 0);
    ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
    target_ = critter_at(kWalker, tile_in_direction(kPlayerTile, 1, 1), 2);
    obj_change_fid(target_, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
    add_bk_process(answer);
  }
  void TearDown() override {
    remove_bk_process(answer);
    text_set_font(0);
    text_remove_manager(kAafFirstId);
    fontmgr_exit();
    CombatTest::TearDown();
  }
  // The window's answer to one key (or the quit state).
  int pick(int key, bool quits, int* location) {
    seen.clear();
    answer_key = key;
    answer_quits = quits;
    answered = false;
    const int result = called_shot_select(target_, location, kHitModePunch);
    EXPECT_TRUE(answered);
    return result;
  }
  Object* target_ = nullptr;
};

TEST_F(CalledShot, ARowPicksItsBodyPartAndCancelsAttackNothing) {
  int location = -1;
  // Row 1 of the left column: the eyes. The window as it first shows.
  EXPECT_EQ(pick(1, false, &location), 0);
  EXPECT_EQ(location, kHitLocationEyes);
  testsupport::expect_picture(std::filesystem::path(VL_SOURCE_DIR) / "tests/rules/combat/golden",
                              "called_shot", seen, testsupport::Picture::kPaletteAndPixels,
                              testsupport::Compare::kAll, old_cwd_);
  EXPECT_EQ(win_at_point(80, 30), 0) << "the window is gone";
  // The pointer over the head's row shows its name in yellow, the others stay green.
  const uint8_t yellow = color_table[31 << 10 | 31 << 5 | 11];
  auto yellow_in_head_label = [&](const std::string& screen) {
    int count = 0;
    for (int y = 20 + 36; y < 20 + 36 + 14; ++y) {
      for (int x = 68 + 74; x < 68 + 74 + 40; ++x) {
        if (uint8_t(screen[testsupport::kPaletteBytes + size_t(y) * testsupport::kScreenW + x]) ==
            yellow) {
          ++count;
        }
      }
    }
    return count;
  };
  EXPECT_EQ(yellow_in_head_label(seen), 0);
  hovering = true;
  hover_steps = 0;
  EXPECT_EQ(pick(0, false, &location), 0);
  hovering = false;
  EXPECT_EQ(location, kHitLocationHead);
  EXPECT_GT(yellow_in_head_label(seen), 0);
  // The right column's last row: the left leg.
  EXPECT_EQ(pick(7, false, &location), 0);
  EXPECT_EQ(location, kHitLocationLeftLeg);
  // Esc, and the quit state, cancel: the location stays the torso.
  EXPECT_EQ(pick(27, false, &location), -1);
  EXPECT_EQ(location, kHitLocationTorso);
  EXPECT_EQ(pick(-1, true, &location), -1);
  EXPECT_EQ(location, kHitLocationTorso);
  game_quit_state = 0;
  // A target that is not a critter: the torso at once, without a window.
  location = -1;
  answered = true;
  EXPECT_EQ(called_shot_select(make(sample::kSampleCrate), &location, kHitModePunch), 0);
  EXPECT_EQ(location, kHitLocationTorso);
}

}  // namespace
}  // namespace rulestest
