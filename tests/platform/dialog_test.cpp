// The standard dialogs driven end to end: host events through the pump, the
// keyboard and the buttons into each dialog's own loop.
#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "platform/debug.h"
#include "platform/grbuf.h"

using dlgtest::PlatformFixture;

namespace {

constexpr int kH = 10;  // line height of the test font; characters are 5 wide

std::vector<int> g_chosen;
void remember_choice(const char* const*, int index) { g_chosen.push_back(index); }

class Dialog : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    g_chosen.clear();
  }

  // 100 entries, four per first letter: "a-item-00" ... "y-item-99".
  static std::vector<std::string> hundred() {
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i) {
      char name[16];
      snprintf(name, sizeof(name), "%c-item-%02d", 'a' + i / 4, i);
      out.push_back(name);
    }
    return out;
  }
  static std::vector<const char*> pointers(const std::vector<std::string>& strings) {
    std::vector<const char*> out;
    for (const std::string& s : strings) out.push_back(s.c_str());
    return out;
  }

  // A list row as it should look: the list background, the text, lightened
  // when selected.
  static std::vector<uint8_t> expected_row(const char* text, int width, int color, bool selected) {
    std::vector<uint8_t> row(static_cast<size_t>(width * kH), static_cast<uint8_t>(scheme(257)));
    text_to_buf(row.data(), text, width, width, color);
    if (selected) buf_intensity(row.data(), width, kH, width);
    return row;
  }
  static std::vector<uint8_t> window_part(int win, int x, int y, int width, int height) {
    const uint8_t* buf = win_get_buf(win);
    int pitch = win_width(win);
    std::vector<uint8_t> out;
    for (int j = 0; j < height; ++j) {
      out.insert(out.end(), buf + (y + j) * pitch + x, buf + (y + j) * pitch + x + width);
    }
    return out;
  }
};

}  // namespace

TEST_F(Dialog, LongListOpensAtTheEndAndJumpsToALetter) {
  std::vector<std::string> names = hundred();
  std::vector<const char*> list = pointers(names);
  const int color = 40;
  // W = max(widest 45 + 16, title 20) + 20; L = W - 36; T = h + 16.
  const int W = 81, L = 45, T = kH + 16, S = T + kH + 7;
  bool checked = false;
  then([&] {
    int win = top_window();
    ASSERT_EQ(win_width(win), W);
    ASSERT_EQ(win_height(win), 13 * kH + 22);
    // Entries 90-99 fill the ten rows, with 95 selected.
    for (int r = 0; r < 10; ++r) {
      EXPECT_EQ(window_part(win, 8, T + r * kH, L, kH),
                expected_row(list[90 + r], L, color, r == 5))
          << "row " << r;
    }
    // The thumb sits at the bottom of the track: S + (V h - 2 h - 31).
    const uint8_t* buf = win_get_buf(win);
    const int light = intensity_table[scheme(258) << 8 | 147];
    EXPECT_EQ(buf[(S + 49) * W + W - 21], light);
    EXPECT_EQ(buf[(S + 48) * W + W - 21], scheme(257));
    // What the window holds is on the screen.
    Rect r;
    win_get_rect(win, &r);
    std::vector<uint8_t> shown = screen();
    for (int y = 0; y < win_height(win); ++y) {
      ASSERT_EQ(0, memcmp(&shown[(r.uly + y) * dlgtest::kW + r.ulx], buf + y * W, W)) << y;
    }
    checked = true;
  });
  press(kHostKeyReturn);  // the callback gets 95 and the list stays
  type("k");              // 'k' begins entry 40: it becomes the top, selected
  press(kHostKeyReturn);
  press(kHostKeyUp);  // at the first row: scrolls up one entry
  press(kHostKeyReturn);
  then([&] {
    int win = top_window();
    EXPECT_EQ(window_part(win, 8, T, L, kH), expected_row(list[39], L, color, true));
  });
  press(kHostKeyEscape);
  EXPECT_EQ(win_list_select_at("Pick", list.data(), 100, remember_choice, 100, 50, color, 95), -1);
  EXPECT_TRUE(checked);
  EXPECT_EQ(g_chosen, (std::vector<int>{95, 40, 39}));
  EXPECT_EQ(win_count_windows(), 1);
}

