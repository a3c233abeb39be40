/*
 * Builds a movie as a byte stream: each call adds opcodes to the open chunk, and closing a chunk
 * moves it, behind its length, to the output. Set-up opcodes wait in the open chunk and leave with
 * the first frame. Coding a frame swaps two picture buffers that mirror a player's, matches the
 * blocks of the new picture against them and carries the chosen codings out there, so that later
 * frames copy from what a player holds. A turn counter shared by block choice, search and mask
 * lengths drives the vary mode. The audio format must be set before compressed samples, and
 * finishing comes last.
 */
#include "tools/sample/mve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "sample.h"

namespace sample::mve {

namespace {

constexpr int kB = 8;  // block size
// Lengths of opcodes and chunks are stored in 16 bits; anything longer sets too_long_, and
// finish() then returns no bytes.
constexpr size_t kMostLength = 65535;

struct Vec {
  int dx, dy;
};

// The low four bits give dx and the high four dy, each from -8 to 7: 0x9A is (2, 1), and 0x88 is
// no move at all.
Vec near_of(int b) { return {(b & 15) - 8, (b >> 4) - 8}; }
// Bytes 0 to 55 reach 8 to 14 pixels right and 0 to 7 down; the rest reach 8 to 14 down and up to
// 14 to either side, so 60 gives (-10, 8). The source therefore never overlaps the block itself.
Vec far_of(int b) {
  if (b < 56) return {8 + b % 7, b / 7};
  return {-14 + (b - 56) % 29, 8 + (b - 56) / 29};
}

using Block = std::array<uint16_t, 64>;

// An area of a block: origin and size in pixels.
struct Area {
  int x, y, w, h;
};

// Returns the distinct colours in ascending order, which the set provides. An area with pixels
// gives at least one, as pair_for needs.
std::vector<uint16_t> colours_in(const Block& t, Area a) {
  std::set<uint16_t> s;
  for (int y = a.y; y < a.y + a.h; ++y) {
    for (int x = a.x; x < a.x + a.w; ++x) s.insert(t[size_t(y * kB + x)]);
  }
  return {s.begin(), s.end()};
}

// Compares each pixel with the top left one of its cell, with cells counted from the area's own
// corner. Only after this holds may pack() read a single pixel for a cell.
bool uniform_cells(const Block& t, Area a, int cw, int ch) {
  for (int y = a.y; y < a.y + a.h; ++y) {
    for (int x = a.x; x < a.x + a.w; ++x) {
      const int cx = a.x + (x - a.x) / cw * cw, cy = a.y + (y - a.y) / ch * ch;
      if (t[size_t(y * kB + x)] != t[size_t(cy * kB + cx)]) return false;
    }
  }
  return true;
}

// Bits packed from bit 0 of the first byte on.
struct Bits {
  std::vector<uint8_t> bytes;
  int used = 0;
  // The lowest bit goes in first, and a fresh zero byte starts at every eighth bit, so the last
  // byte is padded with zeros. Putting 1 and then 2 in two bits each gives the byte 9.
  void put(unsigned v, int n) {
    for (int i = 0; i < n; ++i) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((v >> i) & 1) bytes.back() |= uint8_t(1 << (used % 8));
      ++used;
    }
  }
};

// The indexes into `pal` of the cells of an area, `bits` bits each.
std::vector<uint8_t> pack(const Block& t, Area a, int cw, int ch, const std::vector<uint16_t>& pal,
                          int bits) {
  // Cells go row by row, each read at its top left pixel. A colour that is not in the palette
  // would silently become index 0, so callers pass a palette that covers the area.
  Bits out;
  for (int y = a.y; y < a.y + a.h; y += ch) {
    for (int x = a.x; x < a.x + a.w; x += cw) {
      const uint16_t c = t[size_t(y * kB + x)];
      unsigned index = 0;
      // The last slot holding the colour (a one-colour pair has it twice).
      for (size_t i = 0; i < pal.size(); ++i) {
        if (pal[i] == c) index = unsigned(i);
      }
      out.put(index, bits);
    }
  }
  return out.bytes;
}

}  // namespace

// The steps of the compressed sound, built once on the first call. The first 44 equal their index,
// the next 84 come from the list, and entry 256 - i is the negative of entry i: 44 gives 47 and
// 212 gives -47. The negative values at the list's end are large upward steps modulo 65536, so
// -29973 acts as +35563 once the sum wraps.
const std::array<int16_t, 256>& delta_table() {
  static const std::array<int16_t, 256> table = [] {
    static constexpr int kUpper[] = {
        47,    51,    56,    61,    66,     72,     79,     86,     94,     102,    112,   122,
        133,   145,   158,   173,   189,    206,    225,    245,    267,    292,    318,   348,
        379,   414,   452,   493,   538,    587,    640,    699,    763,    832,    908,   991,
        1081,  1180,  1288,  1405,  1534,   1673,   1826,   1993,   2175,   2373,   2590,  2826,
        3084,  3365,  3672,  4008,  4373,   4772,   5208,   5683,   6202,   6767,   7385,  8059,
        8794,  9597,  10472, 11428, 12471,  13609,  14851,  16206,  17685,  19298,  21060, 22981,
        25078, 27367, 29864, 32589, -29973, -26728, -23186, -19322, -15105, -10503, -5481, -1};
    std::array<int16_t, 256> t{};
    for (int i = 0; i < 44; ++i) t[size_t(i)] = int16_t(i);
    for (int i = 44; i < 128; ++i) t[size_t(i)] = int16_t(kUpper[i - 44]);
    for (int i = 1; i < 128; ++i) t[size_t(256 - i)] = int16_t(-t[size_t(i)]);
    // Neither loop reaches this entry: the first half ends at 127 and the mirrored half begins at
    // 129.
    t[128] = 1;
    return t;
  }();
  return table;
}

