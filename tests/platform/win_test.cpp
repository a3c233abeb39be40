// The window manager: the stack, refresh through visible pieces, the cursor
// cut out, transparency, targets, clamping, drawing calls and the scheme.
#include "platform/win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "files/db.h"
#include "platform/button.h"
#include "platform/color.h"
#include "platform/iff.h"
#include "platform/input.h"
#include "platform/kb.h"
#include "platform/mem.h"
#include "platform/menu.h"
#include "platform/mouse.h"
#include "platform/rect.h"
#include "platform/winmain.h"
#include "win_fixture.h"

using wintest::kH;
using wintest::kW;
using wintest::Picture;

namespace {

class WinTest : public wintest::WinFixture {};

class WinBufferedTest : public wintest::WinFixture {
 protected:
  int init_flags() override { return kWinInitOffscreen; }
};

// A cursor image of 6 x 5 with a transparent corner.
const uint8_t kCursor[30] = {
    0,   200, 200, 200, 200, 0,    //
    200, 201, 201, 201, 201, 200,  //
    200, 201, 0,   0,   201, 200,  //
    200, 201, 201, 201, 201, 200,  //
    0,   200, 200, 200, 200, 0,
};

void set_cursor(int hot_x, int hot_y) {
  ASSERT_EQ(mouse_set_shape(const_cast<uint8_t*>(kCursor), 6, 5, 6, 2, 2, 0), 0);
  mouse_set_position(hot_x, hot_y);
}

}  // namespace

TEST_F(WinTest, StackedWindowsShowOnlyTheirVisibleParts) {
  const int a = win_add(0, 0, kW, kH, 5, 0);
  const int b = win_add(100, 80, 200, 150, 7, 0);
  const int c = win_add(250, 150, 200, 120, 9, 0);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_GT(c, 0);
  for (int id : {a, b, c}) pattern(id);
  win_draw(a);
  win_draw(b);
  win_draw(c);

  Picture want;
  want.paint(a, false);
  want.paint(b, false);
  want.paint(c, false);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");

  // Redrawing the bottom window leaves the ones above alone.
  win_draw(a);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");

  // Raising b puts it over c.
  win_show(b);
  Picture raised;
  raised.paint(a, false);
  raised.paint(c, false);
  raised.paint(b, false);
  EXPECT_EQ(first_difference(screen(), raised.px, kW), "");

  // Moving c uncovers what lay under it.
  win_move(c, 420, 330);
  Picture moved;
  moved.paint(a, false);
  moved.paint(b, false);
  moved.paint(c, false);
  EXPECT_EQ(first_difference(screen(), moved.px, kW), "");

  // Hiding and deleting restore the screen below.
  win_hide(b);
  Picture hidden;
  hidden.paint(a, false);
  hidden.paint(c, false);
  EXPECT_EQ(first_difference(screen(), hidden.px, kW), "");
  win_delete(c);
  Picture only;
  only.paint(a, false);
  EXPECT_EQ(first_difference(screen(), only.px, kW), "");
  win_delete(a);
  // The screen window shows screen_color (0).
  EXPECT_EQ(first_difference(screen(), std::vector<uint8_t>(kW * kH, 0), kW), "");
}

// A window whose buffer may move keeps its pixels when it is allowed to; after each move every
// pixel is the one that many bytes further on before, also when the buffer has run out of room
// on one side and gone back to the middle of its block first. A move past the room each way,
// and one of a window not allowed to move, are refused and change nothing.
TEST_F(WinTest, AWindowsBufferMovesWithinItsRoom) {
  constexpr int kWidth = 8, kHeight = 4, kSize = kWidth * kHeight, kRoom = 5;
  const int id = win_add(10, 10, kWidth, kHeight, 5, 0);
  const int other = win_add(30, 30, kWidth, kHeight, 5, 0);
  ASSERT_GT(id, 0);
  ASSERT_GT(other, 0);
  EXPECT_EQ(win_shift_buffer(other, 1), nullptr);
  for (int i = 0; i < kSize; ++i) win_get_buf(id)[i] = uint8_t(i);
  ASSERT_EQ(win_allow_buffer_shift(id, kRoom), 0);
  EXPECT_EQ(win_allow_buffer_shift(id, kRoom), -1) << "once";
  // What each place should show: the pixel first written there, -1 where none is known.
  std::vector<int> want(kSize);
  for (int i = 0; i < kSize; ++i) want[size_t(i)] = i;
  auto shows = [&] {
    const uint8_t* buf = win_get_buf(id);
    for (int i = 0; i < kSize; ++i) {
      if (want[size_t(i)] != -1 && buf[i] != want[size_t(i)]) {
        return testing::AssertionFailure() << "place " << i << ": " << int(buf[i]);
      }
    }
    return testing::AssertionSuccess();
  };
  EXPECT_TRUE(shows());
  for (int bytes : {3, 2, 4, -5, -5, -5, 1, 5, 5}) {
    SCOPED_TRACE(bytes);
    uint8_t* moved = win_shift_buffer(id, bytes);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved, win_get_buf(id));
    std::vector<int> next(kSize, -1);
    for (int i = 0; i < kSize; ++i) {
      if (i + bytes >= 0 && i + bytes < kSize) next[size_t(i)] = want[size_t(i + bytes)];
    }
    want = next;
    EXPECT_TRUE(shows());
    // The places left unknown are written, as a drawing would.
    for (int i = 0; i < kSize; ++i) {
      if (want[size_t(i)] == -1) want[size_t(i)] = moved[i] = uint8_t(100 + i);
    }
  }
  uint8_t* const at = win_get_buf(id);
  EXPECT_EQ(win_shift_buffer(id, kRoom + 1), nullptr);
  EXPECT_EQ(win_shift_buffer(id, -kRoom - 1), nullptr);
  EXPECT_EQ(win_get_buf(id), at);
  EXPECT_TRUE(shows());
  win_delete(id);
  win_delete(other);
}

