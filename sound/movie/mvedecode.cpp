#include "sound/movie/mvedecode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "16-bit movie pixels are stored as the host's words");

namespace {

constexpr int kBlock = 8;

// A bounded stream of bytes.
struct Reader {
  const uint8_t* p = nullptr;
  size_t size = 0;
  size_t at = 0;
  bool has(size_t n) const { return size - at >= n; }
  const uint8_t* take(size_t n) {
    const uint8_t* r = p + at;
    at += n;
    return r;
  }
};

// Where a block's pixels come from.
enum class Act { kWrote, kCopy, kLeave, kBad };

struct Outcome {
  Act act = Act::kBad;
  bool from_current = false;  // kCopy: the current buffer, else the previous
  int dx = 0, dy = 0;         // kCopy: pixels and rows
  bool checker = false;       // kWrote: encoding 15 (its half-height rows differ)
};

// Copies `rows` rows of one block width from src_off of src to dst_off of
// dst, rows top to bottom, `step` bytes apart. A source outside its buffer
// copies nothing.
void copy_block(uint8_t* dst, long dst_off, const uint8_t* src, long src_off, int rows, long step,
                int width, long buffer_size) {
  if (src_off < 0 || src_off + (rows - 1) * step + width > buffer_size) return;
  uint8_t* to = dst + dst_off;
  const uint8_t* from = src + src_off;
  if (width == 8 || width == 16) {
    // A row is read whole before it is written, as a memmove of it does.
    for (int r = 0; r < rows; ++r, to += step, from += step) {
      uint64_t a, b = 0;
      std::memcpy(&a, from, 8);
      if (width == 16) std::memcpy(&b, from + 8, 8);
      std::memcpy(to, &a, 8);
      if (width == 16) std::memcpy(to + 8, &b, 8);
    }
    return;
  }
  for (int r = 0; r < rows; ++r, to += step, from += step) std::memmove(to, from, size_t(width));
}

constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// Byte b widened: byte k of the result is 0xFF where bit k of b is set.
constexpr std::array<uint64_t, 256> kByteMasks = [] {
  std::array<uint64_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 8; ++k) {
      if (b & (1 << k)) t[size_t(b)] |= 0xFFull << (8 * k);
    }
  }
  return t;
}();

// Four 2-bit values of a byte split: their low bits in the low nibble, their
// high bits in the high nibble.
constexpr std::array<uint8_t, 256> kSplit = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    for (int k = 0; k < 4; ++k) {
      t[size_t(b)] |= uint8_t(((b >> (2 * k)) & 1) << k | ((b >> (2 * k + 1)) & 1) << (k + 4));
    }
  }
  return t;
}();

template <typename Px>
struct Codec {
  static constexpr size_t C = sizeof(Px);
  static constexpr bool kWide = sizeof(Px) == 2;

  static Px colour(const uint8_t* b) {
    if constexpr (kWide) {
      return Px(b[0] | (b[1] << 8));
    } else {
      return b[0];
    }
  }
  // The first form of a two-form encoding: P0 <= P1 for bytes, bit 15 of
  // the first colour clear for words.
  static bool first_form(const uint8_t* a) {
    if constexpr (kWide) {
      return (a[1] & 0x80) == 0;
    } else {
      return a[0] <= a[1];
    }
  }
  // A word colour whose flag was tested as set loses it.
  static Px plain(Px c) {
    if constexpr (kWide) {
      return Px(c & 0x7FFF);
    } else {
      return c;
    }
  }

