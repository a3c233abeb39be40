#include "tools/sample/fight_scripts.h"

#include <string>

#include "tools/sample/script_code.h"
namespace sample {

namespace {

using namespace code;

// The built-ins the scripts call.
constexpr int kScriptOwner = 0x80BC;
constexpr int kPlayer = 0x80BF;
constexpr int kObjCanSeeObj = 0x80DC;  // looker, object -> 1 or 0
constexpr int kPartyAdd = 0x8124;
constexpr int kAttackSetup = 0x8143;  // attacker, target

const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
std::string head(const std::string& procs) {
  return ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=noop\n" + procs +
         "init:\n  set_global\n  stop\nnoop:\n  push_base\n" + kReturn;
}
std::string procedure(const char* name, const Code& body) {
  return std::string(name) + ":\n  push_base\n" + body.text + kReturn;
}

// The bot's every frame: it joins the party (once: a member is not taken twice).
Code join() { return call(kPartyAdd, {call(kScriptOwner, {})}); }

// The leader's every frame: once it sees the player it attacks.
Code watch() {
  const Code self = call(kScriptOwner, {});
  return line("push @unseen") + call(kObjCanSeeObj, {self, call(kPlayer, {})}) + line("if") +
         say("vlleader: attacks") + call(kAttackSetup, {self, call(kPlayer, {})}) +
         Code{"unseen:\n"};
}

}  // namespace

const std::vector<YardScript>& fight_scripts() {
  static const std::vector<YardScript> scripts = {
      {kFightBotScript, 0,
       head(".proc start body=noop\n.proc critter_p_proc body=join\n") + procedure("join", join())},
      {kFightLeaderScript, 0,
       head(".proc start body=noop\n.proc critter_p_proc body=watch\n") +
           procedure("watch", watch())},
  };
  return scripts;
}

}  // namespace sample
