#include "screens/worldmap/worldmap.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/anim_path.h"
#include "game/gametime.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "screens/worldmap/worldmap_tables.h"
#include "sound/gsound.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"

namespace {

// The party's place and the area it stands in.
struct WmState {
  int current_area = -1;
  int x = 173;
  int y = 122;
  int moving = 0;
  int destination_x = 0;
  int destination_y = 0;
  int steps = 0;
};

WmState state;

// The areas and encounter counters as start-up read them, for a new game.
std::vector<AreaInfo> start_areas;
std::vector<std::vector<int>> start_counters;

constexpr int kNightStart = 1800;
constexpr int kNightEnd = 600;
constexpr int kMusicLoadMode = 12;

const MapInfo* map_at(int map) {
  const auto& maps = wm_tables().maps;
  return map >= 0 && size_t(map) < maps.size() ? &maps[size_t(map)] : nullptr;
}

AreaInfo* area_at(int area) {
  auto& areas = wm_tables().areas;
  return area >= 0 && size_t(area) < areas.size() ? &areas[size_t(area)] : nullptr;
}

// A map the table does not list (one an editor or a test loaded by name)
// has the flags a section without flag keys gets.
int current_map_flag(int mask) {
  const MapInfo* map = map_at(map_get_index());
  const int flags = map != nullptr ? map->flags : kWmMapFlagsDefault;
  return (flags & mask) != 0 ? 1 : 0;
}

// The sub-tile under a world position, null outside the world.
SubTile* subtile_at(int x, int y) {
  WmTables& t = wm_tables();
  if (x < 0 || y < 0 || x >= wm_world_width() || y >= wm_world_height()) return nullptr;
  const int n = t.num_horizontal_tiles;
  WorldTile& tile = t.tiles[size_t(y / kWmTileHeight * n + x / kWmTileWidth % n)];
  return &tile.subtiles[y % kWmTileHeight / kWmSubTileSize][x % kWmTileWidth / kWmSubTileSize];
}

bool plain_music(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isalnum(c) == 0 && c != '_' && c != '-') return false;
  }
  return true;
}

// interim: the fog around a world position lifts with the world-map view.
void reveal_around(int /*x*/, int /*y*/) {}

void keep_start_state() {
  start_areas = wm_tables().areas;
  start_counters.clear();
  for (const EncounterTable& table : wm_tables().tables) {
    std::vector<int> counters;
    for (int e = 0; e < table.entry_count; ++e) counters.push_back(table.entries[e].counter);
    start_counters.push_back(counters);
  }
}

}  // namespace

int wmWorldMap_init() {
  state = WmState{};
  if (wmConfigInit() == -1) return -1;
  keep_start_state();
  return 0;
}

// interim: restored from a copy kept in memory; the rest of the state is not kept yet.
void wmWorldMap_reset() {
  state = WmState{};
  WmTables& t = wm_tables();
  if (start_areas.size() == t.areas.size()) t.areas = start_areas;
  for (size_t i = 0; i < t.tables.size() && i < start_counters.size(); ++i) {
    for (size_t e = 0; e < start_counters[i].size() && e < size_t(kWmEntryMax); ++e) {
      t.tables[i].entries[e].counter = start_counters[i][e];
    }
  }
}

void wmWorldMap_exit() {
  wm_tables_free();
  start_areas.clear();
  start_counters.clear();
}

int wmAmbientSfxCount() {
  const MapInfo* map = map_at(map_get_index());
  return map != nullptr ? map->ambient_count : 0;
}

int wmPickAmbientSfx() {
  const MapInfo* map = map_at(map_get_index());
  if (map == nullptr) return -1;
  int total = 0;
  for (int i = 0; i < map->ambient_count; ++i) total += map->ambient[i].chance;
  int roll = random_between(0, total);
  for (int i = 0; i < map->ambient_count; ++i) {
    if (roll < map->ambient[i].chance) return i;
    roll -= map->ambient[i].chance;
  }
  return -1;
}

int wmAmbientSfxName(int index, char** name) {
  const MapInfo* map = map_at(map_get_index());
  if (name == nullptr || map == nullptr || index < 0 || index >= map->ambient_count) return -1;
  static char chosen[kWmNameSize];
  snprintf(chosen, sizeof(chosen), "%s", map->ambient[index].name);
  const int now = game_time_hhmm();
  if (now >= kNightStart || now <= kNightEnd) {
    if (strcmp(chosen, "brdchir1") == 0) {
      snprintf(chosen, sizeof(chosen), "cricket");
    } else if (strcmp(chosen, "brdchirp") == 0) {
      snprintf(chosen, sizeof(chosen), "cricket1");
    }
  }
  *name = chosen;
  return 0;
}

