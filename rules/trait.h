// Traits: the player's two chosen traits.
#pragma once

struct XFile;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int trait_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void trait_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void trait_exit();
// interim: saved-game row: chosen traits (2 int32). 0, or -1.
int trait_save(XFile* stream);
int trait_load(XFile* stream);
