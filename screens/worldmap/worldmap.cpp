/*
 * Holds the party's place on the world map and what it knows of it: position, travel line, car and
 * fuel in one state record, and the areas, maps, fog and encounter counters in the tables behind
 * wm_tables(). wmWorldMap_init fills those tables and writes a snapshot of the save block to a
 * working file, which wmWorldMap_reset reads back for a new game, so it has to run first. Saved
 * games pass through the same block code, which checks a whole block before changing anything
 * live. wmSetDestination lays out a straight line and wmTravelStep then walks it one world pixel
 * at a time. Fog is changed through wmSetSubTileFog when ground is revealed, and areas are looked
 * up by scanning their entrances for a map.
 */
#include "screens/worldmap/worldmap.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/anim_path.h"
#include "game/game_input.h"
#include "game/gametime.h"
#include "game/queue.h"
#include "game/roll.h"
#include "platform/debug.h"
#include "rules/perk.h"
#include "screens/worldmap/worldmap_state.h"
#include "screens/worldmap/worldmap_tables.h"
#include "screens/worldmap/worldmap_view.h"
#include "sound/gmovie.h"
#include "sound/gsound.h"
#include "ui/monitor.h"
#include "world/map.h"
#include "world/map_file.h"
#include "world/object.h"
#include "world/object_query.h"

namespace {

// "worldmap.msg": read at start-up, freed at shutdown (below).
int wm_messages_load();
int wm_messages_free();

// Shared by all the functions below. A current_area of -1 means the party stands in no area, which
// is also the case as soon as a destination is set.
WmState state;

// Clock readings as hour * 100 + minute, so 1800 is six in the evening and 600 six in the morning.
constexpr int kNightStart = 1800;
constexpr int kNightEnd = 600;
constexpr int kMusicLoadMode = 12;
constexpr int kMovieVexpad = 3;
// While the party stands in area 45 on entering a map, area 46 takes its place.
constexpr int kAreaSwapped = 45;
constexpr int kAreaInstead = 46;

// The lookups by map number go through here, so a negative or too large number gives null instead
// of a read outside the table. The same holds for area_at.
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
  // Tiles are stored row by row. With 4 tiles across, a point in tile row 1 and tile column 2
  // lands on tile 1 * 4 + 2 = 6; the remainders within that tile then pick the sub-tile.
  WorldTile& tile = t.tiles[size_t(y / kWmTileHeight * n + x / kWmTileWidth % n)];
  return &tile.subtiles[y % kWmTileHeight / kWmSubTileSize][x % kWmTileWidth / kWmSubTileSize];
}

// Accepts letters, digits, underscore and hyphen. Dots, slashes and backslashes fail the test, so
// a name that passes can't carry a path or an extension. The cast to unsigned char is needed
// because isalnum is undefined for negative values.
bool plain_music(const char* name) {
  if (*name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (isalnum(c) == 0 && c != '_' && c != '-') return false;
  }
  return true;
}

}  // namespace

WmState& wm_state() { return state; }

// The save block and "worldmap.dat" --------------------------------------------------------

