// The end of the game: the narrated slides a script asks for when the main
// quest is won (still pictures and one panning picture, each under its own
// palette, with optional subtitles), the finale (music, the credits and a
// closing question), and the weighted table of death endings whose
// narration the death screen plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Death-ending reasons of endgameSetupDeathEnding.
constexpr int kDeathEndingNormal = 0;
constexpr int kDeathEndingTimeOut = 2;

// The slide table and the death-ending table in the data folder.
constexpr const char* kEndgameSlidesFile = "data\\endgame.txt";
constexpr const char* kEndgameDeathFile = "data\\enddeath.txt";

// The interface art that pans instead of standing still.
constexpr int kEndgamePanArt = 327;

// Narrator names: at most this many characters.
constexpr int kEndgameSlideNarratorMax = 12;
constexpr int kEndgameDeathNarratorMax = 16;

// One line of the slide table: shown when global `var` equals `value`.
struct EndgameSlide {
  int var = 0;
  int value = 0;
  int art = 0;  // interface art index
  std::string narrator;
  int direction = 1;  // the pan's direction, -1 or 1
};

// One line of the death-ending table.
struct DeathEnding {
  int var = -1;  // -1 none; else enabled while the global is below the limit
  int limit = 0;
  int known_area = -1;     // -1 none; else the area must be known
  int excluded_area = -1;  // -1 none; else the area must not be known
  int min_level = 0;
  int weight = 0;
  std::string narrator;
  bool enabled = false;  // worked out for each death
};

// The subtitles of one narration: the text after the first ':' of each
// line, and the time in ms (from the narration's start) at which it ends.
constexpr int kEndgameMaxSubtitles = 50;
struct EndgameSubtitles {
  std::vector<std::string> lines;
  std::vector<uint32_t> end_ms;
  int characters = 0;
};

// The table readers: text lines of up to 256 characters, '#' lines skipped,
// tokens split by blanks, tabs and commas. A line with too few tokens, a
// token that is no number, a global variable number outside 0..globals-1
// (or -1 where allowed) or a narrator that is no plain name is skipped with
// a debug line. 0, or -1 when the file cannot be opened.
int endgame_read_slides(const char* path, int globals, std::vector<EndgameSlide>* out);
int endgame_read_death_endings(const char* path, int globals, std::vector<DeathEnding>* out);
// A narrator name usable in "narrator\\<name>" and "<folder><name>.txt":
// letters, digits, '_' and '-' only.
bool endgame_plain_name(const std::string& name);

// Reads a subtitle file (up to 50 lines with a ':'); 0, or -1 when it is
// missing. Then the lines' end times for a time per character in seconds.
// A file without characters keeps no lines (nothing to time them by).
int endgame_read_subtitles(const char* path, EndgameSubtitles* out);
void endgame_time_subtitles(EndgameSubtitles* subtitles, double seconds_per_character);

// The pan: the time per pixel step for a picture wider than the screen by
// d, with the narration's length in ms (0 when none plays); and the palette
// at a position 0..640, the kept one scaled down within F = d / 4 of
// either end.
uint32_t endgame_pan_step_ms(int d, uint32_t narration_ms);
void endgame_pan_palette(const uint8_t* kept, int position, int f, uint8_t* out);

// Plays the slides; asked for by scripts through the game core's deferred
// requests.
void endgamePlaySlideshow();
// The finale: music, the credits and the closing question.
void endgamePlayFinale();
// The closing question; the box's result ("No", 0, ends the game).
int endgameFinalMessage();

// Last start-up step: reads the death-ending table; 0, or -1 when the file
// is missing (which ends start-up). An empty table counts as none.
int endgameDeathEndingInit();
// Frees the table.
void endgameDeathEndingExit();
// Chooses the death narration shown later by the death screen.
void endgameSetupDeathEnding(int reason);
// The narration of the chosen death ending ("narrator\\<name>").
const char* endgameGetDeathEndingFileName();
// Marks the enabled entries of the table; the count of entries, with the
// sum of the enabled entries' weights in *total.
int endgameDeathEndingCandidates(int* total);
// The weighted pick over marked entries: the enabled entry at which the
// running sum of weights first reaches r; 0 when none is enabled.
int endgame_death_pick(const std::vector<DeathEnding>& table, int r);
// The table read at start-up (for tests).
std::vector<DeathEnding>& endgame_death_table();
