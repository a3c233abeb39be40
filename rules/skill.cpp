#include "rules/skill.h"

// interim: the module has no tables yet, so there is nothing to load.
int skill_init() { return 0; }

// interim: the module keeps no game state yet.
void skill_reset() {}

// interim: the module holds nothing to free yet.
void skill_exit() {}