int wmMapMusicStart() {
  const MapInfo* map = map_at(map_get_index());
  if (map == nullptr || map->music[0] == '\0' ||
      gsound_background_play_music(map->music, kMusicLoadMode) == -1) {
    debug_printf("\nWorldMap Error: Couldn't start map Music!");
    return -1;
  }
  return 0;
}

int wmSetMapMusic(int map, const char* name) {
  if (map_at(map) == nullptr || name == nullptr) return -1;
  debug_printf("\nwmSetMapMusic: %d, %s", map, name);
  if (*name != '\0' && !plain_music(name)) return -1;
  snprintf(wm_tables().maps[size_t(map)].music, kWmNameSize, "%s", name);
  if (map == map_get_index()) {
    gsound_background_stop();
    wmMapMusicStart();
  }
  return 0;
}

int wmMapSetEntranceState(int map, int elevation, int state_value) {
  const MapInfo* info = map_at(map);
  if (info == nullptr) return -1;
  if ((info->flags & kWmMapSaved) == 0) return 0;
  int area = -1;
  if (wmFindAreaOfMap(map, &area) == -1) return -1;
  int entrance = -1;
  if (wmAreaFindEntrance(area, map, elevation, &entrance) == -1) return -1;
  area_at(area)->entrances[entrance].state = state_value;
  return 0;
}

int wmAreaSetVisible(int area, int visible, int force) {
  AreaInfo* info = area_at(area);
  if (info == nullptr) return 0;
  if (info->lock_state == 1 && force == 0) return 0;
  info->state = visible != 0 ? 1 : 0;
  return 1;
}

int wmAreaSetKnownState(int area, int known) {
  AreaInfo* info = area_at(area);
  if (info == nullptr) return 0;
  if (info->state == 1 && known != 0) reveal_around(info->x, info->y);
  const int previous = info->known_state;
  info->known_state = known;
  if (known == 1) {
    if (SubTile* sub = subtile_at(info->x, info->y); sub != nullptr) sub->fog = 1;
  } else if (known == 2 && previous == 0) {
    info->known_state = 1;
  }
  return 1;
}

int wmAreaIsKnown(int area) {
  const AreaInfo* info = area_at(area);
  return info != nullptr && info->state == 1 && (info->known_state == 1 || info->known_state == 2)
             ? 1
             : 0;
}

int wmAreaKnownState(int area) {
  const AreaInfo* info = area_at(area);
  return info != nullptr && info->state == 1 ? info->known_state : 0;
}

// interim: the world map is not built yet; it closes at once.
int wmWorldMap() { return 0; }
// interim: the world map is not built yet; it closes at once.
int wmWorldMapMode1() { return 0; }

// interim: the world map's state; nothing is written until the module is built.
int wmWorldMap_save(XFile* /*stream*/) { return 0; }

// interim: the world map's state; nothing is read until the module is built.
int wmWorldMap_load(XFile* /*stream*/) { return 0; }

int wmCurrentMapCanRest(int elevation) {
  if (elevation < 0 || elevation > 2) return 0;
  return current_map_flag(kWmMapCanRest0 << elevation);
}

int wmMapIndexByFileName(const char* name) {
  if (name == nullptr) return -1;
  char base[256];
  snprintf(base, sizeof(base), "%s", name);
  if (char* dot = strchr(base, '.'); dot != nullptr) *dot = '\0';
  const auto& maps = wm_tables().maps;
  for (size_t i = 0; i < maps.size(); ++i) {
    if (strcasecmp(maps[i].map_name, base) == 0) return static_cast<int>(i);
  }
  return -1;
}

int wmAreaSetPosition(int area, int x, int y) {
  if (area == 0) return 0;
  AreaInfo* info = area_at(area);
  if (info == nullptr || x < 0 || x >= wm_world_width() || y < 0 || y >= wm_world_height()) {
    return -1;
  }
  info->x = x;
  info->y = y;
  return 0;
}

int wmMapMarkVisited(int map) {
  const MapInfo* info = map_at(map);
  if (info == nullptr) return -1;
  if ((info->flags & kWmMapSaved) == 0) return 0;
  int area = 0;
  wmAreaOfMap(map, &area);
  wmAreaSetKnownState(area, 2);
  return 0;
}

