// Fuzz target: the script list (scripts\scripts.lst): its lines counted,
// its entries read with their local-variable counts, looked up by index and
// by name, and a name appended and the list read again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/db.h"
#include "game/scripts.h"
#include "game/scripts_internal.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready()) return 0;
  if (!fuzzscratch::put("scripts/scripts.lst", data, size)) {
    return 0;
  }
  scr_list_count();
  if (scr_list_load() == 0) {
    const int entries = scr_list_size();
    if (entries < 0) std::abort();
    for (int i = 0; i < entries; ++i) {
      const char* name = scr_list_name(i);
      if (name == nullptr || std::strlen(name) > size) std::abort();
      (void)scr_list_local_vars(i);
      char found[64];
      (void)scr_index_to_name(i, found);
      (void)scr_list_find(name);
    }
    // Out of range.
    (void)scr_list_local_vars(entries);
    (void)scr_list_name(-1);
    (void)scr_list_index_of("fuzzadd");
    if (scr_list_append("fuzzadd") == 0) {
      scr_list_count();
      scr_list_load();
    }
  }
  scr_list_free();
  return 0;
}
