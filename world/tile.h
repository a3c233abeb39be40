// The hex and square grids of the map and the view's redraw.
#pragma once

// Stops redrawing the map view.
void tile_disable_refresh();
