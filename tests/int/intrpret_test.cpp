// Programs assembled here load and run: variables, calls, loops, host calls,
// children, waits, timed procedures and the slice of the execution loop.
#include <zlib.h>

#include <fstream>

#include "files/db.h"
#include "int/inthandle.h"
#include "script_fixture.h"

using namespace scripttest;

namespace {

// Small scripts are assembled into program images, loaded and run, and the tests then read the
// program's stacks, flags, procedure table and debug text. Some run a program directly with
// programExecute, others let interpUpdate give the listed programs their slices, and host calls
// enter a procedure from outside. Timed behaviour depends on g_now, which a test sets before the
// updates that should notice it. Child programs are written to a temporary folder and found
// through the file-name hook. The slice size and the enabled switch outlive a test's programs, so
// tests that change them put them back.
class Interp : public ScriptTest {};

TEST_F(Interp, LoopWithLocalCallSumsIntoAGlobal) {
  // The if opcode takes the condition and jumps to the address below it when the condition is 0.
  // For the call, the return address goes to the return stack first, then the two arguments, their
  // count and the procedure follow on the data stack. The returned sum is still on the data stack
  // at back, where store_global consumes it.
  std::string src = std::string(R"(
.proc start
.proc add2 args=2
start:
  set_global
  push 0          ; global 0: the sum
  push 1          ; global 1: i
loop:
  push @done
  push 1
  fetch_global
  push 10
  less_equal
  if
  push @back
  d_to_a
  push 0
  fetch_global
  push 1
  fetch_global
  push 2
  push &add2
  call
back:
  push 0
  store_global
  push 1
  fetch_global
  push 1
  add
  push 1
  store_global
  push @loop
  jmp
done:
  exit
add2:
  push_base
  push 0
  fetch
  push 1
  fetch
  add
)") + kReturnValue;
  Program* p = load(src);
  programExecute(p, -1);
  // Testing both bits together rejects a run that ended through an error, which sets the exited
  // flag as well.
  EXPECT_EQ(p->flags & (kProgExited | kProgError), kProgExited) << debug.text();
  EXPECT_EQ(global(p, 0).tag, VT_INT);
  // The loop adds 1 to 10, which gives 55, and leaves when i reaches 11.
  EXPECT_EQ(int32_t(global(p, 0).value), 55);
  EXPECT_EQ(int32_t(global(p, 1).value), 11);
  // Two globals of 6 bytes each make 12, so ten calls left no argument or result behind. The empty
  // return stack shows the same for the return addresses.
  EXPECT_EQ(p->dataPos, 12);
  EXPECT_EQ(p->returnPos, 0);
}

TEST_F(Interp, FreshProgramStateAndEmptyImage) {
  // 54 bytes: N = 0, L = 0, S = 0.
  std::vector<uint8_t> bytes(54, 0);
  Program* p = programLoadImage("empty.int", bytes.data(), bytes.size());
  ASSERT_NE(p, nullptr);
  // With no procedures the table is just its 4-byte count at 42, so the identifiers start at 46.
  // Their 4 bytes put the static strings at 50, and another 4 bytes end the image at 54.
  EXPECT_EQ(p->identifiers - p->image, 46);
  EXPECT_EQ(p->staticStrings - p->image, 50);
  EXPECT_EQ(p->procedures - p->image, 42);
  EXPECT_EQ(p->pc, 0);
  // Both bases are stack offsets, for which 0 is a valid position, so -1 has to stand for a base
  // that is not set.
  EXPECT_EQ(p->frameBase, -1);
  EXPECT_EQ(p->globalsBase, -1);
  EXPECT_EQ(p->startTime, 0xFFFFFFFFu);
  EXPECT_EQ(p->stringHeap, nullptr);
  EXPECT_EQ(p->window, 0);
  EXPECT_EQ(p->parent, nullptr);
  EXPECT_GE(p->handle, kIntHandleBase);
  EXPECT_EQ(intHandleGet(kHandleProgram, p->handle), p);
  // The handle is copied out because p must not be read once the program is freed.
  int32_t handle = p->handle;
  programFree(p);
  EXPECT_EQ(intHandleGet(kHandleProgram, handle), nullptr);
}

TEST_F(Interp, LoadsFromAFileAndReportsAMissingOne) {
  testsupport::TempDir dir;
  db_init(dir.str().c_str(), nullptr, nullptr, 0);
  std::vector<uint8_t> bytes = assembleOrDie(".proc start\nstart:\n  exit\n");
  std::string path = (dir.path() / "prog.int").string();
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before programLoad opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  Program* p = programLoad(path.c_str());
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->name, path.c_str());
  EXPECT_EQ(p->procCount, 1u);
  programFree(p);

  std::string missing = (dir.path() / "nothing.int").string();
  EXPECT_EQ(programLoad(missing.c_str()), nullptr);
  EXPECT_NE(debug.text().find("Couldn't open " + missing + " for read"), std::string::npos);
  // No program is running during this load, so the report has no script to name.
  EXPECT_NE(debug.text().find("No current script"), std::string::npos);
  db_exit();
}

