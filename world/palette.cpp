/*
 * Holds a copy of the palette on display, because a fade needs its starting colours as well as its
 * target. palette_init must run first: it times one fade that changes nothing and turns the result
 * into the step count used by later fades. The set and fade functions update both the copy and the
 * display, so the next fade starts from what is shown.
 */
#include "world/palette.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/color.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "sound/gsound.h"
#include "sound/sound.h"
#include "world/cycle.h"

uint8_t black_palette[kPaletteSize];
uint8_t white_palette[kPaletteSize];

namespace {

constexpr uint8_t kWhiteLevel = 63;

uint8_t current_palette[kPaletteSize];
int fade_steps = 0;

// While music or speech streams, the fade keeps it fed.
void install_sound_callback() {
  if (gsound_background_is_enabled() || gsound_speech_is_enabled()) {
    color_set_fade_callback([](int) { soundContinueAll(); });
  }
}

}  // namespace

int palette_steps_for(uint32_t elapsed_ms) {
  // 60 / (t / 700): with no time measured there is nothing to scale by.
  if (elapsed_ms == 0) return 0;
  // A measured 900 ms gives 60 / (900 / 700) = 46.67, truncated to 46 steps.
  const double steps =
      kPaletteCalibrationSteps / (static_cast<double>(elapsed_ms) * (1.0 / kPaletteFadeMs));
  return steps >= INT_MAX ? INT_MAX : static_cast<int>(steps);
}

void palette_init() {
  memset(black_palette, 0, sizeof(black_palette));
  memset(white_palette, kWhiteLevel, sizeof(white_palette));
  memcpy(current_palette, color_get_system_palette(), sizeof(current_palette));

  const uint32_t start = get_time();
  install_sound_callback();
  // Fading the palette to itself costs time without changing the picture.
  color_fade_to(current_palette, current_palette, kPaletteCalibrationSteps);
  color_set_fade_callback(nullptr);
  const uint32_t elapsed = elapsed_time(start);

  // A quick 100 ms measure would ask for about 420 steps and is held to 256.
  fade_steps = std::min(palette_steps_for(elapsed), kPaletteMaxFadeSteps);
  debug_printf("\nFade time is %u\nFade steps are %d\n", elapsed, fade_steps);
}

void palette_reset() {}

void palette_fade_to(const uint8_t* palette) {
  const int was_cycling = cycle_is_enabled();
  cycle_disable();
  install_sound_callback();
  color_fade_to(current_palette, palette, fade_steps);
  color_set_fade_callback(nullptr);
  // memmove, since `palette` may be the pointer palette_current gave out.
  memmove(current_palette, palette, sizeof(current_palette));
  // Cycling that was already off stays off.
  if (was_cycling) cycle_enable();
}

void palette_set(const uint8_t* palette) {
  memmove(current_palette, palette, sizeof(current_palette));
  color_set_system_palette(palette);
}

void palette_set_range(const uint8_t* entries, int first, int last) {
  if (first < 0 || last > 255 || first > last) return;
  memmove(current_palette + first * 3, entries, size_t(last - first + 1) * 3);
  color_set_system_palette_range(entries, first, last);
}

const uint8_t* palette_current() { return current_palette; }

int palette_fade_steps() { return fade_steps; }
