// The premade characters ("premade\\player.gcd" for a new game,
// "premade\\combat.gcd" for the demos) and the critter names by script
// index ("scrname.msg"). The characters are plain: every primary stat 5,
// age 25, male, no skill points, tags or traits. Fuzz seeds of the
// character-file reader are the same files with a damaged copy.
#include <cstring>

#include "tools/sample/messages.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

constexpr int kStatCount = 35;
constexpr int kSkillCount = 18;

std::vector<uint8_t> character(const char* name) {
  std::vector<uint8_t> out;
  put_be32(out, 0);  // flags
  for (int stat = 0; stat < kStatCount; ++stat) {
    int32_t value = stat < 7 ? 5 : 0;
    if (stat == 29) value = 100;  // resistance to the fifth damage type
    if (stat == 33) value = 25;   // age
    put_be32(out, uint32_t(value));
  }
  for (int stat = 0; stat < kStatCount; ++stat) put_be32(out, 0);  // bonus
  for (int skill = 0; skill < kSkillCount; ++skill) put_be32(out, 0);
  for (int word = 0; word < 4; ++word) put_be32(out, 0);  // body, experience, kill, damage type
  char field[32] = {};
  std::strncpy(field, name, sizeof(field) - 1);
  out.insert(out.end(), field, field + sizeof(field));
  for (int tag = 0; tag < 4; ++tag) put_be32(out, 0xFFFFFFFFu);
  for (int trait = 0; trait < 2; ++trait) put_be32(out, 0xFFFFFFFFu);
  put_be32(out, 0);  // character points left
  return out;
}

const std::vector<MsgRecord>& name_records() {
  static const std::vector<MsgRecord> records = {
      {101, "", "Gate keeper"},
      {102, "", ""},
      {103, "", "Orchard hand"},
  };
  return records;
}

}  // namespace

}  // namespace sample

SAMPLE_WRITER(premade, sample::kRankLoose) {
  using namespace sample;
  const std::vector<uint8_t> player = character("Ember Vale");
  const std::vector<uint8_t> combat = character("Corin Ash");
  if (!write_file(root / "premade" / "player.gcd", player)) return false;
  if (!write_file(root / "premade" / "combat.gcd", combat)) return false;
  if (!write_msg(root, "text\\english\\game\\scrname.msg", name_records())) return false;

  fs::path seeds = seed_dir(root, "critter_gcd");
  if (!write_file(seeds / "player.gcd", player)) return false;
  std::vector<uint8_t> cut(player.begin(), player.begin() + 380);
  if (!write_file(seeds / "cut.gcd", cut)) return false;
  std::vector<uint8_t> full_name = player;
  std::memset(full_name.data() + 372, 'x', 32);
  return write_file(seeds / "full_name.gcd", full_name);
}
