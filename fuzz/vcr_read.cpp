// Fuzz target: the input recorder's file reader. Records are read one after
// another until one fails; each read one is of a known type and took exactly
// its size from the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/db.h"
#include "platform/vcr.h"

namespace {

namespace fs = std::filesystem;

const fs::path& file() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_vcr_read_" + std::to_string(getpid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove(file(), ec);
    });
    return true;
  }();
  if (!ready) return 0;
  FILE* f = std::fopen(file().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  XFile* stream = db_fopen_trusted(file().c_str(), "rb");
  if (stream == nullptr) return 0;
  long at = 0;
  VcrEvent event{};
  while (vcr_load_record(&event, stream) == 1) {
    long size_read = event.type == VCR_EVENT_KEY ? kVcrKeyRecordSize : kVcrInitRecordSize;
    if (event.type < VCR_EVENT_INIT || event.type > VCR_EVENT_MOUSE) std::abort();
    at += size_read;
    if (db_ftell(stream) != at) std::abort();
  }
  db_fclose(stream);
  return 0;
}
