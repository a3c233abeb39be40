// Fuzz target: whole files read by the script library (datafileReadFile and
// the stream reader behind it). A plain file comes back byte for byte; one
// that starts with the gzip signature is read through zlib, damaged or not.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "files/db.h"
#include "int/datafile.h"
#include "int/memdbg.h"
#include "scratch.h"

namespace {

bool set_up() { return db_init(fuzzscratch::folder().c_str(), nullptr, nullptr, 0) == 0; }

bool is_gzip(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("fuzz.dat", data, size)) {
    return 0;
  }
  size_t read = 0;
  uint8_t* bytes = datafileReadFile("fuzz.dat", &read);
  if (bytes == nullptr) return 0;
  if (!is_gzip(data, size) && (read != size || (size > 0 && std::memcmp(bytes, data, size) != 0))) {
    std::abort();
  }
  intmemFree(bytes, __FILE__, __LINE__);
  return 0;
}
