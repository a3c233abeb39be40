// The world map's state, shared by its modules: the party, travel, the
// rolled encounter and the car.
#pragma once

#include <cstdint>

#include "screens/worldmap/worldmap.h"

constexpr int kWmStartX = 173;
constexpr int kWmStartY = 122;

struct WmState {
  int forced_done = 0;
  int current_area = -1;
  int x = kWmStartX;
  int y = kWmStartY;
  int moving = 0;
  int destination_x = 0;
  int destination_y = 0;
  int steps = 0;
  int line_error = 0;
  int increment_a = 0;
  int increment_b = 0;
  int step_a_x = 0, step_a_y = 0;
  int step_b_x = 0, step_b_y = 0;
  int marker_shown = 0;
  int encounter_map = -1;
  int encounter_table = -1;
  int encounter_entry = -1;
  int blink = 0;  // the encounter marker's look, 0..3
  int last_encounter_x = 0;
  int last_encounter_y = 0;
  int in_car = 0;
  int car_area = -1;
  int fuel = kWorldMapFuelMax;
  int pass_counter = 1;
  int marker_pressed = 0;
  uint32_t last_check = 0;  // wall clock of the last encounter check
};

// The one state record.
WmState& wm_state();
