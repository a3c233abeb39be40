// Fuzz target: the compressed-audio decoder over arbitrary bytes, read in
// requests of changing sizes. Every read stays inside its buffer and never
// delivers more than asked or more than the header declares.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/sounddecoder.h"

namespace {

// Samples decoded per input at most, so that a header declaring a billion
// samples does not run for minutes.
constexpr int kMostSamples = 1 << 14;

const uint8_t* g_data = nullptr;
size_t g_size = 0;
size_t g_at = 0;

int read_input(int, void* buffer, unsigned int bytes) {
  const size_t n = bytes < g_size - g_at ? bytes : g_size - g_at;
  if (n > 0) std::memcpy(buffer, g_data + g_at, n);
  g_at += n;
  return int(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  g_at = 0;
  int channels = 0, rate = 0, total = 0;
  SoundDecoderStream* s = soundDecoderOpen(read_input, 0, &channels, &rate, &total);
  if (s == nullptr) {
    if (channels != 0 || rate != 0 || total != 0) std::abort();
    return 0;
  }
  int delivered = 0;
  int failures = 0;
  for (int turn = 0; delivered < kMostSamples && failures < 8; turn++) {
    // Exactly sized buffers, so that the sanitizer sees any step outside.
    const int want = 2 * (1 + (turn * 37) % 700);
    std::vector<uint8_t> out(static_cast<size_t>(want));
    const int got = soundDecoderRead(s, out.data(), want);
    if (got < 0 || got > want || got % 2 != 0) std::abort();
    delivered += got / 2;
    if (delivered > total) std::abort();
    if (delivered == total) break;
    if (got < want) failures++;
  }
  soundDecoderClose(s);
  if (soundDecoderOpenCount() != 0) std::abort();
  return 0;
}
