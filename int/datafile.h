// Image files of the script library: an image read into an 8-bit pixel
// buffer with its own 256-colour palette, and remapped to the current
// palette through the colour table. Names ending in ".pcx" are read by the
// PCX reader; other formats need a loader installed by the host. Also reads
// whole files.
//
// Pixel buffers come from the script library's allocator (intmemMalloc) and
// belong to the caller, who frees them with intmemFree; their pitch is their
// width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/xfile.h"

constexpr int kDatafilePaletteSize = 768;  // 256 {r, g, b} of 8-bit components

// Maps a name to the name opened; identity by default.
using DatafileNameMangler = const char* (*)(const char* name);
// Reads an image of a format the library does not know: pixels (from
// intmemMalloc) or null, with its palette (8-bit components) and size.
using DatafileLoader = uint8_t* (*)(const char* name, uint8_t* palette, int* width, int* height);

void datafileSetNameMangler(DatafileNameMangler mangler);
void datafileSetLoader(DatafileLoader loader);

// The image as stored, its palette in the palette buffer; null when the file
// cannot be read, or for a format without a loader.
uint8_t* datafileLoadImageRaw(const char* name, int* width, int* height);
// As datafileLoadImageRaw, remapped from its palette to the current one.
uint8_t* datafileLoadImage(const char* name, int* width, int* height);
// Remaps every pixel from a palette of 8-bit (or, for the second, 6-bit)
// components to the current palette; index 0 stays 0.
void datafileRemapImage(uint8_t* pixels, const uint8_t* palette, int width, int height);
void datafileRemapImage6(uint8_t* pixels, const uint8_t* palette, int width, int height);
// The palette of the last image loaded (768 bytes, 8-bit components).
uint8_t* datafileGetPalette();
// Loads the image only for its palette: the palette buffer, or null.
uint8_t* datafileLoadPalette(const char* name);
// The whole file (name through the mangler) in a buffer from intmemMalloc,
// or null when it cannot be opened or read; *size its length.
uint8_t* datafileReadFile(const char* name, size_t* size);
// Everything left in an open stream, as datafileReadFile. A stream whose
// length is not known in advance (gzip) is read to its end.
uint8_t* datafileReadStream(XFile* stream, size_t* size);
// Cuts the image to the block of non-zero pixels at its top left: rows are
// taken while their first pixel is non-zero, each up to its first zero
// pixel, packed; the width becomes the length taken from the last row.
void datafileTrim(uint8_t* pixels, int* width, int* height);
