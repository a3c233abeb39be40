// The sample set's fonts as a person reads them: a sentence in every bitmap
// and anti-aliased font, drawn by the text layer in the sample palette and
// compared with a reviewed picture (tests/platform/golden).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/color.h"
#include "platform/fontmgr.h"
#include "platform/text.h"
#include "support/screen.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

int rgb555(int r, int g, int b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

struct FontLine {
  int font;
  const char* text;
};

// Every printable character, letters reaching below the line among them.
constexpr FontLine kLines[] = {
    {0, "Font 0: The quick brown fox jumps over the lazy dog. 0123456789"},
    {0, "        !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ gjpqy QJ"},
    {1, "Font 1: Pack my box with five dozen liquor jugs!"},
    {2, "Font 2: Sphinx of black quartz, judge my vow."},
    {3, "0123456789 12:45 - 3.5"},
    {100, "Font 100: The quick brown fox jumps over the lazy dog. 0123456789"},
    {100, "          !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ gjpqy QJ"},
    {101, "Font 101: Save slot 03: A quiet evening, 12:45 on day 2."},
    {102, "Font 102: Pack my box with five dozen liquor jugs! (gjpqy)"},
    {103, "Font 103: Sphinx of black quartz, judge my vow."},
    {104, "Font 104: How vexingly quick daft zebras jump!"},
};

// One glyph of a sample "font%d.aaf" file, read here from its bytes.
struct FileGlyph {
  int width = 0;
  int height = 0;
  std::string levels;
  // Rows without ink at the glyph's bottom, which is the line's bottom.
  int blank_rows_below() const {
    int rows = 0;
    while (rows < height && levels.find_first_not_of('\0', size_t(height - 1 - rows) * width) >=
                                size_t(height - rows) * width)
      rows++;
    return rows;
  }
};

FileGlyph file_glyph(const std::string& file, int c) {
  auto be = [&](size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++) v = v << 8 | uint8_t(file[at + size_t(i)]);
    return v;
  };
  const size_t record = 12 + size_t(c) * 8;
  FileGlyph g;
  g.width = int(be(record, 2));
  g.height = int(be(record + 2, 2));
  g.levels = file.substr(kAafHeaderSize + be(record + 4, 4), size_t(g.width) * g.height);
  return g;
}

}  // namespace

// Every printable character of every anti-aliased font has a glyph, with
// soft edges (levels between none and full) and no level past full; the
// letters with descenders reach below the baseline (the bottom of 'x').
TEST(SampleFonts, AntiAliasedFontsCoverPrintableAsciiWithSoftEdges) {
  for (int n = 0; n < 5; n++) {
    const std::string file =
        testsupport::read_file(fs::path(VL_SAMPLE_DIR) / ("font" + std::to_string(n) + ".aaf"));
    ASSERT_GT(file.size(), size_t(kAafHeaderSize)) << n;
    int soft = 0;
    for (int c = 33; c < 127; c++) {
      const FileGlyph g = file_glyph(file, c);
      ASSERT_GT(g.width, 0) << n << " " << char(c);
      ASSERT_GT(g.height, 0) << n << " " << char(c);
      ASSERT_EQ(g.levels.size(), size_t(g.width) * g.height) << n << " " << char(c);
      EXPECT_TRUE(std::all_of(g.levels.begin(), g.levels.end(), [](char v) { return v <= 7; }));
      soft += int(
          std::count_if(g.levels.begin(), g.levels.end(), [](char v) { return v > 0 && v < 7; }));
    }
    EXPECT_GT(soft, 0) << n;
    const int baseline = file_glyph(file, 'x').blank_rows_below();
    EXPECT_GT(baseline, 0) << n;
    for (char c : std::string("aemA0."))
      EXPECT_EQ(file_glyph(file, c).blank_rows_below(), baseline) << n << c;
    for (char c : std::string("gjpqy,"))
      EXPECT_LT(file_glyph(file, c).blank_rows_below(), baseline) << n << c;
  }
}

TEST(SampleFonts, ASentenceInEveryFontAsAPersonReadsIt) {
  const fs::path saved = fs::current_path();
  fs::current_path(VL_SAMPLE_DIR);
  testsupport::use_file_layer_for_colors();
  ASSERT_EQ(color_load_table(kColorFileName), 1);
  ASSERT_EQ(text_init(), 0);
  ASSERT_EQ(fontmgr_init(), 0);
  fs::current_path(saved);
  ASSERT_EQ(text_add_manager(&aaf_font_manager), 0);

  using testsupport::kScreenH;
  using testsupport::kScreenW;
  std::string picture(testsupport::kPaletteBytes + size_t(kScreenW) * kScreenH, '\0');
  // The palette as the display shows it: 6-bit components widened to 8.
  for (size_t i = 0; i < testsupport::kPaletteBytes; i++)
    picture[i] = char(color_palette[i] << 2 | color_palette[i] >> 4);
  auto* pixels = reinterpret_cast<uint8_t*>(picture.data() + testsupport::kPaletteBytes);
  const uint8_t board = color_table[rgb555(40, 44, 40)];
  const int ink = color_table[rgb555(240, 232, 200)];
  std::fill(pixels, pixels + size_t(kScreenW) * kScreenH, board);

  int y = 12;
  for (const FontLine& line : kLines) {
    ASSERT_EQ(text_set_font(line.font), 0) << line.font;
    ASSERT_LE(y + text_height(), kScreenH);
    text_to_buf(pixels + size_t(y) * kScreenW + 12, line.text, kScreenW - 24, kScreenW, ink);
    y += text_height() + 8;
  }

  text_set_font(0);
  text_remove_manager(kAafFirstId);
  fontmgr_exit();
  text_exit();
  color_exit();
  testsupport::expect_picture(fs::path(VL_SOURCE_DIR) / "tests/platform/golden", "sample_fonts",
                              picture, testsupport::Picture::kPaletteAndPixels,
                              testsupport::Compare::kAll, fs::current_path());
}