// The loader must recognise compressed data by itself: the call is the same as for a plain file,
// and the image must come out byte for byte equal to the assembled one.
TEST_F(Interp, LoadsAGzipStream) {
  testsupport::TempDir dir;
  db_init(dir.str().c_str(), nullptr, nullptr, 0);
  std::string src = ".proc start\n.proc other\nstart:\n  exit\nother:\n";
  for (int i = 0; i < 3000; ++i) src += "  nop\n";  // larger than one read
  std::vector<uint8_t> bytes = assembleOrDie(src);
  std::string path = (dir.path() / "packed.int").string();
  gzFile gz = gzopen(path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, bytes.data(), unsigned(bytes.size()));
  // Closing writes out the rest of the compressed stream; loading before this would meet a
  // truncated file.
  gzclose(gz);
  Program* p = programLoad(path.c_str());
  ASSERT_NE(p, nullptr) << debug.text();
  // The size is that of the unpacked image, not of the file on disk.
  EXPECT_EQ(p->imageSize, bytes.size());
  EXPECT_EQ(std::memcmp(p->image, bytes.data(), bytes.size()), 0);
  programFree(p);
  db_exit();
}

TEST_F(Interp, ScriptTimeUsesTheHookWithA64BitProduct) {
  // Being static, raw can be read by the lambdas without a capture, and only a lambda without
  // captures converts to a plain function pointer.
  static uint32_t raw = 0;
  interpSetTimeFunc([] { return raw; }, 1000);
  raw = 0xFFFFFFFFu;
  EXPECT_EQ(interpTime(), 0xFFFFFFFFu);
  // The product is 5000000000, above the 32-bit limit of 4294967295. Dividing it by the rate of
  // 1000 gives 5000000 again only if no high bits were lost.
  raw = 5000000;  // 5000000 x 1000 does not fit in 32 bits
  EXPECT_EQ(interpTime(), 5000000u);
  interpSetTimeFunc([] { return raw; }, 100);
  raw = 50;
  // At 100 ticks per second, 50 ticks are 50 * 1000 / 100 = 500 milliseconds.
  EXPECT_EQ(interpTime(), 500u);
}

TEST_F(Interp, TenOpcodesPerUpdateAndNoneForZero) {
  std::string src = ".proc start\nstart:\n";
  for (int i = 0; i < 60; ++i) src += "  nop\n";
  src += "  exit\n";
  Program* p = load(src);
  int32_t start = int32_t(programProcField(p, 0, kProcBody));
  interpUpdate();  // push, jmp, then 8 no-ops
  // An opcode without an operand takes 2 bytes, so 8 no-ops move the pc by 16. The next full slice
  // of ten moves it by 20, to 36.
  EXPECT_EQ(p->pc, start + 16);
  interpUpdate();
  EXPECT_EQ(p->pc, start + 36);
  programExecute(p, 0);
  EXPECT_EQ(p->pc, start + 36);
  // Three no-ops are 6 bytes, which takes the pc from 36 to 42.
  interpSetSliceSize(3);
  interpUpdate();
  EXPECT_EQ(p->pc, start + 42);
  // The slice size is shared by all programs, so later tests would run with 3 if it stayed.
  interpSetSliceSize(10);
}

int g_polls = 0;
// A nonzero return means the wait goes on, so a program with this callback is never released.
int alwaysWaiting(Program*) {
  ++g_polls;
  return 1;
}

TEST_F(Interp, AWaitingProgramPollsItsCallbackOncePerSliceStep) {
  Program* p = load(".proc start\nstart:\n  nop\n  exit\n");
  g_polls = 0;
  p->waitFunc = alwaysWaiting;
  p->flags |= kProgWaiting;
  interpUpdate();
  // A poll uses up a slice step just as an opcode would. The default slice of ten therefore gives
  // ten polls, and the pc stays at 0.
  EXPECT_EQ(g_polls, 10);
  EXPECT_EQ(p->pc, 0);
}

TEST_F(Interp, AProgramInErrorOrExitedNeverRunsAgain) {
  Program* bad = load(".proc start\nstart:\n  push 1\n  push 0\n  div\n  nop\n  nop\n");
  Program* done = load(".proc start\nstart:\n  exit\n  nop\n  nop\n", "done.int");
  // One slice is enough for both: the first program fails at its fifth opcode and the second exits
  // at its third, counting the push and jmp that lead to start.
  interpUpdate();
  EXPECT_EQ(bad->flags & (kProgExited | kProgError), kProgExited | kProgError);
  EXPECT_EQ(done->flags & (kProgExited | kProgError), kProgExited);
  EXPECT_NE(debug.text().find("\nError during execution: Division (DIV) by zero\n"),
            std::string::npos);
  EXPECT_NE(debug.text().find("Current script: test.int, procedure"), std::string::npos);
  // Both programs still have no-ops ahead of them, so any further step would show up as a changed
  // pc.
  int32_t badPc = bad->pc, donePc = done->pc;
  runUpdates(5);
  EXPECT_EQ(bad->pc, badPc);
  EXPECT_EQ(done->pc, donePc);
}

