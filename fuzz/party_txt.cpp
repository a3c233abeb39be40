// Fuzz target: the party-member table "data\\party.txt" as the party
// module's start-up reads it, with the perk rows sized by it.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "files/db.h"
#include "files/xfile.h"
#include "rules/party_member.h"
#include "rules/perk.h"
#include "scratch.h"

namespace {

namespace fs = std::filesystem;

const fs::path& root() {
  static const fs::path path = fuzzscratch::folder();
  return path;
}

bool set_up() {
  // The file layer's root is the outer "data", so the table's own name, data\party.txt, resolves
  // to data/data/party.txt on disk.
  fs::create_directories(root() / "data" / "data");
  return db_init((root() / "data").c_str(), nullptr, nullptr, 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  FILE* f = std::fopen((root() / "data" / "data" / "party.txt").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The table is rewritten for every input, so names remembered from an earlier run are dropped
  // before it is looked up.
  xfile_forget_names();
  if (partyMember_init() != 0) return 0;
  const int types = partyMemberTypeCount();
  if (types < 1) __builtin_trap();
  // Runs one past the last index on purpose: with 3 types it asks for 0 to 3, and a null config is
  // accepted.
  for (int type = 0; type <= types; ++type) {
    const PartyMemberConfig* config = partyMemberTypeConfig(type);
    if (config != nullptr && (config->level_pid_count < 0 || config->level_pid_count > 5))
      __builtin_trap();
    partyMemberTypePid(type);
  }
  // Comes after the party table has loaded, because that sizes the perk rows.
  perk_init();
  perk_level(nullptr, 0);
  perk_exit();
  partyMember_exit();
  return 0;
}
