// The pixel routines against pictures worked out here: nearest-pixel
// scaling, the blended run-length blit through a palette built for the
// expected mixes, the 3 x 3 fill, and the word wrapper over a table with a
// font of known widths.
#include "int/windowpix.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/text.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Scaling ----------------------------------------------------------------------

struct ScaleCase {
  const char* what;
  int sw, sh;
  Bytes src;
  int dw, dh;
  Bytes expected;
};

TEST(WindowScale, PicturesWorkedByHand) {
  const Bytes two = {1, 2,  //
                     3, 4};
  const Bytes four = {1,  2,  3,  4,   //
                      5,  6,  7,  8,   //
                      9,  10, 11, 12,  //
                      13, 14, 15, 16};
  const ScaleCase cases[] = {
      {"2 x 2 doubled", 2, 2, two, 4, 4, {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}},
      {"4 x 4 halved takes even rows and columns", 4, 4, four, 2, 2, {1, 3, 9, 11}},
      // Steps floor(3 * 65536 / 7) = 28086 and floor(2 * 65536 / 5) = 26214:
      // columns 0 0 0 1 1 2 2, rows 0 0 0 1 1.
      {"3 x 2 to 7 x 5", 3, 2, {1, 2, 3, 4, 5, 6}, 7, 5, {1, 1, 1, 2, 2, 3, 3,  //
                                                          1, 1, 1, 2, 2, 3, 3,  //
                                                          1, 1, 1, 2, 2, 3, 3,  //
                                                          4, 4, 4, 5, 5, 6, 6,  //
                                                          4, 4, 4, 5, 5, 6, 6}},
      // Step floor(5 * 65536 / 3) = 109226: columns 0 1 3.
      {"5 x 1 to 3 x 2", 5, 1, {1, 2, 3, 4, 5}, 3, 2, {1, 2, 4, 1, 2, 4}},
      {"same size", 2, 2, two, 2, 2, two},
      {"to one pixel", 4, 4, four, 1, 1, {1}},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    // With pitches wider than the pictures: the bytes beyond stay.
    const int sp = c.sw + 3, dp = c.dw + 2;
    Bytes src(size_t(sp) * c.sh, 0xEE);
    for (int y = 0; y < c.sh; y++)
      std::memcpy(&src[size_t(y) * sp], &c.src[size_t(y) * c.sw], size_t(c.sw));
    Bytes dst(size_t(dp) * c.dh + 5, 0xAA);
    windowScaleBlit(dst.data(), c.dw, c.dh, dp, src.data(), c.sw, c.sh, sp);
    for (int y = 0; y < c.dh; y++) {
      EXPECT_EQ(Bytes(dst.begin() + y * dp, dst.begin() + y * dp + c.dw),
                Bytes(c.expected.begin() + y * c.dw, c.expected.begin() + (y + 1) * c.dw))
          << "row " << y;
      EXPECT_EQ(dst[size_t(y) * dp + c.dw], 0xAA);
    }
    EXPECT_EQ(dst.back(), 0xAA);
    Bytes packed(size_t(c.dw) * c.dh + 1, 0xAA);
    windowScaleCopy(packed.data(), c.dw, c.dh, c.src.data(), c.sw, c.sh);
    EXPECT_EQ(Bytes(packed.begin(), packed.end() - 1), c.expected);
    EXPECT_EQ(packed.back(), 0xAA);
  }
  Bytes untouched(4, 0xAA);
  windowScaleBlit(untouched.data(), 0, 2, 2, two.data(), 2, 2, 2);
  windowScaleBlit(untouched.data(), 2, 2, 2, two.data(), 0, 2, 2);
  EXPECT_EQ(untouched, Bytes(4, 0xAA));
}

// Blended run-length blit ------------------------------------------------------

