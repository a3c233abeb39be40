// Fuzz target: the datadisk table "data\\datadisk.txt" as the wrist
// computer reads it: every global variable a record names exists.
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
  if (!fuzzscratch::put("data/datadisk.txt", data, size)) return 0;
  xfile_forget_names();
  if (vex_load_datadisks() != 0) return 0;
  for (const VexDatadisk& disk : vex_datadisks()) {
    if (disk.gvar < 0 || disk.gvar >= vexfuzz::kGlobalVars) std::abort();
  }
  vex_free_datadisks();
  if (!vex_datadisks().empty()) std::abort();
  return 0;
}
