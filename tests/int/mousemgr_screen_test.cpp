// The animated sample cursor as the screen shows it: a running window
// system under the headless driver, the cursor manager's step as a
// background process of get_input, and the test's clock.
#include <gtest/gtest.h>

#include <vector>

#include "files/db.h"
#include "int/mousemgr.h"
#include "platform/input.h"
#include "platform/input_fixture.h"
#include "platform/mouse.h"
#include "platform/win.h"
#include "tools/sample/cursors.h"

using namespace inputtest;

namespace {

class CursorScreen : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    ASSERT_TRUE(sample::write_one(dir_.path(), "cursors"));
    ASSERT_EQ(db_init((dir_.path() / "art" / "cursors").c_str(), nullptr, nullptr, 0), 0);
    fake_now = 1000;
    host_set_tick_func(fake_clock);
    mouseManagerInit();
    add_bk_process(mouseManagerAnimate);
  }
  void TearDown() override {
    remove_bk_process(mouseManagerAnimate);
    mouseManagerExit();
    InputFixture::TearDown();
  }
};

// The screen with frame k of the sample animation over `under`: its hot spot
// (k, 7 - k) on the mouse position, its transparent middle showing through.
std::vector<uint8_t> with_frame(const std::vector<uint8_t>& under, int k, int x, int y) {
  std::vector<uint8_t> px = under;
  const sample::PcxPicture frame = sample::cursor_frame(k);
  const int ulx = x - k;
  const int uly = y - (sample::kCursorSize - 1 - k);
  for (int j = 0; j < frame.height; j++) {
    for (int i = 0; i < frame.width; i++) {
      const uint8_t v = frame.pixels[size_t(j) * frame.width + i];
      if (v != 0) px[size_t(uly + j) * 640 + ulx + i] = sample::kCursorColorIndex[v - 1];
    }
  }
  return px;
}

TEST_F(CursorScreen, AnimatedCursorTurnsOnTheScreen) {
  mouse_hide();
  const int id = win_add(280, 200, 80, 80, 0, 0);
  ASSERT_GE(id, 1);
  uint8_t* buf = win_get_buf(id);
  for (int i = 0; i < 80 * 80; i++) buf[i] = static_cast<uint8_t>(1 + (i * 5) % 31);
  win_draw(id);
  const std::vector<uint8_t> bare = screen();
  mouse_show();
  int x = 0, y = 0;
  mouse_get_position(&x, &y);

  ASSERT_EQ(mouseSetFrame("spinner.txt", 6), 1);
  EXPECT_EQ(screen(), with_frame(bare, 0, x, y));
  // 125 ms a frame, backward toward 6: 7 at once, 6 after 125 ms, then still.
  const struct {
    uint32_t at;
    int frame;
  } steps[] = {{1000, 7}, {1100, 7}, {1125, 6}, {1250, 6}, {2000, 6}};
  for (const auto& s : steps) {
    fake_now = s.at;
    get_input();
    EXPECT_EQ(screen(), with_frame(bare, s.frame, x, y)) << "at " << s.at;
  }
  mouse_hide();
  EXPECT_EQ(screen(), bare);
}

}  // namespace
