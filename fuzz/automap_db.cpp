// Fuzz target: "AUTOMAP.DB" as a save slot may bring it back. Whatever it
// holds, reading the header and every entry it names never reads past the
// file or the grid; storing a level either fails and leaves the file as it
// was, or leaves a database whose header and stored level read back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "files/config.h"
#include "files/xfile.h"
#include "game/game.h"
#include "scratch.h"
#include "screens/worldmap/automap.h"
#include "world/map.h"
#include "world/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    if (config_init(&game_config) != 1) return false;
    config_set_string(&game_config, "system", "master_patches", fuzzscratch::folder().c_str());
    return true;
  }();
  if (!ready) return 0;
  if (!fuzzscratch::put("MAPS/AUTOMAP.DB", data, size)) return 0;

  AutomapHeader* header = nullptr;
  if (ReadAMList(&header) == 0) {
    if (header == nullptr) __builtin_trap();
    for (int i = 0; i < kAutomapEntries; ++i) {
      if (header->offsets[i] > 0) AM_ReadEntry(i / kAutomapElevations, i % kAutomapElevations);
    }
  }

  // The ground level of map 3, with nothing on it.
  map_data.map_index = 3;
  map_elevation = 0;
  const std::string before = fuzzscratch::get("MAPS/AUTOMAP.DB");
  const int stored = automap_vex_save();
  if (stored == -1 && fuzzscratch::get("MAPS/AUTOMAP.DB") != before) __builtin_trap();
  if (stored == 1) {
    if (ReadAMList(&header) != 0 || AM_ReadEntry(3, 0) != 0) __builtin_trap();
    for (int i = 0; i < 10000; ++i) {
      if (automap_grid()[i] != 0) __builtin_trap();
    }
  }
  return 0;
}
