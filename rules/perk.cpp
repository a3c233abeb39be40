#include "rules/perk.h"

// interim: the module has no tables yet, so there is nothing to load.
int perk_init() { return 0; }

// interim: the module keeps no game state yet.
void perk_reset() {}

// interim: the module holds nothing to free yet.
void perk_exit() {}

// interim: every perk is named until the perk tables are built.
const char* perk_name(int perk) { return perk >= 0 && perk < 119 ? "perk" : nullptr; }

// interim: nobody has a perk until the perk tables are built.
int perk_level(Object* critter, int perk) {
  (void)critter;
  (void)perk;
  return 0;
}
