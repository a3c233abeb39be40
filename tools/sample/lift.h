// The sample lift: a shaft between two small maps, each with a floor and a
// gallery, at the map indexes elevator kind 0 rides to (14 and 15 while the
// maps are the sorted map files, the maps between them filled with empty
// placeholder maps). On each of its four stops a call post with the lift's
// script stands beside the hidden lift stub that names the kind and the
// stop's level. Using a post asks for the elevator panel.
#pragma once

#include <string>
#include <vector>

#include "tools/sample/maps.h"
#include "tools/sample/yard_scripts.h"

namespace sample {

constexpr int kLiftTopMapIndex = 14;
constexpr int kLiftBottomMapIndex = 15;
constexpr const char* kLiftTopMap = "xlift1.map";
constexpr const char* kLiftBottomMap = "xlift2.map";
// Where kind 0 sets the player down: the top map's floor and gallery, the
// bottom map's floor and gallery.
constexpr int kLiftTopFloorTile = 18940;
constexpr int kLiftTopGalleryTile = 18936;
constexpr int kLiftBottomTile = 21340;
// The call posts, two hexes east of the stops, and the stubs beside them.
constexpr int kLiftPostOffset = 2;
constexpr int kLiftStubOffset = 3;
constexpr int kLiftKind = 0;
// The lift's script (scripts.lst) and what its use procedure calls.
constexpr const char* kLiftScript = "vllift";

SampleMap sample_lift_top();
SampleMap sample_lift_bottom();
// The empty maps that fill the list between the sample maps and the lift's.
std::vector<SampleMap> sample_lift_fillers();
const std::vector<YardScript>& lift_scripts();

}  // namespace sample
