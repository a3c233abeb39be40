// Stats: the critters' primary and derived statistics and the player's own counters.
#pragma once

struct XFile;

struct CritterProtoData;
struct Object;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int stat_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void stat_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void stat_exit();

// interim: the stat names the prototype module requires; null outside 0..37.
const char* stat_name(int stat);
// interim: writes the default base stats into a critter data block and zeroes its bonus stats.
void stat_fill_defaults(CritterProtoData* data);
// interim: the effective value of a stat of a critter.
int stat_get_value(Object* critter, int stat);
// interim: recomputes the derived stats of a critter from its primary stats.
void stat_recalc_derived(Object* critter);
// interim: resets the player statistics to their defaults.
void stat_pc_reset();
// interim: saved-game row: player statistics (5 int32). 0, or -1.
int stat_pc_save(XFile* stream);
int stat_pc_load(XFile* stream);
