// Fuzz target: the saved party block as a load reads it, over the sample's
// party-member types: a failed read leaves the party and the level states
// as they were, a good one gives a party within its room.
#include <cstdint>
#include <cstdio>

#include "files/db.h"
#include "files/xfile.h"
#include "rules/party_member.h"
#include "scratch.h"

namespace {

bool set_up() {
  if (db_init(VL_SAMPLE_DIR, nullptr, nullptr, 0) != 0) return false;
  return partyMember_init() == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = set_up();
  if (!ready) return 0;
  const std::string name = "party.bin";
  if (!fuzzscratch::put(name, data, size)) return 0;
  partyMember_reset();
  const int before = partyMemberCount();
  XFile* stream = xfile_open(fuzzscratch::file(name).c_str(), "rb");
  if (stream == nullptr) return 0;
  const int result = partyMemberReadSave(stream);
  xfile_close(stream);
  const int types = partyMemberTypeCount();
  if (result == -1) {
    if (partyMemberCount() != before) __builtin_trap();
    for (int type = 0; type < types; ++type) {
      const PartyMemberLevelState* state = partyMemberTypeLevelState(type);
      if (state->levels_gained != 0 || state->level_ups != 0 || state->early != 0) __builtin_trap();
    }
    return 0;
  }
  if (partyMemberCount() > types + 20) __builtin_trap();
  for (int type = 1; type < types; ++type) {
    const int gained = partyMemberTypeLevelState(type)->levels_gained;
    if (gained < 0 || gained > partyMemberTypeConfig(type)->level_pid_count) __builtin_trap();
  }
  return 0;
}
