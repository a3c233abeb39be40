// The death screen shown after the player died: a full-screen picture with
// the narration of the chosen death ending and, with subtitles on, its text,
// until a key or click, the narration's end, or three seconds without
// narration.
#pragma once

#include <cstddef>
#include <cstdint>

// The subtitle text holds at most this many bytes with its zero byte.
constexpr int kDeathSubtitleSize = 512;
// Subtitle lines are at most this wide.
constexpr int kDeathSubtitleWidth = 560;
// The most lines a subtitle text splits into.
constexpr int kDeathMaxLines = 64;

// Shows the death screen and returns when it closes.
void ShowDeath();
// Reads the subtitles of a narration ("folder\\name"): "text\\<language>\\cuts\\<name>.TXT",
// line feeds as blanks, at most 511 characters. 0, or -1 when the name has
// no backslash or the file is missing.
int DeathLoadSubtitles(const char* narration, char* text);
// Splits the text in place into lines of at most width pixels in the current
// font: offsets of the line starts (each line ends in a zero byte). 0, or -1.
int DeathSplitLines(char* text, int width, uint16_t* offsets, int* count);
// Speech callback: the narration ended.
void DeathSpeechDone();