TEST_F(Dialog, PageKeysAndTheScrollTrackMoveTheList) {
  std::vector<std::string> names = hundred();
  std::vector<const char*> list = pointers(names);
  show_mouse();
  // The selection stays on its row (5) while the list moves under it.
  press(kHostKeyPageUp);    // top 90 -> 80
  press(kHostKeyReturn);    // 85
  press(kHostKeyHome);      // top 0
  press(kHostKeyReturn);    // 5
  press(kHostKeyPageDown);  // top 10
  press(kHostKeyReturn);    // 15
  press(kHostKeyEnd);       // top 90
  press(kHostKeyPageDown);  // already at the end
  press(kHostKeyReturn);    // 95
  // A click on the track above the thumb pages up; the thumb is at the
  // bottom (y = S + 49), the track starts at S = T + h + 7.
  const int X = 100, Y = 50, W = 81, S = kH + 16 + kH + 7;
  click_at(X + W - 15, Y + S + 5);  // top 80
  press(kHostKeyReturn);            // 85
  press(kHostKeyEscape);
  EXPECT_EQ(win_list_select_at("Pick", list.data(), 100, remember_choice, X, Y, 40, 95), -1);
  EXPECT_EQ(g_chosen, (std::vector<int>{85, 5, 15, 95, 85}));
}

TEST_F(Dialog, ShortListNeedsNoScrollingAndReturnsTheChoice) {
  const char* three[] = {"one", "two", "three"};
  press(kHostKeyDown);
  press(kHostKeyDown);
  press(kHostKeyDown);  // already on the last entry: nothing moves
  press(kHostKeyReturn);
  const char* title = "Choose a number";
  EXPECT_EQ(win_list_select(title, three, 3, nullptr, 10, 10, 30), 2);
  drain();

  // By mouse: hovering a row selects it, pressing it chooses it.
  show_mouse();
  const int T = kH + 16;
  click_at(10 + 10, 10 + T + 1 * kH + 3);
  EXPECT_EQ(win_list_select(title, three, 3, nullptr, 10, 10, 30), 1);
  drain();

  // "Done" closes it with -1: W = max(25 + 16, 75) + 20 = 95, H = 13 h + 22.
  click_at(10 + 95 / 2 - 32 + 4, 10 + 13 * kH + 22 - kH - 14 + 4);
  EXPECT_EQ(win_list_select(title, three, 3, nullptr, 10, 10, 30), -1);
}

TEST_F(Dialog, StringEntryEditsTheBufferInPlace) {
  char buffer[16] = "abc";
  type("d\n");
  EXPECT_EQ(win_get_str(buffer, 10, "Name:", 80, 80), 0);
  EXPECT_STREQ(buffer, "abcd");
  drain();

  strcpy(buffer, "abc");
  type("\bxy\n");  // a first Backspace clears the whole text
  EXPECT_EQ(win_get_str(buffer, 10, "Name:", 80, 80), 0);
  EXPECT_STREQ(buffer, "xy");
  drain();

  strcpy(buffer, "abc");
  type("zz\b\bq\x1b");  // later Backspaces take one character each
  EXPECT_EQ(win_get_str(buffer, 10, "Name:", 80, 80), -1);
  EXPECT_STREQ(buffer, "abcq");  // Esc keeps what was typed

  EXPECT_EQ(win_count_windows(), 1);
}

TEST_F(Dialog, StringEntryNeverWritesPastTheBuffer) {
  // max 3: the buffer holds 4 bytes, and typing on does nothing.
  char* small = new char[4];
  strcpy(small, "");
  type("abcdef\n");
  EXPECT_EQ(win_get_str(small, 3, "Short:", 80, 80), 0);
  EXPECT_STREQ(small, "abc");
  delete[] small;
  drain();

  // A field allowing 10 characters over a 3-byte buffer keeps 2.
  int win = win_add(10, 10, 200, 40, 256, 0x14);
  char* tiny = new char[3];
  strcpy(tiny, "");
  type("abcdef\n");
  EXPECT_EQ(win_input_str(win, tiny, 3, 10, 4, 4, 260, 257), 0);
  EXPECT_STREQ(tiny, "ab");
  delete[] tiny;
  win_delete(win);
}

TEST_F(Dialog, StringEntryShowsTheTextAndCursor) {
  char buffer[16] = "ab";
  bool checked = false;
  then([&] {
    int win = top_window();
    // The field text at (16, h + 16): "ab_" in scheme 260 over scheme 257.
    const int width = text_width("ab_");
    std::vector<uint8_t> want(static_cast<size_t>(width * kH), static_cast<uint8_t>(scheme(257)));
    text_to_buf(want.data(), "ab_", width, width, scheme(260));
    EXPECT_EQ(window_part(win, 16, kH + 16, width, kH), want);
    checked = true;
  });
  type("\n");
  EXPECT_EQ(win_get_str(buffer, 10, "Name:", 80, 80), 0);
  EXPECT_TRUE(checked);
}

