// The scrolling text screen of the credits and the quotes: a text file of
// the language's text folder rolls up the screen a pixel row at a time over
// a black background (or centred background art), in three styles of line.
#pragma once

// Credits flag: swap the two fonts and the title and normal colours (used
// for the quotes).
constexpr int kCreditsSwapFonts = 0x01;

// The first character of a title line, of a line in the second style, and
// of a comment line.
constexpr char kCreditsTitleMark = '@';
constexpr char kCreditsSecondMark = '#';
constexpr char kCreditsCommentMark = ';';

// A line holds at most this many characters.
constexpr int kCreditsLineMax = 256;

// Shows the text file (a name in the language's text folder) over the
// background art (a fid, or -1 for none) until its last line left the
// screen or a key is pressed.
void credits_run(const char* file_name, int background_fid, int flags);

// Opens the text file for credits_next_line with the styles of the flags:
// 0, or -1 when it is missing. credits_close closes it.
int credits_open(const char* file_name, int flags);
void credits_close();
// The next shown line (comments skipped, the style mark dropped) into text
// (kCreditsLineMax + 1 bytes) with its font and colour: 1, or 0 at the end.
int credits_next_line(char* text, int* font, int* color);
