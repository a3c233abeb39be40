// The sample's game movies "art\cuts\*.mve", written with the sample's own
// movie writer: short moving pictures with sound, packed into master.dat
// with the rest of the art.
// - "qmlogo.mve" (movie 0): a ring opening on black, a rising tone;
// - "intro.mve" (movie 1): a sun rising over a sky, with the subtitles
//   "text\english\cuts\intro.SVE" and a fade in from black ("intro.cfg");
// - "credits.mve" (movie 16): bands of colour moving up, 8-bit stereo sound;
// - "vltimer1.mve" (movie 12): a bar running down over three seconds;
// - "vsuit.mve" (movie 3, which brings the wrist computer): a green screen
//   lighting up in a grey frame, played by the tests that open it.
// The three start-up movies run at 30 frames a second and, with their
// palettes and the frame clock's pacing, take some 480 ms, so that the main
// menu stands at about 2960 ms, before the recorded runs' first key at
// 3000 ms: before them start-up takes some 1780 ms of the virtual clock (the
// fades' calibration of 61 palette changes, the splash picture's fade in)
// and the logo's fade to black 700 ms.
// Each movie shows the sample palette, and its subtitle palette is that
// palette's colour table, so that a subtitle's white is the picture's white.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/mve.h"
#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

namespace mve = sample::mve;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 22050;
constexpr uint16_t kTimerSubdivision = 8;
constexpr uint32_t kAudioBuffer = 32768;

// Sample palette entries: the grey ramp runs 1..31 (31 white); the colour
// cube from 32 has 6 levels a component, red slowest.
constexpr uint16_t kBlack = 0;
constexpr uint16_t kWhite = 31;
uint16_t cube(int r, int g, int b) { return uint16_t(32 + r * 36 + g * 6 + b); }

using Painter = uint16_t (*)(int x, int y, int f, int w, int h);

uint16_t ring(int x, int y, int f, int w, int h) {
  const double d = std::hypot(x - w / 2.0, y - h / 2.0);
  const double r = 16 + f * 20;
  if (d >= r - 6 && d < r) return cube(1, 3, 5);
  if (d >= r - 12 && d < r - 6) return kWhite;
  return kBlack;
}

uint16_t sunrise(int x, int y, int f, int w, int h) {
  const int sun_y = h - 20 - f * 18;
  if (std::hypot(x - w / 2.0, y - double(sun_y)) < 28) return cube(5, 2, 0);
  if (y > h - 40) return cube(0, 2, 0);          // the ground
  return cube(0, 1 + y * 4 / h, 3 + y * 2 / h);  // the sky, lighter towards the ground
}

uint16_t bands(int x, int y, int f, int /*w*/, int /*h*/) {
  const int band = ((y + f * 8) / 16) % 5;
  if (x < 16 || x >= 240) return kBlack;
  return cube(band, 5 - band, 2);
}

uint16_t timer_bar(int x, int y, int f, int w, int h) {
  const int left = w - 16 - (w - 32) * f / 45;  // 45 frames
  if (y >= h / 2 - 8 && y < h / 2 + 8 && x >= 16 && x < left) return cube(5, 1, 0);
  if (y == h / 2 - 10 || y == h / 2 + 9) return kWhite;
  return kBlack;
}

uint16_t screen_on(int x, int y, int f, int w, int h) {
  if (x < 24 || x >= w - 24 || y < 16 || y >= h - 16) return cube(2, 2, 2);  // the frame
  return f * 6 > (x - 24) * 15 / (w - 48) * 6 ? cube(0, 4, 1) : cube(0, 1, 0);
}

struct Movie {
  const char* file;
  int width_blocks, height_blocks;
  int fps;  // 15 or 30
  int frames;
  Painter paint;
  mve::AudioFormat audio;
  double tone;  // Hz at the start; it rises by a tenth a frame
};

