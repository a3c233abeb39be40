// Drawing over 8-bit pixel buffers: lines, boxes, circles, copies, scaled
// copies, fills, textures and outlines.
#include "platform/grbuf.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/color.h"
#include "platform/svga.h"

namespace {

// Does no bounds check, so callers must keep the point inside the buffer. The row offset is
// widened before multiplying so that it cannot overflow an int.
inline void put(uint8_t* buf, int pitch, int x, int y, uint8_t color) {
  buf[static_cast<ptrdiff_t>(y) * pitch + x] = color;
}

// Going through memcpy permits any alignment and avoids reading bytes through a pointer of another
// type.
inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// A walker of the four-point line: one position moving along the line.
struct LinePoint {
  int x;
  int y;
};

// The four walkers of a sloped line: from the start forward, from the end
// backward, and from the middle outward both ways. They meet, so the line is
// symmetric. `major` is the coordinate that moves every step (by
// major_step going forward), `minor` the one that moves when the error says
// so (by minor_step); len_major and len_minor are the line's extents along
// them.
void four_point_line(uint8_t* buf, int pitch, LinePoint start, LinePoint end, LinePoint middle,
                     int LinePoint::*major, int major_step, int len_major, int LinePoint::*minor,
                     int minor_step, int len_minor, uint8_t c) {
  LinePoint fwd = middle;
  LinePoint back = middle;
  // The error decides when the minor coordinate moves. One value serves all four walkers because
  // they advance in step, two of them mirrored.
  int h = len_minor - (len_major >> 1);
  // A length of 8 gives 3 steps: the start covers 0 to 2, the middle walkers 4 to 2 and 4 to 6,
  // the end 8 to 6. A length of 7 gives 2 steps, covering 0 to 1, 3 to 2, 3 to 4 and 7 to 6, which
  // leaves 5 for the extra pixel after the loop.
  const int steps = (len_major >> 2) + 1;
  for (int i = 0; i < steps; i++) {
    put(buf, pitch, start.x, start.y, c);
    put(buf, pitch, end.x, end.y, c);
    put(buf, pitch, fwd.x, fwd.y, c);
    put(buf, pitch, back.x, back.y, c);
    if (h >= 0) {
      start.*minor += minor_step;
      fwd.*minor += minor_step;
      end.*minor -= minor_step;
      back.*minor -= minor_step;
      h -= len_major;
    }
    h += len_minor;
    start.*major += major_step;
    fwd.*major += major_step;
    end.*major -= major_step;
    back.*major -= major_step;
  }
  // With a length of 3 modulo 4 the four quarters leave one pixel between
  // the forward middle walker and the end walker: the walker's next one.
  if ((len_major & 3) == 3) put(buf, pitch, fwd.x, fwd.y, c);
}

}  // namespace

void draw_line(uint8_t* buf, int pitch, int x1, int y1, int x2, int y2, int color) {
  const uint8_t c = static_cast<uint8_t>(color);
  // Taken before the ends are ordered by x, and also handles a single point, where both writes hit
  // the same pixel.
  if (x1 == x2) {
    int top = y1 < y2 ? y1 : y2;
    int bottom = y1 < y2 ? y2 : y1;
    // From both ends toward the middle.
    while (top <= bottom) {
      put(buf, pitch, x1, top, c);
      put(buf, pitch, x1, bottom, c);
      top++;
      bottom--;
    }
    return;
  }
  // Ordering the ends by x leaves only the y direction to vary, and makes a line come out the same
  // whichever end is given first.
  if (x1 > x2) {
    int t = x1;
    x1 = x2;
    x2 = t;
    t = y1;
    y1 = y2;
    y2 = t;
  }
  if (y1 == y2) {
    std::memset(buf + static_cast<ptrdiff_t>(y1) * pitch + x1, c, static_cast<size_t>(x2 - x1));
    return;
  }

  const int dx = x2 - x1;
  const int dy = y2 >= y1 ? y2 - y1 : y1 - y2;
  const int sy = y2 >= y1 ? 1 : -1;
  const int mx = x1 + (dx >> 1);
  // Halves a distance that is not negative in either direction, so the midpoint rounds toward y1
  // for rising and falling lines alike.
  const int my = y2 >= y1 ? y1 + ((y2 - y1) >> 1) : y1 - ((y1 - y2) >> 1);
  const LinePoint start{x1, y1};
  const LinePoint end{x2, y2};
  const LinePoint middle{mx, my};
  // The longer extent must be the major one, because a walker moves its minor coordinate at most
  // once per step. Equal extents go to the second branch.
  if (dy < dx) {
    four_point_line(buf, pitch, start, end, middle, &LinePoint::x, 1, dx, &LinePoint::y, sy, dy, c);
  } else {
    four_point_line(buf, pitch, start, end, middle, &LinePoint::y, sy, dy, &LinePoint::x, 1, dx, c);
  }
}

