// The game's palette: the palette last set or faded to through this module,
// fades to a target palette in a time measured once at start-up (so that a
// fade lasts about the same on every machine), and the black and white
// target palettes.
#pragma once

#include <cstdint>

// 256 entries of {r, g, b}, each 0..63.
extern uint8_t black_palette[768];
extern uint8_t white_palette[768];

// The length of one fade, and the steps of the measuring fade.
constexpr int kPaletteFadeMs = 700;
constexpr int kPaletteCalibrationSteps = 60;
// A fade takes at most this many palette changes (each a display refresh),
// however quick the measure was: some 4 s at 60 Hz.
constexpr int kPaletteMaxFadeSteps = 256;

// Start-up step: fills the black and white palettes, takes the display's
// palette as the current one and measures how many steps make a fade (at
// most kPaletteMaxFadeSteps).
void palette_init();
// Reset and exit step; does nothing.
void palette_reset();
// Fades from the current palette to `palette`, which becomes current.
// Colour cycling pauses while the fade runs.
void palette_fade_to(const uint8_t* palette);
// Makes `palette` current and shows it at once.
void palette_set(const uint8_t* palette);
// Copies entries first..last (3 bytes each) into the current palette and
// shows them.
void palette_set_range(const uint8_t* entries, int first, int last);

// The current palette (768 bytes).
const uint8_t* palette_current();
// The measured number of steps of a fade; not positive when the measuring
// fade took no time, and fades then jump to their target.
int palette_fade_steps();
// The steps for a measuring fade of `elapsed_ms`: 60 steps scaled to 700 ms,
// truncated; 0 for 0 ms.
int palette_steps_for(uint32_t elapsed_ms);
