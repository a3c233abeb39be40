// Decompresses arbitrary streams (a little-endian 16-bit output length, then
// the stream): the decompressor must stay inside both buffers. The same bytes
// then go through the compressor, whose stream must read back to them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "world/graphlib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int length = data[0] | data[1] << 8;
  // Exactly sized buffers, so that the sanitizer sees any step outside them.
  std::vector<uint8_t> stream(data + 2, data + size);
  std::vector<uint8_t> out(static_cast<size_t>(length));
  graphlib_decompress(stream.data(), int(stream.size()), out.data(), length);

  std::vector<uint8_t> packed(stream.size());
  const int n = graphlib_compress(stream.data(), packed.data(), int(stream.size()));
  if (n < 0) return 0;
  if (size_t(n) > stream.size()) std::abort();
  std::vector<uint8_t> back(stream.size());
  if (graphlib_decompress(packed.data(), n, back.data(), int(back.size())) != 0) std::abort();
  if (!back.empty() && memcmp(back.data(), stream.data(), back.size()) != 0) std::abort();
  return 0;
}
