#include "screens/worldmap/automap.h"

// interim: no automap database is made yet.
int automap_init() { return 0; }

// interim: no automap database is kept yet.
void automap_reset() {}

// interim: no automap database is kept yet.
void automap_exit() {}

// interim: the automap window is not built yet; it closes at once.
void automap_run(int /*in_game*/, int /*scanner*/) {}

// interim: no automap database is kept yet.
int automap_vex_save() { return 0; }
