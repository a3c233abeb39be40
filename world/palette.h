// The game's palette: the palette last set or faded to, fades to a target
// palette, and the black and white target palettes.
#pragma once

#include <cstdint>

// 256 entries of {r, g, b}, each 0..63.
extern uint8_t black_palette[768];
extern uint8_t white_palette[768];

// Start-up step: fills the black and white palettes.
// interim: only the two target palettes are made until the palette module is built.
void palette_init();
// Reset and exit step; does nothing.
// interim: the step does nothing in the real module either.
void palette_reset();
// Fades from the current palette to `palette`, which becomes current.
// interim: the palette is set at once, without a fade, until the palette module is built.
void palette_fade_to(const uint8_t* palette);
// Makes `palette` current and shows it at once.
// interim: sets the system palette directly until the palette module is built.
void palette_set(const uint8_t* palette);
