// The animation and combat built-ins run from assembled scripts: the
// sequences they register step by step, what they refuse with which error,
// the fights they request and the explosions.
#include <string>
#include <vector>

#include "game/anim.h"
#include "game/intextra_internal.h"
#include "intextra_fixture.h"
#include "rules/combat.h"

namespace builtintest {
namespace {

// One animation step cut down to the three numbers the tests compare. registered() fills these
// from the live sequences, the rows of the table spell out the same triples by hand, and the
// defaulted operator== lets the two vectors be compared whole.
struct Step {
  int kind;
  int anim;  // of a change of art: its fid's animation
  int delay;
  bool operator==(const Step&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Step.
// Without it a failed comparison would show the raw bytes of a step instead of its kind, animation
// and delay.
void PrintTo(const Step& s, std::ostream* os) {
  *os << "{" << s.kind << ", " << s.anim << ", " << s.delay << "}";
}

// Stands for "leaves nothing on the stack". It has to be a number that no row expects as a real
// result; the rows here expect -1, 0 and 2.
constexpr int kNoResult = -999;

// Rows fill this by position, so the order of the members matters: a row that runs during combat
// has to spell out kNoResult before true. The defaults describe the usual row, a run outside
// combat, with a script record, that leaves no registration open.
struct Case {
  // Lines of assembler: $C the sample critter, $D the player, $O another
  // critter, $K a crate,
  // $F a forged handle, $B and $E a registration's begin and end.
  const char* body;
  // Slots follow one another without a separator, so two sequences of one step look like one
  // sequence of two. An empty list means that no sequence is in use after the run.
  std::vector<Step> steps;  // every sequence's steps, slot by slot
  // A text that starts with "invalid arg" also tells CaseTable that the program itself must fail.
  // With other texts the error is printed, but the script has to finish without the error flag.
  const char* debug;        // a text the debug output holds, or null for no error
  int result = kNoResult;   // the result, or none
  bool combat = false;      // run while a combat runs
  // False leaves the program without the record that ties it to its owner, so a built-in that
  // needs the owner reports "can't match program to sid".
  bool record = true;       // the program has a script record
  // True for the row that begins a registration outside combat and does not end it. The same
  // command during combat begins nothing, so that row keeps false.
  bool left_open = false;   // a registration stays open
};

// Arguments are pushed first to last, and the error texts count them from the last: push $C, push
// 1.5, push 0 for 0x810C fails on arg 1, the animation. A second step registered with delay 5
// expects 4 and a sound with delay 3 expects 2, because the pass that starts the first step has
// already counted one off. The rows share one world, so each relies on CaseTable cleaning up after
// the row before it.
const Case kCases[] = {
    // Standing at once: a null object is the script's owner.
    {"push $C\nop 0x80CC", {{kStepAnimate, 0, 0}}, nullptr},
    {"push 0\nop 0x80CC", {{kStepAnimate, 0, 0}}, nullptr},
    {"push $C\nop 0x80CD", {{kStepAnimateReverse, 0, 0}}, nullptr},
    {"push 0\nop 0x80CC",
     {},
     "op_animate_stand_obj: can't match program to sid",
     kNoResult,
     false,
     false},
    {"push 0\nop 0x80CD",
     {},
     "op_animate_stand_reverse_obj: can't match program to sid",
     kNoResult,
     false,
     false},
    {"push $C\nop 0x80CC", {}, nullptr, kNoResult, true},
    // Walking and running at once; a busy critter walks only with flag 0x10,
    // which stops what it does first and counts no further.
    {"push $C\npush 20107\npush 0\nop 0x80CE", {{kStepMoveToTile, kAnimWalk, 0}}, nullptr},
    {"push $C\npush 20107\npush 1\nop 0x80CE", {{kStepMoveToTile, kAnimRun, 0}}, nullptr},
    {"push $C\npush 20107\npush 0x11\nop 0x80CE", {{kStepMoveToTile, kAnimRun, 0}}, nullptr},
    {"push $C\npush 20\npush 0\nop 0x810C\npush $C\npush 20107\npush 0x10\nop 0x80CE",
     {{kStepMoveToTile, kAnimWalk, 0}},
     nullptr},
    {"push $C\npush 20\npush 0\nop 0x810C\npush $C\npush 20107\npush 0\nop 0x80CE",
     {{kStepAnimate, 20, 0}, {kStepChangeFid, 48, -1}},
     nullptr},
    {"push $C\npush -1\npush 0\nop 0x80CE", {}, nullptr},
    {"push $C\npush 40000\npush 0\nop 0x80CE", {}, nullptr},
    {"push $K\npush 20107\npush 0\nop 0x80CE", {}, nullptr},
    {"push $C\npush 20107\npush 0\nop 0x80CE", {}, nullptr, kNoResult, true},
    {"push 0\npush 20107\npush 0\nop 0x80CE", {}, "op_animate_move_obj_to_tile: obj is NULL"},
    {"push $C\npush 20107\npush 0\nop 0x80CE",
     {},
     "can't match program to sid",
     kNoResult,
     false,
     false},
    // op_anim: forwards a fall ends lying, backwards the same art stays and
    // the critter is down; deaths follow the violence setting.
    {"push $C\npush 20\npush 0\nop 0x810C",
     {{kStepAnimate, 20, 0}, {kStepChangeFid, 48, -1}},
     nullptr},
    {"push $C\npush 20\npush 1\nop 0x810C",
     {{kStepAnimateReverse, 20, 0}, {kStepChangeFid, 20, -1}},
     nullptr},
    // A fall from behind ends on the face; the two ways of getting up played
    // backwards end on the face (36) and on the back (37).
    {"push $C\npush 21\npush 0\nop 0x810C",
     {{kStepAnimate, 21, 0}, {kStepChangeFid, 49, -1}},
     nullptr},
    {"push $C\npush 36\npush 1\nop 0x810C",
     {{kStepAnimateReverse, 36, 0}, {kStepChangeFid, 49, -1}},
     nullptr},
    {"push $C\npush 37\npush 1\nop 0x810C",
     {{kStepAnimateReverse, 37, 0}, {kStepChangeFid, 48, -1}},
     nullptr},
    {"push $C\npush 55\npush 0\nop 0x810C",
     {{kStepAnimate, 20, 0}, {kStepChangeFid, 48, -1}},
     nullptr},
    {"push $C\npush 10\npush 0\nop 0x810C", {{kStepAnimate, 10, 0}}, nullptr},
    {"push $C\npush 65\npush 0\nop 0x810C", {}, "test.int: op_anim: anim out of range"},
    {"push $C\npush -1\npush 0\nop 0x810C", {}, "test.int: op_anim: anim out of range"},
    {"push $C\npush 1010\npush -1\nop 0x810C", {}, "test.int: op_anim: frame out of range"},
    {"push $C\npush 1010\npush 1\nop 0x810C", {}, "test.int: op_anim: frame out of range"},
    {"push $C\npush 1000\npush 6\nop 0x810C", {}, nullptr},
    {"push 0\npush 20\npush 0\nop 0x810C", {}, "op_anim: obj is NULL"},
    // Busy, and the action frame of an animation (the pick-up acts at its
    // third frame).
    {"push $C\nop 0x80E7", {}, nullptr, 0},
    {"push $C\npush 20\npush 0\nop 0x810C\npush $C\nop 0x80E7",
     {{kStepAnimate, 20, 0}, {kStepChangeFid, 48, -1}},
     nullptr,
     -1},
    {"push $F\nop 0x80E7", {}, "op_anim_busy: obj is NULL", 0},
    {"push $C\npush 10\nop 0x813A", {}, nullptr, 2},
    {"push $C\npush 0\nop 0x813A", {}, nullptr, 0},
    {"push $C\npush 12\nop 0x813A", {}, nullptr, 0},
    {"push $C\npush 65\nop 0x813A", {}, "op_anim_action_frame: anim out of range", 0},
    {"push 0\npush 10\nop 0x813A", {}, "op_anim_action_frame: obj is NULL", 0},
    // Registration commands: during combat nothing begins; the object to
    // clear goes through the handles.
    {"push 1\npush 2\nop 0x810E", {}, nullptr, kNoResult, true},
    {"push 1\npush 2\nop 0x810E", {}, nullptr, kNoResult, false, true, true},
    {"push $C\npush 20\npush 0\nop 0x810C\npush 2\npush $C\nop 0x810E", {}, nullptr},
    {"push $C\npush 20\npush 0\nop 0x810C\npush 2\npush 20103\nop 0x810E",
     {{kStepAnimate, 20, 0}, {kStepChangeFid, 48, -1}},
     "op_reg_anim_func: obj is NULL"},
    {"push 2\npush $F\nop 0x810E", {}, "op_reg_anim_func: obj is NULL"},
    {"push 7\npush 1\nop 0x810E\npush 3\npush 0\nop 0x810E", {}, nullptr},
    // Registered steps: the first never waits, and the delays of the others
    // count down from the pass that starts the first.
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush 10\npush 5\nop 0x810F\n$E",
     {{kStepAnimate, 0, 0}, {kStepAnimate, 10, 4}},
     nullptr},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush 65\npush 5\nop 0x810F\n$E",
     {{kStepAnimate, 0, 0}},
     "op_reg_anim_animate: anim out of range"},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush 10\npush 5\nop 0x8110\n$E",
     {{kStepAnimate, 0, 0}, {kStepAnimateReverse, 10, 4}},
     nullptr},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush 300\npush 5\nop 0x8110\n$E",
     {{kStepAnimate, 0, 0}},
     "op_reg_anim_animate_reverse: anim out of range"},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush 0\nop 0x8126\n$E",
     {{kStepAnimate, 0, 0}, {kStepAnimateForever, 0, -1}},
     nullptr},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush -3\nop 0x8126\n$E",
     {{kStepAnimate, 0, 0}},
     "op_reg_anim_animate_forever: anim out of range"},
    {"$B\npush 0\npush 0\npush 0\nop 0x810F\n$E", {}, "op_reg_anim_animate: obj is NULL"},
    {"$B\npush $C\npush $D\npush 0\nop 0x8111\n$E",
     {{kStepMoveToObject, kAnimWalk, 0}, {kStepRotateToTile, 0, -1}},
     nullptr},
    {"$B\npush $C\npush $D\npush 0\nop 0x8112\n$E",
     {{kStepMoveToObject, kAnimRun, 0}, {kStepRotateToTile, 0, -1}},
     nullptr},
    {"$B\npush $C\npush $F\npush 0\nop 0x8111\n$E", {}, "op_reg_anim_obj_move_to_obj: obj is NULL"},
    {"$B\npush $C\npush 20107\npush 0\nop 0x8113\n$E", {{kStepMoveToTile, kAnimWalk, 0}}, nullptr},
    {"$B\npush $C\npush 20107\npush 0\nop 0x8114\n$E", {{kStepMoveToTile, kAnimRun, 0}}, nullptr},
    {"$B\npush 0\npush 20107\npush 0\nop 0x8114\n$E",
     {},
     "op_reg_anim_obj_run_to_tile: obj is NULL"},
    {"$B\npush $C\npush 20107\npush 0\nop 0x8113\n$E", {}, nullptr, kNoResult, true},
    // Sounds: a plain effect name, else the step plays none.
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush \"vlbotaa\"\npush 3\nop 0x813B\n$E",
     {{kStepAnimate, 0, 0}, {kStepNoop, 0, 2}},
     nullptr},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush \"..\\\\vlbotaa\"\npush 3\nop "
     "0x813B\n$E",
     {{kStepAnimate, 0, 0}, {kStepNoop, 0, 2}},
     "op_reg_anim_play_sfx: follows\n Can't match string!"},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush \"a/b\"\npush 3\nop 0x813B\n$E",
     {{kStepAnimate, 0, 0}, {kStepNoop, 0, 2}},
     " Can't match string!"},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush \"\"\npush 3\nop 0x813B\n$E",
     {{kStepAnimate, 0, 0}, {kStepNoop, 0, 2}},
     " Can't match string!"},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush "
     "\"A123456789B123456789C123456789D123456789E123456789F123456789G123\"\npush 3\nop "
     "0x813B\n$E",
     {{kStepAnimate, 0, 0}, {kStepNoop, 0, 2}},
     " Can't match string!"},
    {"$B\npush $C\npush 0\npush 0\nop 0x810F\npush 0\npush \"vlbotaa\"\npush 3\nop 0x813B\n$E",
     {{kStepAnimate, 0, 0}},
     "op_reg_anim_play_sfx: obj is NULL"},
    // Wrong kinds of argument stop the script.
    {"push 1.5\nop 0x80CC", {}, "invalid arg to animate_stand_obj"},
    {"push $C\npush 1.5\npush 0\nop 0x810C", {}, "invalid arg 1 to anim"},
    {"push $C\npush 7\npush 3\nop 0x813B", {}, "invalid arg 1 to reg_anim_play_sfx"},
    {"push 1.5\npush $C\nop 0x8143", {}, "invalid arg 1 to attack_setup"},
    {"push $C\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush \"x\"\nop 0x80D0",
     {},
     "invalid arg 0 to attack"},
};