TEST_F(Dialog, NumberEntryRetriesOutsideItsRange) {
  int value = 5;
  int most_windows = 0;
  int message_width = 0;
  // 0 is refused with the range message, which Esc closes; the field starts
  // again from 5, and 7 is taken.
  type("\b0\n");
  idle(2);
  then([&] {
    most_windows = win_count_windows();
    message_width = win_width(top_window());
  });
  press(kHostKeyEscape);
  type("\b7\n");
  EXPECT_EQ(win_get_num(&value, 1, 10, 0, "How many?", 200, 100), 0);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(most_windows, 3);  // the screen, the entry and the message
  EXPECT_EQ(message_width, text_width("Please enter a number between 1 and 10.") + 32);
  drain();

  // Esc leaves the value as it was.
  type("3\x1b");
  EXPECT_EQ(win_get_num(&value, 1, 10, 0, "How many?", 200, 100), -1);
  EXPECT_EQ(value, 7);
  drain();

  // A minus sign only first and only for a negative minimum; the field
  // holds as many characters as the longer bound.
  value = 0;
  type("\b-3\n");
  EXPECT_EQ(win_get_num(&value, -5, 5, 0, "Offset", 200, 100), 0);
  EXPECT_EQ(value, -3);
  drain();
  value = 2;
  type("-12345\n");  // no minus for min 0; "2" grows to at most three characters
  EXPECT_EQ(win_get_num(&value, 0, 999, 0, "Count", 200, 100), 0);
  EXPECT_EQ(value, 212);
  drain();

  // A field as long as the int range refuses a digit that would leave it,
  // rather than storing a wrapped number.
  const struct {
    const char* typed;
    int want;
  } wide[] = {{"\b99999999999\n", 999999999}, {"\b-99999999999\n", -999999999}};
  for (const auto& c : wide) {
    SCOPED_TRACE(c.typed);
    value = 0;
    type(c.typed);
    EXPECT_EQ(win_get_num(&value, INT_MIN, INT_MAX, 0, "Any", 200, 100), 0);
    EXPECT_EQ(value, c.want);
    drain();
  }

  EXPECT_EQ(win_get_num(&value, 10, 1, 0, "Bad", 200, 100), -1);
  EXPECT_EQ(win_count_windows(), 1);
}

TEST_F(Dialog, YesNoAnswers) {
  struct Case {
    const char* keys;
    int result;
  };
  const Case cases[] = {{"y", 1}, {" ", 1}, {"\n", 1}, {"n", 0}, {"\x1b", 0}, {"qy", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    EXPECT_EQ(win_yes_no("Really?", 100, 100, 260), c.result);
    drain();
  }
  // The "No" button: W = max(35 + 16, 144) + 16 = 160, H = 3 h + 16.
  show_mouse();
  click_at(100 + 160 / 2 + 16 + 4, 100 + 46 - kH - 14 + 4);
  EXPECT_EQ(win_yes_no("Really?", 100, 100, 260), 0);
}

TEST_F(Dialog, YesNoLooksAsDrawn) {
  const int X = 120, Y = 90;
  const char* text = "Quit now?";
  const int W = std::max(text_width(text) + 16, 144) + 16;  // 160
  const int H = 3 * kH + 16;
  std::vector<uint8_t> shown;
  then([&] { shown = screen(); });
  type("y");
  ASSERT_EQ(win_yes_no(text, X, Y, 260), 1);

  // The expected picture, composed from the primitives.
  const uint8_t back = static_cast<uint8_t>(scheme(257));
  const int black = color_index_of(0);
  std::vector<uint8_t> want(static_cast<size_t>(W * H), back);
  uint8_t* p = want.data();
  buf_intensity(p + 5, W - 10, 5, W);
  buf_intensity(p + (H - 5) * W + 5, W - 10, 5, W);
  buf_intensity(p, 5, H, W);
  buf_intensity(p + W - 5, 5, H, W);
  draw_box(p, W, 0, 0, W - 1, H - 1, black);
  draw_shaded_box(p, W, 1, 1, W - 2, H - 2, scheme(258), scheme(259));
  draw_shaded_box(p, W, 5, 5, W - 6, H - 6, scheme(259), scheme(258));
  text_to_buf(p + 8 * W + 16, text, W - 16, W, scheme(260));
  auto button = [&](int bx, int by, const char* label) {
    const int bw = text_width(label) + 16;
    const int bh = kH + 6;
    std::vector<uint8_t> img(static_cast<size_t>(bw * bh), back);
    buf_intensity(img.data(), bw, bh, bw);
    text_to_buf(img.data() + 3 * bw + 8, label, bw - 8, bw, scheme(260) | 0x10000);
    draw_shaded_box(img.data(), bw, 2, 2, bw - 3, bh - 3, scheme(258), scheme(259));
    draw_shaded_box(img.data(), bw, 1, 1, bw - 2, bh - 2, scheme(258), scheme(259));
    draw_box(img.data(), bw, 0, 0, bw - 1, bh - 1, black);
    buf_to_buf(img.data(), bw, bh, bw, p + by * W + bx, W);
  };
  button(W / 2 - 64, H - kH - 14, "Yes");
  button(W / 2 + 16, H - kH - 14, "No");

  ASSERT_EQ(shown.size(), static_cast<size_t>(dlgtest::kW * dlgtest::kH));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      ASSERT_EQ(shown[(Y + y) * dlgtest::kW + X + x], want[y * W + x]) << x << "," << y;
    }
  }
  // Nothing of it stays after it closed.
  std::vector<uint8_t> after = screen();
  EXPECT_EQ(after[(Y + 10) * dlgtest::kW + X + 10], 0);
}

