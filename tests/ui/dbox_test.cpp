// The message box and the file dialogs under the headless window system
// over the sample data (its art, fonts and texts), driven pass by pass: a
// background process of the test counts the dialogs' calls of get_input,
// moves the clock on by a pass each call and hands in keys, mouse moves and
// clicks at the passes a case names.
#include "ui/dbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/main.h"
#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/host/host.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "platform/text.h"
#include "platform/win.h"
#include "platform/win_fixture.h"
#include "sample_ui_fixture.h"
#include "support/screen.h"
#include "tools/sample/art.h"
#include "world/art.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBoxX = 100;
constexpr int kBoxY = 60;
constexpr uint32_t kPassMs = 41;
// A dialog still open after this many passes is ended by the quit state.
constexpr int kPassLimit = 3000;

constexpr int kCodeDone = 500;
constexpr int kCodeDownPress = 504;
constexpr int kCodeDownRelease = 503;

using namespace uitest::passes;

// The dialogs' clock: a pass moves it on by kPassMs.
uint32_t g_now = 0;

// Where the pictures to look at go: the folder the test program ran in.
fs::path g_look;

uint32_t fake_clock() { return g_now; }

class DialogTest : public uitest::SampleUiFixture {
 protected:
  void SetUp() override {
    SampleUiFixture::SetUp();
    if (HasFatalFailure()) return;
    g_look = old_cwd_;
    // The colour tables load once a process: show their palette again.
    color_set_system_palette(color_palette);
    g_now = 1000;
    start(kPassLimit, fake_clock);
    g_each_pass = [] { g_now += kPassMs; };
    mouse_show();
  }

  void TearDown() override {
    stop();
    SampleUiFixture::TearDown();
    EXPECT_FALSE(g_overran) << "a dialog did not end by itself";
  }

  // A screen picture at the start of `pass` (what the passes before drew).
  void shot_at(int pass, std::vector<uint8_t>* out) {
    g_steps.push_back({pass, [out] { *out = screen(); }});
  }
  // The size of the window under the dialog's corner at `pass`.
  void size_at(int pass, int* w, int* h) {
    g_steps.push_back({pass, [w, h] {
                         int id = win_at_point(kBoxX + 1, kBoxY + 1);
                         *w = win_width(id);
                         *h = win_height(id);
                       }});
  }
  static int line_height() {
    int old = text_get_font();
    text_set_font(101);
    int h = text_height();
    text_set_font(old);
    return h;
  }

  // Compares the screen now with the reviewed picture tests/ui/golden/NAME.
  static void expect_screen(const std::string& name) {
    testsupport::expect_picture(
        fs::path(VL_SOURCE_DIR) / "tests/ui/golden", name, testsupport::screen_with_palette(),
        testsupport::Picture::kPaletteAndPixels, testsupport::Compare::kAll, g_look);
  }
};

// Where two screens differ inside a rectangle: the ink of a text drawn in
// one and not the other.
struct Ink {
  int top = -1;
  int bottom = -1;
  int left = -1;
  int right = -1;
};
Ink ink_between(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0,
                int x1, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const size_t i = size_t(y) * wintest::kW + size_t(x);
      if (a.size() <= i || b.size() <= i || a[i] == b[i]) continue;
      if (ink.top == -1) ink.top = y;
      ink.bottom = y;
      if (ink.left == -1 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
    }
  return ink;
}

std::string repeat(char c, int n) { return std::string(size_t(n), c); }

}  // namespace

