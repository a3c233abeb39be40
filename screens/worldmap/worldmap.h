// The world map: travel between areas, fuel, fog, town maps and random
// encounters, and the table of maps and areas.
#pragma once

#include <cstdint>

struct MessageList;
struct SubTile;
struct XFile;

// Start-up step: reads the world map's tables (a fault the game cannot
// start with is shown and ends the program); 0, or -1 ending start-up.
int wmWorldMap_init();
// New-game step: the areas, their entrances, the fog and the encounter
// counters as start-up wrote them to "worldmap.dat", the party at its start.
// 0, or -1 when that file cannot be read (the start state is set anyway).
int wmWorldMap_reset();
// Shutdown step: frees the tables and "worldmap.msg"; -1 when the texts
// could not be freed.
int wmWorldMap_exit();
// The world map's texts ("worldmap.msg", loaded by wmWorldMap_init; empty
// before it or when the file could not be read), and one of its texts, null
// when the list lacks it.
MessageList* wmMessageList();
const char* wmMessageText(int number);
// 1 when nothing blocks the tile on the current elevation and the player has a path
// to it.
int wmTileReachable(int tile);
// The ambient sounds of the current map: their count, a weighted random pick
// (an index, -1 when none) and the effect name of an index (0, or -1 for a
// bad index or out pointer); at night two bird calls become crickets.
int wmAmbientSfxCount();
int wmPickAmbientSfx();
int wmAmbientSfxName(int index, char** name);
// Starts the current map's music; -1 (logged) when it has none or it does
// not play.
int wmMapMusicStart();
// Sets a map's music (a plain name, cut to 40 characters); the current
// map's music changes at once. 0, or -1 for a bad map or name.
int wmSetMapMusic(int map, const char* name);

// For a kept map: the state of its area's entrance for (map, elevation).
// 0 (also without effect for a map not kept), -1 for a bad map or when no
// entrance matches.
int wmMapSetEntranceState(int map, int elevation, int state);
// Switches an area on or off; a locked area only with force. 1 done, 0
// refused or a bad area.
int wmAreaSetVisible(int area, int visible, int force);
// An area's known state (0 hidden, 1 known, 2 visited; a hidden area asked
// to be visited becomes known). 1, or 0 for a bad area.
int wmAreaSetKnownState(int area, int state);
// 1 when the area is on and known or visited; its known state while on.
int wmAreaIsKnown(int area);
int wmAreaKnownState(int area);
// The world map, run until the party enters a map or the game ends (both
// entries run the same loop): its screen is built over the current map,
// which is saved and left first. 0, or -1 when the screen or a town map
// could not be built or an area had no entrance (the party is then back on
// the map it left).
int wmWorldMap();
int wmWorldMapMode1();
// Saved-game row: the world map's state (also the contents of
// "worldmap.dat"). 0, or -1; a block whose counts or places do not fit the
// tables is refused whole, the state unchanged.
int wmWorldMap_save(XFile* stream);
int wmWorldMap_load(XFile* stream);
// 1 when the current map allows resting on the elevation (0..2).
int wmCurrentMapCanRest(int elevation);

