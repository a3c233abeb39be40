// Critters: names, hit points, poison and radiation, kill counters and the player's character file.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int critter_init();
// New-game step: back to a fresh game.
void critter_reset();
// Shutdown step: frees the module's messages and tables.
void critter_exit();
