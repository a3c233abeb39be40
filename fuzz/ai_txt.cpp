// Fuzz target: the combat-behaviour packets "data\\ai.txt" as the AI's
// start-up reads them: a table read whole or not at all, every packet's
// word settings within their lists, and lookups and setters that hold up
// over whatever was read.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "files/config.h"
#include "files/db.h"
#include "files/message.h"
#include "files/xfile.h"
#include "game/game.h"
#include "rules/combat_ai.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
  static const fs::path path = fuzzscratch::folder();
  return path;
}

// The sample's texts beside the table, so that a failed start-up is the table's.
bool set_up() {
  fs::create_directories(root() / "data" / "data");
  std::error_code ec;
  fs::copy(fs::path(VL_SAMPLE_DIR) / "text", root() / "data" / "text", fs::copy_options::recursive,
           ec);
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  config_set_value(&game_config, "preferences", "language_filter", 0);
  message_set_config(&game_config);
  return db_init((root() / "data").c_str(), nullptr, nullptr, 0) == 0;
}

bool within(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  FILE* f = std::fopen((root() / "data" / "data" / "ai.txt").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  xfile_forget_names();
  const int result = combat_ai_init();
  const int count = combat_ai_packet_count();
  if (result == -1 && count != 0) __builtin_trap();
  for (int i = 0; i < count; ++i) {
    const AIPacket* p = combat_ai_packet_at(i);
    if (p == nullptr || p->name == nullptr) __builtin_trap();
    if (!within(p->area_attack_mode, -1, 4) || !within(p->run_away_mode, -1, 5) ||
        !within(p->best_weapon, -1, 7) || !within(p->distance, -1, 4) ||
        !within(p->attack_who, -1, 4) || !within(p->chem_use, -1, 5) ||
        !within(p->disposition, -2, 4) || (p->hurt_too_much & ~0x7C) != 0) {
      __builtin_trap();
    }
    if (ai_packet_by_number(p->packet_num) == nullptr) __builtin_trap();
    ai_packet_name(p->packet_num);
  }
  if (count == 0 && ai_packet_by_number(0) != nullptr) __builtin_trap();
  combat_ai_exit();
  if (combat_ai_packet_count() != 0) __builtin_trap();
  return 0;
}
