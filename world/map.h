// The map view and the current map: start-up of the world model, opening
// and closing the view, loading map files and carrying out map jumps.
#pragma once

// Start-up step of the world model (art, tiles, objects, colour cycling and
// the interface bar): 0, non-zero ends start-up.
int iso_init();
// New-game step of the world model.
void iso_reset();
// Shutdown step of the world model.
void iso_exit();
// Opens the map view. 0, or -1.
int map_init();
// Closes the map view.
void map_exit();
// Loads a map file from "maps\\". 0, or -1.
int map_load(const char* name);
// Carries out a pending map change. 0.
int map_process_jump();