namespace {

constexpr const char* kTempData = "worldmap.dat";
constexpr int kSubTiles = kWmSubTileRows * kWmSubTileColumns;
// Beyond this many counter triples a block is taken as damaged.
constexpr int kTriplesMax = 1 << 20;

bool put(XFile* stream, int value) { return db_fwrite_int(stream, value) == 0; }
bool get(XFile* stream, int* value) { return db_fread_int(stream, value) == 0; }

// The block is a bare run of ints: state fields, areas, fog, counters. Nothing marks where a field
// begins, so read_block has to take them in exactly this order; a field added or moved here
// without the same change there shifts all that follows. A failed write returns -1 and leaves a
// partial block in the stream.
int write_block(XFile* stream) {
  const WmTables& t = wm_tables();
  for (int v : {state.forced_done, state.current_area, state.x, state.y, state.marker_shown,
                state.encounter_map, state.encounter_table, state.encounter_entry, state.in_car,
                state.car_area, state.fuel}) {
    if (!put(stream, v)) return -1;
  }
  if (!put(stream, static_cast<int>(t.areas.size()))) return -1;
  for (const AreaInfo& a : t.areas) {
    // The entrance count goes out ahead of the entrance states, since that is how the reader
    // learns how many ints belong to this area.
    for (int v : {a.x, a.y, a.state, a.known_state, a.entrance_count}) {
      if (!put(stream, v)) return -1;
    }
    for (int e = 0; e < a.entrance_count; ++e) {
      if (!put(stream, a.entrances[e].state)) return -1;
    }
  }
  if (!put(stream, static_cast<int>(t.tiles.size())) || !put(stream, t.num_horizontal_tiles)) {
    return -1;
  }
  for (const WorldTile& tile : t.tiles) {
    for (const auto& row : tile.subtiles) {
      for (const SubTile& sub : row) {
        if (!put(stream, sub.fog)) return -1;
      }
    }
  }
  // The number of triples must precede them in the stream, so the tables are walked twice with the
  // same test. A counter of -1 is left out, and loading leaves such an entry's counter as it is in
  // the tables.
  int counted = 0;
  for (const EncounterTable& table : t.tables) {
    for (int e = 0; e < table.entry_count; ++e) counted += table.entries[e].counter != -1 ? 1 : 0;
  }
  if (!put(stream, counted)) return -1;
  for (const EncounterTable& table : t.tables) {
    for (int e = 0; e < table.entry_count; ++e) {
      if (table.entries[e].counter == -1) continue;
      if (!put(stream, table.index) || !put(stream, e) || !put(stream, table.entries[e].counter)) {
        return -1;
      }
    }
  }
  return 0;
}

struct SavedArea {
  int x, y, state, known;
  std::vector<int> entrances;
};

// Staging copy of a save block. read_block fills it and apply_block moves it into the live state
// and tables, so a block that fails halfway changes nothing.
struct SavedBlock {
  WmState state;
  std::vector<SavedArea> areas;
  std::vector<int> fog;
  std::vector<int> triples;  // table, entry, counter
};

// A position inside the world; any position while the world has no tiles.
bool in_world(int x, int y) {
  if (wm_tables().tiles.empty()) return true;
  return x >= 0 && y >= 0 && x < wm_world_width() && y < wm_world_height();
}

bool area_or_none(int area) {
  return area == -1 || (area >= 0 && size_t(area) < wm_tables().areas.size());
}

// Checks indices and counts against the tables now loaded, because apply_block uses them as
// subscripts without looking again. Any failed read or check returns -1 with the live data
// untouched.
int read_block(XFile* stream, SavedBlock* block) {
  const WmTables& t = wm_tables();
  WmState& s = block->state;
  // Fields that the block doesn't hold, such as the destination and the step counters, keep their
  // present values through a load.
  s = state;
  for (int* field : {&s.forced_done, &s.current_area, &s.x, &s.y, &s.marker_shown, &s.encounter_map,
                     &s.encounter_table, &s.encounter_entry, &s.in_car, &s.car_area, &s.fuel}) {
    if (!get(stream, field)) return -1;
  }
  if (!area_or_none(s.current_area) || !area_or_none(s.car_area) || !in_world(s.x, s.y) ||
      (s.encounter_map != -1 && map_at(s.encounter_map) == nullptr)) {
    return -1;
  }
  // The entry is meaningful just within its table: with a table it may be -1 or an index below
  // that table's entry count, and without one it must be -1.
  if (s.encounter_table != -1) {
    if (s.encounter_table < 0 || size_t(s.encounter_table) >= t.tables.size()) return -1;
    const int entries = t.tables[size_t(s.encounter_table)].entry_count;
    if (s.encounter_entry != -1 && (s.encounter_entry < 0 || s.encounter_entry >= entries)) {
      return -1;
    }
  } else if (s.encounter_entry != -1) {
    return -1;
  }
  int count = 0;
  // Fewer areas than the table has are accepted, and the areas past the saved count then keep
  // their current values. More are refused, since they would have nowhere to go. The tile count
  // below follows the same rule.
  if (!get(stream, &count) || count < 0 || size_t(count) > t.areas.size()) return -1;
  block->areas.resize(size_t(count));
  for (SavedArea& a : block->areas) {
    int entrances = 0;
    if (!get(stream, &a.x) || !get(stream, &a.y) || !get(stream, &a.state) ||
        !get(stream, &a.known) || !get(stream, &entrances)) {
      return -1;
    }
    // The count sizes the vector and later indexes the area's entrance array, so it is held to
    // kWmEntranceMax before either happens.
    if (!in_world(a.x, a.y) || entrances < 0 || entrances > kWmEntranceMax) return -1;
    a.entrances.resize(size_t(entrances));
    for (int& e : a.entrances) {
      if (!get(stream, &e)) return -1;
    }
  }
  int across = 0;
  if (!get(stream, &count) || count < 0 || size_t(count) > t.tiles.size() ||
      !get(stream, &across)) {
    return -1;
  }
  // One flat list in the order write_block used: tile by tile, then row by row, then column by
  // column.
  block->fog.resize(size_t(count) * kSubTiles);
  for (int& fog : block->fog) {
    if (!get(stream, &fog)) return -1;
  }
  if (!get(stream, &count) || count < 0 || count > kTriplesMax) return -1;
  for (int i = 0; i < count; ++i) {
    int table = 0, entry = 0, counter = 0;
    if (!get(stream, &table) || !get(stream, &entry) || !get(stream, &counter)) return -1;
    // Table is checked before entry because the entry's limit is read from that table.
    if (table < 0 || size_t(table) >= t.tables.size() || entry < 0 ||
        entry >= t.tables[size_t(table)].entry_count) {
      return -1;
    }
    block->triples.insert(block->triples.end(), {table, entry, counter});
  }
  return 0;
}

// Does no checks of its own, so it must be given a block that read_block returned 0 for.
void apply_block(const SavedBlock& block) {
  WmTables& t = wm_tables();
  state = block.state;
  for (size_t i = 0; i < block.areas.size(); ++i) {
    AreaInfo& a = t.areas[i];
    const SavedArea& saved = block.areas[i];
    a.x = saved.x;
    a.y = saved.y;
    a.state = saved.state;
    a.known_state = saved.known;
    for (size_t e = 0; e < saved.entrances.size(); ++e) a.entrances[e].state = saved.entrances[e];
  }
  for (size_t i = 0; i < block.fog.size(); ++i) {
    // Undoes the flat order: dividing by the sub-tiles per tile gives the tile, and the remainder
    // splits into row and column. The first value of the second tile has index kSubTiles, giving
    // tile 1, row 0, column 0.
    WorldTile& tile = t.tiles[i / kSubTiles];
    const size_t at = i % kSubTiles;
    tile.subtiles[at / kWmSubTileColumns][at % kWmSubTileColumns].fog = block.fog[i];
  }
  for (size_t i = 0; i + 2 < block.triples.size(); i += 3) {
    t.tables[size_t(block.triples[i])].entries[block.triples[i + 1]].counter = block.triples[i + 2];
  }
}

int load_block(XFile* stream) {
  SavedBlock block;
  if (read_block(stream, &block) == -1) return -1;
  apply_block(block);
  return 0;
}

// Writes the starting point that wmWorldMap_reset goes back to. The stream is closed whether or
// not the write succeeded.
int save_temp_data() {
  XFile* stream = db_fopen(kTempData, "wb");
  if (stream == nullptr) return -1;
  const int result = write_block(stream);
  db_fclose(stream);
  return result;
}

int load_temp_data() {
  XFile* stream = db_fopen(kTempData, "rb");
  if (stream == nullptr) return -1;
  const int result = load_block(stream);
  db_fclose(stream);
  return result;
}

}  // namespace

