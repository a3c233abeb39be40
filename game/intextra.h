// The game's script built-ins: their registration with the interpreter and
// the hooks of the script library's start-up, update and shutdown.
#pragma once

// Registers the game's built-ins 0x80A1-0x8155.
// interim: no built-in is registered until the game's built-ins are built.
void intextra_init();
// The library's per-update and program-deleted hook; does nothing.
// interim: the hook of the game's built-ins, which are not built yet.
void intextra_update();
// The library's shutdown hook; does nothing.
// interim: the hook of the game's built-ins, which are not built yet.
void intextra_close();
