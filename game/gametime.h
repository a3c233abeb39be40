// Game time: the game's own clock in tenths of a second (600 a minute,
// 864000 a day). A new game starts at 302400 (08:24 on day 0).
#pragma once

#include <cstdint>

using GameTime = uint32_t;

constexpr GameTime kGameTimeStart = 302400;
constexpr GameTime kGameTimeTicksPerDay = 864000;

// The current game time.
// interim: the clock only holds its value until the game-time module lands.
GameTime game_time_ticks();
// Sets the time; 0 becomes 1.
// interim: the clock only holds its value until the game-time module lands.
void game_time_set(GameTime ticks);