// A choice for one block: its data, and what it does to the buffers.
struct Choice {
  // The defaults describe a pattern coding that paints the block, so patterns() sets just code,
  // form and data.
  int code = 11;
  int form = 0;
  std::vector<uint8_t> data;  // main stream
  // Stays -1 when the block has no byte in that stream; cost() and code_blocks() test for that.
  int motion = -1;            // the motion stream's byte (16-bit 2, 3, 4)
  // The kind steers apply(): kLeave touches neither buffer, kPixels paints the block into both,
  // and kCopy also moves the half picture's rows from the source at (dx, dy) from the block.
  enum Kind { kLeave, kPixels, kCopy } kind = kPixels;
  bool from_cur = false;
  int dx = 0, dy = 0;
};

// Works on the writer's buffers through a reference, so it sees a swap and the blocks already
// applied in this frame.
struct Writer::Model {
  Writer& w;
  int W, H;
  bool wide;

  // Low byte first. A byte movie drops the high byte, so its pictures must keep to values below
  // 256.
  void put_colour(std::vector<uint8_t>& d, uint16_t c) const {
    d.push_back(uint8_t(c));
    if (wide) d.push_back(uint8_t(c >> 8));
  }
  uint16_t flag() const { return wide ? 0x8000 : 0; }

  bool inside(int x0, int y0) const { return x0 >= 0 && y0 >= 0 && x0 + kB <= W && y0 + kB <= H; }
  // A source that is not wholly inside the picture counts as no match, so the searches can try
  // vectors past the edges; the test comes before the row address is formed.
  bool equals(const std::vector<uint16_t>& buf, int x0, int y0, const Block& t) const {
    if (!inside(x0, y0)) return false;
    for (int r = 0; r < kB; ++r) {
      const uint16_t* row = &buf[size_t((y0 + r) * W + x0)];
      if (!std::equal(row, row + kB, &t[size_t(r * kB)])) return false;
    }
    return true;
  }

  // Two colours for an area: (c0, c1), c0 > c1 when `greater` (bytes), or
  // c0 flagged (words).
  std::pair<uint16_t, uint16_t> pair_for(const std::vector<uint16_t>& cs, bool greater) const {
    // A single colour fills both slots. The list must not be empty.
    uint16_t a = cs[0], b = cs.size() > 1 ? cs[1] : cs[0];
    // Words carry the mark in bit 15 of the first colour, so pixel values have to fit in 15 bits
    // and the order of the two is free.
    if (wide) return {uint16_t(a | (greater ? 0x8000 : 0)), b};
    // Bytes have no spare bit, so the order of the two colours is the mark: first not above second
    // here, first above second below.
    if (!greater) return {std::min(a, b), std::max(a, b)};
    if (a != b) return {std::max(a, b), std::min(a, b)};
    // One colour still needs a strictly falling pair, so an unused neighbour joins it: 5 gives (5,
    // 4). Colour 0 has nothing below it and gives (1, 0), where pack() finds it in slot 1.
    return a > 0 ? std::pair<uint16_t, uint16_t>{a, uint16_t(a - 1)}
                 : std::pair<uint16_t, uint16_t>{1, 0};
  }
  // Four colours: P0 > P1 when g01, P2 > P3 when g23 (flags for words).
  std::vector<uint16_t> four_for(std::vector<uint16_t> cs, bool g01, bool g23) const {
    // Fills up with the smallest unused values, so all four differ and the order of each pair is
    // strict. {3, 9} becomes 0, 1, 3, 9; with g01 it is 1, 0, 3, 9, and with g23 as well 1, 0, 9,
    // 3.
    for (uint16_t v = 0; cs.size() < 4; ++v) {
      if (std::find(cs.begin(), cs.end(), v) == cs.end()) cs.push_back(v);
    }
    std::sort(cs.begin(), cs.end());
    if (g01) std::swap(cs[0], cs[1]);
    if (g23) std::swap(cs[2], cs[3]);
    return cs;
  }
  void put_pair(std::vector<uint8_t>& d, std::pair<uint16_t, uint16_t> p) const {
    put_colour(d, p.first);
    put_colour(d, p.second);
  }
  // The colours as the pixels use them (without the flag).
  static std::vector<uint16_t> plain(std::vector<uint16_t> cs) {
    for (uint16_t& c : cs) c &= 0x7FFF;
    return cs;
  }
  std::vector<uint16_t> put_four(std::vector<uint8_t>& d, const std::vector<uint16_t>& cs, bool g01,
                                 bool g23) const {
    // Words stay in ascending order and get flags instead of swaps. The flag goes on a copy while
    // writing, so the returned palette holds plain colours that pack() can match with the pixels.
    std::vector<uint16_t> p = four_for(cs, wide ? false : g01, wide ? false : g23);
    for (size_t i = 0; i < 4; ++i) {
      uint16_t c = p[i];
      if (wide && ((i == 0 && g01) || (i == 2 && g23))) c |= 0x8000;
      put_colour(d, c);
    }
    return p;
  }

