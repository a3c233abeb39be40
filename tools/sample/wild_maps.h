// The sample's random-encounter maps: two open fields ("maps\\xwild1.map",
// "maps\\xwild2.map") and the small glade of the one-time encounter
// ("maps\\xglade.map"), each an empty stretch of grass with a few trees and
// a map script of their own, and the critter script some encounter groups
// carry. Their names sort after the other sample maps, whose places in the
// sorted list the demo tests choose by.
#pragma once

#include <vector>

#include "tools/sample/maps.h"
#include "tools/sample/yard_scripts.h"

namespace sample {

// Where the player comes onto every encounter map (elevation 0): a few rows
// south of the maps' random start points (maps.txt).
constexpr int kWildEntrance = 105 * 200 + 100;
constexpr const char* kWildOneMap = "xwild1.map";
constexpr const char* kWildTwoMap = "xwild2.map";
constexpr const char* kGladeMap = "xglade.map";
constexpr const char* kWildMapScript = "vlwild";
constexpr const char* kRoverScript = "vlrover";

SampleMap sample_wild(const char* name);
const std::vector<YardScript>& wild_scripts();

}  // namespace sample
