// Fuzz target: the saved combat block as a load reads it, over a world of
// the player and two critters on elevation 0 (combat ids 0, 1, 2 before
// every input). A failed read leaves combat off; a good one gives a list
// of every critter with each combat id at its place, the player listed,
// no animation pending, and a block that saves and loads back to the same
// bytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "rules/combat.h"
#include "rules/perk.h"
#include "rules/stat.h"
#include "scratch.h"
#include "world/art.h"
#include "world/map.h"
#include "world/object.h"
#include "world/proto.h"
#include "world/tile.h"

namespace {

constexpr int kMiddle = 20100;
constexpr int32_t kCritterPid = 0x01000001;

std::vector<uint8_t> view(640 * 380);
std::vector<int32_t> squares(3 * kSquareGridSize, (1 << 16) | 1);
int32_t* square_rows[3];
Object* critters[3];

bool set_up_steps();
bool set_up() {
  const bool ok = set_up_steps();
  if (!ok) std::fprintf(stderr, "fuzz_combat_load: set-up failed\n");
  return ok;
}

bool set_up_steps() {
  // The sample's prototypes, texts and art in a folder of the target's own,
  // as the game's data folder holds them.
  const std::filesystem::path data = std::filesystem::path(fuzzscratch::folder()) / "data";
  for (const char* part : {"proto", "text", "art"}) {
    const std::filesystem::path from = std::filesystem::path(VL_SAMPLE_DIR) / part;
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (std::filesystem::exists(from)) {
      std::filesystem::copy(from, data / part, std::filesystem::copy_options::recursive, ec);
    }
  }
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  config_set_string(&game_config, "system", "master_patches", data.c_str());
  config_set_value(&game_config, "preferences", "language_filter", 0);
  message_set_config(&game_config);
  if (db_init(data.c_str(), nullptr, nullptr, 0) != 0 || art_init() != 0) return false;
  for (int e = 0; e < 3; ++e) square_rows[e] = squares.data() + e * kSquareGridSize;
  tile_init(square_rows, 100, 100, 200, 200, view.data(), 640, 380, 640, nullptr);
  if (obj_init(view.data(), 640, 380, 640) != 0 || stat_init() != 0 || perk_init() != 0 ||
      proto_init() != 0)
    return false;
  map_elevation = 0;
  obj_dude->flags &= ~kObjectHidden;
  obj_change_fid(obj_dude, art_id(kArtCritters, 0, 0, 0, 0), nullptr);
  obj_move_to_tile(obj_dude, kMiddle, 0, nullptr);
  critters[0] = obj_dude;
  for (int i = 1; i < 3; ++i) {
    if (obj_pid_new(&critters[i], kCritterPid) == -1) return false;
    obj_move_to_tile(critters[i], kMiddle + 2 * i, 0, nullptr);
  }
  combat_reset();
  return true;
}

bool save_to(const std::string& name, std::string* bytes) {
  XFile* stream = xfile_open_flags(fuzzscratch::file(name).c_str(), "wb", kXFileTrusted);
  if (stream == nullptr) return false;
  const int result = combat_save(stream);
  xfile_close(stream);
  if (result != 0) return false;
  FILE* in = std::fopen(fuzzscratch::file(name).c_str(), "rb");
  if (in == nullptr) return false;
  bytes->clear();
  char chunk[256];
  for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), in)) > 0;) bytes->append(chunk, n);
  std::fclose(in);
  return true;
}

int load_from(const std::string& name) {
  XFile* stream = xfile_open_flags(fuzzscratch::file(name).c_str(), "rb", kXFileTrusted);
  if (stream == nullptr) return -2;
  const int result = combat_load(stream);
  xfile_close(stream);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  combat_reset();
  for (int i = 0; i < 3; ++i) critters[i]->cid = i;
  if (!fuzzscratch::put("combat.bin", data, size)) return 0;
  const int result = load_from("combat.bin");
  if (result == -2) return 0;
  if (result == -1) {
    if (isInCombat() != 0 || combat_list_count() != 0) __builtin_trap();
    return 0;
  }
  if (isInCombat() == 0) return 0;
  if (combat_list_count() != 3 || combat_pending_animations != 0) __builtin_trap();
  if (combat_list_active_count() + combat_list_inactive_count() > 3) __builtin_trap();
  bool player = false;
  for (int i = 0; i < 3; ++i) {
    Object* o = combat_list_entry(i);
    if (o == nullptr || o->cid != i) __builtin_trap();
    player = player || o == obj_dude;
  }
  if (!player) __builtin_trap();
  std::string first;
  std::string second;
  if (!save_to("first.bin", &first)) __builtin_trap();
  combat_reset();
  if (load_from("first.bin") != 0) __builtin_trap();
  if (!save_to("second.bin", &second) || first != second) __builtin_trap();
  combat_reset();
  return 0;
}
