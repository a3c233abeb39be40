// Fuzz target: the quest table "data\\quests.txt" as the wrist computer
// reads it with its descriptions: the records come sorted by location and
// every global variable they name exists.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/db.h"
#include "files/xfile.h"
#include "screens/vex.h"
#include "vex_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = vexfuzz::set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("data/quests.txt", data, size)) return 0;
  xfile_forget_names();
  if (vex_load_quests() != 0) return 0;
  const std::vector<VexQuest>& quests = vex_quests();
  for (size_t i = 0; i < quests.size(); ++i) {
    if (quests[i].gvar < 0 || quests[i].gvar >= vexfuzz::kGlobalVars) std::abort();
    if (i > 0 && quests[i - 1].location > quests[i].location) std::abort();
  }
  vex_free_quests();
  if (!vex_quests().empty()) std::abort();
  return 0;
}
