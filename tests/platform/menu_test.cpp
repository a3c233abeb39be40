// Pull-down menus and the menu bar, driven by host events through get_input.
#include "platform/menu.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog_fixture.h"

using dlgtest::PlatformFixture;

namespace {

constexpr int kH = 10;
constexpr int kBorder = 215;
constexpr int kBack = 100;
constexpr int kFileKey = 2001;
constexpr int kEditKey = 2002;

const char* kFileItems[] = {"New", "Open", "", "Quit"};
const char* kEditItems[] = {"Cut", "Copy", "Paste"};

class Menu : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    win_ = win_add(0, 0, 300, 200, 256, 0);
    ASSERT_NE(win_, -1);
    ASSERT_EQ(win_register_menu_bar(win_, 0, 0, 300, 20, kBorder, kBack), 0);
    ASSERT_EQ(win_register_menu_pulldown(win_, 10, "File", kFileKey, 4, kFileItems, kBorder, kBack),
              0);
    ASSERT_EQ(win_register_menu_pulldown(win_, 60, "Edit", kEditKey, 3, kEditItems, kBorder, kBack),
              0);
    win_draw(win_);
  }

  // The next events get_input hands out, -1 left out, up to `count` of them.
  std::vector<int> events(int count, int passes = 200) {
    std::vector<int> out;
    for (int i = 0; i < passes && static_cast<int>(out.size()) < count; ++i) {
      int key = get_input();
      if (key != -1) out.push_back(key);
    }
    return out;
  }

  // A pixel of the bar window: inside "File" and inside "Edit" (the box
  // glyph of the test font is hollow, so (x + 1, y + 1) is background).
  int file_title_inside() { return win_get_buf(win_)[5 * 300 + 11]; }
  int edit_title_inside() { return win_get_buf(win_)[5 * 300 + 61]; }

  int win_ = -1;
};

}  // namespace

TEST_F(Menu, APickGivesTheMenusKeyThenTheItem) {
  Rect pulldown{};
  int title_while_open = -1;
  press(kHostKeyDown);
  press(kHostKeyDown);
  then([&] {
    win_get_rect(top_window(), &pulldown);
    title_while_open = file_title_inside();
  });
  press(kHostKeyReturn);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(2), (std::vector<int>{kFileKey, 1}));
  // The pull-down hung under its title: widest item 20 + 4 by 4 h + 16.
  EXPECT_EQ(pulldown.ulx, 10);
  EXPECT_EQ(pulldown.uly, 20);
  EXPECT_EQ(pulldown.lrx, 10 + 24 - 1);
  EXPECT_EQ(pulldown.lry, 20 + 56 - 1);
  // Its title showed in swapped colours while open, and is back now.
  EXPECT_EQ(title_while_open, kBorder);
  EXPECT_EQ(file_title_inside(), kBack);
  EXPECT_EQ(win_count_windows(), 2);
}

TEST_F(Menu, ArrowsWalkItemsOverSeparatorsAndBetweenMenus) {
  // Down from no selection: New, Open, then over the separator to Quit;
  // Up comes back over it to Open.
  press(kHostKeyDown);
  press(kHostKeyDown);
  press(kHostKeyDown);
  press(kHostKeyReturn);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(2), (std::vector<int>{kFileKey, 3}));
  drain();

  press(kHostKeyDown);
  press(kHostKeyDown);
  press(kHostKeyDown);
  press(kHostKeyUp);
  press(kHostKeyReturn);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(2), (std::vector<int>{kFileKey, 1}));
  drain();

  // Right opens the next menu and gives the first title back; Right in the
  // last menu does nothing.
  int file_then = -1, edit_then = -1, left_edge = -1;
  press(kHostKeyRight);
  idle(2);
  then([&] {
    file_then = file_title_inside();
    edit_then = edit_title_inside();
    Rect r;
    win_get_rect(top_window(), &r);
    left_edge = r.ulx;
  });
  press(kHostKeyRight);
  press(kHostKeyDown);
  press(kHostKeyReturn);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(2), (std::vector<int>{kEditKey, 0}));
  EXPECT_EQ(file_then, kBack);
  EXPECT_EQ(edit_then, kBorder);
  EXPECT_EQ(left_edge, 60);
  EXPECT_EQ(edit_title_inside(), kBack);
}

