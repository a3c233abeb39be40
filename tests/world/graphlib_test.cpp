// Graphics helpers: LZSS round trips and hand-written streams read back
// byte for byte, the grey remap and brightness worked out by hand on the
// sample palette, the blits, and the IFF reader.
#include "world/graphlib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/color.h"
#include "tests/support/support.h"
#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kGuard = 0xCC;
constexpr size_t kGuardBytes = 64;

Bytes random_bytes(size_t n, int alphabet, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes out(n);
  for (uint8_t& b : out) b = static_cast<uint8_t>(rng() % unsigned(alphabet));
  return out;
}

// Compresses into a buffer that has guard bytes after `length`; the guard
// must survive whatever the result.
int compress_guarded(const Bytes& data, Bytes* stream) {
  Bytes out(data.size() + kGuardBytes, kGuard);
  const int n = graphlib_compress(data.data(), out.data(), int(data.size()));
  for (size_t i = data.size(); i < out.size(); i++) {
    EXPECT_EQ(out[i], kGuard) << "written past the destination at " << i;
  }
  if (n >= 0) stream->assign(out.begin(), out.begin() + n);
  return n;
}

struct RoundTrip {
  const char* name;
  std::function<Bytes()> make;
  bool fits;  // the stream is shorter than the data
};

TEST(Lzss, RoundTripsAndRefusals) {
  const RoundTrip cases[] = {
      {"empty", [] { return Bytes(); }, true},
      {"one blank", [] { return Bytes(1, kLzssBlank); }, false},
      {"one byte", [] { return Bytes(1, 'x'); }, false},
      {"blanks, found in the ring from the start", [] { return Bytes(3000, kLzssBlank); }, true},
      {"a run", [] { return Bytes(10000, 'A'); }, true},
      {"runs of zeros with single bytes",
       [] {
         Bytes b(10000, 0);
         for (size_t i = 0; i < b.size(); i += 97) b[i] = uint8_t(i);
         return b;
       },
       true},
      {"four letters at random", [] { return random_bytes(10000, 4, 1); }, true},
      {"a pattern longer than the ring, seen again",
       [] {
         Bytes part = random_bytes(4100, 256, 2);
         Bytes b = part;
         b.insert(b.end(), part.begin(), part.end());
         b.insert(b.end(), part.begin(), part.begin() + 2000);
         return b;
       },
       false},
      {"a pattern just inside the ring, seen again",
       [] {
         Bytes part = random_bytes(4000, 256, 3);
         Bytes b = part;
         for (int i = 0; i < 3; i++) b.insert(b.end(), part.begin(), part.end());
         return b;
       },
       true},
      {"period 17 and 18 and 19, full matches replacing nodes",
       [] {
         Bytes b;
         for (int period : {17, 18, 19}) {
           for (int i = 0; i < 3000; i++) b.push_back(uint8_t('a' + i % period));
         }
         return b;
       },
       true},
      {"worst case: every byte a literal", [] { return random_bytes(10000, 256, 4); }, false},
      {"worst case: eight bytes, nine out", [] { return Bytes{1, 2, 3, 4, 5, 6, 7, 8}; }, false},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes data = c.make();
    Bytes stream;
    const int n = compress_guarded(data, &stream);
    if (!c.fits) {
      EXPECT_EQ(n, -1);
      continue;
    }
    ASSERT_GE(n, 0);
    EXPECT_LE(size_t(n), data.size());
    Bytes back(data.size() + kGuardBytes, kGuard);
    ASSERT_EQ(graphlib_decompress(stream.data(), n, back.data(), int(data.size())), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(back[data.size()], kGuard);
    // Every byte of the stream is needed: without its last one it falls short.
    if (n > 0) {
      EXPECT_EQ(graphlib_decompress(stream.data(), n - 1, back.data(), int(data.size())), -1);
    }
  }
}

TEST(Lzss, RunStartsWithALiteralThenFullLengthReferences) {
  const Bytes data(10000, 'A');
  Bytes stream;
  ASSERT_GT(compress_guarded(data, &stream), 0);
  EXPECT_EQ(stream[0], 0x01);  // one literal, then seven references
  EXPECT_EQ(stream[1], 'A');
  for (int k = 0; k < 7; k++) EXPECT_EQ(stream[3 + 2 * k] & 0x0F, 15) << k;
  // 1 literal + 555 references of 18 + one of 9: 556 items in 70 groups.
  EXPECT_EQ(stream.size(), 70u + 1 + 2 * 556);
}

struct HandStream {
  const char* name;
  Bytes stream;
  std::string expected;
};

TEST(Lzss, HandWrittenStreamsDecode) {
  const HandStream cases[] = {
      // literal a, literal b, ring 4078 for 4 (overlapping its own output),
      // ring 4075 for 3 (blanks), literal z: flag bits 1, 1, 0, 0, 1.
      {"literals and references", {0x13, 'a', 'b', 0xEE, 0xF1, 0xEB, 0xF0, 'z'}, "ababab   z"},
      // Ring 4060 (4078 - 18) for 18: all blanks.
      {"blanks from the ring's start", {0x00, 0xDC, 0xFF}, std::string(18, ' ')},
      // Ring 0 for 5: blanks too.
      {"ring position 0", {0x00, 0x00, 0x02}, std::string(5, ' ')},
      // Eight literals, then a second flag byte and a reference to them.
      {"a second group",
       {0xFF, '1', '2', '3', '4', '5', '6', '7', '8', 0x00, 0xEE, 0xF5},
       "12345678"
       "12345678"},
  };
  for (const HandStream& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out(c.expected.size() + kGuardBytes, kGuard);
    ASSERT_EQ(graphlib_decompress(c.stream.data(), int(c.stream.size()), out.data(),
                                  int(c.expected.size())),
              0);
    EXPECT_EQ(std::string(out.begin(), out.begin() + long(c.expected.size())), c.expected);
    EXPECT_EQ(out[c.expected.size()], kGuard);
    // One byte short of its stream, each falls short.
    EXPECT_EQ(graphlib_decompress(c.stream.data(), int(c.stream.size()) - 1, out.data(),
                                  int(c.expected.size())),
              -1);
  }
}

TEST(Lzss, LengthBoundsTheOutputNotTheStream) {
  // A reference of 18 read for one byte writes that byte only.
  const Bytes stream = {0x00, 0xDC, 0xFF};
  Bytes out(8, kGuard);
  ASSERT_EQ(graphlib_decompress(stream.data(), int(stream.size()), out.data(), 1), 0);
  EXPECT_EQ(out[0], ' ');
  EXPECT_EQ(out[1], kGuard);
  // Nothing asked, nothing read: an empty stream is enough.
  EXPECT_EQ(graphlib_decompress(nullptr, 0, out.data(), 0), 0);
  EXPECT_EQ(graphlib_decompress(stream.data(), 0, out.data(), 1), -1);
  EXPECT_EQ(graphlib_decompress(stream.data(), 3, out.data(), -1), -1);
}

// The sample palette's colour tables, read as the game reads them.
class GreyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(dir_.path());
    testsupport::use_file_layer_for_colors();
    ASSERT_TRUE(sample::write_file(dir_.path() / "color.pal",
                                   sample::color_file_bytes(sample::sample_palette(), false)));
    ASSERT_EQ(color_load_table("color.pal"), 1);
  }
  void TearDown() override {
    color_exit();
    fs::current_path(saved_);
  }
  testsupport::TempDir dir_;
  fs::path saved_;
};

