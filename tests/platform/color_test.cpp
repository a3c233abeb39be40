// Colour tables and the palette: both forms of "color.pal", the derived
// tables computed independently here, the inverse map, gamma, the palette
// stack, fades, and damaged files.
#include "platform/color.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/host/host.h"
#include "platform/svga.h"
#include "tests/support/support.h"
#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Runs a test inside a fresh folder, with the file hooks installed.
class ColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    testsupport::use_file_layer_for_colors();
  }
  void TearDown() override {
    color_exit();
    fs::current_path(saved_);
  }
  void write(const char* name, const Bytes& bytes) {
    ASSERT_TRUE(sample::write_file(dir_.path() / name, bytes));
  }

  testsupport::TempDir dir_;
  fs::path saved_;
};

struct Tables {
  Bytes used, palette, table, intensity, add, mul;
  static Tables now() {
    return {Bytes(color_used, color_used + 256),
            Bytes(color_palette, color_palette + kPaletteSize),
            Bytes(color_table, color_table + kColorTableSize),
            Bytes(intensity_table, intensity_table + 65536),
            Bytes(mix_add_table, mix_add_table + 65536),
            Bytes(mix_mul_table, mix_mul_table + 65536)};
  }
  bool operator==(const Tables&) const = default;
};

int rgb555_of(const Bytes& pal, int i) {
  return ((pal[i * 3] >> 1) << 10) | ((pal[i * 3 + 1] >> 1) << 5) | (pal[i * 3 + 2] >> 1);
}

TEST_F(ColorTest, TaggedAndPaletteOnlyFilesGiveEqualTables) {
  const Bytes pal = sample::sample_palette();
  const Bytes tagged = sample::color_file_bytes(pal, true);
  const Bytes plain = sample::color_file_bytes(pal, false);
  ASSERT_EQ(tagged.size(), kColorFileTaggedSize);
  ASSERT_EQ(plain.size(), kColorFilePaletteOnlySize);
  write("plain.pal", plain);
  write("tagged.pal", tagged);

  ASSERT_EQ(color_load_table("plain.pal"), 1);
  const Tables built = Tables::now();
  std::memset(intensity_table, 0x55, sizeof(intensity_table));
  ASSERT_EQ(color_load_table("tagged.pal"), 1);
  const Tables read = Tables::now();
  EXPECT_TRUE(built == read);
  EXPECT_EQ(built.palette, pal);
  EXPECT_EQ(Bytes(tagged.begin() + kColorFilePaletteOnlySize + 4, tagged.end()),
            Bytes(sample::derived_color_tables(pal, built.table)));
}

TEST_F(ColorTest, EntryAbove63IsBlackAndExcluded) {
  Bytes pal = sample::sample_palette();
  pal[5 * 3] = 64;  // entry 5 reads (64, 0, 0)
  write("color.pal", sample::color_file_bytes(pal, false));
  ASSERT_EQ(color_load_table("color.pal"), 1);
  EXPECT_EQ(color_is_used(5), 0);
  int r, g, b;
  color_get_entry(5, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0);
  for (int c = 0; c < 32768; c++) ASSERT_NE(color_table[c], 5) << c;
  for (int a = 0; a < 256; a++) {
    for (int l = 0; l < 256; l++) ASSERT_NE(intensity_table[(a << 8) | l], 5);
    if (a == 5) continue;
    for (int x = 0; x < 256; x++) {
      if (x == 5) continue;
      ASSERT_NE(mix_add_table[(a << 8) | x], 5);
      ASSERT_NE(mix_mul_table[(a << 8) | x], 5);
    }
  }
  EXPECT_EQ(color_mix_add(5, 7), 7);  // an excluded colour mixes to the other one
  EXPECT_EQ(color_mix_add(7, 5), 7);
}