// The frame a box takes and the answer its keys give. The texts are measured
// in the caller's font (the fixture's, five pixels a character).
TEST_F(DialogTest, BoxFramesAndAnswers) {
  const std::string wide = repeat('w', 40);  // 200 pixels
  const std::string fits = repeat('w', 30);  // 150 pixels
  struct Case {
    const char* what;
    const char* title;
    std::vector<const char*> lines;
    int flags;
    const char* second;
    std::vector<int> keys;
    int result;
    bool big;
  };
  const Case cases[] = {
      {"a title alone", "Title", {}, 0, nullptr, {kKeyEnter}, 1, false},
      {"five lines", nullptr, {"a", "b", "c", "d", "e"}, 0, nullptr, {kKeyEsc}, 0, false},
      {"a title and five lines", "T", {"a", "b", "c", "d", "e"}, 0, nullptr, {kKeyEnter}, 1, true},
      {"six lines", nullptr, {"a", "b", "c", "d", "e", "f"}, 0, nullptr, {kKeyEnter}, 1, true},
      {"150 pixels", nullptr, {fits.c_str()}, 0, nullptr, {kKeyEnter}, 1, false},
      {"200 pixels", nullptr, {wide.c_str()}, 0, nullptr, {kKeyEnter}, 1, true},
      {"200 pixels kept small",
       nullptr,
       {wide.c_str()},
       kDialogSmallFrame,
       nullptr,
       {kKeyEnter},
       1,
       false},
      {"six lines kept small",
       nullptr,
       {"a", "b", "c", "d", "e", "f"},
       kDialogSmallFrame,
       nullptr,
       {kKeyEnter},
       1,
       false},
      {"big asked for",
       "T",
       {},
       kDialogBigFrame | kDialogSmallFrame,
       nullptr,
       {kKeyEnter},
       1,
       true},
      {"a second button", "T", {}, kDialogSmallFrame, "Later", {501}, 0, true},
      {"done button", "T", {}, 0, nullptr, {kCodeDone}, 1, false},
      {"yes/no: y", "T", {}, kDialogYesNo, nullptr, {'y'}, 1, true},
      {"yes/no: Y", "T", {}, kDialogYesNo, nullptr, {'Y'}, 1, true},
      {"yes/no: n", "T", {}, kDialogYesNo, nullptr, {'n'}, 0, true},
      {"yes/no: N", "T", {}, kDialogYesNo, nullptr, {'N'}, 0, true},
      {"yes/no: Enter", "T", {}, kDialogYesNo, nullptr, {kKeyEnter}, 1, true},
      {"yes/no: Esc", "T", {}, kDialogYesNo, nullptr, {kKeyEsc}, 0, true},
      {"yes/no keeps its buttons",
       "T",
       {},
       kDialogYesNo | kDialogNoButtons,
       nullptr,
       {501},
       0,
       true},
      {"letters in an ordinary box", "T", {}, 0, nullptr, {'n', 'N', 'y', kKeyEsc}, 0, false},
      {"letters with two buttons", "T", {}, 0, "Later", {'y', 'Y', kKeyEnter}, 1, true},
      {"no buttons: Enter", "T", {}, kDialogNoButtons, nullptr, {kKeyEnter}, 1, false},
      {"no buttons: Esc", "T", {}, kDialogNoButtons, nullptr, {kKeyEsc}, 0, false},
      {"no buttons: the second alone", "T", {}, kDialogNoButtons, "Later", {501}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again();
    for (size_t i = 0; i < c.keys.size(); ++i) code_at(3 + int(i), c.keys[i]);
    int w = 0;
    int h = 0;
    size_at(2, &w, &h);
    std::vector<const char*> lines = c.lines;
    EXPECT_EQ(dialog_out(c.title, lines.empty() ? nullptr : lines.data(), int(lines.size()), kBoxX,
                         kBoxY, 250, c.second, 250, c.flags),
              c.result);
    EXPECT_EQ(w, c.big ? 300 : 240);
    EXPECT_EQ(h, c.big ? 130 : 112);
    EXPECT_EQ(text_get_font(), 0) << "the caller's font did not come back";
  }
  // A quit state ends the box as done.
  again();
  g_steps.push_back({3, [] { game_quit_state = 1; }});
  EXPECT_EQ(dialog_out("T", nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250, kDialogYesNo), 1);
  game_quit_state = 0;
}

// Text placement: the text centred in the lines the frame holds (a title
// alone sits as one line in the middle), or from the frame's text top with
// 0x08; centred across the window, or from the margin with 0x04.
TEST_F(DialogTest, BoxTextIsCentredUnlessAsked) {
  const int h = line_height();
  auto ink = [&](int flags) {
    std::vector<uint8_t> with;
    std::vector<uint8_t> without;
    for (auto [title, px] : {std::pair{"Title", &with}, std::pair{"", &without}}) {
      again();
      shot_at(3, px);
      code_at(3, kKeyEnter);
      EXPECT_EQ(
          dialog_out(title, nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250, flags | kDialogNoButtons),
          1);
    }
    return ink_between(with, without, kBoxX, kBoxY, kBoxX + 240, kBoxY + 112);
  };
  const Ink centred = ink(0);
  const Ink plain = ink(kDialogNoCentring | kDialogLeftAligned);
  ASSERT_NE(centred.top, -1);
  ASSERT_NE(plain.top, -1);
  // Five lines held, one shown: two lines down.
  EXPECT_EQ(centred.top - plain.top, h * 5 / 2 - h / 2);
  EXPECT_GE(plain.left, kBoxX + 29);
  EXPECT_LT(plain.left, kBoxX + 29 + 4);
  // Centred: as much room on the left as on the right, give or take a pixel
  // of the glyphs' own margins.
  EXPECT_NEAR(centred.left - kBoxX, kBoxX + 240 - 1 - centred.right, 3);
}

// A long body line is wrapped to the window less 26 pixels, each piece on a
// row of its own; the picture shows the big frame's yes/no pair.
TEST_F(DialogTest, LongLinesAreWrapped) {
  const char* lines[] = {
      "A line long enough to need a second row in the box, and a third one "
      "after it as well.",
      "Short."};
  const char* blank[] = {"", ""};
  const int yellow = color_table[(31 << 10) | (31 << 5) | 11];
  const int green = color_table[31 << 5];
  std::vector<uint8_t> with;
  std::vector<uint8_t> without;
  for (auto [body, px] : {std::pair{lines, &with}, std::pair{blank, &without}}) {
    again();
    code_at(3, 'n');
    shot_at(3, px);
    EXPECT_EQ(dialog_out("Wrapped", body, 2, kBoxX, kBoxY, yellow, nullptr, green, kDialogYesNo),
              0);
  }
  const Ink ink = ink_between(with, without, kBoxX, kBoxY, kBoxX + 300, kBoxY + 130);
  const int h = line_height();
  // Three rows of body text: the long line's two pieces and the short one,
  // inside the window less its slack.
  EXPECT_GT(ink.bottom - ink.top, 2 * h);
  EXPECT_LE(ink.bottom - ink.top, 3 * h);
  EXPECT_GE(ink.left, kBoxX + 13);
  EXPECT_LE(ink.right, kBoxX + 300 - 13);
  again();
  code_at(3, kKeyEsc);
  g_steps.push_back({2, [] { expect_screen("box_wrapped"); }});
  EXPECT_EQ(dialog_out("Wrapped", lines, 2, kBoxX, kBoxY, yellow, nullptr, green, kDialogYesNo), 0);
}

// Art of any size: a tiny up image is padded to the down image's size (the
// rest of the button shows the plate, never what lies past the art), and a
// frame too small for its texts and buttons still answers its keys.
TEST_F(DialogTest, BoxArtOfAnySize) {
  patch_art("lsbutup.frm", 15, 16, 0);
  std::vector<uint8_t> clear;
  shot_at(3, &clear);
  code_at(3, kKeyEnter);
  EXPECT_EQ(dialog_out("T", nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250, 0), 1);

  again();
  patch_art("lsbutup.frm", 3, 3, 252);
  std::vector<uint8_t> tiny;
  shot_at(3, &tiny);
  code_at(3, kKeyEnter);
  EXPECT_EQ(dialog_out("T", nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250, 0), 1);
  ASSERT_EQ(tiny.size(), clear.size());
  // The button: the plate centred in the small frame, at (plate + 13, 81 + 4).
  const int bx = kBoxX + (240 - 100) / 2 + 13;
  const int by = kBoxY + 81 + 4;
  for (int y = by; y < by + 16; ++y)
    for (int x = bx; x < bx + 15; ++x) {
      const size_t i = size_t(y) * wintest::kW + x;
      if (x < bx + 3 && y < by + 3) {
        EXPECT_EQ(tiny[i], 252) << x << ", " << y;
      } else {
        EXPECT_EQ(tiny[i], clear[i]) << x << ", " << y;
      }
    }

  again();
  patch_art("dnsmall.frm", 40, 20, 253);
  code_at(3, kKeyEsc);
  int w = 0;
  int h = 0;
  size_at(2, &w, &h);
  EXPECT_EQ(dialog_out("A title wider than the frame", nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250,
                       kDialogSmallFrame),
            0);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
}

// What cannot be had fails the box (-1) and leaves nothing behind.
TEST_F(DialogTest, MissingArtFailsTheBox) {
  ASSERT_TRUE(sample::write_file(dir_.path() / "patch" / "art" / "intrface" / "dnplate.frm",
                                 std::string("not an image")));
  art_flush();
  const int before = win_at_point(kBoxX + 1, kBoxY + 1);
  EXPECT_EQ(dialog_out("T", nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250, 0), -1);
  EXPECT_EQ(win_at_point(kBoxX + 1, kBoxY + 1), before);
  EXPECT_EQ(text_get_font(), 0);
  // Without buttons the plate is not needed.
  code_at(3, kKeyEnter);
  EXPECT_EQ(dialog_out("T", nullptr, 0, kBoxX, kBoxY, 250, nullptr, 250, kDialogNoButtons), 1);
}

// The file list ---------------------------------------------------------------

class FileDialogTest : public DialogTest {
 protected:
  std::vector<std::string> storage_;
  std::vector<const char*> names_;

  void names(int n) {
    storage_.clear();
    names_.clear();
    for (int i = 0; i < n; ++i) storage_.push_back("name" + std::to_string(100 + i) + ".gcd");
    for (const std::string& s : storage_) names_.push_back(s.c_str());
  }
  // The screen y of the middle of list row `row`.
  static int row_y(int row) { return kBoxY + 49 + row * line_height() + line_height() / 2; }
};

// Keys over 13 names (a scrolling list) and over 5; End selects the last
// name; Done gives the selected name.
TEST_F(FileDialogTest, KeysMoveTheSelection) {
  struct Case {
    const char* what;
    int names;
    std::vector<int> keys;
    const char* chosen;
  };
  const Case cases[] = {
      {"nothing moved", 13, {}, "name100.gcd"},
      {"End on 13", 13, {kKeyEnd}, "name112.gcd"},
      {"End then Home", 13, {kKeyEnd, kKeyHome}, "name100.gcd"},
      {"Down scrolls first", 13, {kKeyDown, kKeyDown}, "name102.gcd"},
      {"Up at the top moves the row",
       13,
       {kKeyDown, kKeyDown, kKeyUp, kKeyUp, kKeyUp},
       "name100.gcd"},
      {"Up scrolls back first", 13, {kKeyEnd, kKeyUp}, "name111.gcd"},
      {"End then Down stays", 13, {kKeyEnd, kKeyDown}, "name112.gcd"},
      {"a short list", 5, {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown}, "name104.gcd"},
      {"End on a short list", 5, {kKeyEnd}, "name104.gcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again();
    names(c.names);
    for (size_t i = 0; i < c.keys.size(); ++i) code_at(3 + int(i), c.keys[i]);
    code_at(3 + int(c.keys.size()), kCodeDone);
    char chosen[kDialogNameSize] = "";
    EXPECT_EQ(dialog_file_list("Pick", names_.data(), chosen, c.names, kBoxX, kBoxY), 0);
    EXPECT_STREQ(chosen, c.chosen);
    EXPECT_EQ(text_get_font(), 0);
  }
  // Done on an empty list chooses nothing; Esc cancels.
  again();
  code_at(3, kKeyEnd);
  code_at(4, kCodeDone);
  char chosen[kDialogNameSize] = "as it was";
  EXPECT_EQ(dialog_file_list(nullptr, nullptr, chosen, 0, kBoxX, kBoxY), 1);
  EXPECT_STREQ(chosen, "as it was");
  again();
  names(3);
  code_at(3, kKeyEsc);
  EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 3, kBoxX, kBoxY), 1);
  EXPECT_STREQ(chosen, "as it was");
}

