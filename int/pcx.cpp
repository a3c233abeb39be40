#include "int/pcx.h"

#include <cstring>

#include "files/db.h"
#include "int/datafile.h"
#include "int/memdbg.h"

namespace {

constexpr const char* kModule = "pcx.cpp";

// Header fields used (offsets into the 128 bytes).
constexpr int kVersionAt = 1;
constexpr int kXMinAt = 4;
constexpr int kYMinAt = 6;
constexpr int kXMaxAt = 8;
constexpr int kYMaxAt = 10;
constexpr int kPlanesAt = 65;
constexpr int kBytesPerLineAt = 66;

// A run of at most 63 bytes from two bytes of data: no file decodes to more
// than 32 bytes for each of its data bytes.
constexpr size_t kMaxBytesPerDataByte = 32;

int le16(const uint8_t* p) { return p[0] | p[1] << 8; }

// The run state carries from one line into the next.
struct Decoder {
  const uint8_t* data;
  size_t size;
  size_t at;
  int count;
  uint8_t value;

  // Decodes n bytes into out; false when the data end first.
  bool line(uint8_t* out, size_t n) {
    size_t i = 0;
    while (i < n) {
      if (count == 0) {
        if (at >= size) return false;
        const uint8_t b = data[at++];
        if ((b & kPcxRunFlag) == kPcxRunFlag) {
          if (at >= size) return false;
          // A run of 0 gives no byte.
          count = b & kPcxRunCount;
          value = data[at++];
        } else {
          count = 1;
          value = b;
        }
        continue;
      }
      out[i++] = value;
      count--;
    }
    return true;
  }
};

}  // namespace

uint8_t* pcxDecode(const uint8_t* data, size_t size, int* width, int* height, uint8_t* palette) {
  if (size < static_cast<size_t>(kPcxHeaderSize)) return nullptr;
  const int w = le16(data + kXMaxAt) - le16(data + kXMinAt) + 1;
  const int h = le16(data + kYMaxAt) - le16(data + kYMinAt) + 1;
  const size_t line_size = static_cast<size_t>(le16(data + kBytesPerLineAt)) * data[kPlanesAt];
  if (w <= 0 || h <= 0) return nullptr;
  // Shorter lines would not fill the width: the file is refused.
  if (line_size < static_cast<size_t>(w)) return nullptr;
  const size_t body = size - kPcxHeaderSize;
  const size_t total = static_cast<size_t>(h) * line_size;
  if (total > body * kMaxBytesPerDataByte) return nullptr;

  uint8_t* pixels = static_cast<uint8_t*>(intmemMalloc(total, kModule, __LINE__));
  Decoder in{data, size, static_cast<size_t>(kPcxHeaderSize), 0, 0};
  for (int y = 0; y < h; y++) {
    if (!in.line(pixels + static_cast<size_t>(y) * w, line_size)) {
      intmemFree(pixels, kModule, __LINE__);
      return nullptr;
    }
  }
  if (data[kVersionAt] == kPcxPaletteVersion &&
      size >= static_cast<size_t>(kPcxHeaderSize + 1 + kPcxPaletteSize)) {
    const uint8_t* marker = data + size - (1 + kPcxPaletteSize);
    if (*marker == kPcxPaletteMarker) std::memcpy(palette, marker + 1, kPcxPaletteSize);
  }
  *width = w;
  *height = h;
  return pixels;
}

uint8_t* pcxLoad(const char* name, int* width, int* height, uint8_t* palette) {
  XFile* f = db_fopen(name, "rb");
  if (f == nullptr) return nullptr;
  size_t size = 0;
  uint8_t* data = datafileReadStream(f, &size);
  db_fclose(f);
  if (data == nullptr) return nullptr;
  uint8_t* pixels = pcxDecode(data, size, width, height, palette);
  intmemFree(data, kModule, __LINE__);
  return pixels;
}