TEST_F(WinTest, TransparentWindowIsCopiedWholeWithoutBuffering) {
  const int a = win_add(0, 0, 300, 200, 5, 0);
  const int t = win_add(50, 40, 100, 80, 0, kWinTransparent);
  pattern(a);
  pattern(t, true);
  win_draw(a);
  win_draw(t);
  Picture want;
  want.paint(a, false);
  want.paint(t, false);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");
}

TEST_F(WinBufferedTest, TransparentWindowShowsTheWindowsBelow) {
  win_set_buffering(1);
  ASSERT_EQ(win_buffering_on(), 1);
  const int a = win_add(0, 0, kW, kH, 5, 0);
  const int b = win_add(60, 50, 200, 100, 7, 0);
  const int t = win_add(150, 90, 160, 120, 0, kWinTransparent);
  const int top = win_add(280, 180, 100, 60, 9, 0);
  for (int id : {a, b, top}) pattern(id);
  pattern(t, true);
  win_draw(a);
  win_draw(b);
  win_draw(t);
  win_draw(top);

  Picture want;
  want.paint(a, false);
  want.paint(b, false);
  want.paint(t, true);
  want.paint(top, false);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");

  // Redrawing a window under the transparent one keeps the composite.
  uint8_t* buf = win_get_buf(b);
  std::fill(buf, buf + 200 * 100, 33);
  win_draw(b);
  Picture again;
  again.paint(a, false);
  again.paint(b, false);
  again.paint(t, true);
  again.paint(top, false);
  EXPECT_EQ(first_difference(screen(), again.px, kW), "");

  // And a whole-screen refresh gives the same picture.
  win_refresh_all(&scr_size);
  EXPECT_EQ(first_difference(screen(), again.px, kW), "");

  // The transparent window redrawn under the cursor: composed off screen,
  // the cursor's rectangle left out of the copy.
  set_cursor(200, 120);
  mouse_show();
  buf = win_get_buf(t);
  for (int i = 0; i < 160 * 120; ++i)
    if (buf[i] != 0) buf[i] = 99;
  win_draw(t);
  Picture cursor;
  cursor.paint(a, false);
  cursor.paint(b, false);
  cursor.paint(t, true);
  cursor.paint(top, false);
  cursor.cursor(kCursor, 6, 5, 198, 118, 0);
  EXPECT_EQ(first_difference(screen(), cursor.px, kW), "");
}

TEST_F(WinTest, CursorStaysOnTopOfRefreshedWindows) {
  const int a = win_add(0, 0, kW, kH, 5, 0);
  const int b = win_add(100, 100, 120, 90, 7, 0);
  pattern(a);
  pattern(b);
  win_draw(a);
  win_draw(b);
  set_cursor(150, 120);
  mouse_show();
  ASSERT_EQ(mouse_hidden(), 0);

  Picture want;
  want.paint(a, false);
  want.paint(b, false);
  want.cursor(kCursor, 6, 5, 148, 118, 0);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");

  // A redraw of the window under the cursor does not wipe the cursor.
  uint8_t* buf = win_get_buf(b);
  std::fill(buf, buf + 120 * 90, 77);
  win_draw(b);
  Picture redrawn;
  redrawn.paint(a, false);
  redrawn.paint(b, false);
  redrawn.cursor(kCursor, 6, 5, 148, 118, 0);
  EXPECT_EQ(first_difference(screen(), redrawn.px, kW), "");

  // Moving the cursor restores what lay under it.
  mouse_simulate_input(200, 40, 0);
  Picture moved;
  moved.paint(a, false);
  moved.paint(b, false);
  moved.cursor(kCursor, 6, 5, 348, 158, 0);
  EXPECT_EQ(first_difference(screen(), moved.px, kW), "");

  // A cursor at the right edge is drawn clipped; the hot spot stays on the
  // last column.
  mouse_simulate_input(1000, 0, 0);
  int x, y;
  mouse_get_position(&x, &y);
  EXPECT_EQ(x, kW - 1);
  Picture edge;
  edge.paint(a, false);
  edge.paint(b, false);
  edge.cursor(kCursor, 6, 5, kW - 1 - 2, 158, 0);
  EXPECT_EQ(first_difference(screen(), edge.px, kW), "");

  // Hidden, the cursor leaves the windows' pixels.
  mouse_hide();
  Picture bare;
  bare.paint(a, false);
  bare.paint(b, false);
  EXPECT_EQ(first_difference(screen(), bare.px, kW), "");
}

