/*
 * Turns a movie's .cfg file into a list of palette fades and plays them over the movie. Starting
 * reads the fades and then installs two hooks: the palette hook keeps a copy of the movie's own
 * colours, and the frame hook blends that copy with a fade's colour. Both share the fading flag,
 * which holds the movie's palette changes off the screen while a fade is showing. moviefx_init
 * must come first, since moviefx_start refuses to work without it.
 */
#include "sound/moviefx.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "files/config.h"
#include "sound/movie.h"
#include "world/palette.h"

namespace {

constexpr int kPaletteBytes = 768;
constexpr int kMostComponent = 63;
constexpr const char* kInfo = "info";

struct Effects {
  bool initialised = false;
  std::deque<MovieFade> fades;
  uint8_t palette[kPaletteBytes] = {};
  bool fading = false;
};

Effects E;

void frame_callback(int frame) {
  const MovieFade* fade = nullptr;
  // The first fade covering the frame wins. New fades go in at the front, so where two overlap the
  // one added later is shown.
  for (const MovieFade& f : E.fades) {
    if (f.start <= frame && frame <= f.end) {
      fade = &f;
      break;
    }
  }
  if (fade == nullptr) {
    E.fading = false;
    return;
  }
  // k runs from 1 to steps, so the last frame lands exactly on the target. Fading 40 out to 0 in
  // 10 steps from frame 100: frame 104 has k = 5 and gives 40 - 5 * 40 / 10 = 20, and frame 109
  // gives 0.
  const int64_t k = int64_t(frame) - fade->start + 1;
  const int64_t steps = fade->steps;
  const uint8_t colour[3] = {fade->red, fade->green, fade->blue};
  uint8_t out[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; ++i) {
    const int64_t m = E.palette[i], c = colour[i % 3];
    const int64_t v =
        fade->type == kMovieFadeIn ? c - k * (c - m) / steps : m - k * (m - c) / steps;
    out[i] = uint8_t(v);
  }
  palette_set(out);
  E.fading = true;
}

// The range is inclusive and entries points at the colour for first, three bytes a colour: 16 to
// 31 copies 48 bytes to offset 48.
void palette_callback(const uint8_t* entries, int first, int last) {
  if (entries == nullptr || first < 0 || last > 255 || first > last) return;
  std::memcpy(E.palette + first * 3, entries, size_t(last - first + 1) * 3);
  // During a fade only the copy changes; the next frame's blend picks the new colours up from it.
  if (!E.fading) palette_set_range(entries, first, last);
}

void clear() {
  movieSetFrameCallback(nullptr);
  movieSetPaletteFunc(nullptr);
  E.fades.clear();
  E.fading = false;
  std::memset(E.palette, 0, sizeof E.palette);
}

// The values of a comma-separated list in the text: at most this many can be read.
int values_present(Config* config, const char* section, const char* key) {
  char* text = nullptr;
  if (!config_get_string(config, section, key, &text)) return 0;
  // The configuration reads lists from their first 255 characters.
  const size_t len = std::min<size_t>(std::strlen(text), 255);
  return 1 + int(std::count(text, text + len, ','));
}

// The low eight bits are taken before the cap, so 200 becomes 63 but 300 becomes 44.
uint8_t component(int v) { return uint8_t(std::clamp(v & 0xFF, 0, kMostComponent)); }

// One effect of section `frame`: false when a key is missing or wrong.
bool read_effect(Config* config, int frame, MovieFade* out) {
  const std::string section = std::to_string(frame);
  char* type = nullptr;
  int colour[3];
  int steps = 0;
  if (!config_get_string(config, section.c_str(), "fade_type", &type)) return false;
  if (strcasecmp(type, "in") == 0) {
    out->type = kMovieFadeIn;
  } else if (strcasecmp(type, "out") == 0) {
    out->type = kMovieFadeOut;
  } else {
    return false;
  }
  if (!config_get_values(config, section.c_str(), "fade_color", colour, 3)) return false;
  if (!config_get_value(config, section.c_str(), "fade_steps", &steps)) return false;
  out->start = frame;
  out->steps = steps;
  // Summed in 64 bits so that a large frame and step count cannot overflow. Zero steps at frame 50
  // give an end of 49, an empty range, so frame_callback passes over the fade and does not divide
  // by zero.
  out->end = int32_t(std::clamp<int64_t>(int64_t(frame) + steps - 1, INT32_MIN, INT32_MAX));
  out->red = component(colour[0]);
  out->green = component(colour[1]);
  out->blue = component(colour[2]);
  return true;
}

int read_effects(Config* config) {
  int total = 0;
  if (!config_get_value(config, kInfo, "total_effects", &total) || total < 1) return -1;
  // No more frames than the list holds.
  if (total > values_present(config, kInfo, "effect_frames")) return -1;
  std::vector<int> frames(size_t(total), 0);
  const bool read =
      total == 1 ? config_get_value(config, kInfo, "effect_frames", &frames[0]) != 0
                 : config_get_values(config, kInfo, "effect_frames", frames.data(), total) != 0;
  if (!read) return -1;
  int made = 0;
  for (int frame : frames) {
    MovieFade fade;
    // A bad section costs only its own effect; the others are still installed.
    if (!read_effect(config, frame, &fade)) continue;
    // A fade this early raises the flag before the first frame callback, so a palette the movie
    // sets before then is stored but not shown unfaded. moviefx_start has to call clear() before
    // this, as clear() lowers the flag.
    if (frame <= 1) E.fading = true;
    moviefx_add(fade);
    ++made;
  }
  return made;
}

}  // namespace

int moviefx_init() {
  if (E.initialised) return -1;
  std::memset(E.palette, 0, sizeof E.palette);
  E.initialised = true;
  return 0;
}

int moviefx_start(const char* path) {
  if (!E.initialised) return -1;
  clear();
  if (path == nullptr) return -1;
  std::string name = path;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".cfg";
  if (name.size() > size_t(kMoviePathMax)) return -1;
  Config config;
  if (!config_init(&config)) return -1;
  int made = -1;
  if (config_load(&config, name.c_str(), 1)) made = read_effects(&config);
  config_exit(&config);
  if (made <= 0) return -1;
  movieSetFrameCallback(frame_callback);
  movieSetPaletteFunc(palette_callback);
  return 0;
}

void moviefx_stop() {
  if (E.initialised) clear();
}

void moviefx_reset() { moviefx_stop(); }

void moviefx_exit() {
  moviefx_stop();
  E.initialised = false;
}

void moviefx_add(const MovieFade& fade) { E.fades.push_front(fade); }

// The hooks stay installed: the next frame callback finds no fade and lowers the flag.
void moviefx_remove_all() { E.fades.clear(); }

int moviefx_count() { return int(E.fades.size()); }

const MovieFade* moviefx_at(int index) {
  if (index < 0 || index >= moviefx_count()) return nullptr;
  // The pointer leads into the list itself and lasts until the fades are cleared. Adding a fade
  // shifts the indexes but does not move existing elements.
  return &E.fades[size_t(index)];
}

int moviefx_fading() { return E.fading ? 1 : 0; }
