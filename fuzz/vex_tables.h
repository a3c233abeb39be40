// What the wrist computer's table targets share: the game's global
// variables and the quests' texts in the scratch folder, read once.
#pragma once

#include <string>

#include "files/config.h"
#include "game/game.h"
#include "game/game_input.h"
#include "scratch.h"

namespace vexfuzz {

constexpr int kGlobalVars = 500;

inline bool set_up() {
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

}  // namespace vexfuzz
