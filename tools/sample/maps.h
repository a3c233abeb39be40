// The sample maps "maps\\vltemple.map" (a small temple of two rooms on
// elevation 0 with a gallery on elevation 1, an exit grid to the tower) and
// "maps\\vltower.map" (a tower whose start places the player inside its
// roofed hall on elevation 1) and "maps\\vlyard.map" (a walled yard at dusk
// with a locked gate, a crate, two walkers, a hired hand and exits to the
// other two), with their ".GAM" files and "map.msg". The
// map writer here is the generator's own; tests build damaged maps from its
// public pieces.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/game_scripts.h"
#include "tools/sample/sample.h"

namespace sample {

// One object of a sample map.
struct MapObject {
  int32_t pid;
  int32_t fid;
  int tile;
  int elevation;
  int rotation = 0;
  int32_t flags = 0;
  int light_radius = 0;
  int light_intensity = 0;
  std::vector<int32_t> data;  // the per-type words
  int32_t sid = -1;           // its script's record in the map's script section
  int32_t id = 0;             // its object id; 0: the next of the writer's count
  // What it carries: quantity and item, in file order.
  std::vector<std::pair<int, MapObject>> inventory = {};
};

struct SampleMap {
  std::string name;  // file name, "vltemple.map"
  int entrance_tile;
  int entrance_elevation;
  int entrance_rotation;
  int32_t flags;  // elevation bits (2, 4, 8) of elevations without squares
  std::vector<int32_t> globals;
  std::vector<int32_t> locals;
  std::vector<int32_t> squares[3];  // 10000 words, or empty
  std::vector<MapObject> objects;
  uint32_t last_visit_time = 0;
  int32_t script_index = 0;             // 1 + the scripts.lst index of the map script
  std::vector<ScriptEntry> scripts[5];  // the script section, by type
};

// Places of the temple that tests look at.
constexpr int kTempleStart = 19700;
constexpr int kTempleExitGrid = 20708;  // the first of the exit grid's hexes
constexpr int kTempleLampTile = 18498;
constexpr int kTempleGuardTile = 94 * 200 + 97;  // the guard of the temple's script
// The trigger area on the grass left of the temple's door, off the sand path.
constexpr int kTempleTriggerTile = 100 * 200 + 106;
constexpr int kTowerStart = 20100;
constexpr int kTowerElevation = 1;
// Places of the yard, all on elevation 0: the walls run round hex rows and
// columns 92..107, the gate stands in the south wall.
constexpr int kYardStart = 100 * 200 + 100;
constexpr int kYardStartRotation = 2;
constexpr int kYardGateTile = 107 * 200 + 100;
constexpr int kYardVictimTile = 97 * 200 + 103;  // a walker with a full pack
constexpr int kYardWalkerTile = 103 * 200 + 96;  // a second walker
constexpr int kYardHandTile = 96 * 200 + 97;     // the hired hand
constexpr int kYardCrateTile = 95 * 200 + 104;
constexpr int kYardTonicTile = 99 * 200 + 105;
constexpr int kYardDartsTile = 98 * 200 + 104;
constexpr int kYardPostTile = 93 * 200 + 93;     // the hidden stage post
constexpr int kYardTreeTile = 100 * 200 + 112;   // outside the west wall
constexpr int kYardTempleExit = 110 * 200 + 98;  // the first of four hexes
constexpr int kYardTowerExit = 89 * 200 + 98;    // the first of four hexes
// What the yard's objects carry: the walker coins, a tonic and a satchel of
// darts, the hand a spanner with a script of its own.
constexpr int kYardVictimCoins = 25;
constexpr int kYardVictimDarts = 12;
// Map indexes: the sections of "data\\maps.txt".
constexpr int kTempleMapIndex = 0;
constexpr int kTowerMapIndex = 1;
constexpr int kYardMapIndex = 2;

SampleMap sample_temple();
SampleMap sample_tower();
SampleMap sample_yard();
// The file bytes of a map.
std::vector<uint8_t> map_file_bytes(const SampleMap& map);
// The header alone (236 bytes).
std::vector<uint8_t> map_header_bytes(const SampleMap& map);
// Pieces for the maps of other files: the walls round hex rows r0..r1 and
// columns c0..c1 but for the gap hexes, and a closed wooden door.
void map_walls_around(std::vector<MapObject>& out, int r0, int r1, int c0, int c1, int elevation,
                      const std::vector<int>& gaps);
MapObject map_door(int tile, int elevation);
// A square word: floor and roof art indexes.
constexpr int32_t square_word(int floor, int roof) { return (roof << 16) | floor; }

}  // namespace sample
