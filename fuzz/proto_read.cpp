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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready()) return 0;
  if (!fuzzscratch::put("fuzz.pro", data, size)) {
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