// Adds an animation system, a crate and a second critter to the BuiltinTest world. Most tests here
// hand a body with placeholders to run_body(), which puts live handles in, and then look at the
// registered steps, the critter or the pending requests.
class Animation : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // An ASSERT that fails in the base SetUp() returns from that function alone. Without this
    // check the lines below would go on with a world that was not fully built.
    if (HasFatalFailure()) return;
    ASSERT_EQ(anim_init(), 0);
    // The sample critter's art (the bot's own list entry has no files).
    obj_change_fid(critter_, art_id(kArtCritters, 0, kAnimStand, 0, 0), nullptr);
    // Tile rows are 200 wide, so +400 is two rows from the middle. The second critter at +9 is six
    // columns from the sample critter, which stands at +3.
    crate_ = put(sample::kSampleCrate, kMiddle + 400);
    other_ = put(sample::kSampleBot, kMiddle + 9);
  }
  void TearDown() override {
    // The animation system ends before the base fixture's own tear-down, the reverse of the order
    // in SetUp().
    anim_exit();
    // The combat bit and the requests are global. Left behind, they would make the next test start
    // in a fight or find a combat it did not ask for.
    combat_state &= ~kCombatRunning;
    scripts_clear_requests();
    BuiltinTest::TearDown();
  }

  // Turns a row's body into assembler text: placeholders become numbers, then each line gets its
  // indent and newline. "push $F\nop 0x80E7" becomes "  push 123456789\n  op 0x80E7\n". The body
  // comes in by value because the replacing changes it in place.
  std::string expand(std::string body) const {
    auto replace = [&](const std::string& key, const std::string& value) {
      // The search starts from the front again after each replacement, so a value must not contain
      // its own key, or the loop would not end.
      for (size_t at; (at = body.find(key)) != std::string::npos;)
        body.replace(at, key.size(), value);
    };
    // 0x810E takes a command and its argument: 1 begins a registration, 2 clears an object's
    // animations, 3 ends the registration. The value holds three lines, which is why the splitting
    // into lines comes after the replacing.
    replace("$B", "push 1\npush 1\nop 0x810E");
    replace("$E", "push 3\npush 0\nop 0x810E");
    // Handles exist once the objects do, so the constant table holds names and the numbers are
    // filled in at run time.
    replace("$C", std::to_string(obj_to_handle(critter_)));
    replace("$D", std::to_string(obj_to_handle(obj_dude)));
    replace("$K", std::to_string(obj_to_handle(crate_)));
    replace("$O", std::to_string(obj_to_handle(other_)));
    replace("$F", "123456789");
    std::string out;
    for (size_t start = 0; start < body.size();) {
      size_t end = body.find('\n', start);
      // The last line of a body has no newline, so its end is the end of the text. start then
      // becomes size + 1 and the loop stops.
      if (end == std::string::npos) end = body.size();
      out += "  " + body.substr(start, end - start) + "\n";
      start = end + 1;
    }
    return out;
  }

  // The steps of every sequence in use, slot by slot.
  static std::vector<Step> registered() {
    std::vector<Step> steps;
    for (int slot = 0; slot < kAnimSlotCount; ++slot) {
      const AnimSequence* s = anim_sequence(slot);
      // Whatever a free slot's step array holds does not count as registered.
      if (s->current == kAnimSlotFree) continue;
      for (int k = 0; k < s->count; ++k) {
        const AnimStep& step = s->steps[k];
        // A change of art keeps its new fid in the tile field, so the animation number has to be
        // taken out of that fid; other steps carry it in anim. After the fall 20 the fid yields
        // 48, the {kStepChangeFid, 48, -1} of the table.
        const int anim = step.kind == kStepChangeFid ? art_fid_anim(step.tile) : step.anim;
        steps.push_back({step.kind, anim, step.delay});
      }
    }
    return steps;
  }

  // Runs the body as the critter's script; the program.
  Program* run_body(const std::string& body, bool record = true) {
    return run(expand(body), record);
  }

  Object* crate_ = nullptr;
  Object* other_ = nullptr;  // a second critter, to attack
};