int wmWorldMap_save(XFile* stream) { return write_block(stream); }

int wmWorldMap_load(XFile* stream) {
  if (load_block(stream) == -1) return -1;
  // The load may have moved the party far from where the view was, so the view is centred again.
  wmCenterView();
  return 0;
}

// The order matters: the scroll limits and the first reveal need the tables that wmConfigInit
// fills, and the snapshot comes last so that it holds the finished starting state. Only a failed
// configuration or snapshot makes this return -1; missing texts or a missing circle colour don't.
int wmWorldMap_init() {
  state = WmState{};
  // Without its texts the world map still works: names and notes stay blank.
  wm_messages_load();
  if (wmConfigInit() == -1) return -1;
  // The view's corner moves over the whole world less the view itself.
  const int rows = wm_tables().num_horizontal_tiles > 0
                       ? int(wm_tables().tiles.size()) / wm_tables().num_horizontal_tiles
                       : 0;
  wmSetScrollLimits(wm_tables().num_horizontal_tiles * kWmTileWidth - kWmViewWidth,
                    rows * kWmTileHeight - kWmViewHeight);
  if (wm_circle_blend_take() == -1)
    debug_printf("\nWorldMap Error: Couldn't make the circles' colour!");
  wmRevealAroundPosition(state.x, state.y);
  return save_temp_data();
}

