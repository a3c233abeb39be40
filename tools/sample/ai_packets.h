// The sample's combat-behaviour packets ("data\\ai.txt") and taunts
// ("combatai.msg").
#pragma once

#include <string>

namespace sample {

// The field bot's custom packet (its prototype's packet number); its
// coward, defensive, aggressive and berserk packets follow one lower each.
constexpr int kSampleAiBotCustom = 7;

// The text of "data\\ai.txt".
std::string sample_ai_table();

}  // namespace sample