TEST_F(Interp, ProcedureNamesIgnoreCaseAndNameThePc) {
  Program* p =
      load(".proc start\n.proc other\n.proc last\nstart:\n  nop\nother:\n  nop\nlast:\n  exit\n");
  EXPECT_EQ(programFindProcedure(p, "OTHER"), 1);
  EXPECT_EQ(programFindProcedure(p, "Start"), 0);
  EXPECT_EQ(programFindProcedure(p, "nothing"), -1);
  // The pc is set by hand, as the lookup depends only on where it lies: a procedure covers the
  // range from its body up to the next body.
  p->pc = int32_t(programProcField(p, 0, kProcBody));
  EXPECT_STREQ(programProcedureNameAt(p), "start");
  p->pc = int32_t(programProcField(p, 1, kProcBody));
  EXPECT_STREQ(programProcedureNameAt(p), "other");
  // The last procedure is named too, up to the end of the image.
  p->pc = int32_t(programProcField(p, 2, kProcBody));
  EXPECT_STREQ(programProcedureNameAt(p), "last");
  // The image size is the first offset past the last procedure, so no name applies there.
  p->pc = int32_t(p->imageSize);
  EXPECT_STREQ(programProcedureNameAt(p), "<couldn't find proc>");
}

// The start procedure ends with stop rather than exit, which leaves the program loaded with global
// 0 in place and ready for host calls. The others cover an int result, a float result through the
// 2.0 operand, a heap string from a concatenation, and a procedure that returns nothing but writes
// the global.
const std::string kHostProcs = std::string(R"(
.proc start
.proc twice args=1
.proc half args=1
.proc greet args=1
.proc setg
start:
  set_global
  push 0
  stop
twice:
  push_base
  push 0
  fetch
  push 2
  mul
)") + kReturnValue +
                               R"(half:
  push_base
  push 0
  fetch
  push 2.0
  div
)" + kReturnValue +
                               R"(greet:
  push_base
  push "hi "
  push 0
  fetch
  add
)" + kReturnValue +
                               R"(setg:
  push_base
  push 42
  push 0
  store_global
  pop_to_base
  pop_base
  pop_return
)";

