// Skills: the 18 skills, their levels, tags and rolls.
#pragma once

struct CritterProtoData;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int skill_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void skill_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void skill_exit();

// interim: zeroes the 18 skill point counters of a critter data block.
void skill_clear_points(CritterProtoData* data);
