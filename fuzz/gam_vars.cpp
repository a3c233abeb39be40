// Fuzz target: the .GAM variable files (the game's global variables and a
// map's), read with the marker line they start after and without one. Every
// read gives a count of values with a table of exactly that many.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/db.h"
#include "game/game_input.h"
#include "platform/mem.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready()) return 0;
  if (!fuzzscratch::put("vars.gam", data, size)) {
    return 0;
  }
  for (const char* marker :
       {kGameGlobalVarsMarker, "MAP_GLOBAL_VARS:", static_cast<const char*>(nullptr)}) {
    int count = -1;
    int32_t* vars = nullptr;
    if (game_load_global_vars("vars.gam", marker, &count, &vars) != 0) std::abort();
    if (count < 0 || (count > 0) != (vars != nullptr)) std::abort();
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += vars[i];  // every value is there to read
    (void)sum;
    if (vars != nullptr) internal_free(vars);
  }
  return 0;
}
