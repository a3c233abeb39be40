// The sample's speech: two replies of the sage's talking head, each with a
// lip-sync file (one of each version) whose markers follow the syllables of
// the reply, and seeds of the lip-sync fuzz target.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/acm.h"
#include "tools/sample/lips.h"
#include "tools/sample/sample.h"

namespace {

using sample::fs::path;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRows = 256;

struct Syllable {
  double hz;
  double seconds;
  uint8_t phoneme;
};

struct Reply {
  const char* name;
  int version;
  std::vector<Syllable> syllables;
};

// Each syllable a tone that swells and falls; the reply's PCM and the lip
// data that marks where each syllable starts (in decoded bytes).
std::vector<int16_t> voice(const Reply& reply, sample::lips::File& lip) {
  std::vector<int16_t> pcm;
  for (const Syllable& s : reply.syllables) {
    lip.phonemes.push_back(s.phoneme);
    lip.markers.push_back({0, int(pcm.size() * 2)});
    const int n = int(s.seconds * kRate);
    for (int i = 0; i < n; i++) {
      const double t = double(i) / kRate;
      const double swell = std::sin(kPi * double(i) / n);
      pcm.push_back(int16_t(std::lround(7000 * swell * std::sin(2 * kPi * s.hz * t))));
    }
  }
  lip.sound_size = int(pcm.size() * 2);
  return pcm;
}

const std::vector<Reply>& replies() {
  static const std::vector<Reply> list = {
      {"GREET1",
       2,
       {{180, 0.12, 0},
        {220, 0.10, 5},
        {240, 0.14, 12},
        {200, 0.09, 12},
        {260, 0.11, 27},
        {190, 0.13, 3},
        {170, 0.15, 0}}},
      {"FAREWL1", 1, {{210, 0.11, 0}, {250, 0.12, 8}, {230, 0.10, 19}, {160, 0.16, 0}}},
  };
  return list;
}

}  // namespace

SAMPLE_WRITER(speech, sample::kRankLoose) {
  using namespace sample;
  const path folder = root / "sound" / "speech" / "hdsage";
  for (const Reply& r : replies()) {
    lips::File lip;
    lip.version = r.version;
    lip.base_name = r.name;
    const std::vector<uint8_t> acm_bytes =
        acm::encode(acm::from_pcm(voice(r, lip), 1, kRate, kRows));
    if (acm_bytes.empty() || !write_file(folder / (std::string(r.name) + ".ACM"), acm_bytes) ||
        !write_file(folder / (std::string(r.name) + ".LIP"), lips::encode(lip))) {
      return false;
    }
  }
  // Seeds: lip data for the fuzz target's speech file (named "SPEECH").
  const path seeds = seed_dir(root, "lips_file");
  for (int version : {1, 2}) {
    for (int markers : {3, 7}) {
      lips::File lip;
      lip.version = version;
      lip.flags = markers == 7 ? 1 : 0;
      lip.base_name = "SPEECH";
      for (int i = 0; i < markers; i++) {
        lip.phonemes.push_back(uint8_t(i * 5 % 42));
        lip.markers.push_back({i % 2, i * 1000});
      }
      const std::string name = "v" + std::to_string(version) + "_" + std::to_string(markers);
      if (!write_file(seeds / name, lips::encode(lip))) return false;
    }
  }
  return true;
}
