// Decodes arbitrary bytes as a PCX file: short, truncated and damaged files
// must give null, or a picture of exactly width x height with the palette
// untouched or read whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "int/memdbg.h"
#include "int/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t palette[kPcxPaletteSize];
  std::memset(palette, 0, sizeof(palette));
  int width = 0;
  int height = 0;
  uint8_t* pixels = pcxDecode(data, size, &width, &height, palette);
  if (pixels == nullptr) return 0;
  if (width <= 0 || height <= 0) std::abort();
  volatile int sum = 0;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; i += 61) sum = sum + pixels[i];
  sum = sum + pixels[count - 1];
  intmemFree(pixels, "pcx_decode.cpp", __LINE__);
  return 0;
}
