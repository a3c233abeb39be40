#include "tools/sample/zone_scripts.h"

#include <string>

#include "tools/sample/combat.h"
#include "tools/sample/script_code.h"

namespace sample {

namespace {

constexpr int32_t kWalkerPid = 0x1000003;
// The friend's animation as the blast goes off: it ducks (the dodge).
constexpr int kDuck = 14;

using namespace code;

// The built-ins the scripts call.
constexpr int kMoveTo = 0x80B6;  // object, tile, elevation -> 0 or -1
constexpr int kPlayer = 0x80BF;
constexpr int kGlobalVar = 0x80C5;
constexpr int kAttack = 0x80D0;
constexpr int kAddTimerEvent = 0x80F0;
constexpr int kAnim = 0x810C;
constexpr int kExplosion = 0x811A;
constexpr int kTileContainsPidObj = 0x80A7;

const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
std::string head(const std::string& procs) {
  return ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=noop\n" + procs +
         "init:\n  set_global\n  stop\nnoop:\n  push_base\n" + kReturn;
}
std::string procedure(const char* name, const Code& body) {
  return std::string(name) + ":\n  push_base\n" + body.text + kReturn;
}

// A walker of the map where it stands.
Code walker_at(int tile, int elevation) {
  return call(kTileContainsPidObj, {n(tile), n(elevation), n(kWalkerPid)});
}

// The map script's show: the walkers called down, the explosion, the
// friend's duck and the brawler's timer.
Code show() {
  Code c = say("vlzone: the show begins");
  for (int tile : {kZoneBlastTile, kZoneBystanderTile, kZoneBrawlerTile}) {
    c = c + call(kMoveTo, {walker_at(tile, kZoneWaitingElevation), n(tile), n(0)}) + line("pop");
  }
  c = c + call(kExplosion, {n(kZoneBlastTile), n(0), n(kZoneBlastDamage)});
  c = c + call(kAnim, {walker_at(kZoneFriendTile, 0), n(kDuck), n(0)});
  return c + call(kAddTimerEvent, {walker_at(kZoneBrawlerTile, 0), n(kZoneBrawlDelay), n(1)});
}

Code enter() {
  return line("push @done") + call(kGlobalVar, {n(kZoneShowGlobal)}) + n(1) + line("equal") +
         line("if") + show() + Code{"done:\n"};
}

// The brawler attacks the player: 1 to 4 damage, no flags forced but the
// none both sides agree on.
Code brawl() {
  return say("vlbrawl: picks a fight") +
         call(kAttack, {call(kPlayer, {}), n(0), n(0), n(0), n(1), n(4), n(0), n(0)});
}

}  // namespace

const std::vector<YardScript>& zone_scripts() {
  static const std::vector<YardScript> scripts = {
      {kZoneMapScript, 0,
       head(".proc start body=noop\n.proc map_enter_p_proc body=enter\n") +
           procedure("enter", enter())},
      {kZoneBrawlScript, 0,
       head(".proc start body=noop\n.proc timed_event_p_proc body=fight\n") +
           procedure("fight", brawl())},
  };
  return scripts;
}

}  // namespace sample
