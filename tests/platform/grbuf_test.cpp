// Drawing primitives against pictures built independently here.
#include "platform/grbuf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/color.h"
#include "platform/svga.h"

namespace {

// A buffer with a margin of guard bytes around a w x h picture, so that a
// primitive writing outside its rectangle shows up.
struct Canvas {
  static constexpr int kMargin = 8;
  static constexpr uint8_t kGuard = 0xEE;
  int w;
  int h;
  int pitch;
  std::vector<uint8_t> bytes;

  Canvas(int width, int height, uint8_t fill = 0)
      : w(width),
        h(height),
        pitch(width + 2 * kMargin),
        bytes(size_t(pitch) * (height + 2 * kMargin), kGuard) {
    for (int y = 0; y < h; y++) std::memset(at(0, y), fill, size_t(w));
  }
  uint8_t* at(int x, int y) { return &bytes[size_t(y + kMargin) * pitch + kMargin + x]; }
  uint8_t get(int x, int y) const { return bytes[size_t(y + kMargin) * pitch + kMargin + x]; }
  uint8_t* buf() { return at(0, 0); }
  // The picture as text, one row a line: '.' for 0, else the value's digit.
  std::string picture() const {
    std::string out;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        uint8_t v = get(x, y);
        out += v == 0 ? '.' : char('0' + v % 10);
      }
      out += '\n';
    }
    return out;
  }
  bool guards_intact() const {
    for (int y = -kMargin; y < h + kMargin; y++) {
      for (int x = -kMargin; x < w + kMargin; x++) {
        if (x >= 0 && x < w && y >= 0 && y < h) continue;
        if (bytes[size_t(y + kMargin) * pitch + kMargin + x] != kGuard) return false;
      }
    }
    return true;
  }
  std::set<std::pair<int, int>> set_pixels() const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        if (get(x, y) != 0) out.insert({x, y});
      }
    }
    return out;
  }
};

std::string rows(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\n";
  return out;
}

struct MmxGuard {
  int saved = mmx_enabled;
  ~MmxGuard() { mmx_enabled = saved; }
};

TEST(DrawLine, EdgeCasesOfThePrimitive) {
  {
    Canvas c(6, 2);
    draw_line(c.buf(), c.pitch, 0, 0, 3, 0, 1);  // horizontal: x2 left out
    EXPECT_EQ(c.picture(), rows({"111...", "......"}));
  }
  {
    Canvas c(2, 5);
    draw_line(c.buf(), c.pitch, 0, 3, 0, 0, 1);  // vertical: both ends
    EXPECT_EQ(c.picture(), rows({"1.", "1.", "1.", "1.", ".."}));
  }
  {
    Canvas c(8, 8);
    draw_line(c.buf(), c.pitch, 0, 0, 7, 7, 1);  // 45 degrees: the full diagonal
    for (int i = 0; i < 8; i++) EXPECT_EQ(c.get(i, i), 1) << i;
    EXPECT_EQ(c.set_pixels().size(), 8u);
  }
  {
    Canvas c(4, 4);
    draw_line(c.buf(), c.pitch, 3, 0, 0, 3, 2);  // the other diagonal, length 3 mod 4
    EXPECT_EQ(c.picture(), rows({"...2", "..2.", ".2..", "2..."}));
  }
}

// Every line is continuous, holds both ends, stays within one pixel of the
// ideal line, and is the same drawn in either direction.
TEST(DrawLine, ShapeOverManyEndpoints) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(0, 39);
  for (int n = 0; n < 400; n++) {
    int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    if (x1 == x2 || y1 == y2) continue;
    Canvas a(40, 40);
    Canvas b(40, 40);
    draw_line(a.buf(), a.pitch, x1, y1, x2, y2, 5);
    draw_line(b.buf(), b.pitch, x2, y2, x1, y1, 5);
    ASSERT_TRUE(a.guards_intact());
    ASSERT_EQ(a.bytes, b.bytes) << x1 << "," << y1 << " " << x2 << "," << y2;
    auto pixels = a.set_pixels();
    EXPECT_TRUE(pixels.count({x1, y1}) && pixels.count({x2, y2}));
    const bool xmajor = std::abs(y2 - y1) < std::abs(x2 - x1);
    std::set<int> majors;
    for (auto [px, py] : pixels) {
      // Distance along the minor axis from the ideal line.
      double off;
      if (xmajor) {
        off = std::abs(y1 + double(y2 - y1) * (px - x1) / (x2 - x1) - py);
        majors.insert(px);
      } else {
        off = std::abs(x1 + double(x2 - x1) * (py - y1) / (y2 - y1) - px);
        majors.insert(py);
      }
      EXPECT_LE(off, 1.0) << x1 << "," << y1 << " " << x2 << "," << y2 << " at " << px << "," << py;
    }
    const int len = xmajor ? std::abs(x2 - x1) : std::abs(y2 - y1);
    EXPECT_EQ(int(majors.size()), len + 1) << x1 << "," << y1 << " " << x2 << "," << y2;
  }
}

