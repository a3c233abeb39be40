#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/text.h"
#include "support/support.h"
#include "tools/sample/sample.h"

using testsupport::TempDir;

namespace {

// One glyph of a test font: its size and its rows of blend levels.
struct TestGlyph {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> levels;
};

struct TestFont {
  int max_height = 12;
  int letter_spacing = 1;
  int space_width = 4;
  int line_spacing = 2;
  std::map<int, TestGlyph> glyphs;

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out = {'A', 'A', 'F', 'F'};
    sample::put_be16(out, max_height);
    sample::put_be16(out, letter_spacing);
    sample::put_be16(out, space_width);
    sample::put_be16(out, line_spacing);
    std::vector<uint8_t> pixels;
    for (int c = 0; c < 256; ++c) {
      auto it = glyphs.find(c);
      if (it == glyphs.end()) {
        sample::put_be16(out, 0);
        sample::put_be16(out, 0);
        sample::put_be32(out, 0);
        continue;
      }
      sample::put_be16(out, it->second.width);
      sample::put_be16(out, it->second.height);
      sample::put_be32(out, static_cast<uint32_t>(pixels.size()));
      pixels.insert(pixels.end(), it->second.levels.begin(), it->second.levels.end());
    }
    if (pixels.empty()) pixels.push_back(0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

TestGlyph solid(int width, int height, uint8_t level) {
  return {width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), level)};
}

// 'a' 6 x 5 and 'b' 7 x 12, all at full strength.
TestFont simple_font() {
  TestFont font;
  font.glyphs['a'] = solid(6, 5, 7);
  font.glyphs['b'] = solid(7, 12, 7);
  return font;
}

// A palette of 256 different 15-bit colours, so that every entry is the
// nearest one to its own colour and blends have distinct answers.
void build_test_palette() {
  uint8_t palette[768];
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<uint8_t>((i & 7) * 4 << 3);
    palette[i * 3 + 1] = static_cast<uint8_t>(((i >> 3) & 7) * 4 << 3);
    palette[i * 3 + 2] = static_cast<uint8_t>((i >> 6) * 8 << 3);
  }
  ASSERT_EQ(color_build_table(palette, nullptr), 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(color_table[color_to_rgb555(i)], i);
}

// The expected result of mixing k/7 of colour c into pixel q.
int expected_blend(int k, int c, int q) {
  if (k == 0) return q;
  int cc = color_to_rgb555(c);
  int qq = color_to_rgb555(q);
  int out = 0;
  for (int shift : {10, 5, 0}) {
    int a = (cc >> shift) & 31;
    int b = (qq >> shift) & 31;
    out |= ((k * a + (7 - k) * b) / 7) << shift;
  }
  return color_table[out];
}

class Aaf : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(getcwd(old_cwd_, sizeof(old_cwd_)), old_cwd_);
    ASSERT_EQ(chdir(dir_.str().c_str()), 0);
    build_test_palette();
  }
  void TearDown() override {
    fontmgr_exit();
    color_exit();  // the blend tables made while drawing
    ASSERT_EQ(chdir(old_cwd_), 0);
  }
  void write_font(int n, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(sample::write_file(dir_.path() / ("font" + std::to_string(n) + ".aaf"), bytes));
  }
  TempDir dir_;
  char old_cwd_[4096];
};

}  // namespace

TEST_F(Aaf, NothingLoadedMeasuresZeroAndDrawsNothing) {
  EXPECT_EQ(fontmgr_init(), -1);
  EXPECT_EQ(aaf_height(), 0);
  EXPECT_EQ(aaf_width("abc"), 0);
  EXPECT_EQ(aaf_char_width('a'), 0);
  EXPECT_EQ(aaf_max(), 0);
  EXPECT_EQ(aaf_mono_width("abc"), 0);
  EXPECT_EQ(aaf_size("abc"), 0);
  EXPECT_EQ(aaf_current(), -1);
  std::vector<uint8_t> buf(64 * 16, 5);
  aaf_text_to_buf(buf.data(), "ab", 64, 64, 100);
  EXPECT_EQ(buf, std::vector<uint8_t>(64 * 16, 5));
}

