// The sample's "combat.msg": for each kill type the 37 critical texts of its own range (kill
// type k from 5000 + 100k, kill types 15..18 from 6700, 6800, 6900 and 7000), the text of
// entries that make no roll (5000), and the player's texts 6500..6526; with them the texts of
// the combat frame (tools/sample/combat.h).
#include "tools/sample/combat_texts.h"

#include <algorithm>
#include <string>

#include "tools/sample/combat.h"
#include "tools/sample/sample.h"

namespace sample {

namespace {

// The critical texts of a kill type by their place in its range (1..37).
const char* const kKindTexts[37] = {
    "with a ringing blow to the head",
    "and the head snaps back",
    "with a blow that finds no guard",
    "and the blow stuns",
    "with a blow that leaves the eyes unsteady",
    "and the eyes lose their light",
    "with a blow nothing could have stopped",
    "and the arm goes numb",
    "and the arm drops for a moment",
    "with a sharp blow to the arm",
    "and the arm hangs useless",
    "and the arm goes numb",
    "and the arm drops for a moment",
    "with a sharp blow to the arm",
    "and the arm hangs useless",
    "with a solid blow to the body",
    "and the wind goes out of it",
    "with a blow that slips past the guard",
    "with a blow straight through the guard",
    "and the body folds up",
    "with a blow to the leg",
    "and the leg buckles",
    "and the leg gives way for good",
    "and the knee bends the wrong way",
    "with a blow that sweeps the legs away",
    "and the legs fold beneath it",
    "with a blow near the eyes",
    "and the eyes go dark",
    "with a blow square between the eyes",
    "and sight fades",
    "and both sight and senses go",
    "with a low blow",
    "and the low blow sends it down",
    "with a low blow past the guard",
    "and the low blow lands hard",
    "and the pain takes the senses",
    "and the pain takes the senses and the next move",
};

// The player's critical texts, 6500..6526.
const char* const kPlayerTexts[27] = {
    "and your head rings",
    "and the blow goes through your guard",
    "and you go down",
    "and you fall",
    "and everything goes black",
    "and you feel nothing more",
    "and your arm stings",
    "and your arm will not move for a moment",
    "and the blow finds a gap",
    "and your arm gives out",
    "and your arm hangs useless",
    "and your arm hangs useless",
    "and the blow knocks the air out of you",
    "and you feel nothing more",
    "and your leg buckles",
    "and your leg gives out",
    "and your leg folds under you",
    "and your legs give way",
    "and your eyes sting",
    "and your sight goes",
    "and you reel, half blind",
    "and you reel, blind",
    "and you see nothing ever again",
    "with a low blow",
    "and the low blow sends you down",
    "and the pain takes your senses",
    "and the pain takes everything",
};

constexpr int kKindBases[19] = {5000, 5100, 5200, 5300, 5400, 5500, 5600, 5700, 5800, 5900,
                                6000, 6100, 6200, 6300, 6400, 6700, 6800, 6900, 7000};

std::vector<MsgRecord> build() {
  std::vector<MsgRecord> all;
  // Each follows the sentence it ends, after a blank.
  all.push_back({5000, "", " and nothing more"});
  for (int base : kKindBases) {
    for (int i = 0; i < 37; ++i)
      all.push_back({base + 1 + i, "", std::string(" ") + kKindTexts[i]});
  }
  for (int i = 0; i < 27; ++i) all.push_back({6500 + i, "", std::string(" ") + kPlayerTexts[i]});
  for (const MsgRecord& r : combat_message_records()) all.push_back(r);
  std::sort(all.begin(), all.end(),
            [](const MsgRecord& a, const MsgRecord& b) { return a.number < b.number; });
  return all;
}

}  // namespace

const std::vector<MsgRecord>& sample_combat_texts() {
  static const std::vector<MsgRecord> all = build();
  return all;
}

}  // namespace sample

SAMPLE_WRITER(combat_texts, sample::kRankLoose) {
  return sample::write_msg(root, "text\\english\\game\\combat.msg", sample::sample_combat_texts());
}