TEST_F(ColorTest, IntensityMixAndBlendSpotChecks) {
  Bytes pal = sample::sample_palette();
  // Two colours whose 5-bit red parts are 20 + 20.
  pal[250 * 3] = 40, pal[250 * 3 + 1] = 10, pal[250 * 3 + 2] = 4;
  pal[251 * 3] = 41, pal[251 * 3 + 1] = 20, pal[251 * 3 + 2] = 30;
  write("color.pal", sample::color_file_bytes(pal, false));
  ASSERT_EQ(color_load_table("color.pal"), 1);
  const Bytes table(color_table, color_table + kColorTableSize);

  for (int c : {1, 40, 100, 200, 250}) {
    EXPECT_EQ(color_intensity(0x10000, c), table[rgb555_of(pal, c)]) << c;
    EXPECT_EQ(color_intensity(0, c), table[0]) << c;  // nearest to black
  }
  EXPECT_EQ(color_intensity(0x10000, 200), 200);
  EXPECT_EQ(color_to_rgb555(250), (20 << 10) | (5 << 5) | 2);

  // Red sums to 40: every sum is lowered by 9, then lightened to level 137.
  const int r = 20 + 20, g = 5 + 10, b = 2 + 15;
  const int base = table[((r - 9) << 10) | ((g - 9) << 5) | (b - 9)];
  EXPECT_EQ(color_mix_add(250, 251), intensity_table[(base << 8) | 137]);
  EXPECT_EQ(color_mix_mul(250, 251),
            table[((20 * 20 >> 5) << 10) | ((5 * 10 >> 5) << 5) | (2 * 15 >> 5)]);
  // Without overflow the sum is looked up as it is.
  const int s = rgb555_of(pal, 33) + rgb555_of(pal, 34);  // no component carries
  EXPECT_EQ(color_mix_add(33, 34), table[s]);

  const uint8_t* blend = color_get_blend_table(250);
  ASSERT_NE(blend, nullptr);
  for (int p = 0; p < 256; p++) {
    const int q = rgb555_of(pal, p);
    const int qr = q >> 10, qg = (q >> 5) & 31, qb = q & 31;
    ASSERT_EQ(blend[p], p);
    ASSERT_EQ(blend[7 * 256 + p], table[rgb555_of(pal, 250)]);
    const int mix3 =
        ((3 * 20 + 4 * qr) / 7 << 10) | ((3 * 5 + 4 * qg) / 7 << 5) | (3 * 2 + 4 * qb) / 7;
    ASSERT_EQ(blend[3 * 256 + p], table[mix3]) << p;
    const int levels[8] = {127, 146, 164, 182, 201, 219, 237, 255};
    for (int k = 0; k < 8; k++)
      ASSERT_EQ(blend[(8 + k) * 256 + p], intensity_table[(250 << 8) | levels[k]]);
  }
  color_free_blend_table(250);
}

int allocs = 0;
int frees = 0;
void* counting_malloc(size_t n) {
  allocs++;
  return std::malloc(n);
}
void* counting_realloc(void* p, size_t n) { return std::realloc(p, n); }
void counting_free(void* p) {
  frees++;
  std::free(p);
}

TEST_F(ColorTest, BlendTablesStayUntilOneFreeMoreThanGets) {
  color_set_memory_hooks(counting_malloc, counting_realloc, counting_free);
  allocs = frees = 0;
  color_get_blend_table(17);  // built with count 1, then taken: 2
  color_get_blend_table(17);  // 3
  EXPECT_EQ(allocs, 1);
  color_free_blend_table(17);
  color_free_blend_table(17);
  EXPECT_EQ(frees, 0);  // still built after both users gave it back
  color_free_blend_table(17);
  EXPECT_EQ(frees, 1);
  color_get_blend_table(18);
  color_exit();  // frees once per colour: 18 stays at 1
  EXPECT_EQ(frees, 1);
  color_free_blend_table(18);
  EXPECT_EQ(frees, 2);
  color_set_memory_hooks(std::malloc, std::realloc, std::free);
}

// A table made before the window system set its own hooks goes back to the
// allocator that made it.
TEST_F(ColorTest, ABlendTableIsFreedByTheHooksThatMadeIt) {
  color_set_memory_hooks(counting_malloc, counting_realloc, counting_free);
  allocs = frees = 0;
  color_get_blend_table(40);
  color_set_memory_hooks(std::malloc, std::realloc, std::free);
  color_free_blend_table(40);
  color_free_blend_table(40);
  EXPECT_EQ(allocs, 1);
  EXPECT_EQ(frees, 1);
}

// 8-bit palette: the 8 corners of the cube at 0..7, then copies of black.
Bytes corner_palette() {
  Bytes pal(768, 0);
  for (int i = 0; i < 8; i++) {
    pal[i * 3] = (i & 4) ? 255 : 0;
    pal[i * 3 + 1] = (i & 2) ? 255 : 0;
    pal[i * 3 + 2] = (i & 1) ? 255 : 0;
  }
  return pal;
}

