// A small "data\\ai.txt" for the AI tests: one packet with every required key.
#pragma once

#include <string>

namespace rulestest {

constexpr int kAiPacketNumber = 1;

// A packet with every required key; the optional words are left out (unset).
inline std::string ai_packet_text(const std::string& name, int number) {
  std::string text = "[" + name + "]\npacket_num=" + std::to_string(number) + "\n";
  text +=
      "max_dist=8\nmin_to_hit=0\nmin_hp=5\naggression=50\nsecondary_freq=3\ncalled_freq=4\n"
      "font=101\ncolor=215\noutline_color=0\nchance=0\n";
  for (const char* key :
       {"run", "move", "attack", "miss", "hit_head", "hit_left_arm", "hit_right_arm", "hit_torso",
        "hit_right_leg", "hit_left_leg", "hit_eyes", "hit_groin"}) {
    text += std::string(key) + "_start=100\n" + key + "_end=100\n";
  }
  return text;
}

}  // namespace rulestest