  // Every pattern encoding that gives the block exactly.
  void patterns(const Block& t, std::vector<Choice>& out) const {
    const Area whole{0, 0, 8, 8};
    const std::vector<uint16_t> cs = colours_in(t, whole);
    auto add = [&](int code, int form, std::vector<uint8_t> d) {
      Choice c;
      c.code = code;
      c.form = form;
      c.data = std::move(d);
      out.push_back(std::move(c));
    };
    {  // 11 raw
      // Raw pixels fit every block, so the list of candidates is never empty; choose() relies on
      // this for its modulo and its first entry.
      std::vector<uint8_t> d;
      for (uint16_t v : t) put_colour(d, v);
      add(11, 0, d);
    }
    if (cs.size() == 1) {
      std::vector<uint8_t> d;
      put_colour(d, cs[0]);
      add(14, 0, d);
    }
    if (!wide) {
      // Squares with an even x + y must all equal the first pixel and the odd ones the second. A
      // block of one colour passes too, with both bytes the same.
      const uint16_t a = t[0], b = t[1];
      bool checker = true;
      for (int i = 0; i < 64 && checker; ++i)
        checker = t[size_t(i)] == (((i / 8 + i % 8) & 1) ? b : a);
      if (checker) add(15, 0, {uint8_t(a), uint8_t(b)});
    }
    if (uniform_cells(t, whole, 4, 4)) {
      std::vector<uint8_t> d;
      // The top left pixels of the four quadrants, row by row: 32 is the start of row 4.
      for (int q : {0, 4, 32, 36}) put_colour(d, t[size_t(q)]);
      add(13, 0, d);
    }
    if (uniform_cells(t, whole, 2, 2)) {
      std::vector<uint8_t> d;
      // Sixteen cells of 2 by 2 pixels: i / 4 steps two rows and i % 4 two columns, so cell 6
      // reads pixel 20, which is row 2, column 4.
      for (int i = 0; i < 16; ++i) put_colour(d, t[size_t((i / 4) * 16 + (i % 4) * 2)]);
      add(12, 0, d);
    }
    if (cs.size() <= 2) {
      for (int form = 0; form < 2; ++form) {
        if (form == 1 && !uniform_cells(t, whole, 2, 2)) continue;
        std::vector<uint8_t> d;
        // The order or flag of the pair tells the two forms apart: form 0 has a bit for each
        // pixel, 8 bytes, and form 1 a bit for each 2 by 2 cell, 2 bytes.
        const auto p = pair_for(cs, form == 1);
        put_pair(d, p);
        const std::vector<uint16_t> pal = plain({p.first, p.second});
        const std::vector<uint8_t> bits =
            form == 0 ? pack(t, whole, 1, 1, pal, 1) : pack(t, whole, 2, 2, pal, 1);
        d.insert(d.end(), bits.begin(), bits.end());
        add(7, form, d);
      }
    }
    {  // 8: two colours a quadrant, or a half
      // The quadrants go down the left side first and then down the right, unlike the four colours
      // of code 13.
      const Area quads[4] = {{0, 0, 4, 4}, {0, 4, 4, 4}, {4, 0, 4, 4}, {4, 4, 4, 4}};
      bool ok = true;
      for (const Area& q : quads) ok = ok && colours_in(t, q).size() <= 2;
      if (ok) {
        std::vector<uint8_t> d;
        for (const Area& q : quads) {
          const auto p = pair_for(colours_in(t, q), false);
          put_pair(d, p);
          const std::vector<uint8_t> bits = pack(t, q, 1, 1, plain({p.first, p.second}), 1);
          d.insert(d.end(), bits.begin(), bits.end());
        }
        add(8, 0, d);
      }
      for (int form = 1; form <= 2; ++form) {
        const Area halves[2] = {form == 1 ? Area{0, 0, 4, 8} : Area{0, 0, 8, 4},
                                form == 1 ? Area{4, 0, 4, 8} : Area{0, 4, 8, 4}};
        if (colours_in(t, halves[0]).size() > 2 || colours_in(t, halves[1]).size() > 2) continue;
        std::vector<uint8_t> d;
        for (int h = 0; h < 2; ++h) {
          // A falling or flagged first pair sets the halves apart from the quadrants, whose pairs
          // all ask for the plain order. The second pair then tells left and right (plain) from
          // top and bottom (marked).
          const auto p = pair_for(colours_in(t, halves[h]), h == 0 || form == 2);
          put_pair(d, p);
          const std::vector<uint8_t> bits = pack(t, halves[h], 1, 1, plain({p.first, p.second}), 1);
          d.insert(d.end(), bits.begin(), bits.end());
        }
        add(8, form, d);
      }
    }
    if (cs.size() <= 4) {  // 9: four colours
      struct Form {
        bool g01, g23;
        int cw, ch;
      };
      // The two marks together spell the form. At two bits a cell the indexes take 16 bytes for
      // single pixels, 4 for 2 by 2 cells, and 8 for cells two wide or two high.
      const Form forms[4] = {
          {false, false, 1, 1}, {false, true, 2, 2}, {true, false, 2, 1}, {true, true, 1, 2}};
      for (int f = 0; f < 4; ++f) {
        if (!uniform_cells(t, whole, forms[f].cw, forms[f].ch)) continue;
        std::vector<uint8_t> d;
        const std::vector<uint16_t> pal = put_four(d, cs, forms[f].g01, forms[f].g23);
        const std::vector<uint8_t> bits = pack(t, whole, forms[f].cw, forms[f].ch, pal, 2);
        d.insert(d.end(), bits.begin(), bits.end());
        add(9, f, d);
      }
    }
    {  // 10: four colours a quadrant, or a half
      // The same layouts as code 8, with four colours and two-bit indexes for each part.
      const Area quads[4] = {{0, 0, 4, 4}, {0, 4, 4, 4}, {4, 0, 4, 4}, {4, 4, 4, 4}};
      bool ok = true;
      for (const Area& q : quads) ok = ok && colours_in(t, q).size() <= 4;
      if (ok) {
        std::vector<uint8_t> d;
        for (const Area& q : quads) {
          const std::vector<uint16_t> pal = put_four(d, colours_in(t, q), false, false);
          const std::vector<uint8_t> bits = pack(t, q, 1, 1, pal, 2);
          d.insert(d.end(), bits.begin(), bits.end());
        }
        add(10, 0, d);
      }
      for (int form = 1; form <= 2; ++form) {
        const Area halves[2] = {form == 1 ? Area{0, 0, 4, 8} : Area{0, 0, 8, 4},
                                form == 1 ? Area{4, 0, 4, 8} : Area{0, 4, 8, 4}};
        if (colours_in(t, halves[0]).size() > 4 || colours_in(t, halves[1]).size() > 4) continue;
        std::vector<uint8_t> d;
        for (int h = 0; h < 2; ++h) {
          // Only the first two colours of a half carry a mark: on the first half it rules out the
          // quadrants, and on the second it means top and bottom.
          const std::vector<uint16_t> pal =
              put_four(d, colours_in(t, halves[h]), h == 0 || form == 2, false);
          const std::vector<uint8_t> bits = pack(t, halves[h], 1, 1, pal, 2);
          d.insert(d.end(), bits.begin(), bits.end());
        }
        add(10, form, d);
      }
    }
  }

