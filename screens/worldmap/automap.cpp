#include "screens/worldmap/automap.h"

#include <string>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "world/map_file.h"

namespace {

constexpr int kDatabaseVersion = 1;
constexpr int kEntryOffsets = 480;  // 160 maps by 3 elevations
constexpr int kNeverKept = 9;       // maps 0, 1 and 2 are never kept
constexpr int kEmptyDatabaseSize = 1 + 4 + kEntryOffsets * 4;

// The working database under the patch folder's MAPS.
std::string database_path() {
  char* patches = nullptr;
  if (config_get_string(&game_config, "system", "master_patches", &patches) != 1 ||
      patches == nullptr) {
    patches = const_cast<char*>("DATA");
  }
  std::string root = patches;
  bool rooted = root[0] == '\\' || root[0] == '/' || root[0] == '.';
  return (rooted ? "" : ".\\") + root + "\\MAPS\\AUTOMAP.DB";
}

// interim: a fresh database holds only its header (no map is stored in it until the automap is
// built), so that saved games carry one.
int create_database() {
  map_make_folders();
  XFile* stream = db_fopen_trusted(database_path().c_str(), "wb");
  if (stream == nullptr) return -1;
  bool ok = db_fwrite_byte(stream, kDatabaseVersion) == 0 &&
            db_fwrite_int(stream, kEmptyDatabaseSize) == 0;
  for (int i = 0; i < kEntryOffsets && ok; i++) {
    ok = db_fwrite_int(stream, i < kNeverKept ? -1 : 0) == 0;
  }
  return db_fclose(stream) == 0 && ok ? 0 : -1;
}

}  // namespace

// interim: a fresh database with no maps in it.
int automap_init() {
  create_database();
  return 0;
}

// interim: a fresh database with no maps in it.
int automap_reset() {
  create_database();
  return 0;
}

// interim: the working database goes; nothing else is kept.
int automap_exit() {
  xfile_remove(database_path().c_str());
  return 0;
}

// interim: the automap window is not built yet; it closes at once.
void automap_run(int /*in_game*/, int /*scanner*/) {}

// interim: no automap database is kept yet.
int automap_vex_save() { return 0; }
namespace {
int32_t automap_save_words[1];
}  // namespace

// interim: the automap flags are held as they were read until the module is built.
int automap_save(XFile* stream) { return db_fwrite_int_count(stream, automap_save_words, 1); }

// interim: the automap flags are held as they were read until the module is built.
int automap_load(XFile* stream) { return db_fread_int_count(stream, automap_save_words, 1); }

// interim: the bodies below come with the automap database.
namespace {
AutomapHeader stub_header{};
}  // namespace
void automap_draw(int /*window*/, int /*elevation*/, const uint8_t* /*background*/, int /*flags*/) {
}
int AM_ReadEntry(int /*map*/, int /*elevation*/) { return -1; }
int automap_draw_vex(int /*window*/, int /*map*/, int /*elevation*/) { return -1; }
int ReadAMList(AutomapHeader** out) {
  if (out != nullptr) *out = &stub_header;
  return -1;
}
int automap_map_listed(int /*map*/) { return -1; }
int automap_is_kept(int /*map*/, int /*elevation*/) { return 0; }