// One frame of a tone in the movie's audio format, as PCM bytes (little
// endian, interleaved) or 16-bit samples for the compressed form.
std::vector<int16_t> tone_samples(const Movie& m, int f) {
  const int channels = m.audio.stereo ? 2 : 1;
  const int per_frame = kRate / m.fps;
  std::vector<int16_t> out;
  const double hz = m.tone * (1 + 0.1 * f);
  for (int i = 0; i < per_frame; ++i) {
    const double t = double(f * per_frame + i) / kRate;
    const int16_t v = int16_t(3000 * std::sin(2 * kPi * hz * t));
    for (int c = 0; c < channels; ++c) out.push_back(c == 0 ? v : int16_t(v / 2));
  }
  return out;
}

void add_audio(mve::Writer& w, const Movie& m, int f) {
  const std::vector<int16_t> s = tone_samples(m, f);
  if (m.audio.compressed) {
    w.audio_delta(s);
    return;
  }
  std::vector<uint8_t> pcm;
  for (int16_t v : s) {
    if (m.audio.wide) {
      pcm.push_back(uint8_t(v));
      pcm.push_back(uint8_t(uint16_t(v) >> 8));
    } else {
      pcm.push_back(uint8_t(128 + v / 256));
    }
  }
  w.audio(pcm);
}

std::vector<uint8_t> movie_bytes(const Movie& m) {
  mve::Writer w({m.width_blocks, m.height_blocks});
  // A frame period of 1000000 / fps us: rate x 8 + 8 / 2.
  w.timer(uint32_t((1000000 / m.fps - kTimerSubdivision / 2) / kTimerSubdivision),
          kTimerSubdivision);
  w.audio_setup(m.audio, kAudioBuffer);
  w.palette(0, sample::sample_palette());
  const int W = m.width_blocks * 8, H = m.height_blocks * 8;
  for (int f = 0; f < m.frames; ++f) {
    add_audio(w, m, f);
    mve::Picture p{W, H, std::vector<uint16_t>(size_t(W) * size_t(H))};
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        p.pixels[size_t(y) * size_t(W) + size_t(x)] = m.paint(x, y, f, W, H);
    w.frame(p, 0, f == 0 ? 256 : 0);
  }
  return w.finish();
}

const Movie kMovies[] = {
    {"qmlogo.mve", 24, 18, 30, 2, ring, {false, true, false, kRate}, 440},
    {"intro.mve", 32, 24, 30, 4, sunrise, {false, true, true, kRate}, 330},
    {"credits.mve", 32, 20, 30, 2, bands, {true, false, false, kRate}, 550},
    {"vltimer1.mve", 24, 12, 15, 45, timer_bar, {false, true, true, kRate}, 220},
    {"vsuit.mve", 24, 12, 15, 16, screen_on, {false, true, false, kRate}, 260},
};

// Shown from frame 1 and from frame 3 of the intro.
constexpr const char* kIntroSubtitles =
    "1:The lights come on one by one.\n"
    "3:A new day begins over the hills.\n";

// The intro comes in from black over its first three frames.
constexpr const char* kIntroEffects =
    "[info]\n"
    "total_effects=1\n"
    "effect_frames=1\n"
    "\n"
    "[1]\n"
    "fade_type=in\n"
    "fade_color=0,0,0\n"
    "fade_steps=3\n";

constexpr const char* kSubtitlePalettes[] = {"subtitle.pal", "introsub.pal", "crdtssub.pal",
                                             "vltmrsub.pal"};

}  // namespace

SAMPLE_WRITER(movies, sample::kRankLoose) {
  using namespace sample;
  const fs::path cuts = root / "art" / "cuts";
  for (const Movie& m : kMovies) {
    const std::vector<uint8_t> bytes = movie_bytes(m);
    if (bytes.empty() || !write_file(cuts / m.file, bytes)) return false;
  }
  const std::vector<uint8_t> table = color_file_bytes(sample_palette(), false);
  for (const char* name : kSubtitlePalettes) {
    if (!write_file(cuts / name, table)) return false;
  }
  return write_file(cuts / "intro.cfg", kIntroEffects) &&
         write_file(root / "text" / "english" / "cuts" / "intro.SVE", kIntroSubtitles);
}