TEST(DrawBox, OutlineAndShadedEdges) {
  Canvas c(8, 6);
  draw_box(c.buf(), c.pitch, 1, 1, 6, 4, 3);
  EXPECT_EQ(c.picture(),
            rows({"........", ".333333.", ".3....3.", ".3....3.", ".333333.", "........"}));
  Canvas s(8, 6);
  draw_shaded_box(s.buf(), s.pitch, 1, 1, 6, 4, 1, 2);
  // Top and left in the first colour, bottom and right in the second; the
  // left edge is drawn after the bottom, the right after the top.
  EXPECT_EQ(s.picture(),
            rows({"........", ".111112.", ".1....2.", ".1....2.", ".122222.", "........"}));
  EXPECT_TRUE(s.guards_intact());
}

TEST(DrawCircle, SmallRadii) {
  Canvas one(3, 3);
  draw_circle(one.buf(), one.pitch, 1, 1, 1, 4);
  EXPECT_EQ(one.picture(), rows({".4.", "4.4", ".4."}));
  Canvas three(7, 7);
  draw_circle(three.buf(), three.pitch, 3, 3, 3, 4);
  EXPECT_EQ(three.picture(),
            rows({"..444..", ".4...4.", "4.....4", "4.....4", "4.....4", ".4...4.", "..444.."}));
  EXPECT_TRUE(three.guards_intact());
}

TEST(BufFill, EveryWidthAndAlignment) {
  for (int x0 = 0; x0 < 4; x0++) {
    for (int w = 0; w <= 11; w++) {
      Canvas c(16, 3, 9);
      buf_fill(c.at(x0, 1), w, 2, c.pitch, 0x107);  // only the low byte counts
      for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 16; x++) {
          const bool inside = y >= 1 && x >= x0 && x < x0 + w;
          ASSERT_EQ(c.get(x, y), inside ? 7 : 9) << x0 << " " << w << " " << x << "," << y;
        }
      }
      ASSERT_TRUE(c.guards_intact());
    }
  }
}

