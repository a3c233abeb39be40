// Fuzz target: the .pro reader of every type and subtype, and the writer of
// what it read, through the file layer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/db.h"
#include "scratch.h"
#include "world/proto.h"

namespace {

namespace fs = std::filesystem;

// The data folder inside the target's scratch folder.
fs::path data_folder() { return fs::path(fuzzscratch::folder()) / "data"; }

bool set_up() {
  fs::create_directories(data_folder());
  return db_init(data_folder().c_str(), nullptr, nullptr, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  if (!fuzzscratch::put("data/fuzz.pro", data, size)) {
    return 0;
  }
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
