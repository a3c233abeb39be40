// The sample's combat-behaviour packets "data\\ai.txt" and their taunts
// "combatai.msg", with the fuzz seeds of the packet table reader and of the
// saved block of custom packets. Every key and every word of the settings'
// lists is used somewhere; one packet misspells its words, one writes its
// hurt words with a blank before the comma. The field bot (the first
// party-member type, packet 7) has its five dispositions as packets 7 down
// to 3, the custom one first, so that every saved game carries its block.
#include "tools/sample/ai_packets.h"

#include <string>
#include <vector>

#include "tools/sample/messages.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

const char* const kAreaWords[] = {"always", "sometimes", "be_sure", "be_careful",
                                  "be_absolutely_sure"};
const char* const kRunWords[] = {
    "none", "coward", "finger_hurts", "bleeding", "not_feeling_good", "tourniquet", "never"};
const char* const kWeaponWords[] = {
    "no_pref", "melee",   "melee_over_ranged",   "ranged_over_melee",
    "ranged",  "unarmed", "unarmed_over_thrown", "random"};
const char* const kDistanceWords[] = {"stay_close", "charge", "snipe", "on_your_own", "stay"};
const char* const kWhoWords[] = {"whomever_attacking_me", "strongest", "weakest", "whomever",
                                 "closest"};
const char* const kChemWords[] = {
    "clean", "stims_when_hurt_little", "stims_when_hurt_lots", "sometimes", "anytime", "always"};

// The texts of one taunt kind, by the kinds' order in a packet: running, moving, attacking,
// missed, then hit on the eight locations.
const char* const kTauntTexts[12][2] = {
    {"Time to go!", "Not today."},
    {"Over here.", "Keep moving."},
    {"Take this!", "Hold still."},
    {"Too slow!", "Drat, close."},
    {"My head!", "That rang."},
    {"My arm!", "Not the left one."},
    {"My other arm!", "That one too?"},
    {"Oof!", "Right in the middle."},
    {"My knee!", "I can still stand."},
    {"My foot!", "Limping now."},
    {"I cannot see!", "Everything blurs."},
    {"Low blow!", "That was unfair."},
};

struct PacketPlan {
  const char* name;
  int number;
  int area;  // index into its list, -1 leaves the key out
  int run;
  int weapon;
  int distance;
  int who;
  int chem;
  const char* disposition;  // null leaves the key out
  const char* hurt;         // null leaves the key out
  int chance;
  const char* desire;  // null leaves the key out
};

const PacketPlan kPlans[] = {
    {"Field bot", kSampleAiBotCustom, 0, 0, 0, 0, 0, 0, "custom", "blind, crippled_legs", 40,
     "53, 106, 87"},
    {"Field bot coward", kSampleAiBotCustom - 1, 1, 1, 1, 1, 1, 1, "coward", "crippled", 30, "53"},
    {"Field bot defensive", kSampleAiBotCustom - 2, 2, 2, 2, 2, 2, 2, "defensive", "crippled_arms",
     30, "106, 53"},
    {"Field bot aggressive", kSampleAiBotCustom - 3, 3, 3, 3, 3, 3, 3, "aggressive", nullptr, 30,
     nullptr},
    {"Field bot berserk", kSampleAiBotCustom - 4, 4, 4, 4, 4, 4, 4, "berserk", "blind", 30,
     "87, 53, 106, 48"},
    {"Drifter", 1, 0, 5, 5, 0, 1, 5, "none", "blind ,crippled_legs", 20, nullptr},
    {"Quiet drifter", 2, -1, 6, 6, 1, 2, 0, nullptr, nullptr, 0, nullptr},
    {"Stone guard", 10, 1, -1, 7, 4, 4, -1, "aggressive", "Crippled_Arms", 50, "53, 106"},
    {"Muddled walker", 11, -1, -1, -1, -1, -1, -1, "berzerk", "blindd", 25, nullptr},
};

std::string word_line(const char* key, const char* const* words, int index) {
  if (index < 0) return "";
  return std::string(key) + "=" + words[index] + "\n";
}

// The first taunt number of a packet: each has a block of 100.
int taunt_base(int number) { return 1000 + 100 * number; }

