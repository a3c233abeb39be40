// The hot keys of the map screen and the interface lock.
#include <gtest/gtest.h>

#include "game/game.h"
#include "gamecore_fixture.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "sound/gsound.h"
#include "support/headless_bar.h"
#include "ui/gmouse.h"
#include "ui/intface.h"

using namespace gamecore;

// The bar's keys need the bar; the map mouse is up, as in a game, so that
// the keys' modes and cursors take.
class HotKeys : public GameCoreTest {
 protected:
  void SetUp() override {
    GameCoreTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(bar_.start());
    ASSERT_EQ(gmouse_init(), 0);
    ASSERT_EQ(gmouse_reset(), 0);
  }
  void TearDown() override {
    gmouse_exit();
    bar_.stop();
    GameCoreTest::TearDown();
  }
  testsupport::HeadlessBar bar_;
};

TEST_F(HotKeys, SkillKeysChooseTheirMouseModes) {
  struct Case {
    int key;
    int mode;
  };
  const Case cases[] = {{'2', 6}, {64, 6},  {'3', 7}, {'#', 7}, {'4', 8}, {'$', 8},  {'5', 4},
                        {'%', 4}, {'6', 5}, {'^', 5}, {'7', 9}, {'&', 9}, {'8', 10}, {'*', 10}};
  for (const Case& c : cases) {
    gmouse_set_mode(0);
    gmouse_set_cursor(kMouseCursorArrow);
    EXPECT_EQ(game_handle_input(c.key, 0), 0);
    EXPECT_EQ(gmouse_get_mode(), c.mode) << c.key;
    EXPECT_EQ(gmouse_get_cursor(), 23) << c.key;
  }
  // The skilldex closed without a choice (Esc waiting for it) leaves the mode as it was; a
  // skill chosen on it (its second button) takes that skill's mode.
  enqueue_input(kKeyEsc);
  game_handle_input('s', 0);
  EXPECT_EQ(gmouse_get_mode(), 10);
  enqueue_input(502);
  game_handle_input('s', 0);
  EXPECT_EQ(gmouse_get_mode(), 6);
  EXPECT_EQ(gmouse_get_cursor(), 23);
  gmouse_set_mode(10);
  // Keys that are not in the table, and "nothing", do nothing.
  game_handle_input('q', 0);
  game_handle_input(kKeyNone, 0);
  EXPECT_EQ(gmouse_get_mode(), 10);
}

TEST_F(HotKeys, BarKeysWaitForTheBarAndTheLockTakesIt) {
  gmouse_set_mode(0);
  game_ui_disable(0);
  EXPECT_EQ(game_ui_is_disabled(), 1);
  EXPECT_EQ(intface_is_enabled(), 0);
  EXPECT_EQ(kb_is_disabled(), 1);
  game_handle_input('2', 0);
  EXPECT_EQ(gmouse_get_mode(), 0);
  // M does not need the bar.
  game_handle_input('m', 0);
  EXPECT_EQ(gmouse_get_mode(), 1);
  game_ui_enable();
  EXPECT_EQ(game_ui_is_disabled(), 0);
  EXPECT_EQ(kb_is_disabled(), 0);
  EXPECT_EQ(gmouse_hex_cursor_visible(), 1);
  game_handle_input('2', 0);
  EXPECT_EQ(gmouse_get_mode(), 6);
  game_ui_enable();  // twice is once
  EXPECT_EQ(game_ui_is_disabled(), 0);
}

TEST_F(HotKeys, DateVersionAndTheMonitor) {
  game_time_set(kGameTimeStart);
  debug_.clear();
  game_handle_input('/', 0);
  EXPECT_NE(debug_.text().find("July: 25/2241 8:24\n"), std::string::npos) << debug_.text();
  // A month without a name shows nothing.
  game_time_set(7 * kGameTimeTicksPerDay);
  debug_.clear();
  game_handle_input('?', 0);
  EXPECT_EQ(debug_.text().find("/2241"), std::string::npos);
  game_handle_input(22, 0);  // Ctrl-V
  EXPECT_NE(debug_.text().find("VORLANE II 1.02 \nDec 11 1998 16:54:30\n"), std::string::npos);
  game_monitor_float(1.5);
  EXPECT_NE(debug_.text().find("1.500000\n"), std::string::npos);
}

TEST_F(HotKeys, VolumeKeysStepTheMasterVolumeWithinItsRange) {
  // Without the sound layer the keys change nothing.
  const int silent = gsound_get_master_volume();
  game_handle_input(317, 0);  // F3
  EXPECT_EQ(gsound_get_master_volume(), silent);

  ASSERT_TRUE(host_audio_init());
  ASSERT_EQ(gsound_init(), 0) << debug_.text();
  const int start = gsound_get_master_volume();
  EXPECT_EQ(start, 22281);
  game_handle_input(317, 0);
  EXPECT_EQ(gsound_get_master_volume(), start + 2047);
  game_handle_input(316, 0);  // F2
  game_handle_input(316, 0);
  EXPECT_EQ(gsound_get_master_volume(), start - 2047);
  for (int i = 0; i < 20; ++i) game_handle_input(317, 0);
  EXPECT_EQ(gsound_get_master_volume(), 32767);
  for (int i = 0; i < 20; ++i) game_handle_input(316, 0);
  EXPECT_EQ(gsound_get_master_volume(), 0);
  gsound_exit();
}
