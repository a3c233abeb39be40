// Fuzz target: the .pro reader of every type and subtype, and the writer of
// what it read, through the file layer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/db.h"
#include "world/proto.h"

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_proto_read_" + std::to_string(getpid()));
  return path;
}

bool set_up() {
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(root(), ec);
  });
  fs::create_directories(root() / "data");
  return db_init((root() / "data").c_str(), nullptr, nullptr, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  FILE* f = std::fopen((root() / "data" / "fuzz.pro").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  XFile* in = db_fopen("fuzz.pro", "rb");
  if (in == nullptr) return 0;
  Proto proto;
  memset(&proto, 0, sizeof(proto));
  const int result = proto_read(&proto, in);
  db_fclose(in);
  if (result == 0) {
    XFile* out = db_fopen("out.pro", "wb");
    if (out != nullptr) {
      proto_write(&proto, out);
      db_fclose(out);
    }
  }
  return 0;
}