// The horizontal runs stop one pixel before lrx; the right side, drawn with both its ends, fills
// those two corners.
void draw_box(uint8_t* buf, int pitch, int ulx, int uly, int lrx, int lry, int color) {
  draw_line(buf, pitch, ulx, uly, lrx, uly, color);
  draw_line(buf, pitch, ulx, lry, lrx, lry, color);
  draw_line(buf, pitch, ulx, uly, ulx, lry, color);
  draw_line(buf, pitch, lrx, uly, lrx, lry, color);
}

// The order of the sides settles the corners: the left side repaints the lower left corner in
// color1, and the right side gives both right corners color2.
void draw_shaded_box(uint8_t* buf, int pitch, int ulx, int uly, int lrx, int lry, int color1,
                     int color2) {
  draw_line(buf, pitch, ulx, uly, lrx, uly, color1);
  draw_line(buf, pitch, ulx, lry, lrx, lry, color2);
  draw_line(buf, pitch, ulx, uly, ulx, lry, color1);
  draw_line(buf, pitch, lrx, uly, lrx, lry, color2);
}

// Walks one quarter from (0, radius) to (radius, 0) and mirrors each point into the other three.
// Radius 3 visits (0,3), (1,3), (2,2), (3,1) and (3,0). Radius 0 draws the centre alone, and a
// negative radius draws nothing.
void draw_circle(uint8_t* buf, int pitch, int x, int y, int radius, int color) {
  const uint8_t c = static_cast<uint8_t>(color);
  int dx = 0;
  int dy = radius;
  // The squared distance of the first diagonal neighbour (1, radius - 1) minus radius squared
  // comes to 2 - 2 * radius.
  int err = 2 * (1 - radius);
  while (dy >= 0) {
    put(buf, pitch, x + dx, y + dy, c);
    put(buf, pitch, x - dx, y + dy, c);
    put(buf, pitch, x + dx, y - dy, c);
    put(buf, pitch, x - dx, y - dy, c);
    // err is the distance error of the diagonal neighbour (dx + 1, dy - 1).
    if (err < 0) {
      // The diagonal lies inside the circle, so the choice is between it and the pixel beside the
      // current one. For radius 3 the first test is -8 + 6 - 1 = -3, so only dx moves and err goes
      // from -4 to -1.
      if (2 * err + 2 * dy - 1 <= 0) {
        dx++;
        err += 2 * dx + 1;
        continue;
      }
    } else if (err > 0) {
      // The diagonal lies outside, so the choice is between it and the pixel below. When neither
      // test takes its step, control falls through to the diagonal move.
      if (2 * err - 2 * dx - 1 > 0) {
        dy--;
        err += 1 - 2 * dy;
        continue;
      }
    }
    dx++;
    dy--;
    err += 2 * dx - 2 * dy + 2;
  }
}

void copy_rows(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
               int height) {
  if (width <= 0) return;
  // Chooses between one 8-byte move and two 4-byte moves per block; the bytes written are the
  // same.
  const bool blocks64 = mmx_enabled != 0;
  for (int row = 0; row < height; row++) {
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dst_pitch;
    const uint8_t* s = src + static_cast<ptrdiff_t>(row) * src_pitch;
    int n = width;
    // Head: 1, 2 and 4 bytes until the destination is 8-byte aligned.
    uintptr_t mis = reinterpret_cast<uintptr_t>(d) & 7;
    if (mis != 0) {
      // The bits of the head length say which moves are needed: a destination 5 past a boundary
      // needs 3 bytes, so one and then two. A narrow row caps the head at its own width.
      int head = static_cast<int>(8 - mis);
      if (head > n) head = n;
      if ((head & 1) && n > 0) {
        *d++ = *s++;
        n--;
      }
      if ((head & 2) && n >= 2) {
        std::memcpy(d, s, 2);
        d += 2;
        s += 2;
        n -= 2;
      }
      if ((head & 4) && n >= 4) {
        store32(d, load32(s));
        d += 4;
        s += 4;
        n -= 4;
      }
    }
    // Body: whole 8-byte blocks.
    if (blocks64) {
      for (; n >= 8; n -= 8, d += 8, s += 8) store64(d, load64(s));
    } else {
      for (; n >= 8; n -= 8, d += 8, s += 8) {
        store32(d, load32(s));
        store32(d + 4, load32(s + 4));
      }
    }
    // Tail.
    if (n >= 4) {
      store32(d, load32(s));
      d += 4;
      s += 4;
      n -= 4;
    }
    while (n-- > 0) *d++ = *s++;
  }
}

