// Reviewed screens kept in tests/e2e/golden/: a whole screen dump compared
// exactly with its picture (see support/screen.h, also for accepting a
// changed one), and new games run on timed steps.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace testsupport {
class GameRun;
}

namespace e2e {

// Expects `dump` to be the reviewed picture `name` (or writes it anew).
void expect_screen(const char* name, const std::string& dump);
// Expects the pixels of `dump` to be those of the reviewed picture `name`,
// whatever its palette (the colour cycling goes on with the clock).
void expect_pixels(const char* name, const std::string& dump);

// A new game ('N' on the menu), whose fades end before 8500 ms, driven by
// timed steps: "dump" dumps the screen, a step with a space in it is an event
// line as it stands ("move 420 300", "button 1 down"), any other is a key
// pressed. Then F10 and Return leave the game and 'E' the menu. Returns the
// dumps made, in order. `env` as for GameRun::run; what the run printed is
// game.output() after.
std::vector<std::string> new_game_screens(const testsupport::GameRun& game,
                                          const std::vector<std::pair<int, std::string>>& steps,
                                          const std::string& env = "");

}  // namespace e2e
