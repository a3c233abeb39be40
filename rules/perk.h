// Perks: the ranks of the 119 perks of the player and the party members.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int perk_init();
// New-game step: back to a fresh game.
void perk_reset();
// Shutdown step: frees the module's messages and tables.
void perk_exit();