TEST_F(Interp, HostCallsReturnIntFloatAndHeapStringResults) {
  Program* p = load(kHostProcs);
  programExecute(p, -1);
  // The flags are compared whole, because the same value must be found again after the calls.
  ASSERT_EQ(p->flags, kProgInRunList | kProgStopped);

  ProcArg result{};
  ProcArg seven{};
  seven.kind = kArgInt;
  seven.intValue = 7;
  programCallWithArgs(p, programFindProcedure(p, "twice"), &result, &seven, 1);
  EXPECT_EQ(result.kind, kArgInt);
  EXPECT_EQ(result.intValue, 14);

  programCallWithArgs(p, programFindProcedure(p, "half"), &result, &seven, 1);
  EXPECT_EQ(result.kind, kArgFloat);
  // The script divides by 2.0, so the int argument 7 gives 3.5 instead of an int quotient of 3.
  EXPECT_FLOAT_EQ(result.floatValue, 3.5f);

  ProcArg name{};
  name.kind = kArgString;
  name.text = "bob";
  programCallWithArgs(p, programFindProcedure(p, "greet"), &result, &name, 1);
  EXPECT_EQ(result.kind, kArgString);
  EXPECT_STREQ(result.text, "hi bob");

  // The state before each call is back, and nothing is left on the stacks.
  EXPECT_EQ(p->flags, kProgInRunList | kProgStopped);
  // Only global 0 remains, so arguments, results and the frames of all three calls are gone.
  EXPECT_EQ(p->dataPos, 6);
  EXPECT_EQ(p->returnPos, 0);

  // A wrong count runs nothing.
  ProcArg unchanged{};
  // A kind that the test makes up: if the refused call wrote any result, the 99 would be
  // overwritten.
  unchanged.kind = 99;
  programCallWithArgs(p, programFindProcedure(p, "twice"), &unchanged, nullptr, 0);
  EXPECT_EQ(unchanged.kind, 99);
  EXPECT_NE(debug.text().find("Wrong number of args to procedure twice\n"), std::string::npos);

  programRunProcedure(p, programFindProcedure(p, "setg"));
  EXPECT_EQ(int32_t(global(p, 0).value), 42);
  EXPECT_EQ(p->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(p->dataPos, 6);
}

// A program that failed once never runs again by itself, but a host call
// pushes a frame that clears its flags: the call runs, its result comes
// back, and nothing is left on the program's stack.
TEST_F(Interp, HostCallsIntoAProgramThatFailedStillReturnTheirResults) {
  std::string src = kHostProcs;
  const std::string stop = "  push 0\n  stop\n";
  // Only start pushes 0 and then stops, so the search finds its ending. The new ending still
  // creates global 0 and then divides 1 by 0.
  src.replace(src.find(stop), stop.size(), "  push 0\n  push 1\n  push 0\n  div\n");
  Program* p = load(src);
  programExecute(p, -1);
  ASSERT_EQ(p->flags & (kProgExited | kProgError), kProgExited | kProgError);
  // The depth is taken after the failure instead of being assumed to be 6, since the failed run
  // decides what stays on the stack.
  const int32_t depth = p->dataPos;
  ProcArg seven{};
  seven.kind = kArgInt;
  seven.intValue = 7;
  // The second round would reveal anything the first one left behind, on the stack or in the
  // flags.
  for (int call = 0; call < 2; ++call) {
    ProcArg result{};
    programCallWithArgs(p, programFindProcedure(p, "twice"), &result, &seven, 1);
    EXPECT_EQ(result.kind, kArgInt) << call;
    EXPECT_EQ(result.intValue, 14) << call;
    EXPECT_EQ(p->dataPos, depth) << call;
  }
  // The cleared flags last only for the call; afterwards the program counts as failed again.
  EXPECT_EQ(p->flags & (kProgExited | kProgError), kProgExited | kProgError);
}

TEST_F(Interp, TimedProcedureFiresOnlyAfterItsTime) {
  // call_at takes the delay in seconds and then the procedure. Each run of tick adds 1 to global
  // 0, which makes the global a count of firings.
  std::string src = std::string(R"(
.proc start
.proc tick
start:
  set_global
  push 0
  push 2
  push &tick
  call_at
  stop
tick:
)") + kBumpGlobal0;
  Program* p = load(src);
  g_now = 5000;
  programExecute(p, -1);
  // The 2 seconds become 2000 milliseconds on top of the current 5000.
  EXPECT_EQ(programProcField(p, 1, kProcTime), 7000u);
  EXPECT_EQ(programProcField(p, 1, kProcFlags), kProcTimed);
  g_now = 7000;
  runUpdates(3);
  // At exactly 7000 the procedure is not yet due; the clock has to pass the stored time, as it
  // does at 7001.
  EXPECT_EQ(int32_t(global(p, 0).value), 0);
  g_now = 7001;
  runUpdates(3);
  EXPECT_EQ(int32_t(global(p, 0).value), 1);
  // Firing clears the entry, which is why the updates at 9000 do not run it again.
  EXPECT_EQ(programProcField(p, 1, kProcFlags), 0u);
  g_now = 9000;
  runUpdates(3);
  EXPECT_EQ(int32_t(global(p, 0).value), 1);
  EXPECT_EQ(p->flags, kProgInRunList | kProgStopped);
}

TEST_F(Interp, ConditionalProcedureFiresWhenItsConditionHolds) {
  std::string src = std::string(R"(
.proc start
.proc fire
start:
  set_global
  push 0          ; global 0: the count of runs
  push 0          ; global 1: the condition's input
  push @cond
  push &fire
  call_condition
  stop
cond:
  push 1
  fetch_global
  stop
fire:
)") + kBumpGlobal0;
  Program* p = load(src);
  programExecute(p, -1);
  EXPECT_EQ(programProcField(p, 1, kProcFlags), kProcConditional);
  runUpdates(3);
  EXPECT_EQ(int32_t(global(p, 0).value), 0);
  // The condition has been evaluated by now, yet only the two globals are on the stack, so its
  // result was taken off.
  EXPECT_EQ(p->dataPos, 12);
  // Global 1 is the second 6-byte cell above the base, and its value word comes first. The type
  // word behind it stays int.
  interpWriteLong(p->dataStack, size_t(p->globalsBase + 6), 1);  // make it true
  runUpdates(3);
  // The condition still holds during the later updates, but the entry was cleared when it fired,
  // so the count stays at 1.
  EXPECT_EQ(int32_t(global(p, 0).value), 1);
  EXPECT_EQ(programProcField(p, 1, kProcFlags), 0u);
  EXPECT_EQ(p->flags, kProgInRunList | kProgStopped);
}

TEST_F(Interp, CriticalEventRunsAtOnce) {
  std::string src = std::string(R"(
.proc start
.proc now critical
start:
  set_global
  push 0
  stop
now:
  push_base
  push 5
  push 0
  store_global
)") + kReturn;
  Program* p = load(src);
  programExecute(p, -1);
  // No update follows before the check, so the store must have happened inside this call.
  programRunEvent(p, 1);
  EXPECT_EQ(int32_t(global(p, 0).value), 5);
  EXPECT_EQ(p->flags & kProgCritical, 0);
}

// A procedure that loops on a jump for good: a host call run to completion,
// with or without arguments, and a critical event each end it once it has
// executed the budget of opcodes, as a run-time error of the program that
// names the procedure. Per-frame slices of the same loop have their own
// limit and never end it, however long they go on.
TEST_F(Interp, ARunawayRunToCompletionEndsAsAnErrorOfItsProgram) {
  // Each loop is a push and a jmp that never returns. The three procedures differ in how they can
  // be started: plainly, with one argument, or as a critical event.
  const std::string src = std::string(R"(
.proc start
.proc spin
.proc spin_with args=1
.proc spin_now critical
start:
  set_global
  push 0
  stop
spin:
  push_base
spin_loop:
  push @spin_loop
  jmp
spin_with:
  push_base
with_loop:
  push @with_loop
  jmp
spin_now:
  push_base
now_loop:
  push @now_loop
  jmp
)");
  ProcArg one{};
  one.kind = kArgInt;
  one.intValue = 1;
  // Lambdas without captures fit one function pointer type, so the three ways of starting share a
  // signature. Only the second uses the argument.
  const struct {
    const char* procedure;
    void (*start)(Program*, int, const ProcArg*);
  } kCases[] = {
      {"spin", [](Program* p, int i, const ProcArg*) { programRunProcedure(p, i); }},
      {"spin_with",
       [](Program* p, int i, const ProcArg* arg) {
         ProcArg result{};
         result.kind = 99;
         programCallWithArgs(p, i, &result, arg, 1);
         EXPECT_EQ(result.kind, 99);  // no result
       }},
      {"spin_now", [](Program* p, int i, const ProcArg*) { programRunEvent(p, i); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.procedure);
    debug.clear();
    Program* p = load(src);
    programExecute(p, -1);
    ASSERT_EQ(p->flags & kProgError, 0);
    c.start(p, programFindProcedure(p, c.procedure), &one);
    EXPECT_EQ(p->flags & (kProgExited | kProgError), kProgExited | kProgError);
    EXPECT_NE(debug.text().find("Error during execution: More than 20000000 opcodes in one call: "
                                "runaway procedure " +
                                std::string(c.procedure) + "\n"),
              std::string::npos)
        << debug.text();
    // The failed program is still listed, so it is removed before the next case loads its own.
    interpFreeAllPrograms();
  }

  Program* p = load(src);
  programExecute(p, -1);
  // The pc is put straight into the loop and the flags are overwritten to drop the stopped flag,
  // so that ordinary updates run spin without a host call.
  p->pc = int32_t(programProcField(p, uint32_t(programFindProcedure(p, "spin")), kProcBody));
  p->flags = kProgInRunList;
  // Six slices of a quarter budget come to one and a half budgets, 30000000 opcodes, so a limit
  // that added up over updates would be hit.
  interpSetSliceSize(int(kRunawayOpcodeBudget / 4));
  runUpdates(6);
  interpSetSliceSize(10);
  EXPECT_EQ(p->flags & (kProgExited | kProgError), 0);
}

// Children: the file-name hook maps the names scripts give to the test folder.
std::string g_folder;
// The hook returns a pointer into this string, so it has to outlive the call. The next mapping
// overwrites it.
std::string g_mapped;
const char* mapToFolder(const char* name) {
  g_mapped = g_folder + "/" + name;
  return g_mapped.c_str();
}

// Gives each test a folder of its own for child images. The folder is a member, so it is removed
// only when the fixture is destroyed, after TearDown has closed the file database.
class Children : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    g_folder = dir.str();
    db_init(g_folder.c_str(), nullptr, nullptr, 0);
    interpSetFileNameFunc(mapToFolder);
  }
  void TearDown() override {
    ScriptTest::TearDown();
    db_exit();
  }
  // Stores the assembled image under the bare name that a script uses; the hook adds the folder
  // when the script asks for it.
  void write(const char* name, const std::string& src) {
    std::vector<uint8_t> bytes = assembleOrDie(src);
    std::ofstream(dir.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  static int listed() {
    int n = 0;
    for (RunListNode* node = interpRunList(); node != nullptr; node = node->next) ++n;
    return n;
  }
  testsupport::TempDir dir;
};

// Sleeps for 100 milliseconds before exiting, which gives a test time to look at both programs
// while the child is alive.
const char* kWaitingChild = R"(
.proc start
start:
  push 100
  wait
  exit
)";

// Global 0 tells how far the parent got: it stays 0 while the starting opcode holds the parent
// back and becomes 7 once it continues.
const char* kParent = R"(
.proc start
start:
  set_global
  push 0
  push "child.int"
  %s
  push 7
  push 0
  store_global
  stop
)";

