// The world map's texts, "game\\worldmap.msg": the name of a place not yet
// known, the empty tank, the town maps' entrance labels (200 + area * 10 +
// entrance) and the encounters' notes (2998, the question's title 2999 and
// one line an entry, 3000 + 50 * table + entry) of the sample's tables.
#include "tools/sample/messages.h"

SAMPLE_WRITER(world_texts, sample::kRankLoose) {
  return sample::write_msg(root, "text\\english\\game\\worldmap.msg",
                           {{1004, "", "Unknown place"},
                            {1502, "", "The car's tank is empty."},
                            {200, "", "Temple"},
                            {201, "", "Gallery"},
                            {202, "", "Tower"},
                            {203, "", "Yard"},
                            {204, "", "Lift, top"},
                            {205, "", "Lift, bottom"},
                            {206, "", "Fight zone"},
                            {207, "", "Fight field"},
                            {210, "", "Market"},
                            {211, "", "Mill"},
                            {220, "", "Gate"},
                            {2998, "", "On the way:"},
                            {2999, "", "Something stirs ahead. Go and look?"},
                            {3000, "", "Rovers lie in wait by the road."},
                            {3001, "", "Drovers quarrel with rovers."},
                            {3002, "", "A hermit sits by a small fire."},
                            {3003, "", "Herders rest with their flock."},
                            {3050, "", "Stalkers follow your tracks."},
                            {3051, "", "Pilgrims walk the ridge path."}});
}