TEST_F(WinTest, RefreshIntoATargetBuffer) {
  const int a = win_add(10, 10, 300, 200, 5, 0);
  const int b = win_add(200, 100, 150, 150, 7, 0);
  pattern(a);
  pattern(b);
  // The cursor over the area is not part of a target's picture.
  set_cursor(250, 150);
  mouse_show();
  // The rectangle runs over the screen window (colour 0), a and b.
  const Rect r = {0, 5, 399, 299};
  std::vector<uint8_t> target((r.lrx - r.ulx + 1) * (r.lry - r.uly + 1), 0xEE);
  refresh_all(&r, target.data());
  Picture want;
  want.paint(a, false);
  want.paint(b, false);
  EXPECT_EQ(first_difference(target, want.crop(r), r.lrx - r.ulx + 1), "");
}

TEST_F(WinTest, FiftyWindowsAtMostAndLowestFreeId) {
  std::vector<int> ids;
  for (int i = 0; i < 49; ++i) {
    const int id = win_add(i, i, 20, 20, 3, 0);
    ASSERT_EQ(id, i + 1);
    ids.push_back(id);
  }
  EXPECT_EQ(win_count_windows(), 50);
  EXPECT_EQ(win_add(0, 0, 10, 10, 3, 0), -1);
  win_delete(17);
  EXPECT_EQ(win_add(0, 0, 10, 10, 3, 0), 17);
  EXPECT_EQ(win_add(0, 0, 10, 10, 3, 0), -1);
  // Too big for the screen, or empty.
  win_delete(3);
  EXPECT_EQ(win_add(0, 0, kW + 1, 10, 3, 0), -1);
  EXPECT_EQ(win_add(0, 0, 10, kH + 1, 3, 0), -1);
  EXPECT_EQ(win_add(0, 0, 0, 10, 3, 0), -1);
  EXPECT_EQ(win_add(0, 0, 10, 10, 3, 0), 3);
}

