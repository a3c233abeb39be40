// Prototypes: the per-type templates of objects, read from "proto\\".
#pragma once

// Start-up step: the prototype lists and the player's prototype; 0,
// non-zero ends start-up.
// interim: no prototypes are read until the prototype module is built.
int proto_init();
// New-game step.
// interim: no prototypes are kept yet.
void proto_reset();
// Shutdown step.
// interim: no prototypes are kept yet.
void proto_exit();