int wmMapEntranceKnown(int map) {
  int area = -1;
  int entrance = -1;
  if (wmFindAreaOfMap(map, &area) == -1 || wmAreaFindEntranceOfMap(area, map, &entrance) == -1) {
    return 0;
  }
  return area_at(area)->entrances[entrance].state == 1 ? 1 : 0;
}

int wmMapCount() { return static_cast<int>(wm_tables().maps.size()); }

int wmMapFileName(int map, char* name, int size) {
  if (name == nullptr || size <= 0) return -1;
  const MapInfo* info = map_at(map);
  if (info == nullptr) {
    name[0] = '\0';
    return -1;
  }
  snprintf(name, static_cast<size_t>(size), "%s.MAP", info->map_name);
  return 0;
}

int wmMapIsSaved(int map) {
  const MapInfo* info = map_at(map);
  return info != nullptr && (info->flags & kWmMapSaved) != 0 ? 1 : 0;
}

int wmCurrentMapIsSaved() { return current_map_flag(kWmMapSaved); }

int wmCurrentMapDeadBodiesAge() { return current_map_flag(kWmMapDeadBodiesAge); }

int wmAreaOfMap(int map, int* area) {
  if (wmFindAreaOfMap(map, area) == -1) *area = 0;
  return 0;
}

int wmFindAreaOfMap(int map, int* area) {
  const auto& areas = wm_tables().areas;
  for (size_t a = 0; a < areas.size(); ++a) {
    int entrance = -1;
    if (wmAreaFindEntranceOfMap(static_cast<int>(a), map, &entrance) == 0) {
      *area = static_cast<int>(a);
      return 0;
    }
  }
  *area = -1;
  return -1;
}

int wmAreaFindEntranceOfMap(int area, int map, int* entrance) {
  *entrance = -1;
  const AreaInfo* info = area_at(area);
  if (info == nullptr) return -1;
  for (int e = 0; e < info->entrance_count; ++e) {
    if (info->entrances[e].map == map) {
      *entrance = e;
      return 0;
    }
  }
  return -1;
}

int wmAreaFindEntrance(int area, int map, int elevation, int* entrance) {
  *entrance = -1;
  const AreaInfo* info = area_at(area);
  if (info == nullptr) return -1;
  for (int e = 0; e < info->entrance_count; ++e) {
    const AreaEntrance& in = info->entrances[e];
    if (in.map == map && (elevation == -1 || in.elevation == -1 || in.elevation == elevation)) {
      *entrance = e;
      return 0;
    }
  }
  return -1;
}

int wmAreaName(int area, char* name) {
  name[0] = '\0';
  if (area_at(area) == nullptr) return -1;
  const char* text = map_get_area_text(area);
  if (text == nullptr) return -1;
  snprintf(name, kWmNameSize, "%s", text);
  return 0;
}

int wmSetCurrentArea(int area) {
  const AreaInfo* info = area_at(area);
  if (info == nullptr) return -1;
  state.current_area = area;
  state.moving = 0;
  state.steps = 0;
  state.destination_x = 0;
  state.destination_y = 0;
  state.x = info->x;
  state.y = info->y;
  return 0;
}

int wmGetCurrentArea(int* area) {
  *area = state.current_area;
  return 0;
}

int wmGetPosition(int* x, int* y) {
  *x = state.x;
  *y = state.y;
  return 0;
}

// interim: the player's path to the tile, as the placing and the encounters ask it.
int wmTileReachable(int tile) {
  if (obj_dude == nullptr || tile < 0) return 0;
  if (obj_blocking_at(obj_dude, tile, map_elevation) != nullptr) return 0;
  return anim_make_path_ex(obj_dude, obj_dude->tile, tile, nullptr, 0, obj_blocking_at) > 0 ? 1 : 0;
}

namespace {
// interim: the car's fuel until the travel state is built.
int fuel_level = 0;
}  // namespace

// interim: the car's fuel alone, without the car.
int wmFuelLevel() { return fuel_level; }

// interim: the car's fuel alone, without the car.
int wmRefuel(int amount) {
  if (amount <= 0) return 0;
  const int room = kWorldMapFuelMax - fuel_level;
  const int taken = amount < room ? amount : room;
  fuel_level += taken;
  return amount - taken;
}

// interim: the whole amount, without the global variables that lower it.
void wmUseFuel(int amount) {
  if (amount <= 0) return;
  fuel_level = amount >= fuel_level ? 0 : fuel_level - amount;
}
