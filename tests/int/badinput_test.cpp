// Scripts are data: broken files are refused, and forged values, addresses
// and indexes end the script that holds them, never the host.
#include "int/inthandle.h"
#include "script_fixture.h"

using namespace scripttest;

namespace {

// Feeds the interpreter damaged images, forged operands and impossible host calls, and checks
// where each failure lands. A damaged image is refused at load with nullptr, a fault in running
// code marks its program as exited and in error, and a bad host call prints a message and leaves
// the program's stacks as they were. Later tests bring in a second program, to show that a fault
// is charged to the program that caused it and that a nested update frees nothing. The debug text
// gathers messages, so the table tests clear it before each case.
class BadInput : public ScriptTest {};

TEST_F(BadInput, TruncatedOrInconsistentImagesAreRefused) {
  std::vector<uint8_t> good = assembleOrDie(".proc start\n.string \"text\"\nstart:\n  exit\n");
  // Works on a copy of the good image, so a case differs from it in one big-endian long only.
  auto withLong = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    interpWriteLong(b.data(), at, v);
    return b;
  };
  // One procedure entry of 24 bytes follows the count, which puts the identifiers at 70. The
  // static block is found through the stored length, as the loader has to find it.
  size_t identAt = 46 + 24;
  uint32_t l = interpReadLong(good.data(), identAt);
  size_t staticAt = identAt + 4 + l;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cuts fall inside different parts: byte 60 is 14 bytes into the only table entry, and
  // staticAt + 5 keeps the length word and one character. A count of 3 would end the table at 46 +
  // 72 = 118, past the image. The huge values would wrap in 32-bit sums: 0x10000000 entries of 24
  // bytes need 0x180000000. Names start at offset 4, after the length word, so 2 is too low.
  std::vector<Case> cases = {
      {"empty", {}},
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 53)},
      {"cut in the procedure table", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"cut in the strings", std::vector<uint8_t>(good.begin(), good.begin() + long(staticAt + 5))},
      {"huge procedure count", withLong(42, 0x10000000)},
      {"procedure count past the end", withLong(42, 3)},
      {"huge identifiers length", withLong(identAt, 0xFFFFFFF0)},
      {"huge strings length", withLong(staticAt, 0x7FFFFFFF)},
      {"name outside the identifiers", withLong(46, 1000)},
      {"name before the identifiers", withLong(46, 2)},
  };
  for (const Case& c : cases) {
    // Without this, the message of an earlier case would satisfy the search below.
    debug.clear();
    EXPECT_EQ(programLoadImage("bad.int", c.bytes.data(), c.bytes.size()), nullptr) << c.what;
    EXPECT_NE(debug.text().find("programLoad: bad.int is not a valid program"), std::string::npos)
        << c.what;
  }
  // The unchanged image must load, which shows that the refusals above come from the damage and
  // not from the base image.
  Program* p = programLoadImage("good.int", good.data(), good.size());
  ASSERT_NE(p, nullptr);
  programFree(p);
}

// The message is looked for directly after "Error during execution: " and may be just the start of
// the real text, so "Invalid address" matches whatever address follows.
struct ErrorCase {
  const char* what;
  const char* code;
  const char* message;
};

