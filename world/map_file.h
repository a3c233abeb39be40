// Map files and map jumps: the .MAP/.SAV format (header, variables, squares,
// scripts, objects), loading with the aging of a map left long ago, saving,
// the editor's save-as, the reset to an empty map, and the map jump carried
// out once per frame.
#pragma once

#include <cstdint>

#include "files/xfile.h"

constexpr int kMapVersion = 20;
constexpr int kMapVersionOld = 19;
constexpr int kMapNameSize = 16;
constexpr int kMapReservedWords = 44;
constexpr int kMapHeaderBytes = 236;
// Header flags.
constexpr int32_t kMapSavedCopy = 0x1;
inline int32_t map_elevation_empty_flag(int elevation) { return 2 << elevation; }
// The view centre of an empty map.
constexpr int kMapDefaultTile = 20100;
// Game time ticks.
constexpr int kTicksPerHour = 36000;

struct MapHeader {
  int32_t version;
  char name[kMapNameSize];
  int32_t entrance_tile;
  int32_t entrance_elevation;
  int32_t entrance_rotation;
  int32_t local_count;
  int32_t script_index;  // 1 + the scripts.lst index; 0 or less: none
  int32_t flags;
  int32_t darkness;  // always written as 1
  int32_t global_count;
  int32_t map_index;
  uint32_t last_visit_time;
  int32_t reserved[kMapReservedWords];
};

// A request to change maps: map 0 none, -1 and -2 the world map, else a map
// index; a tile of 0 or -1 keeps the place the load chooses.
struct MapJump {
  int map;
  int elevation;
  int tile;
  int rotation;
};

extern MapHeader map_data;

int map_load(const char* name);
int map_load_by_index(int map);
int map_load_saved(const char* name);
int map_read(XFile* stream);
int map_save();
int map_save_as();
int map_save_named(const char* name);
int map_write(XFile* stream);
int map_save_in_game(int flags);
void map_reset();
int map_request_jump(const MapJump* jump);
const MapJump& map_pending_jump();
int map_process_jump();
int map_read_header(MapHeader* header, XFile* stream);
int map_write_header(const MapHeader* header, XFile* stream);
int map_read_squares(XFile* stream, int flags);
void map_reset_squares();
void map_place_dude();
void map_fix_who_hit_me();
int map_age_critters();
int map_make_folders();

// What the object and script readers ask of the map being read.
int map_file_version();
int map_file_flags();
void map_set_file_header(int version, int flags);
int map_is_loaded();
int map_is_saved_copy();
// The game time of the last visit (the header's last-left time), 0 when none.
uint32_t map_time_mark();
void map_set_time_mark(uint32_t ticks);