std::string parentWith(const char* op) {
  // The text must fit in 512 bytes, as snprintf cuts off anything beyond. The return copies it
  // into a string before the buffer goes away.
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), kParent, op);
  return buffer;
}

TEST_F(Children, CallstartBlocksUntilTheChildExitsAndWaitSleeps) {
  write("child.int", kWaitingChild);
  Program* parent = load(parentWith("callstart"));
  g_now = 1000;
  programExecute(parent, -1);
  ASSERT_NE(parent->child, nullptr) << debug.text();
  Program* child = parent->child;
  EXPECT_EQ(child->parent, parent);
  EXPECT_TRUE(parent->flags & kProgBlocked);
  // The child has already reached its wait although only the parent was executed, so callstart
  // runs the child's first opcodes itself.
  EXPECT_TRUE(child->flags & kProgWaiting);
  // The wait began at 1000, and 100 milliseconds later is 1100.
  EXPECT_EQ(child->wakeTime, 1100u);
  g_now = 1100;  // not above the wake time yet
  runUpdates(3);
  EXPECT_EQ(int32_t(global(parent, 0).value), 0);
  EXPECT_EQ(child->flags & kProgExited, 0);
  g_now = 1101;
  // One pass may have to end the child before the parent can go on, hence two updates.
  runUpdates(2);
  EXPECT_TRUE(child->flags & kProgExited);
  EXPECT_EQ(parent->child, nullptr);
  EXPECT_EQ(int32_t(global(parent, 0).value), 7);
}

