#include "tools/sample/hall_map.h"

#include <string_view>

#include "tools/sample/protos.h"

namespace sample {

namespace {

constexpr int kGrass = 2;
constexpr int kStone = 4;
constexpr int kRoofSlate = 6;
constexpr int kEmpty = 1;
constexpr int32_t kWalkerPid = 0x1000003;
constexpr int32_t kCritterFlags = 0x20000000;
constexpr int32_t kNoBlockFlat = 0x10 | 0x08;
constexpr int kWalkerAiPacket = 7;
constexpr int kWalkerHitPoints = 30;
constexpr int kPlayerTeam = 0;
constexpr int kOtherTeam = 2;
// The critter words of a record: damage, manoeuvre, action points, results,
// packet, team, who hit it, hit points, radiation, poison.
constexpr int kResultsWord = 3;
constexpr int kHitPointsWord = 7;
constexpr int32_t kResultDead = 0x80;
constexpr int kAnimLyingOnBack = 48;
constexpr int32_t kStairsArt = (2 << 24) | 1;
// Where the stairs lead: elevation 1 on the same hex of this map.
constexpr int kStairsUp = 1 << 29;

int32_t critter_fid(int anim) { return (1 << 24) | (anim << 16); }

MapObject walker(int tile, int rotation, int team) {
  return MapObject{kWalkerPid,
                   critter_fid(0),
                   tile,
                   0,
                   rotation,
                   kCritterFlags,
                   0,
                   0,
                   {0, 0, 0, 0, kWalkerAiPacket, team, -1, kWalkerHitPoints, 0, 0}};
}

void put_squares(SampleMap& m) {
  m.squares[0].assign(10000, square_word(kEmpty, kEmpty));
  for (int r = 30; r <= 70; ++r) {
    for (int c = 30; c <= 70; ++c) m.squares[0][r * 100 + c] = square_word(kGrass, kEmpty);
  }
  // The hall's floor under its roof: squares 47..52 x 45..50.
  for (int r = 45; r <= 50; ++r) {
    for (int c = 47; c <= 52; ++c) m.squares[0][r * 100 + c] = square_word(kStone, kRoofSlate);
  }
}

}  // namespace

SampleMap sample_hall_map() {
  SampleMap m;
  m.name = kHallMapFile;
  m.entrance_tile = kHallStart;
  m.entrance_elevation = 0;
  m.entrance_rotation = 5;
  m.globals = {0};
  put_squares(m);
  m.flags = 4 | 8;  // no squares on elevations 1 and 2
  auto& o = m.objects;
  map_walls_around(o, 90, 101, 94, 105, 0, {kHallDoorTile - 1, kHallDoorTile});
  o.push_back(map_door(kHallDoorTile, 0));
  for (int tile : {kHallStairsTile, kHallBackStairsTile}) {
    o.push_back(MapObject{
        kSampleStairs, kStairsArt, tile, 0, 0, 0, 0, 0, {kStairsUp | tile, kHallMapIndex}});
  }
  // The dead walker lies flat under a living one.
  MapObject dead = walker(kHallBodiesTile, 2, kOtherTeam);
  dead.fid = critter_fid(kAnimLyingOnBack);
  dead.flags |= kNoBlockFlat;
  dead.data[kResultsWord] = kResultDead;
  dead.data[kHitPointsWord] = 0;
  o.push_back(dead);
  o.push_back(walker(kHallBodiesTile, 1, kOtherTeam));
  o.push_back(walker(kHallFriendTile, 4, kPlayerTeam));
  o.push_back(walker(kHallFoeTile, 3, kOtherTeam));
  return m;
}

}  // namespace sample

SAMPLE_WRITER(hall_map, sample::kRankLoose) {
  using namespace sample;
  const fs::path fixtures = root / "fixtures" / "maps";
  return write_file(fixtures / kHallMapFile, map_file_bytes(sample_hall_map())) &&
         write_file(fixtures / kHallGamFile,
                    std::string_view("// The map's own variables.\nMAP_GLOBAL_VARS:\nseen:=0;\n"));
}
