// Graphics helpers: the LZSS compressor and decompressor that pack the
// automap's bitmaps and saved data, a grey remap of the palette, a colour
// brightness query, a few blits and a reader of chunky IFF pictures.
//
// The LZSS stream: groups of one flag byte and up to 8 items, bit 0 of the
// flag byte describing the first item. A set bit is one literal byte; a clear
// bit a reference of two bytes A, B to ring position A | (B & 0xF0) << 4 with
// length (B & 0x0F) + 3. Every byte produced also goes into a ring of 4096
// bytes, written from position 4078 on; positions 0..4077 start as blanks.
#pragma once

#include <cstdint>

constexpr int kLzssRingSize = 4096;
constexpr int kLzssMaxMatch = 18;
// Matches of this many bytes or fewer go as literals.
constexpr int kLzssThreshold = 2;
constexpr int kLzssFirstWrite = kLzssRingSize - kLzssMaxMatch;  // 4078
constexpr uint8_t kLzssBlank = 0x20;

// Compresses `length` bytes of source. `length` is also the most the
// destination takes: the number of bytes written, or -1 when the stream
// would be longer (the caller keeps the data uncompressed) or the work
// buffers cannot be allocated. Nothing is written past `length` bytes.
int graphlib_compress(const uint8_t* source, uint8_t* destination, int length);
// Decompresses exactly `length` bytes from a stream of `source_size` bytes.
// 0, or -1 when the ring cannot be allocated or the stream ends first.
int graphlib_decompress(const uint8_t* source, int source_size, uint8_t* destination, int length);

// Palette index -> the palette index of its grey, for the indices made.
extern uint8_t grey_table[256];

// The largest of the 5-bit red, green and blue parts of the colour.
int graphlib_color_max(int index);
// Makes grey_table for first..last; nothing when first < 0, last > 255 or
// first > last.
void graphlib_make_grey_table(int first, int last);
// Replaces every pixel of the rectangle by its grey_table entry.
void graphlib_remap_rect(uint8_t* buffer, int width, int height, int pitch);

// Draws the set bits of columns x0..x1 and rows y0..y1 of a 1-bit bitmap
// (rows of bitmap_width / 8 bytes, most significant bit first) in `colour`,
// with (x0, y0) at (dest_x, dest_y); clear bits leave the destination alone.
void graphlib_bitmap_to_buf(int x0, int y0, int x1, int y1, uint8_t* dest, int dest_y,
                            const uint8_t* bitmap, int dest_x, int bitmap_width, int dest_pitch,
                            uint8_t colour);
// Each destination pixel d becomes table[(s & 0x0F) * 256 + d].
void graphlib_translucent_blit(const uint8_t* src, int width, int height, int src_pitch,
                               uint8_t* dest, int dest_pitch, const uint8_t* table);
// The destination takes `colour` wherever the source is not 0.
void graphlib_mask_blit(const uint8_t* src, int width, int height, int src_pitch, uint8_t* dest,
                        int dest_pitch, uint8_t colour);
// Reads a chunky 8-bit IFF picture (BMHD, CMAP, BODY in ByteRun1) and writes
// the pixels of columns x0..x1 and rows y0..y1, one after the other, mapped
// to the nearest palette entries. The picture's width, or -1 when the file
// cannot be opened. A file that ends early ends the read there.
int graphlib_load_iff(const char* name, uint8_t* out, int unused, int x0, int y0, int x1, int y1);