// The map index of a map file name (without regard to case, the extension
// left out), -1 when no map has it.
int wmMapIndexByFileName(const char* name);
// Moves an area's circle; area 0 never moves (0). -1 for a bad area or a
// place outside the world.
int wmAreaSetPosition(int area, int x, int y);
// For a kept map: its area becomes visited. -1 for a bad map, else 0.
int wmMapMarkVisited(int map);
// 1 when the first entrance leading to the map is on.
int wmMapEntranceKnown(int map);
// 1 once the game movie that brings the wrist computer has been played.
int wmVexpadAvailable();
// The number of maps, and a map's file name "<name>.MAP" (0; -1 and an
// empty text outside the table).
int wmMapCount();
int wmMapFileName(int map, char* name, int size);
// Map flags: kept (saved), the dead bodies ageing.
int wmMapIsSaved(int map);
int wmCurrentMapIsSaved();
int wmCurrentMapDeadBodiesAge();
// The first area with an entrance to the map, 0 when none has one; always 0.
int wmAreaOfMap(int map, int* area);
// The same search: -1 and -1 when nothing matches.
int wmFindAreaOfMap(int map, int* area);
int wmAreaFindEntranceOfMap(int area, int map, int* entrance);
// The first of the area's entrances to (map, elevation), -1 on either side
// matching any elevation; -1 when none.
int wmAreaFindEntrance(int area, int map, int elevation, int* entrance);
// The area's name (message 1500 + area of "map.msg", at most 40
// characters); -1 and an empty text for a bad area.
int wmAreaName(int area, char* name);
// Makes the area current and puts the party at its place; -1 for a bad area.
int wmSetCurrentArea(int area);
int wmGetCurrentArea(int* area);
int wmGetPosition(int* x, int* y);
// Area 46 takes the place of area 45 while the party stands in 45; called
// at the end of every map load. 0.
int wmSwapArea45For46();
// The map of the current area's first entrance that is on; with none on,
// entrance 0 is switched on and its map given. 0, or -1 (map -1) without a
// current area or when the area has no entrances.
int wmAreaDefaultEntrance(int* map);
// Gets into the car: with no fuel prints "worldmap.msg" 1502 and gives -1;
// else asks for the jump to the world map (-2), switches area 21 off and
// hides it, 0.
int wmEnterCar();

// Fog of war, one state a sub-tile: 0 unseen, 1 seen at a distance, 2
// visited.
// The sub-tile (column + dcolumn, row + drow) of world tile `tile`, offsets
// carried into the neighbouring tiles; state 1 is written only over 0, any
// other state always. -1 (nothing written) beyond the world's edge, else 0.
int wmSetSubTileFog(int tile, int column, int row, int dcolumn, int drow, int state);
// Lifts the fog in a square of sub-tiles around the one under (x, y) (state
// 1, the centre 2, then its fill rule). -1 for a position outside the world.
int wmRevealArea(int x, int y, int radius);
// wmRevealArea with radius 2 when the player has perk 45, else 1.
int wmRevealAroundPosition(int x, int y);
// The fog state under a world position: 0, or -1 outside the world.
int wmGetSubTileFog(int x, int y, int* state);
// Every sub-tile's fog state; the sub-tile under a world position (0, or -1
// and null outside the world).
void wmSetAllFog(int fog);
int wmSubTileAt(int x, int y, SubTile** sub);

// Travel: a straight line of one-pixel steps to a world position, the
// party's place in the area it leaves forgotten.
void wmSetDestination(int x, int y);
// One step, taken on as many calls in four as the terrain allows (its
// difficulty, less the rank of perk 43, 1 to 4: every call to one in four);
// a pixel the walk mask blocks ends the journey.
void wmTravelStep();
int wmIsMoving();
// Passes game time in pieces ending at the queued events due within it; 1
// when an event asked to stop, else 0.
int wmPassTime(int ticks);
// One pass of the journey as the world-map loop runs it while the party
// moves: its steps (more in the car, which burns fuel and stops the party
// where it runs dry), healing once more than a second of the clock passed
// since *last_heal (noted there), the fog, half an hour of game time and
// the encounter check. kWmPassLeave when the loop is to end (an
// encounter's map entered or the game ending), kWmPassFailed when a redraw
// failed.
enum : int { kWmPassGoOn = 0, kWmPassLeave = 1, kWmPassFailed = -1 };
int wmTravelPass(uint32_t* last_heal);

// The most fuel the car holds.
constexpr int kWorldMapFuelMax = 80000;
// The car's fuel, 0..kWorldMapFuelMax (full at start); refuelling adds up to
// the maximum and gives back what did not fit; using takes the amount,
// lessened by game variables 456, 455 and 453 in turn, not below 0.
int wmFuelLevel();
int wmFuelEmpty();
int wmRefuel(int amount);
void wmUseFuel(int amount);
// The area where the car stands, -1 none.
int wmCarArea();