TEST_F(ColorTest, BuildTableFindsTheNearestEntry) {
  const Bytes pal = corner_palette();
  ASSERT_EQ(color_build_table(pal.data(), nullptr), 0);
  for (int c = 0; c < 32768; c++) {
    const int r = c >> 10, g = (c >> 5) & 31, b = c & 31;
    // The nearest corner, where it is not close to a tie.
    if (r == 15 || r == 16 || g == 15 || g == 16 || b == 15 || b == 16) continue;
    const int want = (r > 15 ? 4 : 0) | (g > 15 ? 2 : 0) | (b > 15 ? 1 : 0);
    ASSERT_EQ(color_table[c], want) << r << "," << g << "," << b;
  }
  EXPECT_EQ(color_palette[7 * 3], 63);
  for (int i = 0; i < 256; i++) EXPECT_EQ(color_used[i], 1);

  // Excluded entries are never chosen; white's cells go to another entry.
  uint8_t mask[256] = {};
  mask[7] = 1;
  ASSERT_EQ(color_build_table(pal.data(), mask), 0);
  EXPECT_EQ(color_used[7], 0);
  for (int c = 0; c < 32768; c++) ASSERT_NE(color_table[c], 7);

  // An all-black palette with an empty mask maps everything to 0.
  const Bytes black(768, 0);
  const uint8_t none[256] = {};
  ASSERT_EQ(color_build_table(black.data(), none), 0);
  for (int c = 0; c < 32768; c++) ASSERT_EQ(color_table[c], 0);
  for (int i = 0; i < 768; i++) ASSERT_EQ(color_palette[i], 0);
}

TEST_F(ColorTest, BuildTableOutOfMemoryKeepsTables) {
  const Bytes pal = corner_palette();
  ASSERT_EQ(color_build_table(pal.data(), nullptr), 0);
  const Tables before = Tables::now();
  color_set_memory_hooks([](size_t) -> void* { return nullptr; }, counting_realloc, counting_free);
  const Bytes black(768, 0);
  EXPECT_EQ(color_build_table(black.data(), nullptr), 1);
  color_set_memory_hooks(std::malloc, std::realloc, std::free);
  EXPECT_TRUE(before == Tables::now());
}

Bytes sent_palette() {
  Bytes out(768);
  host_palette_get(0, 256, out.data());
  return out;
}

TEST_F(ColorTest, GammaTableAndComponentsAbove63) {
  color_set_gamma(2.0);
  EXPECT_EQ(gamma_table[7], 49);
  EXPECT_EQ(gamma_table[8], 63);  // 64 limited
  EXPECT_EQ(gamma_table[0], 0);
  EXPECT_DOUBLE_EQ(color_get_gamma(), 2.0);
  color_set_gamma(1.0);
  for (int i = 0; i < 64; i++) ASSERT_EQ(gamma_table[i], i);

  // A component above 63 is sent as 63, never looked up past the table.
  Bytes pal(768, 0);
  pal[0] = 200, pal[1] = 64, pal[2] = 63, pal[3] = 10;
  color_set_system_palette(pal.data());
  const Bytes sent = sent_palette();
  EXPECT_EQ(sent[0], 252);
  EXPECT_EQ(sent[1], 252);
  EXPECT_EQ(sent[2], 252);
  EXPECT_EQ(sent[3], 40);
  color_set_system_entry(9, 255, 1, 2);
  EXPECT_EQ(sent_palette()[27], 252);
  EXPECT_EQ(color_get_system_palette()[0], 200);  // kept before gamma, as given

  // The range form sends entries first..last from the triples in order.
  const uint8_t two[6] = {1, 2, 3, 4, 5, 6};
  color_set_system_palette_range(two, 10, 11);
  const Bytes after = sent_palette();
  EXPECT_EQ(Bytes(after.begin() + 30, after.begin() + 36), Bytes({4, 8, 12, 16, 20, 24}));
  int r, g, b;
  color_get_system_entry(11, &r, &g, &b);
  EXPECT_EQ(r * 10000 + g * 100 + b, 40506);
}

TEST_F(ColorTest, PaletteStackHolds16States) {
  write("color.pal", sample::color_file_bytes(sample::sample_palette(), false));
  ASSERT_EQ(color_load_table("color.pal"), 1);
  const Tables first = Tables::now();
  for (int i = 0; i < kColorStackMax; i++) ASSERT_EQ(color_push(), 1) << i;
  EXPECT_EQ(color_push(), 0);
  EXPECT_STREQ(color_error(), "color: colorpalettestack overflow\n");

  ASSERT_EQ(color_build_table(corner_palette().data(), nullptr), 0);
  ASSERT_FALSE(first == Tables::now());
  for (int i = 0; i < kColorStackMax; i++) ASSERT_EQ(color_pop(), 1) << i;
  EXPECT_TRUE(first == Tables::now());  // derived tables rebuilt to match
  EXPECT_EQ(color_pop(), 0);
  EXPECT_STREQ(color_error(), "color: colorpalettestack underflow");
}

