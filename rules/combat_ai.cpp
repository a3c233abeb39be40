#include "rules/combat_ai.h"

// interim: the module has no tables yet, so there is nothing to load.
int combat_ai_init() { return 0; }

// interim: the module keeps no game state yet.
void combat_ai_reset() {}

// interim: the module holds nothing to free yet.
void combat_ai_exit() {}

// interim: the AI packets of the party members; nothing is written until the module is built.
int combat_ai_save(XFile* /*stream*/) { return 0; }

// interim: the AI packets of the party members; nothing is read until the module is built.
int combat_ai_load(XFile* /*stream*/) { return 0; }
