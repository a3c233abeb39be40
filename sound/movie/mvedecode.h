// The movie frame decoders: frames coded in 8 x 8 pixel blocks against two
// buffers, the current one (which receives the frame) and the previous one
// (the frame before it), in 8-bit palette pixels or 16-bit RGB555 words.
//
// Every decoder checks its coded rectangle against the buffers and its data
// against their sizes: it returns 0 when the frame was decoded and -1 when
// the data are malformed (the rectangle, the map, the mask or the data run
// out, an encoding that does not exist). A copy whose source lies outside its
// buffer leaves its block as it is. Nothing outside the buffers or the data
// is ever read or written.
#pragma once

#include <cstddef>
#include <cstdint>

// The two locked buffers and their geometry.
struct MveFrame {
  uint8_t* current = nullptr;
  uint8_t* previous = nullptr;
  int bytes_per_pixel = 1;  // 1 or 2
  int row_bytes = 0;        // R: width in blocks x 8 x bytes per pixel
  int multiplicity = 1;     // M: lines per coded line in the map formats
  int lines = 0;            // buffer height in lines
};

// A coded rectangle, in blocks.
struct MveBlocks {
  int x = 0, y = 0, width = 0, height = 0;
};

// A motion vector in pixels and rows.
struct MveVector {
  int dx = 0, dy = 0;
};

// The two motion vectors of the block-encoding format, from one byte.
MveVector mveNear(uint8_t b);
MveVector mveFar(uint8_t b);

// Block-encoding format, 8-bit pixels: a map of one byte per pair of blocks
// (low nibble the left block's encoding) and the blocks' data.
int mveDecodeFrame8(const MveFrame& frame, const uint8_t* map, size_t map_size, const uint8_t* data,
                    size_t data_size, const MveBlocks& rect);
// The same data written at half height: each block as its rows 0, 2, 4, 6.
int mveDecodeFrameHalf(const MveFrame& frame, const uint8_t* map, size_t map_size,
                       const uint8_t* data, size_t data_size, const MveBlocks& rect);
// Block-encoding format, 16-bit pixels (a u16 offset of the motion bytes
// leads the data).
int mveDecodeFrame16(const MveFrame& frame, const uint8_t* map, size_t map_size,
                     const uint8_t* data, size_t data_size, const MveBlocks& rect);

// Map format: width x height x M map words, then raw blocks; the pixel size
// comes from the frame.
int mveDecodeMapFrame(const MveFrame& frame, const uint8_t* data, size_t data_size,
                      const MveBlocks& rect);
// Masked map format: a change mask of u16 words chooses the blocks that take
// a map word (from `map`); raw blocks come from the data.
int mveDecodeMaskedFrame(const MveFrame& frame, const uint8_t* mask, size_t mask_size,
                         const uint8_t* map, size_t map_size, const uint8_t* data, size_t data_size,
                         const MveBlocks& rect);