// The list after End on 13 names: the last one shown, in yellow.
TEST_F(FileDialogTest, TheLastOfThirteenShowsSelected) {
  names(13);
  code_at(3, kKeyEnd);
  g_steps.push_back({5, [] { expect_screen("file_list_end"); }});
  code_at(6, kKeyEsc);
  char chosen[kDialogNameSize] = "";
  EXPECT_EQ(dialog_file_list("Pick a file", names_.data(), chosen, 13, kBoxX, kBoxY), 1);
}

// Two clicks on one row choose it when they fall into one period of 32
// passes; a click on another row, or across the period's end, selects only.
// The pointer's row: the list's rows one line apart from y 49; below the
// last name it is the last name.
TEST_F(FileDialogTest, DoubleClicksWithinOnePeriod) {
  struct Case {
    const char* what;
    int first_pass;
    int first_row;
    int second_pass;
    int second_row;
    int result;
    const char* chosen;
  };
  const Case cases[] = {
      {"one period", 36, 2, 52, 2, 0, "name102.gcd"},
      {"across a period's end", 20, 2, 36, 2, 1, ""},
      {"another row", 36, 2, 52, 3, 1, ""},
      {"below the last name", 36, 9, 52, 11, 0, "name104.gcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again();
    names(5);
    click_at(c.first_pass, kBoxX + 100, row_y(c.first_row));
    click_at(c.second_pass, kBoxX + 100, row_y(c.second_row));
    code_at(c.second_pass + 10, kKeyEsc);
    char chosen[kDialogNameSize] = "";
    EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 5, kBoxX, kBoxY), c.result);
    EXPECT_STREQ(chosen, c.chosen);
  }
  // A single click, then Done: the clicked name.
  again();
  names(5);
  click_at(3, kBoxX + 100, row_y(3));
  code_at(14, kCodeDone);
  char chosen[kDialogNameSize] = "";
  EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 5, kBoxX, kBoxY), 0);
  EXPECT_STREQ(chosen, "name103.gcd");
}

