// Seeds of the effect list's fuzz target: a list file, the separator, then
// the bytes of the folder's one effect.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/acm.h"
#include "tools/sample/sample.h"

namespace {

// None of the lists below contain this byte, so its first occurrence ends the list even when the
// effect's own bytes hold it too.
constexpr char kSeparator = '\x1e';

// A sawtooth from -6000 to at most 5999: sample 56 is 11816 - 6000 = 5816, and sample 57 wraps to
// 27 - 6000 = -5973.
std::vector<int16_t> ramp(int frames) {
  std::vector<int16_t> out;
  for (int i = 0; i < frames; i++) out.push_back(int16_t((i * 211) % 12000 - 6000));
  return out;
}

}  // namespace

SAMPLE_WRITER(sfx_list_seeds, sample::kRankLast) {
  const std::vector<uint8_t> fx =
      sample::acm::encode(sample::acm::from_pcm(ramp(200), 1, 22050, 32));
  if (fx.empty()) return false;
  // The encoded size goes into the lists as text; "stale_size" claims 9 bytes more than the effect
  // that follows it.
  const std::string size = std::to_string(fx.size());
  struct Seed {
    const char* name;
    std::string list;
  } const seeds[] = {
      {"listed", "1\nFX.ACM\n400\n" + size + "\n0\n"},
      {"crlf", "2\r\nAAA.ACM\r\n10\r\n10\r\n0\r\nFX.ACM\r\n400\r\n" + size + "\r\n0\r\n"},
      {"stale_size", "1\nFX.ACM\n400\n" + std::to_string(fx.size() + 9) + "\n0\n"},
      {"rebuilt", "0\n"},
  };
  const sample::fs::path dir = sample::seed_dir(root, "sfx_list");
  for (const Seed& s : seeds) {
    std::vector<uint8_t> bytes(s.list.begin(), s.list.end());
    bytes.push_back(uint8_t(kSeparator));
    bytes.insert(bytes.end(), fx.begin(), fx.end());
    if (!sample::write_file(dir / s.name, bytes)) return false;
  }
  return true;
}