// A palette (6-bit components) holding the colours worked out below at
// exact 5-bit values, so that the colour table finds them exactly; every
// other entry is white.
class BlendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.assign(color_palette, color_palette + kPaletteSize);
    Bytes pal(768, 252);
    // Source colours by their 6-bit components, results at the centre of
    // their 5-bit cell of the colour table.
    auto set6 = [&](int i, int r, int g, int b) {
      pal[size_t(i) * 3] = uint8_t(r * 4);
      pal[size_t(i) * 3 + 1] = uint8_t(g * 4);
      pal[size_t(i) * 3 + 2] = uint8_t(b * 4);
    };
    auto set5 = [&](int i, int r, int g, int b) {
      pal[size_t(i) * 3] = uint8_t(r * 8 + 4);
      pal[size_t(i) * 3 + 1] = uint8_t(g * 8 + 4);
      pal[size_t(i) * 3 + 2] = uint8_t(b * 8 + 4);
    };
    set6(0, 0, 0, 0);
    set6(kSource, 62, 0, 20);
    set6(kBack, 0, 40, 62);
    // With (c * a) >> 9 per component:
    // a 128: r 15 + 0, g 0 + 9, b 5 + 15
    set5(kAt128, 15, 9, 20);
    // a 255: r 30 + 0, g 0 + 0, b 9 + 0
    set5(kAt255, 30, 0, 9);
    // a 0: r 0, g 0 + 19, b 0 + 30
    set5(kAt0, 0, 19, 30);
    // a 64: r 7 + 0, g 0 + 14, b 2 + 23
    set5(kAt64, 7, 14, 25);
    ASSERT_EQ(color_build_table(pal.data(), nullptr), 0);
  }
  void TearDown() override {
    for (uint8_t& c : saved_) c = uint8_t(c * 4);
    color_build_table(saved_.data(), nullptr);
  }
  static constexpr uint8_t kSource = 1, kBack = 2, kAt128 = 3, kAt255 = 4, kAt0 = 5, kAt64 = 6;
  Bytes saved_;
};

TEST_F(BlendTest, BlendTableEntries) {
  EXPECT_EQ(windowBlendEntry(63, 255), 31);
  EXPECT_EQ(windowBlendEntry(63, 0), 0);
  EXPECT_EQ(windowBlendEntry(40, 127), 9);
  for (int c = 0; c < 64; c++) {
    for (int a = 0; a < 256; a++)
      EXPECT_LE(windowBlendEntry(c, a) + windowBlendEntry(c, 255 - a), 31);
  }
}

// Width 6, two rows; source pitch 8, destination pitch 10.
// Row 0: opaque 2, blend 3 (128, 255, 0) + pad, skip 1.
// Row 1: blend 1 (64) + pad, skip 2, opaque 3.
const Bytes kRle = {0x40, 2, 0,  3, 128,  255, 0,    0, 0x80, 1,  //
                    0,    1, 64, 0, 0x80, 2,   0x40, 3};

TEST_F(BlendTest, RunsCopyBlendAndSkip) {
  const Bytes src = {7,       8,  kSource, kSource, kSource, 11, 0xEE, 0xEE,  //
                     kSource, 12, 13,      14,      15,      16, 0xEE, 0xEE};
  const Bytes bg(12, kBack);
  Bytes dst(20, 9);
  windowBlendRle(src.data(), 6, 2, 8, bg.data(), kRle.data(), kRle.size(), dst.data(), 10);
  EXPECT_EQ(dst, (Bytes{7,     8, kAt128, kAt255, kAt0, 9,  9, 9, 9, 9,  //
                        kAt64, 9, 9,      14,     15,   16, 9, 9, 9, 9}));

  // The same image restricted to columns 2 .. 4 of both rows (pitch = width).
  const Bytes packed = {7,       8,  kSource, kSource, kSource, 11,  //
                        kSource, 12, 13,      14,      15,      16};
  dst.assign(20, 9);
  windowBlendRleRect(packed.data(), 6, bg.data(), kRle.data(), kRle.size(), dst.data(), 10,
                     BlendRect{2, 0, 5, 2});
  EXPECT_EQ(dst, (Bytes{9, 9, kAt128, kAt255, kAt0, 9, 9, 9, 9, 9,  //
                        9, 9, 9,      14,     15,   9, 9, 9, 9, 9}));
  // Only row 1, columns 0 .. 3.
  dst.assign(20, 9);
  windowBlendRleRect(packed.data(), 6, bg.data(), kRle.data(), kRle.size(), dst.data(), 10,
                     BlendRect{0, 1, 4, 2});
  EXPECT_EQ(dst, (Bytes{9,     9, 9, 9,  9, 9, 9, 9, 9, 9,  //
                        kAt64, 9, 9, 14, 9, 9, 9, 9, 9, 9}));
}

