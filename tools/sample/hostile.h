// Damaged and hostile variants of the sample data, for tests of how the
// game stands up to them. Each writer puts its file into the patch folder
// of a game folder (<game>/data), whose files the game takes before those
// of its archives, so that it replaces the sample's own.
#pragma once

#include <cstdint>

#include "tools/sample/sample.h"

namespace sample {

// The line the hostile map scripts print (with the game's
// debug.show_script_messages on) as their enter procedure begins.
constexpr const char* kHostileEnterLine = "vlmap: hostile map_enter_p_proc";

// The temple's map script with an enter procedure that loops on a jump for
// good.
bool write_looping_map_script(const fs::path& game);
// The temple guard's script with a per-frame procedure that loops on a jump
// for good (and no other procedures).
bool write_looping_critter_script(const fs::path& game);
// The temple's map script with an enter procedure that fades the screen
// out over 2,000,000,000 ms.
bool write_huge_fade_map_script(const fs::path& game);

// The sample demo's recording with one byte changed: byte 29, in the time
// of its second event, set to 0x7f, so that the event comes 8,323,472 ms
// after the start.
bool write_damaged_demo(const fs::path& game);
// A recording for the sample demo that puts the cursor down and has its one
// other event, a small motion, `gap_ms` later but only two input steps on:
// playback waits half the gap at the first step.
bool write_late_demo(const fs::path& game, uint32_t gap_ms);

}  // namespace sample
