// The host's event-script reader on arbitrary files: refused or loaded,
// never a crash or a read past the line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host/host.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = fuzzscratch::file("events.txt");
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The reader names bad lines on standard error, which stays open: the
  // sanitizers report there.
  host_event_script_load(path.c_str());
  host_event_script_pending();
  return 0;
}