TEST_F(WinTest, MoveClampsToTheScreen) {
  struct Case {
    int flags, x, y, want_x, want_y;
  };
  const Case cases[] = {
      {0, -10, -10, 0, 0},          {0, 100, 50, 100, 50},     {0, 1000, 1000, kW - 40, kH - 30},
      {0, 601, 451, 600, 450},      {kWinAlign4, 6, 0, 8, 0},  {kWinAlign4, 5, 0, 4, 0},
      {kWinAlign4, 598, 0, 600, 0}, {kWinAlign4, -3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const int id = win_add(0, 0, 40, 30, 3, c.flags);
    win_move(id, c.x, c.y);
    Rect r;
    ASSERT_EQ(win_get_rect(id, &r), 0);
    EXPECT_EQ(r.ulx, c.want_x) << c.flags << " " << c.x;
    EXPECT_EQ(r.uly, c.want_y) << c.flags << " " << c.y;
    EXPECT_EQ(r.lrx, r.ulx + 39);
    EXPECT_EQ(r.lry, r.uly + 29);
    win_delete(id);
  }
}

TEST_F(WinTest, OnTopWindowsStayAbove) {
  const int top = win_add(0, 0, 10, 10, 3, kWinOnTop);
  const int a = win_add(0, 0, 10, 10, 3, 0);
  const int b = win_add(0, 0, 10, 10, 3, 0);
  // New windows go under the 0x04 window.
  EXPECT_EQ(win_position(top), 3);
  EXPECT_EQ(win_position(a), 1);
  EXPECT_EQ(win_position(b), 2);
  // Raising a stops below it.
  win_show(a);
  EXPECT_EQ(win_position(a), 2);
  EXPECT_EQ(win_position(b), 1);
  EXPECT_EQ(win_position(top), 3);
  // A 0x02 window is not raised.
  const int still = win_add(0, 0, 10, 10, 3, kWinDontRaise);
  EXPECT_EQ(win_position(still), 3);
  win_show(b);
  win_show(still);
  EXPECT_EQ(win_position(still), 2);
  EXPECT_EQ(win_position(top), 4);
  // Deleting closes the gap.
  win_delete(a);
  EXPECT_EQ(win_position(a), -1);
  EXPECT_EQ(win_position(top), 3);
  EXPECT_EQ(win_at_position(3)->id, top);
}

TEST_F(WinTest, AtPointCountsHiddenWindows) {
  const int a = win_add(10, 10, 50, 50, 3, 0);
  const int h = win_add(30, 30, 50, 50, 3, kWinHidden);
  EXPECT_EQ(win_at_point(40, 40), h);
  EXPECT_EQ(win_at_point(15, 15), a);
  EXPECT_EQ(win_at_point(300, 300), 0);
}

TEST_F(WinTest, FillAndPrintAreClippedToTheWindow) {
  const int id = win_add(0, 0, 40, 20, 3, 0);
  uint8_t* buf = win_get_buf(id);
  std::vector<uint8_t> want(40 * 20, 3);
  auto fill_model = [&](int x, int y, int w, int h, uint8_t c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (i >= 0 && j >= 0 && i < 40 && j < 20) want[j * 40 + i] = c;
  };
  // Rectangles running off every edge.
  win_fill(id, -5, -5, 10, 10, 11);
  fill_model(-5, -5, 10, 10, 11);
  win_fill(id, 35, 15, 100, 100, 12);
  fill_model(35, 15, 100, 100, 12);
  win_fill(id, -100, 8, 1000, 2, 13);
  fill_model(-100, 8, 1000, 2, 13);
  win_fill(id, 50, 50, 5, 5, 14);          // wholly outside: nothing
  win_fill(id, 30, 5, 2147483647, 2, 15);  // far past the edge: no wrap-around
  fill_model(30, 5, 10, 2, 15);
  win_fill(id, 2147483600, 0, 100, 100, 16);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");

  // "ABCDEFGH" is 40 pixels wide in the box font: it fits exactly at x 0.
  std::fill(buf, buf + 800, 3);
  std::fill(want.begin(), want.end(), 3);
  auto text_model = [&](int x, int y, int chars, int width, uint8_t c, uint8_t back) {
    fill_model(x, y, width, 10, back);
    for (int k = 0; k < chars; ++k)
      for (int r = 0; r < 10; ++r)
        for (int i = 0; i < 4; ++i) {
          const bool on = r == 0 || r == 9 || i == 0 || i == 3;
          if (on && x + k * 5 + i < x + width) want[(y + r) * 40 + x + k * 5 + i] = c;
        }
  };
  win_print(id, "ABCDEFGH", 0, 0, 2, 20);
  text_model(0, 2, 8, 40, 20, 3);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");

  // One pixel further it does not fit and nothing is drawn...
  std::fill(buf, buf + 800, 3);
  std::fill(want.begin(), want.end(), 3);
  win_print(id, "ABCDEFGH", 0, 1, 2, 20);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");
  // ...unless the text is clipped to the window (width 39: 7 characters).
  win_print(id, "ABCDEFGH", 0, 1, 2, 20 | kTextClip);
  text_model(1, 2, 7, 39, 20, 3);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");

  // Negative places, or too low for the line, draw nothing.
  std::fill(buf, buf + 800, 3);
  std::fill(want.begin(), want.end(), 3);
  win_print(id, "AB", 0, -3, 2, 20);
  win_print(id, "AB", 0, 2, -1, 20);
  win_print(id, "AB", 0, 2, 11, 20);
  win_print(id, "AB", 0, -1000000, 0, 20 | kTextClip);
  win_print(id, "AB", 0, 2000000000, 0, 20 | kTextClip);
  win_print(id, "AB", 2147483647, 2, 0, 20);
  win_print(id, "AB", 10, 2, 2147483647, 20);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");
  // The last line that fits; without fill the background stays.
  win_print(id, "AB", 0, 0, 10, 20 | kTextNoFill);
  text_model(0, 10, 2, 10, 20, 3);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");

  // Lines and boxes outside the window are not drawn.
  win_line(id, -5, 0, 50, 0, 40);  // horizontal: clipped to the row
  for (int i = 0; i < 40; ++i) want[i] = 40;
  win_box(id, -1, -1, 10, 10, 41);
  win_line(id, -3, -3, 20, 19, 42);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + 800), want, 40), "");
}

TEST_F(WinTest, SchemeCodesResolveThroughTheColourTable) {
  EXPECT_EQ(win_resolve_color(kColorScheme0), color_table[0x294A]);
  EXPECT_EQ(win_resolve_color(kColorSchemeWarning), color_table[0x7C00]);
  EXPECT_EQ(win_resolve_color(kColorBackground), color_table[0x294A]);
  EXPECT_EQ(win_resolve_color(kColorSchemeText | 0x10000), color_table[0x5294] | 0x10000);
  EXPECT_EQ(win_resolve_color(17), 17);
  // A window made with a scheme colour is filled with its index.
  const int id = win_add(0, 0, 4, 4, kColorSchemeLight, 0);
  EXPECT_EQ(win_get_buf(id)[5], color_table[0x3DEF]);
}

