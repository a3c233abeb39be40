#include "rules/item.h"

// interim: the module has no tables yet, so there is nothing to load.
int item_init() { return 0; }

// interim: the module keeps no game state yet.
void item_reset() {}

// interim: the module holds nothing to free yet.
void item_exit() {}