namespace {

// The vector loops. Each row is walked in whole blocks; the last block of a
// row at least one block wide is the row's last bytes, overlapping the one
// before it: writing a pixel twice is harmless, as each result depends only
// on the source and on the destination where the source is 0.

void trans_plain(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                 int dst_pitch) {
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < width; x++) {
      // Colour 0 is the transparent one: the destination pixel stays as it was.
      if (src[x] != 0) dst[x] = src[x];
    }
  }
}

void table_plain(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                 int dst_pitch, const uint8_t* table) {
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < width; x++) {
      // The test is on the source pixel before the lookup, so table[0] is not used, while a table
      // result of 0 is still written.
      if (src[x] != 0) dst[x] = table[src[x]];
    }
  }
}

void span_plain(uint8_t* d, const uint8_t* s, int n) { std::memcpy(d, s, size_t(n)); }

#if defined(__x86_64__)

// A short copy in two overlapping moves of the largest size that fits.
inline void span_short(uint8_t* d, const uint8_t* s, int n) {
  // For 11 bytes the moves cover 0 to 7 and 3 to 10. The second load follows the first store, so
  // source and destination must not overlap.
  if (n >= 8) {
    store64(d, load64(s));
    store64(d + n - 8, load64(s + n - 8));
  } else if (n >= 4) {
    store32(d, load32(s));
    store32(d + n - 4, load32(s + n - 4));
  } else {
    for (int i = 0; i < n; i++) d[i] = s[i];
  }
}

void span_sse2(uint8_t* d, const uint8_t* s, int n) {
  if (n < 16) {
    span_short(d, s, n);
    return;
  }
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)));
  }
  // The remainder is copied as a full block ending at the last byte: for 40 bytes the blocks start
  // at 0, 16 and 24. The length of at least 16 checked above keeps that start inside the span.
  if (x < n) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
  }
}

__attribute__((target("avx2"))) void span_avx2(uint8_t* d, const uint8_t* s, int n) {
  // A full block ending at the last byte would begin before the span, so short spans go to the
  // narrower version.
  if (n < 32) {
    span_sse2(d, s, n);
    return;
  }
  int x = 0;
  for (; x + 32 <= n; x += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x)));
  }
  if (x < n) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32)));
  }
}

__attribute__((target("avx512f,avx512bw"))) void span_avx512(uint8_t* d, const uint8_t* s, int n) {
  int x = 0;
  // The strict comparison leaves 1 to 64 bytes for the masked move, so a span of 128 does one
  // block here and a full mask after it.
  for (; x + 64 < n; x += 64) _mm512_storeu_si512(d + x, _mm512_loadu_si512(s + x));
  // Needs n to be at least 1, since a shift by 64 is undefined; spans calls a copy only for a span
  // that is not empty.
  const __mmask64 m = ~0ULL >> (64 - (n - x));
  _mm512_mask_storeu_epi8(d + x, m, _mm512_maskz_loadu_epi8(m, s + x));
}

// Blocks of 16: the zero bytes found by one compare; a block all zero is
// skipped, one without zeros stored whole.
void trans_sse2(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                int dst_pitch) {
  // The closing block starts at width - 16, which would lie before the row for anything narrower.
  if (width < 16) {
    trans_plain(src, width, height, src_pitch, dst, dst_pitch);
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    auto block = [&](int x) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      const __m128i z = _mm_cmpeq_epi8(v, zero);
      const int m = _mm_movemask_epi8(z);
      if (m == 0xFFFF) return;
      __m128i out = v;
      // The destination is read only when the block mixes transparent and opaque pixels.
      if (m != 0) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        // The compare result is 0xFF where the source is 0, so those bytes come from the
        // destination and the others from the source.
        out = _mm_or_si128(_mm_and_si128(z, d), _mm_andnot_si128(z, v));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), out);
    };
    int x = 0;
    for (; x + 16 <= width; x += 16) block(x);
    if (x < width) block(width - 16);
  }
}

// The table lookups one pixel at a time, the blocks of 16 that are all
// transparent skipped.
void table_sse2(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                int dst_pitch, const uint8_t* table) {
  // Needs no fallback for narrow rows: the pixels after the last whole block are done singly, so
  // no block reaches outside the row.
  const __m128i zero = _mm_setzero_si128();
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    int x = 0;
    for (; x + 16 <= width; x += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      const int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero));
      if (m == 0xFFFF) continue;
      for (int i = x; i < x + 16; i++) {
        if (src[i] != 0) dst[i] = table[src[i]];
      }
    }
    for (; x < width; x++) {
      if (src[x] != 0) dst[x] = table[src[x]];
    }
  }
}

