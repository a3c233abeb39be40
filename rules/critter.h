// Critters: names, hit points, poison and radiation, kill counters and the player's character file.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int critter_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void critter_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void critter_exit();
