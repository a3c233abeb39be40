// Traits: the player's two chosen traits.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int trait_init();
// New-game step: back to a fresh game.
void trait_reset();
// Shutdown step: frees the module's messages and tables.
void trait_exit();
