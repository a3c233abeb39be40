// Bitmap fonts and the font registry: measures, clipping, the drawing flags
// against pictures built here, the registry's rules, and damaged font files.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/color.h"
#include "tests/support/support.h"
#include "tools/sample/fonts.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using sample::BitmapFontData;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override {
    text_exit();
    fs::current_path(saved_);
  }
  void write_font(int n, const BitmapFontData& font) {
    write_bytes(n, sample::font_file_bytes(font));
  }
  void write_bytes(int n, const Bytes& bytes) {
    ASSERT_TRUE(sample::write_file(dir_.path() / ("font" + std::to_string(n) + ".fon"), bytes));
  }

  testsupport::TempDir dir_;
  fs::path saved_;
};

// A font of 68 glyphs where 'A' is 5 wide, 'B' 6 and 'C' 2, height 4,
// spacing 1; every other glyph is empty.
BitmapFontData abc_font() {
  BitmapFontData f;
  f.height = 4;
  f.spacing = 1;
  f.glyphs.assign(68, sample::glyph_from_bits(0, {0, 0, 0, 0}));
  f.glyphs['A'] = sample::glyph_from_bits(5, {0b01110, 0b10001, 0b11111, 0b10001});
  f.glyphs['B'] = sample::glyph_from_bits(6, {0b111110, 0b100001, 0b111110, 0b111111});
  f.glyphs['C'] = sample::glyph_from_bits(2, {0b11, 0b10, 0b10, 0b11});
  return f;
}

struct Picture {
  int w, h;
  Bytes px;
  Picture(int width, int height) : w(width), h(height), px(size_t(width) * height, 0) {}
  uint8_t& at(int x, int y) { return px[size_t(y) * w + x]; }
};

// The text as it should look, drawn here from the font's own glyph data.
void expect_text(Picture& pic, const BitmapFontData& f, const std::string& text, int width,
                 int color, int dx = 0, int dy = 0) {
  int widest = 0;
  for (const auto& g : f.glyphs) widest = std::max(widest, g.width);
  const int cell = widest + f.spacing;
  const bool mono = color & kTextMonospace;
  int x = 0;
  for (unsigned char c : text) {
    if (c >= f.glyphs.size()) continue;
    const auto& g = f.glyphs[c];
    const int advance = mono ? cell : g.width + f.spacing;
    if (x + advance > width) break;
    const int at = mono ? x + (cell - f.spacing - g.width) / 2 : x;
    for (int y = 0; y < f.height; y++) {
      for (int gx = 0; gx < g.width; gx++) {
        if (sample::glyph_pixel(g, gx, y)) pic.at(dx + at + gx, dy + y) = uint8_t(color);
      }
    }
    x += advance;
  }
  if (color & kTextUnderline) {
    for (int i = 0; i < x; i++) pic.at(dx + i, dy + f.height - 1) = uint8_t(color);
  }
}

Picture draw(const std::string& text, int width, int color, int w = 40, int h = 10) {
  Picture pic(w, h);
  text_to_buf(pic.px.data(), text.c_str(), width, w, color);
  return pic;
}

TEST_F(TextTest, InitSelectsTheFirstLoadedFont) {
  EXPECT_EQ(text_init(), -1);  // no font at all
  write_font(1, sample::sample_font(1));
  write_font(3, sample::sample_font(3));
  ASSERT_EQ(text_init(), 0);
  EXPECT_EQ(text_get_font(), 1);
  EXPECT_EQ(text_height(), 20);  // nine rows and one between lines, doubled
  EXPECT_EQ(text_set_font(3), 0);
  EXPECT_EQ(text_height(), 6);
  text_set_font(0);  // not loaded: the bitmap font stays font 3
  EXPECT_EQ(text_height(), 6);
  EXPECT_EQ(text_width("12"), 8);
}

TEST_F(TextTest, MeasuresAndAbsentCharacters) {
  write_font(0, abc_font());
  ASSERT_EQ(text_init(), 0);
  EXPECT_EQ(text_width("AB"), 13);  // the spacing after the last character counts
  EXPECT_EQ(text_char_width('A'), 5);
  EXPECT_EQ(text_char_width('B'), 6);
  EXPECT_EQ(text_char_width('Z'), 0);  // beyond the glyph count
  EXPECT_EQ(text_width("A\x7F"
                       "B"),
            13);  // as if the character were absent
  EXPECT_EQ(text_width("A\xE9"), 6);
  EXPECT_EQ(text_spacing(), 1);
  EXPECT_EQ(text_max(), 7);
  EXPECT_EQ(text_mono_width("ABC"), 21);
  EXPECT_EQ(text_size("AB"), 13 * 4);
  EXPECT_EQ(draw("A\x7F"
                 "B",
                 40, 3)
                .px,
            draw("AB", 40, 3).px);
}