TEST_F(Children, SpawnWaitsForExitProgAndTheChildIsFreed) {
  write("child.int", ".proc start\nstart:\n  push 100\n  wait\n  exit_prog\n");
  Program* parent = load(parentWith("spawn"));
  programExecute(parent, -1);
  ASSERT_NE(parent->child, nullptr) << debug.text();
  // Unlike callstart, which sets the blocked flag, spawn holds its parent with a flag of its own.
  EXPECT_TRUE(parent->flags & kProgWaitChild);
  EXPECT_EQ(listed(), 2);
  // The clock stands still during these updates, so the child keeps sleeping and the parent must
  // not move.
  runUpdates(3);
  EXPECT_EQ(int32_t(global(parent, 0).value), 0);
  g_now += 200;
  runUpdates(3);
  EXPECT_EQ(int32_t(global(parent, 0).value), 7);
  EXPECT_EQ(listed(), 1);  // the deleted child was freed by an update
  EXPECT_EQ(parent->child, nullptr);
}

TEST_F(Children, ForkRunsBesideItsStarter) {
  write("child.int", ".proc start\nstart:\n  push 1\n  push $shared\n  store_external\n  stop\n");
  // The variable has to exist before the parent runs, because the fork stores into it during its
  // first opcodes.
  exportDeclareVariable("host", "shared");
  Program* parent = load(parentWith("fork"));
  // Set before the run, since the new program gets its window from its starter when the fork
  // happens.
  parent->window = 3;
  programExecute(parent, -1);
  EXPECT_EQ(int32_t(global(parent, 0).value), 7);
  EXPECT_EQ(parent->child, nullptr);
  ASSERT_EQ(listed(), 2);
  // New programs go to the head of the run list, so the first node is the fork.
  Program* fork = interpRunList()->program;
  EXPECT_EQ(fork->parent, nullptr);
  EXPECT_EQ(fork->window, 3);
  ValueType tag = 0;
  uint32_t value = 0;
  EXPECT_EQ(exportGetVariableRaw("shared", &tag, &value, nullptr), 1);
  // No update has run, so the fork must have stored its 1 while the parent was still inside the
  // fork opcode.
  EXPECT_EQ(value, 1u);
}

TEST_F(Children, ForkInPlaceHandsTheParentToTheNewProgram) {
  write("child.int", kWaitingChild);
  // The middle program replaces itself through exec; its final nop would be reached only if exec
  // came back.
  write("middle.int", ".proc start\nstart:\n  push \"child.int\"\n  exec\n  nop\n");
  Program* parent =
      load(parentWith("spawn").replace(parentWith("spawn").find("child.int"), 9, "middle.int"));
  programExecute(parent, -1);
  Program* replaced = nullptr;
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) {
    if (std::string(n->program->name).find("middle") != std::string::npos) replaced = n->program;
  }
  ASSERT_NE(replaced, nullptr) << debug.text();
  // The replaced program is only marked here. It stays listed, and can still be read, until the
  // update below removes it and leaves the parent and the new child.
  EXPECT_TRUE(replaced->deleted);
  ASSERT_NE(parent->child, nullptr);
  EXPECT_NE(std::string(parent->child->name).find("child.int"), std::string::npos);
  // Both directions of the link have to change: the parent's child pointer and the new program's
  // parent pointer. The parent is still waiting, now for the new program.
  EXPECT_EQ(parent->child->parent, parent);
  EXPECT_TRUE(parent->flags & kProgWaitChild);
  interpUpdate();
  EXPECT_EQ(listed(), 2);
}

