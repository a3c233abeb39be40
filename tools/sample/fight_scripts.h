// The critter scripts of the AI's fighting map ("vlzfight.map"): the field
// bot beside the player joins the party once the map runs, and the group's
// leader picks a fight with the player as soon as it sees the player. Their
// source is assembler text made here.
#pragma once

#include <vector>

#include "tools/sample/yard_scripts.h"

namespace sample {

// The names of the bot's script and the leader's, in scripts.lst order.
constexpr const char* kFightBotScript = "vlfriend";
constexpr const char* kFightLeaderScript = "vlleader";

const std::vector<YardScript>& fight_scripts();

}  // namespace sample
