// Perks: the ranks of the 119 perks of the player and the party members.
#pragma once

struct XFile;

struct Object;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int perk_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void perk_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void perk_exit();

// interim: the perk names the prototype module requires; null outside 0..118.
const char* perk_name(int perk);
// interim: a critter's rank in a perk; 0 for a perk outside 0..118.
struct Object;
// interim: the critter's rank in a perk; 0 outside 0..118.
int perk_level(Object* critter, int perk);
// interim: saved-game row: perk ranks of the player's row (119 int32). 0, or -1.
int perk_save(XFile* stream);
int perk_load(XFile* stream);
