// Skills: the 18 skills, their levels, tags and rolls.
#pragma once

// Start-up step: loads the module's messages and tables. 0 on success.
int skill_init();
// New-game step: back to a fresh game.
void skill_reset();
// Shutdown step: frees the module's messages and tables.
void skill_exit();
