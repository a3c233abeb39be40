#include "rules/perk.h"

// interim: the module has no tables yet, so there is nothing to load.
int perk_init() { return 0; }

// interim: the module keeps no game state yet.
void perk_reset() {}

// interim: the module holds nothing to free yet.
void perk_exit() {}
