/*
 * Loads images, palettes and whole files by names that first pass through a replaceable mangler.
 * Images go to the PCX reader or, for other extensions, to an optional external loader, and both
 * are handed the same palette buffer. That buffer is shared, so a palette must be used or copied
 * before the next image load. Remapping then rewrites the pixels in place through the program's
 * color table.
 */
#include "int/datafile.h"

#include <strings.h>

#include <cstring>

#include "files/db.h"
#include "int/memdbg.h"
#include "int/pcx.h"
#include "platform/color.h"

namespace {

constexpr const char* kModule = "datafile.cpp";
constexpr size_t kReadChunk = 65536;

const char* identity_name(const char* name) { return name; }

DatafileNameMangler name_mangler = identity_name;
DatafileLoader external_loader = nullptr;
uint8_t palette_buffer[kDatafilePaletteSize];

bool has_pcx_extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && strcasecmp(dot + 1, "pcx") == 0;
}

// Remaps through a map of 256 entries; `shift` turns a component into 5 bits.
void remap(uint8_t* pixels, const uint8_t* palette, int width, int height, int shift) {
  uint8_t map[256];
  // Index 0 keeps its value whatever its palette color, and datafileTrim treats that value as
  // empty.
  map[0] = 0;
  for (int i = 1; i < 256; i++) {
    const int r = palette[i * 3] >> shift;
    const int g = palette[i * 3 + 1] >> shift;
    const int b = palette[i * 3 + 2] >> shift;
    // Packs three 5-bit components into a 15-bit table index. With shift 3, the color 255, 128, 0
    // becomes 31, 16, 0 and so index 32256.
    map[i] = color_table[(r << 10) | (g << 5) | b];
  }
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; i++) pixels[i] = map[pixels[i]];
}

}  // namespace

void datafileSetNameMangler(DatafileNameMangler mangler) {
  name_mangler = mangler != nullptr ? mangler : identity_name;
}

void datafileSetLoader(DatafileLoader loader) { external_loader = loader; }

// Gives null when the mangler returns null, or when the name is not a PCX and no external loader
// is set.
uint8_t* datafileLoadImageRaw(const char* name, int* width, int* height) {
  const char* mapped = name_mangler(name);
  if (mapped == nullptr) return nullptr;
  if (has_pcx_extension(mapped)) return pcxLoad(mapped, width, height, palette_buffer);
  if (external_loader != nullptr) return external_loader(mapped, palette_buffer, width, height);
  return nullptr;
}

uint8_t* datafileLoadImage(const char* name, int* width, int* height) {
  uint8_t* pixels = datafileLoadImageRaw(name, width, height);
  if (pixels != nullptr) datafileRemapImage(pixels, palette_buffer, *width, *height);
  return pixels;
}

void datafileRemapImage(uint8_t* pixels, const uint8_t* palette, int width, int height) {
  remap(pixels, palette, width, height, 3);
}

// Expects palette components from 0 to 63, which the shift by 1 brings down to 0 to 31.
void datafileRemapImage6(uint8_t* pixels, const uint8_t* palette, int width, int height) {
  remap(pixels, palette, width, height, 1);
}

uint8_t* datafileGetPalette() { return palette_buffer; }

uint8_t* datafileLoadPalette(const char* name) {
  int width = 0;
  int height = 0;
  uint8_t* pixels = datafileLoadImageRaw(name, &width, &height);
  if (pixels == nullptr) return nullptr;
  // Only the palette is wanted here. The pixels are released with intmemFree, so an external
  // loader must allocate them to match.
  intmemFree(pixels, kModule, __LINE__);
  return palette_buffer;
}

uint8_t* datafileReadStream(XFile* stream, size_t* size) {
  const long length = db_filelength(stream);
  // The reported length is only a first guess at the size; the loop below reads until the stream
  // ends.
  size_t capacity = length > 0 ? static_cast<size_t>(length) : kReadChunk;
  uint8_t* buffer = static_cast<uint8_t*>(intmemMalloc(capacity, kModule, __LINE__));
  size_t used = 0;
  for (;;) {
    if (used == capacity) {
      // The length was not known (or the file grew): read on to its end.
      const int c = db_fgetc(stream);
      // Probing a single byte avoids enlarging the buffer when the stream ends exactly at its
      // capacity.
      if (c == -1) break;
      capacity *= 2;
      buffer = static_cast<uint8_t*>(intmemRealloc(buffer, capacity, kModule, __LINE__));
      buffer[used++] = static_cast<uint8_t>(c);
      continue;
    }
    const size_t got = db_fread(buffer + used, 1, capacity - used, stream);
    if (got == 0) break;
    used += got;
  }
  *size = used;
  return buffer;
}

uint8_t* datafileReadFile(const char* name, size_t* size) {
  const char* mapped = name_mangler(name);
  if (mapped == nullptr) return nullptr;
  XFile* f = db_fopen(mapped, "rb");
  if (f == nullptr) return nullptr;
  uint8_t* data = datafileReadStream(f, size);
  db_fclose(f);
  return data;
}

void datafileTrim(uint8_t* pixels, int* width, int* height) {
  const int w = *width;
  const int h = *height;
  if (w <= 0 || h <= 0) return;
  uint8_t* packed =
      static_cast<uint8_t*>(intmemMalloc(static_cast<size_t>(w) * h, kModule, __LINE__));
  size_t used = 0;
  int rows = 0;
  int last = 0;
  // Keeps rows until one starts with 0, and cuts each row at its first 0. The width is taken from
  // the last kept row, so the content must be a rectangle in the top left corner. A 2 by 2 block
  // in a 4 by 3 image packs into 4 consecutive pixels.
  while (rows < h && pixels[static_cast<size_t>(rows) * w] != 0) {
    const uint8_t* row = pixels + static_cast<size_t>(rows) * w;
    int n = 0;
    while (n < w && row[n] != 0) packed[used++] = row[n++];
    last = n;
    rows++;
  }
  // The result goes back into the caller's block, which keeps its allocated size; bytes after the
  // packed pixels are left as they were.
  std::memcpy(pixels, packed, used);
  intmemFree(packed, kModule, __LINE__);
  *width = last;
  *height = rows;
}
