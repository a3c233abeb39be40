// Window text output with the made-up font (glyphs are 4-pixel boxes with
// 1 pixel of spacing, so text_width("abc") is 15): the line splitter and
// counter over a table worked out by hand, alignment and clipping of one
// line as a row of the window, and wrapped text that stops at its box.
#include <cstring>
#include <string>
#include <vector>

#include "int/scriptwin/scriptwin_fixture.h"
#include "int/wintext.h"
#include "platform/color.h"

namespace {

using scriptwin::ScriptWindowTest;

class WindowText : public ScriptWindowTest {};

struct SplitCase {
  const char* text;
  int width;
  int offset;
  std::vector<std::string> lines;
  int counted;
};

TEST_F(WindowText, SplitterAndCounter) {
  const SplitCase cases[] = {
      // 'b' at index 6 overflows; the line ends before the space at 3.
      {"aaa bbb ccc", 30, 0, {"aaa", "bbb", "ccc"}, 3},
      {"aaa bbb ccc", 40, 0, {"aaa bbb", "ccc"}, 2},
      {"aaa bbb ccc", 100, 0, {"aaa bbb ccc"}, 1},
      // A newline ends a line that would fit, and stays on it.
      {"ab\ncd", 100, 0, {"ab\n", "cd"}, 2},
      // A word wider than the width breaks between characters.
      {"abcdefghij", 20, 0, {"abcd", "efgh", "ij"}, 3},
      // Narrower than one character: one character a line, and it ends.
      {"abc", 2, 0, {"a", "b", "c"}, 3},
      // The offset moves the first line only; the counter moves every line.
      {"aaa bbb", 30, 20, {"aa", "a bbb"}, 4},
      {"", 30, 0, {}, 1},
  };
  for (const SplitCase& c : cases) {
    int count = -1;
    char** lines = windowSplitLines(c.text, c.width, c.offset, &count);
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) got.emplace_back(lines[i]);
    windowFreeLines(lines, count);
    EXPECT_EQ(got, c.lines) << '"' << c.text << "\" in " << c.width;
    EXPECT_EQ(windowCountLines(c.text, c.width, c.offset), c.counted)
        << '"' << c.text << "\" in " << c.width;
  }
  int count = -1;
  EXPECT_EQ(windowSplitLines(nullptr, 10, 0, &count), nullptr);
  EXPECT_EQ(count, 0);
}

struct LineCase {
  const char* what;
  int x;
  int width;
  int alignment;
  const char* row;  // the window's top text row: '#' text, '.' background
};

TEST_F(WindowText, AlignmentAndClippingOfOneLine) {
  constexpr int kW = 40;
  constexpr uint8_t kBack = 7;
  constexpr int kInk = 200;
  const LineCase cases[] = {
      {"left, cut to the width", 2, 10, kAlignLeft, "..####.####............................."},
      {"right, wider than its box: the right end", 0, 10, kAlignRight,
       "####.####..............................."},
      {"right", 0, 20, kAlignRight, ".....####.####.####......................"},
      {"centred", 0, 20, kAlignCentre, "..####.####.####........................"},
      {"centred, wider than its box", 0, 10, kAlignCentre,
       "##.####.##.............................."},
      {"past the right edge of the window", 34, 20, kAlignLeft,
       "..................................####.#"},
      {"past the left edge of the window", -3, 20, kAlignLeft,
       "#.####.####............................."},
  };
  const int id = win_add(0, 0, kW, 20, kBack, 0);
  ASSERT_NE(id, -1);
  for (const LineCase& c : cases) {
    win_fill(id, 0, 0, kW, 20, kBack);
    windowPrintLine(id, "abc", 3, c.width, 20, c.x, 0, kInk | kTextNoFill, c.alignment);
    std::string row;
    for (int x = 0; x < kW; ++x) row += win_get_buf(id)[x] == kInk ? '#' : '.';
    EXPECT_EQ(row, std::string(c.row).substr(0, kW)) << c.what;
  }
  // Rows past the window's bottom are cut: a line at y 15 of a 20-high
  // window draws its first five rows only.
  win_fill(id, 0, 0, kW, 20, kBack);
  EXPECT_EQ(windowPrintLine(id, "abc", 3, 40, 100, 0, 15, kInk, kAlignLeft), 0);
  EXPECT_EQ(win_get_buf(id)[15 * kW + 1], kInk);
  EXPECT_EQ(win_get_buf(id)[19 * kW + 0], kInk);
  // A line that would pass the bottom argument draws nothing.
  win_fill(id, 0, 0, kW, 20, kBack);
  EXPECT_EQ(windowPrintLine(id, "abc", 3, 40, 12, 0, 5, kInk, kAlignLeft), 15);
  for (int i = 0; i < kW * 20; ++i) ASSERT_EQ(win_get_buf(id)[i], kBack);
  // Opaque without the no-fill flag: the spacing column is 0 too.
  windowPrintLine(id, "abc", 3, 40, 20, 0, 0, kInk, kAlignLeft);
  EXPECT_EQ(win_get_buf(id)[4], 0);
  win_delete(id);
}

