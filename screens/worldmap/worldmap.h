// The world map: travel between areas, fuel, fog, town maps and random
// encounters, and the table of maps and areas.
#pragma once

struct XFile;

// Start-up step: 0 on success; non-zero ends start-up.
// interim: the world-map tables are not read yet; start-up goes on.
int wmWorldMap_init();
// New-game step.
// interim: no world-map state is kept yet.
void wmWorldMap_reset();
// Shutdown step.
// interim: no world-map state is kept yet.
void wmWorldMap_exit();
// interim: 1 when nothing blocks the tile on the current elevation and the player has a path
// to it.
int wmTileReachable(int tile);
// The ambient sounds of the current map: their count, a weighted random pick
// (an index, -1 when none) and the effect name of an index (0, or -1 for a
// bad index or out pointer).
// interim: no map has ambient sounds until the world-map tables are read.
int wmAmbientSfxCount();
int wmPickAmbientSfx();
int wmAmbientSfxName(int index, char** name);
// Starts the current map's music.
// interim: maps have no music until the world map exists.
void wmMapMusicStart();

// interim: sets the state of a map entrance (the player reached an exit grid to it).
int wmMapSetEntranceState(int map, int elevation, int state);
// interim: shows or hides a world-map area.
void wmAreaSetVisible(int area, int visible, int known);
// interim: an area's known state (2 visited).
void wmAreaSetKnownState(int area, int state);
// interim: the world map, travelling (wmWorldMap) or in mode 1.
int wmWorldMap();
int wmWorldMapMode1();
// interim: saved-game row: the world map's state; writes and reads nothing until the module is
// built. 0.
int wmWorldMap_save(XFile* stream);
int wmWorldMap_load(XFile* stream);
// interim: 1 when the current map allows resting on the elevation; always yes.
int wmMapCanRestHere(int elevation);

// interim: the map index of a map file name (without regard to case or
// extension), -1 when no map has it.
int wmMapIndexByFileName(const char* name);
// interim: the music of a map.
void wmSetMapMusic(int map, const char* name);
// interim: moves a world-map area; -1 on a bad parameter.
int wmAreaSetPosition(int area, int x, int y);
// interim: marks the area that holds an entrance to the map as visited.
void wmMapMarkVisited(int map);
// interim: the map table's count and a map's file name (0, or -1 out of
// range); the maps are the sorted map files until the tables are read.
int wmMapCount();
int wmMapFileName(int map, char* name, int size);
// interim: every map is kept and lets dead bodies age; no map has an area.
int wmMapIsSaved(int map);
int wmCurrentMapIsSaved();
int wmCurrentMapDeadBodiesAge();
int wmAreaOfMap(int map, int* area);
int wmAreaName(int area, char* name);
int wmSetCurrentArea(int area, int flags);

// The most fuel the car holds.
constexpr int kWorldMapFuelMax = 80000;
// interim: the car's fuel, 0..kWorldMapFuelMax (empty at start); refuelling adds up to the
// maximum and gives back what did not fit; using takes the amount, not below 0.
int wmFuelLevel();
int wmRefuel(int amount);
void wmUseFuel(int amount);
