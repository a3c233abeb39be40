// The sample's combat data: "combat.msg" and the map to fight on.
#pragma once

#include <vector>

#include "tools/sample/maps.h"
#include "tools/sample/messages.h"

namespace sample {

// Places of the fighting map: the player's start, a friend beside it and an
// engaged foe 45 hexes to the east, beyond the 30 hexes it sees.
constexpr int kZoneStart = 100 * 200 + 100;
constexpr int kZoneFriendTile = 98 * 200 + 102;
constexpr int kZoneFoeTile = 100 * 200 + 145;

// The records of "combat.msg".
std::vector<MsgRecord> combat_message_records();
SampleMap sample_zone();

}  // namespace sample
