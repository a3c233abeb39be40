// Managed windows of the script library, and the start-up and shutdown of
// the whole window system.
#pragma once

// Video-mode index of windowInit: 640 x 480.
constexpr int kWindowMode640x480 = 1;

// Starts the window system in a video mode with the platform's window
// flags. On failure it shows the reason in the error box and ends the
// program with exit code 1.
// interim: only the platform start-up and its error texts until the managed windows are built.
void windowInit(int mode, int flags);
// Shuts the window system down, the file layer with it.
// interim: only the platform shutdown until the managed windows are built.
void windowExit();
// Size of the mode chosen at windowInit.
// interim: the size kept by windowInit.
int windowGetScreenWidth();
// interim: the size kept by windowInit.
int windowGetScreenHeight();
