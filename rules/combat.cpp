#include "rules/combat.h"

// interim: no combat state exists yet, so start-up always succeeds.
int combat_init() { return 0; }

// interim: no combat state exists yet.
void combat_reset() {}

// interim: no combat state exists yet.
void combat_exit() {}