TEST_F(Dialog, MessageListSecondButton) {
  const char* lines[] = {"first line", "second"};
  press(kHostKeyEscape);
  EXPECT_EQ(win_msg_list("Notes", lines, 2, 50, 50, 260, nullptr), 0);
  drain();
  press(kHostKeyEscape);
  EXPECT_EQ(win_msg_list("Notes", lines, 2, 50, 50, 260, "More"), 0);
  drain();
  // W = max(50 + 16, 25 + 16) + 16 = 82; the label's button starts at
  // W / 2 - label width - 32, clipped to the window.
  show_mouse();
  const int H = 5 * kH + 28;
  click_at(50 + 4, 50 + H - kH - 14 + 4);
  EXPECT_EQ(win_msg_list("Notes", lines, 2, 50, 50, 260, "X"), 1);
}

TEST_F(Dialog, DebugWindowPrintsScrollsAndCloses) {
  EXPECT_EQ(win_debug_window(), -1);
  EXPECT_EQ(win_debug("Hi\nthere"), 0);
  int win = win_debug_window();
  ASSERT_NE(win, -1);
  Rect r;
  win_get_rect(win, &r);
  EXPECT_EQ(r.ulx, 80);
  EXPECT_EQ(r.uly, 80);
  EXPECT_EQ(win_width(win), 300);
  EXPECT_EQ(win_height(win), 192);
  const uint8_t* buf = win_get_buf(win);
  const int text = scheme(260);
  EXPECT_EQ(buf[26 * 300 + 9], text);          // 'H' at the text cursor's start
  EXPECT_EQ(buf[26 * 300 + 14], text);         // 'i' one character (4 + 1) on
  EXPECT_EQ(buf[(26 + kH) * 300 + 9], text);   // "there" on the next line
  EXPECT_EQ(buf[27 * 300 + 10], scheme(257));  // inside the box glyph

  // The area holds 13 lines (26 .. 160); more scroll the first ones away.
  for (int i = 0; i < 12; ++i) win_debug("\n");
  EXPECT_EQ(buf[26 * 300 + 9], text);  // "there" has moved up to the first line
  win_debug("\n");
  EXPECT_EQ(buf[26 * 300 + 9], scheme(257));
  // A long line wraps before x = 291.
  win_debug(std::string(70, 'w').c_str());

  // "Close" (at y = 178 - h) deletes the window.
  show_mouse();
  click_at(80 + 150, 80 + 178 - kH + 4);
  idle(3);
  run_actions();
  EXPECT_EQ(win_debug_window(), -1);
  EXPECT_EQ(win_find(win), nullptr);
  // The next text opens it again.
  EXPECT_EQ(win_debug("again"), 0);
  EXPECT_NE(win_debug_window(), -1);
}

namespace {
uint32_t g_now = 100000;
uint32_t fake_clock() { return g_now; }
}  // namespace

