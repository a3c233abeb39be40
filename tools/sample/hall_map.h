// The hall map among the fixtures ("fixtures\\maps\\vlzhall.map" and its
// ".gam"): a roofed hall of stone with a door in its south wall and two
// stone stairs inside, and on the grass before it a walker standing over a
// dead one, a walker of the player's team and one of another team. Tests
// copy it into a game's maps and send the player there from the temple.
#pragma once

#include "tools/sample/maps.h"

namespace sample {

constexpr const char* kHallMapFile = "vlzhall.map";
constexpr const char* kHallGamFile = "vlzhall.gam";
constexpr int kHallMapIndex = 37;  // its section of "data\\maps.txt"
// Places, all on elevation 0; the hall's walls run round hex rows 90..101
// and columns 94..105.
constexpr int kHallStart = 104 * 200 + 100;
constexpr int kHallDoorTile = 101 * 200 + 100;
constexpr int kHallStairsTile = 95 * 200 + 98;
constexpr int kHallBackStairsTile = 92 * 200 + 96;
constexpr int kHallBodiesTile = 105 * 200 + 95;  // the dead walker under a living one
constexpr int kHallFriendTile = 108 * 200 + 104;
constexpr int kHallFoeTile = 103 * 200 + 109;

SampleMap sample_hall_map();

}  // namespace sample
