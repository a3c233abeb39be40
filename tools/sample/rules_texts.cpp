// The rules' message files ("stat.msg", "skill.msg", "trait.msg",
// "perk.msg") and the party-member table "data\\party.txt", with the fuzz
// seeds of the party table reader and of the checked formatter.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/sample/messages.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

// A name's position is its stat number: stat_records adds the index to 100 for the name and to 200
// for the description, so "Hit points" at index 7 gives messages 107 and 207. Inserting or
// removing an entry shifts the ids of all that follow, which is why "Spare" holds index 10.
const char* const kStatNames[38] = {
    "Might",
    "Awareness",
    "Stamina",
    "Presence",
    "Wits",
    "Nimbleness",
    "Fortune",
    "Hit points",
    "Action points",
    "Armour class",
    "Spare",
    "Melee damage",
    "Carry weight",
    "Sequence",
    "Healing rate",
    "Critical chance",
    "Critical bonus",
    "Blunt threshold",
    "Heat threshold",
    "Cold threshold",
    "Shock threshold",
    "Blast threshold",
    "Acid threshold",
    "Gas threshold",
    "Blunt resistance",
    "Heat resistance",
    "Cold resistance",
    "Shock resistance",
    "Blast resistance",
    "Acid resistance",
    "Gas resistance",
    "Ray resistance",
    "Poison resistance",
    "Age",
    "Gender",
    "Current hit points",
    "Poison level",
    "Ray level",
};

// Ordered from worst to best and numbered from 301, not 300, so "Average" at index 4 becomes
// message 305.
const char* const kValueWords[10] = {"Dismal", "Poor", "Weak",   "Fair",   "Average",
                                     "Good",   "Able", "Strong", "Superb", "Peerless"};

// The index is added to 400 for the name and to 500 for the sentence built from it; "Karma" at
// index 4 gives 404 and 504.
const char* const kPcNames[5] = {"Skill points", "Level", "Experience", "Standing", "Karma"};

// The order fixes three ids for each skill: "Light healing" at index 6 takes 106, 206 and 306. The
// loop in skill_records repeats the length 18, so the two must change together.
const char* const kSkillNames[18] = {
    "Firearms",      "Heavy firearms", "Energy weapons", "Unarmed",   "Melee weapons", "Throwing",
    "Light healing", "Full healing",   "Sneaking",       "Handiwork", "Stealing",      "Explosives",
    "Devices",       "Robot repair",   "Persuasion",     "Bartering", "Chance",        "Travel",
};

// Here too position is identity: "Gentle" at index 10 is named by message 110 and described by
// message 210.
const char* const kTraitNames[16] = {
    "Mender",      "Brawny",     "Slight build", "Steady hand",   "Precise", "Reckless",
    "Heavy blows", "Quick draw", "Grim",         "Unlucky hands", "Gentle",  "Frail nerves",
    "Slow blood",  "Plain",      "Studious",     "Talented",
};

// Records are pushed in pairs, so the ids run 100, 200, 101, 201 and so on, not in ascending
// order. The blocks stay apart because 38 stats reach only 137 and 237, below the next block at
// 301.
std::vector<MsgRecord> stat_records() {
  std::vector<MsgRecord> r;
  for (int i = 0; i < 38; ++i) {
    r.push_back({100 + i, "", kStatNames[i]});
    r.push_back({200 + i, "", std::string("How the ") + kStatNames[i] + " of a person stands."});
  }
  for (int i = 0; i < 10; ++i) r.push_back({301 + i, "", kValueWords[i]});
  for (int i = 0; i < 5; ++i) {
    r.push_back({400 + i, "", kPcNames[i]});
    r.push_back({500 + i, "", std::string("Your ") + kPcNames[i] + "."});
  }
  r.push_back({600, "", "You have reached a new level!"});
  return r;
}

// The three blocks for 18 skills end at 117, 217 and 317, which leaves the ids from 500 up free
// for the messages about using a skill.
std::vector<MsgRecord> skill_records() {
  std::vector<MsgRecord> r;
  for (int i = 0; i < 18; ++i) {
    r.push_back({100 + i, "", kSkillNames[i]});
    r.push_back({200 + i, "", std::string("How well you manage ") + kSkillNames[i] + "."});
    r.push_back({300 + i, "", "From your stats"});
  }
  // These ids are written out because they have gaps, such as 503 followed by 505, that a running
  // index would close. The %d and %s marks are stored as plain text here; a changed mark changes
  // the argument the message calls for.
  const std::vector<MsgRecord> uses = {
      {500, "", "You heal %d hit points."},
      {501, "", "You are already in full health."},
      {502, "", "%s is already in full health."},
      {503, "", "You fail to do any good (by %d)."},
      {505, "", "You gain %d experience points for the good work."},
      {510, "", "That skill cannot be used on anything."},
      {512, "", "It is too late for that."},
      {513, "", "Nothing can help now."},
      {514, "", "There is no life left to mend."},
      {520, "", "You mend your %s."},
      {521, "", "You mend the %s."},
      {525, "", "You fail to mend your %s."},
      {526, "", "You fail to mend the %s."},
      {530, "", "eyes"},
      {531, "", "left arm"},
      {532, "", "right arm"},
      {533, "", "right leg"},
      {534, "", "left leg"},
      {551, "", "Use the explosives on an object instead."},
      {552, "", "Use this skill on an object instead."},
      {553, "", "That is no machine."},
      {570, "", "You are caught taking the %s."},
      {571, "", "You take the %s unseen."},
      {572, "", "You are caught placing the %s."},
      {573, "", "You place the %s unseen."},
      {590, "", "You are too tired to do that again today."},
      {591, "", "You need a rest before trying that again."},
      {592, "", "Not again today."},
      {1000, "", "Let me do that."},
      {1001, "", "Stand back, I have this."},
      {1002, "", "Leave it to me."},
      {1003, "", "I know how this goes."},
      {1004, "", "My turn."},
      {1005, "", "Watch and learn."},
      {1100, "", "You are closer, go ahead."},
      {1101, "", "Nothing more can be done here."},
      {1102, "", "You do it, then."},
      {1103, "", "Fine, you try."},
      {1104, "", "It is all yours."},
  };
  r.insert(r.end(), uses.begin(), uses.end());
  return r;
}

