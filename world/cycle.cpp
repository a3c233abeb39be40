#include "world/cycle.h"

#include <cstdint>
#include <initializer_list>

#include "files/config.h"
#include "game/game.h"
#include "platform/color.h"
#include "platform/input.h"
#include "world/palette.h"

namespace {

constexpr const char* kCyclingKey = "color_cycling";
constexpr const char* kSpeedFactorKey = "cycle_speed_factor";

// Timer intervals in milliseconds at speed factor 1.
enum CycleTimer : int { kTimerSlow, kTimerAlarm, kTimerFast, kTimerPulse, kTimerCount };
constexpr int64_t kTimerIntervalMs[kTimerCount] = {200, 142, 100, 33};

// The pulse: entry 254's red level runs 0, 4, ..., 60 and back.
constexpr uint8_t kPulseTop = 60;
constexpr int8_t kPulseFirstStep = -4;

constexpr int kRangeColoursMax = 6;

// One range of cycled entries with its colours (8-bit components as stored).
struct CycleRange {
  int first_entry;
  int count;
  CycleTimer timer;
  uint8_t colours[kRangeColoursMax][3];
};

constexpr CycleRange kRanges[] = {
    // water
    {229, 4, kTimerSlow, {{0, 108, 0}, {11, 115, 7}, {27, 123, 15}, {43, 131, 27}}},
    // shore and sludge
    {248,
     6,
     kTimerSlow,
     {{83, 63, 43}, {75, 59, 43}, {67, 55, 39}, {63, 51, 39}, {55, 47, 35}, {51, 43, 35}}},
    // fire
    {238, 5, kTimerSlow, {{255, 0, 0}, {215, 0, 0}, {147, 43, 11}, {255, 119, 0}, {255, 59, 0}}},
    // slow fire
    {243, 5, kTimerAlarm, {{71, 0, 0}, {123, 0, 0}, {179, 0, 0}, {123, 0, 0}, {71, 0, 0}}},
    // screens and lights
    {233,
     5,
     kTimerFast,
     {{107, 107, 111}, {99, 103, 127}, {87, 107, 143}, {0, 147, 163}, {107, 187, 255}}},
};
constexpr int kRangeCount = sizeof(kRanges) / sizeof(kRanges[0]);

struct CycleState {
  bool initialised = false;
  bool enabled = false;
  int speed_factor = 1;
  uint32_t stamps[kTimerCount] = {};
  // The colours in 6-bit components, and each range's phase: the byte
  // offset of the colour that goes to the range's first entry.
  uint8_t colours[kRangeCount][kRangeColoursMax * 3] = {};
  int phases[kRangeCount] = {};
  uint8_t pulse_level = 0;
  int8_t pulse_step = kPulseFirstStep;
};

CycleState state;

// 1 when the factor's interval of the timer has passed since its last run;
// then the timer's stamp becomes now.
bool timer_due(CycleTimer timer, uint32_t now) {
  const int64_t elapsed = elapsed_between(now, state.stamps[timer]);
  if (elapsed < kTimerIntervalMs[timer] * state.speed_factor) return false;
  state.stamps[timer] = now;
  return true;
}

// Writes the range's colours into the palette from its phase on, wrapping,
// then moves the phase one colour back so that the colours move one entry up.
void rotate(uint8_t* palette, int range) {
  const int bytes = kRanges[range].count * 3;
  uint8_t* out = palette + kRanges[range].first_entry * 3;
  const uint8_t* colours = state.colours[range];
  int from = state.phases[range];
  for (int i = 0; i < bytes; i++) {
    out[i] = colours[from];
    if (++from == bytes) from = 0;
  }
  state.phases[range] -= 3;
  if (state.phases[range] < 0) state.phases[range] = bytes - 3;
}

void pulse(uint8_t* palette) {
  if (state.pulse_level == 0 || state.pulse_level == kPulseTop) {
    state.pulse_step = static_cast<int8_t>(-state.pulse_step);
  }
  state.pulse_level = static_cast<uint8_t>(state.pulse_level + state.pulse_step);
  palette[kCyclePulseEntry * 3] = state.pulse_level;
  palette[kCyclePulseEntry * 3 + 1] = 0;
  palette[kCyclePulseEntry * 3 + 2] = 0;
}

}  // namespace

void cycle_init() {
  if (state.initialised) return;
  int cycling = 1;
  if (config_get_value(&game_config, kGameConfigSystem, kCyclingKey, &cycling) != 1) cycling = 1;
  if (cycling == 0) return;

  state = CycleState();
  for (int r = 0; r < kRangeCount; r++) {
    for (int c = 0; c < kRanges[r].count; c++) {
      for (int k = 0; k < 3; k++) {
        state.colours[r][c * 3 + k] = static_cast<uint8_t>(kRanges[r].colours[c][k] * 64 / 256);
      }
    }
  }

  add_bk_process(cycle_tick);
  state.initialised = true;
  state.enabled = true;

  int factor = 1;
  if (config_get_value(&game_config, kGameConfigSystem, kSpeedFactorKey, &factor) != 1) factor = 1;
  cycle_set_speed_factor(factor);
}

void cycle_reset() {
  if (!state.initialised) return;
  for (uint32_t& stamp : state.stamps) stamp = 0;
  add_bk_process(cycle_tick);
  state.enabled = true;
}

void cycle_exit() {
  if (!state.initialised) return;
  remove_bk_process(cycle_tick);
  state.initialised = false;
  state.enabled = false;
}

void cycle_disable() { state.enabled = false; }

void cycle_enable() { state.enabled = true; }

int cycle_is_enabled() { return state.enabled ? 1 : 0; }

void cycle_set_speed_factor(int factor) {
  state.speed_factor = factor;
  config_set_value(&game_config, kGameConfigSystem, kSpeedFactorKey, factor);
}

int cycle_get_speed_factor() { return state.speed_factor; }

void cycle_tick() {
  if (!state.enabled) return;
  const uint32_t now = get_time();
  uint8_t* palette = color_get_system_palette();
  bool changed = false;

  for (CycleTimer timer : {kTimerSlow, kTimerAlarm, kTimerFast}) {
    if (!timer_due(timer, now)) continue;
    changed = true;
    for (int r = 0; r < kRangeCount; r++) {
      if (kRanges[r].timer == timer) rotate(palette, r);
    }
  }
  if (timer_due(kTimerPulse, now)) {
    changed = true;
    pulse(palette);
  }

  if (changed) {
    palette_set_range(palette + kCycleFirstEntry * 3, kCycleFirstEntry, kCycleLastSent);
  }
}
