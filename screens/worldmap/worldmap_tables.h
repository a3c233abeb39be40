// The world map's data tables: every map of the game ("data\\maps.txt"),
// the areas with their entrances ("data\\city.txt"), and the terrains,
// encounter tables, encounter groups' base types and world tiles
// ("data\\worldmap.txt"), read once at start-up; the tiles' walk masks,
// read on first use.
//
// A map index is a "Map %03d" section's place in maps.txt, an area index an
// "Area %02d" section's place in city.txt.
#pragma once

#include <cstdint>
#include <vector>

// Every name field holds 40 characters and its terminator.
constexpr int kWmNameLength = 40;
constexpr int kWmNameSize = kWmNameLength + 1;

constexpr int kWmAreaCount = 49;
constexpr int kWmAmbientMax = 6;
constexpr int kWmStartPointMax = 15;
constexpr int kWmEntranceMax = 10;
constexpr int kWmTerrainMapMax = 20;
constexpr int kWmTableMapMax = 6;
constexpr int kWmEntryMax = 40;
constexpr int kWmGroupMax = 6;
constexpr int kWmCritterTypeMax = 10;
constexpr int kWmItemMax = 10;
constexpr int kWmTermMax = 3;
constexpr int kWmSubTileColumns = 7;
constexpr int kWmSubTileRows = 6;
constexpr int kWmTileWidth = 350;
constexpr int kWmTileHeight = 300;
constexpr int kWmSubTileSize = 50;
constexpr int kWmFrequencyCount = 6;
// Tiles of the hex grid of a map: valid tile numbers are 0..kWmHexTiles-1.
constexpr int kWmHexTiles = 40000;

// Map flags: one word per map, all set by default.
enum WmMapFlag : int {
  kWmMapSaved = 0x01,
  kWmMapDeadBodiesAge = 0x02,
  kWmMapVexpadActive = 0x04,
  kWmMapCanRest0 = 0x08,  // then 0x10, 0x20 for elevations 1 and 2
};
constexpr int kWmMapFlagsDefault = 63;

struct WmAmbientSfx {
  char name[kWmNameSize];
  int chance;
};

struct WmStartPoint {
  int elevation;
  int tile;
  int unused;
};

struct MapInfo {
  char lookup_name[kWmNameSize];
  int unused[2];
  char map_name[kWmNameSize];
  char music[kWmNameSize];
  int flags;
  int ambient_count;
  WmAmbientSfx ambient[kWmAmbientMax];
  int start_count;
  WmStartPoint starts[kWmStartPointMax];
};

struct AreaEntrance {
  int state;
  int x;
  int y;
  int map;
  int elevation;
  int tile;
  int orientation;
};

enum WmAreaSize : int { kWmAreaSmall, kWmAreaMedium, kWmAreaLarge };

struct AreaInfo {
  char name[kWmNameSize];
  int index;
  int x;
  int y;
  int size;
  int state;        // 0 off, 1 on
  int lock_state;   // 1: scripts cannot switch it
  int known_state;  // 0 hidden, 1 known, 2 visited
  int townmap_fid;
  int label_fid;
  int entrance_count;
  AreaEntrance entrances[kWmEntranceMax];
};

struct TerrainType {
  char name[kWmNameSize];
  int difficulty;
  int map_count;
  int maps[kWmTerrainMapMax];
};

struct SubTile {
  int terrain;
  int fill;
  int frequency[3];  // morning, afternoon, night
  int table;
  int fog;  // 0 dark, 1 seen, 2 visited
};

struct WorldTile {
  int fid;
  void* art_handle;
  unsigned char* art;
  char mask_name[kWmNameSize];
  // The walk mask, read on first use: kWmMaskSize bytes, or empty.
  std::vector<uint8_t> mask;
  bool mask_tried;
  int encounter_difficulty;
  SubTile subtiles[kWmSubTileRows][kWmSubTileColumns];
};

// Term types of a condition.
enum WmTermType : int {
  kWmTermNone,
  kWmTermGlobal,
  kWmTermCritters,
  kWmTermRandom,
  kWmTermLevel,
  kWmTermDays,
  kWmTermTimeOfDay,
};

struct EncTerm {
  int type;
  int op;  // "_" 0, "==" 1, "!=" 2, "<" 3, ">" 4
  int param;
  int value;
};

struct EncCondition {
  int count;
  EncTerm terms[kWmTermMax];
  int connectors[kWmTermMax - 1];  // 1 and, 2 or
};