// Index of the sample palette's colour cube entry (levels 0..5).
int cube(int r, int g, int b) { return 32 + r * 36 + g * 6 + b; }

TEST_F(GreyTest, BrightnessAndGreyByHand) {
  // White (31, 31, 31): 62 * 240 / 510 = 29, the grey ramp's entry 29 (59).
  // Red (31, 0, 0): 31 * 240 / 510 = 14, ramp entry 14 (29, exactly 14 * 8 + 4 >> 2).
  // Cube (38, 12, 25) is 5-bit (19, 6, 12): 25 * 240 / 510 = 11, ramp entry 11.
  struct Case {
    int index, max, grey;
  } cases[] = {{31, 31, 29}, {cube(5, 0, 0), 31, 14}, {cube(3, 1, 2), 19, 11}, {0, 0, 0}};
  memset(grey_table, 0xAB, sizeof(grey_table));
  graphlib_make_grey_table(0, 255);
  for (const Case& c : cases) {
    EXPECT_EQ(graphlib_color_max(c.index), c.max) << c.index;
    EXPECT_EQ(grey_table[c.index], c.grey) << c.index;
  }

  // A 3 x 2 rectangle in rows of 5: the last two of each row stay.
  const uint8_t red = uint8_t(cube(5, 0, 0));
  uint8_t rect[2 * 5] = {31, red, 31, 31, red, red, 31, red, 31, red};
  graphlib_remap_rect(rect, 3, 2, 5);
  EXPECT_EQ(Bytes(rect, rect + 10), (Bytes{29, 14, 29, 31, red, 14, 29, 14, 31, red}));
}

