#include "world/map.h"

#include "platform/debug.h"
#include "world/art.h"
#include "world/cycle.h"

// interim: of the world model only the art and colour cycling are started; start-up goes on.
int iso_init() {
  if (art_init() != 0) {
    debug_printf("art_init failed in iso_init\n");
    return -1;
  }
  debug_printf(">art_init\t\t");
  cycle_init();
  debug_printf(">cycle_init\t\t");
  return 0;
}

// interim: the world model is not built yet; art survives new games.
void iso_reset() {
  art_reset();
  cycle_reset();
}

// interim: of the world model only the art and colour cycling are stopped.
void iso_exit() {
  cycle_exit();
  art_exit();
}

// interim: there is no map view yet.
int map_init() { return 0; }

// interim: there is no map view yet.
void map_exit() {}

// interim: maps are not read yet; the load counts as failed.
int map_load(const char* /*name*/) { return -1; }

// interim: no map jumps can be pending yet.
int map_process_jump() { return 0; }

int map_elevation = 0;
