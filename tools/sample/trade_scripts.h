// The sample trader's conversation, for the barter screen: a script for a
// critter that trades (its prototype has the barter flag) and asks for a
// conversation with the player the first time its per-frame procedure runs.
// Its talk procedure opens the screen with a head, a reply and three
// options: trade, which asks for the barter panel and talks on; trade and
// go, which asks for it after the last option (the request the end finds
// pending); and goodbye.
#pragma once

#include <vector>

#include "tools/sample/messages.h"
#include "tools/sample/yard_scripts.h"

namespace sample {

// The script's name in "scripts.lst" and its dialogue texts
// "dialog\\vltrader.msg".
constexpr const char* kTraderScript = "vltrader";
constexpr int kTraderLocalVars = 1;

const std::vector<YardScript>& trade_scripts();
const std::vector<MsgRecord>& trader_dialog();

}  // namespace sample
