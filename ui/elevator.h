// The elevator panel: the small modal window, centred over the map area,
// through which the player rides one of the built-in elevators. It shows a
// button per level of the kind and a level indicator, waits for a level (a
// button or its key), slides the indicator there while the ride sounds, and
// hands back that level's destination from the kind's table.
//
// Its art is interface art 141 and 142 (a level button down and up), 149
// (the indicator strip of 13 images stacked top to bottom) and each kind's
// background and panel art.
#pragma once

constexpr int kElevatorKinds = 24;
constexpr int kElevatorLevelsMax = 4;
// The indicator strip's images: 0 (the top level) .. 12 (the bottom one).
constexpr int kElevatorImages = 13;

struct ElevatorDestination {
  int map;
  int elevation;
  int tile;  // -1: an empty slot
};

struct ElevatorKindInfo {
  int background;  // interface art
  int panel;       // interface art drawn over the background's bottom-left corner, -1 none
  int levels;
  char keys[kElevatorLevelsMax + 1];  // the key of each level, in level order
  ElevatorDestination destinations[kElevatorLevelsMax];
};

// The table row of a kind 0..23, null for any other.
const ElevatorKindInfo* elevator_kind_info(int kind);

// The level the panel of a kind starts at for a caller standing on `map` at
// `elevation` (which may also be a level number the caller takes from the
// elevator), kept within the kind's levels; -1 for a kind outside 0..23.
int elevator_start_level(int kind, int map, int elevation);
// The indicator image of a level (0..12) and the ride sound for a number of
// levels travelled (the nearest listed distance), for a kind's level count.
int elevator_indicator_image(int levels, int level);
const char* elevator_ride_sound(int levels, int distance);
// The ride from one level to another: the frames it takes and the delay of
// each in ms (0 frames when the levels are the same).
int elevator_ride_frames(int levels, int from, int to);
int elevator_frame_ms(int levels);

// Shows the panel of a kind starting at the caller's map and elevation and
// waits for a level: 0 with map, elevation and tile set to its destination;
// -1 (outputs unchanged) when the kind lies outside 0..23, the panel cannot
// be opened or the game's quit state closes it. Esc does not close it.
int elevator_choose_level(int kind, int* map, int* elevation, int* tile);
// Opens the panel and stops the world's background work, colour cycling and
// scripts: 0, or -1 with everything it took released and the world restored.
int elevator_open(int kind);
// Removes the panel and restores the world; the kind is not used.
void elevator_close(int kind);
// The 1-based level whose key matches an event code (letters in either
// case), or 0.
int elevator_level_for_key(int kind, int code);
