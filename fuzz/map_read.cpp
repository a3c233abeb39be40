// Fuzz target: the map reader (header, variables, squares, the script
// section and the object block) through map_load, as the game loads a map
// of its maps folder; a map read is drawn once into the view.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "fuzz/art_lists.h"
#include "game/game.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> view(640 * 380);

const fs::path& root() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_map_read_" + std::to_string(getpid()));
  return path;
}

bool set_up() {
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root(), ec);
  });
  fs::create_directories(root() / "data" / "maps");
  if (!fuzz_write_art_lists(root() / "data")) return false;
  if (chdir(root().c_str()) != 0) return false;
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "master_patches", "data");
  if (db_init("data", nullptr, nullptr, 0) != 0) return false;
  if (art_init() != 0) return false;
  tile_init(nullptr, 100, 100, 200, 200, view.data(), 640, 380, 640, nullptr);
  if (obj_init(view.data(), 640, 380, 640) != 0) return false;
  map_make_folders();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  FILE* f = std::fopen("data/maps/fuzz.map", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  xfile_forget_names();
  map_load("fuzz.map");
  // Nothing is saved on leaving: the next input starts from an empty map.
  map_data.name[0] = '\0';
  obj_remove_all();
  return 0;
}
