// The per-frame service of the script windows, the movie wrappers through
// which scripts play movies in managed windows, and the window-level forms
// of the widget operations.
#pragma once

#include "int/widget.h"

// Steps a playing movie, animates the cursor, dispatches the mouse to the
// regions under it and redraws the update regions; the last one's result.
int windowUpdate();

// 1 when the movie layer took the flags / started the movie, else 0.
int windowSetMovieFlags(int flags);
int windowPlayMovie(const char* file);
int windowPlayMovieRect(const char* file, int x, int y, int width, int height);
void windowStopMovie();

// Widgets of the current window (-1 or 0 when none is current).
int windowAddTextRegion(int x, int y, int width, int font, int alignment, int colour,
                        int background);
int windowPrintTextRegion(int region, const char* text);
int windowDrawTextRegion(int region);
int windowDeleteTextRegion(int region);
int windowSetTextRegionAttributes(int region, int font, int alignment, int colour, int background);
int windowAddInputField(int textRegion, char* buffer, int maximum, InputChangeFunc change);
int windowSetInputFieldCallback(int field, InputDeleteFunc func, int data);
// That field, or with -1 every input field of the current window.
int windowDeleteInputField(int field);
