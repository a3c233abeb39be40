// Fuzz target: "data\\worldmap.txt" as the world map's start-up reads it, the
// sample's copies of the other tables beside it.
#include "wm_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return wmfuzz::read_with("worldmap.txt", data, size);
}
