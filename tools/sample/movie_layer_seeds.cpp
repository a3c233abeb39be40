// Seeds of the movie layer's fuzz targets: subtitle files (lines with and
// without frame numbers, carriage returns, a line past the reader's piece)
// and effects files (fades in and out, capitals, overlaps, bad values),
// and the small movie both play ("seeds/movie_layer.mve", beside the seed
// folders).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sample.h"
#include "tools/sample/mve.h"

namespace {

const std::vector<std::pair<const char*, std::string>> kSubtitles = {
    {"two_lines", "1:A first line.\n3:A second line.\n"},
    {"crlf_and_junk", "1:one\r\nnot a line\r\n2:two\r\n-4:before\r\n 2:same frame\r\n"},
    {"long_line", "1:" + std::string(400, 'w') + "\n2:short\n"},
    {"empty_text", "1:\n2:\n"},
};

const std::vector<std::pair<const char*, std::string>> kEffects = {
    {"fade_in",
     "[info]\ntotal_effects=1\neffect_frames=1\n[1]\nfade_type=in\n"
     "fade_color=0,0,0\nfade_steps=4\n"},
    {"two_overlapping",
     "[info]\ntotal_effects=2\neffect_frames=1,2\n"
     "[1]\nfade_type=OUT\nfade_color=63,63,63\nfade_steps=10\n"
     "[2]\nfade_type=in\nfade_color=10,20,30\nfade_steps=2\n"},
    {"bad_values",
     "[info]\ntotal_effects=3\neffect_frames=0,-2,3\n"
     "[0]\nfade_type=in\nfade_color=300,-1,64\nfade_steps=2147483647\n"
     "[-2]\nfade_type=out\nfade_color=1,2,3\nfade_steps=-5\n"
     "[3]\nfade_type=sideways\nfade_color=1,2,3\nfade_steps=1\n"},
};

// Four frames of 64 x 48: a square walking over bands, 16 colours; no
// timer, so that the frames come at once.
std::vector<uint8_t> movie() {
  sample::mve::Writer w({8, 6});
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 16; ++i)
    rgb.insert(rgb.end(), {uint8_t(i * 4), uint8_t(i * 2), uint8_t(63 - i * 4)});
  w.palette(0, rgb);
  for (int f = 0; f < 4; ++f) {
    sample::mve::Picture p{64, 48, std::vector<uint16_t>(64 * 48)};
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool square = x >= 8 + f * 8 && x < 24 + f * 8 && y >= 16 && y < 32;
        p.pixels[size_t(y) * 64 + size_t(x)] = uint16_t(square ? 15 : 1 + y / 8);
      }
    }
    w.frame(p, 0, f == 0 ? 16 : 0);
  }
  return w.finish();
}

}  // namespace

SAMPLE_WRITER(movie_layer_seeds, sample::kRankLast) {
  const sample::fs::path subtitles = sample::seed_dir(root, "movie_subtitles");
  for (const auto& [name, text] : kSubtitles) {
    if (!sample::write_file(subtitles / name, text)) return false;
  }
  const sample::fs::path effects = sample::seed_dir(root, "movie_fx");
  for (const auto& [name, text] : kEffects) {
    if (!sample::write_file(effects / name, text)) return false;
  }
  const std::vector<uint8_t> bytes = movie();
  return !bytes.empty() && sample::write_file(root / "seeds" / "movie_layer.mve", bytes);
}