TEST(BufTexture, WrapsBothOffsets) {
  // A 3 x 2 texture: header {u16 width, u16 height}, then the pixels.
  std::vector<uint8_t> tex(4 + 6);
  const uint16_t tw = 3, th = 2;
  std::memcpy(&tex[0], &tw, 2);
  std::memcpy(&tex[2], &th, 2);
  const uint8_t pix[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(&tex[4], pix, 6);
  Canvas c(7, 5);
  buf_texture(c.buf(), 7, 5, c.pitch, tex.data(), 4, 3);  // both past the texture's size
  for (int y = 0; y < 5; y++) {
    for (int x = 0; x < 7; x++) EXPECT_EQ(c.get(x, y), pix[((y + 3) % 2) * 3 + (x + 4) % 3]);
  }
  EXPECT_TRUE(c.guards_intact());
}

TEST(RowCopies, OpaqueAndTransparentOnBothPaths) {
  MmxGuard guard;
  std::mt19937 rng(3);
  for (int mmx = 0; mmx <= 1; mmx++) {
    mmx_enabled = mmx;
    for (int x0 = 0; x0 < 8; x0++) {
      for (int w = 0; w <= 21; w++) {
        std::vector<uint8_t> src(size_t(w) * 3 + 1);
        // About a third of the source pixels are the transparent 0.
        for (uint8_t& v : src) v = rng() % 3 == 0 ? 0 : uint8_t(1 + rng() % 250);
        Canvas opaque(32, 3, 0xAB);
        Canvas trans(32, 3, 0xAB);
        buf_to_buf(src.data() + 1, w, 3, w, opaque.at(x0, 0), opaque.pitch);
        trans_buf_to_buf(src.data() + 1, w, 3, w, trans.at(x0, 0), trans.pitch);
        for (int y = 0; y < 3; y++) {
          for (int x = 0; x < 32; x++) {
            const bool inside = x >= x0 && x < x0 + w;
            const uint8_t s = inside ? src[1 + size_t(y) * w + (x - x0)] : 0;
            ASSERT_EQ(opaque.get(x, y), inside ? s : 0xAB) << mmx << " " << x0 << " " << w;
            ASSERT_EQ(trans.get(x, y), s != 0 ? s : 0xAB) << mmx << " " << x0 << " " << w;
          }
        }
        ASSERT_TRUE(opaque.guards_intact() && trans.guards_intact());
        Canvas other(32, 3, 0xAB);
        aligned_copy(other.at(x0, 0), other.pitch, src.data() + 1, w, w, 3);
        ASSERT_EQ(other.bytes, opaque.bytes);
      }
    }
  }
}

// The transparent, table and span copies at every vector level against the
// pictures worked out here, over widths around each block size and every
// alignment of the destination.
TEST(RowCopies, EveryVectorLevelCopiesAsThePlainLoop) {
  MmxGuard guard;
  struct LevelGuard {
    ~LevelGuard() { grbuf_set_vector_level(grbuf_best_vector_level()); }
  } levels;
  mmx_enabled = 1;
  std::mt19937 rng(7);
  uint8_t table[256];
  for (uint8_t& t : table) t = uint8_t(rng());
  constexpr int kRows = 3;
  for (int level = kVectorPlain; level <= grbuf_best_vector_level(); level++) {
    ASSERT_EQ(grbuf_set_vector_level(level), level);
    for (int w : {0, 1, 3, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 80, 127, 128, 129, 200}) {
      for (int x0 = 0; x0 < 8; x0++) {
        std::vector<uint8_t> src(size_t(w) * kRows + 1);
        // Runs of transparent pixels and single ones.
        for (size_t i = 0; i < src.size(); i++)
          src[i] = (i / 9) % 3 == 0 || rng() % 5 == 0 ? 0 : uint8_t(1 + rng() % 255);
        int first[kRows], count[kRows];
        for (int y = 0; y < kRows; y++) {
          first[y] = w == 0 ? 0 : int(rng() % w);
          count[y] = w == 0 ? 0 : int(rng() % (w - first[y] + 1));
        }
        const int cut0 = w / 5, cut1 = w - 1 - w / 7;  // the span copy's columns
        Canvas trans(216, kRows, 0xAB), lut(216, kRows, 0xAB), span(216, kRows, 0xAB);
        trans_buf_to_buf(src.data() + 1, w, kRows, w, trans.at(x0, 0), trans.pitch);
        table_trans_buf_to_buf(src.data() + 1, w, kRows, w, lut.at(x0, 0), lut.pitch, table);
        if (cut0 <= cut1) {
          span_buf_to_buf(src.data() + 1 + cut0, kRows, w, span.at(x0 + cut0, 0), span.pitch, first,
                          count, cut0, cut1);
        }
        for (int y = 0; y < kRows; y++) {
          for (int x = 0; x < 216; x++) {
            const int i = x - x0;
            const bool inside = i >= 0 && i < w;
            const uint8_t s = inside ? src[1 + size_t(y) * w + i] : 0;
            const bool in_span =
                inside && i >= cut0 && i <= cut1 && i >= first[y] && i < first[y] + count[y];
            ASSERT_EQ(trans.get(x, y), s != 0 ? s : 0xAB) << level << " " << w << " " << x0;
            ASSERT_EQ(lut.get(x, y), s != 0 ? table[s] : 0xAB) << level << " " << w << " " << x0;
            ASSERT_EQ(span.get(x, y), in_span ? s : 0xAB) << level << " " << w << " " << x0;
          }
        }
        ASSERT_TRUE(trans.guards_intact() && lut.guards_intact() && span.guards_intact());
      }
    }
  }
  EXPECT_EQ(grbuf_set_vector_level(kVectorAvx512 + 1), grbuf_best_vector_level());
  EXPECT_EQ(grbuf_set_vector_level(-1), kVectorPlain);
}

TEST(RowCopies, MaskedAndMirrored) {
  const uint8_t src[2 * 4] = {1, 0, 3, 4, 0, 6, 7, 8};
  const uint8_t mask[2 * 4] = {1, 1, 0, 1, 0, 1, 1, 0};
  Canvas m(4, 2, 9);
  mask_buf_to_buf(src, 4, 2, 4, mask, 4, m.buf(), m.pitch);
  EXPECT_EQ(m.picture(), rows({"1.94", "9679"}));
  Canvas mt(4, 2, 9);
  mask_trans_buf_to_buf(src, 4, 2, 4, mask, 4, mt.buf(), mt.pitch);
  EXPECT_EQ(mt.picture(), rows({"1994", "9679"}));
  Canvas mirror(4, 2, 9);
  mirror_trans_buf_to_buf(src, 4, 2, 4, mirror.buf(), mirror.pitch);
  EXPECT_EQ(mirror.picture(), rows({"4391", "8769"}));
  Canvas swap(4, 2);
  buf_to_buf(src, 4, 2, 4, swap.buf(), swap.pitch);
  buf_swap_colors(swap.buf(), 4, 2, swap.pitch, 3, 7);
  EXPECT_EQ(swap.picture(), rows({"1.74", ".638"}));
}

TEST(BufScale, BlocksAndReduction) {
  const uint8_t src[4] = {1, 2, 3, 4};
  Canvas up(4, 4);
  buf_scale(src, 2, 2, 2, up.buf(), 4, 4, up.pitch);
  EXPECT_EQ(up.picture(), rows({"1122", "1122", "3344", "3344"}));
  Canvas down(1, 1);
  buf_scale(src, 2, 2, 2, down.buf(), 1, 1, down.pitch);
  EXPECT_EQ(down.get(0, 0), 4);  // the last source pixel
  EXPECT_TRUE(up.guards_intact() && down.guards_intact());

  // 3 x 1 to 7 x 2: blocks of columns 0-1, 2-3, 4-6.
  const uint8_t row[3] = {5, 0, 6};
  Canvas odd(7, 2, 9);
  buf_scale(row, 3, 1, 3, odd.buf(), 7, 2, odd.pitch);
  EXPECT_EQ(odd.picture(), rows({"55..666", "55..666"}));
  Canvas trans(7, 2, 9);
  trans_buf_scale(row, 3, 1, 3, trans.buf(), 7, 2, trans.pitch);
  EXPECT_EQ(trans.picture(), rows({"5599666", "5599666"}));
  EXPECT_TRUE(odd.guards_intact() && trans.guards_intact());
}

TEST(BufOutline, RingsAndEdges) {
  Canvas c(5, 5);
  *c.at(2, 2) = 1;
  buf_outline(c.buf(), 5, 5, c.pitch, 7);
  EXPECT_EQ(c.picture(), rows({".....", ".777.", ".717.", ".777.", "....."}));

  // A shape touching the top row: the row pass skips the first and last
  // rows, the column pass closes the rest.
  Canvas e(5, 4);
  *e.at(1, 0) = 1;
  *e.at(2, 0) = 1;
  *e.at(2, 1) = 1;
  buf_outline(e.buf(), 5, 4, e.pitch, 7);
  EXPECT_EQ(e.picture(), rows({".117.", ".717.", ".777.", "....."}));
  EXPECT_TRUE(e.guards_intact());
}

// Both colours change places in one pass (an a turned into b is not turned
// back), only inside the rectangle.
TEST(BufSwapColors, BothWaysInsideTheRectangle) {
  Canvas c(4, 2);
  const uint8_t start[8] = {1, 2, 3, 2, 1, 1, 2, 1};
  for (int i = 0; i < 8; i++) *c.at(i % 4, i / 4) = start[i];
  buf_swap_colors(c.buf(), 3, 2, c.pitch, 1, 2);
  EXPECT_EQ(c.picture(), rows({"2132", "2211"}));
  EXPECT_TRUE(c.guards_intact());
}

TEST(BufIntensity, UsesLevel147OfTheIntensityTable) {
  for (int p = 0; p < 256; p++) intensity_table[(p << 8) | 147] = uint8_t(255 - p);
  uint8_t buf[6] = {0, 1, 2, 200, 255, 9};
  buf_intensity(buf, 2, 3, 2);
  const uint8_t want[6] = {255, 254, 253, 55, 0, 246};
  EXPECT_EQ(std::memcmp(buf, want, 6), 0);
}

}  // namespace

