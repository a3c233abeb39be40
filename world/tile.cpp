#include "world/tile.h"

// interim: there is no map view to redraw until the tile module is built.
void tile_disable_refresh() {}
