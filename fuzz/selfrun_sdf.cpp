// Fuzz target: the demo headers (selfrun\*.sdf): the list of demos, and
// each header read with its recording's and its map's names, which must end
// inside their fields whatever the file held.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/db.h"
#include "game/selfrun.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready()) return 0;
  if (!fuzzscratch::put("selfrun/fuzz.sdf", data, size)) {
    return 0;
  }
  char** names = nullptr;
  int count = 0;
  if (selfrun_get_list(&names, &count) != 0 || count < 1) std::abort();
  SelfrunData header;
  std::memset(&header, 'x', sizeof(header));
  const int result = selfrun_load_data("selfrun\\fuzz.sdf", &header);
  if (result == 0 && size < 30) std::abort();
  if (std::memchr(header.recording, '\0', sizeof(header.recording)) == nullptr ||
      std::memchr(header.map, '\0', sizeof(header.map)) == nullptr) {
    std::abort();
  }
  selfrun_free_list(&names);
  return 0;
}