// A 3 x 2 source of 1..6 put at each place of a 4 x 3 buffer of 9s: what
// lies outside the buffer is left out, on every side.
TEST(BlitClipped, CutsTheSourceToTheBuffer) {
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  struct Case {
    int x, y;
    const char* rows;  // the buffer after, row by row
  };
  const Case cases[] = {
      {0, 0, "1239 4569 9999"},  {2, 1, "9999 9912 9945"}, {-2, -1, "6999 9999 9999"},
      {3, 2, "9999 9999 9991"},  {4, 0, "9999 9999 9999"}, {0, -2, "9999 9999 9999"},
      {-1, 2, "9999 9999 2399"},
  };
  for (const Case& c : cases) {
    uint8_t buf[12];
    std::memset(buf, 9, sizeof(buf));
    blit_clipped(src, 3, 2, 3, buf, 4, 3, c.x, c.y);
    std::string got;
    for (int i = 0; i < 12; ++i) {
      if (i > 0 && i % 4 == 0) got += ' ';
      got += char('0' + buf[i]);
    }
    EXPECT_EQ(got, c.rows) << "at " << c.x << "," << c.y;
  }
  // Transparent copies keep the destination under the source's zeros.
  const uint8_t holes[4] = {0, 7, 7, 0};
  uint8_t buf[4] = {9, 9, 9, 9};
  blit_clipped(holes, 2, 2, 2, buf, 2, 2, 0, 0, trans_buf_to_buf);
  EXPECT_EQ(std::string(buf, buf + 4), std::string("\x09\x07\x07\x09", 4));
  blit_clipped(nullptr, 2, 2, 2, buf, 2, 2, 0, 0);  // nothing, no crash
}