// Runs the rows one by one in the same world: it sets the combat bit if asked, runs the body,
// checks error flag, debug text, stack and registered steps, and then undoes what the row left.
// The steps have to be read before anim_stop_all() ends the sequences.
TEST_F(Animation, CaseTable) {
  for (const Case& c : kCases) {
    const std::string where = c.body;
    debug_.clear();
    // The bit is set for the run alone, so the checks and the cleaning below work outside combat.
    if (c.combat) combat_state |= kCombatRunning;
    Program* p = run_body(c.body, c.record);
    combat_state &= ~kCombatRunning;
    ASSERT_NE(p, nullptr) << where;
    const std::string debug = debug_.text();
    // find() must give 0, so the match has to be at the start of the text. "test.int: op_anim:
    // anim out of range" is thus an error the script survives.
    const bool invalid = c.debug != nullptr && std::string(c.debug).find("invalid arg") == 0;
    if (invalid) {
      EXPECT_TRUE(p->flags & kProgError) << where;
      EXPECT_NE(
          debug.find("Error during execution: script error: test.int: " + std::string(c.debug)),
          std::string::npos)
          << where << ": " << debug;
    } else {
      // An error that a built-in merely reports must not set the error flag. The ASSERT ends the
      // whole table here, because the stack of a stopped program says nothing about the result.
      ASSERT_EQ(p->flags & kProgError, 0) << where << ": " << debug;
      if (c.debug != nullptr) {
        EXPECT_NE(debug.find(c.debug), std::string::npos) << where << ": " << debug;
      } else {
        // A row without a text still fails if something printed an error.
        EXPECT_EQ(debug.find("Error"), std::string::npos) << where << ": " << debug;
      }
      if (c.result == kNoResult) {
        EXPECT_EQ(p->dataPos, 0) << where;
      } else {
        // One value takes 6 bytes of the data stack. The ASSERT keeps top() from reading an empty
        // stack.
        ASSERT_EQ(p->dataPos, 6) << where;
        EXPECT_EQ(int32_t(top(p).value), c.result) << where;
      }
    }
    EXPECT_EQ(registered(), c.steps) << where;
    // anim_registering_slot() gives -1 when no registration is open.
    EXPECT_EQ(anim_registering_slot() != -1, c.left_open) << where;
    // A registration left open would still be there when the next row begins its own. After it the
    // running sequences are stopped, and the results are cleared because a fall played backwards
    // marks the critter as knocked down.
    anim_cancel_registration();
    anim_stop_all();
    critter_->data.critter.combat.results = 0;
  }
}

