/*
 * Draws blocks of 8-bit pixels into buffers the caller owns, and splits text into lines. The
 * scalers step through the source with 16.16 increments from scale_step. Both run-length blits
 * decode the alpha image in one forward pass: next_run takes a run from an RleReader, the caller
 * cuts it to its row or rectangle, and draw_run copies, blends or skips it. Blending mixes palette
 * colours through a table built at compile time and maps the result back to a palette index.
 * Nothing is kept between calls, but blending reads the current palette and word wrapping the
 * current font.
 */
#include "int/windowpix.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/color.h"
#include "platform/grbuf.h"
#include "platform/text.h"

namespace {

constexpr int kFixedShift = 16;
constexpr uint32_t kFixedFraction = (1u << kFixedShift) - 1;

using BlendTable = std::array<std::array<uint8_t, kBlendAlphas>, kBlendComponents>;

constexpr BlendTable make_blend_table() {
  BlendTable table{};
  for (int c = 0; c < kBlendComponents; c++) {
    // The largest product, 63 * 255 = 16065, gives 31, so an entry fits five bits. Both shares of
    // a blend are rounded down, so their sum stays within 31 but can lose a step: component 63 at
    // alphas 128 and 127 gives 15 + 15 = 30.
    for (int a = 0; a < kBlendAlphas; a++) table[c][a] = static_cast<uint8_t>((c * a) >> 9);
  }
  return table;
}

constexpr BlendTable kBlendTable = make_blend_table();

// The 16.16 step that walks `from` source pixels over `to` destination ones.
uint32_t scale_step(int from, int to) {
  // The shift is done in 64 bits because it leaves 32 bits once from reaches 65536. Rounding down
  // keeps the walk inside the source: 100 pixels over 300 give 21845, and the last position, 299 *
  // 21845, is still in pixel 99. The divisor must not be 0.
  return static_cast<uint32_t>((static_cast<uint64_t>(from) << kFixedShift) / to);
}

// One palette entry mixed with another: s with weight alpha, b with 255 - alpha.
uint8_t blend_pixel(uint8_t s, uint8_t b, int alpha) {
  const uint8_t* ps = &color_palette[s * 3];
  const uint8_t* pb = &color_palette[b * 3];
  const int inverse = 255 - alpha;
  // The masks keep the index within the table's 64 components. Each sum is at most 31, so the
  // three pack into 15 bits without spilling into each other.
  const int r = kBlendTable[ps[0] & 63][alpha] + kBlendTable[pb[0] & 63][inverse];
  const int g = kBlendTable[ps[1] & 63][alpha] + kBlendTable[pb[1] & 63][inverse];
  const int bl = kBlendTable[ps[2] & 63][alpha] + kBlendTable[pb[2] & 63][inverse];
  return color_table[(r << 10) | (g << 5) | bl];
}

// A reader over the run-length alpha image that never passes its end.
struct RleReader {
  const uint8_t* data;
  size_t size;
  size_t at;

  bool header(uint16_t* value) {
    // at never exceeds size, so the subtraction cannot wrap. A single leftover byte counts as the
    // end.
    if (size - at < 2) return false;
    *value = static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
    at += 2;
    return true;
  }
};

enum class RunKind { kSkip, kOpaque, kBlend };

struct Run {
  RunKind kind;
  int count;
  const uint8_t* alphas;  // blended runs: count alpha bytes
};

// Reads the next run; false at the end of the image or on a blended run
// whose alpha bytes are not all there.
bool next_run(RleReader& in, Run* run) {
  uint16_t h;
  if (!in.header(&h)) return false;
  // The skip bit is tested first, so a header with both top bits set is a skip whose count
  // includes bit 14: 0xC003 skips 0x4003 pixels.
  if (h & kRleSkip) {
    *run = {RunKind::kSkip, h & kRleSkipCount, nullptr};
  } else if (h & kRleOpaque) {
    *run = {RunKind::kOpaque, h & kRleOpaqueCount, nullptr};
  } else {
    const size_t bytes = h + (h & 1u);
    if (in.size - in.at < h) return false;
    *run = {RunKind::kBlend, h, in.data + in.at};
    // A run of 3 takes four bytes with its pad. The step is limited to what is left, so a final
    // run without its pad byte is still drawn and at stops at size.
    in.at += std::min(bytes, in.size - in.at);
  }
  return true;
}

// Draws pixels [from, to) of a run that starts at image column x0.
void draw_run(const Run& run, int x0, int from, int to, const uint8_t* src, const uint8_t* bg,
              uint8_t* dst) {
  if (from >= to) return;
  switch (run.kind) {
    case RunKind::kSkip:
      break;
    case RunKind::kOpaque:
      std::memcpy(dst + from, src + from, static_cast<size_t>(to - from));
      break;
    case RunKind::kBlend:
      // The alphas begin at the run's own first pixel, not at from: a run starting at column 2 and
      // cut to start at column 5 begins with alphas[3].
      for (int x = from; x < to; x++) dst[x] = blend_pixel(src[x], bg[x], run.alphas[x - x0]);
      break;
  }
}

// An opaque copy of a w x h block of the source at (sx, sy) to (dx, dy) of
// the destination, clipped to the destination.
void copy_clipped(const uint8_t* src, int src_pitch, int sx, int sy, int w, int h, uint8_t* dst,
                  int dw, int dh, int dx, int dy) {
  // The source position moves with the cut: dx = -4 and w = 10 become sx + 4, w = 6 and dx = 0.
  // The source side is not clipped, so the caller must pass a block that lies within it.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  w = std::min(w, dw - dx);
  h = std::min(h, dh - dy);
  if (w <= 0 || h <= 0) return;
  buf_to_buf(src + sy * src_pitch + sx, w, h, src_pitch, dst + dy * dw + dx, dw);
}

}  // namespace

