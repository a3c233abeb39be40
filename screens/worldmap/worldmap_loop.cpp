// The world map's travel loop: the screen's events, the journey a pass at
// a time (time, fuel, healing, fog, encounters) and entering an area.
#include <cstdint>
#include <cstdlib>

#include "game/game_input.h"
#include "game/gametime.h"
#include "game/main.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/mouse.h"
#include "rules/party_member.h"
#include "screens/worldmap/worldmap.h"
#include "screens/worldmap/worldmap_encounter.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "screens/worldmap/worldmap_view.h"
#include "ui/intface.h"
#include "world/map.h"
#include "world/map_file.h"

namespace {

// Game variables that make the car faster.
constexpr int kGlobalCarBoost = 439;
constexpr int kGlobalCarTuned = 455;
constexpr int kGlobalCarSaver = 456;
constexpr int kCarSteps = 3;
constexpr int kCarSaverSteps = 3;
constexpr int kFuelPerPass = 100;
// The area that marks where the car was left.
constexpr int kAreaCar = 21;
constexpr GameTime kTicksPerPass = 18000;  // 30 minutes
constexpr uint32_t kHealMs = 1000;
constexpr int kHealHours = 3;
// Keys.
constexpr int kKeyQuitCtrlQ = 17;
constexpr int kKeyQuitCtrlX = 24;
constexpr int kKeyQuitF10 = 324;
constexpr int kKeyListFirst = 350;
constexpr int kKeyListLast = 356;
constexpr int kKeyUp = 328;
constexpr int kKeyLeft = 331;
constexpr int kKeyRight = 333;
constexpr int kKeyDown = 336;
constexpr int kKeyListUp = 397;
constexpr int kKeyListDown = 401;
constexpr int kKeyHome = 327;
constexpr int kListStep = 27;
constexpr int kScrollStep = 20;
// A press this close to the party (|dx| and |dy| below it) is on its marker.
constexpr int kMarkerReach = 5;

bool in_view_rect(int x, int y) {
  return x >= kWmViewX && y >= kWmViewY && x <= kWmViewX + kWmViewWidth &&
         y <= kWmViewY + kWmViewHeight + 1;
}

void area_from_party() {
  WmState& s = wm_state();
  wmAreaAtPosition(s.x, s.y, &s.current_area);
}

// The party stops where the fuel ran out: in the area there, or beside the
// car's own circle placed at that spot.
void out_of_fuel() {
  WmState& s = wm_state();
  debug_printf("\nRan outta gas!");
  s.moving = 0;
  s.steps = 0;
  s.destination_x = 0;
  s.destination_y = 0;
  s.in_car = 0;
  area_from_party();
  if (s.current_area != -1) {
    s.car_area = s.current_area;
    return;
  }
  s.car_area = kAreaCar;
  s.current_area = kAreaCar;
  auto& areas = wm_tables().areas;
  if (size_t(kAreaCar) >= areas.size()) return;
  int mw = 0, mh = 0, cw = 0, ch = 0;
  wmMarkerSize(&mw, &mh);
  wmAreaCircleSize(kAreaCar, &cw, &ch);
  AreaInfo& car = areas[size_t(kAreaCar)];
  car.x = s.x + mw / 2 + cw / 2;
  car.y = s.y + mh / 2 + ch / 2;
  wmAreaSetVisible(kAreaCar, 1, 1);
  wmAreaSetKnownState(kAreaCar, 1);
}

// Leaves the car on entering a map: it stays in the current area, or the
// area of the map.
void leave_car(int map) {
  WmState& s = wm_state();
  if (s.in_car == 0) return;
  s.in_car = 0;
  if (s.current_area != -1) {
    s.car_area = s.current_area;
  } else {
    wmAreaOfMap(map, &s.car_area);
  }
}

// Loads a map chosen on the world map; a map that does not load leaves the
// party on the world map (false).
bool enter_map(int map) {
  if (map_load_by_index(map) == -1) {
    debug_printf("\nWorldMap Error: Couldn't load map %d!", map);
    return false;
  }
  return true;
}

enum class Pass { kGoOn, kEntered, kFailed, kQuit };

// The party enters where it stands: the town map of a visited area, else
// the area's default entrance; map 0 outside any area.
Pass enter_here(bool town_map_only) {
  WmState& s = wm_state();
  int target = -1;
  const auto& areas = wm_tables().areas;
  const bool has_town_map = s.current_area >= 0 && size_t(s.current_area) < areas.size() &&
                            areas[size_t(s.current_area)].townmap_fid != -1 &&
                            wmAreaKnownState(s.current_area) == 2;
  if (town_map_only) {
    if (s.moving != 0 || !has_town_map) return Pass::kGoOn;
    if (wmTownMapRun(&target) == -1) return Pass::kFailed;
  } else if (s.current_area == -1) {
    target = 0;
  } else if (has_town_map) {
    if (wmTownMapRun(&target) == -1) return Pass::kFailed;
  } else {
    if (wmAreaDefaultEntrance(&target) == -1) return Pass::kFailed;
    wmAreaSetKnownState(s.current_area, 2);
  }
  if (game_quit_state != 0) return Pass::kQuit;
  if (target == -1) return Pass::kGoOn;
  leave_car(target);
  return enter_map(target) ? Pass::kEntered : Pass::kGoOn;
}

}  // namespace

