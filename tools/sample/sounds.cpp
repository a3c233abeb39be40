// The sample's sounds: two music tracks (stereo) in the music folder and one
// only in the second music folder, the interface effects and the effects the
// name builders give for the sample's critters, weapons, doors, containers,
// scenery, items and the lift's rides (mono) in the effects folder, the death narration, raw
// PCM for scripts, a compressed file at each of levels 0 to 4 with the
// samples it decodes to, and seeds for the decoder's and the streams' fuzz
// targets.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/acm.h"
#include "tools/sample/sample.h"

namespace {

using sample::fs::path;

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// Rows per block of the sample's own PCM files.
constexpr int kPcmRows = 256;

std::vector<uint8_t> le_samples(const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> out;
  for (int16_t s : pcm) sample::put_le16(out, uint16_t(s));
  return out;
}

bool write_acm(const path& file, const std::vector<int16_t>& pcm, int channels) {
  const std::vector<uint8_t> bytes =
      sample::acm::encode(sample::acm::from_pcm(pcm, channels, kRate, kPcmRows));
  return !bytes.empty() && sample::write_file(file, bytes);
}

// A tone of `hz` that fades out over its length, mono.
std::vector<int16_t> tone(double hz, double seconds, double level, bool square = false) {
  const int n = int(seconds * kRate);
  std::vector<int16_t> out(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    const double t = double(i) / kRate;
    double wave = std::sin(2 * kPi * hz * t);
    if (square) wave = wave >= 0 ? 1.0 : -1.0;
    const double fade = 1.0 - double(i) / n;
    out[size_t(i)] = int16_t(std::lround(level * wave * fade));
  }
  return out;
}

// Two mono signals interleaved left, right.
std::vector<int16_t> stereo(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < left.size() && i < right.size(); i++) {
    out.push_back(left[i]);
    out.push_back(right[i]);
  }
  return out;
}

// The menu track: a slow chord, a fifth apart between the sides.
std::vector<int16_t> menu_track() {
  const int n = int(1.5 * kRate);
  std::vector<int16_t> left(static_cast<size_t>(n));
  std::vector<int16_t> right(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    const double t = double(i) / kRate;
    const double swell = 0.5 - 0.5 * std::cos(2 * kPi * t / 1.5);
    left[size_t(i)] = int16_t(std::lround(6000 * swell * std::sin(2 * kPi * 220 * t)));
    right[size_t(i)] = int16_t(std::lround(6000 * swell * std::sin(2 * kPi * 330 * t)));
  }
  return stereo(left, right);
}

// The map-loading track: smoothed noise, a different seed each side.
std::vector<int16_t> loading_track() {
  const int n = int(1.0 * kRate);
  std::vector<int16_t> sides[2];
  uint32_t seed[2] = {12345u, 67890u};
  for (int c = 0; c < 2; c++) {
    double smooth = 0;
    for (int i = 0; i < n; i++) {
      seed[c] = seed[c] * 1664525u + 1013904223u;
      const double white = double(int32_t(seed[c] >> 16) - 32768) / 32768.0;
      smooth += 0.05 * (white - smooth);
      const double level = std::fmax(-30000.0, std::fmin(30000.0, 40000 * smooth));
      sides[c].push_back(int16_t(std::lround(level)));
    }
  }
  return stereo(sides[0], sides[1]);
}

struct Effect {
  const char* name;
  double hz;
  double seconds;
  bool square;
};

