// The end of the sample game: the slide table "data\\endgame.txt" with two
// still pictures (interface art 350 and 351) and the panning one (327, twice
// the screen's width), each under its own colour table, with narrations and
// subtitles; the death-ending table "data\\enddeath.txt" of thirteen entries
// with theirs; and the credits and quotes the scrolling screen shows. Also
// the seeds of the readers' fuzz targets.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sample/acm.h"
#include "tools/sample/art_table.h"
#include "tools/sample/canvas.h"
#include "tools/sample/palette.h"
#include "tools/sample/sample.h"

namespace {

using sample::Canvas;
using sample::fs::path;

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kRate = 22050;
constexpr int kRows = 256;
constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------
// Pictures

// A sky from `top` at the zenith to `low` at the horizon row (and below it,
// where the ground dips).
void sky(Canvas& cv, int horizon, sample::Tint top, sample::Tint low) {
  for (int y = 0; y < cv.height; y++) {
    const double t = std::min(1.0, double(y) / horizon);
    const sample::Tint c{top.r + (low.r - top.r) * t, top.g + (low.g - top.g) * t,
                         top.b + (low.b - top.b) * t};
    cv.rect(0, y, cv.width, y + 1, sample::shade(c, 0.7 + 0.4 * t));
  }
}

// The ground below a rolling line, darker towards the foot.
template <typename Line>
void ground(Canvas& cv, Line line, sample::Tint c) {
  for (int x = 0; x < cv.width; x++) {
    const int from = int(line(double(x)));
    for (int y = std::max(from, 0); y < cv.height; y++) {
      cv.set(x, y, sample::shade(c, 0.9 - 0.5 * double(y - from) / (cv.height - from + 1)));
    }
  }
}

void disc(Canvas& cv, int cx, int cy, int r, uint8_t c) {
  for (int y = -r; y <= r; y++) {
    for (int x = -r; x <= r; x++) {
      if (x * x + y * y <= r * r) cv.set(cx + x, cy + y, c);
    }
  }
}

// A valley at dawn: a pale sun over green slopes and a river winding down.
sample::FrmImage dawn_picture() {
  Canvas cv(kScreenW, kScreenH);
  sky(cv, 300, {0.35, 0.45, 0.75}, {1.0, 0.75, 0.5});
  disc(cv, 420, 270, 30, sample::shade({1.0, 0.95, 0.7}, 1.1));
  ground(cv, [](double x) { return 280 + 30 * std::sin(x / 90.0) + 10 * std::sin(x / 31.0); },
         {0.35, 0.6, 0.3});
  for (int y = 300; y < kScreenH; y++) {
    const int x = 320 + int(60 * std::sin(y / 40.0)) + (y - 300) / 3;
    const int half = 4 + (y - 300) / 8;
    cv.rect(x - half, y, x + half, y + 1, sample::shade({0.4, 0.6, 0.9}, 0.9));
  }
  return sample::single(cv);
}

// A harbour at night: a dark sea under stars and a row of lit windows.
sample::FrmImage harbour_picture() {
  Canvas cv(kScreenW, kScreenH);
  sky(cv, 320, {0.05, 0.05, 0.2}, {0.2, 0.2, 0.45});
  for (int i = 0; i < 90; i++) {
    cv.set((i * 173) % kScreenW, (i * 97) % 300, sample::shade({1, 1, 0.9}, 1.1));
  }
  cv.rect(0, 320, kScreenW, kScreenH, sample::shade({0.1, 0.15, 0.35}, 0.6));
  for (int x = 60; x < 580; x += 70) {
    cv.rect(x, 250, x + 50, 320, sample::shade({0.3, 0.25, 0.2}, 0.5));
    cv.rect(x + 18, 270, x + 32, 290, sample::shade({1.0, 0.85, 0.4}, 1.0));
    for (int y = 330; y < 420; y += 6) {
      cv.rect(x + 20, y, x + 30, y + 2, sample::shade({0.9, 0.75, 0.35}, 0.7));
    }
  }
  return sample::single(cv);
}

// The panning picture, twice the screen's width: a long ridge under an
// evening sky with a post every 160 columns, so that the pan shows.
sample::FrmImage ridge_picture() {
  Canvas cv(2 * kScreenW, kScreenH);
  sky(cv, 330, {0.3, 0.2, 0.5}, {0.95, 0.55, 0.35});
  auto crest = [](double x) { return 320 + 40 * std::sin(x / 150.0) + 12 * std::sin(x / 37.0); };
  ground(cv, crest, {0.45, 0.35, 0.25});
  for (int x = 80; x < cv.width; x += 160) {
    const int top = int(crest(x)) - 60;
    cv.rect(x - 3, top, x + 3, top + 62, sample::shade({0.2, 0.15, 0.1}, 0.6));
    disc(cv, x, top, 6, sample::shade({1.0, 0.8, 0.4}, 1.0));
  }
  return sample::single(cv);
}

// The slides' colour tables: the sample palette under a tint.
std::vector<uint8_t> tinted_palette(double r, double g, double b) {
  std::vector<uint8_t> pal = sample::sample_palette();
  for (size_t i = 0; i + 2 < pal.size(); i += 3) {
    pal[i] = uint8_t(std::min(63.0, pal[i] * r));
    pal[i + 1] = uint8_t(std::min(63.0, pal[i + 1] * g));
    pal[i + 2] = uint8_t(std::min(63.0, pal[i + 2] * b));
  }
  return pal;
}

// ---------------------------------------------------------------------------
// Tables and texts

// Global 0 stands at 0 and global 3 at -12 in a new game; global 1 at 3, so
// the harbour's second line never shows.
constexpr const char* kSlides =
    "# End-game slides: global variable, value, interface art, narrator and,\n"
    "# for the panning picture (327), the direction.\n"
    "0, 0, 350, egdawn\n"
    "   # the ridge, panned left to right\n"
    "3\t-12\t327\tegridge\t1\n"
    "1, 99, 351, egport\n"
    "0, 0, 351, egport\n";

struct Narration {
  const char* name;
  double seconds;  // the whole narration: a chime, then quiet
  std::vector<const char*> subtitles;
};

const std::vector<Narration>& slide_narrations() {
  static const std::vector<Narration> list = {
      {"egdawn",
       3.0,
       {"1:Morning came slowly to the valley.", "2:The river carried the news to the sea."}},
      {"egridge", 2.0, {"1:Along the ridge the lamps were lit again."}},
      {"egport", 3.0, {"1:In the harbour, the boats came home.", "2:And the town slept."}},
  };
  return list;
}

// The death endings: global, limit, known area, excluded area, minimum
// level, weight, narrator. In a new game only the first is enabled (global
// 3 stands at -12); global 4 below 0 enables the second; the others wait
// for levels or variables the sample never reaches. The thirteenth is the
// one global 491 forces.
struct DeathLine {
  const char* fields;
  const char* name;
  const char* subtitle;
};

const std::vector<DeathLine>& death_lines() {
  static const std::vector<DeathLine> list = {
      {"3, 0, -1, -1, 1, 10", "ending", nullptr},
      {"4, 0, -1, -1, 1, 20", "end_orchard",
       "1:The orchard grew wild, and no one came to pick it."},
      {"4, 0, -1, -1, 99, 30", "end_lantern", "1:The lantern on the tower went dark."},
      {"5, 0, -1, -1, 1, 10", "end_bridge", "1:The old bridge stood, but nobody crossed it."},
      {"6, 0, 0, -1, 1, 10", "end_meadow", "1:Grass covered the meadow paths."},
      {"-1, 0, -1, -1, 50, 10", "end_quarry", "1:The quarry filled with rain."},
      {"8, 0, -1, -1, 1, 10", "end_willow", "1:Under the willow, the bench stayed empty."},
      {"9, 0, -1, -1, 1, 10", "end_harbor", "1:The boats rotted at their moorings."},
      {"10, 0, -1, -1, 1, 10", "end_mill", "1:The mill wheel turned for no one."},
      {"11, 0, -1, -1, 1, 10", "end_ridge", "1:Wind swept the empty ridge."},
      {"12, 0, -1, -1, 1, 10", "end_spring", "1:The spring ran clear and cold, unseen."},
      {"13, 0, -1, -1, 1, 10", "end_tower", "1:The bell in the tower rang once, and was still."},
      {"-1, 0, -1, -1, 99, 10", "end_hollow", "1:In the hollow, the fires went out one by one."},
  };
  return list;
}

std::string death_table() {
  std::string text =
      "# Death endings: global (-1 none), limit, known area, excluded area,\n"
      "# minimum level, weight, narrator\n";
  for (const DeathLine& line : death_lines())
    text += std::string(line.fields) + ", " + line.name + "\n";
  return text;
}

constexpr const char* kCredits =
    "; The sample game's credits: '@' a title, '#' the second style, ';' a comment.\n"
    "@THE SAMPLE GAME\n"
    "\n"
    "#made for testing only\n"
    "\n"
    "@Pictures\n"
    "Shapes and shading, painted by the generator\n"
    "\n"
    "@Sounds\n"
    "Tones and quiet, mixed by the generator\n"
    "; this line is never shown\n"
    "\n"
    "@Thanks\n"
    "To everyone who walked the valley road\n";

constexpr const char* kQuotes =
    "; Quotes, shown with the fonts swapped.\n"
    "@\"The road is long, but the lamps are lit.\"\n"
    "#an old saying\n"
    "\n"
    "@\"Every river finds the sea.\"\n"
    "#a ferryman\n";

// A narration's sound: a soft chime of 0.3 s, then quiet to its length.
std::vector<uint8_t> narration_sound(double seconds, double hz) {
  std::vector<int16_t> pcm(size_t(seconds * kRate), 0);
  const size_t chime = size_t(0.3 * kRate);
  for (size_t i = 0; i < chime && i < pcm.size(); i++) {
    const double t = double(i) / kRate;
    const double swell = std::sin(kPi * double(i) / double(chime));
    pcm[i] = int16_t(std::lround(3000 * swell * std::sin(2 * kPi * hz * t)));
  }
  return sample::acm::encode(sample::acm::from_pcm(pcm, 1, kRate, kRows));
}

std::string subtitle_text(const std::vector<const char*>& lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

}  // namespace

SAMPLE_ART_TABLE(endgame, "intrface") {
  return {
      {327, "egridge.frm", ridge_picture},
      {350, "egdawn.frm", dawn_picture},
      {351, "egport.frm", harbour_picture},
  };
}

SAMPLE_WRITER(endgame, sample::kRankLoose) {
  using namespace sample;
  const path art = root / "art" / "intrface";
  if (!write_file(art / "egridge.pal", color_file_bytes(tinted_palette(1.0, 0.9, 0.85), false)) ||
      !write_file(art / "egdawn.pal", color_file_bytes(tinted_palette(1.05, 1.0, 0.9), false)) ||
      !write_file(art / "egport.pal", color_file_bytes(tinted_palette(0.8, 0.85, 1.1), false))) {
    return false;
  }
  if (!write_file(root / "data" / "endgame.txt", kSlides) ||
      !write_file(root / "data" / "enddeath.txt", death_table()) ||
      !write_file(root / "text" / "english" / "credits.txt", kCredits) ||
      !write_file(root / "text" / "english" / "quotes.txt", kQuotes)) {
    return false;
  }
  const path speech = root / "sound" / "speech" / "narrator";
  const path cuts = root / "text" / "english" / "cuts";
  double hz = 330;
  for (const Narration& n : slide_narrations()) {
    const std::vector<uint8_t> sound = narration_sound(n.seconds, hz += 40);
    if (sound.empty() || !write_file(speech / (std::string(n.name) + ".ACM"), sound) ||
        !write_file(cuts / (std::string(n.name) + ".txt"), subtitle_text(n.subtitles))) {
      return false;
    }
  }
  // The first entry's narration stays the death screen's silent one (its
  // subtitles are tools/sample/death.cpp's).
  for (const DeathLine& line : death_lines()) {
    if (line.subtitle == nullptr) continue;
    const std::vector<uint8_t> sound = narration_sound(2.5, hz += 20);
    if (sound.empty() || !write_file(speech / (std::string(line.name) + ".ACM"), sound) ||
        !write_file(cuts / (std::string(line.name) + ".txt"), std::string(line.subtitle) + "\n")) {
      return false;
    }
  }
  return true;
}

SAMPLE_WRITER(endgame_seeds, sample::kRankLast) {
  using namespace sample;
  return write_file(seed_dir(root, "endgame_slides") / "slides.txt", kSlides) &&
         write_file(seed_dir(root, "endgame_slides") / "bad.txt",
                    "9999, 0, 350, egdawn\n0 0 328 ..\\up\n0,0\n#c\n0 0 327 egridge x\n") &&
         write_file(seed_dir(root, "endgame_deaths") / "enddeath.txt", death_table()) &&
         write_file(seed_dir(root, "endgame_deaths") / "bad.txt",
                    "-2, 0, -1, -1, 1, 10, a\n1 2 3 4 5 6 c:\\x\n1,2,3\n") &&
         write_file(seed_dir(root, "endgame_subtitles") / "two.txt",
                    "1:Hello\n2:World\nno colon\n3:\n") &&
         write_file(seed_dir(root, "endgame_subtitles") / "empty.txt", "a:\nb:\n") &&
         write_file(seed_dir(root, "credits_text") / "credits.txt", kCredits) &&
         write_file(seed_dir(root, "credits_text") / "quotes.txt", kQuotes);
}