TEST_F(WindowText, WrappedTextStopsAtItsBoxButCountsEveryLine) {
  ASSERT_EQ(windowCreate("t", 0, 0, 40, 40, 7, 0), 0);
  windowSelect("t");
  const int id = windowGetCurrentHandle();
  EXPECT_EQ(
      windowPrintWrappedSpaced(id, "aaa bbb ccc", 30, 25, 0, 0, 200 | kTextNoFill, kAlignLeft, 0),
      3);
  const uint8_t* buf = windowGetBuffer();
  EXPECT_EQ(buf[0 * 40 + 0], 200);
  EXPECT_EQ(buf[10 * 40 + 0], 200);
  EXPECT_EQ(buf[20 * 40 + 0], 7);
  EXPECT_EQ(windowPrintWrapped(id, nullptr, 30, 25, 0, 0, 200, kAlignLeft), 0);
}

TEST_F(WindowText, ColoursAttributesAndFills) {
  EXPECT_EQ(windowGetTextFlags(), kWindowTextFlags);
  windowSetTextColor(1.0f, 0.5f, 0.0f);
  EXPECT_EQ(windowGetTextColor(), color_table[(31 << 10) | (15 << 5) | 0]);
  EXPECT_EQ(windowGetHighlightColor(), color_table[(31 << 10) | (31 << 5)]);
  // No window is current: the output refuses.
  EXPECT_EQ(windowPrint("x"), 0);
  EXPECT_EQ(windowFill(1, 1, 1), 0);
  EXPECT_EQ(windowGotoXY(1, 1), 0);
  ASSERT_EQ(windowCreate("f", 0, 0, 40, 40, 7, 0), 0);
  windowSelect("f");
  // A fill rectangle reaching past the window is cut to it.
  EXPECT_EQ(windowFillRect(30, 30, 1000000, 1000000, 0, 0, 1.0f), 1);
  const uint8_t blue = color_table[31];
  EXPECT_EQ(windowGetBuffer()[39 * 40 + 39], blue);
  EXPECT_EQ(windowGetBuffer()[29 * 40 + 39], 7);
  EXPECT_EQ(windowFillRect(-1000000, -5, 10, 10, 0, 0, 1.0f), 1);
  EXPECT_EQ(windowGetBuffer()[0], 7);
  // Text at the text cursor, in the text colour.
  windowSetTextColor(1.0f, 1.0f, 1.0f);
  windowSetTextFlags(0);
  windowGotoXY(5, 5);
  EXPECT_EQ(windowPrint("a"), 1);
  EXPECT_EQ(windowGetBuffer()[5 * 40 + 5], color_table[0x7FFF]);
  // An image the size of the window is copied; a smaller one scaled to it.
  auto pixel = [](int x, int y) { return uint8_t(1 + (x + 13 * y) % 250); };
  std::vector<uint8_t> image(20 * 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) image[y * 20 + x] = pixel(x, y);
  windowDisplayBuffer(image.data(), 20, 20, 20);
  EXPECT_EQ(windowGetBuffer()[0], pixel(0, 0));
  EXPECT_EQ(windowGetBuffer()[1], pixel(0, 0));
  EXPECT_EQ(windowGetBuffer()[2], pixel(1, 0));
  EXPECT_EQ(windowGetBuffer()[39 * 40 + 39], pixel(19, 19));
  // A picture file placed partly outside is cut to the window.
  EXPECT_EQ(windowDisplayFileAt("art\\pictures\\button_up.pcx", 30, 30, 40, 15), 1);
  EXPECT_EQ(windowDisplayFileAt("art\\pictures\\none.pcx", 0, 0, 40, 15), 0);
  EXPECT_EQ(windowGetBuffer()[30 * 40 + 30], windowGetBuffer()[30 * 40 + 39]);  // the frame
  EXPECT_NE(windowGetBuffer()[35 * 40 + 35], windowGetBuffer()[30 * 40 + 30]);  // the face
  // A picture shown with its own palette: the display's palette and the
  // colour tables are put back.
  uint8_t before[kPaletteSize];
  memcpy(before, color_get_system_palette(), kPaletteSize);
  const std::vector<uint8_t> table(color_table, color_table + kColorTableSize);
  EXPECT_EQ(windowDisplayWithPalette("art\\pictures\\panel_back.pcx", nullptr), 1);
  EXPECT_EQ(memcmp(before, color_get_system_palette(), kPaletteSize), 0);
  EXPECT_EQ(memcmp(table.data(), color_table, kColorTableSize), 0);
  EXPECT_EQ(windowDisplayWithPalette("art\\pictures\\none.pcx", nullptr), 0);
  // An opaque copy placed partly outside is cut to the window.
  windowDisplayBuf(image.data(), 20, 30, -10, 20, 20);
  EXPECT_EQ(windowGetBuffer()[0 * 40 + 30], pixel(0, 10));
  EXPECT_EQ(windowGetBuffer()[9 * 40 + 39], pixel(9, 19));
}

}  // namespace
