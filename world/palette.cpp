#include "world/palette.h"

#include <cstring>

#include "platform/color.h"

uint8_t black_palette[768];
uint8_t white_palette[768];

namespace {
uint8_t current_palette[768];
}

// interim: no fade timing is measured until the palette module is built.
void palette_init() {
  memset(black_palette, 0, sizeof(black_palette));
  memset(white_palette, 63, sizeof(white_palette));
  const uint8_t* system = color_get_system_palette();
  if (system != nullptr) memcpy(current_palette, system, sizeof(current_palette));
}

// interim: the step does nothing in the real module either.
void palette_reset() {}

// interim: the palette is set at once, without a fade, until the palette module is built.
void palette_fade_to(const uint8_t* palette) { palette_set(palette); }

// interim: sets the system palette directly until the palette module is built.
void palette_set(const uint8_t* palette) {
  memcpy(current_palette, palette, sizeof(current_palette));
  color_set_system_palette(palette);
}

// interim: the palette kept by palette_set.
const uint8_t* palette_current() { return current_palette; }
