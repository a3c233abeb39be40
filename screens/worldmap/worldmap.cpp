#include "screens/worldmap/worldmap.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "files/db.h"
#include "game/anim_path.h"
#include "world/map.h"
#include "world/object.h"
#include "world/object_query.h"

// interim: the world-map tables are not read yet; start-up goes on.
int wmWorldMap_init() { return 0; }

// interim: no world-map state is kept yet.
void wmWorldMap_reset() {}

// interim: no world-map state is kept yet.
void wmWorldMap_exit() {}

// interim: no map has ambient sounds yet.
int wmAmbientSfxCount() { return 0; }
int wmPickAmbientSfx() { return -1; }
int wmAmbientSfxName(int /*index*/, char** /*name*/) { return -1; }

// interim: maps have no music until the world map exists.
void wmMapMusicStart() {}

// interim: map entrances are not kept until the world map is built.
int wmMapSetEntranceState(int map, int elevation, int state) {
  (void)map;
  (void)elevation;
  (void)state;
  return 0;
}
// interim: no area table yet.
void wmAreaSetVisible(int /*area*/, int /*visible*/, int /*known*/) {}
// interim: no area table yet.
void wmAreaSetKnownState(int /*area*/, int /*state*/) {}
// interim: the world map is not built yet; it closes at once.
int wmWorldMap() { return 0; }
// interim: the world map is not built yet; it closes at once.
int wmWorldMapMode1() { return 0; }

// interim: the world map's state; nothing is written until the module is built.
int wmWorldMap_save(XFile* /*stream*/) { return 0; }
// interim: every elevation allows resting until the map table is built.
int wmMapCanRestHere(int /*elevation*/) { return 1; }

// interim: the world map's state; nothing is read until the module is built.
int wmWorldMap_load(XFile* /*stream*/) { return 0; }

namespace {

// The map files, sorted; the caller frees them with db_free_file_list.
int list_map_files(char*** names) { return db_get_file_list("maps\\*.map", names, nullptr, 0); }

}  // namespace

// interim: the maps are the sorted map files until the world map's tables are read.
int wmMapIndexByFileName(const char* name) {
  const char* dot = strrchr(name, '.');
  const size_t base = dot != nullptr ? size_t(dot - name) : strlen(name);
  char** names = nullptr;
  const int count = list_map_files(&names);
  int found = -1;
  for (int i = 0; i < count && found == -1; ++i) {
    const char* other = strrchr(names[i], '.');
    const size_t other_base = other != nullptr ? size_t(other - names[i]) : strlen(names[i]);
    if (other_base == base && strncasecmp(names[i], name, base) == 0) found = i;
  }
  db_free_file_list(&names, nullptr);
  return found;
}

// interim: maps have no music until the world map exists.
void wmSetMapMusic(int /*map*/, const char* /*name*/) {}

// interim: areas have no places until the world map's tables are read.
int wmAreaSetPosition(int /*area*/, int /*x*/, int /*y*/) { return -1; }

// interim: no area is kept until the world map's tables are read.
void wmMapMarkVisited(int /*map*/) {}

// interim: the maps are the sorted map files until the world map's tables are read.
int wmMapCount() {
  char** names = nullptr;
  const int count = list_map_files(&names);
  db_free_file_list(&names, nullptr);
  return count < 0 ? 0 : count;
}

// interim: the maps are the sorted map files until the world map's tables are read.
int wmMapFileName(int map, char* name, int size) {
  char** names = nullptr;
  const int count = list_map_files(&names);
  int result = -1;
  if (map >= 0 && map < count) {
    snprintf(name, static_cast<size_t>(size), "%s", names[map]);
    result = 0;
  }
  db_free_file_list(&names, nullptr);
  return result;
}

// interim: every map is kept until the world map's tables are read.
int wmMapIsSaved(int /*map*/) { return 1; }
// interim: every map is kept until the world map's tables are read.
int wmCurrentMapIsSaved() { return 1; }
// interim: dead bodies age on every map until the world map's tables are read.
int wmCurrentMapDeadBodiesAge() { return 1; }

// interim: no map belongs to an area until the world map's tables are read.
int wmAreaOfMap(int /*map*/, int* area) {
  *area = 0;
  return 0;
}

// interim: areas have no names until the world map's tables are read.
int wmAreaName(int /*area*/, char* name) {
  name[0] = '\0';
  return 0;
}

// interim: there is no current area until the world map is built.
int wmSetCurrentArea(int /*area*/, int /*flags*/) { return 0; }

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