TEST_F(Children, ASecondChildIsRefusedAndAMissingFileIsAnError) {
  write("child.int", kWaitingChild);
  Program* other = load(".proc start\nstart:\n  stop\n", "other.int");
  Program* parent = load(parentWith("callstart"));
  // Setting the link by hand makes the parent look occupied without starting a real child.
  parent->child = other;
  programExecute(parent, -1);
  EXPECT_NE(debug.text().find("Error, already have a child process\n"), std::string::npos);
  EXPECT_TRUE(parent->flags & kProgError);
  // Freeing a parent marks its children as deleted, so the borrowed link is taken back before
  // cleanup.
  parent->child = nullptr;

  Program* lost = load(
      parentWith("callstart").replace(parentWith("callstart").find("child.int"), 9, "gone.int"));
  programExecute(lost, -1);
  EXPECT_NE(debug.text().find("Couldn't open " + g_folder + "/gone.int for read"),
            std::string::npos);
  EXPECT_TRUE(lost->flags & kProgError);

  // The length is given explicitly because the data ends in a zero byte, which a plain C string
  // would drop.
  std::ofstream(dir.path() / "broken.int", std::ios::binary).write("\x80\x10\x00", 3);
  Program* broken = load(
      parentWith("callstart").replace(parentWith("callstart").find("child.int"), 9, "broken.int"));
  programExecute(broken, -1);
  EXPECT_NE(debug.text().find("Error spawning child broken.int"), std::string::npos);
}

}  // namespace

namespace {

class Core : public ScriptTest {};

// Each snippet runs as the body of start on an empty stack, and its whole final stack is compared.
// In the return stack case, 1 and 2 are moved over, swapa puts 1 on top, and moving them back
// yields 1, 2; without the swap it would be 2, 1.
TEST_F(Core, ConditionalJumpsAndStackMoves) {
  struct Case {
    const char* what;
    const char* code;
    std::vector<int32_t> stack;  // bottom first
  };
  const Case cases[] = {
      {"if with 0 jumps and drops the address",
       "  push @to\n  push 0\n  if\n  push 1\nto:\n  push 2\n",
       {2}},
      {"if with 1 drops the address",
       "  push @to\n  push 1\n  if\n  push 1\nto:\n  push 2\n",
       {1, 2}},
      {"while with 0 jumps", "  push @to\n  push 0\n  while\n  push 1\nto:\n  push 2\n", {2}},
      {"while with 1 keeps the address", "  push 77\n  push 1\n  while\n", {77}},
      {"swap", "  push 1\n  push 2\n  swap\n", {2, 1}},
      {"dup and pop", "  push 5\n  dup\n  dup\n  pop\n", {5, 5}},
      {"rs moves and swapa",
       "  push 1\n  d_to_a\n  push 2\n  d_to_a\n  swapa\n  a_to_d\n  a_to_d\n",
       {1, 2}},
      {"dump", "  push 1\n  push 2\n  push 3\n  push 2\n  dump\n", {1}},
      {"lookup finds a middle entry", "  push \"MIDDLE\"\n  lookup_string_proc\n", {1}},
      {"procedure address", "  push &last\n  fetch_proc_address\n  push @last\n  equal\n", {1}},
      {"float -0.0 counts as true", "  push @to\n  push -0.0\n  if\n  push 1\nto:\n", {1}},
  };
  for (const Case& c : cases) {
    // The procedures middle and last come before start, so middle has index 1 for the lookup case,
    // and the label of last gives the address case something to compare with.
    std::string src =
        std::string(".proc start\n.proc middle\n.proc last\nmiddle:\nlast:\n  exit\nstart:\n") +
        c.code + "  stop\n";
    Program* p = load(src, "core.int", false);
    programExecute(p, -1);
    ASSERT_EQ(p->flags & kProgError, 0) << c.what << debug.text();
    // The size is asserted before the cells are read, as a shorter stack would make the loop look
    // at leftovers.
    ASSERT_EQ(p->dataPos, int32_t(6 * c.stack.size())) << c.what;
    for (size_t i = 0; i < c.stack.size(); ++i)
      EXPECT_EQ(int32_t(cell(p, int32_t(6 * i)).value), c.stack[i]) << c.what;
    EXPECT_EQ(p->returnPos, 0) << c.what;
    programFree(p);
  }
}

TEST_F(Core, PausedClockShiftsTimedProcedures) {
  Program* p = load(
      ".proc start\n.proc tick\nstart:\n  push 2\n  push &tick\n  call_at\n  stop\ntick:\n  "
      "exit\n");
  g_now = 5000;
  programExecute(p, -1);
  EXPECT_EQ(programProcField(p, 1, kProcTime), 7000u);
  interpPause();
  // Pauses nest: the clock needs as many resumes as there were pauses, so the first resume below
  // changes nothing.
  interpPause();
  g_now = 9000;
  // At 9000 the procedure would be overdue, so only the pause keeps it from firing.
  interpCheckTimedProcedures();  // nothing while paused
  EXPECT_EQ(programProcField(p, 1, kProcFlags), kProcTimed);
  interpResume();
  EXPECT_EQ(programProcField(p, 1, kProcTime), 7000u);
  interpResume();
  // The clock was held from 5000 to 9000, and those 4000 milliseconds are added to 7000.
  EXPECT_EQ(programProcField(p, 1, kProcTime), 11000u);
  interpResume();  // unbalanced: nothing
  EXPECT_EQ(programProcField(p, 1, kProcTime), 11000u);
  interpSetEnabled(0);
  interpUpdate();
  EXPECT_EQ(p->flags, kProgInRunList | kProgStopped);
  // The switch is not tied to a program, so it is turned on again for later tests.
  interpSetEnabled(1);
}

TEST_F(Core, CancelClearsEntries) {
  // The first stop splits the script in two: the part before it cancels only a, and the part after
  // it cancels everything that is left.
  Program* p = load(R"(
.proc start
.proc a
.proc b
start:
  push 5
  push &a
  call_at
  push @start
  push &b
  call_condition
  push &a
  cancel
  stop
  cancelall
  stop
a:
b:
  exit
)");
  programExecute(p, -1);
  EXPECT_EQ(programProcField(p, 1, kProcFlags), 0u);
  EXPECT_EQ(programProcField(p, 1, kProcTime), 0u);
  EXPECT_EQ(programProcField(p, 2, kProcFlags), kProcConditional);
  // Clearing the stopped flag lets the next run continue behind the first stop, at cancelall.
  p->flags &= ~kProgStopped;
  programExecute(p, -1);
  EXPECT_EQ(programProcField(p, 2, kProcFlags), 0u);
  EXPECT_EQ(programProcField(p, 2, kProcCondition), 0u);
}

TEST_F(Core, StringDumpLines) {
  Program* p = load(".proc start\nstart:\n  exit\n", "dump.int");
  // This program never adds a string, so it has no heap and gets the other form of report.
  load(".proc start\nstart:\n  exit\n", "bare.int");
  uint32_t kept = programAddString(p, "kept");
  programAddString(p, "gone!");
  // The pushed cell holds a reference to this text, so the collection spares it and frees the
  // other.
  programPushValue(p, kept);
  programPushType(p, VT_HEAP_STRING);
  programCollectStrings(p);
  debug.clear();
  interpDumpStrings();
  const std::string& t = debug.text();
  EXPECT_NE(t.find("No string heap for program bare.int\n"), std::string::npos);
  EXPECT_NE(t.find("Program dump.int\n"), std::string::npos);
  EXPECT_NE(t.find("Size: 6, ref: 1, string kept\n"), std::string::npos);
  EXPECT_NE(t.find("Free space, length -6\n"), std::string::npos);
  // Both texts take 6 bytes with their terminator and padding, and each entry has 4 bytes of
  // header, so the total is 2 * (6 + 4) = 20. Free entries count too.
  EXPECT_NE(t.find("Total length of heap 20, stored length 20\n"), std::string::npos);
  interpCheckAllStrings();
}

}  // namespace

