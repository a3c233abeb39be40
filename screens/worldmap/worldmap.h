// The world map: travel between areas, fuel, fog, town maps and random
// encounters, and the table of maps and areas.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
int wmWorldMap_init();
// New-game step.
void wmWorldMap_reset();
// Shutdown step.
void wmWorldMap_exit();
// Starts the current map's music.
void wmMapMusicStart();
