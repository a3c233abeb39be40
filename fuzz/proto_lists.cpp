// Fuzz target: the prototype lists (proto\<type>\<type>.lst). The input is
// the item, critter and scenery lists cut at the part separator, over the
// sample's prototypes and texts. Every line of each list is turned into its
// file name and its prototype loaded; then the lists are searched and a
// name is appended.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "game/game.h"
#include "scratch.h"
#include "world/proto.h"

namespace {

namespace fs = std::filesystem;

// The lines asked for in each list: a few more than the sample's lists hold.
constexpr int kAskedMax = 12;
constexpr const char* kFuzzedLists[] = {"proto/items/items.lst", "proto/critters/critters.lst",
                                        "proto/scenery/scenery.lst"};

bool set_up() {
  const fs::path dir = fuzzscratch::folder();
  std::error_code ec;
  for (const char* part : {"proto", "text"}) {
    fs::copy(fs::path(VL_SAMPLE_DIR) / part, dir / part, fs::copy_options::recursive, ec);
    if (ec) return false;
  }
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  config_set_string(&game_config, "system", "master_patches", dir.c_str());
  message_set_config(&game_config);
  return db_init(dir.c_str(), nullptr, nullptr, 0) == 0 && proto_init() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  const std::vector<std::string> lists = fuzzscratch::parts(data, size, 3);
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!fuzzscratch::put(kFuzzedLists[i], lists[i])) return 0;
  }
  proto_count_lists();
  for (int type = 0; type < kObjTypeCount; ++type) {
    for (int line = 0; line <= kAskedMax; ++line) {
      const int pid = (type << 24) | line;
      char name[16];
      if (proto_get_file_name(pid, name, sizeof(name)) == 0) {
        if (std::strlen(name) >= sizeof(name)) std::abort();
        int count = 0;
        (void)proto_list_contains(pid, name, &count);
      }
      Proto* proto = nullptr;
      if (proto_load(pid, &proto) == 0 && proto == nullptr) std::abort();
    }
  }
  char added[16] = "fuzzadd";
  (void)proto_list_append(0x00000001, added, sizeof(added));
  proto_reset();  // the cache of what was loaded emptied
  return 0;
}
