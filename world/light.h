// Light: the ambient level, the light grid of every hex of the three
// elevations, and the casting of objects' lights over it.
//
// A hex's light starts at kLightBase and lights add to it; readers cap the
// sum at kLightMax. The ambient level stays within kLightAmbientMin..kLightMax.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct Object;

constexpr int kLightBase = 655;
constexpr int kLightMax = 0x10000;
constexpr int kLightAmbientMin = 0x4000;
constexpr int kLightRadiusMax = 8;
// The ambient bonus of each rank of the night-vision perk.
constexpr int kLightPerkBonus = 13107;
constexpr int kLightPerkNightVision = 9;
// Wedge positions of each of the six directions (rings 1 to 8).
constexpr int kLightWedgePositions = 36;

int light_get_ambient();
void light_set_ambient(int level, int refresh);
void light_increase_ambient(int delta, int refresh);
void light_decrease_ambient(int delta, int refresh);

// Start-up: the grid at its base. 0.
int light_init();
void light_reset_tiles();
int light_get_tile(int elevation, int tile);
// The light grid of an elevation (kHexGridSize values, not capped), or null
// for no elevation; for drawing, which reads many hexes a frame.
const int* light_grid(int elevation);
// Counts the writes to the grid: unchanged, no hex's light has changed.
uint32_t light_grid_version();
int light_get_tile_true(int elevation, int tile);
void light_set_tile(int elevation, int tile, int value);
void light_add_to_tile(int elevation, int tile, int amount);
void light_subtract_from_tile(int elevation, int tile, int amount);

// Builds the wedge offsets from a reference hex and the hex after it (one of
// each column parity); the object module calls it at start-up with the
// view's centre.
void light_build_offsets(int reference);
// The offset of wedge position k in direction d from a hex of the parity.
int light_offset(int parity, int direction, int position);
// The ring (1..8) of a wedge position.
int light_ring(int position);

// Adds (remove 0) or removes the object's light over the grid; the area to
// redraw goes to rect when it is not null. 0, or -1 when nothing was done.
int obj_adjust_light(Object* object, int remove, Rect* rect);