__attribute__((target("avx2"))) void trans_avx2(const uint8_t* src, int width, int height,
                                                int src_pitch, uint8_t* dst, int dst_pitch) {
  if (width < 32) {
    trans_sse2(src, width, height, src_pitch, dst, dst_pitch);
    return;
  }
  const __m256i zero = _mm256_setzero_si256();
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    // The lambda is a function of its own to the compiler, so it has to repeat the target
    // attribute before it can use the AVX2 intrinsics.
    auto block = [&](int x) __attribute__((target("avx2"))) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
      const __m256i z = _mm256_cmpeq_epi8(v, zero);
      const uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(z));
      if (m == 0xFFFFFFFFu) return;
      __m256i out = v;
      if (m != 0) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + x));
        // Takes the destination byte wherever the compare result has its high bit set, that is
        // where the source is 0.
        out = _mm256_blendv_epi8(v, d, z);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), out);
    };
    int x = 0;
    for (; x + 32 <= width; x += 32) block(x);
    if (x < width) block(width - 32);
  }
}

__attribute__((target("avx2"))) void table_avx2(const uint8_t* src, int width, int height,
                                                int src_pitch, uint8_t* dst, int dst_pitch,
                                                const uint8_t* table) {
  const __m256i zero = _mm256_setzero_si256();
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    int x = 0;
    for (; x + 32 <= width; x += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
      const uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero)));
      if (m == 0xFFFFFFFFu) continue;
      for (int i = x; i < x + 32; i++) {
        if (src[i] != 0) dst[i] = table[src[i]];
      }
    }
    for (; x < width; x++) {
      if (src[x] != 0) dst[x] = table[src[x]];
    }
  }
}

// Blocks of 64 under byte masks: the opaque bytes found by one test, the
// row's last part read and written through a mask of its length.
__attribute__((target("avx512f,avx512bw"))) void trans_avx512(const uint8_t* src, int width,
                                                              int height, int src_pitch,
                                                              uint8_t* dst, int dst_pitch) {
  const int whole = width & ~63;
  // A width of 150 gives 128 whole pixels and a mask of 22 bits. The zero case is separate because
  // shifting by 64 is undefined.
  const __mmask64 tail = (width & 63) == 0 ? 0 : (~0ULL >> (64 - (width & 63)));
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < whole; x += 64) {
      const __m512i v = _mm512_loadu_si512(src + x);
      const __mmask64 k = _mm512_test_epi8_mask(v, v);
      // Stores all 64 bytes; the transparent ones are written back with the value just read.
      _mm512_storeu_si512(dst + x, _mm512_mask_blend_epi8(k, _mm512_loadu_si512(dst + x), v));
    }
    if (tail != 0) {
      // Bytes past the row's end load as 0, so they test as transparent and never enter the store
      // mask.
      const __m512i v = _mm512_maskz_loadu_epi8(tail, src + whole);
      const __mmask64 k = _mm512_test_epi8_mask(v, v);
      if (k != 0) _mm512_mask_storeu_epi8(dst + whole, k, v);
    }
  }
}

// The table lookup of 64 pixels: two permutes over 128 entries each, the
// high bit choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void table_avx512(
    const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst, int dst_pitch,
    const uint8_t* table) {
  // The four loads read the whole table, so it must have 256 readable bytes even if the picture
  // uses few colours.
  const __m512i t0 = _mm512_loadu_si512(table);
  const __m512i t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128);
  const __m512i t3 = _mm512_loadu_si512(table + 192);
  const int whole = width & ~63;
  const __mmask64 tail = (width & 63) == 0 ? 0 : (~0ULL >> (64 - (width & 63)));
  auto lookup = [&](__m512i v) __attribute__((target("avx512f,avx512bw,avx512vbmi"))) {
    // The permute looks at the low seven bits of each pixel: six choose the byte and the seventh
    // chooses between the two registers. Pixel 197 has low bits 69, so the upper pair gives byte 5
    // of t3, which is table[192 + 5].
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
  };
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    for (int x = 0; x < whole; x += 64) {
      const __m512i v = _mm512_loadu_si512(src + x);
      const __mmask64 k = _mm512_test_epi8_mask(v, v);
      if (k == 0) continue;
      // A block without transparent pixels is stored without a mask.
      if (k == ~0ULL) {
        _mm512_storeu_si512(dst + x, lookup(v));
      } else {
        _mm512_mask_storeu_epi8(dst + x, k, lookup(v));
      }
    }
    if (tail != 0) {
      const __m512i v = _mm512_maskz_loadu_epi8(tail, src + whole);
      const __mmask64 k = _mm512_test_epi8_mask(v, v);
      if (k != 0) _mm512_mask_storeu_epi8(dst + whole, k, lookup(v));
    }
  }
}

