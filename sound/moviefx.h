// Movie effects: palette fades at given frames of a movie, read from the
// .cfg file beside the movie, worked through the movie layer's frame
// callback and palette function.
#pragma once

#include <cstdint>

// Fade types of a MovieFade.
constexpr int kMovieFadeIn = 1;   // from the fade colour to the movie's palette
constexpr int kMovieFadeOut = 2;  // from the movie's palette to the fade colour

struct MovieFade {
  int32_t start = 0;
  int32_t end = 0;  // start + steps - 1
  int32_t steps = 0;
  uint8_t type = 0;
  uint8_t red = 0, green = 0, blue = 0;
};

// Start-up step: 0, or -1 when already started.
int moviefx_init();
// Reads the fades of the movie at `path` (its .cfg) and installs the hooks:
// 0 when at least one fade was installed, else -1.
int moviefx_start(const char* path);
// Removes the hooks and the fades.
void moviefx_stop();
// New-game step: the same as moviefx_stop.
void moviefx_reset();
// Shutdown step.
void moviefx_exit();
// Puts a fade at the head of the list (it then applies before the others).
void moviefx_add(const MovieFade& fade);
void moviefx_remove_all();

// The fades in list order, and whether a fade is showing (for tests).
int moviefx_count();
const MovieFade* moviefx_at(int index);
int moviefx_fading();
