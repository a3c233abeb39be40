// The sample world-map screen's art (tools/sample/worldmap_art.cpp): the
// sizes tests rely on and the towns that have a label in the town list.
#pragma once

#include <vector>

namespace sample {

// The view's opening in the screen's frame.
constexpr int kViewLeft = 22;
constexpr int kViewTop = 21;
constexpr int kViewRight = 472;
constexpr int kViewBottom = 464;

constexpr int kCircleSmall = 24;
constexpr int kCircleMedium = 40;
constexpr int kCircleLarge = 60;
constexpr int kMarkerSize = 9;
constexpr int kDialFrames = 24;
constexpr int kCarFrames = 4;

// Interface lines of the town maps, the valley's label and the world tiles.
constexpr int kValleyTownMap = 900;
constexpr int kValleyLabel = 901;
constexpr int kFernwickTownMap = 902;
constexpr int kWorldTileFirst = 910;

struct SampleTown {
  int area;
  const char* name;  // as map.msg names it (1500 + area)
  int label;         // its label's interface line
};

// The areas with a label in the town list, the valley first.
const std::vector<SampleTown>& sample_towns();

}  // namespace sample
