// The hex and square grids of the map and the view's redraw.
#pragma once

// Stops redrawing the map view.
// interim: there is no map view to redraw until the tile module is built.
void tile_disable_refresh();
