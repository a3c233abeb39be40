// The PCX reader: run-length encoded pictures with a 128-byte header and,
// in version 5, a 256-colour palette at the end of the file. Lines are
// decoded bytes-per-line x planes bytes at a time into a buffer of pitch
// width (the bytes past the width are dropped), and a run may go on from
// one line into the next.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kPcxHeaderSize = 128;
constexpr int kPcxPaletteVersion = 5;
constexpr uint8_t kPcxPaletteMarker = 12;
constexpr int kPcxPaletteSize = 768;
// A byte whose top two bits are set starts a run of its low 6 bits.
constexpr uint8_t kPcxRunFlag = 0xC0;
constexpr uint8_t kPcxRunCount = 0x3F;

// Reads the file through the file layer: pixels (from intmemMalloc, pitch
// the width) or null. A version 5 file with its palette marker fills the
// palette (8-bit components); other files leave it as it was.
uint8_t* pcxLoad(const char* name, int* width, int* height, uint8_t* palette);
// The same over a file's bytes in memory. Null for a file shorter than its
// header, an empty picture, lines of fewer bytes than the width, or image
// data that ends before the last line.
uint8_t* pcxDecode(const uint8_t* data, size_t size, int* width, int* height, uint8_t* palette);