// The numbers 1000 and 1010 play no animation: 1000 sets the rotation and 1010 the frame, with the
// third argument as the new value. The last part follows the knocked-down bit through a fall
// played backwards and a forward animation.
TEST_F(Animation, RotationFrameAndKnockedDownAreSetAtOnce) {
  run_body("push $C\npush 1000\npush 3\nop 0x810C");
  EXPECT_EQ(critter_->rotation, 3);
  // Rotations run from 0 to 5, so these are the nearest wrong values on either side. The 3 set
  // above must survive both.
  for (int bad : {6, -1}) {
    run_body("push $C\npush 1000\npush " + std::to_string(bad) + "\nop 0x810C");
    EXPECT_EQ(critter_->rotation, 3) << bad;
  }
  // The walk has 8 frames: the last is taken, one past it is not.
  obj_change_fid(critter_, art_id(kArtCritters, 0, kAnimWalk, 0, 3), nullptr);
  run_body("push $C\npush 1010\npush 7\nop 0x810C");
  EXPECT_EQ(critter_->frame, 7);
  // The frame stays at 7 from the script before. Had -1 been taken as 0, it would show here.
  run_body("push $C\npush 1010\npush 8\nop 0x810C\npush $C\npush 1010\npush -1\nop 0x810C");
  EXPECT_EQ(critter_->frame, 7);
  // Played backwards a critter is down; forwards it is up again.
  obj_change_fid(critter_, art_id(kArtCritters, 0, kAnimStand, 0, 3), nullptr);
  run_body("push $C\npush 20\npush 1\nop 0x810C");
  EXPECT_EQ(critter_->data.critter.combat.results & kCombatResultKnockedDown,
            kCombatResultKnockedDown);
  // The backwards fall is still registered; it is dropped so that the next script starts from an
  // idle critter.
  anim_stop_all();
  run_body("push $C\npush 0\npush 0\nop 0x810C");
  EXPECT_EQ(critter_->data.critter.combat.results & kCombatResultKnockedDown, 0);
}