int processor_level() {
  __builtin_cpu_init();
  // All three features are required together, since table_avx512 needs the byte permutes of VBMI.
  // A processor lacking any of them uses the AVX2 loops or lower.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vbmi")) {
    return kVectorAvx512;
  }
  if (__builtin_cpu_supports("avx2")) return kVectorAvx2;
  // SSE2 belongs to the x86-64 baseline, so it needs no test.
  return kVectorSse2;
}

#else

int processor_level() { return kVectorPlain; }

#endif

// Indexed by level, so the order must follow the kVector constants.
constexpr const char* kLevelNames[] = {"plain", "SSE2", "AVX2", "AVX-512"};

int best_level() {
  // The processor is asked once, on the first call; later calls return the stored answer.
  static const int best = processor_level();
  return best;
}

// Negative until a level is first needed or set; current_level then fills in the best one.
int level_in_use = -1;

int current_level() {
  if (level_in_use < 0) level_in_use = best_level();
  return level_in_use;
}

}  // namespace

int grbuf_vector_level() { return current_level(); }
int grbuf_best_vector_level() { return best_level(); }

// Clamps the request between plain and the processor's best, so a level with unsupported
// instructions cannot be selected. The return value is the level really in use, which may differ
// from the one asked for.
int grbuf_set_vector_level(int level) {
  level_in_use = level < kVectorPlain ? kVectorPlain : level > best_level() ? best_level() : level;
  return level_in_use;
}

const char* grbuf_vector_level_name(int level) {
  return level >= kVectorPlain && level <= kVectorAvx512 ? kLevelNames[level] : "unknown";
}

namespace {

// The rows of a span copy, inlined into each level's function so that
// the copy of a span inlines too.
template <void (*copy)(uint8_t*, const uint8_t*, int)>
[[gnu::always_inline]] inline void spans(const uint8_t* src, int height, int src_pitch,
                                         uint8_t* dst, int dst_pitch, const int* first,
                                         const int* count, int x0, int x1) {
  for (int y = 0; y < height; y++, src += src_pitch, dst += dst_pitch) {
    // Clips the row's span to x0..x1, both inclusive. A span from 5 of 10 pixels clipped to 8..12
    // becomes 8..12, which is 5 pixels.
    const int a = first[y] > x0 ? first[y] : x0;
    const int b = first[y] + count[y] - 1 < x1 ? first[y] + count[y] - 1 : x1;
    // Column 0 of both buffers stands for x0, hence the subtraction. A count of 0 puts b before a,
    // so nothing is copied.
    if (a <= b) copy(dst + (a - x0), src + (a - x0), b - a + 1);
  }
}

// The four wrappers must share one parameter list, and SPAN_PASS must name the same parameters in
// the same order.
#define SPAN_ARGS                                                                               \
  const uint8_t *src, int height, int src_pitch, uint8_t *dst, int dst_pitch, const int *first, \
      const int *count, int x0, int x1
#define SPAN_PASS src, height, src_pitch, dst, dst_pitch, first, count, x0, x1

void spans_plain(SPAN_ARGS) { spans<span_plain>(SPAN_PASS); }
#if defined(__x86_64__)
void spans_sse2(SPAN_ARGS) { spans<span_sse2>(SPAN_PASS); }
// The attribute must match that of span_avx2, because a function using AVX2 cannot be inlined into
// one compiled without it.
__attribute__((target("avx2"))) void spans_avx2(SPAN_ARGS) { spans<span_avx2>(SPAN_PASS); }
__attribute__((target("avx512f,avx512bw"))) void spans_avx512(SPAN_ARGS) {
  spans<span_avx512>(SPAN_PASS);
}
#endif
#undef SPAN_ARGS
#undef SPAN_PASS

}  // namespace

void span_buf_to_buf(const uint8_t* src, int height, int src_pitch, uint8_t* dst, int dst_pitch,
                     const int* first, const int* count, int x0, int x1) {
  // Copies the spans whole, colour 0 included: what is left out is decided by first and count, not
  // by the pixels.
  switch (current_level()) {
#if defined(__x86_64__)
    case kVectorAvx512:
      spans_avx512(src, height, src_pitch, dst, dst_pitch, first, count, x0, x1);
      return;
    case kVectorAvx2:
      spans_avx2(src, height, src_pitch, dst, dst_pitch, first, count, x0, x1);
      return;
    case kVectorSse2:
      spans_sse2(src, height, src_pitch, dst, dst_pitch, first, count, x0, x1);
      return;
#endif
    default:
      spans_plain(src, height, src_pitch, dst, dst_pitch, first, count, x0, x1);
  }
}