// The snapshot is loaded first because it also carries fog and party state, which would otherwise
// overwrite the clearing below. What remains of it afterwards is the areas and the encounter
// counters. If the load fails, the fog and the state are still reset and -1 is returned.
int wmWorldMap_reset() {
  wmSetViewOrigin(0, 0);
  const int result = load_temp_data();
  wmSetAllFog(0);
  state = WmState{};
  wmRevealAroundPosition(state.x, state.y);
  return result;
}

int wmWorldMap_exit() {
  wm_circle_blend_free();
  wm_tables_free();
  return wm_messages_free();
}

int wmAmbientSfxCount() {
  const MapInfo* map = map_at(map_get_index());
  return map != nullptr ? map->ambient_count : 0;
}

// Weighted choice. The roll is reduced by each chance in turn until it falls inside one: with
// chances 30 and 20, a roll of 40 passes the first, becomes 10 and picks index 1. A roll equal to
// the total passes them all and gives -1, as does a map without sounds.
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
  // The caller gets a pointer to this one buffer, so a name lasts until the next successful call
  // and must be copied to be kept.
  static char chosen[kWmNameSize];
  snprintf(chosen, sizeof(chosen), "%s", map->ambient[index].name);
  const int now = game_time_hhmm();
  // The two tests are joined by "or" because night runs past midnight: 2300 meets the first and
  // 300 the second. Two bird sounds are then replaced by crickets, in the copy and not in the
  // table.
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

// An empty name is allowed and leaves the map without music; any other must pass plain_music. For
// the map the party is on, the old track is stopped and the new one started at once. A failure to
// start it is logged but still returns 0, as the name has been stored.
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
  // A map that isn't saved counts as success with nothing changed.
  if ((info->flags & kWmMapSaved) == 0) return 0;
  int area = -1;
  if (wmFindAreaOfMap(map, &area) == -1) return -1;
  int entrance = -1;
  // An elevation of -1 matches any entrance of the map, so the first one found is the one changed.
  if (wmAreaFindEntrance(area, map, elevation, &entrance) == -1) return -1;
  area_at(area)->entrances[entrance].state = state_value;
  return 0;
}

// Returns 1 when the state was written. A locked area refuses the change with 0 unless force is
// set.
int wmAreaSetVisible(int area, int visible, int force) {
  AreaInfo* info = area_at(area);
  if (info == nullptr) return 0;
  if (info->lock_state == 1 && force == 0) return 0;
  info->state = visible != 0 ? 1 : 0;
  return 1;
}