uint8_t windowBlendEntry(int component, int alpha) {
  return kBlendTable[component & 63][alpha & 255];
}

void windowScaleBlit(uint8_t* dst, int dw, int dh, int dst_pitch, const uint8_t* src, int sw,
                     int sh, int src_pitch) {
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (dw == sw && dh == sh) {
    buf_to_buf(src, sw, sh, src_pitch, dst, dst_pitch);
    return;
  }
  const uint32_t step_x = scale_step(sw, dw);
  const uint32_t step_y = scale_step(sh, dh);
  // With a vertical step below one, a source row can serve several destination rows. The repeats
  // are copied from the finished row above instead of being scaled again.
  const bool enlarging = (step_y >> kFixedShift) == 0;
  uint32_t row_fraction = 0;
  const uint8_t* src_row = src;
  // Null at first, so row 0 is scaled and never copied from above the destination.
  const uint8_t* last_row = nullptr;
  for (int i = 0; i < dh; i++) {
    uint8_t* out = dst + static_cast<ptrdiff_t>(i) * dst_pitch;
    if (enlarging && src_row == last_row) {
      std::memcpy(out, out - dst_pitch, static_cast<size_t>(dw));
    } else {
      const uint8_t* in = src_row;
      // Whole steps move the pointer and the fraction carries over: 2 pixels over 5 step by 26214
      // and read pixels 0, 0, 0, 1, 1.
      uint32_t fraction = 0;
      for (int j = 0; j < dw; j++) {
        out[j] = *in;
        fraction += step_x;
        in += fraction >> kFixedShift;
        fraction &= kFixedFraction;
      }
      last_row = src_row;
    }
    row_fraction += step_y;
    src_row += static_cast<ptrdiff_t>(row_fraction >> kFixedShift) * src_pitch;
    row_fraction &= kFixedFraction;
  }
}

void windowScaleCopy(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh) {
  if (dw == sw && dh == sh) {
    if (dw > 0 && dh > 0) std::memcpy(dst, src, static_cast<size_t>(dw) * dh);
    return;
  }
  windowScaleBlit(dst, dw, dh, dw, src, sw, sh, sw);
}

void windowBlendRle(const uint8_t* src, int width, int height, int src_pitch,
                    const uint8_t* background, const uint8_t* rle, size_t rle_size, uint8_t* dst,
                    int dst_pitch) {
  RleReader in{rle, rle_size, 0};
  for (int y = 0; y < height; y++) {
    int x = 0;
    while (x < width) {
      Run run;
      if (!next_run(in, &run)) return;
      // Runs belong to one row. At width 10 a run of 12 draws 10 pixels, and the other 2 are
      // dropped rather than carried into the next row.
      const int end = std::min(width, x + run.count);
      draw_run(run, x, x, end, src, background, dst);
      x = end;
      // A run of 0 pixels covers nothing; the row goes on with the next one.
    }
    src += src_pitch;
    background += width;
    dst += dst_pitch;
  }
}

