// The mouse through the host's device: button bits with their 250 ms
// repeat, sensitivity, the hidden cursor, shapes, and the cursor as it shows
// on the screen.
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "input_fixture.h"
#include "platform/color.h"

using namespace inputtest;

namespace {

class Mouse : public InputFixture {
 protected:
  void SetUp() override {
    InputFixture::SetUp();
    mouse_show();
  }
  static void where(int* x, int* y) { mouse_get_position(x, y); }
};

TEST_F(Mouse, HeldButtonRepeatsItsPressBitEvery250ms) {
  fake_now = 10000;
  host_set_tick_func(fake_clock);
  host_inject_mouse_button(1, true);
  const struct {
    uint32_t at;
    int event;
    int buttons;
  } steps[] = {
      {10000, kKeyMouse, kMouseLeftPress},
      {10100, -1, kMouseLeftHeld},
      {10250, -1, kMouseLeftHeld},
      {10251, kKeyMouse, kMouseLeftHeld | kMouseLeftPress},
      {10252, -1, kMouseLeftHeld},
      {10501, -1, kMouseLeftHeld},
      {10502, kKeyMouse, kMouseLeftHeld | kMouseLeftPress},
  };
  for (const auto& s : steps) {
    fake_now = s.at;
    EXPECT_EQ(get_input(), s.event) << "at " << s.at;
    EXPECT_EQ(mouse_get_buttons(), s.buttons) << "at " << s.at;
  }
  // The right button joins: its own press bit and its own timer.
  host_inject_mouse_button(2, true);
  fake_now = 10600;
  EXPECT_EQ(get_input(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftHeld | kMouseRightPress);
  fake_now = 10753;
  EXPECT_EQ(get_input(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftHeld | kMouseLeftPress | kMouseRightHeld);
  host_inject_mouse_button(1, false);
  host_inject_mouse_button(2, false);
  EXPECT_EQ(get_input(), kKeyMouse);
  EXPECT_EQ(mouse_get_buttons(), kMouseLeftRelease | kMouseRightRelease);
  EXPECT_EQ(get_input(), -1);
  EXPECT_EQ(mouse_get_buttons(), 0);
}

TEST_F(Mouse, Sensitivity) {
  EXPECT_EQ(mouse_get_sensitivity(), 1.0);
  mouse_set_sensitivity(2.0);
  mouse_set_sensitivity(0);
  mouse_set_sensitivity(-1);
  EXPECT_EQ(mouse_get_sensitivity(), 1.0);
  mouse_set_sensitivity(0.5);
  EXPECT_EQ(mouse_get_sensitivity(), 0.5);
  int x0, y0, x, y;
  where(&x0, &y0);
  host_inject_mouse_motion(1, -1);
  get_input();
  where(&x, &y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  host_inject_mouse_motion(3, -3);
  get_input();
  where(&x, &y);
  EXPECT_EQ(x, x0 + 1);
  EXPECT_EQ(y, y0 - 1);
}

TEST_F(Mouse, HiddenCursorNeitherMovesNorReportsButtons) {
  int x0, y0, x, y;
  where(&x0, &y0);
  mouse_hide();
  EXPECT_EQ(mouse_hidden(), 1);
  host_inject_mouse_motion(20, 20);
  host_inject_mouse_button(1, true);
  EXPECT_EQ(next_event(4), -1);
  where(&x, &y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  EXPECT_EQ(mouse_get_buttons(), 0);
}

TEST_F(Mouse, ClickInAndRects) {
  int x, y;
  where(&x, &y);
  EXPECT_EQ(mouse_click_in(x - 5, y - 5, x, y), 1);  // corners included
  EXPECT_EQ(mouse_click_in(x, y, x + 5, y + 5), 1);
  EXPECT_EQ(mouse_click_in(x - 5, y - 5, x - 1, y), 0);
  Rect r;
  mouse_get_rect(&r);
  EXPECT_EQ(r.ulx, x - 1);
  EXPECT_EQ(r.uly, y - 1);
  EXPECT_EQ(r.lrx, x + 6);
  EXPECT_EQ(r.lry, y + 6);
  EXPECT_EQ(mouse_in(r.lrx, r.lry, r.lrx + 10, r.lry + 10), 1);
  EXPECT_EQ(mouse_in(r.lrx + 1, r.uly, r.lrx + 10, r.lry), 0);
}

TEST_F(Mouse, NewShapeKeepsTheHotSpot) {
  int x0, y0, x, y;
  where(&x0, &y0);
  std::vector<uint8_t> shape(12 * 10, 5);
  ASSERT_EQ(mouse_set_shape(shape.data(), 12, 10, 12, 6, 4, 0), 0);
  where(&x, &y);
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
  Rect r;
  mouse_get_rect(&r);
  EXPECT_EQ(r.ulx, x0 - 6);
  EXPECT_EQ(r.uly, y0 - 4);
  EXPECT_EQ(r.lrx, x0 + 5);
  EXPECT_EQ(r.lry, y0 + 5);
  // The screen shows the new shape, the old arrow is gone.
  std::vector<uint8_t> px = screen();
  for (int j = 0; j < 10; j++) {
    for (int i = 0; i < 12; i++) EXPECT_EQ(px[(r.uly + j) * 640 + r.ulx + i], 5);
  }
  ASSERT_EQ(mouse_set_shape(nullptr, 0, 0, 0, 0, 0, 0), 0);
  where(&x, &y);
  EXPECT_EQ(x, x0);
  mouse_get_rect(&r);
  EXPECT_EQ(r.ulx, x0 - 1);
  EXPECT_EQ(r.lrx, x0 + 6);
}

// The arrow as the screen shows it, from its rows of grey (1) and white (15)
// over black (0, transparent) with the hot spot at (1, 1).
const char* const kArrowRows[8] = {
    "1111111.", "1WWWWW1.", "1WWWW11.", "1WWWW11.", "1WWWWW11", "1W11WWW1", "11111WW1", "....1111",
};

std::vector<uint8_t> expected_screen(const std::vector<uint8_t>& under, int ulx, int uly) {
  std::vector<uint8_t> px = under;
  const uint8_t grey = color_table[(8 << 10) | (8 << 5) | 8];
  const uint8_t white = color_table[0x7FFF];
  for (int j = 0; j < 8; j++) {
    for (int i = 0; i < 8; i++) {
      const char c = kArrowRows[j][i];
      const int x = ulx + i;
      const int y = uly + j;
      if (c == '.' || x < 0 || y < 0 || x >= 640 || y >= 480) continue;
      px[y * 640 + x] = c == 'W' ? white : grey;
    }
  }
  return px;
}

TEST_F(Mouse, CursorOnTheScreen) {
  mouse_hide();
  // A window with a pattern under the cursor's path.
  const int id = win_add(300, 220, 100, 60, 0, 0);
  ASSERT_GE(id, 1);
  uint8_t* buf = win_get_buf(id);
  for (int i = 0; i < 100 * 60; i++) buf[i] = static_cast<uint8_t>(1 + (i * 7) % 200);
  win_draw(id);
  const std::vector<uint8_t> bare = screen();
  mouse_show();
  EXPECT_EQ(screen(), expected_screen(bare, 319, 239));
  // Moving puts back what was under the old place.
  host_inject_mouse_motion(30, 12);
  get_input();
  EXPECT_EQ(screen(), expected_screen(bare, 349, 251));
  // Past the right edge the hot spot stays on the last column and the image
  // is cut at the edge.
  host_inject_mouse_motion(1000, 0);
  get_input();
  int x, y;
  where(&x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(screen(), expected_screen(bare, 638, 251));
  mouse_hide();
  EXPECT_EQ(screen(), bare);
}

TEST_F(Mouse, RawStateAddsUnscaledMotion) {
  mouse_set_sensitivity(0.5);
  int x, y, b;
  mouse_get_raw_state(&x, &y, &b);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 239);
  EXPECT_EQ(b, 0);
  host_inject_mouse_motion(10, -4);
  host_inject_mouse_button(2, true);
  host_pump_events();
  mouse_get_raw_state(&x, &y, &b);
  EXPECT_EQ(x, 329);
  EXPECT_EQ(y, 235);
  EXPECT_EQ(b, 2);
}

TEST(MouseNotStarted, ClickInIsZero) {
  EXPECT_EQ(mouse_click_in(-10000, -10000, 10000, 10000), 0);
  EXPECT_EQ(mouse_hidden(), 1);
}

}  // namespace