namespace {

TEST_F(Children, DetachEndsASpawningParentsWait) {
  write("child.int", ".proc start\nstart:\n  detach\n  push 100\n  wait\n  exit\n");
  Program* parent = load(parentWith("spawn"));
  programExecute(parent, -1);  // the child detaches at once, so the parent goes on
  // The child keeps running on its own afterwards, which is why two programs are still listed.
  EXPECT_EQ(parent->child, nullptr);
  EXPECT_EQ(parent->flags & kProgWaitChild, 0);
  EXPECT_EQ(int32_t(global(parent, 0).value), 7);
  ASSERT_EQ(listed(), 2);
  EXPECT_EQ(interpRunList()->program->parent, nullptr);
}

TEST_F(Children, FreeingAParentMarksItsChildrenDeleted) {
  write("child.int", kWaitingChild);
  Program* parent = load(parentWith("callstart"));
  programExecute(parent, -1);
  Program* child = parent->child;
  ASSERT_NE(child, nullptr);
  // interpRemoveProgram takes a list node, not a program, so the parent's node has to be found
  // first. The loop ends right after the removal because the node must not be used to go on.
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) {
    if (n->program == parent) {
      interpRemoveProgram(n);
      break;
    }
  }
  // The child is still readable here because it is only marked; the following update is what takes
  // it off the list.
  EXPECT_TRUE(child->deleted);
  EXPECT_EQ(child->parent, nullptr);
  interpUpdate();
  EXPECT_EQ(listed(), 0);
}

TEST_F(Children, AScriptThatForksItselfEndsAtTheNestingLimit) {
  // Each fork runs its first opcodes at once, inside the fork opcode.
  const char* self = ".proc start\nstart:\n  push \"self.int\"\n  fork\n  stop\n";
  write("self.int", self);
  Program* first = load(self, "first.int");
  programExecute(first, -1);
  EXPECT_NE(debug.text().find("Error during execution: Script runs nested too deeply"),
            std::string::npos);
  // Reaching the limit is an error of the program that was nested too deeply. The outer programs,
  // this one included, carry on to their stop.
  EXPECT_EQ(first->flags & kProgError, 0);
  int errors = 0;
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next)
    errors += (n->program->flags & kProgError) != 0;
  EXPECT_EQ(errors, 1);
  // The first program and 64 forks make 65, and exactly one of them is in error.
  EXPECT_EQ(listed(), 65);
}

}  // namespace