  // Every copy that gives the block exactly (the first of each kind).
  void copies(const Block& t, int px, int py, std::vector<Choice>& out) const {
    auto copy = [&](int code, bool from_cur, int dx, int dy) {
      Choice c;
      c.code = code;
      c.kind = Choice::kCopy;
      c.from_cur = from_cur;
      c.dx = dx;
      c.dy = dy;
      return c;
    };
    // The buffers were swapped before the search, so this holds the picture from two frames back
    // until the block is coded. Leaving it alone costs no data.
    if (equals(w.cur_, px, py, t)) {
      Choice c;
      c.code = 1;
      c.kind = Choice::kLeave;
      out.push_back(c);
    }
    if (equals(w.prev_, px, py, t)) out.push_back(copy(0, false, 0, 0));
    for (int b = 0; b < 256; ++b) {
      const Vec v = near_of(b);
      // The zero vector is skipped because code 0 says the same without a data byte.
      if ((v.dx != 0 || v.dy != 0) && equals(w.prev_, px + v.dx, py + v.dy, t)) {
        Choice c = copy(4, false, v.dx, v.dy);
        // A word movie collects the vector bytes in a stream of their own, which code_blocks()
        // puts behind the main data; a byte movie keeps them in line.
        if (wide) {
          c.motion = b;
        } else {
          c.data = {uint8_t(b)};
        }
        out.push_back(c);
        break;
      }
    }
    for (int code = 2; code <= 3; ++code) {
      for (int b = 0; b < 256; ++b) {
        Vec v = far_of(b);
        // Code 2 looks to the right and below, where the current buffer still holds old pixels.
        // Code 3 turns the vector round and so looks at blocks already coded in this frame.
        if (code == 3) v = {-v.dx, -v.dy};
        if (equals(w.cur_, px + v.dx, py + v.dy, t)) {
          Choice c = copy(code, true, v.dx, v.dy);
          if (wide) {
            c.motion = b;
          } else {
            c.data = {uint8_t(b)};
          }
          out.push_back(c);
          break;
        }
      }
    }
    // 5 (and 6 for words): any vector in a small window.
    for (int code = 5; code <= (wide ? 6 : 5); ++code) {
      bool found = false;
      for (int dy = -12; dy <= 12 && !found; ++dy) {
        for (int dx = -12; dx <= 12 && !found; ++dx) {
          const bool from_cur = code == 6;
          // From the current buffer only sources apart from the block.
          if (from_cur && std::abs(dx) < 8 && std::abs(dy) < 8) continue;
          // A copy from the same place in the previous buffer is code 0.
          if (!from_cur && dx == 0 && dy == 0) continue;
          if (equals(from_cur ? w.cur_ : w.prev_, px + dx, py + dy, t)) {
            Choice c = copy(code, from_cur, dx, dy);
            // The window ends at 12 either way, so both parts fit in a signed byte: -3 is written
            // as 0xFD.
            c.data = {uint8_t(int8_t(dx)), uint8_t(int8_t(dy))};
            out.push_back(c);
            found = true;
          }
        }
      }
    }
  }

  // Counts only the bytes beyond the four-bit code, which is the same for every choice.
  size_t cost(const Choice& c) const { return c.data.size() + (c.motion >= 0 ? 1 : 0); }

