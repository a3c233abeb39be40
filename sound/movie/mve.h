// The movie player: plays .mve movies, a stream of chunks of opcodes that set
// up a frame timer, an audio stream, two frame buffers and a palette, deliver
// audio and coded video, and say when a frame is shown.
//
// The player reads, shows frames and sets colours only through the hooks
// below; one movie plays at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/movie/mveaudio.h"
#include "sound/movie/mvesurface.h"

// Results of the player's operations.
constexpr int kMovieAbortedSpecial = 2;  // 2 and up: the control hook's own codes
constexpr int kMovieAborted = 1;
constexpr int kMovieOk = 0;
constexpr int kMovieEnd = -1;
constexpr int kMovieIoError = -2;
constexpr int kMovieTimerError = -3;
constexpr int kMovieSoundError = -4;
constexpr int kMovieVideoError = -5;
constexpr int kMovieScreenTooSmall = -6;
constexpr int kMovieModeError = -7;
constexpr int kMovieInvalid = -8;
constexpr int kMovieColourModeError = -9;
constexpr int kMovieNotPrepared = -10;
constexpr int kMovieNoDirectDraw = -11;
constexpr int kMovieSurfaceLost = -12;

using MovieAllocFn = void* (*)(size_t size);
using MovieFreeFn = void (*)(void* block);
// Non-zero only when all `count` bytes were read.
using MovieReadFn = int (*)(void* file, void* buffer, uint32_t count);
// Shows part of a frame: the surface (unlocked) with its width in bytes and
// height in lines, the source rectangle (x and width in bytes) and the
// destination (x in bytes).
using MovieShowFn = void (*)(MovieSurface* surface, int buffer_width, int buffer_height,
                             int source_x, int source_y, int source_width, int source_height,
                             int dest_x, int dest_y);
// The whole palette, 256 entries of r, g, b (0..63), and the range to apply.
using MoviePaletteFn = void (*)(const uint8_t* palette, int first, int count);
// 0 goes on, -1 holds the frame, anything else stops.
using MovieControlFn = int (*)();
using MovieBankSwitchFn = void (*)(int bank, int window);

void SetMovieMemory(MovieAllocFn alloc, MovieFreeFn free);
void SetMovieReader(MovieReadFn read);
void SetMovieDirectDraw(const MovieDirectDraw* direct_draw);
void SetMovieScreenParams(int screen_width, int screen_height, int pitch, int bank_window,
                          uint8_t* screen_buffer, int bank_size, int bank_granularity,
                          MovieBankSwitchFn bank_switch, int hicolour);
void SetMovieShowFrame(MovieShowFn show);
void SetMoviePaletteSetter(MoviePaletteFn setter);
void SetMovieControl(MovieControlFn control);
// 3: three source pixels shown as four; anything else: no stretch.
void SetMovieScale(int n);
// Bits 0-1 at 1 or 2: half-height decoding; any non-zero value halves the
// frame buffers.
void SetMovieModeFlags(int mode);

// Prepares an open movie file; x or y negative centres it on that axis.
int PrepMovie(void* file, int x, int y, int track);
// Plays up to the next frame: 0 after each frame, -1 at the end, another
// negative code after an error (the movie is then ended).
int StepMovie();
void EndMovie();
// EndMovie, then frees the read buffer and the frame surfaces.
void ReleaseMovie();
void GetMovieFrameCounts(int* shown, int* dropped);
// A whole movie, asking the control hook after every frame.
int RunMovie(void* file, int x, int y, int track);
int RunMovieKeepOpen(void* file, int x, int y, int track);
const char* MovieErrorText(int code);