TEST_F(Menu, EscAndEnterWithoutSelectionPickNothing) {
  press(kHostKeyEscape);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(1, 30), std::vector<int>{});
  drain();
  press(kHostKeyReturn);  // nothing selected yet
  enqueue_input(kEditKey);
  EXPECT_EQ(events(1, 30), std::vector<int>{});
  EXPECT_EQ(win_count_windows(), 2);
}

TEST_F(Menu, MouseDragsDownAndReleasesOnAnItem) {
  show_mouse();
  move_to(15, 8);  // over "File"
  idle(2);
  button(true);  // the title's press key opens the menu
  idle(2);
  move_to(15, 20 + 8 + 3 * kH + 5);  // "Quit"
  idle(2);
  button(false);
  EXPECT_EQ(events(2), (std::vector<int>{kFileKey, 3}));
}

TEST_F(Menu, MouseOnASeparatorClearsTheSelection) {
  show_mouse();
  move_to(150, 150);
  idle(2);
  move_to(15, 20 + 8 + 1 * kH + 5);  // "Open"
  idle(2);
  move_to(15, 20 + 8 + 2 * kH + 5);  // the separator
  idle(2);
  press(kHostKeyReturn);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(1, 40), std::vector<int>{});

  drain();
  move_to(150, 150);  // the menu opens here, then the mouse moves onto "Open"
  idle(2);
  move_to(15, 20 + 8 + 1 * kH + 5);
  idle(2);
  press(kHostKeyReturn);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(2), (std::vector<int>{kFileKey, 1}));
}

TEST_F(Menu, OneMenuAtATimeAndTheNextOpensAfterwards) {
  MenuBar* bar = win_find(win_)->menu_bar;
  int nested = 0;
  then([&] { nested = win_menu_activate(bar, 1); });
  press(kHostKeyEscape);
  enqueue_input(kFileKey);
  EXPECT_EQ(events(1, 30), std::vector<int>{});
  EXPECT_EQ(nested, -1);
  drain();
  // The finished menu let go of the bar, so another one opens.
  press(kHostKeyDown);
  press(kHostKeyReturn);
  enqueue_input(kEditKey);
  EXPECT_EQ(events(2), (std::vector<int>{kEditKey, 0}));
}

TEST_F(Menu, BarsAndMenusAreRefusedWhereTheyCannotGo) {
  const char* one[] = {"x"};
  EXPECT_EQ(win_register_menu_bar(win_, 0, 30, 100, 10, kBorder, kBack), -1);  // has one
  EXPECT_EQ(win_register_menu_bar(999, 0, 0, 10, 10, kBorder, kBack), -1);
  int other = win_add(300, 0, 100, 50, 256, 0);
  EXPECT_EQ(win_register_menu_bar(other, 0, 0, 101, 10, kBorder, kBack), -1);           // too wide
  EXPECT_EQ(win_register_menu_bar(other, 0, 45, 100, 6, kBorder, kBack), -1);           // too tall
  EXPECT_EQ(win_register_menu_pulldown(other, 0, "A", 1, 1, one, kBorder, kBack), -1);  // no bar
  ASSERT_EQ(win_register_menu_bar(other, 0, 0, 100, 12, kBorder, kBack), 0);
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(win_register_menu_pulldown(other, i * 6, "A", 3000 + i, 1, one, kBorder, kBack), 0);
  }
  EXPECT_EQ(win_register_menu_pulldown(other, 95, "A", 3100, 1, one, kBorder, kBack), -1);
  EXPECT_EQ(win_find(other)->menu_bar->count, 15);

  // Deleting the bar fills its place with the window's colour.
  win_delete_menu_bar(win_);
  EXPECT_EQ(win_find(win_)->menu_bar, nullptr);
  EXPECT_EQ(win_get_buf(win_)[0], win_find(win_)->color);
  EXPECT_EQ(win_get_buf(win_)[5 * 300 + 10], win_find(win_)->color);
}

TEST_F(Menu, FreeStandingPulldown) {
  press(kHostKeyDown);
  press(kHostKeyDown);
  press(kHostKeyReturn);
  EXPECT_EQ(win_pulldown(kEditItems, 3, 200, 100, kBorder), 1);
  drain();
  press(kHostKeyRight);  // no bar: no neighbours
  press(kHostKeyEscape);
  EXPECT_EQ(win_pulldown(kEditItems, 3, 200, 100, kBorder), -1);
  EXPECT_EQ(win_count_windows(), 2);
}