// A held arrow: one step at once, nothing more for the passes up to the
// fourteenth, then a step every pass (waiting 200 ms falling to 41 ms).
// Released after R passes, the lower arrow has stepped 1 + max(0, R - 14)
// times down the 40 names.
TEST_F(FileDialogTest, HeldArrowRepeats) {
  struct Case {
    int held;
    const char* chosen;
  };
  const Case cases[] = {{1, "name101.gcd"},
                        {14, "name101.gcd"},
                        {15, "name102.gcd"},
                        {20, "name107.gcd"},
                        {40, "name127.gcd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    again();
    names(40);
    code_at(3, kCodeDownPress);
    code_at(3 + c.held, kCodeDownRelease);
    code_at(3 + c.held + 1, kCodeDone);
    char chosen[kDialogNameSize] = "";
    EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 40, kBoxX, kBoxY), 0);
    EXPECT_STREQ(chosen, c.chosen);
  }
  // The repeat's waits: 13 passes of 41 ms, then 1000 / 5, 1000 / 6 ...
  // measured on the host's clock, which the waits move on.
  again();
  names(40);
  code_at(3, kCodeDownPress);
  code_at(3 + 20, kCodeDownRelease);
  code_at(3 + 21, kCodeDone);
  uint32_t before = 0;
  uint32_t after = 0;
  g_steps.push_back({3, [&before] {
                       host_set_tick_func(nullptr);
                       before = host_ticks();
                       host_set_tick_func(fake_clock);
                     }});
  g_steps.push_back({3 + 20, [&after] {
                       host_set_tick_func(nullptr);
                       after = host_ticks();
                       host_set_tick_func(fake_clock);
                     }});
  char chosen[kDialogNameSize] = "";
  EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 40, kBoxX, kBoxY), 0);
  // Passes 1-14 wait 41 ms each, 15-19 wait 1000/5 .. 1000/9; the pass that
  // sees the release waits no more. Each pass through the pump adds 1 ms.
  const uint32_t waits = 14 * 41 + 200 + 166 + 142 + 125 + 111;
  EXPECT_GE(after - before, waits);
  EXPECT_LE(after - before, waits + 40);
  // A click on the arrow button steps once.
  again();
  names(40);
  click_at(3, kBoxX + 36 + 9, kBoxY + 44 + 24 + 12);
  code_at(14, kCodeDone);
  EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 40, kBoxX, kBoxY), 0);
  EXPECT_STREQ(chosen, "name101.gcd");
}

