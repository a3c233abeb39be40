// The fighting map's scripts: a show a test turns on with a game global
// before the player arrives. The map script calls two walkers down from
// the map's upper level to the player's row and blows them up, the friend
// beside the player ducks, and a brawler called down beside the player picks
// a fight with it a moment later through a script of its own. Their source
// is assembler text made here.
#pragma once

#include <vector>

#include "tools/sample/yard_scripts.h"

namespace sample {

// The names of the map's script and the brawler's, in scripts.lst order.
constexpr const char* kZoneMapScript = "vlzone";
constexpr const char* kZoneBrawlScript = "vlbrawl";

const std::vector<YardScript>& zone_scripts();

// The show runs when this game global holds 1 as the map is entered.
constexpr int kZoneShowGlobal = 40;
// Where the show's walkers wait before it, on the same hexes they are
// called down to.
constexpr int kZoneWaitingElevation = 1;
// The explosion's hex, with a walker on it and another beside it (within
// the blast, which reaches 3 hexes), 7 hexes along the row from the
// player's start.
constexpr int kZoneBlastTile = 100 * 200 + 107;
constexpr int kZoneBystanderTile = 100 * 200 + 108;
constexpr int kZoneBlastDamage = 100;
// The brawler's hex beside the player, and its delay in game ticks.
constexpr int kZoneBrawlerTile = 101 * 200 + 100;
constexpr int kZoneBrawlDelay = 30;

}  // namespace sample
