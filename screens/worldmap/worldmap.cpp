#include "screens/worldmap/worldmap.h"

// interim: the world-map tables are not read yet; start-up goes on.
int wmWorldMap_init() { return 0; }

// interim: no world-map state is kept yet.
void wmWorldMap_reset() {}

// interim: no world-map state is kept yet.
void wmWorldMap_exit() {}

// interim: maps have no music until the world map and the sound layer exist.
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

// interim: the world map's state; nothing is read until the module is built.
int wmWorldMap_load(XFile* /*stream*/) { return 0; }