struct EncounterGroup {
  int min;
  int max;
  int base_type;  // -1: the player's own party
  int relation;   // "nothing" 0, "ambush" 1, "fighting" 2, "and" 3
};

constexpr int kWmEntrySpecial = 0x01;

struct EncounterEntry {
  int flags;
  int map;
  int scenery;
  int chance;
  int counter;  // -1 unlimited, 0 used up
  EncCondition condition;
  int group_count;
  EncounterGroup groups[kWmGroupMax];
};

struct EncounterTable {
  char lookup_name[kWmNameSize];
  int index;
  int map_count;
  int maps[kWmTableMapMax];
  int unused;
  int entry_count;
  EncounterEntry entries[kWmEntryMax];
};

struct EncItem {
  int pid;
  int min;
  int max;
  int wielded;
};

constexpr int kWmCritterDead = 0x01;

struct EncCritterType {
  int unused;
  int single;
  int ratio;
  int pid;
  int flags;
  int distance;
  int tile;
  int item_count;
  EncItem items[kWmItemMax];
  int team;
  int script;
  EncCondition condition;
};

struct EncBaseType {
  char name[kWmNameSize];
  int formation;
  int spacing;
  int distance;
  int critter_count;
  EncCritterType critters[kWmCritterTypeMax];
};

struct WmTables {
  std::vector<MapInfo> maps;
  std::vector<AreaInfo> areas;
  std::vector<TerrainType> terrains;
  std::vector<EncounterTable> tables;
  std::vector<EncBaseType> base_types;
  std::vector<WorldTile> tiles;
  int frequency[kWmFrequencyCount];
  int num_horizontal_tiles;
};

// The tables read at start-up.
WmTables& wm_tables();
// Frees every table (the start-up state: nothing read).
void wm_tables_free();

// The readers. Each returns 0 or -1; a fault the program cannot start with
// sets *fatal to its text (the caller shows it and ends the program), and
// is -1 too. wm_config_read reads the three files in order.
int wmMapInit(const char** fatal);
int wmAreaInit(const char** fatal);
int wm_config_read(const char** fatal);
// The start-up reader: wm_config_read, a fatal text shown in the error box
// and the program ended with exit code 1.
int wmConfigInit();

// The defaults of each record kind.
void wmMapInfoInit(MapInfo* map);
void wmConditionInit(EncCondition* condition);
void wmAreaInfoInit(AreaInfo* area);
void wmEncounterEntryInit(EncounterEntry* entry);
void wmEncBaseTypeInit(EncBaseType* base);
void wmCritterTypeInit(EncCritterType* critter);

// Name lookups (token converters): 0 and the index, or -1 and -1 (logged).
int wmFindMapByLookupName(const char* name, int* map);
int wmFindEncounterTable(const char* name, int* table);
int wmFindTerrainType(const char* name, int* terrain);
int wmFindEncBaseType(const char* name, int* base);
// -1 for "player"; else the base type of that name, its section read from
// the configuration being read on first use. -1 (logged) when it cannot be.
int wmLookupEncBaseType(const char* name, int* base);

// Value readers of worldmap.txt, over a modifiable text (lower-cased in
// place). An entry's group naming a base type that cannot be read leaves
// the entry used up (counter 0), logged; the program goes on.
int wmParseEncounterEntry(char* text, EncounterEntry* entry);
int wmParseCritterType(char* text, EncCritterType* critter);
// "if" and up to three terms at the cursor; 0.
int wmParseConditions(char** cursor, EncCondition* condition);
int wmParseConditionTerm(char** cursor, EncTerm* term);
// An operator word at the cursor; -1 (operator 0) when none is.
int wmParseCompareOp(char** cursor, int* op);

// Walk masks: 300 rows of 44 bytes, one bit a pixel of the tile.
constexpr int kWmMaskRowBytes = 44;
constexpr int kWmMaskSize = kWmMaskRowBytes * kWmTileHeight;
// Reads the tile's mask "data\\<name>.msk"; 0, or -1 when it has none or it
// cannot be read (the tile then blocks nothing).
int wmLoadWalkMask(WorldTile* tile);
// 1 when the world position is blocked by its tile's mask, else 0 (also
// outside the world).
int wmIsBlocked(int x, int y);
// The world's size in pixels (0 without tiles).
int wm_world_width();
int wm_world_height();
