/*
 * Builds the assembler source of a single trader script and the dialogue records that go with it,
 * then writes the records as a message file. Small functions return Code fragments that are joined
 * with +, and procedure() puts a label, a push_base and the common tail around each body. The kMsg
 * constants tie both halves together: the script names a line by number and trader_dialog() gives
 * that number its text.
 */
#include "tools/sample/trade_scripts.h"

#include <string>

#include "tools/sample/game_scripts.h"
#include "tools/sample/sample.h"
#include "tools/sample/script_code.h"

namespace sample {

namespace {

using namespace code;

constexpr int kScriptOwner = 0x80BC;
constexpr int kLocalVar = 0x80C1;
constexpr int kSetLocalVar = 0x80C2;
constexpr int kStartDialog = 0x80DE;
constexpr int kDialogClose = 0x80DF;
constexpr int kModeRequest = 0x80F9;
constexpr int kExchangeBegin = 0x811C;
constexpr int kExchangeRun = 0x811D;
constexpr int kReply = 0x811E;
constexpr int kOption = 0x811F;
constexpr int kBarter = 0x8129;

constexpr int kNeutral = 50;
// The sample head and the second background.
constexpr int kHead = 0;
constexpr int kRoom = 1;
constexpr int kMoodNeutral = 4;

// The procedures, in table order after no_p_proc.
constexpr int kProcTrade = 4;
// These numbers are places in the .proc table of trade_scripts(): start is 1, talk_p_proc 2,
// critter_p_proc 3, trade 4 and trade_and_go 5. A .proc line added before trade shifts both, and
// the options would then run the wrong procedure.
constexpr int kProcTradeAndGo = 5;

// Dialogue messages.
constexpr int kMsgGreeting = 100;
constexpr int kMsgTrade = 101;
constexpr int kMsgTradeAndGo = 102;
constexpr int kMsgGoodbye = 103;
constexpr int kMsgAnythingElse = 110;

const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
std::string procedure(const char* name, const Code& body) {
  return std::string(name) + ":\n  push_base\n" + body.text + kReturn;
}

int list() { return sample_script_index(kTraderScript) + 1; }

Code option(int message, int proc) {
  return call(kOption, {n(list()), n(message), n(proc), n(kNeutral)});
}
// An option without a procedure: choosing it ends the conversation.
Code goodbye() {
  return call(kOption, {n(list()), n(kMsgGoodbye), line("push \"none\""), n(kNeutral)});
}

// The reply and the three options have to stand between kExchangeBegin and kExchangeRun, and
// kDialogClose comes last, once the exchange has run.
Code greeting() {
  return call(kStartDialog, {n(0), call(kScriptOwner, {}), n(kMoodNeutral), n(kHead), n(kRoom)}) +
         op(kExchangeBegin) + call(kReply, {n(list()), n(kMsgGreeting)}) +
         option(kMsgTrade, kProcTrade) + option(kMsgTradeAndGo, kProcTradeAndGo) + goodbye() +
         op(kExchangeRun) + op(kDialogClose);
}

// The barter panel, then the talk goes on.
Code trade() {
  // The trade option names this same procedure again, so the player can barter any number of times
  // until goodbye is chosen.
  return call(kBarter, {n(0)}) + call(kReply, {n(list()), n(kMsgAnythingElse)}) +
         option(kMsgTrade, kProcTrade) + goodbye();
}

// The barter panel asked for with no option after it.
Code trade_and_go() { return call(kBarter, {n(0)}); }

// Once: local variable 0 := 1 and the conversation asked for.
Code ask_once() {
  // The address of asked goes on the stack first, under the comparison, for the if to use. With
  // local variable 0 at 0 the test holds, the variable becomes 1 and the request is made; on later
  // runs 1 is not equal to 0 and control goes to asked. That label ends the body, so both ways
  // pass through the common tail that takes down the frame.
  return line("push @asked") + call(kLocalVar, {n(0)}) + n(0) + line("equal") + line("if") +
         call(kSetLocalVar, {n(0), n(1)}) + op(kModeRequest) + Code{"asked:\n"};
}

}  // namespace

// Each body= name in the table must have a label of the same name in the text below it. The list
// is built on the first call and kept, so the reference stays good.
const std::vector<YardScript>& trade_scripts() {
  static const std::vector<YardScript> scripts = {
      {kTraderScript, kTraderLocalVars,
       ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=noop\n"
       ".proc start body=noop\n.proc talk_p_proc body=greeting\n"
       ".proc critter_p_proc body=ask_once\n.proc trade body=trade\n"
       ".proc trade_and_go body=trade_and_go\n"
       "init:\n  set_global\n  stop\nnoop:\n  push_base\n" +
           std::string(kReturn) + procedure("greeting", greeting()) +
           procedure("ask_once", ask_once()) + procedure("trade", trade()) +
           procedure("trade_and_go", trade_and_go())},
  };
  return scripts;
}

const std::vector<MsgRecord>& trader_dialog() {
  static const std::vector<MsgRecord> records = {
      {kMsgGreeting, "",
       "Goods for goods, friend. I have a few things set by, if you carry anything worth a swap."},
      {kMsgTrade, "", "Let us see what you have."},
      {kMsgTradeAndGo, "", "Show me, then I must be on my way."},
      {kMsgGoodbye, "", "Not today."},
      {kMsgAnythingElse, "", "Anything else catch your eye?"},
  };
  return records;
}

}  // namespace sample

SAMPLE_WRITER(trade_dialog, sample::kRankLoose) {
  using namespace sample;
  return write_msg(root, std::string("text\\english\\dialog\\") + kTraderScript + ".msg",
                   trader_dialog());
}
