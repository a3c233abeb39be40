// Game movies: the numbered movies of the game (0 the maker's logo, 1 the
// intro, 2 the first game movie, 16 the credits movie ...), found for the
// current language, played modally in a screen-sized window with their
// subtitles and palette effects, and the flags of the movies already played.
#pragma once

struct XFile;

// Option bits of gmovie_play.
constexpr int kGameMovieFadeOut = 0x01;  // fade to black before
constexpr int kGameMovieFadeIn = 0x02;   // fade in after
constexpr int kGameMovieStopMusic = 0x04;
constexpr int kGameMoviePauseMusic = 0x08;

// Number of the game's movies.
constexpr int kGameMovieCount = 17;

// Start-up step: the movie volume follows the music, the subtitle path
// function is installed, every flag cleared; 0.
int gmovie_init();
// New-game step: the played, playing and faded flags cleared.
void gmovie_reset();
// Shutdown step (nothing to free).
void gmovie_exit();
// Plays a movie until it ends or a key or click comes, and marks it played:
// 0 when it was shown, -1 for a number outside 0..16, a missing language
// setting or file, or no window.
int gmovie_play(int movie, int flags);
// 1 when the movie has been played in this game.
int gmovie_played(int movie);
// 1 while gmovie_play runs.
int gmovie_is_playing();
// When a movie left the screen faded to black, fades the game palette in.
void gmovie_unfade_palette();
// The subtitle file of a movie path: "text\<language>\cuts\<name>.SVE", in a
// buffer of this module that the next call overwrites.
const char* gmovie_subtitle_path(const char* movie_path);
// Saved-game row: the 17 played flags, one byte each. 0, or -1.
int gmovie_save(XFile* stream);
int gmovie_load(XFile* stream);
