// Fuzz target: the object block reader of map files (records, instance
// data, nested inventories and the read repairs) over an object map built
// in memory, with the prototypes it looks up made in the caches.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files/db.h"
#include "fuzz/art_lists.h"
#include "world/art.h"
#include "world/object.h"
#include "world/object_file.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> view(640 * 380);

const fs::path& root() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_obj_record_" + std::to_string(getpid()));
  return path;
}

// Items of lines 1..8 and scenery of lines 1..7, of the sample's subtypes.
void make_protos() {
  const int items[] = {kItemTypeWeapon, kItemTypeWeapon,    kItemTypeAmmo, kItemTypeArmor,
                       kItemTypeDrug,   kItemTypeContainer, kItemTypeKey,  kItemTypeMisc};
  const int scenery[] = {kSceneryTypeDoor,       kSceneryTypeStairs,   kSceneryTypeElevator,
                         kSceneryTypeLadderDown, kSceneryTypeLadderUp, kSceneryTypeGeneric,
                         kSceneryTypeGeneric};
  for (int line = 1; line <= 8; ++line) {
    Proto* p;
    if (proto_new_slot(kObjTypeItem, &p) == -1) return;
    proto_item_init(p, line);
    p->item.type = items[line - 1];
    proto_item_subdata_init(p, p->item.type);
  }
  for (int line = 1; line <= 7; ++line) {
    Proto* p;
    if (proto_new_slot(kObjTypeScenery, &p) == -1) return;
    proto_scenery_init(p, (kObjTypeScenery << 24) | line);
    p->scenery.type = scenery[line - 1];
    proto_scenery_subdata_init(p, p->scenery.type);
  }
  proto_set_max_entries(kObjTypeItem, 9);
  proto_set_max_entries(kObjTypeScenery, 8);
}

bool set_up() {
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root(), ec);
  });
  fs::create_directories(root() / "data");
  if (!fuzz_write_art_lists(root() / "data")) return false;
  if (db_init((root() / "data").c_str(), nullptr, nullptr, 0) != 0) return false;
  if (art_init() != 0) return false;
  tile_init(nullptr, 100, 100, 200, 200, view.data(), 640, 380, 640, nullptr);
  if (obj_init(view.data(), 640, 380, 640) != 0) return false;
  make_protos();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  FILE* f = std::fopen((root() / "data" / "fuzz.blk").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  XFile* in = db_fopen("fuzz.blk", "rb");
  if (in == nullptr) return 0;
  obj_load_all(in);
  db_fclose(in);
  // What was read is written again, then everything goes.
  XFile* out = db_fopen("out.blk", "wb");
  if (out != nullptr) {
    obj_save_all(out);
    db_fclose(out);
  }
  obj_remove_all();
  return 0;
}