int wmTravelPass(uint32_t* last_heal) {
  WmState& s = wm_state();
  wmTravelStep();
  if (s.in_car != 0) {
    int steps = kCarSteps;
    if (game_get_global_var(kGlobalCarBoost) != 0) ++steps;
    if (game_get_global_var(kGlobalCarTuned) != 0) ++steps;
    if (game_get_global_var(kGlobalCarSaver) != 0) steps += kCarSaverSteps;
    for (int i = 0; i < steps; ++i) wmTravelStep();
    wm_car_frame_advance();
    wmUseFuel(kFuelPerPass);
    if (wmFuelEmpty() != 0) out_of_fuel();
  }
  if (wmRefreshView() == -1) return kWmPassFailed;
  if (elapsed_time(*last_heal) > kHealMs && partyMemberHealAll(kHealHours) != 0) {
    intface_update_hit_points(0);
    *last_heal = get_time();
  }
  wmRevealAroundPosition(s.x, s.y);
  if (s.steps <= 0) {
    s.moving = 0;
    area_from_party();
  }
  if (wmRefreshView() == -1) return kWmPassFailed;
  if (wmPassTime(int(kTicksPerPass)) != 0 && game_quit_state != 0) return kWmPassLeave;
  if (s.moving == 0) return kWmPassGoOn;
  const int found = wmRandomEncounterCheck();
  if (found == -1) return kWmPassFailed;
  if (found == 0) return kWmPassGoOn;
  if (s.encounter_map == -1) return kWmPassLeave;
  if (s.in_car != 0) wmAreaOfMap(s.encounter_map, &s.car_area);
  return enter_map(s.encounter_map) ? kWmPassLeave : kWmPassGoOn;
}

namespace {

// The screen left the map it was opened from; when the world map fails
// without choosing another, the party goes back to that map.
int back_to(int left) {
  if (left >= 0 && map_is_loaded() == 0 && game_quit_state == 0) map_load_by_index(left);
  return -1;
}

int world_map_loop() {
  const int left = map_get_index_number();
  if (wmInterfaceInit() == -1) {
    wmInterfaceExit();
    return back_to(left);
  }
  WmState& s = wm_state();
  area_from_party();
  uint32_t last_heal = get_time();
  int result = 0;
  for (;;) {
    const uint32_t pass = get_time();
    const int key = get_input();
    int mx = 0, my = 0;
    mouse_get_position(&mx, &my);
    int ox = 0, oy = 0;
    wmViewOrigin(&ox, &oy);
    const int world_x = mx + ox - kWmViewX;
    const int world_y = my + oy - kWmViewY;
    if (key == kKeyQuitCtrlQ || key == kKeyQuitCtrlX || key == kKeyQuitF10) {
      game_quit_with_confirm();
    }
    game_time_check_deadline(nullptr, wm_view_window());
    if (game_quit_state != 0) break;
    const int buttons = mouse_get_buttons();
    if (s.moving != 0) {
      const int went = wmTravelPass(&last_heal);
      if (went == kWmPassFailed) {
        result = -1;
        break;
      }
      if (went == kWmPassLeave) break;
    }
    if ((buttons & 0x01) != 0 && (buttons & 0x04) == 0) {
      if (!in_view_rect(mx, my)) {
        input_finish_pass(pass, kInputPassMs);
        continue;
      }
      if (s.moving == 0 && s.marker_pressed == 0 && std::abs(world_x - s.x) < kMarkerReach &&
          std::abs(world_y - s.y) < kMarkerReach) {
        s.marker_pressed = 1;
        wmRefreshView();
      }
    }
    if ((buttons & 0x10) != 0) {
      if (s.marker_pressed != 0) {
        s.marker_pressed = 0;
        wmRefreshView();
        if (std::abs(world_x - s.x) < kMarkerReach && std::abs(world_y - s.y) < kMarkerReach) {
          const Pass went = enter_here(false);
          if (went == Pass::kFailed) {
            result = -1;
            break;
          }
          if (went != Pass::kGoOn) break;
        }
        input_finish_pass(pass, kInputPassMs);
        continue;
      }
      if (in_view_rect(mx, my)) wmSetDestination(world_x, world_y);
      s.marker_pressed = 0;
    }
    wmTownListStep();
    if (key >= kKeyListFirst && key <= kKeyListLast) {
      const int area = wmTownListEntry(key - kKeyListFirst);
      if (area != -1 && wmAreaIsKnown(area) != 0 && area != s.current_area) {
        const AreaInfo& to = wm_tables().areas[size_t(area)];
        wmSetDestination(to.x, to.y);
      }
    } else if (key == kKeyUp) {
      wmScrollView(kScrollStep, kScrollStep, 0, -1, nullptr, 1);
    } else if (key == kKeyLeft) {
      wmScrollView(kScrollStep, kScrollStep, -1, 0, nullptr, 1);
    } else if (key == kKeyRight) {
      wmScrollView(kScrollStep, kScrollStep, 1, 0, nullptr, 1);
    } else if (key == kKeyDown) {
      wmScrollView(kScrollStep, kScrollStep, 0, 1, nullptr, 1);
    } else if (key == kKeyListUp) {
      wmTownListScroll(-kListStep);
    } else if (key == kKeyListDown) {
      wmTownListScroll(kListStep);
    } else if (key == kKeyHome) {
      wmCenterView();
    } else if (key == 't' || key == 'T') {
      const Pass went = enter_here(true);
      if (went == Pass::kFailed) {
        result = -1;
        break;
      }
      if (went != Pass::kGoOn) break;
    }
    input_finish_pass(pass, kInputPassMs);
  }
  wmInterfaceExit();
  return result == -1 ? back_to(left) : result;
}

}  // namespace

int wmWorldMap() { return world_map_loop(); }

int wmWorldMapMode1() { return world_map_loop(); }
