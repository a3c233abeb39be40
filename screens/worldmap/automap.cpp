#include "screens/worldmap/automap.h"

// interim: no automap database is made yet.
int automap_init() { return 0; }

// interim: no automap database is kept yet.
void automap_reset() {}

// interim: no automap database is kept yet.
void automap_exit() {}