// Names longer than the caller's buffer come back cut to 16 characters and
// terminated; nothing past the buffer is written.
TEST_F(FileDialogTest, LongNamesAreBounded) {
  const char* long_names[] = {"abcdefghijklmnopqrstuvwxyz.gcd"};
  for (int by : {0, 1}) {
    SCOPED_TRACE(by == 0 ? "done" : "double click");
    again();
    if (by == 0) {
      code_at(3, kCodeDone);
    } else {
      click_at(3, kBoxX + 100, row_y(0));
      click_at(12, kBoxX + 100, row_y(0));
    }
    char chosen[kDialogNameSize + 4];
    std::memset(chosen, '#', sizeof(chosen));
    EXPECT_EQ(dialog_file_list(nullptr, long_names, chosen, 1, kBoxX, kBoxY), 0);
    EXPECT_STREQ(chosen, "abcdefghijklmnop");
    EXPECT_EQ(chosen[kDialogNameSize], '#');
  }
}

// The save dialog --------------------------------------------------------------

// Typing into the name line: names characters only, at most 8; a longer
// name passed in is cut at its "." or after 12 characters and can be
// shortened but not lengthened; an empty line saves nothing.
TEST_F(FileDialogTest, TheNameLine) {
  struct Case {
    const char* what;
    const char* start;
    std::vector<int> keys;
    int result;
    const char* name;
  };
  const Case cases[] = {
      {"typed", "", {'a', 'B', '1', '_'}, 0, "aB1_"},
      {"signs no name holds", "", {'a', ' ', '.', '*', '/', 'b'}, 0, "ab"},
      {"a ninth character", "", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, 0, "12345678"},
      {"cut at the dot", "hero.gcd", {}, 0, "hero"},
      {"cut after 12", "abcdefghijklmnop", {'x'}, 0, "abcdefghijkl"},
      {"shortened", "abcdefghijklmnop", {kKeyBackspace, kKeyDelete}, 0, "abcdefghij"},
      {"erased", "ab", {kKeyBackspace, kKeyBackspace, kKeyBackspace}, 1, ""},
      {"empty", "", {}, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    again();
    names(3);
    for (size_t i = 0; i < c.keys.size(); ++i) code_at(3 + int(i), c.keys[i]);
    code_at(3 + int(c.keys.size()), kKeyEnter);
    char name[kDialogNameSize + 8] = "";
    std::strncpy(name, c.start, sizeof(name) - 1);
    EXPECT_EQ(dialog_file_save("Save as", names_.data(), name, 3, kBoxX, kBoxY), c.result);
    if (c.result == 0) {
      EXPECT_STREQ(name, c.name);
    }
  }
  // Esc cancels whatever was typed.
  again();
  code_at(3, 'z');
  code_at(4, kKeyEsc);
  char name[kDialogNameSize] = "old";
  EXPECT_EQ(dialog_file_save(nullptr, nullptr, name, 0, kBoxX, kBoxY), 1);
  EXPECT_STREQ(name, "old");
}

// A click on a row puts its name, cut, into the name line; a second click
// on it saves under that name.
TEST_F(FileDialogTest, SaveClicksTakeNames) {
  names(3);
  click_at(3, kBoxX + 100, row_y(1));
  code_at(10, kKeyEnter);
  char name[kDialogNameSize] = "typed";
  EXPECT_EQ(dialog_file_save(nullptr, names_.data(), name, 3, kBoxX, kBoxY), 0);
  EXPECT_STREQ(name, "name101");
  again();
  const char* long_names[] = {"abcdefghijklmnopqrstuvwxyz"};
  click_at(3, kBoxX + 100, row_y(0));
  click_at(12, kBoxX + 100, row_y(0));
  char other[kDialogNameSize] = "";
  EXPECT_EQ(dialog_file_save(nullptr, long_names, other, 1, kBoxX, kBoxY), 0);
  EXPECT_STREQ(other, "abcdefghijkl");
}

// The save dialog with a typed name, the second row selected.
TEST_F(FileDialogTest, TheSaveDialogAsShown) {
  names(4);
  code_at(3, kKeyDown);
  code_at(4, 'n');
  code_at(5, 'e');
  code_at(6, 'w');
  g_steps.push_back({8, [] { expect_screen("file_save_typed"); }});
  code_at(9, kKeyEsc);
  char name[kDialogNameSize] = "";
  EXPECT_EQ(dialog_file_save("Save a character", names_.data(), name, 4, kBoxX, kBoxY), 1);
}

// A list font whose lines are 0 pixels high: the list's rows count as one
// pixel high (no division by zero), so a click below the names takes the last.
TEST_F(FileDialogTest, AFontOfNoHeight) {
  std::vector<uint8_t> font = {'A', 'A', 'F', 'F', 0, 0, 0, 0, 0, 3, 0, 0};
  for (int c = 0; c < 256; ++c) font.insert(font.end(), {0, 3, 0, 0, 0, 0, 0, 0});
  font.push_back(0);
  ASSERT_TRUE(sample::write_file(dir_.path() / "patch" / "font1.aaf", font));
  fontmgr_exit();
  ASSERT_EQ(fontmgr_init(), 0);
  text_set_font(0);
  names(5);
  click_at(3, kBoxX + 100, kBoxY + 49 + 30);
  click_at(12, kBoxX + 100, kBoxY + 49 + 30);
  char chosen[kDialogNameSize] = "";
  EXPECT_EQ(dialog_file_list(nullptr, names_.data(), chosen, 5, kBoxX, kBoxY), 0);
  EXPECT_STREQ(chosen, "name104.gcd");
}