// Each runs as the body of "start" with a second procedure "other" and the
// static string "text".
const ErrorCase kErrors[] = {
    {"bad opcode word", "  .word 0x0041\n", "Bad opcode 41 A 65."},
    {"unregistered opcode", "  op 0x807D\n", "Undefined opcode 807d."},
    {"slot past the table", "  op 0x83FF\n", "Undefined opcode 83ff."},
    {"jump past the image", "  push 100000\n  jmp\n", "Invalid address 100000"},
    {"jump before the image", "  push -4\n  jmp\n", "Invalid address -4"},
    {"running off the end", "  nop\n", "Invalid address"},
    {"jump with a float", "  push 1.0\n  jmp\n", "Invalid type given to jmp, a001"},
    {"call of a missing procedure", "  push 7\n  call\n", "Invalid procedure index 7"},
    {"call of a negative procedure", "  push -1\n  call\n", "Invalid procedure index -1"},
    {"timed call of a missing procedure", "  push 1\n  push 9\n  call_at\n",
     "Invalid procedure index 9"},
    {"address of a missing procedure", "  push 3\n  fetch_proc_address\n",
     "Invalid procedure index 3"},
    {"export of a missing procedure", "  push 0\n  push 5\n  export_proc\n",
     "Invalid procedure index 5"},
    {"cancel of a missing procedure", "  push 3\n  cancel\n",
     "Invalid procedure offset given to cancel"},
    {"local with no frame", "  push 0\n  fetch\n", "Invalid local variable 0"},
    {"local past the stack", "  push 0\n  push_base\n  push 1\n  push 3\n  store\n",
     "Invalid local variable 3"},
    {"negative local", "  push 0\n  push_base\n  push -1\n  fetch\n", "Invalid local variable -1"},
    {"global with no base", "  push 0\n  fetch_global\n", "Invalid global variable 0"},
    {"huge global index", "  set_global\n  push 0x7FFFFFFF\n  fetch_global\n",
     "Invalid global variable 2147483647"},
    {"argument count past the stack", "  push 5\n  push_base\n", "Invalid argument count 5"},
    {"forged heap string", "  pushraw 0x9801 12\n", "Invalid string offset 12"},
    {"forged static string", "  pushraw 0x9001 9999\n  push \"x\"\n  add\n",
     "Invalid string offset 9999"},
    {"static string past its block", "  pushraw 0x9001 5\n  push 1\n  add\n",
     "Invalid string offset 5"},
    {"identifier outside the block", "  push 3\n  fetch_external\n", "Invalid identifier offset 3"},
    {"forged caller handle",
     "  push 0\n  push 0\n  push 0\n"
     "  push 0\n  d_to_a\n  push 0\n  d_to_a\n  push 0\n  d_to_a\n  push 39999\n  d_to_a\n"
     "  pop_flags_return_extern\n",
     "Invalid program handle 39999"},
    {"program handle of another kind",
     "  push 0\n  push 0\n  push 0\n"
     "  push 0\n  d_to_a\n  push 0\n  d_to_a\n  push 0\n  d_to_a\n  push 40000000\n  d_to_a\n"
     "  pop_flags_return_extern\n",
     "Invalid program handle 40000000"},
    {"forged wait callback", "  push 0\n  push 123\n  push 0\n  pop_flags\n",
     "Invalid wait callback handle 123"},
    {"underflow", "  pop\n", "\nStack underflow short."},
    {"return with nothing", "  pop_return\n", "\nStack underflow short."},
    {"pop_base with a string", "  push \"text\"\n  d_to_a\n  pop_base\n",
     "Invalid type given to pop_base: 9001"},
    {"callstart with a number", "  push 3\n  callstart\n", "Invalid type given to callstart"},
    {"lookup of a number", "  push 3\n  lookup_string_proc\n",
     "Wrong type given to lookup_string_proc\n"},
    {"lookup of the first entry", "  push \"start\"\n  lookup_string_proc\n",
     "Couldn't find string procedure start\n"},
    {"lookup of the last entry", "  push \"last\"\n  lookup_string_proc\n",
     "Couldn't find string procedure last\n"},
    {"wait with a float", "  push 1.5\n  wait\n", "Invalid type given to wait\n"},
    {"wrong argument count", "  push 1\n  push 3\n  check_arg_count\n",
     "Wrong number of args to procedure other\n"},
};

TEST_F(BadInput, ScriptFaultsAreRunTimeErrorsOfTheScript) {
  for (const ErrorCase& c : kErrors) {
    // The table holds start, other and last as procedures 0, 1 and 2, so 3 is the first index that
    // names nothing. "other" and "last" share one exit, placed ahead of start so that the case's
    // code comes last and can run off the end of the image.
    std::string src = std::string(
                          ".proc start\n.proc other\n.proc last\n.string \"text\"\nother:\nlast:\n "
                          " exit\nstart:\n") +
                      c.code;
    debug.clear();
    Program* p = load(src, "bad.int", false);
    ASSERT_NE(p, nullptr) << c.what;
    programExecute(p, 200);
    // Both flags must be set; the mask ignores the others.
    EXPECT_EQ(p->flags & (kProgExited | kProgError), kProgExited | kProgError)
        << c.what << ": " << debug.text();
    EXPECT_NE(debug.text().find(std::string("Error during execution: ") + c.message),
              std::string::npos)
        << c.what << ": " << debug.text();
    // Even after an overflow or underflow the data position must not pass the end of the stack.
    EXPECT_LE(p->dataPos, kStackSize - 1);
    programFree(p);
  }
}

TEST_F(BadInput, AStaleProgramHandleIsRefused) {
  Program* gone = load(".proc start\nstart:\n  exit\n", "gone.int", false);
  // The handle is copied out first, since the program can't be read once it is freed.
  int32_t stale = gone->handle;
  programFree(gone);
  // Builds the stacks that pop_flags_return_extern takes apart: three plain cells on the data
  // stack, then four values moved across by d_to_a, with the program handle moved last and so on
  // top.
  std::string src =
      ".proc start\nstart:\n  push 0\n  push 0\n  push 0\n"
      "  push 0\n  d_to_a\n  push 0\n  d_to_a\n  push 0\n  d_to_a\n  push " +
      std::to_string(stale) + "\n  d_to_a\n  pop_flags_return_extern\n";
  // This load comes after the free. If handles were reused, the stale number could name this very
  // program and the opcode would find a valid target.
  Program* p = load(src, "stale.int", false);
  programExecute(p, -1);
  EXPECT_TRUE(p->flags & kProgError);
  EXPECT_NE(debug.text().find("Invalid program handle " + std::to_string(stale)),
            std::string::npos);
  programFree(p);
}