// Known states run 0 unknown, 1 known, 2 visited. Asking for 2 from 0 stores 1, so it takes a
// second call to reach 2. The surroundings are revealed just for an area that is already visible,
// so make it visible before calling this.
int wmAreaSetKnownState(int area, int known) {
  AreaInfo* info = area_at(area);
  if (info == nullptr) return 0;
  if (info->state == 1 && known != 0) wmRevealAroundPosition(info->x, info->y);
  const int previous = info->known_state;
  info->known_state = known;
  if (known == 1) {
    // Written directly because the reveal above may have raised this sub-tile to 2, and
    // wmSetSubTileFog doesn't lower a 2 to 1.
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
  // A hidden area reports 0 whatever known state it has stored.
  return info != nullptr && info->state == 1 ? info->known_state : 0;
}

int wmCurrentMapCanRest(int elevation) {
  if (elevation < 0 || elevation > 2) return 0;
  // The three rest flags are neighbouring bits, one per elevation, so shifting the first by 0 to 2
  // selects the right one. The range test above keeps the shift off unrelated flags.
  return current_map_flag(kWmMapCanRest0 << elevation);
}

// Cuts the name at its first dot and compares without regard to case, so "Name.map" and "NAME"
// find the same map.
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
  // Area 0 can't be moved: the request is ignored and reported as success.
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
  // A saved map that belongs to no area falls back to area 0 here, so it is area 0 that gets
  // marked.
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

// The wrist computer comes with the game movie that shows it.
int wmVexpadAvailable() { return gmovie_played(kMovieVexpad) != 0 ? 1 : 0; }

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

// Like wmFindAreaOfMap but without a failure: a map found in no area is given area 0. Use the
// other one where "none" has to be told apart.
int wmAreaOfMap(int map, int* area) {
  if (wmFindAreaOfMap(map, area) == -1) *area = 0;
  return 0;
}

// Areas are searched from 0 upwards and the first with an entrance to the map wins, even if a
// later area lists it too.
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
    // -1 works as a wildcard on either side: the caller doesn't care about the elevation, or the
    // entrance serves all of them.
    if (in.map == map && (elevation == -1 || in.elevation == -1 || in.elevation == elevation)) {
      *entrance = e;
      return 0;
    }
  }
  return -1;
}

// The buffer must hold kWmNameSize bytes. It is emptied first, so on failure the caller has an
// empty string and not old contents.
int wmAreaName(int area, char* name) {
  name[0] = '\0';
  if (area_at(area) == nullptr) return -1;
  const char* text = map_get_area_text(area);
  if (text == nullptr) return -1;
  snprintf(name, kWmNameSize, "%s", text);
  return 0;
}

// Entering an area ends any travel and puts the party exactly on the area's position. An unknown
// area changes nothing.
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

// The player's path to the tile, as the placing and the encounters ask it.
int wmTileReachable(int tile) {
  if (obj_dude == nullptr || tile < 0) return 0;
  if (obj_blocking_at(obj_dude, tile, map_elevation) != nullptr) return 0;
  // A path length of 0 means no path was found, so the tile the player already stands on is not a
  // special case here.
  return anim_make_path_ex(obj_dude, obj_dude->tile, tile, nullptr, 0, obj_blocking_at) > 0 ? 1 : 0;
}

namespace {

// Game variables that stretch the car's fuel.
constexpr int kGlobalFuelHalved = 453;
constexpr int kGlobalFuelTuned = 455;
constexpr int kGlobalFuelSaver = 456;

}  // namespace

int wmFuelLevel() { return state.fuel; }

int wmFuelEmpty() { return state.fuel <= 0 ? 1 : 0; }

int wmCarArea() { return state.car_area; }

// Returns what didn't fit in the tank. With room for 100, an amount of 150 adds 100 and returns
// 50.
int wmRefuel(int amount) {
  if (amount <= 0) return 0;
  const int room = kWorldMapFuelMax - state.fuel;
  const int taken = amount < room ? amount : room;
  state.fuel += taken;
  return amount - taken;
}

// The savings multiply, and each step rounds down: with all three set, 100 becomes 10, then 9,
// then 4. Small amounts can round to nothing, as 5 * 10 / 100 is 0. The 64-bit value keeps the
// multiplications from overflowing, and the fuel stops at 0.
void wmUseFuel(int amount) {
  if (amount <= 0) return;
  int64_t used = amount;
  if (game_get_global_var(kGlobalFuelSaver) != 0) used = used * 10 / 100;
  if (game_get_global_var(kGlobalFuelTuned) != 0) used = used * 90 / 100;
  if (game_get_global_var(kGlobalFuelHalved) != 0) used /= 2;
  state.fuel = used >= state.fuel ? 0 : state.fuel - static_cast<int>(used);
}

