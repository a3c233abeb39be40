#include "world/palette.h"

#include <cstring>

#include "platform/color.h"

uint8_t black_palette[768];
uint8_t white_palette[768];

// interim: only the two target palettes are made until the palette module is built.
void palette_init() {
  memset(black_palette, 0, sizeof(black_palette));
  memset(white_palette, 63, sizeof(white_palette));
}

// interim: the step does nothing in the real module either.
void palette_reset() {}

// interim: the palette is set at once, without a fade, until the palette module is built.
void palette_fade_to(const uint8_t* palette) { palette_set(palette); }

// interim: sets the system palette directly until the palette module is built.
void palette_set(const uint8_t* palette) { color_set_system_palette(palette); }