// A handle is found only under the kind it was added with, so a number that is good for one table
// user is nothing to another.
TEST_F(BadInput, HandleTable) {
  int record = 0;
  int32_t h = intHandleAdd(kHandleFirstUser, &record);
  EXPECT_GE(h, kIntHandleBase);
  EXPECT_EQ(intHandleGet(kHandleFirstUser, h), &record);
  EXPECT_EQ(intHandleGet(kHandleProgram, h), nullptr);
  EXPECT_EQ(intHandleFind(kHandleFirstUser, &record), h);
  // The last value lies past the handles given out so far, the others below h, so both sides of
  // the range are tried.
  for (int32_t forged : {0, 1, 39999, -40000, h + 1000})
    EXPECT_EQ(intHandleGet(kHandleFirstUser, forged), nullptr);
  intHandleRemove(h);
  EXPECT_EQ(intHandleGet(kHandleFirstUser, h), nullptr);
  // Looking up a record that has no handle gives 0, which is below kIntHandleBase and so can't be
  // mistaken for a real one.
  EXPECT_EQ(intHandleFind(kHandleFirstUser, &record), 0);
  int32_t again = intHandleAdd(kHandleFirstUser, &record);
  EXPECT_NE(again, h);  // not reused
  intHandleRemove(again);
}

TEST_F(BadInput, HostFaultsOnlyPrint) {
  // No program is running here, so the message must come out without a script to name or to end.
  interpRuntimeError("host %s", "fault");
  EXPECT_NE(debug.text().find("\nError during execution: host fault\n"), std::string::npos);
  EXPECT_NE(debug.text().find("No current script"), std::string::npos);
  Program* p = load(".proc start\nstart:\n  stop\n", "host.int");
  // The program has one procedure, index 0, so 5, -1 and 99 are out of range. The last call also
  // passes no result and no arguments.
  programRunProcedure(p, 5);
  programRunEvent(p, -1);
  programCallWithArgs(p, 99, nullptr, nullptr, 0);
  EXPECT_NE(debug.text().find("Invalid procedure index 5"), std::string::npos);
  // The program was never executed, so a position other than 0 would mean that a refused call had
  // left part of a frame behind.
  EXPECT_EQ(p->dataPos, 0);
  EXPECT_EQ(p->returnPos, 0);
  // Formatting is bounded, and a script's text is never a format.
  std::string big(1000, '%');
  interpRuntimeError("%s", big.c_str());
  EXPECT_EQ(programGetString(p, VT_HEAP_STRING, 4), std::string(""));
}

TEST_F(BadInput, AnExportedArgumentCountPastAnyStackIsAnError) {
  Program* lib = load(
      ".proc start\n.proc f\nstart:\n  push 0x7FFFFFFF\n  push &f\n  export_proc\n  stop\nf:\n  "
      "exit\n",
      "lib.int");
  // The library has to run first, because its export_proc is what lets the caller's imported f be
  // found.
  programExecute(lib, -1);
  ASSERT_EQ(lib->flags & kProgError, 0) << debug.text();
  // The caller pushes the same count as the export, so a comparison of the two can't stop the
  // call. At 6 bytes a cell, 0x7FFFFFFF arguments need 12884901882 bytes, far more than 32 bits or
  // any stack can hold.
  Program* caller =
      load(".proc start\n.proc f imported\nstart:\n  push 0x7FFFFFFF\n  push &f\n  call\n  stop\n",
           "caller.int");
  programExecute(caller, -1);
  // The caller made the call, so the error is the caller's; the library's stacks must be
  // untouched.
  EXPECT_EQ(caller->flags & (kProgExited | kProgError), kProgExited | kProgError);
  EXPECT_NE(debug.text().find("Error during execution: pushShortStack: Stack overflow."),
            std::string::npos);
  EXPECT_EQ(lib->dataPos, 0);
  EXPECT_EQ(lib->returnPos, 0);
}

