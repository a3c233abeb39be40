// The sample party member's conversation, for the conversation's side
// panels: a script for a field bot that joins the party and asks for a
// conversation with the player the first time its per-frame procedure
// runs, and whose talk
// procedure opens the head-less screen with a reply and two options (trade,
// which asks for the barter panel and talks on, and goodbye).
#pragma once

#include <vector>

#include "tools/sample/yard_scripts.h"

namespace sample {

// The script's name in "scripts.lst" and its dialogue texts
// "dialog\\vlbotchat.msg".
constexpr const char* kBotChatScript = "vlbotchat";
constexpr int kBotChatLocalVars = 1;
// Its dialogue messages: the reply, the trade option and the goodbye.
constexpr int kBotChatReply = 100;
constexpr int kBotChatTrade = 101;
constexpr int kBotChatBye = 102;

const std::vector<YardScript>& talk_panel_scripts();

}  // namespace sample
