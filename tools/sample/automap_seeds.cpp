// Seeds for the automap database's fuzzer, written from the file's layout:
// a fresh database (the header alone), and one holding a compressed entry
// for map 3's ground level and a raw one for map 4's first upper level.
#include <cstdint>
#include <vector>

#include "tools/sample/sample.h"

namespace {

constexpr int kLevels = 480;
constexpr int kHeaderSize = 1 + 4 + 4 * kLevels;
constexpr int kGridBytes = 10000;

// Maps 0-2 never kept (-1), every other level without an entry (0), and
// the entry offsets given.
std::vector<uint8_t> header(uint32_t size, int compressed_at, int raw_at) {
  std::vector<uint8_t> out = {1};
  sample::put_be32(out, size);
  for (int i = 0; i < kLevels; ++i) {
    int32_t offset = i < 9 ? -1 : 0;
    if (i == 9) offset = compressed_at;
    if (i == 13) offset = raw_at;
    sample::put_be32(out, uint32_t(offset));
  }
  return out;
}

// An LZSS stream of one literal followed by references of 18 bytes to it
// (ring position 4078): enough groups for a whole grid of one value.
std::vector<uint8_t> one_value_stream(uint8_t value) {
  std::vector<uint8_t> out = {0x01, value};
  for (int i = 0; i < 7; ++i) out.insert(out.end(), {0xEE, 0xFF});
  for (int made = 1 + 7 * 18; made < kGridBytes; made += 8 * 18) {
    out.push_back(0x00);
    for (int i = 0; i < 8; ++i) out.insert(out.end(), {0xEE, 0xFF});
  }
  return out;
}

}  // namespace

SAMPLE_WRITER(automap_seeds, sample::kRankLast) {
  const sample::fs::path dir = sample::seed_dir(root, "automap_db");
  const std::vector<uint8_t> fresh = header(kHeaderSize, 0, 0);

  const std::vector<uint8_t> stream = one_value_stream(0x55);
  std::vector<uint8_t> grid(kGridBytes);
  for (int i = 0; i < kGridBytes; ++i) grid[size_t(i)] = uint8_t(i % 50 == 0 ? 0x40 : 0);
  const int compressed_at = kHeaderSize;
  const int raw_at = compressed_at + 5 + int(stream.size());
  const uint32_t size = uint32_t(raw_at + 5 + kGridBytes);
  std::vector<uint8_t> two = header(size, compressed_at, raw_at);
  sample::put_be32(two, uint32_t(stream.size()));
  two.push_back(1);
  two.insert(two.end(), stream.begin(), stream.end());
  sample::put_be32(two, kGridBytes);
  two.push_back(0);
  two.insert(two.end(), grid.begin(), grid.end());
  return sample::write_file(dir / "fresh.db", fresh) && sample::write_file(dir / "two.db", two);
}
