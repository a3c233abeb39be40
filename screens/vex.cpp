#include "screens/vex.h"

// interim: the wrist-computer screen is not built yet (its start-up step does nothing anyway).
int vex_init() { return 0; }

// interim: the wrist-computer screen is not built yet; it closes at once.
int vex_run(int /*page*/) { return 0; }
// interim: the wrist computer keeps nothing in saved games.
int vex_save_load(XFile* /*stream*/) { return 0; }