void table_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                            int dst_pitch, const uint8_t* table) {
  // Rejects empty sizes before any loop; the AVX-512 version derives its mask from the width and
  // relies on it being positive.
  if (width <= 0 || height <= 0) return;
  switch (current_level()) {
#if defined(__x86_64__)
    case kVectorAvx512:
      table_avx512(src, width, height, src_pitch, dst, dst_pitch, table);
      return;
    case kVectorAvx2:
      table_avx2(src, width, height, src_pitch, dst, dst_pitch, table);
      return;
    case kVectorSse2:
      table_sse2(src, width, height, src_pitch, dst, dst_pitch, table);
      return;
#endif
    default:
      table_plain(src, width, height, src_pitch, dst, dst_pitch, table);
  }
}

void copy_rows_trans(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
                     int height) {
  if (width <= 0) return;
#if defined(__x86_64__)
  // With mmx_enabled at 0 the vector loops are passed over whatever level is set, and the
  // four-pixel loop below does the work.
  if (mmx_enabled != 0 && height > 0) {
    switch (current_level()) {
      case kVectorAvx512:
        trans_avx512(src, width, height, src_pitch, dst, dst_pitch);
        return;
      case kVectorAvx2:
        trans_avx2(src, width, height, src_pitch, dst, dst_pitch);
        return;
      case kVectorSse2:
        trans_sse2(src, width, height, src_pitch, dst, dst_pitch);
        return;
      // The plain level leaves the switch and uses the 8-byte arithmetic below.
      default:
        break;
    }
  }
#endif
  // Adding 0x7F to the low seven bits of a byte sets its high bit for 1 to 0x7F and reaches at
  // most 0xFE, so nothing carries into the next byte. Or-ing the source in catches 0x80 and above:
  // 0x05 gives 0x84, 0x80 gives 0xFF, and 0 gives 0x7F with the high bit clear.
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const bool blocks64 = mmx_enabled != 0;
  for (int row = 0; row < height; row++) {
    uint8_t* d = dst + static_cast<ptrdiff_t>(row) * dst_pitch;
    const uint8_t* s = src + static_cast<ptrdiff_t>(row) * src_pitch;
    int n = width;
    if (blocks64) {
      // Single pixels until the destination is aligned; the source may stay unaligned.
      while (n > 0 && (reinterpret_cast<uintptr_t>(d) & 7) != 0) {
        if (*s != 0) *d = *s;
        d++;
        s++;
        n--;
      }
      for (; n >= 8; n -= 8, d += 8, s += 8) {
        const uint64_t v = load64(s);
        // High bit of each byte set exactly where the source byte is not 0.
        const uint64_t nz = (((v & kLow7) + kLow7) | v) & kHigh;
        if (nz == 0) continue;
        // Each marked byte becomes 1 and then 0xFF, again without a carry, giving a mask of the
        // opaque pixels.
        const uint64_t keep = (nz >> 7) * 0xFF;
        store64(d, (v & keep) | (load64(d) & ~keep));
      }
    } else {
      for (; n >= 4; n -= 4, d += 4, s += 4) {
        if (s[0] != 0) d[0] = s[0];
        if (s[1] != 0) d[1] = s[1];
        if (s[2] != 0) d[2] = s[2];
        if (s[3] != 0) d[3] = s[3];
      }
    }
    for (; n > 0; n--, d++, s++) {
      if (*s != 0) *d = *s;
    }
  }
}

// Neither checks nor needs any alignment. It uses memcpy, so a source row and its destination row
// must not overlap.
void aligned_copy(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
                  int height) {
  if (width <= 0) return;
  for (int row = 0; row < height; row++) {
    std::memcpy(dst + static_cast<ptrdiff_t>(row) * dst_pitch,
                src + static_cast<ptrdiff_t>(row) * src_pitch, static_cast<size_t>(width));
  }
}

// Takes the source first, in the argument order blit_clipped uses to call its copy function.
void buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                int dst_pitch) {
  copy_rows(dst, dst_pitch, src, src_pitch, width, height);
}

void trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                      int dst_pitch) {
  copy_rows_trans(dst, dst_pitch, src, src_pitch, width, height);
}

// A negative position cuts the source's left or top, and the far edge limits the size. A picture
// 10 wide at -3 in a buffer of 20 gives sx 3, dx 0 and width 7; at 15 it gives sx 0, dx 15 and
// width 5. With nothing visible the result is false and *out is not written.
bool clip_to_buffer(int w, int h, int dw, int dh, int x, int y, ClipRect* out) {
  ClipRect r;
  r.sx = std::max(0, -x);
  r.sy = std::max(0, -y);
  r.dx = x + r.sx;
  r.dy = y + r.sy;
  r.w = std::min(w - r.sx, dw - r.dx);
  r.h = std::min(h - r.sy, dh - r.dy);
  if (r.w <= 0 || r.h <= 0) return false;
  *out = r;
  return true;
}

