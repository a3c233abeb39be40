// Fuzz target: the datadisk table "data\\datadisk.txt" as the wrist
// computer reads it: every global variable a record names exists.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "files/xfile.h"
#include "game/game.h"
#include "game/game_input.h"
#include "scratch.h"
#include "screens/vex.h"

namespace {

constexpr int kGlobalVars = 500;

bool set_up() {
  if (!fuzzscratch::files_ready()) return false;
  if (config_init(&game_config) != 1) return false;
  config_set_string(&game_config, "system", "language", "english");
  std::string vars = "GAME_GLOBAL_VARS:\n";
  for (int i = 0; i < kGlobalVars; ++i) vars += "GVAR_" + std::to_string(i) + " := 0;\n";
  if (!fuzzscratch::put("data/bastion13.gam", vars)) return false;
  const std::string texts = "{100}{}{A quest}\n";
  if (!fuzzscratch::put("text/english/game/quests.msg", texts)) return false;
  return game_load_info() == 0 && game_global_vars_count() == kGlobalVars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("data/datadisk.txt", data, size)) return 0;
  xfile_forget_names();
  if (vex_load_datadisks() != 0) return 0;
  for (const VexDatadisk& disk : vex_datadisks()) {
    if (disk.gvar < 0 || disk.gvar >= kGlobalVars) std::abort();
  }
  vex_free_datadisks();
  if (!vex_datadisks().empty()) std::abort();
  return 0;
}