TEST_F(WinTest, SchemeFileAndIffTexture) {
  // A 3 x 2 IFF picture, ByteRun1: a literal run of 3, then 3 repeats.
  std::vector<uint8_t> iff = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
  auto tag = [&](const char* t, uint32_t len) {
    iff.insert(iff.end(), t, t + 4);
    for (int i = 3; i >= 0; --i) iff.push_back(static_cast<uint8_t>(len >> (8 * i)));
  };
  tag("BMHD", 20);
  const uint8_t bmhd[20] = {0, 3, 0, 2, 0, 0, 0, 0, 8, 0, 1 /* compression */, 0};
  iff.insert(iff.end(), bmhd, bmhd + 20);
  tag("CMAP", 768);
  for (int i = 0; i < 256; ++i) {
    iff.push_back(static_cast<uint8_t>(i));  // r
    iff.push_back(static_cast<uint8_t>(255 - i));
    iff.push_back(static_cast<uint8_t>(i * 3));
  }
  tag("BODY", 6);
  const uint8_t body[] = {2, 10, 20, 30, 254, 40, 128, 0};  // 128 does nothing
  iff.insert(iff.end(), body, body + sizeof(body));
  ASSERT_TRUE(sample::write_file(dir_.path() / "tex.iff", iff));
  ASSERT_TRUE(
      sample::write_file(dir_.path() / "scheme.txt",
                         "tex.iff\n0 0 0\n100 100 100\n50 25 10\n1 2 3\n200 -5 100\n0 0 100\n"));
  ASSERT_EQ(win_load_scheme("scheme.txt"), 0);
  const WinTexture* tex = win_get_texture();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width, 3);
  EXPECT_EQ(tex->height, 2);
  auto mapped = [](int i) {
    const int r = i, g = 255 - i, b = (i * 3) & 0xFF;
    return color_table[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
  };
  const int order[6] = {10, 20, 30, 40, 40, 40};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tex->pixels[i], mapped(order[i])) << i;

  // Percentages: (p * 32 - 1) / 100; out-of-range values are held to 0-100.
  auto five = [](int p) { return (p * 32 - 1) / 100; };
  EXPECT_EQ(win_resolve_color(257), color_table[0]);
  EXPECT_EQ(win_resolve_color(258), color_table[31 << 10 | 31 << 5 | 31]);
  EXPECT_EQ(win_resolve_color(259), color_table[five(50) << 10 | five(25) << 5 | five(10)]);
  EXPECT_EQ(win_resolve_color(261), color_table[31 << 10 | 0 << 5 | 31]);

  // Colour 256 windows tile the texture from their offsets.
  const int id = win_add(0, 0, 7, 5, kColorBackground, 0);
  const Window* w = win_find(id);
  const uint8_t* buf = win_get_buf(id);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const int tx = (w->tex_x + x) % 3;
      const int ty = (w->tex_y + y) % 2;
      EXPECT_EQ(buf[y * 7 + x], tex->pixels[ty * 3 + tx]) << x << "," << y;
    }
  EXPECT_EQ(w->tex_x % 2, 0);
  EXPECT_EQ(w->tex_y % 2, 0);

  // A damaged picture is refused; the defaults come back.
  ASSERT_TRUE(sample::write_file(dir_.path() / "short.iff",
                                 std::vector<uint8_t>(iff.begin(), iff.end() - 5)));
  EXPECT_EQ(load_iff_texture("short.iff"), nullptr);
  // A picture far larger than its file is refused before any allocation.
  std::vector<uint8_t> huge = iff;
  huge[20] = huge[22] = 0xEA;  // 60000 x 60000
  huge[21] = huge[23] = 0x60;
  ASSERT_TRUE(sample::write_file(dir_.path() / "huge.iff", huge));
  EXPECT_EQ(load_iff_texture("huge.iff"), nullptr);
  // So is an empty one, which no fill could tile.
  std::vector<uint8_t> empty = iff;
  empty[20] = empty[21] = 0;
  ASSERT_TRUE(sample::write_file(dir_.path() / "empty.iff", empty));
  EXPECT_EQ(load_iff_texture("empty.iff"), nullptr);
  win_default_scheme();
  EXPECT_EQ(win_get_texture(), nullptr);
  EXPECT_EQ(win_resolve_color(257), color_table[0x294A]);
}

TEST(WinInitTest, RefusesWithoutTitleAndForASecondCopy) {
  EXPECT_EQ(win_init(init_mode_640_480, svga_exit, 0), WIN_INIT_NO_TITLE);
  EXPECT_EQ(win_add(0, 0, 10, 10, 0, 0), -1);  // nothing works before win_init
  // Another holder of the title's guard makes this copy a second one.
  const std::string title = "vl-wintest-second-" + std::to_string(getpid());
  const int held = host_lock_acquire(title.c_str());
  ASSERT_GT(held, 0);
  win_set_title(title.c_str());
  EXPECT_EQ(win_init(init_mode_640_480, svga_exit, 0), WIN_INIT_ALREADY_RUNNING);
  host_lock_release(held);
  // Once the other copy has gone, the title takes the guard.
  win_set_title(title.c_str());
  EXPECT_NE(win_init(init_mode_unsupported, svga_exit, 0), WIN_INIT_ALREADY_RUNNING);
}

