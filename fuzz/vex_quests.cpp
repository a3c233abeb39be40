// Fuzz target: the quest table "data\\quests.txt" as the wrist computer
// reads it with its descriptions: the records come sorted by location and
// every global variable they name exists.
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
  if (!fuzzscratch::put("data/quests.txt", data, size)) return 0;
  xfile_forget_names();
  if (vex_load_quests() != 0) return 0;
  const std::vector<VexQuest>& quests = vex_quests();
  for (size_t i = 0; i < quests.size(); ++i) {
    if (quests[i].gvar < 0 || quests[i].gvar >= kGlobalVars) std::abort();
    if (i > 0 && quests[i - 1].location > quests[i].location) std::abort();
  }
  vex_free_quests();
  if (!vex_quests().empty()) std::abort();
  return 0;
}
