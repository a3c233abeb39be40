#include "tools/sample/yard_scripts.h"

#include <cstdio>
#include <initializer_list>

#include "tools/sample/maps.h"
#include "tools/sample/protos.h"

namespace sample {

namespace {

// A piece of assembler text.
struct Code {
  std::string text;
};

Code operator+(Code a, const Code& b) { return Code{a.text + b.text}; }

Code line(const std::string& statement) { return Code{"  " + statement + "\n"}; }
Code n(int value) { return line("push " + std::to_string(value)); }
Code s(const char* text) { return line(std::string("push \"") + text + "\""); }
Code label(const char* name) { return Code{std::string(name) + ":\n"}; }

// The game's built-ins the yard's scripts call: opcode, and whether it
// leaves a result.
struct Op {
  int code;
  bool result;
};
// Critters, stats, skills and the party.
constexpr Op kGiveExpPoints{0x80A1, false};
constexpr Op kGetPcStat{0x80A6, true};
constexpr Op kHasSkill{0x80AA, true};
constexpr Op kUsingSkill{0x80AB, true};
constexpr Op kRollVsSkill{0x80AC, true};
constexpr Op kSkillContest{0x80AD, true};
constexpr Op kDoCheck{0x80AE, true};
constexpr Op kReactionInfluence{0x80B3, true};
constexpr Op kGetCritterStat{0x80CA, true};
constexpr Op kSetCritterStat{0x80CB, true};
constexpr Op kObjCanSeeObj{0x80DC, true};
constexpr Op kCritterHeal{0x80E8, true};
constexpr Op kKillCritter{0x80ED, false};
constexpr Op kKillCritterType{0x80EE, false};
constexpr Op kCritterDamage{0x80EF, false};
constexpr Op kHasTrait{0x80F3, true};
constexpr Op kObjCanHearObj{0x80F5, true};
constexpr Op kCritterState{0x80FB, true};
constexpr Op kRadiationInc{0x80FD, false};
constexpr Op kRadiationDec{0x80FE, false};
constexpr Op kCritterAddTrait{0x8102, true};
constexpr Op kCritterRmTrait{0x8103, true};
constexpr Op kPoison{0x8122, false};
constexpr Op kGetPoison{0x8123, true};
constexpr Op kPartyAdd{0x8124, false};
constexpr Op kPartyRemove{0x8125, false};
constexpr Op kCritterInjure{0x8127, false};
constexpr Op kCritterModSkill{0x813C, true};
constexpr Op kPartyMemberObj{0x814B, true};
constexpr Op kCritterIsFleeing{0x8151, true};
constexpr Op kCritterSetFleeState{0x8152, false};
constexpr Op kEndCombatForOwner{0x8153, false};
constexpr Op kCritterStopAttacking{0x8155, false};
// Inventories and items.
constexpr Op kObjIsCarryingObjPid{0x80BA, true};
constexpr Op kAddObjToInven{0x80D8, false};
constexpr Op kRmObjFromInven{0x80D9, false};
constexpr Op kCritterInvenObj{0x8106, true};
constexpr Op kInvenCmds{0x8109, true};
constexpr Op kObjCarryingPidObj{0x810D, true};
constexpr Op kAddMultObjsToInven{0x8116, false};
constexpr Op kRmMultObjsFromInven{0x8117, true};
constexpr Op kItemCapsTotal{0x8138, true};
constexpr Op kItemCapsAdjust{0x8139, true};
constexpr Op kDestroyMultObjs{0x8144, true};
constexpr Op kMoveObjInvenToObj{0x8147, false};
constexpr Op kPickupObj{0x80D6, false};
constexpr Op kDropObj{0x80D7, false};
constexpr Op kWieldObjCritter{0x80DA, false};
constexpr Op kUseObj{0x80DB, false};
constexpr Op kUnwieldOwner{0x812C, false};
constexpr Op kUseObjOnObj{0x8145, false};
// The rest of what the scripts need.
constexpr Op kMoveTo{0x80B6, true};
constexpr Op kScriptOwner{0x80BC, true};
constexpr Op kPlayer{0x80BF, true};
constexpr Op kMapVar{0x80C3, true};
constexpr Op kSetMapVar{0x80C4, false};
constexpr Op kTileNum{0x80D4, true};
constexpr Op kLoadMap{0x80E4, false};
constexpr Op kSetLightLevel{0x80E9, false};
constexpr Op kElevation{0x80EC, true};
constexpr Op kAddTimerEvent{0x80F0, false};
constexpr Op kFixedParam{0x80F7, true};
constexpr Op kObjPid{0x8100, true};
constexpr Op kFloatMsg{0x810A, false};
constexpr Op kObjIsLocked{0x812D, true};
constexpr Op kObjLock{0x812E, false};
constexpr Op kObjUnlock{0x812F, false};
constexpr Op kObjIsOpen{0x8130, true};
constexpr Op kObjOpen{0x8131, false};
constexpr Op kTileContainsPidObj{0x80A7, true};
constexpr int kDebugMsg = 0x8154;

Code op(int code) {
  char text[24];
  std::snprintf(text, sizeof(text), "op 0x%04X", code);
  return line(text);
}

// A built-in with its arguments: its result stays on the stack.
Code call(Op o, std::initializer_list<Code> args = {}) {
  Code out;
  for (const Code& a : args) out = out + a;
  return out + op(o.code);
}
// The same as a statement: a result is dropped.
Code run(Op o, std::initializer_list<Code> args = {}) {
  Code out = call(o, args);
  return o.result ? out + line("pop") : out;
}

// The script's globals: a value into one, one onto the stack.
Code store(int global, const Code& value) { return value + n(global) + line("store_global"); }
Code fetch(int global) { return n(global) + line("fetch_global"); }

// A line of the debug output: "<script>: <what> = <value>".
Code say(const char* script, const char* what, const Code& value) {
  return s((std::string(script) + ": " + what + " = ").c_str()) + value + line("add") +
         op(kDebugMsg);
}

// Runs `body` when `condition` holds (a label of the script's own).
Code when(const char* skip, const Code& condition, const Code& body) {
  return line(std::string("push @") + skip) + condition + line("if") + body + label(skip);
}

Code equal(const Code& a, const Code& b) { return a + b + line("equal"); }

// The yard's objects, found where the map put them.
Code at(int tile, int32_t pid) { return call(kTileContainsPidObj, {n(tile), n(0), n(pid)}); }
Code dude() { return call(kPlayer); }
Code victim() { return at(kYardVictimTile, 0x1000003); }
Code walker() { return at(kYardWalkerTile, 0x1000003); }
Code hand() { return at(kYardHandTile, 0x1000002); }
Code gate() { return at(kYardGateTile, kSampleDoor); }
Code crate() { return at(kYardCrateTile, kSampleCrate); }
Code post() { return at(kYardPostTile, kSampleMarker); }

constexpr int kHandPid = 0x1000002;
constexpr int kWalkerPid = 0x1000003;
// The light of dusk, in percent of the whole range.
constexpr int kDusk = 40;
constexpr int kLevelTwoExperience = 1000;

// Procedure tails and the common head: globals 0..5, procedure 0 idle.
const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
std::string head(const std::string& procs) {
  return ".entry\n  push @init\n  jmp\n.code\n.proc no_p_proc body=noop\n" + procs +
         "init:\n  set_global\n  push 0\n  push 0\n  push 0\n  push 0\n  push 0\n  push 0\n"
         "  stop\nnoop:\n  push_base\n" +
         kReturn;
}
std::string procedure(const char* name, const Code& body) {
  return std::string(name) + ":\n  push_base\n" + body.text + kReturn;
}

// What the map script tries as the player arrives the first time, each
// result printed; what it changes it undoes or leaves unseen, but for the
// crate, which ends locked with the tonic gone from beside it.
Code yard_checks() {
  const char* me = "vlyard";
  Code c;
  // Stats, skills and rolls.
  c = c + say(me, "get_pc_stat level", call(kGetPcStat, {n(1)}));
  c = c + say(me, "get_critter_stat strength", call(kGetCritterStat, {victim(), n(0)}));
  c = c + say(me, "get_critter_stat of nothing", call(kGetCritterStat, {n(0), n(0)}));
  c = c + say(me, "set_critter_stat player", call(kSetCritterStat, {dude(), n(6), n(1)}));
  c = c + say(me, "player luck", call(kGetCritterStat, {dude(), n(6)}));
  c = c + say(me, "set_critter_stat walker", call(kSetCritterStat, {victim(), n(0), n(1)}));
  c = c + say(me, "has_skill", call(kHasSkill, {victim(), n(0)}));
  c = c + say(me, "has_skill of the gate", call(kHasSkill, {gate(), n(0)}));
  c = c + say(me, "using_skill sneak", call(kUsingSkill, {dude(), n(8)}));
  c = c + say(me, "roll_vs_skill", call(kRollVsSkill, {dude(), n(0), n(0)}));
  c = c + say(me, "skill_contest", call(kSkillContest, {n(1), n(2), n(3)}));
  c = c + say(me, "do_check", call(kDoCheck, {dude(), n(0), n(0)}));
  c = c + say(me, "do_check stat 7", call(kDoCheck, {dude(), n(7), n(0)}));
  c = c + say(me, "reaction_influence", call(kReactionInfluence, {n(1), n(2), n(3)}));
  // Perks and traits.
  c = c + say(me, "has_trait perk 9", call(kHasTrait, {n(0), dude(), n(9)}));
  c = c + say(me, "has_trait perk 119", call(kHasTrait, {n(0), dude(), n(119)}));
  c = c + say(me, "has_trait packet", call(kHasTrait, {n(1), victim(), n(5)}));
  c = c + say(me, "has_trait rotation", call(kHasTrait, {n(1), victim(), n(10)}));
  c = c + say(me, "has_trait visible", call(kHasTrait, {n(1), victim(), n(666)}));
  c = c + say(me, "has_trait weight", call(kHasTrait, {n(1), victim(), n(669)}));
  c = c + say(me, "has_trait trait 0", call(kHasTrait, {n(2), dude(), n(0)}));
  c = c + say(me, "critter_add_trait team", call(kCritterAddTrait, {victim(), n(1), n(6), n(4)}));
  c = c + say(me, "has_trait team", call(kHasTrait, {n(1), victim(), n(6)}));
  c = c + say(me, "critter_add_trait perk 5", call(kCritterAddTrait, {dude(), n(0), n(5), n(1)}));
  c = c + say(me, "has_trait perk 5", call(kHasTrait, {n(0), dude(), n(5)}));
  c = c + say(me, "critter_rm_trait perk 5", call(kCritterRmTrait, {dude(), n(0), n(5), n(0)}));
  c = c + say(me, "has_trait perk 5 again", call(kHasTrait, {n(0), dude(), n(5)}));
  c = c + say(me, "critter_add_trait kind 3", call(kCritterAddTrait, {victim(), n(3), n(0), n(0)}));
  // Health and condition.
  c = c + say(me, "critter_heal", call(kCritterHeal, {victim(), n(5)}));
  c = c + say(me, "hit points", call(kGetCritterStat, {victim(), n(35)}));
  c = c + say(me, "critter_state", call(kCritterState, {victim()}));
  c = c + run(kCritterInjure, {victim(), n(0x04)});
  c = c + say(me, "critter_state crippled", call(kCritterState, {victim()}));
  c = c + run(kCritterInjure, {victim(), n(0x800004)});
  c = c + say(me, "critter_state mended", call(kCritterState, {victim()}));
  c = c + say(me, "critter_state of the gate", call(kCritterState, {gate()}));
  // Rays and poison work on the player alone: a walker is refused.
  c = c + run(kRadiationInc, {dude(), n(10)});
  c = c + say(me, "radiation_inc", call(kGetCritterStat, {dude(), n(37)}));
  c = c + run(kRadiationDec, {dude(), n(4)});
  c = c + say(me, "radiation_dec", call(kGetCritterStat, {dude(), n(37)}));
  c = c + run(kRadiationDec, {dude(), n(6)});
  c = c + run(kPoison, {dude(), n(8)});
  c = c + say(me, "get_poison", call(kGetPoison, {dude()}));
  c = c + run(kPoison, {dude(), n(-8)});
  c = c + say(me, "get_poison cured", call(kGetPoison, {dude()}));
  c = c + run(kPoison, {victim(), n(8)});
  c = c + say(me, "get_poison of a walker", call(kGetPoison, {victim()}));
  c = c + say(me, "get_poison of the gate", call(kGetPoison, {gate()}));
  // Exact damage without a show: the second walker loses 3 hit points.
  c = c + run(kCritterDamage, {walker(), n(3), n(0x300)});
  c = c + say(me, "critter_damage", call(kGetCritterStat, {walker(), n(35)}));
  // Fleeing, attacking and perception.
  c = c + run(kCritterSetFleeState, {victim(), n(1)});
  c = c + say(me, "critter_is_fleeing", call(kCritterIsFleeing, {victim()}));
  c = c + run(kCritterSetFleeState, {victim(), n(0)});
  c = c + say(me, "critter_is_fleeing again", call(kCritterIsFleeing, {victim()}));
  c = c + run(kCritterStopAttacking, {victim()});
  c = c + run(kEndCombatForOwner);
  c = c + say(me, "obj_can_see_obj", call(kObjCanSeeObj, {dude(), victim()}));
  c = c + say(me, "obj_can_see_obj the tree",
              call(kObjCanSeeObj, {dude(), at(kYardTreeTile, kSampleTree)}));
  c = c + say(me, "obj_can_hear_obj", call(kObjCanHearObj, {dude(), victim()}));
  c = c + say(me, "party_member_obj", call(kPartyMemberObj, {n(kHandPid)}));
  // The walker's pack.
  c = c + say(me, "obj_is_carrying_obj_pid coins",
              call(kObjIsCarryingObjPid, {victim(), n(kSampleMoney)}));
  c = c + say(me, "obj_is_carrying_obj_pid darts",
              call(kObjIsCarryingObjPid, {victim(), n(kSampleDarts)}));
  c = c + say(me, "obj_carrying_pid_obj",
              call(kObjPid, {call(kObjCarryingPidObj, {victim(), n(kSampleTonic)})}));
  c = c + say(me, "inven_cmds 13", call(kObjPid, {call(kInvenCmds, {victim(), n(13), n(0)})}));
  c = c + say(me, "inven_cmds 12", call(kInvenCmds, {victim(), n(12), n(0)}));
  c = c + say(me, "critter_inven_obj entries", call(kCritterInvenObj, {victim(), n(-2)}));
  c = c + say(me, "critter_inven_obj armour", call(kCritterInvenObj, {victim(), n(0)}));
  c = c + say(me, "critter_inven_obj of the gate", call(kCritterInvenObj, {gate(), n(0)}));
  c = c + say(me, "item_caps_total", call(kItemCapsTotal, {victim()}));
  c = c + say(me, "item_caps_adjust", call(kItemCapsAdjust, {victim(), n(-5)}));
  c = c + say(me, "item_caps_total after", call(kItemCapsTotal, {victim()}));
  // The crate: the tonic beside it goes in and out again; three boxes of
  // the darts beside it go in, and all three come out as one at tile 1,
  // and back beside the crate; the crate is not put in itself.
  const Code tonic = at(kYardTonicTile, kSampleTonic);
  const Code darts = at(kYardDartsTile, kSampleDarts);
  c = c + store(0, tonic) + store(1, darts);
  c = c + run(kAddObjToInven, {crate(), fetch(0)});
  c = c + say(me, "add_obj_to_inven", call(kObjIsCarryingObjPid, {crate(), n(kSampleTonic)}));
  c = c + run(kRmObjFromInven, {crate(), fetch(0)});
  c = c + say(me, "rm_obj_from_inven", call(kTileNum, {fetch(0)}));
  c = c + run(kMoveTo, {fetch(0), n(kYardTonicTile), n(0)});
  c = c + run(kAddMultObjsToInven, {crate(), fetch(1), n(3)});
  c = c + say(me, "add_mult_objs_to_inven", call(kObjIsCarryingObjPid, {crate(), n(kSampleDarts)}));
  c = c +
      say(me, "rm_mult_objs_from_inven", call(kRmMultObjsFromInven, {crate(), fetch(1), n(10)}));
  c = c + run(kMoveTo, {fetch(1), n(kYardDartsTile), n(0)});
  c = c + run(kAddObjToInven, {crate(), crate()});
  c = c +
      say(me, "add_obj_to_inven itself", call(kObjIsCarryingObjPid, {crate(), n(kSampleCrate)}));
  // The tonic goes into the crate, from the crate into the walker's pack
  // (beside the one it has), and one of the two is destroyed.
  c = c + run(kAddObjToInven, {crate(), fetch(0)});
  c = c + run(kMoveObjInvenToObj, {crate(), victim()});
  c = c + say(me, "move_obj_inven_to_obj", call(kObjIsCarryingObjPid, {victim(), n(kSampleTonic)}));
  c = c +
      say(me, "destroy_mult_objs",
          call(kDestroyMultObjs, {call(kObjCarryingPidObj, {victim(), n(kSampleTonic)}), n(1)}));
  c = c + say(me, "tonics left", call(kObjIsCarryingObjPid, {victim(), n(kSampleTonic)}));
  // A map script takes, leaves and uses through its record's target, the
  // hidden holder of the map script at tile 1: its pick-up of the darts is
  // a walk to them that it cannot make, so they stay beside the crate and
  // its drop finds nothing to drop; the locked gate it uses stays shut.
  c = c + run(kPickupObj, {fetch(1)});
  c = c + say(me, "pickup_obj", call(kTileNum, {fetch(1)}));
  c = c + run(kDropObj, {fetch(1)});
  c = c + say(me, "drop_obj", call(kTileNum, {fetch(1)}));
  c = c + run(kMoveTo, {fetch(1), n(kYardDartsTile), n(0)});
  c = c + run(kUseObj, {gate()});
  c = c + say(me, "use_obj", call(kObjIsOpen, {gate()}));
  // Locks: the gate came locked, the crate is locked here.
  c = c + run(kObjLock, {crate()});
  c = c + say(me, "crate locked", call(kObjIsLocked, {crate()}));
  c = c + say(me, "gate locked", call(kObjIsLocked, {gate()}));
  return c;
}

// The stage post's timers, one procedure: the fixed parameter names the
// stage.
Code stage(int number, const char* skip, const Code& body) {
  return when(skip, equal(call(kFixedParam), n(number)), body);
}

Code post_stages() {
  const char* me = "vlpost";
  Code c;
  // 1: the gate is unlocked and swings open.
  c = c + stage(1, "past_gate",
                run(kObjUnlock, {gate()}) + run(kObjOpen, {gate()}) +
                    say(me, "gate unlocked", call(kObjIsLocked, {gate()})));
  // 2: the walker with the pack is killed and its pack spilled on its hex,
  // an entry at a time (ten at most), then the other walker by its type.
  Code spill = store(5, n(0)) + label("spill") + line("push @spilled") +
               call(kCritterInvenObj, {victim(), n(-2)}) + n(0) + line("greater") + fetch(5) +
               n(10) + line("less") + line("and") + line("if") +
               store(4, call(kInvenCmds, {victim(), n(13), n(0)})) +
               run(kRmMultObjsFromInven, {victim(), fetch(4), n(99999)}) +
               run(kMoveTo, {fetch(4), call(kTileNum, {victim()}), call(kElevation, {victim()})}) +
               store(5, fetch(5) + n(1) + line("add")) + line("push @spill") + line("jmp") +
               label("spilled");
  c = c +
      stage(
          2, "past_kill",
          say(me, "gate open", call(kObjIsOpen, {gate()})) + run(kKillCritter, {victim(), n(48)}) +
              say(me, "critter_state dead", call(kCritterState, {victim()})) + spill +
              say(me, "entries left", call(kCritterInvenObj, {victim(), n(-2)})) +
              say(me, "coins on its hex", call(kObjPid, {at(kYardVictimTile, kSampleMoney)})) +
              say(me, "satchel on its hex", call(kObjPid, {at(kYardVictimTile, kSampleSatchel)})) +
              run(kKillCritterType, {n(kWalkerPid), n(1)}) +
              say(me, "kill_critter_type", call(kCritterState, {walker()})));
  // 3: the player sees in the dark.
  c = c + stage(3, "past_perk",
                say(me, "critter_add_trait perk 9",
                    call(kCritterAddTrait, {dude(), n(0), n(9), n(1)})) +
                    run(kSetLightLevel, {n(kDusk)}) +
                    say(me, "has_trait perk 9", call(kHasTrait, {n(0), dude(), n(9)})));
  // 4: a level for the player, shown over its head; its new skill points
  // go two on small guns and one back.
  const Code level_text = s("Level ") + call(kGetPcStat, {n(1)}) + line("add");
  c = c + stage(4, "past_level",
                run(kGiveExpPoints, {n(kLevelTwoExperience)}) +
                    run(kFloatMsg, {dude(), level_text, n(0)}) +
                    say(me, "get_pc_stat level", call(kGetPcStat, {n(1)})) +
                    say(me, "skill points", call(kGetPcStat, {n(0)})) +
                    say(me, "small guns", call(kHasSkill, {dude(), n(0)})) +
                    say(me, "critter_mod_skill", call(kCritterModSkill, {dude(), n(0), n(2)})) +
                    say(me, "small guns raised", call(kHasSkill, {dude(), n(0)})) +
                    run(kCritterModSkill, {dude(), n(0), n(-1)}) +
                    say(me, "small guns lowered", call(kHasSkill, {dude(), n(0)})) +
                    say(me, "skill points left", call(kGetPcStat, {n(0)})));
  // 5: the hand joins, leaves and joins again, and says so.
  const Code member = call(kPartyMemberObj, {n(kHandPid)});
  c = c +
      stage(5, "past_join",
            run(kPartyAdd, {hand()}) + say(me, "party_add", equal(member, hand())) +
                run(kPartyRemove, {hand()}) + say(me, "party_remove", member) +
                run(kPartyAdd, {hand()}) + run(kFloatMsg, {hand(), s("I will come along."), n(0)}));
  // 6: the party goes to the tower.
  c = c + stage(6, "past_leave", run(kLoadMap, {s("vltower.map"), n(0)}));
  return c;
}

// The second walker on its first arrival: it takes its spanner in hand and
// puts it away again, and drinks its tonic.
Code walker_enter() {
  const char* me = "vlwalker";
  const Code self = call(kScriptOwner);
  Code c = call(kSetMapVar, {n(1), call(kMapVar, {n(1)}) + n(1) + line("add")});
  Code first = run(kWieldObjCritter, {self, call(kObjCarryingPidObj, {self, n(kSampleSpanner)})});
  first =
      first + say(me, "wield_obj_critter", call(kObjPid, {call(kCritterInvenObj, {self, n(1)})}));
  first = first + run(kUnwieldOwner);
  first = first + say(me, "unwield_owner", call(kCritterInvenObj, {self, n(1)}));
  first = first + run(kUseObjOnObj, {call(kObjCarryingPidObj, {self, n(kSampleTonic)}), self});
  first = first + say(me, "use_obj_on_obj", call(kObjIsCarryingObjPid, {self, n(kSampleTonic)}));
  return c + when("visited", equal(call(kMapVar, {n(1)}), n(1)), first);
}

// The map script: dusk falls on every visit; the first also runs the
// checks and starts the stage post's timers.
Code yard_enter() {
  Code c = run(kSetLightLevel, {n(kDusk)});
  c = c + call(kSetMapVar, {n(0), call(kMapVar, {n(0)}) + n(1) + line("add")});
  Code first = yard_checks();
  const int times[] = {kYardStageGate,  kYardStageKill, kYardStagePerk,
                       kYardStageLevel, kYardStageJoin, kYardStageLeave};
  for (int i = 0; i < 6; ++i) first = first + run(kAddTimerEvent, {post(), n(times[i]), n(i + 1)});
  return c + when("visited", equal(call(kMapVar, {n(0)}), n(1)), first);
}

}  // namespace

const std::vector<YardScript>& yard_scripts() {
  static const std::vector<YardScript> scripts = {
      {"vlyard", 0,
       head(".proc start body=noop\n.proc map_enter_p_proc body=enter\n") +
           procedure("enter", yard_enter())},
      {"vlwalker", 0,
       head(".proc start body=noop\n.proc map_enter_p_proc body=enter\n") +
           procedure("enter", walker_enter())},
      {"vlpost", 0,
       head(".proc start body=noop\n.proc timed_event_p_proc body=stage\n") +
           procedure("stage", post_stages())},
  };
  return scripts;
}

}  // namespace sample
