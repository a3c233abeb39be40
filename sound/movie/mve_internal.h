// The movie player's state, shared by its modules (and read by tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/movie/mve.h"

// The frame clock: C = host milliseconds x 1000 + offset, in microseconds,
// wrapping at 32 bits.
struct MovieClock {
  bool running = false;
  int32_t offset = 0;
  int32_t period = 0;
};

// The audio stream of the current movie.
struct MovieAudio {
  const MovieDirectSound* sound = nullptr;  // null: silent
  int32_t volume = 0, pan = 0;
  int buffer = 0;  // 0: none
  bool stereo = false, wide = false, compressed = false;
  uint32_t size = 0;   // bytes
  uint32_t write = 0;  // where the next frame goes
  int last_length = 0;
  // The start of each queued frame; read == write: none queued.
  uint32_t ring[kMovieAudioRing] = {};
  int read_index = 0, write_index = 0;
  std::vector<uint8_t> frame;  // a frame decoded before it goes in
};

struct MoviePlayer {
  // Hooks.
  MovieAllocFn alloc = nullptr;
  MovieFreeFn free = nullptr;
  MovieReadFn read = nullptr;
  const MovieDirectDraw* direct_draw = nullptr;
  MovieShowFn show = nullptr;
  MoviePaletteFn palette_setter = nullptr;
  MovieControlFn control = nullptr;

  // Screen.
  int screen_width = 0, screen_height = 0;
  int pitch = 0, bank_window = 0;
  uint8_t* screen_buffer = nullptr;
  int bank_size = 0, bank_granularity = 0, bank_step = 1;
  MovieBankSwitchFn bank_switch = nullptr;
  int hicolour = 0;
  bool screen_set = false;  // turns the video mode opcode off
  int scale = 4;
  int mode = 0;

  // The movie.
  void* file = nullptr;
  int x = 0, y = 0;
  uint32_t track_bit = 1;
  bool prepared = false;
  bool hold = false;

  // The read buffer and the current chunk in it.
  uint8_t* buffer = nullptr;
  size_t capacity = 0;
  bool owned = false;
  size_t chunk_size = 0;  // body length of the chunk in the buffer
  size_t next_op = 0;     // offset of the next opcode header
  uint8_t next_header[4] = {};
  const uint8_t* mask = nullptr;
  size_t mask_size = 0;
  const uint8_t* map = nullptr;
  size_t map_size = 0;

  // The audio format of the last audio set-up (for checking audio frames).
  int audio_flags = 0;

  MovieClock clock;
  MovieAudio audio;

  // Frame flags of the frame sync, and the counters.
  bool drop_next = false;
  bool dropped_last = false;
  int shown = 0, dropped = 0;

  // Video.
  MovieSurface* current = nullptr;
  MovieSurface* previous = nullptr;
  uint8_t* current_pixels = nullptr;
  uint8_t* previous_pixels = nullptr;
  int width_blocks = 0, height_blocks = 0, multiplicity = 1;
  int true_colour = 0;
  int row_bytes = 0;
  int lines = 0;
  int changed_x = 0, changed_y = 0, changed_width = 0, changed_height = 0;

  uint8_t palette[768] = {};
  uint8_t black[768] = {};
};

MoviePlayer& mvePlayer();
