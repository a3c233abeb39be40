// Seeds for the LZSS decompressor's fuzzer, written by hand from the stream
// format: a little-endian 16-bit output length, then the stream.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/sample/sample.h"

namespace {

// Groups of up to eight literals: flag byte 0xFF (fewer bits in the last).
std::vector<uint8_t> literals_only(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 8) {
    const size_t n = std::min<size_t>(8, text.size() - i);
    out.push_back(uint8_t((1u << n) - 1));
    out.insert(out.end(), text.begin() + long(i), text.begin() + long(i + n));
  }
  return out;
}

// One literal, then references of 18 to it at ring position 4078.
std::vector<uint8_t> run(uint8_t value, int groups) {
  std::vector<uint8_t> out = {0x01, value};
  for (int i = 0; i < 7; i++) out.insert(out.end(), {0xEE, 0xFF});
  for (int g = 1; g < groups; g++) {
    out.push_back(0x00);
    for (int i = 0; i < 8; i++) out.insert(out.end(), {0xEE, 0xFF});
  }
  return out;
}

bool write_seed(const sample::fs::path& dir, const char* name, size_t length,
                const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> bytes;
  sample::put_le16(bytes, uint32_t(length));
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return sample::write_file(dir / name, bytes);
}

}  // namespace

SAMPLE_WRITER(lzss_seeds, sample::kRankLast) {
  const sample::fs::path dir = sample::seed_dir(root, "graphlib_lzss");
  const std::string text = "a small sample text, a small sample";
  // Literals, a reference into its own output, blanks from the ring's start.
  const std::vector<uint8_t> mixed = {0x13, 'a', 'b', 0xEE, 0xF1, 0xEB, 0xF0, 'z'};
  return write_seed(dir, "literals", text.size(), literals_only(text)) &&
         write_seed(dir, "run", 1 + 18 * 7 + 18 * 8 * 3, run('A', 4)) &&
         write_seed(dir, "mixed", 10, mixed) && write_seed(dir, "short", 40, mixed);
}
