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

// Starts a movie filling a window: 0 on success, 1 while one plays.
// interim: no movie can be started until the movie layer is built.
int moviePlay(int window, const char* file);
// The same into a rectangle of the window (window pixels).
// interim: no movie can be started until the movie layer is built.
int moviePlayRect(int window, const char* file, int x, int y, int width, int height);
// Sets the playback flags (0x4 direct and centred, 0x2 direct, 0x1 scaling,
// 0x8 subtitles); always 0.
// interim: the flags are not kept until the movie layer is built.
int movieSetFlags(int flags);
// Steps a playing movie by one frame.
// interim: no movie runs until the movie layer is built.
void movieUpdate();
// Non-zero while a movie plays.
// interim: no movie runs until the movie layer is built.
int moviePlaying();
// Sets the volume of movie sound, 0..32767 (the music volume x 0.94, or 0
// while music is off).
// interim: the value is kept until the movie layer is built.
void movieSetVolume(int volume);
// interim: the volume last set (32767 at start), for the sound layer's tests.
int movieGetVolume();
