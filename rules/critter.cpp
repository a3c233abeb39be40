#include "rules/critter.h"

// interim: the module has no tables yet, so there is nothing to load.
int critter_init() { return 0; }

// interim: the module keeps no game state yet.
void critter_reset() {}

// interim: the module holds nothing to free yet.
void critter_exit() {}