TEST_F(TextTest, ClippingToTheWidth) {
  const BitmapFontData f = abc_font();
  write_font(0, f);
  ASSERT_EQ(text_init(), 0);
  for (int width : {0, 5, 6, 12, 13, 40}) {
    Picture want(40, 10);
    expect_text(want, f, "AB", width, 3);
    EXPECT_EQ(draw("AB", width, 3).px, want.px) << width;
  }
  Picture only_a(40, 10);
  expect_text(only_a, f, "A", 40, 3);
  EXPECT_EQ(draw("AB", 12, 3).px, only_a.px);  // "B" would end at 13
}

TEST_F(TextTest, UnderlineEndsAfterTheLastDrawnSpacing) {
  write_font(0, abc_font());
  ASSERT_EQ(text_init(), 0);
  Picture full = draw("AB", 40, 3 | kTextUnderline);
  for (int x = 0; x < 40; x++) EXPECT_EQ(full.at(x, 3), x < 13 ? 3 : 0) << x;
  Picture cut = draw("AB", 12, 3 | kTextUnderline);
  for (int x = 0; x < 40; x++) EXPECT_EQ(cut.at(x, 3), x < 6 ? 3 : 0) << x;
}

TEST_F(TextTest, ShadowAndMonospaceOverSampleFont) {
  const BitmapFontData f = sample::sample_font(0);
  write_font(0, f);
  ASSERT_EQ(text_init(), 0);
  color_table[0] = 9;  // the palette index of black
  const std::string text = "Hello, World! 42";
  const int flags_table[] = {0, kTextUnderline, kTextMonospace, kTextShadow,
                             kTextShadow | kTextUnderline | kTextMonospace};
  for (int flags : flags_table) {
    for (int width : {200, 37}) {
      Picture want(120, 12);
      if (flags & kTextShadow) expect_text(want, f, text, width, (flags & ~kTextShadow) | 9, 1, 1);
      expect_text(want, f, text, width, (flags & ~kTextShadow) | 200);
      Picture got(120, 12);
      text_to_buf(got.px.data(), text.c_str(), width, 120, flags | 200);
      EXPECT_EQ(got.px, want.px) << std::hex << flags << std::dec << " " << width;
    }
  }
}

TEST_F(TextTest, MonospaceCentresEachGlyphInItsCell) {
  write_font(0, abc_font());
  ASSERT_EQ(text_init(), 0);
  // Cells of 7: 'C' (2 wide) at 0 + (7 - 1 - 2) / 2 = 2, 'A' at 7 + 0.
  Picture pic = draw("CA", 40, 5 | kTextMonospace);
  EXPECT_EQ(pic.at(2, 0), 5);
  EXPECT_EQ(pic.at(1, 0), 0);
  EXPECT_EQ(pic.at(7, 1), 5);
  EXPECT_EQ(pic.at(8, 0), 5);
  Picture clipped = draw("CA", 13, 5 | kTextMonospace);  // the second cell ends at 14
  EXPECT_EQ(clipped.at(7, 1), 0);
}

int selected = -1;
int fake_select(int id) {
  selected = id;
  return 7;
}
int fake_height() { return 99; }

TEST_F(TextTest, RegistryRules) {
  write_font(0, abc_font());
  ASSERT_EQ(text_init(), 0);
  FontManager m = builtin_font_manager;
  m.select = fake_select;
  m.height = fake_height;
  m.first_id = m.last_id = 100;
  EXPECT_EQ(text_add_manager(&m), -1);  // first must be below last
  m.first_id = 5, m.last_id = 20;
  EXPECT_EQ(text_add_manager(&m), -1);  // overlaps the bitmap fonts
  m.first_id = 100, m.last_id = 110;
  EXPECT_EQ(text_add_manager(&m), 0);
  EXPECT_EQ(text_add_manager(&m), -1);  // already served

  FontManager found{};
  EXPECT_EQ(text_find_manager(104, &found), 1);
  EXPECT_EQ(found.select, fake_select);
  EXPECT_EQ(text_find_manager(50, &found), 0);

  EXPECT_EQ(text_set_font(104), 7);
  EXPECT_EQ(selected, 104);
  EXPECT_EQ(text_get_font(), 104);
  EXPECT_EQ(text_height(), 99);
  EXPECT_EQ(text_set_font(50), 0);  // nobody serves 50: nothing changes
  EXPECT_EQ(text_get_font(), 104);
  EXPECT_EQ(text_height(), 99);
  EXPECT_EQ(text_remove_manager(100), -1);  // holds the current font
  text_set_font(0);
  EXPECT_EQ(text_height(), 4);

  // Up to 10 managers.
  for (int i = 2; i < kFontManagerMax; i++) {
    m.first_id = 200 + i * 10, m.last_id = 200 + i * 10 + 5;
    EXPECT_EQ(text_add_manager(&m), 0) << i;
  }
  m.first_id = 900, m.last_id = 901;
  EXPECT_EQ(text_add_manager(&m), -1);
  EXPECT_EQ(text_remove_manager(55), -1);
  EXPECT_EQ(text_remove_manager(105), 0);
  EXPECT_EQ(text_find_manager(105, nullptr), 0);
  EXPECT_EQ(text_find_manager(225, nullptr), 1);  // later ones moved down, still found
  EXPECT_EQ(text_add_manager(&m), 0);
}