TEST_F(BlendTest, DamagedRunsStayInsideTheRowAndTheStream) {
  const Bytes src(12, 50);
  const Bytes bg(12, kBack);
  struct Case {
    const char* what;
    Bytes rle;
    Bytes expected;
  } cases[] = {
      {"one skip run per row", {0x80, 3, 0x80, 3}, Bytes(8, 9)},
      {"a run past the row's end is cut", {0x40, 9, 0x80, 3}, {50, 50, 50, 9, 9, 9, 9, 9}},
      {"the image ends inside a row", {0x40, 2}, {50, 50, 9, 9, 9, 9, 9, 9}},
      {"a blended run without its alphas", {0x80, 3, 0, 3, 255}, {9, 9, 9, 9, 9, 9, 9, 9}},
      {"empty runs go on to the next",
       {0, 0, 0x40, 0, 0x40, 3, 0x80, 3},
       {50, 50, 50, 9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes dst(8, 9);  // 3 x 2 at pitch 4
    windowBlendRle(src.data(), 3, 2, 3, bg.data(), c.rle.data(), c.rle.size(), dst.data(), 4);
    EXPECT_EQ(dst, c.expected);
  }
}

// 3 x 3 fill -------------------------------------------------------------------

// Source pixel (x, y) of an sw-wide picture.
uint8_t source_pixel(int sw, int x, int y) { return uint8_t(1 + y * sw + x); }

// Which source column (or row) a destination column takes: the far edge
// wins over the near one (it is drawn later), the middle repeats the
// centre tile from 0.
int source_coord(int d, int size, int tile) {
  if (d >= size - tile) return 2 * tile + d - (size - tile);
  if (d < tile) return d;
  return tile + d % tile;
}

TEST(WindowFill3x3, EdgesCornersAndRepeatedMiddle) {
  struct Source {
    int sw, sh;
  } sources[] = {{6, 6}, {7, 8}, {9, 3}};
  struct Dest {
    int dw, dh;
  } dests[] = {{7, 5}, {3, 3}, {1, 1}, {12, 9}, {2, 7}, {6, 6}, {13, 2}};
  for (const Source& s : sources) {
    Bytes src;
    for (int y = 0; y < s.sh; y++)
      for (int x = 0; x < s.sw; x++) src.push_back(source_pixel(s.sw, x, y));
    const int tw = s.sw / 3, th = s.sh / 3;
    for (const Dest& d : dests) {
      SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " into " << d.dw << "x" << d.dh);
      Bytes dst(size_t(d.dw) * d.dh + 1, 0);
      windowFill3x3(src.data(), s.sw, s.sh, dst.data(), d.dw, d.dh);
      for (int y = 0; y < d.dh; y++) {
        for (int x = 0; x < d.dw; x++) {
          EXPECT_EQ(dst[size_t(y) * d.dw + x],
                    source_pixel(s.sw, source_coord(x, d.dw, tw), source_coord(y, d.dh, th)))
              << x << "," << y;
        }
      }
      EXPECT_EQ(dst.back(), 0);
    }
  }
}

TEST(WindowFill3x3, SmallDestinationShowsTheCornersCut) {
  // Tiles of 2 x 2 from a 6 x 6 source into 3 x 3: the four corners overlap
  // and the bottom-right one, drawn last, wins where they meet.
  Bytes src;
  for (int i = 0; i < 36; i++) src.push_back(uint8_t(i));
  Bytes dst(9, 0xFF);
  windowFill3x3(src.data(), 6, 6, dst.data(), 3, 3);
  EXPECT_EQ(dst, (Bytes{0, 4, 5,     //
                        24, 28, 29,  //
                        30, 34, 35}));
}

TEST(WindowFill3x3, SourceWithoutTilesDrawsNothingAndEnds) {
  const Bytes src(40, 7);
  struct Size {
    int sw, sh;
  } sizes[] = {{2, 9}, {9, 2}, {0, 0}, {1, 1}, {2, 2}};
  for (const Size& s : sizes) {
    Bytes dst(16, 0xFF);
    windowFill3x3(src.data(), s.sw, s.sh, dst.data(), 4, 4);
    EXPECT_EQ(dst, Bytes(16, 0xFF)) << s.sw << "x" << s.sh;
  }
}

TEST(WindowCopyCentred, CentresTheCommonPart) {
  Bytes src;
  for (int i = 0; i < 25; i++) src.push_back(uint8_t(i));
  Bytes dst(9, 0xFF);
  windowCopyCentred(dst.data(), 3, 3, src.data(), 5, 5);
  EXPECT_EQ(dst, (Bytes{6, 7, 8, 11, 12, 13, 16, 17, 18}));
  Bytes big(16, 0xFF);
  windowCopyCentred(big.data(), 4, 4, src.data(), 5, 2);  // 4 x 2 of the source's rows 0..1
  EXPECT_EQ(big, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 2, 3, 5, 6, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Word wrapper -----------------------------------------------------------------

// A font where 'i' is 1 wide, 'W' 7 and every other character 3, with
// spacing 1; the widest character with its spacing is 8.
int wrap_char_width(int c) { return c == 'i' ? 1 : c == 'W' ? 7 : 3; }
int wrap_text_width(const char* text) {
  int w = 0;
  for (; *text != 0; text++) w += wrap_char_width(static_cast<unsigned char>(*text)) + 1;
  return w;
}
int wrap_select(int) { return 1; }
void wrap_draw(uint8_t*, const char*, int, int, int) {}
int wrap_height() { return 8; }
int wrap_spacing() { return 1; }
int wrap_max() { return 8; }

constexpr int kWrapFont = 250;

class WordWrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const FontManager manager = {kWrapFont,    kWrapFont + 1,   wrap_select,     wrap_draw,
                                 wrap_height,  wrap_text_width, wrap_char_width, wrap_text_width,
                                 wrap_spacing, wrap_text_width, wrap_max};
    saved_font_ = text_get_font();
    ASSERT_EQ(text_add_manager(&manager), 0);
    ASSERT_EQ(text_set_font(kWrapFont), 1);
  }
  void TearDown() override {
    text_set_font(saved_font_);
    text_remove_manager(kWrapFont);
  }
  int saved_font_ = 0;
};

std::string repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += piece;
  return s;
}