std::string packet_section(const PacketPlan& p, int index) {
  const int base = taunt_base(p.number);
  std::string s = "[" + std::string(p.name) + "]\n";
  s += "packet_num=" + std::to_string(p.number) + "\n";
  s += "max_dist=" + std::to_string(8 + index) + "\n";
  s += "min_to_hit=" + std::to_string(20 + 5 * index) + "\n";
  s += "min_hp=" + std::to_string(5 + index) + "\n";
  s += "aggression=" + std::to_string(10 * index) + "\n";
  if (p.hurt != nullptr) s += "hurt_too_much=" + std::string(p.hurt) + "\n";
  s += "secondary_freq=" + std::to_string(index == 6 ? 0 : 3 + index) + "\n";
  s += "called_freq=" + std::to_string(index == 6 ? 0 : 4 + index) + "\n";
  s += "font=101\n";
  s += "color=" + std::to_string(200 + index) + "\n";
  s += "outline_color=" + std::to_string(index) + "\n";
  s += "chance=" + std::to_string(p.chance) + "\n";
  const char* const kinds[] = {"run",           "move",         "attack",        "miss",
                               "hit_head",      "hit_left_arm", "hit_right_arm", "hit_torso",
                               "hit_right_leg", "hit_left_leg", "hit_eyes",      "hit_groin"};
  for (int k = 0; k < 12; ++k) {
    const int first = base + 10 * k;
    // The last kind's end is one short in the file: the table holds it one higher.
    const int last = k == 11 ? first : first + 1;
    s += std::string(kinds[k]) + "_start=" + std::to_string(first) + "\n";
    s += std::string(kinds[k]) + "_end=" + std::to_string(last) + "\n";
  }
  s += word_line("area_attack_mode", kAreaWords, p.area);
  s += word_line("run_away_mode", kRunWords, p.run);
  s += word_line("best_weapon", kWeaponWords, p.weapon);
  s += word_line("distance", kDistanceWords, p.distance);
  s += word_line("attack_who", kWhoWords, p.who);
  s += word_line("chem_use", kChemWords, p.chem);
  if (p.desire != nullptr) s += "chem_primary_desire=" + std::string(p.desire) + "\n";
  if (p.disposition != nullptr) s += "disposition=" + std::string(p.disposition) + "\n";
  if (index % 2 == 0) s += "body_type=Biped\n";
  if (index % 3 == 0) s += "general_type=Worker\n";
  if (p.name == std::string("Muddled walker")) {
    s += "area_attack_mode=be_surely\nrun_away_mode=cowardly\nbest_weapon=melee_only\n"
         "distance=stay_far\nattack_who=whoever\nchem_use=never\n";
  }
  return s + "\n";
}

std::vector<MsgRecord> taunt_records() {
  std::vector<MsgRecord> records;
  for (const PacketPlan& p : kPlans) {
    const int base = taunt_base(p.number);
    for (int k = 0; k < 12; ++k) {
      for (int j = 0; j < 2; ++j) records.push_back({base + 10 * k + j, "", kTauntTexts[k][j]});
    }
  }
  return records;
}

}  // namespace

std::string sample_ai_table() {
  std::string text = "; Combat behaviour of the sample's critters.\n\n";
  int index = 0;
  for (const PacketPlan& p : kPlans) text += packet_section(p, index++);
  return text;
}

}  // namespace sample

SAMPLE_WRITER(ai_packets, sample::kRankLoose) {
  using namespace sample;
  const std::string table = sample_ai_table();
  if (!write_file(root / "data" / "ai.txt", table)) return false;
  if (!write_msg(root, "text\\english\\game\\combatai.msg", taunt_records())) return false;

  fs::path seeds = seed_dir(root, "ai_txt");
  if (!write_file(seeds / "sample.txt", table)) return false;
  if (!write_file(seeds / "missing_key.txt",
                  std::string("[Short]\npacket_num=1\nmax_dist=2\nmin_to_hit=3\n"
                              "hurt_too_much=blind,,crippled ,\n"
                              "chem_primary_desire=1,2,3,4,5\n")))
    return false;
  // The saved block: one custom packet, its 45 values with every word setting at its list's end.
  std::vector<uint8_t> block;
  for (int i = 0; i < 36; ++i) put_be32(block, uint32_t(i == 0 ? kSampleAiBotCustom : i * 3));
  for (uint32_t v : {4u, 7u, 4u, 4u, 5u, 5u}) put_be32(block, v);
  for (uint32_t v : {53u, 106u, 0xFFFFFFFFu}) put_be32(block, v);
  if (!write_file(seed_dir(root, "ai_save") / "custom.bin", block)) return false;
  return true;
}