// Registers standing and then the fall 20, under a pid for which the violence setting matters. At
// level 1 the fall is left out and one step remains; at level 2 both are there.
TEST_F(Animation, TheViolentFallWaitsForViolenceTwo) {
  const int32_t pid = critter_->pid;
  critter_->pid = 0x100002F;
  const std::string body =
      "$B\npush $C\npush 0\npush 0\nop 0x810F\npush $C\npush 20\npush 4\nop 0x810F\n$E";
  for (int violence : {1, 2}) {
    config_set_value(&game_config, "preferences", "violence_level", violence);
    run_body(body);
    EXPECT_EQ(registered().size(), violence < 2 ? 1u : 2u) << violence;
    anim_stop_all();
  }
  critter_->pid = pid;
}

// The record of the combat a script asked for.
struct Attack {
  // The two words as they are pushed, the last two arguments of the opcode. The members after them
  // are what must come out in the request.
  int32_t attacker_flags, target_flags;
  int32_t forced, attacker_results, defender_results;
};

// Asks for a combat with different pairs of flag words and reads the request back field by field.
// The attacker is not an argument of 0x80D0: it is the script's owner, critter_.
TEST_F(Animation, AttackRequestsAFightForcingFlagsOnlyWhenBothAgree) {
  // 3 and 3 agree, so the results are forced and both words are carried over. 3 and 0 differ, so
  // nothing is forced and both results are 0. 0 and 0 agree as well, which forces an empty result
  // and is not the same as forcing none.
  const Attack kAttacks[] = {
      {3, 3, 1, 3, 3},
      {3, 0, 0, 0, 0},
      {0, 0, 1, 0, 0},
      // The top byte holds no result: it is carried as given.
      {0x01000002, 0x01000002, 1, 0x01000002, 0x01000002},
  };
  for (const Attack& a : kAttacks) {
    scripts_clear_requests();
    // 15 is the to-hit bonus, 2 and 9 are the damage limits. The three differ, so an argument read
    // from the wrong place shows up in the checks below.
    Program* p = run_body("push $O\npush 0\npush 0\npush 15\npush 2\npush 9\npush " +
                          std::to_string(a.attacker_flags) + "\npush " +
                          std::to_string(a.target_flags) + "\nop 0x80D0");
    // The request is noted for later and does not hold up the script that made it.
    EXPECT_EQ(p->flags & kProgBlocked, 0);
    const CombatStartInfo* r = scripts_requested_combat();
    ASSERT_NE(r, nullptr) << a.attacker_flags << " " << a.target_flags << debug_.text();
    EXPECT_EQ(r->attacker, critter_);
    EXPECT_EQ(r->target, other_);
    EXPECT_EQ(r->to_hit_bonus, 15);
    EXPECT_EQ(r->min_damage, 2);
    EXPECT_EQ(r->max_damage, 9);
    EXPECT_EQ(r->action_points_bonus, 0);
    EXPECT_EQ(r->damage_bonus, 0);
    EXPECT_EQ(r->force_result_flags, a.forced);
    EXPECT_EQ(r->attacker_results, a.attacker_results);
    EXPECT_EQ(r->defender_results, a.defender_results);
  }
  // The same number as the other opcode.
  scripts_clear_requests();
  run_body("push $O\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\nop 0x80DD");
  EXPECT_NE(scripts_requested_combat(), nullptr);
}

