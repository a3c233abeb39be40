// The message monitor in the bar's window: its ring, wrapping, scrolling and
// the throttled sound.
#include "ui/monitor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "platform/fontmgr.h"
#include "platform/text.h"
#include "rules/combat.h"
#include "ui/intface.h"

namespace {

class MonitorTest : public bartest::BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    ASSERT_EQ(intface_init(), 0);
  }

  // The ring line written `back` lines before the write index.
  static std::string written(int back) {
    return monitor_line((monitor_write_index() - back + kMonitorLines) % kMonitorLines);
  }

  static int width_in_monitor_font(const std::string& s) {
    const int old = text_get_font();
    text_set_font(101);
    const int w = text_width(s.c_str());
    text_set_font(old);
    return w;
  }
};

TEST_F(MonitorTest, ShortMessageTakesOneLineAfterTheBullet) {
  ASSERT_GT(monitor_visible_lines(), 0);
  monitor_print("A door opens.");
  EXPECT_EQ(monitor_write_index(), 1);
  EXPECT_EQ(monitor_view_index(), 1);
  EXPECT_EQ(written(1), std::string(1, kMonitorBullet) + "A door opens.");
}

TEST_F(MonitorTest, WrapsGreedilyAndALongWordTakesALineOfItsOwn) {
  // Words wrap where the next one would pass the width.
  std::string words;
  for (int i = 0; i < 12; ++i) words += "pebble ";
  words += "end";
  monitor_print(words.c_str());
  const int lines = monitor_write_index();
  ASSERT_GT(lines, 1);
  const int room = kMonitorWidth - monitor_visible_lines();
  std::string joined;
  for (int i = 0; i < lines; ++i) {
    const std::string line = monitor_line(i);
    EXPECT_LE(width_in_monitor_font(line), room) << line;
    // A line took as many words as fit: the next word would not.
    if (i + 1 < lines) {
      const std::string next = monitor_line(i + 1);
      const std::string more = line + " " + next.substr(0, next.find(' '));
      EXPECT_GT(width_in_monitor_font(more), room) << more;
    }
    joined += (i == 0 ? line.substr(1) : " " + line);
  }
  EXPECT_EQ(joined, words);

  // A word wider than the monitor: its own line, cut after 78 characters
  // behind the bullet; the words after it follow.
  monitor_reset();
  const std::string wide(120, 'w');
  monitor_print(("hi " + wide + " after").c_str());
  ASSERT_EQ(monitor_write_index(), 3);
  EXPECT_EQ(written(3), std::string(1, kMonitorBullet) + "hi");
  EXPECT_EQ(written(2), std::string(79, 'w'));
  EXPECT_EQ(written(1), "after");
  monitor_reset();
  monitor_print(wide.c_str());
  EXPECT_EQ(written(1), std::string(1, kMonitorBullet) + std::string(78, 'w'));
  EXPECT_EQ(std::strlen(monitor_line(0)), size_t(kMonitorLineBytes - 1));
}

TEST_F(MonitorTest, ScrollsBackToTheWritePlaceAndForwardToTheNewest) {
  monitor_print("one");
  monitor_print("two");
  ASSERT_EQ(monitor_view_index(), 2);
  // Back through the empty lines until the view has gone round.
  int steps = 0;
  for (int i = 0; i < 2 * kMonitorLines; ++i) {
    const int before = monitor_view_index();
    monitor_scroll_back();
    if (monitor_view_index() == before) break;
    ++steps;
  }
  EXPECT_EQ(steps, kMonitorLines - 1);
  EXPECT_EQ(monitor_view_index(), 3);
  // Printing while scrolled back jumps to the newest lines.
  monitor_print("three");
  EXPECT_EQ(monitor_view_index(), monitor_write_index());
  monitor_scroll_back();
  monitor_scroll_back();
  monitor_scroll_forward();
  EXPECT_EQ(monitor_view_index(), monitor_write_index() - 1);
  monitor_scroll_forward();
  monitor_scroll_forward();
  EXPECT_EQ(monitor_view_index(), monitor_write_index());
}

TEST_F(MonitorTest, TheHundredAndFirstLineOverwritesTheFirst) {
  for (int i = 0; i <= kMonitorLines; ++i) monitor_print(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(monitor_write_index(), 1);
  EXPECT_EQ(written(1), std::string(1, kMonitorBullet) + "line 100");
  EXPECT_EQ(written(2), std::string(1, kMonitorBullet) + "line 99");
}

TEST_F(MonitorTest, SoundsAtMostEveryHalfSecondOutsideCombat) {
  struct Case {
    uint32_t gap_ms;
    int combat;
    int sounds;
  };
  const Case cases[] = {{400, 0, 1}, {600, 0, 2}, {500, 0, 2}, {600, kCombatRunning, 0}};
  for (const Case& c : cases) {
    monitor_exit();
    ASSERT_EQ(monitor_init(), 0);
    const int before = monitor_sound_count();
    combat_state = c.combat;
    monitor_print("first");
    advance(c.gap_ms);
    monitor_print("second");
    combat_state = kCombatPlayerInput;
    EXPECT_EQ(monitor_sound_count() - before, c.sounds) << c.gap_ms << " ms apart";
    advance(1000);
  }
}

TEST_F(MonitorTest, NothingBeforeStartUp) {
  intface_exit();
  monitor_print("lost");
  EXPECT_EQ(monitor_write_index(), 0);
  monitor_scroll_back();
  EXPECT_EQ(monitor_view_index(), 0);
}

// A font whose lines have no height: each row counts one pixel, so the
// monitor shows 60 rows, and printing and drawing go on.
TEST_F(MonitorTest, AFontWithoutHeightCountsOnePixelARow) {
  std::vector<uint8_t> font = {'A', 'A', 'F', 'F', 0, 0, 0, 1, 0, 4, 0, 0};
  font.resize(font.size() + 256 * 8 + 1, 0);  // the glyph table and one pixel
  ASSERT_TRUE(sample::write_file(dir_.path() / "patch" / "font1.aaf", font));
  intface_exit();
  fontmgr_exit();
  ASSERT_EQ(fontmgr_init(), 0);
  ASSERT_EQ(intface_init(), 0);
  EXPECT_EQ(monitor_visible_lines(), kMonitorHeight);
  for (int i = 0; i < 3; ++i) monitor_print("words on a flat line");
  EXPECT_EQ(monitor_write_index(), 3);
  monitor_scroll_back();
  monitor_redraw();
}

}  // namespace
