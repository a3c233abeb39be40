// Fuzz target: the reader of the saved timed-event queue, with events
// queued before the load that must survive a failed one.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/db.h"
#include "game/queue.h"

namespace {

namespace fs = std::filesystem;

const fs::path& file() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_queue_load_" + std::to_string(getpid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    std::atexit([] {
      std::error_code ec;
      fs::remove(file(), ec);
    });
    return queue_init() == 0;
  }();
  if (!ready) return 0;
  FILE* f = std::fopen(file().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  queue_add(5, nullptr, nullptr, kQueueSneak);
  XFile* stream = db_fopen_trusted(file().c_str(), "rb");
  if (stream != nullptr) {
    int result = queue_load(stream);
    db_fclose(stream);
    if (result == -1 && queue_count() != 1) std::abort();
    // What was read goes out again and through the type table's own
    // clean-up.
    queue_leave_map();
  }
  queue_reset();
  return 0;
}
