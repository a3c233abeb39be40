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

// The map of the AI's fight ("vlzfight.map", beside the other in the fixtures): the player, the
// field bot beside it (the map script takes it into the party) and a group of three foes of a
// team of their own with their weapons, drugs and darts, and more on the ground. The gunner
// leads: its script attacks the player once it sees the player, and the others join by what
// they see of the fight.
constexpr int32_t kFightBotPid = 0x1000001;
constexpr int kFightGunnerTile = 100 * 200 + 106;
constexpr int kFightBrawlerTile = 103 * 200 + 107;
constexpr int kFightEmptyGunTile = 97 * 200 + 108;
constexpr int kFightDartsTile = 96 * 200 + 105;
constexpr int kFightPoleTile = 101 * 200 + 104;
constexpr int kFightDrugTile = 104 * 200 + 104;
SampleMap sample_fight();

// The records of "combat.msg".
std::vector<MsgRecord> combat_message_records();
SampleMap sample_zone();

}  // namespace sample
