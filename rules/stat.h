// Stats: the critters' primary and derived statistics and the player's own counters.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int stat_init();
// New-game step: back to a fresh game.
void stat_reset();
// Shutdown step: frees the module's messages and tables.
void stat_exit();
