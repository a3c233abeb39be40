// The world map's table readers under fuzzing: the input stands for one of
// the three files, the sample's own copies stand for the others, and what
// was read must hold to the records' bounds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "files/xfile.h"
#include "scratch.h"
#include "screens/worldmap/worldmap_tables.h"

namespace wmfuzz {

// The sample's copy of a table, "" when it cannot be read.
inline std::string sample_table(const char* name) {
  FILE* f = std::fopen((std::filesystem::path(VL_SAMPLE_DIR) / "data" / name).c_str(), "rb");
  if (f == nullptr) return "";
  std::string text;
  char block[4096];
  size_t n = 0;
  while ((n = std::fread(block, 1, sizeof(block), f)) > 0) text.append(block, n);
  std::fclose(f);
  return text;
}

inline void check_bounds() {
  const WmTables& t = wm_tables();
  for (const MapInfo& m : t.maps) {
    if (m.ambient_count < 0 || m.ambient_count > kWmAmbientMax) __builtin_trap();
    if (m.start_count < 0 || m.start_count > kWmStartPointMax) __builtin_trap();
    for (int i = 0; i < m.start_count; ++i) {
      if (m.starts[i].tile < 0 || m.starts[i].tile >= kWmHexTiles) __builtin_trap();
    }
  }
  for (const AreaInfo& a : t.areas) {
    if (a.entrance_count < 0 || a.entrance_count > kWmEntranceMax) __builtin_trap();
  }
  for (const TerrainType& terrain : t.terrains) {
    if (terrain.map_count < 0 || terrain.map_count > kWmTerrainMapMax) __builtin_trap();
  }
  for (const EncounterTable& table : t.tables) {
    if (table.entry_count < 0 || table.entry_count > kWmEntryMax) __builtin_trap();
    for (int e = 0; e < table.entry_count; ++e) {
      const EncounterEntry& entry = table.entries[e];
      if (entry.group_count < 0 || entry.group_count > kWmGroupMax) __builtin_trap();
      if (entry.condition.count < 0 || entry.condition.count > kWmTermMax) __builtin_trap();
    }
  }
  for (const EncBaseType& b : t.base_types) {
    if (b.critter_count < 0 || b.critter_count > kWmCritterTypeMax) __builtin_trap();
    for (int c = 0; c < b.critter_count; ++c) {
      if (b.critters[c].item_count < 0 || b.critters[c].item_count > kWmItemMax) __builtin_trap();
    }
  }
  if (!t.tiles.empty() && (t.num_horizontal_tiles <= 0 ||
                           t.tiles.size() % static_cast<size_t>(t.num_horizontal_tiles) != 0)) {
    __builtin_trap();
  }
  // Every position of the world and just outside answers.
  const int w = wm_world_width();
  const int h = wm_world_height();
  for (int y = -1; y <= h; y += 37) {
    for (int x = -1; x <= w; x += 41) wmIsBlocked(x, y);
  }
}

// Writes the three tables (the input in place of `fuzzed`) and reads them.
inline int read_with(const char* fuzzed, const uint8_t* data, size_t size) {
  static const std::string maps = sample_table("maps.txt");
  static const std::string city = sample_table("city.txt");
  static const std::string world = sample_table("worldmap.txt");
  if (!fuzzscratch::files_ready()) return 0;
  const struct {
    const char* name;
    const std::string* text;
  } files[] = {{"maps.txt", &maps}, {"city.txt", &city}, {"worldmap.txt", &world}};
  for (const auto& f : files) {
    const std::string path = std::string("data/") + f.name;
    const bool ok = std::string(f.name) == fuzzed ? fuzzscratch::put(path, data, size)
                                                  : fuzzscratch::put(path, *f.text);
    if (!ok) return 0;
  }
  xfile_forget_names();
  const char* fatal = nullptr;
  wm_config_read(&fatal);
  check_bounds();
  wm_tables_free();
  return 0;
}

}  // namespace wmfuzz