TEST_F(GreyTest, BadRangesChangeNothing) {
  for (auto [first, last] : {std::pair{10, 5}, {-1, 5}, {0, 256}}) {
    memset(grey_table, 0xAB, sizeof(grey_table));
    graphlib_make_grey_table(first, last);
    EXPECT_EQ(Bytes(grey_table, grey_table + 256), Bytes(256, 0xAB)) << first << " " << last;
  }
  graphlib_make_grey_table(31, 31);
  EXPECT_EQ(grey_table[31], 29);
  EXPECT_EQ(grey_table[30], 0xAB);
}

TEST(Graphlib, Blits) {
  // Mask: non-zero source pixels take the colour; the pitches are kept.
  const uint8_t src[2 * 3] = {0, 5, 0, 7, 0, 1};
  uint8_t dest[2 * 4];
  memset(dest, 9, sizeof(dest));
  graphlib_mask_blit(src, 2, 2, 3, dest, 4, 200);
  EXPECT_EQ(Bytes(dest, dest + 8), (Bytes{9, 200, 9, 9, 200, 9, 9, 9}));

  // Translucent: table[(s & 15) * 256 + d].
  Bytes table(16 * 256);
  for (size_t i = 0; i < table.size(); i++) table[i] = uint8_t(i / 256 * 16 + i % 16);
  const uint8_t tsrc[2] = {0x13, 0x02};
  uint8_t tdest[2] = {4, 5};
  graphlib_translucent_blit(tsrc, 2, 1, 2, tdest, 2, table.data());
  EXPECT_EQ(tdest[0], 3 * 16 + 4);
  EXPECT_EQ(tdest[1], 2 * 16 + 5);

  // 1-bit bitmap of 16 x 2 pixels; columns 6..9 of rows 0..1 land at (1, 1).
  const uint8_t bits[2 * 2] = {0b00000010, 0b11000000, 0b00000001, 0b00100000};
  uint8_t out[3 * 6];
  memset(out, 0, sizeof(out));
  graphlib_bitmap_to_buf(6, 0, 9, 1, out, 1, bits, 1, 16, 6, 7);
  EXPECT_EQ(Bytes(out, out + 18), (Bytes{0, 0, 0, 0, 0, 0,  //
                                         0, 7, 0, 7, 7, 0,  //
                                         0, 0, 7, 0, 0, 0}));
}

TEST_F(GreyTest, IffPictureWindowIsReadThroughTheColourTable) {
  Bytes iff = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'B', 'M', ' '};
  iff.insert(iff.end(), {'B', 'M', 'H', 'D', 0, 0, 0, 20, 0, 4, 0, 2});
  iff.resize(iff.size() + 18, 0);
  iff.insert(iff.end(), {'C', 'M', 'A', 'P', 0, 0, 3, 0});
  for (int i = 0; i < 256; i++) {
    // 1 is white, 2 pure red, the rest black.
    iff.push_back(uint8_t(i == 1 || i == 2 ? 255 : 0));
    iff.push_back(uint8_t(i == 1 ? 255 : 0));
    iff.push_back(uint8_t(i == 1 ? 255 : 0));
  }
  // Rows 1 1 1 0 and 2 1 2 1: a run of three, then five bytes as they are.
  iff.insert(iff.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, 9, 254, 1, 4, 0, 2, 1, 2, 1});
  ASSERT_TRUE(sample::write_file(dir_.path() / "pic.iff", iff));

  uint8_t out[8];
  memset(out, kGuard, sizeof(out));
  EXPECT_EQ(graphlib_load_iff("pic.iff", out, 0, 1, 0, 2, 1), 4);
  const uint8_t white = uint8_t(color_index_of(0x7FFF));
  const uint8_t red = uint8_t(color_index_of(31 << 10));
  EXPECT_EQ(Bytes(out, out + 5), (Bytes{white, white, white, red, kGuard}));

  EXPECT_EQ(graphlib_load_iff("missing.iff", out, 0, 0, 0, 1, 1), -1);
  // Cut inside the body: what came is placed, and the width is still known.
  iff.resize(iff.size() - 3);
  ASSERT_TRUE(sample::write_file(dir_.path() / "cut.iff", iff));
  memset(out, kGuard, sizeof(out));
  EXPECT_EQ(graphlib_load_iff("cut.iff", out, 0, 0, 0, 3, 1), 4);
  EXPECT_EQ(Bytes(out, out + 7), (Bytes{white, white, white, 0, red, kGuard, kGuard}));
}

}  // namespace