void wmSetAllFog(int fog) {
  for (WorldTile& tile : wm_tables().tiles) {
    for (auto& row : tile.subtiles) {
      for (SubTile& sub : row) sub.fog = fog;
    }
  }
}

int wmSubTileAt(int x, int y, SubTile** sub) {
  *sub = subtile_at(x, y);
  return *sub != nullptr ? 0 : -1;
}

int wmSwapArea45For46() {
  if (state.current_area != kAreaSwapped) return 0;
  // Both calls force the change past the areas' locks. Area 46 is made visible before its known
  // state is set, or its surroundings would stay unrevealed.
  wmAreaSetVisible(kAreaSwapped, 0, 1);
  wmAreaSetVisible(kAreaInstead, 1, 1);
  wmAreaSetKnownState(kAreaInstead, 2);
  return 0;
}

// Travel ------------------------------------------------------------------------------------

namespace {

// Perk 43 lessens every terrain's difficulty by its rank.
constexpr int kPerkPathfinder = 43;
// Difficulties above this would never move within a pass's 30 minutes.
constexpr int kDifficultyMax = 4;
constexpr int kPassCounterMax = 4;

void stop_travel() {
  state.destination_x = 0;
  state.destination_y = 0;
  state.moving = 0;
  state.steps = 0;
}

void area_from_position() { wmAreaAtPosition(state.x, state.y, &state.current_area); }

// The view follows the party's step without a redraw.
void scroll_view(int dx, int dy) { wmScrollView(1, 1, dx, dy, nullptr, 0); }

}  // namespace

// Sets up an integer line walk in which the longer axis moves at each step and the error decides
// when the shorter one joins in. From (0, 0) to (5, 2) this gives 5 steps, error -1, increments 4
// and -6; the error then runs -1, 3, -3, 1, -5, so steps two and four are diagonal and the line
// ends on the target.
void wmSetDestination(int x, int y) {
  state.destination_x = x;
  state.destination_y = y;
  state.current_area = -1;
  state.moving = 1;
  const int dx = std::abs(x - state.x);
  const int dy = std::abs(y - state.y);
  if (dx >= dy) {
    state.steps = dx;
    state.increment_a = 2 * dy;
    state.line_error = 2 * dy - dx;
    state.increment_b = 2 * (dy - dx);
    state.step_a_x = 1;
    state.step_a_y = 0;
  } else {
    state.steps = dy;
    state.increment_a = 2 * dx;
    state.line_error = 2 * dx - dy;
    state.increment_b = 2 * (dx - dy);
    state.step_a_x = 0;
    state.step_a_y = 1;
  }
  state.step_b_x = 1;
  state.step_b_y = 1;
  if (x < state.x) {
    state.step_a_x = -state.step_a_x;
    state.step_b_x = -state.step_b_x;
  }
  if (y < state.y) {
    state.step_a_y = -state.step_a_y;
    state.step_b_y = -state.step_b_y;
  }
  if (wmPositionInView() == 0) wmCenterView();
}

void wmTravelStep() {
  if (state.steps <= 0) return;
  // Cycles through 1 to 4 and sets the pace with the division below, which gives 0 on passes that
  // stand still. Difficulty 1 moves on all four passes, 2 on three, 3 on two and 4 on one.
  state.pass_counter = state.pass_counter >= kPassCounterMax ? 1 : state.pass_counter + 1;
  const SubTile* sub = subtile_at(state.x, state.y);
  const auto& terrains = wm_tables().terrains;
  int difficulty = 1;
  if (sub != nullptr && sub->terrain >= 0 && size_t(sub->terrain) < terrains.size()) {
    difficulty = terrains[size_t(sub->terrain)].difficulty;
  }
  if (obj_dude != nullptr) difficulty -= perk_level(obj_dude, kPerkPathfinder);
  // The lower bound also guards the division, since the perk's rank can bring the difficulty to 0
  // or below.
  difficulty = std::clamp(difficulty, 1, kDifficultyMax);
  if (state.pass_counter / difficulty < 1) return;
  // A negative error takes the straight step along the longer axis, otherwise the diagonal one.
  // The same choice must pick the increment further down, or the walk drifts off its line.
  const bool along = state.line_error < 0;
  const int step_x = along ? state.step_a_x : state.step_b_x;
  const int step_y = along ? state.step_a_y : state.step_b_y;
  // Tested before the position changes, so the party stops in front of the obstacle, and the area
  // there becomes the current one.
  if (wmIsBlocked(state.x + step_x, state.y + step_y) != 0) {
    stop_travel();
    area_from_position();
    return;
  }
  state.x += step_x;
  state.y += step_y;
  state.line_error += along ? state.increment_a : state.increment_b;
  scroll_view(step_x, step_y);
  if (--state.steps == 0) stop_travel();
}