void blit_clipped(const uint8_t* src, int w, int h, int src_pitch, uint8_t* dst, int dw, int dh,
                  int x, int y, BufBlitFunc copy) {
  ClipRect r;
  // A null buffer is passed over silently, as is a picture lying wholly outside.
  if (src == nullptr || dst == nullptr || !clip_to_buffer(w, h, dw, dh, x, y, &r)) return;
  // The destination's width is also its pitch, so its rows must be packed. The offsets are not
  // negative after clipping, which makes the unsigned arithmetic valid.
  copy(src + size_t(r.sy) * size_t(src_pitch) + size_t(r.sx), r.w, r.h, src_pitch,
       dst + size_t(r.dy) * size_t(dw) + size_t(r.dx), dw);
}

namespace {

// Copies where the mask byte is non-zero; with `trans` also skipping source
// pixels of 0.
template <bool trans>
void masked_copy(const uint8_t* src, int width, int height, int src_pitch, const uint8_t* mask,
                 int mask_pitch, uint8_t* dst, int dst_pitch) {
  for (int y = 0; y < height; y++) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * src_pitch;
    const uint8_t* m = mask + static_cast<ptrdiff_t>(y) * mask_pitch;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dst_pitch;
    for (int x = 0; x < width; x++) {
      // The mask decides only by zero or not; its value does not blend. Without trans a source
      // pixel of 0 is copied like any other.
      if (m[x] != 0 && (!trans || s[x] != 0)) d[x] = s[x];
    }
  }
}

}  // namespace

void mask_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, const uint8_t* mask,
                     int mask_pitch, uint8_t* dst, int dst_pitch) {
  masked_copy<false>(src, width, height, src_pitch, mask, mask_pitch, dst, dst_pitch);
}

void mask_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch,
                           const uint8_t* mask, int mask_pitch, uint8_t* dst, int dst_pitch) {
  masked_copy<true>(src, width, height, src_pitch, mask, mask_pitch, dst, dst_pitch);
}

void mirror_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                             int dst_pitch) {
  for (int y = 0; y < height; y++) {
    const uint8_t* s = src + static_cast<ptrdiff_t>(y) * src_pitch;
    uint8_t* d = dst + static_cast<ptrdiff_t>(y) * dst_pitch;
    for (int x = 0; x < width; x++) {
      // Column 0 goes to the last column: in a width of 4, 0 lands on 3 and 1 on 2. Source and
      // destination must be separate buffers, since a row mirrored onto itself would read pixels
      // already replaced.
      if (s[x] != 0) d[width - 1 - x] = s[x];
    }
  }
}

namespace {

void scale_copy(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                int new_width, int new_height, int dst_pitch, bool trans) {
  if (width <= 0 || height <= 0 || new_width <= 0 || new_height <= 0) return;
  // Source pixel (j, i) fills the destination columns j x W / w up to
  // (j + 1) x W / w - 1, and likewise for rows. The exact quotients (rather
  // than a truncated 16.16 step) reach the last column and row.
  for (int i = 0; i < height; i++) {
    const int row0 = static_cast<int>(static_cast<int64_t>(i) * new_height / height);
    const int row1 = static_cast<int>(static_cast<int64_t>(i + 1) * new_height / height);
    // When shrinking, some source rows cover no destination row. From 4 rows to 2 the bounds are
    // 0, 0, 1, 1, 2, so only rows 1 and 3 are drawn.
    if (row1 <= row0) continue;
    const uint8_t* s = src + static_cast<ptrdiff_t>(i) * src_pitch;
    for (int j = 0; j < width; j++) {
      const uint8_t p = s[j];
      if (trans && p == 0) continue;
      const int col0 = static_cast<int>(static_cast<int64_t>(j) * new_width / width);
      // The end of one pixel is computed exactly like the start of the next, so there are no gaps
      // or overlaps. From 3 columns to 7 the bounds are 0, 2, 4, 7, giving widths 2, 2 and 3.
      const int col1 = static_cast<int>(static_cast<int64_t>(j + 1) * new_width / width);
      if (col1 <= col0) continue;
      for (int r = row0; r < row1; r++) {
        std::memset(dst + static_cast<ptrdiff_t>(r) * dst_pitch + col0, p,
                    static_cast<size_t>(col1 - col0));
      }
    }
  }
}

}  // namespace

void buf_scale(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
               int new_width, int new_height, int dst_pitch) {
  scale_copy(src, width, height, src_pitch, dst, new_width, new_height, dst_pitch, false);
}

