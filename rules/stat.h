// Stats: the critters' primary and derived statistics and the player's own counters.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int stat_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void stat_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void stat_exit();
