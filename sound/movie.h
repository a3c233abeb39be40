// The movie layer: plays .mve movies into a window or onto the screen, with
// scaling, subtitles and palette effects.
#pragma once

// Starts the movie layer (the game passes 1). The result is not examined.
int initMovie(int flags);
// Stops a running movie at its next frame.
void movieStop();
// Shuts the movie layer down.
void movieExit();