TEST_F(BadInput, AHostStartWhoseFrameDoesNotFitRunsNothing) {
  // 680 cells leave 16 bytes: too few for a frame. The loop after the stop
  // must not run in the procedure's place.
  std::string src = ".proc start\n.proc other\nstart:\n";
  // 680 * 6 = 4080 of the 4096 bytes; the 16 left hold two cells of 6 but not a third.
  for (int i = 0; i < 680; ++i) src += "  push 1\n";
  src += "  stop\nloop:\n  push @loop\n  jmp\nother:\n  exit\n";
  Program* p = load(src);
  programExecute(p, -1);
  ASSERT_EQ(p->dataPos, 4080);
  // Makes the program runnable again, so that the calls below are turned away for want of room and
  // not because it is stopped.
  p->flags &= ~kProgStopped;
  int32_t pc = p->pc;
  ProcArg none{};
  none.kind = kArgInt;
  // Tries the three ways a host can start a procedure; each needs a frame on the full stack.
  programRunProcedure(p, 1);
  programRunEvent(p, 1);
  programCallWithArgs(p, 0, &none, nullptr, 0);
  EXPECT_EQ(p->pc, pc);
  EXPECT_EQ(p->dataPos, 4080);
  EXPECT_EQ(p->returnPos, 0);
  // The host asked for the run, so the overflow is only printed and the script isn't marked as
  // failed.
  EXPECT_EQ(p->flags & (kProgExited | kProgError), 0);
  EXPECT_NE(debug.text().find("pushShortStack: Stack overflow."), std::string::npos);
}

// Stands for a library opcode that pumps input (and so the script update)
// while its program runs.
void op_nestedTriggerCheck(Program*) { interpCheckTimedProcedures(); }

TEST_F(BadInput, AFaultOfAConditionIsItsOwnProgramsError) {
  // The nested check must run while another program is in the middle of an opcode, and a
  // registered opcode gives the test that moment.
  interpRegisterOpcode(0x8100, op_nestedTriggerCheck);
  // The condition stops with nothing on the stack.
  Program* cond = load(
      ".proc start\n.proc fire\nstart:\n  push @empty\n  push &fire\n  call_condition\n  stop\n"
      "empty:\n  stop\nfire:\n  exit\n",
      "cond.int");
  // This run only sets up the conditional call. The condition at "empty" is evaluated later, from
  // inside the pumping program, and stops without leaving the result the check needs.
  programExecute(cond, -1);
  ASSERT_EQ(cond->flags & kProgError, 0) << debug.text();
  Program* pumping = load(".proc start\nstart:\n  op 0x8100\n  stop\n", "pump.int");
  programExecute(pumping, -1);
  EXPECT_EQ(pumping->flags & kProgError, 0) << debug.text();
  // Reaching its stop shows that the pumping program was resumed after the nested fault.
  EXPECT_TRUE(pumping->flags & kProgStopped);
  EXPECT_EQ(cond->flags & (kProgExited | kProgError), kProgExited | kProgError);
  // The message must name the condition's program, although pump.int was the one executing when
  // the check began.
  EXPECT_NE(debug.text().find("Current script: cond.int"), std::string::npos);
  // Registration isn't tied to a program, so the slot is emptied here to keep the test's handler
  // from later code.
  interpRegisterOpcode(0x8100, nullptr);
}

}  // namespace

namespace {

// Stands for a library opcode that pumps input, and so runs the update,
// while its program runs.
void op_nestedUpdate(Program*) { interpUpdate(); }

TEST_F(BadInput, AnUpdateFromInsideARunFreesNothing) {
  interpRegisterOpcode(0x8101, op_nestedUpdate);
  // The update runs the pumping program first; the one that has ended
  // itself is its next node, which the nested update must not free.
  Program* ending = load(".proc start\nstart:\n  exit_prog\n", "ending.int");
  programExecute(ending, -1);
  // exit_prog only marks the program; its node stays in the run list until an update removes it.
  ASSERT_TRUE(ending->deleted);
  // The opcode is there twice so that a second nested update walks the list after the first has
  // come back.
  Program* pumping = load(".proc start\nstart:\n  op 0x8101\n  op 0x8101\n  stop\n", "pump.int");
  // A newly loaded program goes to the front of the list, and the test depends on that order.
  ASSERT_EQ(interpRunList()->program, pumping);
  interpUpdate();
  // Stopped without an error means that it got through both nested updates to its last
  // instruction.
  EXPECT_EQ(pumping->flags & (kProgError | kProgStopped), kProgStopped) << debug.text();
  // The outermost update freed the ended program.
  ASSERT_NE(interpRunList(), nullptr);
  // One node is left: the pumping program is kept, as it has stopped but not ended.
  EXPECT_EQ(interpRunList()->program, pumping);
  EXPECT_EQ(interpRunList()->next, nullptr);
  interpRegisterOpcode(0x8101, nullptr);
}

}  // namespace
