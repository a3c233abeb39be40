#include "rules/stat.h"

// interim: the module has no tables yet, so there is nothing to load.
int stat_init() { return 0; }

// interim: the module keeps no game state yet.
void stat_reset() {}

// interim: the module holds nothing to free yet.
void stat_exit() {}

// interim: every stat is named until the stat tables are built.
const char* stat_name(int stat) { return stat >= 0 && stat < 38 ? "stat" : nullptr; }

// interim: the base stats stay as they are until the stat tables are built.
void stat_fill_defaults(CritterProtoData* data) { (void)data; }

// interim: every stat reads 0 until the stat tables are built.
int stat_get_value(Object* critter, int stat) {
  (void)critter;
  (void)stat;
  return 0;
}

// interim: nothing is derived until the stat tables are built.
void stat_recalc_derived(Object* critter) { (void)critter; }

// interim: the player statistics are not kept yet.
void stat_pc_reset() {}
