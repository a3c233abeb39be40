#include "tools/sample/talk_panel_scripts.h"

#include <string>

#include "tools/sample/game_scripts.h"
#include "tools/sample/messages.h"

namespace sample {

namespace {

#define RETURN "  pop_to_base\n  pop_base\n  pop_return\n"

// The built-ins it calls.
constexpr const char* kScriptOwner = "  op 0x80BC\n";
constexpr const char* kLocalVar = "  op 0x80C1\n";
constexpr const char* kSetLocalVar = "  op 0x80C2\n";
constexpr const char* kModeRequest = "  op 0x80F9\n";
constexpr const char* kPartyAdd = "  op 0x8124\n";
constexpr const char* kStartDialog = "  op 0x80DE\n";
constexpr const char* kExchangeBegin = "  op 0x811C\n";
constexpr const char* kExchangeRun = "  op 0x811D\n";
constexpr const char* kReply = "  op 0x811E\n";
constexpr const char* kIqOption = "  op 0x8121\n";
constexpr const char* kDialogueClose = "  op 0x80DF\n";
constexpr const char* kBarter = "  op 0x8129\n";

// Procedure indexes, in the order the source declares them.
constexpr int kProcTrade = 4;
constexpr int kProcBye = 5;

std::string push(int value) { return "  push " + std::to_string(value) + "\n"; }

// The reply and its two options (intelligence 1 and up, neutral).
std::string exchange(int list) {
  return push(list) + push(kBotChatReply) + kReply + push(1) + push(list) + push(kBotChatTrade) +
         push(kProcTrade) + push(50) + kIqOption + push(1) + push(list) + push(kBotChatBye) +
         push(kProcBye) + push(50) + kIqOption;
}

std::string bot_chat_source() {
  const int list = sample_script_index(kBotChatScript) + 1;
  std::string s =
      ".entry\n  push @init\n  jmp\n.code\n"
      ".proc no_p_proc body=noop\n"
      ".proc start body=noop\n"
      ".proc critter_p_proc body=frame\n"
      ".proc talk_p_proc body=talk\n"
      ".proc trade_p_proc body=trade\n"
      ".proc bye_p_proc body=noop\n"
      "init:\n  set_global\n  push 0\n  stop\n"
      "noop:\n  push_base\n" RETURN;
  // Once: local variable 0 := 1, the bot joins the party and asks for the
  // conversation.
  s += "frame:\n  push_base\n  push @asked\n" + push(0) + kLocalVar + push(0) + "  equal\n  if\n" +
       push(0) + push(1) + kSetLocalVar + kScriptOwner + kPartyAdd + kModeRequest +
       "asked:\n" RETURN;
  // start_gdialog (list, owner, neutral mood, no head, background 0).
  s += "talk:\n  push_base\n" + push(list) + kScriptOwner + push(4) + push(-1) + push(0) +
       kStartDialog + kExchangeBegin + exchange(list) + kExchangeRun + kDialogueClose + RETURN;
  // Trade: the barter panel is asked for, and the talk goes on.
  s += "trade:\n  push_base\n" + push(0) + kBarter + exchange(list) + RETURN;
  return s;
}

}  // namespace

const std::vector<YardScript>& talk_panel_scripts() {
  static const std::vector<YardScript> scripts = {
      {kBotChatScript, kBotChatLocalVars, bot_chat_source()}};
  return scripts;
}

}  // namespace sample

SAMPLE_WRITER(talk_panel_dialog, sample::kRankLoose) {
  using namespace sample;
  return write_msg(root, "text\\english\\dialog\\vlbotchat.msg",
                   {{kBotChatReply, "", "Ready when you are. What do you need?"},
                    {kBotChatTrade, "", "Let us swap some things."},
                    {kBotChatBye, "", "Nothing for now."}});
}
