// Prototypes: the per-type templates of objects, read from "proto\\".
#pragma once

// Start-up step: the prototype lists and the player's prototype; 0,
// non-zero ends start-up.
int proto_init();
// New-game step.
void proto_reset();
// Shutdown step.
void proto_exit();
