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

#include "files/db.h"
#include "rules/critter.h"
#include "world/proto.h"
#include "world/proto_cache.h"

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
  static const fs::path path =
      fs::temp_directory_path() / ("fuzz_critter_gcd_" + std::to_string(getpid()));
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
  FILE* f = std::fopen((root() / "data" / "fuzz.gcd").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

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
    FILE* back = std::fopen((root() / "data" / "out.dat").c_str(), "rb");
    if (back == nullptr) return 0;
    uint8_t bytes[kCritterDataBytes];
    const size_t got = std::fread(bytes, 1, sizeof(bytes), back);
    std::fclose(back);
    if (got != sizeof(bytes) || std::memcmp(bytes, data, sizeof(bytes)) != 0) std::abort();
  }
  return 0;
}
