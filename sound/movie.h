// The movie layer: plays .mve movies through the movie player, straight onto
// the screen ("direct" output) or into a window's pixel buffer ("buffered"
// output, optionally stretched 4:3, alpha-blended or placed in a rectangle),
// with timed subtitle lines under the picture, a copy of the last frame and
// hooks for the callers. One movie plays at a time, one frame per
// movieUpdate.
#pragma once

#include <cstdint>

struct Rect;

// Flag word of the playing movie.
constexpr int kMovieFlagError = 0x01;
constexpr int kMovieFlagAbort = 0x02;
constexpr int kMovieFlagDirect = 0x04;
constexpr int kMovieFlagCentre = 0x08;
constexpr int kMovieFlagSubtitles = 0x10;

// Input bits of movieSetFlags.
constexpr int kMovieSetScaled = 0x1;
constexpr int kMovieSetDirect = 0x2;
constexpr int kMovieSetCentred = 0x4;
constexpr int kMovieSetSubtitles = 0x8;

// Longest subtitle path the layer takes (longer ones are refused).
constexpr int kMoviePathMax = 259;
// A subtitle file is read in pieces of at most this many characters.
constexpr int kMovieSubtitlePiece = 258;

// Hooks.
using MovieUpdateFunc = void (*)(int window, const Rect* refresh);
using MovieFailedOpenFunc = int (*)(const char* path);
using MovieStartFunc = void (*)(int window);
using MovieEndFunc = void (*)(int window, int x, int y, int width, int height);
using MovieFrameCopyFunc = void (*)(uint8_t* pixels, int width, int height, int pitch);
using MoviePreBlitFunc = void (*)(uint8_t* pixels, int width, int height, int pitch, int x, int y,
                                  int shown_width, int shown_height);
using MovieFrameFunc = void (*)(int frames_shown);
using MoviePaletteFunc = void (*)(const uint8_t* entries, int first, int last);
using MovieSubtitlePathFunc = const char* (*)(const char* movie_path);
using MoviePerFrameFunc = void (*)();

// Starts the movie layer: hands the player its memory, reader, frame
// surfaces, palette setter, screen and sound. The argument is not used (the
// game passes 1); 0.
int initMovie(int unused);
// Cleans a playing movie up and frees the last-frame snapshot.
void movieExit();

// The flags of the next movie (kMovieSet*); 0.
int movieSetFlags(int flags);
// Starts a movie filling a window: 0 when it started, 1 when a movie already
// plays or the file cannot be opened or read as a movie.
int moviePlay(int window, const char* path);
// The same into a rectangle of the window (window pixels).
int moviePlayRect(int window, const char* path, int x, int y, int width, int height);
// Steps a playing movie by one frame, or ends an aborted or failed one.
void movieUpdate();
// Asks a playing movie to end at the next movieUpdate.
void movieStop();
// 1 while a movie plays.
int moviePlaying();
// Plays a whole movie in one call, drawn straight onto the screen, until its
// end or an input event; per_frame (may be null) runs after every frame. 1
// when the file cannot be opened, else 0.
int runToEnd(int window, const char* path, MoviePerFrameFunc per_frame);

// The movie sound volume 0..32767 (the sound layer keeps it at the music
// volume); passed on only while movies have sound.
void movieSetVolume(int volume);
// The volume last given to movieSetVolume (32767 at start).
int movieGetVolume();
// Movies with sound (the sound library's device given to the player), or
// silent.
void movieUseSound(int on);

// The last frame shown by the movie before the last clean-up: when a
// snapshot exists and snapshot is not null, all seven are filled.
void movieGetLastFrame(uint8_t** snapshot, int* row_length, int* height, int* x, int* y,
                       int* shown_width, int* shown_height);
void movieClearLastFrame();
// Opens an alpha file for the next movie: 0 when it carries the tag, else 1.
int movieCheckAlphaFile(const char* path);

void movieSetUpdateCallback(MovieUpdateFunc func);
void movieSetFailedOpenFunc(MovieFailedOpenFunc func);
void movieSetFunc(MovieStartFunc start, MovieEndFunc end);
void movieSetFrameCopyFunc(MovieFrameCopyFunc func);
void movieSetPreBlitFunc(MoviePreBlitFunc func);
void movieSetFrameCallback(MovieFrameFunc func);
// Null restores the default, color_set_system_palette_range.
void movieSetPaletteFunc(MoviePaletteFunc func);
void movieSetSubtitleFunc(MovieSubtitlePathFunc func);
// -1 keeps the current font.
void movieSetSubtitleFont(int font);
// Fractions 0..1 of full red, green and blue.
void movieSetSubtitleColor(float red, float green, float blue);