namespace {

// The drag loop reads the mouse device directly; this background process
// plays the person's hand: one motion per pass, then the release.
int drag_pass = 0;
int drag_button = 1;
void drag_hand() {
  ++drag_pass;
  if (drag_pass == 2) host_inject_mouse_motion(37, 21);
  if (drag_pass == 3) host_inject_mouse_motion(900, 0);  // far past the right edge
  if (drag_pass == 4) host_inject_mouse_button(drag_button, false);
  host_pump_events();
}

}  // namespace

TEST_F(WinTest, DragFollowsTheMouseAndStaysOnScreen) {
  host_set_activate_handler(winmain_on_activate);
  const int a = win_add(0, 0, kW, kH, 5, 0);
  const int d = win_add(100, 100, 100, 80, 7, kWinDraggable | kWinAlign4);
  pattern(a);
  pattern(d);
  win_draw(a);
  win_draw(d);
  mouse_set_position(150, 140);
  mouse_show();
  // The left button is down on the window's background.
  host_inject_mouse_button(1, true);
  host_pump_events();
  mouse_poll();
  ASSERT_EQ(mouse_get_buttons(), kMouseLeftPress);
  drag_pass = 0;
  add_bk_process(drag_hand);
  // The press on the background of a 0x80 window starts the drag.
  win_check_all_buttons();
  remove_bk_process(drag_hand);
  EXPECT_EQ(drag_pass, 4);
  Rect r;
  ASSERT_EQ(win_get_rect(d, &r), 0);
  // (100 + 37, 100 + 21), then flush with the right edge.
  EXPECT_EQ(r.ulx, kW - 100);
  EXPECT_EQ(r.uly, 121);
  mouse_hide();
  Picture want;
  want.paint(a, false);
  want.paint(d, false);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");
}

TEST_F(WinTest, RightPressOnAButtonWithoutRightCodesDragsTheWindow) {
  host_set_activate_handler(winmain_on_activate);
  const int d = win_add(100, 100, 100, 80, 7, kWinDraggable);
  static uint8_t image[20 * 10];
  std::fill(image, image + sizeof(image), 44);
  const int b =
      win_register_button(d, 10, 10, 20, 10, -1, -1, 1003, 1004, image, image, nullptr, 0);
  ASSERT_GT(b, 0);
  win_draw(d);
  mouse_set_position(115, 115);
  mouse_show();
  mouse_simulate_input(1, 0, 0);  // hover the button first
  EXPECT_EQ(win_check_all_buttons(), -1);
  host_inject_mouse_button(2, true);
  host_pump_events();
  mouse_poll();
  ASSERT_EQ(mouse_get_buttons(), kMouseRightPress);
  drag_pass = 0;
  drag_button = 2;
  add_bk_process(drag_hand);
  EXPECT_EQ(win_check_all_buttons(), -1);  // no code: the window was dragged
  remove_bk_process(drag_hand);
  drag_button = 1;
  EXPECT_EQ(drag_pass, 4);
  Rect r;
  ASSERT_EQ(win_get_rect(d, &r), 0);
  EXPECT_EQ(r.ulx, kW - 100);
  EXPECT_EQ(r.uly, 121);
}

TEST_F(WinTest, ReinitKeepsTheWindowsOrRefusesOversizedOnes) {
  const int a = win_add(500, 400, 100, 60, 5, 0);
  ASSERT_EQ(win_reinit(init_mode_800_600), 0);
  EXPECT_EQ(scr_size.lrx, 799);
  EXPECT_EQ(win_width(0), 800);
  Rect r;
  win_get_rect(a, &r);
  EXPECT_EQ(r.ulx, 500);
  // Back to 640 x 480; a window of 700 does not fit 640 and the mode returns.
  ASSERT_EQ(win_reinit(init_mode_640_480), 0);
  const int wide = win_add(0, 0, 640, 100, 5, 0);
  win_get_rect(a, &r);
  EXPECT_EQ(r.lrx, 599);
  ASSERT_GT(wide, 0);
  EXPECT_EQ(win_reinit(init_mode_320_200), WIN_INIT_TOO_BIG);
  EXPECT_EQ(scr_size.lrx, 639);
  // And win_exit then win_init again works after a set title.
  win_exit();
  EXPECT_EQ(win_active(), 0);
  win_set_title(title_.c_str());
  EXPECT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
}