  // Two colours over a W x H area from `out` on (rows `s` pixels apart),
  // one bit a pixel from `bits`, row by row, bit 0 leftmost.
  template <int W, int H>
  static void two(Px* out, long s, Px c0, Px c1, uint32_t bits) {
    if constexpr (!kWide && (W == 8 || W == 4)) {
      // Bytes: a row at once, each pattern bit widened to a byte mask.
      const uint64_t a = c0 * kEveryByte, diff = (c0 ^ c1) * kEveryByte;
      for (int r = 0; r < H; ++r, bits >>= W) {
        const uint64_t v = a ^ (diff & kByteMasks[bits & ((1u << W) - 1)]);
        std::memcpy(out + r * s, &v, W);
      }
    } else {
      const Px cs[2] = {c0, c1};
      for (int r = 0; r < H; ++r, bits >>= W) {
        Px* row = out + r * s;
        for (int c = 0; c < W; ++c) row[c] = cs[(bits >> c) & 1];
      }
    }
  }
  // Four colours over a W x H area of cells CW x CH, two bits a cell.
  template <int W, int H, int CW, int CH>
  static void four(Px* out, long s, const Px* cs, uint64_t bits) {
    if constexpr (!kWide && CW == 1 && CH == 1) {
      // Bytes: the low and the high bits of a row's values as byte masks,
      // then a choice between the four colours by both.
      const uint64_t c0 = cs[0] * kEveryByte, c1 = cs[1] * kEveryByte;
      const uint64_t c2 = cs[2] * kEveryByte, c3 = cs[3] * kEveryByte;
      for (int r = 0; r < H; ++r, bits >>= 2 * W) {
        unsigned lo = kSplit[bits & 0xFF] & 15, hi = kSplit[bits & 0xFF] >> 4;
        if constexpr (W == 8) {
          lo |= (kSplit[(bits >> 8) & 0xFF] & 15u) << 4;
          hi |= (kSplit[(bits >> 8) & 0xFF] >> 4) << 4;
        }
        const uint64_t ml = kByteMasks[lo], mh = kByteMasks[hi];
        const uint64_t a = c0 ^ ((c0 ^ c1) & ml), b = c2 ^ ((c2 ^ c3) & ml);
        const uint64_t v = a ^ ((a ^ b) & mh);
        std::memcpy(out + r * s, &v, W);
      }
    } else {
      for (int r = 0; r < H; r += CH) {
        for (int c = 0; c < W; c += CW, bits >>= 2) {
          const Px v = cs[bits & 3];
          for (int y = 0; y < CH; ++y) {
            for (int x = 0; x < CW; ++x) out[(r + y) * s + c + x] = v;
          }
        }
      }
    }
  }
  static uint32_t le32(const uint8_t* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  static uint64_t le64(const uint8_t* b) {
    uint64_t v;
    std::memcpy(&v, b, 8);
    return v;
  }
  static void colours4(const uint8_t* d, Px* cs) {
    for (int i = 0; i < 4; ++i) cs[i] = colour(d + i * C);
  }

  // The pixels of one block of encoding `code` (7 and up, 14, 15) into out,
  // or a copy or leave; data from `in`, motion bytes from `motion`.
  [[gnu::always_inline]] static inline Outcome block(int code, Reader& in, Reader& motion, Px* out,
                                                     long s) {
    Outcome o;
    switch (code) {
      case 0:
        o.act = Act::kCopy;
        return o;
      case 1:
        o.act = Act::kLeave;
        return o;
      case 2:
      case 3:
      case 4: {
        if (!motion.has(1)) return o;
        const uint8_t b = *motion.take(1);
        const MveVector v = code == 4 ? mveNear(b) : mveFar(b);
        o.act = Act::kCopy;
        o.from_current = code != 4;
        o.dx = code == 3 ? -v.dx : v.dx;
        o.dy = code == 3 ? -v.dy : v.dy;
        return o;
      }
      case 5:
      case 6: {
        // 6 reaches here only for word pixels (bytes use it for skip runs).
        if (!in.has(2)) return o;
        const uint8_t* d = in.take(2);
        o.act = Act::kCopy;
        o.from_current = code == 6;
        o.dx = int8_t(d[0]);
        o.dy = int8_t(d[1]);
        return o;
      }
      case 7: {
        if (!in.has(2 * C)) return o;
        const bool rows = first_form(in.p + in.at);
        if (!in.has(2 * C + (rows ? 8 : 2))) return o;
        const uint8_t* d = in.take(2 * C + (rows ? 8 : 2));
        Px c0 = colour(d), c1 = colour(d + C);
        if (rows) {
          two<8, 4>(out, s, c0, c1, le32(d + 2 * C));
          two<8, 4>(out + 4 * s, s, c0, c1, le32(d + 2 * C + 4));
        } else {
          c0 = plain(c0);
          c1 = plain(c1);
          uint32_t bits = d[2 * C] | d[2 * C + 1] << 8;
          for (int cy = 0; cy < 4; ++cy) {
            for (int cx = 0; cx < 4; ++cx, bits >>= 1) {
              const Px v = (bits & 1) ? c1 : c0;
              Px* p = out + cy * 2 * s + cx * 2;
              p[0] = p[1] = p[s] = p[s + 1] = v;
            }
          }
        }
        o.act = Act::kWrote;
        return o;
      }
      case 8: {
        if (!in.has(2 * C)) return o;
        if (first_form(in.p + in.at)) {
          if (!in.has(4 * (2 * C + 2))) return o;
          const uint8_t* d = in.take(4 * (2 * C + 2));
          static constexpr int kQx[4] = {0, 0, 4, 4}, kQy[4] = {0, 4, 0, 4};
          for (int q = 0; q < 4; ++q, d += 2 * C + 2) {
            two<4, 4>(out + kQy[q] * s + kQx[q], s, colour(d), colour(d + C),
                      uint32_t(d[2 * C]) | uint32_t(d[2 * C + 1]) << 8);
          }
        } else {
          const size_t half = 2 * C + 4;
          if (!in.has(half + 2 * C)) return o;
          const bool sides = first_form(in.p + in.at + half);
          if (!in.has(2 * half)) return o;
          const uint8_t* d = in.take(2 * half);
          for (int h = 0; h < 2; ++h, d += half) {
            // The first half's flag was set; the second half's when top and
            // bottom.
            Px c0 = colour(d), c1 = colour(d + C);
            if (h == 0 || !sides) {
              c0 = plain(c0);
              c1 = plain(c1);
            }
            const uint32_t bits = le32(d + 2 * C);
            if (sides) {
              two<4, 8>(out + 4 * h, s, c0, c1, bits);
            } else {
              two<8, 4>(out + 4 * h * s, s, c0, c1, bits);
            }
          }
        }
        o.act = Act::kWrote;
        return o;
      }
      case 9: {
        if (!in.has(4 * C)) return o;
        const bool a = first_form(in.p + in.at), b = first_form(in.p + in.at + 2 * C);
        const size_t pattern = a ? (b ? 16 : 4) : 8;
        if (!in.has(4 * C + pattern)) return o;
        const uint8_t* d = in.take(4 * C + pattern);
        Px cs[4];
        colours4(d, cs);
        if (!a) cs[0] = plain(cs[0]);
        if (!b) cs[2] = plain(cs[2]);
        const uint8_t* bits = d + 4 * C;
        if (a && b) {
          four<8, 4, 1, 1>(out, s, cs, le64(bits));
          four<8, 4, 1, 1>(out + 4 * s, s, cs, le64(bits + 8));
        } else if (a) {
          four<8, 8, 2, 2>(out, s, cs, le32(bits));
        } else if (b) {
          four<8, 8, 2, 1>(out, s, cs, le64(bits));
        } else {
          four<8, 8, 1, 2>(out, s, cs, le64(bits));
        }
        o.act = Act::kWrote;
        return o;
      }
      case 10: {
        if (!in.has(2 * C)) return o;
        Px cs[4];
        if (first_form(in.p + in.at)) {
          if (!in.has(4 * (4 * C + 4))) return o;
          const uint8_t* d = in.take(4 * (4 * C + 4));
          static constexpr int kQx[4] = {0, 0, 4, 4}, kQy[4] = {0, 4, 0, 4};
          for (int q = 0; q < 4; ++q, d += 4 * C + 4) {
            colours4(d, cs);
            four<4, 4, 1, 1>(out + kQy[q] * s + kQx[q], s, cs, le32(d + 4 * C));
          }
        } else {
          const size_t half = 4 * C + 8;
          if (!in.has(half + 2 * C)) return o;
          const bool sides = first_form(in.p + in.at + half);
          if (!in.has(2 * half)) return o;
          const uint8_t* d = in.take(2 * half);
          for (int h = 0; h < 2; ++h, d += half) {
            colours4(d, cs);
            if (h == 0 || !sides) cs[0] = plain(cs[0]);
            if (sides) {
              four<4, 8, 1, 1>(out + 4 * h, s, cs, le64(d + 4 * C));
            } else {
              four<8, 4, 1, 1>(out + 4 * h * s, s, cs, le64(d + 4 * C));
            }
          }
        }
        o.act = Act::kWrote;
        return o;
      }
      case 11: {
        if (!in.has(64 * C)) return o;
        const uint8_t* d = in.take(64 * C);
        for (int r = 0; r < 8; ++r) std::memcpy(out + r * s, d + r * 8 * C, 8 * C);
        o.act = Act::kWrote;
        return o;
      }
      case 12: {
        if (!in.has(16 * C)) return o;
        const uint8_t* d = in.take(16 * C);
        // A row pair at once: each colour twice.
        for (int pair = 0; pair < 4; ++pair) {
          Px row[8];
          for (int k = 0; k < 4; ++k) row[2 * k] = row[2 * k + 1] = colour(d + (pair * 4 + k) * C);
          std::memcpy(out + 2 * pair * s, row, sizeof row);
          std::memcpy(out + (2 * pair + 1) * s, row, sizeof row);
        }
        o.act = Act::kWrote;
        return o;
      }
      case 13: {
        if (!in.has(4 * C)) return o;
        const uint8_t* d = in.take(4 * C);
        for (int half = 0; half < 2; ++half) {
          const Px l = colour(d + 2 * half * C), rt = colour(d + (2 * half + 1) * C);
          Px row[8] = {l, l, l, l, rt, rt, rt, rt};
          for (int r = 0; r < 4; ++r) std::memcpy(out + (4 * half + r) * s, row, sizeof row);
        }
        o.act = Act::kWrote;
        return o;
      }
      case 14: {
        if (!in.has(C)) return o;
        const Px v = colour(in.take(C));
        const Px row[8] = {v, v, v, v, v, v, v, v};
        for (int r = 0; r < 8; ++r) std::memcpy(out + r * s, row, sizeof row);
        o.act = Act::kWrote;
        return o;
      }
      case 15: {
        if constexpr (kWide) return o;
        if (!in.has(2)) return o;
        const uint8_t* d = in.take(2);
        // Even rows start with P0, odd rows with P1.
        const uint64_t even = d[0] * 0x0001000100010001ull + d[1] * 0x0100010001000100ull;
        const uint64_t odd = d[1] * 0x0001000100010001ull + d[0] * 0x0100010001000100ull;
        for (int r = 0; r < 8; ++r) std::memcpy(out + r * s, r % 2 ? &odd : &even, 8);
        o.act = Act::kWrote;
        o.checker = true;
        return o;
      }
    }
    return o;
  }

  // Walks the decoding map over the rectangle; `half` writes blocks of four
  // rows.
  static int frame(const MveFrame& f, const uint8_t* map, size_t map_size, const uint8_t* data,
                   size_t data_size, const MveBlocks& rect, bool half) {
    return half ? frame_as<true>(f, map, map_size, data, data_size, rect)
                : frame_as<false>(f, map, map_size, data, data_size, rect);
  }
  template <bool half>
  static int frame_as(const MveFrame& f, const uint8_t* map, size_t map_size, const uint8_t* data,
                      size_t data_size, const MveBlocks& rect) {
    if (f.current == nullptr || f.previous == nullptr || map == nullptr) return -1;
    const long R = f.row_bytes;
    const int m = f.multiplicity < 1 ? 1 : f.multiplicity;
    const long row_step = long(half ? 4 : 8) * m;
    const int rows = half ? 4 : 8;
    const int width_blocks = int(R / (kBlock * long(C)));
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
        long(rect.x) + rect.width > width_blocks ||
        (long(rect.y) + rect.height) * row_step > f.lines) {
      return -1;
    }
    const long size = R * f.lines;
    Reader in{data, data_size, 0};
    Reader motion = in;
    if constexpr (kWide) {
      if (!in.has(2)) return -1;
      const uint8_t* o = in.take(2);
      const size_t at = size_t(o[0] | o[1] << 8);
      if (at < 2 || at > data_size) return -1;
      motion.at = at;
    }
    Reader mp{map, map_size, 0};
    alignas(8) Px pixels[64];
    int skip = 0;
    for (int by = rect.y; by < rect.y + rect.height; ++by) {
      for (int pair = 0; pair < rect.width / 2; ++pair) {
        if (skip > 0) {
          --skip;
          continue;
        }
        if (!mp.has(1)) return -1;
        const uint8_t code = *mp.take(1);
        if (!kWide && (code & 15) == 6) {
          skip = (code >> 4) + 1;
          continue;
        }
        if (!kWide && (code >> 4) == 6) return -1;
#pragma GCC unroll 2
        for (int side = 0; side < 2; ++side) {
          // (Each side its own copy of the step: each has a jump on the
          // encoding of its own to foresee.)
          const int bx = rect.x + pair * 2 + side;
          const long dst = by * row_step * R + bx * long(kBlock * C);
          // Full height writes in place; half height through the block.
          Px* out = half ? pixels : reinterpret_cast<Px*>(f.current + dst);
          const long s = half ? kBlock : R / long(C);
          const Outcome o =
              block(side == 0 ? code & 15 : code >> 4, in, kWide ? motion : in, out, s);
          switch (o.act) {
            case Act::kBad:
              return -1;
            case Act::kLeave:
              break;
            case Act::kCopy: {
              const int dy = half ? o.dy / 2 : o.dy;
              copy_block(f.current, dst, o.from_current ? f.current : f.previous,
                         dst + dy * R + o.dx * long(C), rows, R, int(kBlock * C), size);
              break;
            }
            case Act::kWrote:
              for (int r = 0; half && r < rows; ++r) {
                const int from = half && !o.checker ? 2 * r : r;
                std::memcpy(f.current + dst + r * R, pixels + from * kBlock, kBlock * C);
              }
              break;
          }
        }
      }
    }
    return skip > 0 ? -1 : 0;
  }
};