// Puts the attacker or the target in a state that forbids the fight, then expects a text and no
// request. Both ways of asking are covered: 0x80D0, where the owner attacks, and 0x8143, which
// names the attacker and then the target.
TEST_F(Animation, AttacksAreRefusedWithTheirTexts) {
  const std::string attack =
      "push $O\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\nop 0x80D0";
  const std::string setup = "push $C\npush $O\nop 0x8143";
  struct Refusal {
    const std::string* body;
    // Changes one critter of the pair before the script runs. The lambdas capture nothing, which
    // is what lets them convert to a plain function pointer.
    void (*arrange)(Object* attacker, Object* target);
    const char* text;
  } const kRefusals[] = {
      {&attack,
       [](Object* c, Object*) { c->data.critter.combat.results |= kCombatResultKnockedOut; },
       "\n   But is already Inactive (Dead/Stunned/Invisible)"},
      {&attack, [](Object* c, Object*) { c->flags |= kObjectHidden; },
       "\n   But is already Inactive (Dead/Stunned/Invisible)"},
      {&attack, [](Object*, Object* t) { t->data.critter.combat.results |= kCombatResultDead; },
       "\n   But target is already dead or invisible"},
      {&attack, [](Object*, Object* t) { t->flags |= kObjectHidden; },
       "\n   But target is already dead or invisible"},
      {&attack,
       [](Object*, Object* t) { t->data.critter.combat.combat_state |= kCombatStatusFlees; },
       "\n   But target is AFRAID"},
      {&setup, [](Object* c, Object*) { c->data.critter.combat.results |= kCombatResultDead; },
       "\n   But is already dead or invisible"},
      {&setup, [](Object*, Object* t) { t->flags |= kObjectHidden; },
       "\n   But target is already dead or invisible"},
      {&setup,
       [](Object*, Object* t) { t->data.critter.combat.combat_state |= kCombatStatusFlees; },
       "\n   But target is AFRAID"},
  };
  for (const Refusal& r : kRefusals) {
    r.arrange(critter_, other_);
    debug_.clear();
    Program* p = run_body(*r.body);
    EXPECT_NE(debug_.text().find(r.text), std::string::npos) << *r.body << ": " << debug_.text();
    EXPECT_EQ(scripts_requested_combat(), nullptr) << r.text;
    EXPECT_EQ(p->flags & kProgBlocked, 0);
    // Both critters become visible, living and unafraid again, so that the next row is refused for
    // its own reason and not for this one.
    for (Object* o : {critter_, other_}) {
      o->flags &= ~kObjectHidden;
      o->data.critter.combat.results = 0;
      o->data.critter.combat.combat_state = 0;
    }
  }
  // No target: error kind 1; no owner, no target for the set-up: nothing.
  debug_.clear();
  run_body("push 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\nop 0x80D0");
  EXPECT_NE(debug_.text().find("op_attack: obj is NULL"), std::string::npos);
  run_body(attack, false);
  run_body("push 0\npush $O\nop 0x8143");
  run_body("push $C\npush 0\nop 0x8143");
  // One check covers the four scripts above, since a request made by one of them would still be
  // pending.
  EXPECT_EQ(scripts_requested_combat(), nullptr);
}

