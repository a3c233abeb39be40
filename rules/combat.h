// Turn-based combat: the combat loop, attacks and their results.
#pragma once

// Start-up step: clears the combat state and loads the combat messages.
// 0 on success; non-zero ends start-up.
// interim: no combat state exists yet, so start-up always succeeds.
int combat_init();
// New-game step: combat back to idle.
// interim: no combat state exists yet.
void combat_reset();
// Shutdown step.
// interim: no combat state exists yet.
void combat_exit();
