// Combat AI: the AI packets of "data\\ai.txt" and the critters' choices in combat.
#pragma once

struct XFile;

// Start-up step: loads the module's messages and tables. 0 on success.
// interim: the module has no tables yet, so there is nothing to load.
int combat_ai_init();
// New-game step: back to a fresh game.
// interim: the module keeps no game state yet.
void combat_ai_reset();
// Shutdown step: frees the module's messages and tables.
// interim: the module holds nothing to free yet.
void combat_ai_exit();
// interim: saved-game row: the AI packets of the party members; writes and reads nothing until the
// module is built. 0.
int combat_ai_save(XFile* stream);
int combat_ai_load(XFile* stream);
