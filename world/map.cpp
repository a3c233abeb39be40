#include "world/map.h"

// interim: the world model is not built yet; start-up goes on.
int iso_init() { return 0; }

// interim: the world model is not built yet.
void iso_reset() {}

// interim: the world model is not built yet.
void iso_exit() {}

// interim: there is no map view yet.
int map_init() { return 0; }

// interim: there is no map view yet.
void map_exit() {}

// interim: maps are not read yet; the load counts as failed.
int map_load(const char* /*name*/) { return -1; }

// interim: no map jumps can be pending yet.
int map_process_jump() { return 0; }
