#include "screens/vex.h"

// interim: the wrist-computer screen is not built yet (its start-up step does nothing anyway).
int vex_init() { return 0; }