// The map words of the map formats, in block order: every block takes one
// (the map format), or the change mask says which blocks take one.
struct Words {
  Reader map;
  Reader mask;
  bool masked = false;
  uint16_t word = 0;
  int bit = -1;  // next mask bit of `word`, -1 when spent
  int low = 0;   // the word's lowest set bit, which ends it

  void restart() {
    map.at = 0;
    mask.at = 0;
    bit = -1;
  }
  // 1 with the word in v, 0 for a block the mask leaves, -1 when out of data.
  int next(int16_t& v) {
    if (masked) {
      while (bit < 0 || bit <= low) {
        if (!mask.has(2)) return -1;
        const uint8_t* w = mask.take(2);
        word = uint16_t(w[0] | w[1] << 8);
        if (word == 0) continue;
        low = std::countr_zero(word);
        bit = 15;
      }
      const bool set = (word >> bit--) & 1;
      if (!set) return 0;
    }
    if (!map.has(2)) return -1;
    const uint8_t* w = map.take(2);
    v = int16_t(w[0] | w[1] << 8);
    return 1;
  }
};

int map_frame(const MveFrame& f, Words& words, Reader raw, const MveBlocks& rect) {
  if (f.current == nullptr || f.previous == nullptr) return -1;
  const long p = f.bytes_per_pixel == 2 ? 2 : 1;
  const long R = f.row_bytes;
  const long m = f.multiplicity < 1 ? 1 : f.multiplicity;
  const long S = R * m;
  const long width_blocks = R / (kBlock * p);
  if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
      long(rect.x) + rect.width > width_blocks ||
      (long(rect.y) + rect.height) * kBlock * m > f.lines) {
    return -1;
  }
  const long size = R * f.lines;
  const long block_bytes = kBlock * p;
  for (int sweep = 0; sweep < 2; ++sweep) {
    words.restart();
    for (long pass = 0; pass < m; ++pass) {
      for (int by = rect.y; by < rect.y + rect.height; ++by) {
        for (int bx = rect.x; bx < rect.x + rect.width; ++bx) {
          int16_t v = 0;
          const int got = words.next(v);
          if (got < 0) return -1;
          if (got == 0) continue;
          const long dst = (by * kBlock * m + pass) * R + bx * block_bytes;
          if (sweep == 0) {
            if (v != 0) continue;
            if (!raw.has(size_t(block_bytes * kBlock))) return -1;
            const uint8_t* src = raw.take(size_t(block_bytes * kBlock));
            for (int r = 0; r < kBlock; ++r) {
              std::memcpy(f.current + dst + r * S, src + r * block_bytes, size_t(block_bytes));
            }
          } else if (v > 0) {
            copy_block(f.current, dst, f.current, dst + (long(v) - 0x4000) * p, kBlock, S,
                       int(block_bytes), size);
          } else if (v < 0) {
            copy_block(f.current, dst, f.previous, dst + (long(v) + 0x4000) * p, kBlock, S,
                       int(block_bytes), size);
          }
        }
      }
    }
  }
  return 0;
}

}  // namespace