int wmIsMoving() { return state.moving; }

// Advances the clock in pieces that end at queued events, so each is processed at its own time.
// For 100 ticks with an event due in 30, the clock moves 30, the queue runs, and then the other 70
// follow. A nonzero result from the queue returns 1 at once and drops the time left.
int wmPassTime(int ticks) {
  GameTime left = ticks > 0 ? GameTime(ticks) : 0;
  while (left > 0) {
    const GameTime now = game_time_ticks();
    const GameTime next = queue_next_time();
    GameTime piece = left;
    if (next > now && next - now < left) piece = next - now;
    game_time_add_ticks(piece);
    left -= piece;
    wmDrawDayNightDial(1);
    wmDrawDateTime(1);
    if (queue_process() != 0) return 1;
  }
  return 0;
}

// Texts, entrances, the car and the fog ------------------------------------------------------

namespace {

constexpr const char* kMessageFile = "game\\worldmap.msg";
constexpr int kMessageNoFuel = 1502;
// The area of the car, hidden while the party drives it.
constexpr int kAreaCar = 21;
// The map a jump to the world map asks for.
constexpr int kJumpWorldMap = -2;
// Perk 45 widens the sight around the party to two sub-tiles.
constexpr int kPerkScout = 45;
constexpr int kFillSouth = 2;
constexpr int kFillWest = 4;

MessageList messages{};

// a / b and a mod b rounded towards minus infinity, for offsets that carry
// into neighbouring tiles.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// The result lies in 0 to b - 1 for a positive b: -1 mod 7 gives 6, where the % operator would
// give -1 and index before the array.
int floor_mod(int64_t a, int64_t b) { return int(a - floor_div(a, b) * b); }

int tile_rows() {
  const WmTables& t = wm_tables();
  return t.num_horizontal_tiles > 0 ? static_cast<int>(t.tiles.size()) / t.num_horizontal_tiles : 0;
}

// The list is released before it is set up again, so a repeated start-up doesn't keep the earlier
// texts.
int wm_messages_load() {
  message_exit(&messages);
  message_init(&messages);
  if (message_load(&messages, kMessageFile) != 1) {
    debug_printf("\nwmWorldMap_init: couldn't load %s\n", kMessageFile);
    return -1;
  }
  return 0;
}

int wm_messages_free() { return message_exit(&messages) == 1 ? 0 : -1; }

}  // namespace

MessageList* wmMessageList() { return &messages; }

const char* wmMessageText(int number) {
  MessageListItem item{};
  item.num = number;
  return message_search(&messages, &item) == 1 ? item.text : nullptr;
}

// Takes the first entrance whose state is 1. If there is none, entrance 0 is switched on and used,
// and that change stays in the table and goes into later saves.
int wmAreaDefaultEntrance(int* map) {
  *map = -1;
  AreaInfo* info = area_at(state.current_area);
  if (info == nullptr || info->entrance_count <= 0) return -1;
  const int count = std::min(info->entrance_count, kWmEntranceMax);
  for (int e = 0; e < count; ++e) {
    if (info->entrances[e].state == 1) {
      *map = info->entrances[e].map;
      return 0;
    }
  }
  info->entrances[0].state = 1;
  *map = info->entrances[0].map;
  return 0;
}