TEST_F(Dialog, TimedNoticesRefuseTheSixthAndExpire) {
  host_set_tick_func(fake_clock);
  g_now = 100000;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(win_timed_msg("Saved.", 260), 0) << i;
  EXPECT_EQ(win_timed_msg("One too many", 260), -1);
  EXPECT_EQ(timed_msg_count(), 5);
  // Slots at lry / 4 + i x lry / 8 on the 640 x 480 screen.
  std::vector<int> ys;
  for (int p = 1; p < win_count_windows(); ++p) ys.push_back(win_at_position(p)->rect.uly);
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<int>{119, 178, 237, 296, 355}));

  g_now += 1000;
  get_input();
  EXPECT_EQ(timed_msg_count(), 5);
  g_now += 1999;
  get_input();
  EXPECT_EQ(timed_msg_count(), 5);
  g_now += 1;  // 3000 ms after they opened
  get_input();
  EXPECT_EQ(timed_msg_count(), 0);
  EXPECT_EQ(win_count_windows(), 1);

  // Expiry goes oldest first; a new notice takes the first free slot.
  EXPECT_EQ(win_timed_msg("first", 260), 0);
  g_now += 1500;
  EXPECT_EQ(win_timed_msg("second", 260), 0);
  g_now += 1500;
  get_input();
  ASSERT_EQ(timed_msg_count(), 1);
  EXPECT_EQ(win_timed_msg("third", 260), 0);
  Window* top = win_at_position(win_count_windows() - 1);
  EXPECT_EQ(top->rect.uly, 119);
  EXPECT_EQ(win_width(top->id), text_width("third") + 2 * 16);  // margin 16 below row 478
}

TEST_F(Dialog, WinExitRemovesTheNoticesAndWinInitSetsThemUpAgain) {
  ASSERT_EQ(win_timed_msg("one", 260), 0);
  ASSERT_EQ(win_timed_msg("two", 260), 0);
  win_exit();
  EXPECT_EQ(timed_msg_count(), 0);
  EXPECT_EQ(win_timed_msg("down", 260), -1);
  win_set_title(title_.c_str());  // the exit gave up the title's lock
  ASSERT_EQ(win_init(init_mode_640_480, svga_exit, 0), 0);
  EXPECT_EQ(win_timed_msg("up again", 260), 0);
  EXPECT_EQ(timed_msg_count(), 1);
  EXPECT_EQ(win_count_windows(), 2);
}

TEST_F(Dialog, DebugActiveVkxSendsDebugOutputToTheDebugWindow) {
  debug_set_window_sink(win_debug);  // as the program sets it
  setenv("DEBUGACTIVE", "VKX", 1);
  debug_register_env();
  unsetenv("DEBUGACTIVE");
  EXPECT_EQ(win_debug_window(), -1);
  debug_printf("step %d\n", 1);
  const int win = win_debug_window();
  ASSERT_NE(win, -1);
  // "step 1" went into the text area, from its first cursor place (9, 26).
  const uint8_t* buf = win_get_buf(win);
  const int back = scheme(kColorScheme0);
  int inked = 0;
  for (int y = 26; y < 26 + text_height(); ++y) {
    for (int x = 9; x < 9 + text_width("step 1"); ++x) inked += buf[y * 300 + x] != back;
  }
  EXPECT_GT(inked, 0);
  debug_register_func(nullptr);
}

TEST_F(Dialog, ANoticeGoesWhenClicked) {
  ASSERT_EQ(win_timed_msg("Click me", 260), 0);
  show_mouse();
  click_at(320, 119 + 5);
  idle(2);
  run_actions();
  EXPECT_EQ(timed_msg_count(), 0);
  EXPECT_EQ(win_count_windows(), 1);
}

TEST(DialogDown, EveryDialogRefusesWithoutTheWindowSystem) {
  char buffer[8] = "";
  int value = 1;
  const char* items[] = {"a"};
  EXPECT_EQ(win_list_select("t", items, 1, nullptr, 0, 0, 1), -1);
  EXPECT_EQ(win_get_str(buffer, 4, "t", 0, 0), -1);
  EXPECT_EQ(win_get_num(&value, 0, 9, 0, "t", 0, 0), -1);
  EXPECT_EQ(win_msg("t", 0, 0, 1), -1);
  EXPECT_EQ(win_yes_no("t", 0, 0, 1), -1);
  EXPECT_EQ(win_msg_list("t", items, 1, 0, 0, 1, nullptr), -1);
  EXPECT_EQ(win_debug("t"), -1);
  EXPECT_EQ(win_timed_msg("t", 1), -1);
}