MveVector mveNear(uint8_t b) { return {(b & 15) - 8, (b >> 4) - 8}; }

MveVector mveFar(uint8_t b) {
  if (b < 56) return {8 + b % 7, b / 7};
  return {-14 + (b - 56) % 29, 8 + (b - 56) / 29};
}

int mveDecodeFrame8(const MveFrame& frame, const uint8_t* map, size_t map_size, const uint8_t* data,
                    size_t data_size, const MveBlocks& rect) {
  if (frame.bytes_per_pixel != 1) return -1;
  return Codec<uint8_t>::frame(frame, map, map_size, data, data_size, rect, false);
}

int mveDecodeFrameHalf(const MveFrame& frame, const uint8_t* map, size_t map_size,
                       const uint8_t* data, size_t data_size, const MveBlocks& rect) {
  if (frame.bytes_per_pixel != 1) return -1;
  return Codec<uint8_t>::frame(frame, map, map_size, data, data_size, rect, true);
}

int mveDecodeFrame16(const MveFrame& frame, const uint8_t* map, size_t map_size,
                     const uint8_t* data, size_t data_size, const MveBlocks& rect) {
  if (frame.bytes_per_pixel != 2) return -1;
  return Codec<uint16_t>::frame(frame, map, map_size, data, data_size, rect, false);
}

int mveDecodeMapFrame(const MveFrame& frame, const uint8_t* data, size_t data_size,
                      const MveBlocks& rect) {
  if (rect.width < 0 || rect.height < 0) return -1;
  const size_t count = size_t(rect.width) * size_t(rect.height) *
                       size_t(frame.multiplicity < 1 ? 1 : frame.multiplicity);
  if (data == nullptr || count * 2 > data_size) return -1;
  Words words;
  words.map = {data, count * 2, 0};
  return map_frame(frame, words, Reader{data + count * 2, data_size - count * 2, 0}, rect);
}

int mveDecodeMaskedFrame(const MveFrame& frame, const uint8_t* mask, size_t mask_size,
                         const uint8_t* map, size_t map_size, const uint8_t* data, size_t data_size,
                         const MveBlocks& rect) {
  if (mask == nullptr || map == nullptr) return -1;
  Words words;
  words.masked = true;
  words.mask = {mask, mask_size, 0};
  words.map = {map, map_size, 0};
  return map_frame(frame, words, Reader{data, data == nullptr ? 0 : data_size, 0}, rect);
}
