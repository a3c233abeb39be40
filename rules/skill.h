// Skills: the 18 skills, their levels, tags and rolls.
#pragma once

struct XFile;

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
// interim: saved-game row: tag skills (4 int32). 0, or -1.
int skill_save(XFile* stream);
int skill_load(XFile* stream);
// interim: saved-game row: skill-use table (54 int32). 0, or -1.
int skill_use_slot_save(XFile* stream);
int skill_use_slot_load(XFile* stream);
