// Drawing over 8-bit pixel buffers. A buffer is the address of its first
// pixel and a pitch (bytes from one row to the next); the operations take
// coordinates inside it and clip nothing, so callers pass rectangles that lie
// inside the buffer (but for the clipped copies, which say so). Colours are palette indices (only
// the low byte counts). Palette index 0 is the transparent colour of every "trans" operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A rectangle copier: source, width, height, source pitch, destination,
// destination pitch. buf_to_buf and trans_buf_to_buf have this shape.
using BufBlitFunc = void (*)(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                             int dst_pitch);

// Lines and shapes.
// A vertical line includes both ends; a horizontal one leaves out the pixel
// at the larger x; other lines are symmetric Bresenham lines.
void draw_line(uint8_t* buf, int pitch, int x1, int y1, int x2, int y2, int color);
// Outline of the box with inclusive corners: top, bottom, left, right.
void draw_box(uint8_t* buf, int pitch, int ulx, int uly, int lrx, int lry, int color);
// Top and left edges in color1, bottom and right in color2.
void draw_shaded_box(uint8_t* buf, int pitch, int ulx, int uly, int lrx, int lry, int color1,
                     int color2);
// Circle outline centred on (x, y).
void draw_circle(uint8_t* buf, int pitch, int x, int y, int radius, int color);

// A copy of n bytes between buffers that do not overlap, inlined: the short
// rows of strips and spans cost less than a call a row.
inline void copy_row(uint8_t* dst, const uint8_t* src, size_t n) {
  if (n > 64) {
    std::memcpy(dst, src, n);
  } else if (n >= 16) {
    // Whole blocks of 16, the last one ending with the row.
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(dst + i, src + i, 16);
    std::memcpy(dst + n - 16, src + n - 16, 16);
  } else if (n >= 8) {
    // Two blocks that meet or overlap.
    uint64_t a, b;
    std::memcpy(&a, src, 8);
    std::memcpy(&b, src + n - 8, 8);
    std::memcpy(dst, &a, 8);
    std::memcpy(dst + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, src, 4);
    std::memcpy(&b, src + n - 4, 4);
    std::memcpy(dst, &a, 4);
    std::memcpy(dst + n - 4, &b, 4);
  } else {
    for (size_t i = 0; i < n; ++i) dst[i] = src[i];
  }
}

// Rectangle copies.
void buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                int dst_pitch);
// As buf_to_buf, leaving the destination alone where the source is 0.
void trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                      int dst_pitch);

// Copies that clip: the part of a w x h source put at (x, y) of a dw x dh
// destination that lies inside it, as the source's offset (sx, sy), the
// destination's corner (dx, dy) and the size.
struct ClipRect {
  int sx = 0;
  int sy = 0;
  int dx = 0;
  int dy = 0;
  int w = 0;
  int h = 0;
};
// False when nothing of the source lies inside the destination.
bool clip_to_buffer(int w, int h, int dw, int dh, int x, int y, ClipRect* out);
// Copies w x h pixels of `src` (pitch src_pitch) to (x, y) of a dw x dh
// buffer of pitch dw through `copy`, clipped to the buffer; nothing with a
// null source or destination.
void blit_clipped(const uint8_t* src, int w, int h, int src_pitch, uint8_t* dst, int dw, int dh,
                  int x, int y, BufBlitFunc copy = buf_to_buf);
// Copies where the mask byte is non-zero.
void mask_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, const uint8_t* mask,
                     int mask_pitch, uint8_t* dst, int dst_pitch);
// As mask_buf_to_buf, also skipping source pixels of 0.
void mask_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch,
                           const uint8_t* mask, int mask_pitch, uint8_t* dst, int dst_pitch);
// Each row copied right to left (destination x = width - 1 - source x),
// skipping source pixels of 0.
void mirror_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                             int dst_pitch);

// Nearest-pixel scaled copy of width x height to new_width x new_height:
// source pixel (j, i) fills the block of columns j * W / w .. (j + 1) * W / w - 1
// and the matching rows; on reduction later pixels overwrite earlier ones.
void buf_scale(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
               int new_width, int new_height, int dst_pitch);
// As buf_scale, leaving blocks of source pixels 0 alone.
void trans_buf_scale(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                     int new_width, int new_height, int dst_pitch);

// Fills.
void buf_fill(uint8_t* buf, int width, int height, int pitch, int color);
// A texture is {u16 width, u16 height (native byte order), then width x height
// palette indices}; the rectangle is tiled with it, starting at texture
// column tex_x and row tex_y (both taken modulo the texture's size).
void buf_texture(uint8_t* buf, int width, int height, int pitch, const void* texture, int tex_x,
                 int tex_y);
// Each pixel p becomes intensity_table[p][147]: lightened by 19/128 toward white.
void buf_intensity(uint8_t* buf, int width, int height, int pitch);
// Every a becomes b and every b becomes a.
void buf_swap_colors(uint8_t* buf, int width, int height, int pitch, int color_a, int color_b);
// Outlines the opaque (non-zero) shape in the rectangle with the colour: the
// transparent pixels next to it along rows and columns get the colour.
void buf_outline(uint8_t* buf, int width, int height, int pitch, int color);

// As trans_buf_to_buf, each copied pixel p written as table[p] (a table of
// 256 entries; entry 0 is never read).
void table_trans_buf_to_buf(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dst,
                            int dst_pitch, const uint8_t* table);

// Copies one span of each row: in row y the bytes at columns first[y] ..
// first[y] + count[y] - 1 (none when count[y] is 0), cut to columns x0 ..
// x1. src and dst point at column x0 of the first row.
void span_buf_to_buf(const uint8_t* src, int height, int src_pitch, uint8_t* dst, int dst_pitch,
                     const int* first, const int* count, int x0, int x1);

// The vector loops of the transparent and span copies: chosen at start
// from what the processor has, lowered for tests and measurements. Every level gives the
// same bytes.
enum GrbufVectorLevel : int {
  kVectorPlain = 0,   // one pixel at a time (and 8-byte blocks)
  kVectorSse2 = 1,    // 16-byte blocks, every x86-64 processor
  kVectorAvx2 = 2,    // 32-byte blocks
  kVectorAvx512 = 3,  // 64-byte blocks with byte masks and byte permutes (AVX-512 BW and VBMI)
};
int grbuf_vector_level();
// The widest level the processor runs.
int grbuf_best_vector_level();
// Sets the level, at most the best one; returns the level now in use.
int grbuf_set_vector_level(int level);
const char* grbuf_vector_level_name(int level);

// Row copiers behind buf_to_buf and trans_buf_to_buf. Both honour
// mmx_enabled (platform/svga.h): with it the middle of each row moves in
// aligned 8-byte blocks (the transparent copy in the blocks of the vector
// level); the result is the same either way.
void copy_rows(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
               int height);
void copy_rows_trans(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
                     int height);
// Another opaque copier with the same result as copy_rows: head to an 8-byte
// boundary, 8-byte body, tail.
void aligned_copy(uint8_t* dst, int dst_pitch, const uint8_t* src, int src_pitch, int width,
                  int height);
