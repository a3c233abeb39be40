// Turn-based combat: the combat loop, attacks and their results.
#pragma once

// Start-up step: clears the combat state and loads the combat messages.
// 0 on success; non-zero ends start-up.
int combat_init();
// New-game step: combat back to idle.
void combat_reset();
// Shutdown step.
void combat_exit();