  // In the vary mode the counter picks the candidates in turn. Otherwise the cheapest wins, and on
  // a tie the earlier one stays, so copies go before patterns and leaving the block goes before
  // code 0.
  Choice choose(const Block& t, int px, int py) {
    std::vector<Choice> cands;
    copies(t, px, py, cands);
    patterns(t, cands);
    if (w.options_.vary) return cands[w.turn_++ % cands.size()];
    size_t best = 0;
    for (size_t i = 1; i < cands.size(); ++i) {
      if (cost(cands[i]) < cost(cands[best])) best = i;
    }
    return cands[best];
  }

  // Carries a choice out on the full and the half model.
  void apply(const Choice& c, const Block& t, int px, int py) {
    // The half picture is as wide as the full one but has half the rows, so a block covers four
    // rows there.
    const int hy = py / 2;
    const long half_size = long(W) * (H / 2);
    switch (c.kind) {
      case Choice::kLeave:
        return;
      case Choice::kPixels:
        for (int r = 0; r < kB; ++r) {
          for (int x = 0; x < kB; ++x)
            w.cur_[size_t((py + r) * W + px + x)] = t[size_t(r * kB + x)];
        }
        for (int r = 0; r < 4; ++r) {
          // Every other row of the block is kept, except for the checkerboard of code 15: its even
          // rows are all alike and would give upright stripes, so the first four rows are taken.
          const int from = c.code == 15 ? r : 2 * r;
          for (int x = 0; x < kB; ++x) {
            w.half_cur_[size_t((hy + r) * W + px + x)] = t[size_t(from * kB + x)];
          }
        }
        return;
      case Choice::kCopy: {
        // The full model: the chosen source equals the block.
        for (int r = 0; r < kB; ++r) {
          for (int x = 0; x < kB; ++x)
            w.cur_[size_t((py + r) * W + px + x)] = t[size_t(r * kB + x)];
        }
        // The half model: four rows at half the rows' distance, when the
        // source lies in the buffer.
        const std::vector<uint16_t>& src = c.from_cur ? w.half_cur_ : w.half_prev_;
        // The rows come from the half picture itself and not from the block, so the half picture
        // need not equal every other row of the full one. The division goes towards zero: dy of 5
        // moves two rows down and -5 two rows up.
        const long from = long(hy + c.dy / 2) * W + px + c.dx;
        // When the four source rows are not all within the buffer, the half picture's block keeps
        // what it had.
        if (from < 0 || from + 3L * W + kB > half_size) return;
        for (int r = 0; r < 4; ++r) {
          std::memmove(&w.half_cur_[size_t((hy + r) * W + px)], &src[size_t(from + r * W)],
                       kB * sizeof(uint16_t));
        }
        return;
      }
    }
  }
};

Writer::Writer(const Options& options) : options_(options) {
  const char sig[] = "Quillmark MVE File\x1A";
  // The array's closing zero belongs to the signature: 18 characters, 0x1A and the zero make 20
  // bytes.
  out_.assign(sig, sig + 20);
  put_le16(out_, 26);
  put_le16(out_, 0x0100);
  put_le16(out_, 0x1133);
  const int W = options.width_blocks * kB, H = options.height_blocks * kB;
  // Both buffers start as zeros, so blocks of colour 0 in the first frame can already be coded as
  // left or copied.
  cur_.assign(size_t(W) * size_t(H), 0);
  prev_ = cur_;
  half_cur_.assign(size_t(W) * size_t(H / 2), 0);
  half_prev_ = half_cur_;
  std::vector<uint8_t> body;
  put_le16(body, uint32_t(options.width_blocks));
  put_le16(body, uint32_t(options.height_blocks));
  put_le16(body, 1);
  put_le16(body, options.wide ? 1 : 0);
  // No chunk is closed here: the video set-up stays in chunk_ and goes out with the first frame.
  op(5, 2, body);
}

// The stored length counts the body without the four bytes of length, type and version. A body
// over the limit is only remembered in too_long_, so callers learn of it from finish().
void Writer::op(int type, int version, const std::vector<uint8_t>& body) {
  if (body.size() > kMostLength) too_long_ = true;
  put_le16(chunk_, uint32_t(body.size()));
  chunk_.push_back(uint8_t(type));
  chunk_.push_back(uint8_t(version));
  chunk_.insert(chunk_.end(), body.begin(), body.end());
}

void Writer::end_chunk() {
  // Added before the chunk is measured, so that the chunk's length includes it.
  op(1, 0, {});
  if (chunk_.size() > kMostLength) too_long_ = true;
  put_le16(out_, uint32_t(chunk_.size()));
  put_le16(out_, 0);
  out_.insert(out_.end(), chunk_.begin(), chunk_.end());
  chunk_.clear();
}

void Writer::timer(uint32_t rate, uint16_t subdivision) {
  std::vector<uint8_t> body;
  put_le32(body, rate);
  put_le16(body, subdivision);
  op(2, 0, body);
}

// Keeps the format, because audio_delta() takes the number of channels from it; call this first.
void Writer::audio_setup(const AudioFormat& format, uint32_t buffer_length) {
  audio_ = format;
  std::vector<uint8_t> body;
  put_le16(body, 0);
  // Stereo adds 1, 16-bit 2 and compressed 4, so all three together give 7.
  put_le16(body,
           (format.stereo ? 1u : 0u) | (format.wide ? 2u : 0u) | (format.compressed ? 4u : 0u));
  put_le16(body, uint32_t(format.rate));
  put_le32(body, buffer_length);
  op(3, 1, body);
}

