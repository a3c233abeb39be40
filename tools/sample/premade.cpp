// The characters ("premade\\player.gcd", the blank one of a new game; the
// three of the premade selection, "premade\\combat.gcd" also the demos'),
// their biographies, and the critter names by script index
// ("scrname.msg"). The blank character and the first premade are plain:
// every primary stat 5, age 25, male, no skill points, tags or traits; the
// other two spend the same 40 points otherwise and have tags and traits.
// Fuzz seeds of the character-file reader are the same files with a
// damaged copy.
#include <cstring>

#include "tools/sample/messages.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

constexpr int kStatCount = 35;
constexpr int kSkillCount = 18;

struct Character {
  int primary[7];
  int age;
  int gender;
  int tags[3];
  int traits[2];
};

constexpr Character kPlain = {{5, 5, 5, 5, 5, 5, 5}, 25, 0, {-1, -1, -1}, {-1, -1}};

std::vector<uint8_t> character(const char* name, const Character& c = kPlain) {
  std::vector<uint8_t> out;
  put_be32(out, 0);  // flags
  for (int stat = 0; stat < kStatCount; ++stat) {
    int32_t value = stat < 7 ? c.primary[stat] : 0;
    if (stat == 29) value = 100;  // resistance to the fifth damage type
    if (stat == 33) value = c.age;
    if (stat == 34) value = c.gender;
    put_be32(out, uint32_t(value));
  }
  for (int stat = 0; stat < kStatCount; ++stat) put_be32(out, 0);  // bonus
  for (int skill = 0; skill < kSkillCount; ++skill) put_be32(out, 0);
  for (int word = 0; word < 4; ++word) put_be32(out, 0);  // body, experience, kill, damage type
  char field[32] = {};
  std::strncpy(field, name, sizeof(field) - 1);
  out.insert(out.end(), field, field + sizeof(field));
  for (int tag = 0; tag < 3; ++tag) put_be32(out, uint32_t(c.tags[tag]));
  put_be32(out, 0xFFFFFFFFu);  // the fourth tag comes only from a perk
  for (int trait = 0; trait < 2; ++trait) put_be32(out, uint32_t(c.traits[trait]));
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

// The second and third premades: a quiet one (sneaking, stealing,
// handiwork; traits 3 and 7) and a talker (persuasion, bartering, light
// healing; trait 10).
constexpr Character kStealth = {{4, 7, 5, 4, 6, 8, 6}, 22, 1, {8, 10, 9}, {3, 7}};
constexpr Character kDiplomat = {{4, 6, 4, 9, 8, 4, 5}, 38, 0, {14, 15, 6}, {10, -1}};

// The biographies: plain lines, one font height apart on the screen.
constexpr const char* kCombatBio =
    "Ember Vale\n\nGrew up hauling stone\nfor the river walls.\nSteady, plain and\n"
    "hard to knock over.\n";
constexpr const char* kStealthBio =
    "Wren Tallow\r\n\r\nKept the night lamps\r\nof the market lanes\r\nand learned every\r\n"
    "shadow between them.\r\nQuick of hand, light\r\nof foot.\r\n";
constexpr const char* kDiplomatBio =
    "Oren Marsh\n\nA clerk of the grain\nhouse who settled more\nquarrels than the\n"
    "wardens. Slow in a\nfight, quick with a\nword and a fair price.\nHas mended a few\n"
    "cuts on the way.\nStill keeps the ledger.\nStill counts twice.\n";

}  // namespace

}  // namespace sample

SAMPLE_WRITER(premade, sample::kRankLoose) {
  using namespace sample;
  const std::vector<uint8_t> player = character("Ember Vale");
  const std::vector<uint8_t> combat = character("Ember Vale");
  if (!write_file(root / "premade" / "player.gcd", player)) return false;
  if (!write_file(root / "premade" / "combat.gcd", combat)) return false;
  if (!write_file(root / "premade" / "stealth.gcd", character("Wren Tallow", kStealth)))
    return false;
  if (!write_file(root / "premade" / "diplomat.gcd", character("Oren Marsh", kDiplomat)))
    return false;
  if (!write_file(root / "premade" / "combat.bio", std::string_view(kCombatBio))) return false;
  if (!write_file(root / "premade" / "stealth.bio", std::string_view(kStealthBio))) return false;
  if (!write_file(root / "premade" / "diplomat.bio", std::string_view(kDiplomatBio))) return false;
  if (!write_msg(root, "text\\english\\game\\scrname.msg", name_records())) return false;

  fs::path seeds = seed_dir(root, "critter_gcd");
  if (!write_file(seeds / "player.gcd", player)) return false;
  std::vector<uint8_t> cut(player.begin(), player.begin() + 380);
  if (!write_file(seeds / "cut.gcd", cut)) return false;
  std::vector<uint8_t> full_name = player;
  std::memset(full_name.data() + 372, 'x', 32);
  return write_file(seeds / "full_name.gcd", full_name);
}
