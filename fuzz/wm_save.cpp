// Fuzz target: the world map's save block (a saved game's row and
// "worldmap.dat") over the sample's tables. A block that loads saves again
// as a block that loads and saves byte for byte the same.
#include <string>

#include "files/db.h"
#include "screens/worldmap/worldmap.h"
#include "wm_tables.h"

namespace {

bool set_up() {
  static const std::string maps = wmfuzz::sample_table("maps.txt");
  static const std::string city = wmfuzz::sample_table("city.txt");
  static const std::string world = wmfuzz::sample_table("worldmap.txt");
  if (!fuzzscratch::files_ready() || !fuzzscratch::put("data/maps.txt", maps) ||
      !fuzzscratch::put("data/city.txt", city) || !fuzzscratch::put("data/worldmap.txt", world)) {
    return false;
  }
  xfile_forget_names();
  return wm_config_read(nullptr) == 0;
}

int load(const char* name) {
  XFile* stream = db_fopen(name, "rb");
  if (stream == nullptr) return -2;
  const int result = wmWorldMap_load(stream);
  db_fclose(stream);
  return result;
}

std::string save(const char* name) {
  XFile* stream = db_fopen(name, "wb");
  if (stream == nullptr) return "";
  const int result = wmWorldMap_save(stream);
  db_fclose(stream);
  if (result != 0) __builtin_trap();
  xfile_forget_names();
  return fuzzscratch::get(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("block.sav", data, size)) return 0;
  xfile_forget_names();
  if (load("block.sav") != 0) return 0;
  const std::string first = save("first.sav");
  if (load("first.sav") != 0) __builtin_trap();
  if (save("second.sav") != first) __builtin_trap();
  wmfuzz::check_bounds();
  return 0;
}
