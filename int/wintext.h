// What the script library draws into the managed windows apart from
// buttons and movies: the text attributes shared by every window, text at
// the current window's text cursor, wrapped text with clipping and
// alignment, the line splitter and counter, colour fills, and images shown
// into the current window, scaled to it when the sizes differ.
//
// Every drawing is clipped to its window.
#pragma once

#include <cstdint>

// Text alignment of windowPrintLine.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 1;
constexpr int kAlignCentre = 2;

// The default text flags: no background fill and a shadow.
constexpr int kWindowTextFlags = 0x2010000;
// Longest text windowPrintLine draws on one line.
constexpr int kPrintLineMax = 255;

// Every attribute back to its start-up value (font 100, the default flags,
// white text, yellow highlight).
void windowResetTextState();

int windowSetFont(int font);
int windowGetFont();
int windowSetTextFlags(int flags);
int windowGetTextFlags();
int windowSetTextColor(float r, float g, float b);
int windowGetTextColor();
int windowSetHighlightColor(float r, float g, float b);
int windowGetHighlightColor();
// White text and the default flags.
void windowResetTextAttributes();
// A script colour (three values 0.0..1.0) as a palette index.
int windowColorIndex(float r, float g, float b);

// Text output into the current window (0 when none is current).
int windowGotoXY(int x, int y);
int windowPrint(const char* text);
int windowPrintAt(const char* text, int width, int x, int y, int colour);
int windowPrintAtFont(const char* text, int width, int x, int y, int colour, int font);
// Draws one line of at most `length` characters (255 at most) into a
// platform window at (x, y), aligned within `width`: nothing when it would
// pass `bottom`, which returns the y below it; else 0.
int windowPrintLine(int window, const char* text, int length, int width, int bottom, int x, int y,
                    int colour, int alignment);
// Splits the text to the width and draws the lines one under the other
// until one passes y + height; the number of lines of the whole text.
int windowPrintWrappedSpaced(int window, const char* text, int width, int height, int x, int y,
                             int colour, int alignment, int spacing);
int windowPrintWrapped(int window, const char* text, int width, int height, int x, int y,
                       int colour, int alignment);
int windowPrintRect(const char* text, int width, int alignment);
int windowFormatText(const char* text, int x, int y, int width, int height, int alignment);
int windowFormatTextColor(const char* text, int x, int y, int width, int height, int alignment,
                          int colour);

// The lines of a text for a pixel width with the current font, the first
// starting `offset` pixels in: separately allocated strings (null and
// count 0 for a null text). A line ends at a newline (kept), before the
// last space that fits, or between characters; it never is empty.
char** windowSplitLines(const char* text, int width, int offset, int* count);
void windowFreeLines(char** lines, int count);
// The number of lines the text needs, every line starting `offset` in (at least 1).
int windowCountLines(const char* text, int width, int offset);

// Fills of the current window.
int windowFill(float r, float g, float b);
int windowFillRect(int x, int y, int width, int height, float r, float g, float b);

// Images into the current window's buffer (none refreshes the screen).
void windowDisplay(const char* file);
void windowDisplayRaw(const char* file);
int windowDisplayRawImage(const char* file);
void windowDisplayBuffer(const uint8_t* pixels, int width, int height, int pitch);
int windowDisplayFileAt(const char* file, int x, int y, int width, int height);
void windowDisplayBuf(const uint8_t* pixels, int pitch, int x, int y, int width, int height);
void windowDisplayTransBuf(const uint8_t* pixels, int pitch, int x, int y, int width, int height);
int windowDisplayFileScaled(const char* file, int x, int y, int width, int height);
void windowDisplayScaledBuf(const uint8_t* pixels, int imageWidth, int imageHeight, int x, int y,
                            int width, int height);
int windowDisplayWithPalette(const char* file, const uint8_t* mask);