void Writer::audio(const std::vector<uint8_t>& pcm, uint16_t stream_mask) {
  std::vector<uint8_t> body;
  put_le16(body, 0);
  put_le16(body, stream_mask);
  put_le16(body, uint32_t(pcm.size()));
  body.insert(body.end(), pcm.begin(), pcm.end());
  op(8, 0, body);
}

// Returns the samples as a player would rebuild them. Each step is measured from the rebuilt value
// and not from the true previous sample, so rounding errors do not pile up.
std::vector<int16_t> Writer::audio_delta(const std::vector<int16_t>& samples,
                                         uint16_t stream_mask) {
  const int channels = audio_.stereo ? 2 : 1;
  const std::array<int16_t, 256>& delta = delta_table();
  std::vector<uint8_t> body;
  put_le16(body, 0);
  put_le16(body, stream_mask);
  // This is the length after decoding, two bytes a sample: 64 stereo samples state 128, though the
  // body holds 6 + 4 + 62 = 72 bytes.
  put_le16(body, uint32_t(samples.size() * 2));
  std::vector<int16_t> decoded;
  int16_t last[2] = {0, 0};
  for (size_t i = 0; i < samples.size(); ++i) {
    const int ch = int(i % size_t(channels));
    // The first sample of each channel is stored whole and gives the steps their base.
    if (i < size_t(channels)) {
      put_le16(body, uint16_t(samples[i]));
      last[ch] = samples[i];
    } else {
      // The step that lands nearest the sample (wrapping as a player does).
      int best = 0;
      long best_error = -1;
      for (int b = 0; b < 256; ++b) {
        // The sum wraps at 16 bits, which the table's large steps need: -20000 with the step
        // -29973 lands on 15563.
        const int16_t got = int16_t(uint16_t(last[ch] + delta[size_t(b)]));
        const long error = std::abs(long(got) - long(samples[i]));
        // On a tie the lowest index stays, so a repeated sample is coded as 0.
        if (best_error < 0 || error < best_error) {
          best = b;
          best_error = error;
        }
      }
      body.push_back(uint8_t(best));
      last[ch] = int16_t(uint16_t(last[ch] + delta[size_t(best)]));
    }
    decoded.push_back(last[ch]);
  }
  op(8, 0, body);
  return decoded;
}

// Only the length is written; no samples follow.
void Writer::silence(int bytes, uint16_t stream_mask) {
  std::vector<uint8_t> body;
  put_le16(body, 0);
  put_le16(body, stream_mask);
  put_le16(body, uint32_t(bytes));
  op(9, 0, body);
}

void Writer::palette(int first, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> body;
  put_le16(body, uint32_t(first));
  put_le16(body, uint32_t(rgb.size() / 3));
  for (size_t i = 0; i < rgb.size(); ++i) {
    // Components are limited to 63 in the stream and in palette_ alike.
    const uint8_t v = std::min<uint8_t>(rgb[i], 63);
    body.push_back(v);
    const size_t at = size_t(first) * 3 + i;
    if (at < palette_.size()) palette_[at] = v;
  }
  op(12, 0, body);
}

void Writer::packed_palette(const std::vector<std::array<uint8_t, 4>>& entries) {
  std::map<int, std::array<uint8_t, 3>> by_index;
  for (const auto& e : entries) {
    // Entries are index, red, green, blue. An index given twice keeps its last colour.
    by_index[e[0]] = {std::min<uint8_t>(e[1], 63), std::min<uint8_t>(e[2], 63),
                      std::min<uint8_t>(e[3], 63)};
  }
  std::vector<uint8_t> body;
  for (int g = 0; g < 32; ++g) {
    // All 32 mask bytes are written, each followed by the colours it marks. Entries 1 and 200 give
    // mask 2 in group 0 and mask 1 in group 25, so the body has 32 + 6 = 38 bytes.
    uint8_t mask = 0;
    for (int k = 0; k < 8; ++k) {
      if (by_index.count(g * 8 + k)) mask |= uint8_t(1 << k);
    }
    body.push_back(mask);
    for (int k = 0; k < 8; ++k) {
      auto it = by_index.find(g * 8 + k);
      if (it == by_index.end()) continue;
      body.insert(body.end(), it->second.begin(), it->second.end());
      std::memcpy(&palette_[size_t(g * 8 + k) * 3], it->second.data(), 3);
    }
  }
  op(13, 0, body);
}

// The stream gets just the six bytes; the colours are worked out here to keep palette_ in step.
// Each half of the bytes is a first index, rows and columns: rows raise red in the first part and
// green in the second, columns raise blue. With 4 rows and 8 columns, row 2 has level 42 and
// column 7 blue 39.
void Writer::gradient(const std::array<uint8_t, 6>& b) {
  for (int part = 0; part < 2; ++part) {
    const int first = b[size_t(part * 3)], rows = b[size_t(part * 3 + 1)],
              cols = b[size_t(part * 3 + 2)];
    for (int i = 0; i < rows; ++i) {
      for (int j = 0; j < cols; ++j) {
        const int index = first + i * cols + j;
        // The first index plus the area can run past the last entry; those colours are dropped.
        if (index > 255) continue;
        // A single row or column has no range to spread over and gets 0, which also avoids a
        // division by zero.
        const int level = rows > 1 ? 63 * i / (rows - 1) : 0;
        const int blue = cols > 1 ? (63 * j / (cols - 1)) * 5 / 8 : 0;
        palette_[size_t(index) * 3] = uint8_t(part == 0 ? level : 0);
        palette_[size_t(index) * 3 + 1] = uint8_t(part == 0 ? 0 : level);
        palette_[size_t(index) * 3 + 2] = uint8_t(blue);
      }
    }
  }
  op(11, 0, std::vector<uint8_t>(b.begin(), b.end()));
}