void put_le32(Bytes& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}

TEST_F(TextTest, DamagedFontFilesAreRefused) {
  const Bytes good = sample::font_file_bytes(abc_font());
  const size_t glyphs = 20;
  const size_t g65 = glyphs + 65 * 8;  // glyph 'A'
  const size_t last = glyphs + 67 * 8;
  struct Case {
    const char* what;
    Bytes bytes;
    const char* log;
  };
  std::vector<Case> cases;
  auto with = [&](size_t at, int32_t v) {
    Bytes b = good;
    put_le32(b, at, v);
    return b;
  };
  cases.push_back({"empty", {}, "short header"});
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 20), "short glyph table"});
  cases.push_back({"bitmap cut", Bytes(good.begin(), good.end() - 1), "short bitmap"});
  cases.push_back({"no glyphs", with(0, 0), "bad glyph count 0"});
  cases.push_back({"huge count", with(0, 0x7FFFFFFF), "bad glyph count"});
  cases.push_back({"count past the file", with(0, 5000), "short glyph table"});
  cases.push_back({"zero height", with(4, 0), "bad height"});
  cases.push_back({"negative height", with(4, -3), "bad height"});
  cases.push_back({"negative spacing", with(8, -1), "spacing -1"});
  cases.push_back({"offset past the bitmap", with(g65 + 4, 1000000), "glyph 65"});
  cases.push_back({"negative offset", with(g65 + 4, -8), "glyph 65"});
  cases.push_back({"negative width", with(g65, -5), "glyph 65"});
  cases.push_back({"wide glyph", with(g65, 1 << 20), "glyph 65"});
  cases.push_back({"huge last offset", with(last + 4, 0x7FFFFFF0), "bad last glyph"});
  // The bitmap's length comes from the last glyph: 'B' now reaches past it.
  cases.push_back({"glyph past the last one", with(last + 4, 0), "glyph 66"});

  testsupport::DebugCapture log;
  for (const Case& c : cases) {
    write_bytes(2, c.bytes);
    log.clear();
    EXPECT_EQ(fon_load(2), -1) << c.what;
    EXPECT_NE(log.text().find("text: font2.fon: "), std::string::npos)
        << c.what << ": " << log.text();
    EXPECT_NE(log.text().find(c.log), std::string::npos) << c.what << ": " << log.text();
  }
  EXPECT_EQ(fon_load(7), -1);  // missing: skipped quietly
  EXPECT_EQ(text_init(), -1);  // font2.fon is still the last damaged one

  // Extra bytes after the bitmap are ignored.
  Bytes long_file = good;
  long_file.insert(long_file.end(), 64, 0xFF);
  write_bytes(2, long_file);
  ASSERT_EQ(text_init(), 0);
  EXPECT_EQ(text_get_font(), 2);
  EXPECT_EQ(text_width("AB"), 13);
}

}  // namespace

namespace {

// The generated sample set holds fonts 0-3; font 0 covers printable ASCII.
TEST(SampleFonts, LoadFromTheSampleSet) {
  const fs::path saved = fs::current_path();
  fs::current_path(VL_SAMPLE_DIR);
  ASSERT_EQ(text_init(), 0);
  fs::current_path(saved);
  EXPECT_EQ(text_get_font(), 0);
  EXPECT_EQ(text_height(), 10);
  for (int c = 33; c < 127; c++) EXPECT_GT(text_char_width(c), 0) << c;
  EXPECT_EQ(text_char_width(' '), 3);
  // Nine rows of glyph (two below the line) and a row between lines; font 1
  // doubled, font 2 a row lower; font 3 the digits.
  const int heights[sample::kSampleFontCount] = {10, 20, 11, 6};
  for (int n = 0; n < sample::kSampleFontCount; n++) {
    text_set_font(n);
    EXPECT_EQ(text_height(), heights[n]) << n;
  }
  text_exit();
}

}  // namespace