// Button presses are higher than their releases; each button its own pitch.
constexpr Effect kEffects[] = {
    {"IB1P1XX1", 1400, 0.06, false},
    {"IB1LU1X1", 1000, 0.05, false},
    {"IB2P1XX1", 1700, 0.06, false},
    {"IB2LU1X1", 1250, 0.05, false},
    {"IB3P1XX1", 2000, 0.06, false},
    {"IB3LU1X1", 1500, 0.05, false},
    {"TOGGLE", 800, 0.08, true},
    {"IISXXXX1", 150, 0.25, true},
    {"LEVELUP", 520, 0.4, false},
    // The character editor's card turning to another.
    {"ISDXXXX1", 1100, 0.09, false},
    // Critters: the player (male) standing, the female and male aliases
    // ("HF" + "XXXX" + the rest of the name), and the bot.
    {"HMWARRAA", 300, 0.1, false},
    {"HFXXXXAA", 360, 0.1, false},
    {"HMXXXXAB", 240, 0.1, false},
    {"VLBOTAA", 200, 0.12, true},
    // Weapons: the spanner swung and hitting a critter, the pistol fired
    // and hitting a wall.
    {"WAS1XXX1", 900, 0.08, true},
    {"WHS1FXX1", 180, 0.08, true},
    {"WAD1XXX1", 2400, 0.05, true},
    {"WHD1WXX1", 600, 0.05, true},
    // Doors open and closed, containers open and closed, a tree, an item.
    {"SODOORSA", 330, 0.15, false},
    {"SCDOORSA", 280, 0.15, false},
    {"IOCNTNR0", 440, 0.1, false},
    {"ICCNTNR0", 390, 0.1, false},
    {"SAOTREE1", 120, 0.2, false},
    {"NSATCHL1", 700, 0.07, false},
    // The lift's rides by levels and floors travelled: longer rides hum lower and longer.
    {"ELV1_1", 260, 0.5, false},
    {"ELV1_2", 230, 0.8, false},
    {"ELV1_3", 200, 1.1, false},
    {"ELV2_3", 215, 0.9, false},
};

// The patterned files: levels, rows, blocks, seed. Together their blocks
// use every valid mode; each stops a few samples short of its last block.
struct Patterned {
  int levels;
  int rows;
  int blocks;
  uint32_t seed;
};
constexpr Patterned kPatterned[] = {
    {0, 7, 30, 1}, {1, 5, 14, 2}, {2, 9, 8, 3}, {3, 6, 4, 4}, {4, 3, 3, 5},
};

}  // namespace

SAMPLE_WRITER(sounds, sample::kRankLoose) {
  using namespace sample;
  const path music = root / "sound" / "music";
  const path sfx = root / "sound" / "sfx";
  if (!write_acm(music / "07DESERT.ACM", menu_track(), 2)) return false;
  if (!write_acm(music / "WIND2.ACM", loading_track(), 2)) return false;
  // A track only in the second music folder (the configuration's
  // music_path2): streamed, it is copied into the first.
  if (!write_acm(root / "sound" / "music2" / "05GROVE.ACM",
                 stereo(tone(196, 0.5, 5000), tone(294, 0.5, 5000)), 2)) {
    return false;
  }
  // The death narration: three seconds, so that the death screen's wait
  // is the same with it and without it.
  if (!write_acm(root / "sound" / "speech" / "narrator" / "ENDING.ACM", tone(98, 3.0, 7000), 1)) {
    return false;
  }
  for (const Effect& e : kEffects) {
    if (!write_acm(sfx / (std::string(e.name) + ".ACM"), tone(e.hz, e.seconds, 9000, e.square),
                   1)) {
      return false;
    }
  }
  // Scripts play raw 16-bit mono PCM.
  const path script = root / "sound" / "script";
  if (!write_file(script / "chime.raw", le_samples(tone(660, 0.3, 8000)))) return false;
  if (!write_file(script / "drone.raw", le_samples(tone(110, 0.5, 8000, true)))) return false;

  const path test = root / "sound" / "test";
  for (const Patterned& p : kPatterned) {
    acm::Stream st = acm::patterned(p.levels, p.rows, p.blocks, p.seed);
    st.total_samples -= 2;
    const std::vector<uint8_t> bytes = acm::encode(st);
    const std::string name = "LEVEL" + std::to_string(p.levels);
    if (bytes.empty() || !write_file(test / (name + ".ACM"), bytes) ||
        !write_file(test / (name + ".PCM"), le_samples(acm::expected(st)))) {
      return false;
    }
    if (!write_file(seed_dir(root, "sound_decoder") / (name + ".ACM"), bytes) ||
        !write_file(seed_dir(root, "audio_stream") / (name + ".ACM"), bytes)) {
      return false;
    }
  }
  // A short effect as a seed too, and a file cut inside its first block.
  std::vector<uint8_t> click = acm::encode(acm::from_pcm(tone(1400, 0.01, 9000), 1, kRate, 32));
  if (!write_file(seed_dir(root, "sound_decoder") / "click.acm", click)) return false;
  click.resize(20);
  return write_file(seed_dir(root, "audio_stream") / "cut.acm", click);
}
