// Colour cycling: water, fire, lights and alarms move by rotating a few fixed
// colours through palette entries 229 to 254 on timers. It runs as a
// background process of the input pump.
#pragma once

#include <cstdint>

// The cycled entries, and the last entry sent to the display with them.
constexpr int kCycleFirstEntry = 229;
constexpr int kCyclePulseEntry = 254;
constexpr int kCycleLastSent = 255;

// Start-up: with "color_cycling" of section "system" not 0 (a missing key
// counts as 1), adds the background process and enables cycling, then takes
// "cycle_speed_factor" (1 when missing).
void cycle_init();
// New game: every timer runs again at the next tick; cycling enabled.
void cycle_reset();
// Shutdown: the background process goes.
void cycle_exit();

// Pause and resume. Callers that nest save cycle_is_enabled first.
void cycle_disable();
void cycle_enable();
int cycle_is_enabled();

// Every interval is multiplied by the factor; it is also written to the
// configuration as "cycle_speed_factor" of section "system".
void cycle_set_speed_factor(int factor);
int cycle_get_speed_factor();

// The background process: runs the timers that are due and shows the
// entries they changed.
void cycle_tick();