TEST_F(Aaf, MeasuresFollowTheHeaderAndGlyphs) {
  write_font(0, simple_font().bytes());
  ASSERT_EQ(fontmgr_init(), 0);
  EXPECT_EQ(aaf_current(), 100);
  EXPECT_EQ(aaf_width("a b"), 20);  // (6 + 1) + (4 + 1) + (7 + 1)
  EXPECT_EQ(aaf_height(), 14);
  EXPECT_EQ(aaf_char_width(' '), 4);
  EXPECT_EQ(aaf_char_width('b'), 7);
  EXPECT_EQ(aaf_char_width('z'), 0);
  EXPECT_EQ(aaf_spacing(), 1);
  EXPECT_EQ(aaf_max(), 8);
  EXPECT_EQ(aaf_mono_width("abc"), 24);
  EXPECT_EQ(aaf_size("a b"), 20 * 14);
  EXPECT_EQ(aaf_line_spacing(), 2);
  EXPECT_EQ(aaf_space_width(), 4);

  // Glyphs as wide as the file allows (with no rows, so no pixels): the
  // measures of a long text stop at the largest int instead of wrapping.
  TestFont wide = simple_font();
  wide.glyphs['w'] = {32767, 0, {}};
  write_font(0, wide.bytes());
  ASSERT_EQ(fontmgr_init(), 0);
  const std::string long_text(70000, 'w');
  EXPECT_EQ(aaf_width(long_text.c_str()), INT_MAX);
  EXPECT_EQ(aaf_mono_width(long_text.c_str()), INT_MAX);
  EXPECT_EQ(aaf_size(long_text.c_str()), INT_MAX);
  EXPECT_EQ(aaf_width("ww"), 2 * 32768);
}

TEST_F(Aaf, GlyphsStandOnTheBaselineAndBlendIntoTheBuffer) {
  TestFont font;
  // 'a': 3 x 5 with one row of each level 0, 3, 7 and two rows of 12.
  TestGlyph a;
  a.width = 3;
  a.height = 5;
  for (uint8_t level : {0, 3, 7, 12, 12}) a.levels.insert(a.levels.end(), 3, level);
  font.glyphs['a'] = a;
  write_font(0, font.bytes());
  ASSERT_EQ(fontmgr_init(), 0);

  const int pitch = 10;
  const int q = 40;   // the background: a mid grey
  const int c = 200;  // the text colour
  std::vector<uint8_t> buf(pitch * 14, q);
  aaf_text_to_buf(buf.data(), "a", pitch, pitch, c);

  std::vector<uint8_t> expected(pitch * 14, q);
  // The glyph is 5 high in a line of 12: rows 7 to 11.
  const int levels[] = {0, 3, 7, 12, 12};
  for (int row = 0; row < 5; ++row) {
    for (int x = 0; x < 3; ++x) {
      int k = levels[row];
      int value;
      if (k <= 7) {
        value = expected_blend(k, c, q);
      } else {
        // Levels 8-15: the colour at intensity (j x 65536 / 7 + 65535) >> 9.
        int j = k - 8;
        value = intensity_table[(c << 8) | ((j * 65536 / 7 + 65535) >> 9)];
      }
      expected[(7 + row) * pitch + x] = static_cast<uint8_t>(value);
    }
  }
  EXPECT_EQ(buf, expected);
  // Full strength is the text colour itself.
  EXPECT_EQ(buf[9 * pitch], c);
}

TEST_F(Aaf, WidthLimitUnderlineMonospaceAndShadow) {
  write_font(0, simple_font().bytes());
  ASSERT_EQ(fontmgr_init(), 0);
  const int pitch = 32;
  const int c = 77;

  // "ab" needs 7 + 8 = 15 pixels: a width of 14 draws only 'a'.
  std::vector<uint8_t> buf(pitch * 14, 0);
  aaf_text_to_buf(buf.data(), "ab", 14, pitch, c | kTextUnderline);
  for (int y = 0; y < 14; ++y) {
    for (int x = 0; x < pitch; ++x) {
      bool glyph = x < 6 && y >= 7 && y < 12;
      bool underline = y == 11 && x < 7;  // to where drawing ended: after 'a' and its gap
      EXPECT_EQ(buf[y * pitch + x], glyph || underline ? c : 0) << x << "," << y;
    }
  }

  // Monospaced: each cell is 1 + 7 wide; 'b' (7) sits at 0 + (8 - 1 - 7) / 2,
  // 'a' (6) in the second cell at 8 + (8 - 1 - 6) / 2 = 8.
  std::fill(buf.begin(), buf.end(), 0);
  aaf_text_to_buf(buf.data(), "ba", pitch, pitch, c | kTextMonospace);
  for (int x = 0; x < pitch; ++x) {
    EXPECT_EQ(buf[0 * pitch + x], x < 7 ? c : 0) << x;  // 'b' is full height
    EXPECT_EQ(buf[8 * pitch + x], x < 7 || (x >= 8 && x < 14) ? c : 0) << x;
  }

  // Shadow: black one right and one down, under the text.
  const int black = color_index_of(0);
  std::vector<uint8_t> tall(pitch * 15, 1);
  aaf_text_to_buf(tall.data(), "a", pitch, pitch, 200 | kTextShadow);
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < pitch; ++x) {
      bool text = x < 6 && y >= 7 && y < 12;
      bool shadow = x >= 1 && x < 7 && y >= 8 && y < 13;
      int want = text ? color_table[color_to_rgb555(200)] : shadow ? black : 1;
      EXPECT_EQ(tall[y * pitch + x], want) << x << "," << y;
    }
  }
}

