// Seeds of the movie player's fuzz target: a settings byte (bit 0
// hi-colour, bits 1-2 the mode word, bit 3 the stretch, bits 4-7 the track)
// and short movies of each frame format, pixel size and audio kind.
#include <cstdint>
#include <vector>

#include "sample.h"
#include "tools/sample/mve.h"

namespace {

// A small moving scene: a gradient with a square of noise walking over it.
sample::mve::Picture scene(int f, int wb, int hb, bool wide) {
  sample::mve::Picture p{wb * 8, hb * 8, {}};
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  uint32_t seed = 7;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const bool square = x >= 2 + 3 * f && x < 14 + 3 * f && y >= 1 + f && y < 13 + f;
      const uint32_t v = square ? seed >> 16 : uint32_t(x / 4 + (y / 8) * 16);
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint16_t(wide ? v & 0x7FFF : v & 0xFF);
    }
  }
  return p;
}

struct Seed {
  const char* name;
  uint8_t settings;
  bool wide;
  sample::mve::Format format;
  bool audio;
};

constexpr Seed kSeeds[] = {
    {"blocks8", 0x00, false, sample::mve::Format::kBlocks, true},
    {"blocks16", 0x01, true, sample::mve::Format::kBlocks, false},
    {"half8", 0x02, false, sample::mve::Format::kBlocks, false},
    {"stretched", 0x08, false, sample::mve::Format::kBlocks, false},
    {"map8", 0x10, false, sample::mve::Format::kMap, true},
    {"map16", 0x01, true, sample::mve::Format::kMap, false},
    {"masked8", 0x00, false, sample::mve::Format::kMasked, false},
    {"masked16", 0x01, true, sample::mve::Format::kMasked, true},
};

}  // namespace

SAMPLE_WRITER(movie_player_seeds, sample::kRankLast) {
  const sample::fs::path dir = sample::seed_dir(root, "movie_player");
  for (const Seed& s : kSeeds) {
    sample::mve::Options o;
    o.width_blocks = 6;
    o.height_blocks = 4;
    o.wide = s.wide;
    o.format = s.format;
    o.vary = true;
    sample::mve::Writer w(o);
    w.timer(8333, 8);
    if (s.audio) w.audio_setup({true, true, true, 22050}, 4096);
    w.gradient({0, 4, 8, 32, 4, 8});
    w.packed_palette({{1, 10, 20, 30}, {200, 63, 0, 0}});
    for (int f = 0; f < 3; ++f) {
      if (s.audio) {
        std::vector<int16_t> wave;
        for (int i = 0; i < 64; ++i) wave.push_back(int16_t((i * 997 + f * 31) % 4000 - 2000));
        w.audio_delta(wave);
        w.silence(256, 2);
      }
      w.frame(scene(f, o.width_blocks, o.height_blocks, s.wide), 0, f == 0 ? 256 : 0);
    }
    std::vector<uint8_t> bytes = w.finish();
    if (bytes.empty()) return false;
    bytes.insert(bytes.begin(), s.settings);
    if (!sample::write_file(dir / s.name, bytes)) return false;
  }
  return true;
}
