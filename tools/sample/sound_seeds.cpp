// Seeds of the streamed-sound fuzz target: four bytes that choose how the
// sound plays (mode and sample bits, loop count, read limit and refill
// threshold, a position), then raw PCM of a few lengths around the ring.
#include <cstdint>
#include <string>
#include <vector>

#include "sample.h"

namespace {

struct Seed {
  const char* name;
  uint8_t choice, loops, limit, position;
  int bytes;
};

constexpr Seed kSeeds[] = {
    {"stream16", 0x11, 0, 0x22, 10, 9000},     {"endless16", 0x13, 0, 0x01, 3, 1400},
    {"memory16", 0x10, 0, 0, 200, 3000},       {"memory8_loop", 0x02, 0, 0, 7, 333},
    {"counted8", 0x01, 3, 0x43, 90, 100},      {"file_end16", 0x19, 0, 0x04, 0, 5000},
    {"stereo_auto", 0x35, 2, 0x07, 255, 4100}, {"empty", 0x11, 0, 0, 0, 0},
};

}  // namespace

SAMPLE_WRITER(sound_stream_seeds, sample::kRankLast) {
  const sample::fs::path dir = sample::seed_dir(root, "sound_stream");
  for (const Seed& seed : kSeeds) {
    std::vector<uint8_t> bytes = {seed.choice, seed.loops, seed.limit, seed.position};
    for (int i = 0; i < seed.bytes; ++i) bytes.push_back(uint8_t((i * 7 + i / 256) & 0xFF));
    if (!sample::write_file(dir / seed.name, bytes)) return false;
  }
  return true;
}
