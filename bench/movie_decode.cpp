// Decoding a 640 x 480 movie frame of mixed block encodings (copies from
// both buffers, solid blocks, patterns, raw blocks and skip runs), against a
// memcpy of the frame in the same run. Goal: within 10x of the memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "sound/movie/mvedecode.h"
#include "tools/sample/mve.h"

namespace {

constexpr int kWidthBlocks = 80, kHeightBlocks = 60;
constexpr int kW = kWidthBlocks * 8, kH = kHeightBlocks * 8;

uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  return h ^ (h >> 12);
}

// A picture of bands: flat areas, two- and four-colour patterns, noise, and
// a textured square that moves from frame to frame.
sample::mve::Picture picture(int frame) {
  sample::mve::Picture p{kW, kH, std::vector<uint16_t>(size_t(kW) * kH)};
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int band = (x / 8 + y / 8 * 3) % 8;
      const uint32_t r = mix(uint32_t(x), uint32_t(y + (band == 7 ? frame * 1000 : 0)));
      // Band 0 stands still; the others change colour from frame to frame.
      const int shift = band == 0 ? 0 : frame;
      uint16_t v = 0;
      switch (band) {
        case 0:
        case 1:
          v = uint16_t(10 + y / 64 + shift);
          break;
        case 2:
          v = uint16_t((x + y) % 2 ? 40 + shift : 41);
          break;
        case 3:
          v = uint16_t(r % 2 ? 50 : 60 + shift);
          break;
        case 4:
          v = uint16_t(70 + r % 4 + shift);
          break;
        case 5:
          v = uint16_t(80 + (x / 4 + y / 4) % 4 + shift);
          break;
        case 6:
          v = uint16_t(100 + (x / 2 + y / 2 * 5) % 16 + shift);
          break;
        default:
          v = uint16_t(r & 0xFF);
          break;
      }
      p.pixels[size_t(y) * kW + x] = v;
    }
  }
  const int ox = 100 + frame * 3, oy = 80 + frame;
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 160; ++x) {
      p.pixels[size_t(oy + y) * kW + ox + x] = uint16_t(mix(uint32_t(x), uint32_t(y)) & 0xFF);
    }
  }
  return p;
}

struct Coded {
  std::vector<uint8_t> map, data;
  std::vector<uint8_t> current, previous;
  sample::mve::Usage before, after;  // the writer's counts around the frame
};

Coded coded() {
  sample::mve::Options o;
  o.width_blocks = kWidthBlocks;
  o.height_blocks = kHeightBlocks;
  sample::mve::Writer w(o);
  Coded c;
  std::vector<uint8_t> map, data;
  // Three frames into the writer's model; the player's buffers stand as
  // they would before the third.
  w.code_blocks(picture(0), map, data);
  const sample::mve::Picture first = picture(0), second = picture(1);
  w.code_blocks(second, map, data);
  c.before = w.usage();
  w.code_blocks(picture(2), c.map, c.data);
  c.after = w.usage();
  c.current.assign(first.pixels.begin(), first.pixels.end());
  c.previous.assign(second.pixels.begin(), second.pixels.end());
  return c;
}

void BM_DecodeFrame8(benchmark::State& state) {
  Coded c = coded();
  MveFrame f;
  f.current = c.current.data();
  f.previous = c.previous.data();
  f.row_bytes = kW;
  f.lines = kH;
  const MveBlocks rect{0, 0, kWidthBlocks, kHeightBlocks};
  for (auto _ : state) {
    const int r =
        mveDecodeFrame8(f, c.map.data(), c.map.size(), c.data.data(), c.data.size(), rect);
    benchmark::DoNotOptimize(r);
    benchmark::ClobberMemory();
  }
  // The frame's blocks by kind of encoding.
  auto count = [&](std::initializer_list<int> codes) {
    int n = 0;
    for (int code : codes) n += c.after.codes[size_t(code)] - c.before.codes[size_t(code)];
    return double(n);
  };
  state.counters["data_bytes"] = double(c.data.size());
  state.counters["left"] = count({1});
  state.counters["copies"] = count({0, 2, 3, 4, 5});
  state.counters["patterns"] = count({7, 8, 9, 10, 12, 13, 14, 15});
  state.counters["raw"] = count({11});
  state.counters["skip_runs"] = double(c.after.skip_runs - c.before.skip_runs);
}
BENCHMARK(BM_DecodeFrame8);

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint8_t> a(size_t(kW) * kH, 1), b(size_t(kW) * kH);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyFrame);

}  // namespace