// Codes a picture as one byte in the map for each pair of blocks, with the blocks' data apart.
// After the swap prev_ is the last picture and cur_ the one before it, which the new picture
// overwrites block by block.
void Writer::code_blocks(const Picture& picture, std::vector<uint8_t>& map,
                         std::vector<uint8_t>& data) {
  Model m{*this, options_.width_blocks * kB, options_.height_blocks * kB, options_.wide};
  std::swap(cur_, prev_);
  std::swap(half_cur_, half_prev_);
  std::vector<uint8_t> main, motion;
  std::vector<int> codes;  // per pair: low | high << 4
  // Two neighbouring blocks share a map byte, so the width must be an even number of blocks.
  const int pairs = options_.width_blocks / 2;
  for (int by = 0; by < options_.height_blocks; ++by) {
    for (int pair = 0; pair < pairs; ++pair) {
      int code = 0;
      for (int side = 0; side < 2; ++side) {
        const int px = (pair * 2 + side) * kB, py = by * kB;
        Block t{};
        for (int r = 0; r < kB; ++r) {
          for (int x = 0; x < kB; ++x) t[size_t(r * kB + x)] = picture.at(px + x, py + r);
        }
        const Choice c = m.choose(t, px, py);
        // Must run before the next block is chosen, since codes 3 and 6 can copy from blocks just
        // coded.
        m.apply(c, t, px, py);
        main.insert(main.end(), c.data.begin(), c.data.end());
        if (c.motion >= 0) motion.push_back(uint8_t(c.motion));
        usage_.codes[size_t(c.code)]++;
        usage_.forms[size_t(c.code)] |= 1 << c.form;
        // The left block takes the low four bits: left 1 and right 11 give 0xB1.
        code |= c.code << (4 * side);
      }
      codes.push_back(code);
    }
  }
  // Pairs left whole in runs of two and more become skip runs (bytes only).
  map.clear();
  for (size_t i = 0; i < codes.size();) {
    size_t run = 0;
    while (!options_.wide && i + run < codes.size() && codes[i + run] == 0x11) ++run;
    if (run >= 2) {
      // The run length minus 2 has to fit in four bits, hence 17 at most. The low four bits hold
      // 6, a code that byte movies do not use for blocks. A run of 20 becomes 0xF6 for 17 pairs
      // and 0x16 for 3.
      const size_t n = std::min<size_t>(run, 17);
      map.push_back(uint8_t(((n - 2) << 4) | 6));
      usage_.skip_runs++;
      i += n;
    } else {
      map.push_back(uint8_t(codes[i]));
      ++i;
    }
  }
  data.clear();
  if (options_.wide) {
    // The length counts its own two bytes, so it is also the offset at which the motion bytes
    // begin.
    put_le16(data, uint32_t(2 + main.size()));
    data.insert(data.end(), main.begin(), main.end());
    data.insert(data.end(), motion.begin(), motion.end());
  } else {
    data = main;
  }
}