void windowBlendRleRect(const uint8_t* src, int width, const uint8_t* background,
                        const uint8_t* rle, size_t rle_size, uint8_t* dst, int dst_pitch,
                        const BlendRect& rect) {
  const int left = std::max(rect.left, 0);
  const int right = std::min(rect.right, width);
  RleReader in{rle, rle_size, 0};
  for (int y = 0; y < rect.bottom; y++) {
    const ptrdiff_t row = static_cast<ptrdiff_t>(y) * width;
    int x = 0;
    // Rows above the rectangle are decoded too, because a row's place in the alpha image is known
    // only by reading the runs before it.
    while (x < width) {
      Run run;
      if (!next_run(in, &run)) return;
      const int end = std::min(width, x + run.count);
      if (y >= rect.top) {
        draw_run(run, x, std::max(x, left), std::min(end, right), src + row, background + row,
                 dst + static_cast<ptrdiff_t>(y) * dst_pitch);
      }
      x = end;
    }
  }
}

void windowFill3x3(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
  // The division drops the remainder: a source 32 wide has tiles of 10, and its last two columns
  // are not used.
  const int tw = sw / 3;
  const int th = sh / 3;
  if (tw <= 0 || th <= 0 || dw <= 0 || dh <= 0) return;
  auto tile = [&](int sx, int sy, int w, int h, int dx, int dy) {
    copy_clipped(src, sw, sx, sy, w, h, dst, dw, dh, dx, dy);
  };
  // The order of the passes matters, as each paints over the one before: centre everywhere, then
  // edges, then corners.
  for (int y = 0; y < dh; y += th) {
    for (int x = 0; x < dw; x += tw) tile(tw, th, tw, th, x, y);
  }
  for (int x = 0; x < dw; x += tw) {
    tile(tw, 0, tw, std::min(th, dh), x, 0);
    // In a destination lower than a tile, dh - th is negative. copy_clipped then drops the tile's
    // upper rows, so its bottom still meets the destination's bottom.
    tile(tw, 2 * th, tw, th, x, dh - th);
  }
  for (int y = 0; y < dh; y += th) {
    tile(0, th, std::min(tw, dw), th, 0, y);
    tile(2 * tw, th, tw, th, dw - tw, y);
  }
  tile(0, 0, std::min(tw, dw), std::min(th, dh), 0, 0);
  tile(2 * tw, 0, tw, th, dw - tw, 0);
  tile(0, 2 * th, tw, th, 0, dh - th);
  tile(2 * tw, 2 * th, tw, th, dw - tw, dh - th);
}

void windowCopyCentred(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh) {
  const int w = std::min(dw, sw);
  const int h = std::min(dh, sh);
  if (w <= 0 || h <= 0) return;
  // On each axis at least one of the two offsets is 0: a source 60 wide in a destination of 100 is
  // read from column 0 and written from column 20.
  const uint8_t* from = src + static_cast<ptrdiff_t>((sh - h) / 2) * sw + (sw - w) / 2;
  uint8_t* to = dst + static_cast<ptrdiff_t>((dh - h) / 2) * dw + (dw - w) / 2;
  buf_to_buf(from, w, h, sw, to, dw);
}

int windowWordWrap(const char* text, int width, uint16_t* starts, uint16_t* count) {
  // The outputs are set before the first check, so they are defined on every return.
  starts[0] = 0;
  *count = 1;
  for (int i = 1; i < kWordWrapMaxStarts; i++) starts[i] = kWordWrapUnused;
  if (text_max() > width) return -1;
  const size_t length = std::strlen(text);
  // Offsets are 16 bits wide and 0xFFFF marks an unused entry.
  if (length >= kWordWrapUnused) return -1;
  if (text_width(text) < width) {
    starts[1] = static_cast<uint16_t>(length);
    *count = 2;
    return 0;
  }
  const int spacing = text_spacing();
  int x = 0;
  int candidate = -1;
  size_t at = 0;
  while (at < length) {
    // isspace needs a non-negative value, which a plain char above 127 may not be.
    const unsigned char c = static_cast<unsigned char>(text[at]);
    x += text_char_width(c) + spacing;
    if (x <= width) {
      if (std::isspace(c) || c == '-') candidate = static_cast<int>(at);
      at++;
      continue;
    }
    if (*count == kWordWrapMaxStarts) return -1;
    if (candidate >= 0) {
      // Characters after the break are measured again on the new line. At ten pixels per character
      // and width 40, "ab cd" overflows at d, goes back to c and starts a line at offset 3.
      at = static_cast<size_t>(candidate) + 1;
    }
    // Without a candidate the current character opens the next line.
    starts[(*count)++] = static_cast<uint16_t>(at);
    x = 0;
    candidate = -1;
  }
  if (*count == kWordWrapMaxStarts) return -1;
  starts[(*count)++] = static_cast<uint16_t>(length + 1);
  return 0;
}
