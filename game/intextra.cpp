#include "game/intextra.h"

// interim: no built-in is registered until the game's built-ins are built.
void intextra_init() {}

// interim: the hook of the game's built-ins, which are not built yet.
void intextra_update() {}

// interim: the hook of the game's built-ins, which are not built yet.
void intextra_close() {}
