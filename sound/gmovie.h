// Game movies: the numbered movies of the game (0 the maker's logo, 1 the
// intro, 2 the first game movie, 16 the credits movie ...), played modally
// with fades, and the flags of the movies already played.
#pragma once

struct XFile;

// Option bits of gmovie_play.
constexpr int kGameMovieFadeOut = 0x01;  // fade to black before
constexpr int kGameMovieFadeIn = 0x02;   // fade in after
constexpr int kGameMovieStopMusic = 0x04;
constexpr int kGameMoviePauseMusic = 0x08;

// Start-up step: 0 on success; non-zero ends start-up.
// interim: no movie files are read yet.
int gmovie_init();
// New-game step: the played flags cleared.
// interim: no played flags are kept until the movie player exists.
void gmovie_reset();
// Shutdown step.
// interim: nothing to free yet.
void gmovie_exit();
// Plays a movie until it ends or a key or click comes, and marks it played.
// interim: movies are not shown yet; the movie ends at once.
int gmovie_play(int movie, int flags);

// interim: 1 when the movie has been played in this game.
// interim: 1 while gmovie_play runs.
int gmovie_is_playing();
// interim: 1 when the movie has been played.
int gmovie_played(int movie);
// Number of the game's movies.
constexpr int kGameMovieCount = 17;
// interim: saved-game row: the 17 played flags, one byte each. 0, or -1.
int gmovie_save(XFile* stream);
int gmovie_load(XFile* stream);
