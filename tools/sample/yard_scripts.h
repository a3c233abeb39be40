// The yard's scripts: the map script, which tries the critter, party and
// inventory built-ins on the yard's objects as the player arrives and
// prints what each gave, and the stage post's script, whose timers then
// open the gate, kill a walker and spill its pack, grant a perk, give the
// player a level, take the hired hand into the party and lead the party to
// the tower. Their source is assembler text made here.
#pragma once

#include <string>
#include <vector>

namespace sample {

struct YardScript {
  const char* name;
  int local_vars;
  std::string source;
};

const std::vector<YardScript>& yard_scripts();

// The stage post's timers: game ticks after the player's arrival.
constexpr int kYardStageGate = 40;
constexpr int kYardStageKill = 70;
constexpr int kYardStagePerk = 100;
constexpr int kYardStageLevel = 130;
constexpr int kYardStageJoin = 160;
constexpr int kYardStageLeave = 200;

}  // namespace sample
