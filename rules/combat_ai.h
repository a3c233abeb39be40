// Combat AI: the AI packets of "data\\ai.txt" and the critters' choices in combat.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int combat_ai_init();
// New-game step: back to a fresh game.
void combat_ai_reset();
// Shutdown step: frees the module's messages and tables.
void combat_ai_exit();