// Follows 0x8143 through three situations: outside a fight it asks for one with default figures,
// with itself as target it forces empty results, and in a running fight it engages the attacker
// without a request.
TEST_F(Animation, AttackSetUpAndJoiningARunningFight) {
  run_body("push $C\npush $O\nop 0x8143");
  const CombatStartInfo* r = scripts_requested_combat();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->attacker, critter_);
  EXPECT_EQ(r->target, other_);
  // This is the largest signed 32-bit integer, so together with a minimum of 0 the set-up puts no
  // limit on the damage.
  EXPECT_EQ(r->max_damage, 2147483647);
  EXPECT_EQ(r->min_damage, 0);
  EXPECT_EQ(r->force_result_flags, 0);
  // On itself its results are forced, to none.
  scripts_clear_requests();
  run_body("push $C\npush $C\nop 0x8143");
  ASSERT_NE(scripts_requested_combat(), nullptr);
  EXPECT_EQ(scripts_requested_combat()->force_result_flags, 1);
  EXPECT_EQ(scripts_requested_combat()->attacker_results, 0);
  EXPECT_EQ(scripts_requested_combat()->defender_results, 0);
  // During a fight the attacker joins it against the target, once.
  scripts_clear_requests();
  combat_state |= kCombatRunning;
  run_body("push $C\npush $O\nop 0x8143");
  // The critter is already engaged with other_ from the call before, so this one must change
  // nothing: who_hit_me below still names other_ and not the player.
  run_body("push $C\npush $D\nop 0x8143");
  combat_state &= ~kCombatRunning;
  EXPECT_EQ(critter_->data.critter.combat.combat_state & kCombatStatusEngaged,
            kCombatStatusEngaged);
  EXPECT_EQ(critter_->data.critter.combat.who_hit_me, other_);
  EXPECT_EQ(scripts_requested_combat(), nullptr);
}