TEST(WinInitTest, ReportsMissingFontsAndAFailedMode) {
  testsupport::TempDir dir;
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string title = "vl-wintest-codes-" + std::to_string(getpid());
  win_set_title(title.c_str());
  // No font file anywhere.
  EXPECT_EQ(win_init(init_mode_640_480, svga_exit, 0), WIN_INIT_NO_FONTS);
  ASSERT_TRUE(sample::write_file(dir.path() / "font0.fon", wintest::box_font(8, 3)));
  EXPECT_EQ(win_init(init_mode_unsupported, svga_exit, 0), WIN_INIT_MODE_FAILED);
  EXPECT_EQ(win_active(), 0);
  // A mode function may ask for a quiet end.
  EXPECT_EQ(win_init([] { return 8; }, svga_exit, 0), WIN_INIT_QUIET_END);
  // The input devices cannot be made while they already exist.
  ASSERT_TRUE(sample::write_one(dir.path(), "palette"));
  ASSERT_EQ(dxinput_init(), 1);
  EXPECT_EQ(win_init(init_mode_640_480, svga_exit, kWinInitOffscreen), WIN_INIT_NO_INPUT);
  EXPECT_EQ(win_active(), 0);
  EXPECT_EQ(win_offscreen_buffer(), nullptr);
  dxinput_exit();
  // With the devices gone, the library starts.
  EXPECT_EQ(win_init(init_mode_640_480, svga_exit, 0), WIN_INIT_OK);
  win_exit();
  std::filesystem::current_path(old);
}

TEST_F(WinTest, MenuKeysOpenTheMenuOfABar) {
  const int w = win_add(0, 0, 300, 200, 5, 0);
  ASSERT_EQ(win_register_menu_bar(w, 0, 0, 300, 20, 20, 5), 0);
  const char* const items[3] = {"One", "Two", "Three"};
  ASSERT_EQ(win_register_menu_pulldown(w, 4, "File", 500, 3, items, 20, 5), 0);
  win_draw(w);
  // Down twice and Enter pick item 1: the menu's key comes out, then 1.
  flush_input_buffer();
  enqueue_input(500);
  enqueue_input(336);
  enqueue_input(336);
  enqueue_input(13);
  EXPECT_EQ(get_input(), 500);
  EXPECT_EQ(get_input(), 1);
  EXPECT_EQ(win_check_menu_keys(42), 42);  // not a menu key
  // A modal window above stops the walk: the key goes by unchanged.
  win_add(200, 150, 50, 40, 3, kWinModal);
  EXPECT_EQ(win_check_menu_keys(500), 500);
}

TEST_F(WinTest, BorderAndSeparatorPixels) {
  const int w = 30, h = 20;
  const int id = win_add(0, 0, w, h, 100, 0);
  win_border(id);
  std::vector<uint8_t> want(w * h, 100);
  auto at = [&](int x, int y) -> uint8_t& { return want[y * w + x]; };
  const uint8_t lit = intensity_table[100 << 8 | 147];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool side = x < 5 || x >= w - 5;
      const bool band = y < 5 || y >= h - 5;
      if (side || band) at(x, y) = lit;
    }
  // A shaded box: top and bottom rows stop one short of the right edge,
  // then the left and right columns run the full height.
  auto shaded = [&](int ulx, int uly, int lrx, int lry, uint8_t c1, uint8_t c2) {
    for (int x = ulx; x < lrx; ++x) at(x, uly) = c1;
    for (int x = ulx; x < lrx; ++x) at(x, lry) = c2;
    for (int y = uly; y <= lry; ++y) at(ulx, y) = c1;
    for (int y = uly; y <= lry; ++y) at(lrx, y) = c2;
  };
  const uint8_t black = color_table[0];
  shaded(0, 0, w - 1, h - 1, black, black);
  const uint8_t light = color_table[0x3DEF];
  const uint8_t dark = color_table[0x2108];
  shaded(1, 1, w - 2, h - 2, light, dark);
  shaded(5, 5, w - 6, h - 6, dark, light);
  const uint8_t* buf = win_get_buf(id);
  EXPECT_EQ(first_difference(std::vector<uint8_t>(buf, buf + w * h), want, w), "");

  // An empty string in win_text with a width is a separator: dark at half the
  // line height, light on the row below.
  const int t = win_add(0, 0, 40, 30, 3, 0);
  const char* const lines[2] = {"", ""};
  win_text(t, lines, 2, 20, 4, 0, 20);
  const uint8_t* tb = win_get_buf(t);
  for (int x = 0; x < 40; ++x) {
    const bool in = x >= 4 && x < 24;
    EXPECT_EQ(tb[5 * 40 + x], in ? dark : 3) << x;
    EXPECT_EQ(tb[6 * 40 + x], in ? light : 3) << x;
    EXPECT_EQ(tb[15 * 40 + x], in ? dark : 3) << x;  // the second line, 10 rows on
    EXPECT_EQ(tb[4 * 40 + x], 3);
  }
}

