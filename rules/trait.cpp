#include "rules/trait.h"

// interim: the module has no tables yet, so there is nothing to load.
int trait_init() { return 0; }

// interim: the module keeps no game state yet.
void trait_reset() {}

// interim: the module holds nothing to free yet.
void trait_exit() {}
