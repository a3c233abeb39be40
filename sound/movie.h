// The movie layer: plays .mve movies into a window or onto the screen, with
// scaling, subtitles and palette effects.
#pragma once

// Starts the movie layer (the game passes 1). The result is not examined.
// interim: the movie layer is not built yet.
int initMovie(int flags);
// Stops a running movie at its next frame.
// interim: no movie can be running yet.
void movieStop();
// Shuts the movie layer down.
// interim: nothing was started.
void movieExit();
