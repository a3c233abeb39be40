// Fuzz target: the input recorder's file reader. Records are read one after
// another until one fails; each read one is of a known type and took exactly
// its size from the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/db.h"
#include "platform/vcr.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzscratch::file("input.vcr");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  XFile* stream = db_fopen_trusted(path.c_str(), "rb");
  if (stream == nullptr) return 0;
  long at = 0;
  VcrEvent event{};
  while (vcr_load_record(&event, stream) == 1) {
    if (event.type < VCR_EVENT_INIT || event.type > VCR_EVENT_MOUSE) std::abort();
    at += event.type == VCR_EVENT_KEY ? kVcrKeyRecordSize : kVcrInitRecordSize;
    if (db_ftell(stream) != at) std::abort();
  }
  db_fclose(stream);
  return 0;
}
