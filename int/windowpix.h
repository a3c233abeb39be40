// Pixel routines shared by the script windows, the movie layer and the game
// screens: nearest-pixel scaling in 16.16 fixed point, the alpha-blended
// run-length blit, the 3 x 3 tiled fill, the centred copy, and the word
// wrapper that splits a text into lines for a pixel width.
//
// Buffers are 8-bit palette indices. Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

// Scaled copy of a source of sw x sh pixels into a destination of dw x dh,
// each with its own pitch: destination pixel (j, i) takes source pixel
// (floor(j * stepx / 65536), floor(i * stepy / 65536)) with
// stepx = floor(sw * 65536 / dw) and stepy likewise. Equal sizes are one
// plain copy. Empty sizes draw nothing.
void windowScaleBlit(uint8_t* dst, int dw, int dh, int dst_pitch, const uint8_t* src, int sw,
                     int sh, int src_pitch);
// The same for buffers whose pitch is their width.
void windowScaleCopy(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh);

// The blend table: entry (c, a) for a 6-bit palette component c and an
// alpha a is (c * a) >> 9, so that two entries of alphas a and 255 - a add
// up to a 5-bit component. It is built with the program, so the window
// system has nothing to fill at start-up.
constexpr int kBlendComponents = 64;
constexpr int kBlendAlphas = 256;
uint8_t windowBlendEntry(int component, int alpha);

// Run-length alpha image: rows one after the other, each a sequence of runs
// covering the row's width; every run starts with a 16-bit big-endian header.
constexpr uint16_t kRleSkip = 0x8000;    // count in the low 15 bits; destination kept
constexpr uint16_t kRleOpaque = 0x4000;  // count in the low 14 bits; source copied
constexpr uint16_t kRleSkipCount = 0x7FFF;
constexpr uint16_t kRleOpaqueCount = 0x3FFF;
// Any other header is a blended run of that many pixels: that many alpha
// bytes follow, then one pad byte when the count is odd.

// Draws the source (width x height, src_pitch) into the destination along
// the runs of the alpha image of rle_size bytes: opaque runs copy the
// source, blended runs mix source (weight alpha) and background (weight
// 255 - alpha) through the current palette and the colour table. The
// background has the width as its pitch and advances with the runs only.
// A run that reaches past the end of its row is cut at the row's end, and
// drawing stops where the alpha image ends.
void windowBlendRle(const uint8_t* src, int width, int height, int src_pitch,
                    const uint8_t* background, const uint8_t* rle, size_t rle_size, uint8_t* dst,
                    int dst_pitch);

// A rectangle {left, top, right, bottom} of an image, right and bottom
// exclusive.
struct BlendRect {
  int left;
  int top;
  int right;
  int bottom;
};

// windowBlendRle limited to a rectangle of the image: source and background
// have the width as pitch; rows above top are passed over in the alpha
// image, and of rows top .. bottom - 1 only the pixels left .. right - 1 are
// drawn (runs crossing the edges are cut). The destination points at the
// image's top left pixel.
void windowBlendRleRect(const uint8_t* src, int width, const uint8_t* background,
                        const uint8_t* rle, size_t rle_size, uint8_t* dst, int dst_pitch,
                        const BlendRect& rect);

// Fills the whole destination (pitch dw) with a source (pitch sw) cut in
// 3 x 3 tiles of sw / 3 x sh / 3: the centre tile repeated over the middle,
// the edge tiles repeated along the edges, the corners once. Copies are
// opaque and clipped to the destination. A source narrower or lower than 3
// pixels has no tiles and draws nothing.
void windowFill3x3(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh);

// Copies the centre of the source into the destination (pitches are the
// widths): the part of the source that fits, centred in both buffers.
void windowCopyCentred(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh);

// Word wrapping with the current font.
constexpr int kWordWrapMaxStarts = 64;        // line starts, so at most 63 lines
constexpr uint16_t kWordWrapUnused = 0xFFFF;  // a start not filled

// Fills starts with the offset of every line of the text for a pixel width
// and count with the number of entries filled (lines + 1). A text narrower
// than the width is one line: starts {0, length}, count 2. Otherwise lines
// break after a space or '-' when one is on the line, else between
// characters, and the last entry is length + 1; line k runs from starts[k]
// to starts[k + 1] - 1. Returns 0, or -1 when the font's widest character is
// wider than the width, when the text needs more than 63 lines, or when it
// is too long for 16-bit offsets; starts and count then hold what was
// filled.
int windowWordWrap(const char* text, int width, uint16_t* starts, uint16_t* count);
