#include "rules/stat.h"

// interim: the module has no tables yet, so there is nothing to load.
int stat_init() { return 0; }

// interim: the module keeps no game state yet.
void stat_reset() {}

// interim: the module holds nothing to free yet.
void stat_exit() {}
