// The hex and square grids of the map and the view's redraw.
#pragma once

// Stops and resumes redrawing the map view.
void tile_disable_refresh();
void tile_enable_refresh();