std::vector<Bytes> palettes_sent;
void record_palette() { palettes_sent.push_back(sent_palette()); }
std::vector<int> fade_calls;
void record_fade(int step) { fade_calls.push_back(step); }

TEST_F(ColorTest, FadeStepsAndCallback) {
  color_set_gamma(1.0);
  Bytes from(768), to(768);
  for (int i = 0; i < 768; i++) {
    from[i] = uint8_t(i % 64);
    to[i] = uint8_t(63 - i % 64);
  }
  svga_set_palette_callback(record_palette);
  color_set_fade_callback(record_fade);
  palettes_sent.clear();
  fade_calls.clear();
  color_fade_to(from.data(), to.data(), 256);
  ASSERT_EQ(palettes_sent.size(), 257u);  // every step, then the target
  EXPECT_EQ(fade_calls, std::vector<int>({0, 1}));
  for (int step : {0, 1, 100, 255}) {
    for (int j = 0; j < 768; j++) {
      const int want = from[j] - step * (from[j] - to[j]) / 256;  // truncating toward zero
      ASSERT_EQ(palettes_sent[step][j], want * 4) << step << " " << j;
    }
  }
  Bytes to4(768);
  for (int j = 0; j < 768; j++) to4[j] = uint8_t(to[j] * 4);
  EXPECT_EQ(palettes_sent.back(), to4);

  palettes_sent.clear();
  fade_calls.clear();
  color_fade_to(from.data(), to.data(), 0);  // only the target
  EXPECT_EQ(palettes_sent.size(), 1u);
  EXPECT_TRUE(fade_calls.empty());
  svga_set_palette_callback(nullptr);
  color_set_fade_callback(nullptr);
}

TEST_F(ColorTest, MissingShortAndLongFiles) {
  testsupport::DebugCapture log;
  EXPECT_EQ(color_load_table("absent.pal"), 0);
  EXPECT_STREQ(color_error(), "color: color table not found\n");

  const Bytes pal = sample::sample_palette();
  Bytes tagged = sample::color_file_bytes(pal, true);
  write("color.pal", tagged);
  ASSERT_EQ(color_load_table("color.pal"), 1);
  const Tables good = Tables::now();

  // A short file: what it holds is read, the rest keeps its contents.
  Bytes other = corner_palette();
  for (uint8_t& v : other) v >>= 2;
  Bytes short_file = sample::color_file_bytes(other, false);
  short_file.resize(300);  // 100 palette entries
  write("short.pal", short_file);
  log.clear();
  EXPECT_EQ(color_load_table("short.pal"), 1);
  EXPECT_NE(log.text().find("color: short.pal is short: 300 of 33536 bytes"), std::string::npos)
      << log.text();
  EXPECT_EQ(Bytes(color_palette, color_palette + 300), Bytes(other.begin(), other.begin() + 300));
  EXPECT_EQ(Bytes(color_palette + 300, color_palette + 768), Bytes(pal.begin() + 300, pal.end()));
  EXPECT_EQ(Bytes(color_table, color_table + kColorTableSize), good.table);

  // A tagged file cut inside its tables.
  Bytes cut(tagged.begin(), tagged.begin() + 100000);
  write("cut.pal", cut);
  log.clear();
  EXPECT_EQ(color_load_table("cut.pal"), 1);
  EXPECT_NE(log.text().find("is short: 100000 of 230148 bytes"), std::string::npos) << log.text();

  // A long file: the extra bytes are ignored, with a note.
  Bytes long_file = tagged;
  long_file.insert(long_file.end(), 100, 0xFF);
  write("long.pal", long_file);
  log.clear();
  EXPECT_EQ(color_load_table("long.pal"), 1);
  EXPECT_TRUE(good == Tables::now());
  EXPECT_NE(log.text().find("bytes past its 230148 bytes"), std::string::npos) << log.text();
}

TEST_F(ColorTest, InitLoadsAndShowsOnce) {
  // The tables load once a process, and other tests of this program may have
  // started them already: the first start-up is watched in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Bytes pal = sample::sample_palette();
  write("color.pal", sample::color_file_bytes(pal, true));
  EXPECT_EXIT(
      {
        bool ok = color_init() == 1;
        ok = ok && Bytes(color_get_system_palette(), color_get_system_palette() + 768) == pal;
        const Bytes shown = sent_palette();
        for (int i = 0; i < 768; i++) ok = ok && shown[i] == pal[i] * 4;
        fs::remove(dir_.path() / "color.pal");
        ok = ok && color_init() == 1;  // the body ran once
        _exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