TEST_F(Aaf, SelectingNeedsALoadedSlot) {
  for (int n : {0, 1, 2}) write_font(n, simple_font().bytes());
  TestFont five = simple_font();
  five.max_height = 20;
  write_font(5, five.bytes());
  ASSERT_EQ(fontmgr_init(), 0);
  EXPECT_EQ(aaf_current(), 100);
  aaf_select(101);
  EXPECT_EQ(aaf_current(), 101);
  aaf_select(103);  // empty slot: the current font stays
  EXPECT_EQ(aaf_current(), 101);
  aaf_select(99);
  EXPECT_EQ(aaf_current(), 101);
  // Four fonts are loaded, but slot 5 lies past that count; it is loaded all
  // the same and can be chosen.
  aaf_select(105);
  EXPECT_EQ(aaf_current(), 105);
  EXPECT_EQ(aaf_height(), 22);
}

TEST_F(Aaf, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>& bytes);
  };
  // Glyph record of character c starts at 12 + 8c.
  const Case cases[] = {
      {"magic FFAA", [](std::vector<uint8_t>& b) { memcpy(b.data(), "FFAA", 4); }},
      {"header only", [](std::vector<uint8_t>& b) { b.resize(2060); }},
      {"cut in the glyph table", [](std::vector<uint8_t>& b) { b.resize(700); }},
      {"pixels cut short", [](std::vector<uint8_t>& b) { b.pop_back(); }},
      {"offset past the pixels",
       [](std::vector<uint8_t>& b) {
         size_t at = 12 + 8 * 'b' + 4;
         b[at] = 0x00;
         b[at + 1] = 0x01;
         b[at + 2] = 0x00;
         b[at + 3] = 0x00;
       }},
      {"huge offset",
       [](std::vector<uint8_t>& b) {
         size_t at = 12 + 8 * 'a' + 4;
         b[at] = b[at + 1] = b[at + 2] = b[at + 3] = 0xFF;
       }},
      {"glyph taller than the line",
       [](std::vector<uint8_t>& b) {
         b[12 + 8 * 'a' + 2] = 0;
         b[12 + 8 * 'a' + 3] = 13;
       }},
      {"negative line height",
       [](std::vector<uint8_t>& b) {
         b[4] = 0xFF;
         b[5] = 0xF0;
       }},
      {"level outside the blend table", [](std::vector<uint8_t>& b) { b[2060] = 16; }},
      {"space wider than its pixels",
       [](std::vector<uint8_t>& b) {
         // Code 32 is drawn space-width columns wide over its own height.
         b[12 + 8 * 32 + 3] = 12;
         b[12 + 8 * 32 + 4] = 0x00;
         b[12 + 8 * 32 + 5] = 0x00;
         b[12 + 8 * 32 + 6] = 0x00;
         b[12 + 8 * 32 + 7] = 0xA0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = simple_font().bytes();
    c.damage(bytes);
    write_font(0, bytes);
    EXPECT_EQ(aaf_load(0), -1);
    EXPECT_EQ(fontmgr_init(), -1);
    fontmgr_exit();
  }
  // The undamaged file loads; loading it again replaces it.
  write_font(0, simple_font().bytes());
  EXPECT_EQ(fontmgr_init(), 0);
  EXPECT_EQ(aaf_load(0), 0);
  EXPECT_EQ(aaf_char_width('b'), 7);
  // A second start-up that finds nothing leaves no font to draw with.
  std::filesystem::remove(dir_.path() / "font0.aaf");
  EXPECT_EQ(fontmgr_init(), -1);
  EXPECT_EQ(aaf_current(), -1);
  std::vector<uint8_t> buf(32 * 14, 3);
  aaf_text_to_buf(buf.data(), "ab", 32, 32, 9);
  EXPECT_EQ(buf, std::vector<uint8_t>(32 * 14, 3));
}

TEST_F(Aaf, RegisteredThroughTheFontRegistry) {
  ASSERT_TRUE(sample::write_one(dir_.path(), "aaf_fonts"));
  ASSERT_EQ(fontmgr_init(), 0);
  ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);
  text_set_font(102);
  EXPECT_EQ(text_get_font(), 102);
  EXPECT_EQ(aaf_current(), 102);
  EXPECT_EQ(text_height(), aaf_height());
  EXPECT_EQ(text_width("Hello"), aaf_width("Hello"));
  EXPECT_GT(text_width("Hello"), 0);
  std::vector<uint8_t> buf(200 * 20, 0);
  text_to_buf(buf.data(), "Hello", 200, 200, 100);
  EXPECT_NE(std::count(buf.begin(), buf.end(), 0), static_cast<long>(buf.size()));
  for (int n = 0; n < 5; ++n) {
    aaf_select(100 + n);
    EXPECT_EQ(aaf_current(), 100 + n);
  }
  EXPECT_EQ(text_remove_manager(100), -1);  // the current font is one of its own
}
