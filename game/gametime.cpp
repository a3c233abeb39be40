#include "game/gametime.h"

namespace {
GameTime game_time = kGameTimeStart;
}

// interim: the clock only holds its value until the game-time module lands.
GameTime game_time_ticks() { return game_time; }

// interim: the clock only holds its value until the game-time module lands.
void game_time_set(GameTime ticks) { game_time = ticks == 0 ? 1 : ticks; }