// The starts a run of n words "ab " gets at width 12 (one word a line).
std::vector<uint16_t> word_lines(int n) {
  std::vector<uint16_t> starts;
  for (int i = 0; i < n; i++) starts.push_back(uint16_t(3 * i));
  starts.push_back(uint16_t(3 * n + 1));
  return starts;
}

// What a failed wrap leaves: the first 64 entries.
std::vector<uint16_t> first_starts(std::vector<uint16_t> starts) {
  starts.resize(kWordWrapMaxStarts);
  return starts;
}

TEST_F(WordWrapTest, Table) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    int result;
    std::vector<uint16_t> starts;  // the filled entries
  } cases[] = {
      {"empty text", "", 20, 0, {0, 0}},
      {"empty text, font wider than the width", "", 7, -1, {0}},
      {"fits: starts 0 and the length", "abc", 20, 0, {0, 3}},
      {"just as wide as the width goes the long way", "abc", 12, 0, {0, 4}},
      {"breaks after the space", "ab cd", 12, 0, {0, 3, 6}},
      {"breaks after a dash", "ab-cd", 13, 0, {0, 3, 6}},
      {"a space past the width is no break", "abc d", 12, 0, {0, 3, 6}},
      {"a word wider than the width breaks between characters", "abcdef", 10, 0, {0, 2, 4, 7}},
      {"the last break candidate of the line counts", "a b cd ef", 17, 0, {0, 4, 7, 10}},
      {"narrow characters", "iiiiiiW", 8, 0, {0, 4, 6, 8}},
      {"63 lines", repeat("ab ", 63), 12, 0, word_lines(63)},
      {"64 lines", repeat("ab ", 64), 12, -1, first_starts(word_lines(64))},
      {"far too many lines", repeat("ab ", 90), 12, -1, first_starts(word_lines(90))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t starts[kWordWrapMaxStarts];
    std::memset(starts, 0x11, sizeof(starts));
    uint16_t count = 0;
    EXPECT_EQ(windowWordWrap(c.text.c_str(), c.width, starts, &count), c.result);
    ASSERT_EQ(count, c.starts.size());
    EXPECT_EQ(std::vector<uint16_t>(starts, starts + count), c.starts);
    for (int i = count; i < kWordWrapMaxStarts; i++) EXPECT_EQ(starts[i], kWordWrapUnused) << i;
  }
}

}  // namespace