TEST_F(WinTest, ScreenColourTransBlitErrorBoxAndColourFileHooks) {
  // The screen window shows the screen colour as soon as it is set.
  win_set_screen_color(12);
  EXPECT_EQ(first_difference(screen(), std::vector<uint8_t>(kW * kH, 12), kW), "");

  // Only a transparent window takes another blit; null restores the default.
  const int opaque = win_add(0, 0, 10, 10, 3, 0);
  const int trans = win_add(0, 0, 10, 10, 3, kWinTransparent);
  win_set_trans_blit(opaque, buf_to_buf);
  EXPECT_EQ(win_find(opaque)->blit, trans_buf_to_buf);
  win_set_trans_blit(trans, buf_to_buf);
  EXPECT_EQ(win_find(trans)->blit, buf_to_buf);
  win_set_trans_blit(trans, nullptr);
  EXPECT_EQ(win_find(trans)->blit, trans_buf_to_buf);

  // Headless, the error box only logs; it always answers 1.
  EXPECT_EQ(win_error_box("A test error"), 1);

  // The colour module's file hooks turn mode bits into "w", "a" and "r".
  auto write = [](int mode, const char* text) {
    const intptr_t f = win_color_open("hook.bin", mode);
    ASSERT_NE(f, -1);
    db_fwrite(text, 1, std::strlen(text), reinterpret_cast<XFile*>(f));
    EXPECT_EQ(win_color_close(f), 0);
  };
  write(kColorModeWrite | kColorModeBinary, "abc");
  write(kColorModeAppend | kColorModeBinary, "de");
  write(kColorModeWrite | kColorModeAppend, "fgh");  // write wins over append
  write(kColorModeAppend | kColorModeText, "ij");
  const intptr_t f = win_color_open("hook.bin", kColorModeBinary);
  ASSERT_NE(f, -1);
  char got[16] = {};
  EXPECT_EQ(win_color_read(f, got, sizeof(got)), 5);
  EXPECT_STREQ(got, "fghij");
  win_color_close(f);
  EXPECT_EQ(win_color_open("missing.bin", 0), -1);
}

namespace {

// Allocation hooks that fail on request, installed before the window
// system starts (it fixes the hooks from then on).
bool fail_allocations = false;
void* failing_malloc(size_t size) { return fail_allocations ? nullptr : mem_debug_malloc(size); }
void* failing_realloc(void* ptr, size_t size) {
  return fail_allocations ? nullptr : mem_debug_realloc(ptr, size);
}
void idle_process() {}

class WinNoMemoryTest : public wintest::WinFixture {
 protected:
  void SetUp() override {
    mem_register_func(failing_malloc, failing_realloc, mem_debug_free);
    WinFixture::SetUp();
  }
  void TearDown() override {
    fail_allocations = false;
    WinFixture::TearDown();
  }
};

}  // namespace

TEST_F(WinNoMemoryTest, FailuresRefuseOrLeaveThingsAsTheyWere) {
  const int a = win_add(0, 0, 100, 100, 5, 0);
  ASSERT_GT(a, 0);
  pattern(a);
  win_draw(a);
  const std::vector<uint8_t> before = screen();
  const int windows = win_count_windows();
  rect_free_list_clear();
  fail_allocations = true;
  // The hooks stay fixed for the life of the process: after an earlier
  // window system in the same process they are not these, and the test runs
  // again in a process of its own.
  void* probe = internal_malloc(1);
  if (probe != nullptr) {
    internal_free(probe);
    fail_allocations = false;
    ASSERT_TRUE(testsupport::ran_in_a_fresh_process()) << "the hooks are fixed in a fresh process";
    return;
  }

  EXPECT_EQ(win_add(10, 10, 20, 20, 3, 0), -1);
  EXPECT_EQ(win_count_windows(), windows);
  EXPECT_EQ(win_register_text_button(a, 5, 5, -1, -1, -1, -1, "AB", 0), -1);
  EXPECT_EQ(win_find(a)->buttons, nullptr);
  // A refresh that cannot have a rectangle node ends early: the screen
  // stays as it was until the next refresh.
  uint8_t* buf = win_get_buf(a);
  std::fill(buf, buf + 100 * 100, 9);
  win_draw(a);
  EXPECT_EQ(first_difference(screen(), before, kW), "");
  // A new cursor shape of another size: refused, the arrow stays.
  std::vector<uint8_t> shape(12 * 10, 5);
  EXPECT_EQ(mouse_set_shape(shape.data(), 12, 10, 12, 6, 4, 0), -1);
  int w = 0, h = 0;
  mouse_get_shape(nullptr, &w, &h, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  // Nothing is registered, nothing is dumped.
  EXPECT_EQ(add_bk_process(idle_process), nullptr);
  dump_screen();
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "scr00000.bmp"));

  fail_allocations = false;
  win_draw(a);
  Picture want;
  want.paint(a, false);
  EXPECT_EQ(first_difference(screen(), want.px, kW), "");
}
