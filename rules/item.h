// Items: item kinds, inventories, weights and money.
#pragma once

struct Object;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int item_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void item_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void item_exit();

// interim: adds a quantity of an item to an owner's inventory. 0, or -1.
int item_add(Object* owner, Object* item, int quantity);
