// Items: item kinds, inventories, weights and money.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int item_init();
// New-game step: back to a fresh game.
void item_reset();
// Shutdown step: frees the module's messages and tables.
void item_exit();
