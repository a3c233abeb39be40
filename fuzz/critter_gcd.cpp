// Fuzz target: the character-file reader and the critter block reader on
// the same bytes. A failed character read leaves the player as it was; a
// block that was read goes out again unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "files/db.h"
#include "rules/critter.h"
#include "scratch.h"
#include "world/proto.h"
#include "world/proto_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzscratch::files_ready()) return 0;
  if (!fuzzscratch::put("fuzz.gcd", data, size)) {
    return 0;
  }

  Proto* player = nullptr;
  if (proto_ptr(kDudePid, &player) == -1 || player == nullptr) return 0;
  std::memset(&player->critter.data, 0x5A, sizeof(CritterProtoData));
  const CritterProtoData before = player->critter.data;
  if (critter_read_player_file("fuzz.gcd") == -1 &&
      std::memcmp(&before, &player->critter.data, sizeof(before)) != 0)
    std::abort();
  if (critter_name(nullptr) == nullptr) std::abort();

  XFile* in = db_fopen("fuzz.gcd", "rb");
  if (in == nullptr) return 0;
  CritterProtoData block;
  const int result = critter_read_data(in, &block);
  db_fclose(in);
  if (result == 0 && size >= size_t(kCritterDataBytes)) {
    XFile* out = db_fopen("out.dat", "wb");
    if (out == nullptr) return 0;
    critter_write_data(out, &block);
    db_fclose(out);
    FILE* back = std::fopen(fuzzscratch::file("out.dat").c_str(), "rb");
    if (back == nullptr) return 0;
    uint8_t bytes[kCritterDataBytes];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), back);
    std::fclose(back);
    if (got != sizeof(bytes) || std::memcmp(bytes, data, sizeof(bytes)) != 0) std::abort();
  }
  return 0;
}