// Sixteen traits fill 100 to 115 and 200 to 215. The description is made from the name, so
// renaming a trait changes both texts.
std::vector<MsgRecord> trait_records() {
  std::vector<MsgRecord> r;
  for (int i = 0; i < 16; ++i) {
    r.push_back({100 + i, "", kTraitNames[i]});
    r.push_back({200 + i, "", std::string("A trait: ") + kTraitNames[i] + "."});
  }
  return r;
}

// Perk ids start at 101 while the number in the text starts at 0: message 101 reads "Knack 0", and
// the last pair, for i = 118, is 219 and 1219. The description is found 1000 above the name, and
// that distance keeps the 119 names clear of the descriptions.
std::vector<MsgRecord> perk_records() {
  std::vector<MsgRecord> r;
  for (int i = 0; i < 119; ++i) {
    r.push_back({101 + i, "", "Knack " + std::to_string(i)});
    r.push_back({1101 + i, "", "Special ability number " + std::to_string(i) + "."});
  }
  return r;
}

// The player, a field bot that levels up, and a second member type.
const char kPartyTable[] =
    "[Party Member 0]\n"
    "party_member_pid=16777216\n"
    "\n"
    "[Party Member 1]\n"
    "party_member_pid=16777217\n"
    "area_attack_mode=always, sometimes, be_sure\n"
    "run_away_mode=none, coward, never\n"
    "best_weapon=no_pref, melee, random\n"
    "distance=stay_close, charge\n"
    "attack_who=whomever_attacking_me, closest\n"
    "chem_use=clean, sometimes\n"
    "disposition=none, custom, defensive\n"
    "level_minimum=2\n"
    "level_up_every=3\n"
    "level_pids=16777217, 16777217\n"
    "\n"
    "[Party Member 2]\n"
    "party_member_pid=16777218\n"
    "distance=stay\n"
    "disposition=berserk\n";

// Where a backslash is an ordinary character in file names, "data\\party.txt" would become one
// oddly named file in root instead of party.txt inside data. The path is taken by value, so the
// replacement works on a private copy.
std::string fs_name(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

}  // namespace sample

// Each step returns false at the first failure, which makes write_all stop as well; files written
// before that stay on disk. The loose rank of 100 puts these texts ahead of the archive stage at
// 800.
SAMPLE_WRITER(rules_texts, sample::kRankLoose) {
  using namespace sample;
  if (!write_msg(root, "text\\english\\game\\stat.msg", stat_records())) return false;
  if (!write_msg(root, "text\\english\\game\\skill.msg", skill_records())) return false;
  if (!write_msg(root, "text\\english\\game\\trait.msg", trait_records())) return false;
  if (!write_msg(root, "text\\english\\game\\perk.msg", perk_records())) return false;
  if (!write_file(root / fs_name("data\\party.txt"), std::string(kPartyTable))) return false;

  // The valid seed is the very table written for the game, so an edit to kPartyTable changes both
  // files.
  fs::path party = seed_dir(root, "party_txt");
  if (!write_file(party / "sample.txt", std::string(kPartyTable))) return false;
  // This seed keeps the section layout but spoils the values: a pid that is not a number, a weapon
  // list with empty items and an unknown word, and seven level pids where the sample table gives
  // two.
  if (!write_file(party / "broken.txt",
                  std::string("[Party Member 0]\nparty_member_pid=1\nlevel_up_every=2\n"
                              "[Party Member 1]\nparty_member_pid=x\nbest_weapon=,,nope,\n"
                              "level_pids=1,2,3,4,5,6,7\nlevel_up_every=1\n")))
    return false;
  // The saved party block: the player alone and a member with level states,
  // over the sample's three types.
  fs::path block = seed_dir(root, "party_save");
  // Each word becomes four bytes, high byte first, so 20000 (0x4E20) is stored as 00 00 4E 20 and
  // the eight words make a 32-byte file.
  std::vector<uint8_t> alone;
  for (uint32_t w : {1u, 20000u, 0u, 0u, 0u, 0u, 0u, 0u}) put_be32(alone, w);
  std::vector<uint8_t> member;
  // One word longer than the block above, 36 bytes in all, because a second entry, 18001, stands
  // before the six closing words.
  for (uint32_t w : {2u, 20003u, 18001u, 2u, 5u, 1u, 0u, 0u, 0u}) put_be32(member, w);
  if (!write_file(block / "alone.bin", alone) || !write_file(block / "member.bin", member))
    return false;
  // The formatter's seeds: a format, a zero byte, then the arguments' kinds.
  fs::path format = seed_dir(root, "text_format");
  // The \0 escape ends at the d, which is no octal digit, so the array holds 23 characters of
  // format, the zero byte, the letter d and the literal's own terminator: 26 bytes.
  const char number[] = "You heal %d hit points.\0d";
  const char mixed[] = "%s has %d%% of %x %s %d\0sdsd";
  // The explicit length carries the text past its inner zero byte, where a plain conversion from
  // the array would stop. Subtracting one drops only the terminator, so 25 bytes reach the file.
  if (!write_file(format / "number.txt", std::string(number, sizeof(number) - 1))) return false;
  if (!write_file(format / "mixed.txt", std::string(mixed, sizeof(mixed) - 1))) return false;
  return true;
}