void trans_buf_scale(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                     int new_width, int new_height, int dst_pitch) {
  scale_copy(src, width, height, src_pitch, dst, new_width, new_height, dst_pitch, true);
}

void buf_fill(uint8_t* buf, int width, int height, int pitch, int color) {
  if (width <= 0) return;
  const uint8_t c = static_cast<uint8_t>(color);
  // Repeats the colour in all four bytes: 0x2A becomes 0x2A2A2A2A.
  const uint32_t word = 0x01010101u * c;
  for (int y = 0; y < height; y++) {
    uint8_t* d = buf + static_cast<ptrdiff_t>(y) * pitch;
    int n = width;
    for (; n >= 4; n -= 4, d += 4) store32(d, word);
    while (n-- > 0) *d++ = c;
  }
}

void buf_texture(uint8_t* buf, int width, int height, int pitch, const void* texture, int tex_x,
                 int tex_y) {
  const uint8_t* t = static_cast<const uint8_t*>(texture);
  uint16_t tw;
  uint16_t th;
  // The texture begins with its width and height as 16-bit values in the machine's byte order,
  // followed by packed rows. memcpy allows the block to start at any address.
  std::memcpy(&tw, t, 2);
  std::memcpy(&th, t + 2, 2);
  // A zero size would divide by zero in the wrapping below.
  if (tw == 0 || th == 0 || width <= 0) return;
  const uint8_t* pixels = t + 4;
  // Offsets wrap into the texture, negative ones too.
  const int x0 = ((tex_x % tw) + tw) % tw;
  // The remainder of a negative number is negative in C++, so the size is added and the remainder
  // taken again: -1 in a height of 8 becomes -1, then 7.
  int ty = ((tex_y % th) + th) % th;
  for (int y = 0; y < height; y++) {
    const uint8_t* trow = pixels + static_cast<ptrdiff_t>(ty) * tw;
    uint8_t* d = buf + static_cast<ptrdiff_t>(y) * pitch;
    int tx = x0;
    int left = width;
    while (left > 0) {
      // Copies up to the texture's right edge, then restarts at column 0. A texture 8 wide
      // starting at 5 fills 20 pixels in runs of 3, 8, 8 and 1.
      int run = tw - tx;
      if (run > left) run = left;
      std::memcpy(d, trow + tx, static_cast<size_t>(run));
      d += run;
      left -= run;
      tx = 0;
    }
    if (++ty == th) ty = 0;
  }
}

void buf_intensity(uint8_t* buf, int width, int height, int pitch) {
  for (int y = 0; y < height; y++) {
    uint8_t* d = buf + static_cast<ptrdiff_t>(y) * pitch;
    // The pixel selects a row of 256 entries and the column is the same for all. Colour 0 is
    // looked up too, not skipped.
    for (int x = 0; x < width; x++) d[x] = intensity_table[(d[x] << 8) | 147];
  }
}

void buf_swap_colors(uint8_t* buf, int width, int height, int pitch, int color_a, int color_b) {
  const uint8_t a = static_cast<uint8_t>(color_a);
  const uint8_t b = static_cast<uint8_t>(color_b);
  for (int y = 0; y < height; y++) {
    uint8_t* d = buf + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width; x++) {
      if (d[x] == a) {
        d[x] = b;
      } else if (d[x] == b) {
        d[x] = a;
      }
    }
  }
}

namespace {

// One line of the outline pass: count pixels `step` bytes apart.
void outline_line(uint8_t* p, ptrdiff_t step, int count, uint8_t color) {
  // Starting as if after a transparent pixel lets an opaque first pixel count as an edge, but with
  // prev still null there is nothing before it to colour.
  bool prev_transparent = true;
  uint8_t* prev = nullptr;
  for (int i = 0; i < count; i++, p += step) {
    if (*p != 0) {
      if (prev_transparent) {
        if (prev != nullptr) *prev = color;
        prev_transparent = false;
      }
    } else if (!prev_transparent) {
      *p = color;
      prev_transparent = true;
    }
    prev = p;
  }
}

}  // namespace

void buf_outline(uint8_t* buf, int width, int height, int pitch, int color) {
  const uint8_t c = static_cast<uint8_t>(color);
  for (int y = 1; y < height - 1; y++) {
    outline_line(buf + static_cast<ptrdiff_t>(y) * pitch, 1, width, c);
  }
  // Runs after the rows and sees their outline pixels as opaque when the colour is not 0, so it
  // outlines them as well. A lone pixel away from the edges thus gets a full ring of eight,
  // corners included.
  for (int x = 0; x < width; x++) outline_line(buf + x, pitch, height, c);
}