int wmEnterCar() {
  // Fuel is checked before anything changes, so a refusal leaves the party on foot and the car's
  // area as it was.
  if (wmFuelEmpty() != 0) {
    if (const char* text = wmMessageText(kMessageNoFuel)) monitor_print(text);
    return -1;
  }
  state.in_car = 1;
  const MapJump jump{kJumpWorldMap, 0, 0, 0};
  map_request_jump(&jump);
  wmAreaSetVisible(kAreaCar, 0, 1);
  wmAreaSetKnownState(kAreaCar, 0);
  return 0;
}

// Offsets may cross into neighbouring tiles. Column -1 of tile 5 in a world 4 tiles across carries
// from tile column 1 to 0, so the last column of tile 4 is set. A target beyond the world's edge
// returns -1 and doesn't wrap to the other side.
int wmSetSubTileFog(int tile, int column, int row, int dcolumn, int drow, int fog) {
  WmTables& t = wm_tables();
  const int across = t.num_horizontal_tiles;
  if (across <= 0 || tile < 0 || size_t(tile) >= t.tiles.size()) return -1;
  // 64 bits: a script's offsets may be anything.
  const int64_t c = int64_t(column) + dcolumn;
  const int64_t r = int64_t(row) + drow;
  const int64_t tile_column = tile % across + floor_div(c, kWmSubTileColumns);
  const int64_t tile_row = tile / across + floor_div(r, kWmSubTileRows);
  if (tile_column < 0 || tile_column >= across || tile_row < 0 || tile_row >= tile_rows()) {
    return -1;
  }
  SubTile& sub = t.tiles[size_t(tile_row * across + tile_column)]
                     .subtiles[floor_mod(r, kWmSubTileRows)][floor_mod(c, kWmSubTileColumns)];
  // A fog value of 1 is written just over 0, so looking at ground from afar doesn't undo a 2.
  // Other values are written as given.
  if (fog != 1 || sub.fog == 0) sub.fog = fog;
  return 0;
}

// Sets a square of 2 * radius + 1 sub-tiles a side to seen, 9 of them for radius 1, and then the
// centre to 2. Parts of the square outside the world are skipped, as wmSetSubTileFog refuses them.
int wmRevealArea(int x, int y, int radius) {
  const SubTile* centre = subtile_at(x, y);
  if (centre == nullptr) return -1;
  const WmTables& t = wm_tables();
  const int across = t.num_horizontal_tiles;
  const int tile = y / kWmTileHeight * across + x / kWmTileWidth % across;
  const int column = x % kWmTileWidth / kWmSubTileSize;
  const int row = y % kWmTileHeight / kWmSubTileSize;
  // Beyond the world's size in sub-tiles a wider square reveals no more.
  const int widest = std::max(across * kWmSubTileColumns, tile_rows() * kWmSubTileRows);
  radius = std::clamp(radius, 0, widest);
  for (int dr = -radius; dr <= radius; ++dr) {
    for (int dc = -radius; dc <= radius; ++dc) wmSetSubTileFog(tile, column, row, dc, dr, 1);
  }
  wmSetSubTileFog(tile, column, row, 0, 0, 2);
  if (centre->fill == kFillSouth) {
    for (int r = row - 1; r >= 1; --r) wmSetSubTileFog(tile, column, r, 0, 0, 2);
  } else if (centre->fill == kFillWest) {
    for (int c = column - 1; c >= 0; --c) wmSetSubTileFog(tile, c, row, 0, 0, 2);
    // In the leftmost column, tile - 1 would be the last tile of the row above, at the far side of
    // the world.
    if (tile % across != 0) {
      for (int c = 0; c < kWmSubTileColumns; ++c) wmSetSubTileFog(tile - 1, c, row, 0, 0, 2);
    }
  }
  return 0;
}

int wmRevealAroundPosition(int x, int y) {
  const int scout = obj_dude != nullptr ? perk_level(obj_dude, kPerkScout) : 0;
  return wmRevealArea(x, y, scout != 0 ? 2 : 1);
}

// Outside the world the fog reads 0, the same as unseen ground, so the return value is what tells
// the two apart.
int wmGetSubTileFog(int x, int y, int* fog) {
  const SubTile* sub = subtile_at(x, y);
  *fog = sub != nullptr ? sub->fog : 0;
  return sub != nullptr ? 0 : -1;
}