// Codes one picture and closes its chunk, together with any set-up, sound or palette opcodes added
// since the last one. Returns the full picture as the buffers now hold it; the half-height one is
// left in half_.
Picture Writer::frame(const Picture& picture, int palette_first, int palette_count) {
  const int W = options_.width_blocks * kB, H = options_.height_blocks * kB;
  const std::vector<uint8_t> rect = [&] {
    std::vector<uint8_t> r;
    // Seven words make a head of 14 bytes; the last word, at byte 12, is the swap mark.
    for (int v : {0, 0, 0, 0, options_.width_blocks, options_.height_blocks, 1}) {
      put_le16(r, uint32_t(v));
    }
    return r;
  }();
  op(4, 0, {});
  std::vector<uint8_t> show;
  put_le16(show, uint32_t(palette_first));
  put_le16(show, uint32_t(palette_count));
  put_le16(show, 0);
  if (options_.format == Format::kBlocks) {
    std::vector<uint8_t> map, data;
    code_blocks(picture, map, data);
    op(15, 0, map);
    std::vector<uint8_t> body = rect;
    body.insert(body.end(), data.begin(), data.end());
    op(17, 3, body);
    op(7, 1, show);
    end_chunk();
  } else {
    // The map formats: copies from the previous buffer where they fit, from
    // a raw block of this frame with the same pixels, else raw pixels.
    std::swap(cur_, prev_);
    // These formats work on the full buffers alone; the half ones are neither swapped nor written.
    Model m{*this, W, H, options_.wide};
    const bool masked = options_.format == Format::kMasked;
    const int p = options_.wide ? 2 : 1;
    std::vector<uint8_t> words, raw;
    std::vector<int> mask;
    // Remembers where each raw block of this frame stands, so that a later block with the same
    // pixels can point to it.
    std::map<Block, std::pair<int, int>> raws;
    struct Copy {
      int px, py;
      bool from_cur;
      long d;
    };
    // Copies wait here until every raw block is in place. d is the source's distance in pixels,
    // counted along the rows of the picture.
    std::vector<Copy> sweep2;
    for (int by = 0; by < options_.height_blocks; ++by) {
      for (int bx = 0; bx < options_.width_blocks; ++bx) {
        const int px = bx * kB, py = by * kB;
        Block t{};
        for (int r = 0; r < kB; ++r) {
          for (int x = 0; x < kB; ++x) t[size_t(r * kB + x)] = picture.at(px + x, py + r);
        }
        // A block that cur_ already holds gets a 0 in the mask and no word at all.
        if (masked && m.equals(cur_, px, py, t)) {
          mask.push_back(0);
          usage_.masked_left++;
          continue;
        }
        if (masked) mask.push_back(1);
        long word = 0;
        bool done = false;
        // The previous buffer nearby (the vary mode looks further first).
        for (int step = options_.vary ? int(turn_++ % 3) : 0; step >= 0 && !done; --step) {
          // Searches the square of this radius from its top left corner. Without the vary mode the
          // radius is 0, so just the same place is tried.
          for (int dy = -step; dy <= step && !done; ++dy) {
            for (int dx = -step; dx <= step && !done; ++dx) {
              if (m.equals(prev_, px + dx, py + dy, t)) {
                const long d = long(dy) * W + dx;
                // The range tells the source: 0 is a raw block, words around -0x4000 point into
                // the previous buffer, and positive words into the current one. One row down and
                // one pixel left at a width of 48 is d = 47, so the word is -16337.
                word = d - 0x4000;
                sweep2.push_back({px, py, false, d});
                usage_.map_previous++;
                done = true;
              }
            }
          }
        }
        if (!done) {
          auto it = raws.find(t);
          if (it != raws.end()) {
            const long d = long(it->second.second - py) * W + (it->second.first - px);
            // Keeps the word between 1 and 0x7FFF, so it cannot be taken for a raw block or turn
            // negative. At a width of 256 a twin 64 rows up is just too far, and the block goes
            // raw.
            if (d > -0x4000 && d < 0x4000) {
              word = d + 0x4000;
              sweep2.push_back({px, py, true, d});
              usage_.map_current++;
              done = true;
            }
          }
        }
        if (!done) {
          word = 0;
          // A twin that was out of reach is replaced, so later blocks measure from the nearer one.
          raws[t] = {px, py};
          for (uint16_t v : t) {
            raw.push_back(uint8_t(v));
            if (p == 2) raw.push_back(uint8_t(v >> 8));
          }
          for (int r = 0; r < kB; ++r) {
            for (int x = 0; x < kB; ++x)
              cur_[size_t((py + r) * W + px + x)] = t[size_t(r * kB + x)];
          }
          usage_.map_raw++;
        }
        put_le16(words, uint32_t(uint16_t(int16_t(word))));
      }
    }
    for (const Copy& c : sweep2) {
      // Takes a whole copy of the buffer, so writing the block cannot change pixels still to be
      // read. Sources in the current buffer are raw blocks, which no copy overwrites.
      const std::vector<uint16_t> src = c.from_cur ? cur_ : prev_;
      const long at = long(c.py) * W + c.px;
      for (int r = 0; r < kB; ++r) {
        for (int x = 0; x < kB; ++x) {
          cur_[size_t(at + r * W + x)] = src[size_t(at + c.d + r * W + x)];
        }
      }
    }
    std::vector<uint8_t> body = rect;
    body[12] = 1;  // swap
    if (masked) {
      // Mask words of up to 15 bits from bit 15 down, each ended by a set
      // bit below its last one (the vary mode makes words of every length).
      std::vector<uint8_t> mask_words;
      for (size_t i = 0; i < mask.size();) {
        // At most 15 flags, since the ending bit needs a place too: flags 1, 0, 1 fill bits 15 to
        // 13, and bit 12 ends them, giving 0xB000.
        const size_t n = std::min<size_t>(mask.size() - i, options_.vary ? 1 + (turn_++ % 15) : 15);
        uint16_t wv = 0;
        for (size_t k = 0; k < n; ++k) {
          if (mask[i + k]) wv = uint16_t(wv | (1u << (15 - k)));
        }
        wv = uint16_t(wv | (1u << (15 - n)));
        put_le16(mask_words, wv);
        i += n;
      }
      // The masked format spreads mask, words and raw pixels over three opcodes; the plain map
      // puts words and pixels into one body behind the head.
      op(14, 0, mask_words);
      op(15, 0, words);
      body.insert(body.end(), raw.begin(), raw.end());
      op(16, 0, body);
      // A chunk with a change mask shows no picture: the next one does.
      op(7, 1, show);
      end_chunk();
    } else {
      body.insert(body.end(), words.begin(), words.end());
      body.insert(body.end(), raw.begin(), raw.end());
      op(6, 0, body);
    }
    op(7, 1, show);
    end_chunk();
  }
  Picture shown{W, H, cur_};
  half_ = Picture{W, H / 2, half_cur_};
  return shown;
}

// Call it once, after the last frame: it writes to the output again each time. An empty result
// means that some opcode or chunk was too long, and callers have to test for it.
std::vector<uint8_t> Writer::finish() {
  op(0, 0, {});
  // The end-of-stream chunk has no end-of-chunk opcode; an empty chunk
  // header stands behind it.
  if (chunk_.size() > kMostLength) too_long_ = true;
  put_le16(out_, uint32_t(chunk_.size()));
  put_le16(out_, 0);
  out_.insert(out_.end(), chunk_.begin(), chunk_.end());
  chunk_.clear();
  put_le32(out_, 0);
  if (too_long_) return {};
  return out_;
}

}  // namespace sample::mve