TEST_F(Animation, ACombatRequestGoesWithItsTarget) {
  run_body("push $O\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\npush 0\nop 0x80D0");
  ASSERT_NE(scripts_requested_combat(), nullptr);
  // other_ must not be used after this line; the fixture's TearDown() leaves it alone.
  obj_destroy(other_, nullptr);
  EXPECT_EQ(scripts_requested_combat(), nullptr);
  // The request bit has to go along with the record, or it would announce a fight that has no
  // target.
  EXPECT_EQ(scripts_requests(), 0);
}

TEST_F(Animation, ExplosionsOnlyOnTheMap) {
  struct {
    int tile, elevation, damage;
    bool requested;
    // The least damage expected in the request: 1 for a damage of 12, but 0 when the damage itself
    // is 0, so that the minimum does not exceed the maximum.
    int minimum;
    // Null in the accepted rows, which do not read it. A refused row needs a text, because find()
    // must not be given a null pointer.
    const char* text;
  } const kExplosions[] = {
      {kMiddle, 0, 0, true, 0, nullptr},
      {kMiddle, 2, 12, true, 1, nullptr},
      {-1, 0, 12, false, 0, "\nError: explosion: bad tile_num!"},
      {40000, 0, 12, false, 0, "\nError: explosion: bad tile_num!"},
      {kMiddle, 3, 12, false, 0, "\nError: explosion: bad elevation!"},
      {kMiddle, -1, 12, false, 0, "\nError: explosion: bad elevation!"},
  };
  for (const auto& e : kExplosions) {
    scripts_clear_requests();
    debug_.clear();
    run(push(e.tile) + push(e.elevation) + push(e.damage) + op(0x811A));
    int tile = 0, elevation = 0, minimum = 0, maximum = 0;
    // A return of 0 means that an explosion is pending and its four values were filled in. They
    // are compared in that case alone.
    const bool requested = scripts_requested_explosion(&tile, &elevation, &minimum, &maximum) == 0;
    EXPECT_EQ(requested, e.requested) << e.tile << " " << e.elevation;
    if (requested) {
      EXPECT_EQ(tile, e.tile);
      EXPECT_EQ(elevation, e.elevation);
      EXPECT_EQ(minimum, e.minimum);
      EXPECT_EQ(maximum, e.damage);
    } else {
      EXPECT_NE(debug_.text().find(e.text), std::string::npos) << debug_.text();
    }
  }
}

}  // namespace
}  // namespace builtintest
