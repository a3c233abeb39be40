// Exported variables and procedures, and named events.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "files/db.h"
#include "int/nevs.h"
#include "script_fixture.h"

using namespace scripttest;

namespace {

// These tests pair an exporter with a caller. Here load does not run a script: the exporter must
// first be run with programExecute so that its start procedure fills the export table, and after
// that a caller's imported entry is matched to it by name. A call across programs blocks the
// caller and borrows the exporter, so many checks are that flags, window and stacks come back as
// they were.
class Exports : public ScriptTest {};

// start exports greet with its argument count, 1, pushed before the procedure. greet is procedure
// 1; it adds its argument, slot 0 from its base, to "hi " and hands the sum back through the
// shared ending.
const std::string kLibrary = std::string(R"(
.proc start
.proc greet args=1
start:
  push 1
  push &greet
  export_proc
  stop
greet:
  push_base
  push "hi "
  push 0
  fetch
  add
)") + kReturnValue;

// The call sequence puts the return address on the return stack first (push @back, d_to_a), then
// pushes the argument, the argument count and the procedure. At back the result is on top of the
// data stack and goes to global 0.
const char* kCaller = R"(
.proc start
.proc greet imported args=1
start:
  set_global
  push 0
  push @back
  d_to_a
  push "bob"
  push 1
  push &greet
  call
back:
  push 0
  store_global
  exit
)";

TEST_F(Exports, ASecondProgramCallsAnExportedProcedureWithAString) {
  Program* lib = load(kLibrary, "lib.int");
  programExecute(lib, -1);
  ASSERT_EQ(lib->flags & kProgError, 0) << debug.text();
  int32_t body = 0, argc = -1;
  // The lookup ignores case and returns the exporting program, with the body's address and the
  // argument count through the pointers.
  EXPECT_EQ(exportFindProcedure("GREET", &body, &argc), lib);
  EXPECT_EQ(argc, 1);
  EXPECT_EQ(uint32_t(body), programProcField(lib, 1, kProcBody));

  Program* caller = load(kCaller, "caller.int");
  // A window other than the exporter's 0 makes it visible below whether the exporter got its own
  // window back after the call.
  caller->window = 4;
  runUpdates(6);
  ASSERT_EQ(caller->flags & (kProgExited | kProgError), kProgExited) << debug.text();
  ScriptValue result = global(caller, 0);
  // The string was built by the exporter but is read from the caller's heap, so the value had to
  // be carried over. A reference count of 1 means that global 0 alone holds it.
  EXPECT_EQ(result.tag, VT_HEAP_STRING);
  EXPECT_EQ(text(caller, result), "hi bob");
  EXPECT_EQ(heapRef(caller, result.value), 1);
  // The exporter is back as it was: stopped, its own window, clean stacks.
  EXPECT_EQ(lib->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(lib->window, 0);
  EXPECT_EQ(lib->dataPos, 0);
  EXPECT_EQ(lib->returnPos, 0);
  EXPECT_EQ(caller->returnPos, 0);
}

TEST_F(Exports, ACallFromACriticalSectionRunsTheExporterCritically) {
  Program* lib = load(kLibrary, "lib.int");
  programExecute(lib, -1);
  std::string critical = std::string(kCaller);
  // The seven characters replaced are "start:" and its newline. The critical section is entered
  // before anything else and is not left by the script, so the caller still has the flag when it
  // exits.
  critical.replace(critical.find("start:\n"), 7, "start:\n  critical_start\n");
  Program* caller = load(critical, "caller.int");
  // From critical_start to call there are nine instructions, so a slice of 10 reaches the call.
  programExecute(caller, 10);  // the caller calls and blocks; the exporter is critical
  ASSERT_TRUE(caller->flags & kProgBlocked) << debug.text();
  EXPECT_TRUE(lib->flags & kProgCritical);
  // A slice of 1 would end inside greet if the exporter had not taken over the caller's critical
  // state.
  programExecute(lib, 1);  // the whole procedure runs in one slice and hands back
  EXPECT_EQ(lib->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(caller->flags & kProgBlocked, 0);
  runUpdates(2);
  EXPECT_EQ(caller->flags & (kProgExited | kProgError | kProgCritical),
            kProgExited | kProgCritical);
  EXPECT_EQ(text(caller, global(caller, 0)), "hi bob");
}

TEST_F(Exports, HostCallWithArgumentsOfAnImportedProcedure) {
  Program* lib = load(kLibrary, "lib.int");
  programExecute(lib, -1);
  Program* caller =
      load(".proc start\n.proc greet imported args=1\nstart:\n  stop\n", "caller.int");
  programExecute(caller, -1);
  ProcArg arg{};
  arg.kind = kArgString;
  arg.text = "ann";
  ProcArg result{};
  // Entry 1 of the caller has no body of its own; the call is led to the exporter through the name
  // greet, and the result is ready when it returns.
  programCallWithArgs(caller, 1, &result, &arg, 1);
  ASSERT_EQ(result.kind, kArgString) << debug.text();
  EXPECT_STREQ(result.text, "hi ann");
  EXPECT_EQ(caller->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(lib->flags, kProgInRunList | kProgStopped);
}

// An exporter that failed once still answers imported host calls.
TEST_F(Exports, HostCallOfAnImportedProcedureIntoAFailedExporter) {
  std::string failing = kLibrary;
  // The division by zero takes the place of stop, after export_proc, so the export is already in
  // the table when the program fails.
  failing.replace(failing.find("  stop\n"), 7, "  push 1\n  push 0\n  div\n");
  Program* lib = load(failing, "lib.int");
  programExecute(lib, -1);
  ASSERT_EQ(lib->flags & kProgError, kProgError);
  // The failed program may have left values on its data stack. The calls must return to this
  // depth, not to an empty stack.
  const int32_t depth = lib->dataPos;
  Program* caller =
      load(".proc start\n.proc greet imported args=1\nstart:\n  stop\n", "caller.int");
  programExecute(caller, -1);
  ProcArg arg{};
  arg.kind = kArgString;
  arg.text = "ann";
  // The second call shows that the first left the exporter fit to be called again.
  for (int call = 0; call < 2; ++call) {
    ProcArg result{};
    programCallWithArgs(caller, 1, &result, &arg, 1);
    ASSERT_EQ(result.kind, kArgString) << call << debug.text();
    EXPECT_STREQ(result.text, "hi ann");
    EXPECT_EQ(lib->dataPos, depth) << call;
  }
  EXPECT_EQ(caller->flags, kProgInRunList | kProgStopped);
}

// A program that calls its own exported procedure through an imported entry
// is blocked as the caller and cleared as the exporter, in that order, so
// the call runs and returns to it.
TEST_F(Exports, AProgramCallsItsOwnExportThroughAnImportedEntry) {
  // The two entries differ in case for the assembler, so &greet is procedure 1 and &GREET the
  // imported procedure 2. The export table ignores case, which leads the import back to greet in
  // the same program.
  Program* p = load(R"(
.proc start
.proc greet args=1
.proc GREET imported args=1
start:
  set_global
  push 0
  push 1
  push &greet
  export_proc
  push @back
  d_to_a
  push "bob"
  push 1
  push &GREET
  call
back:
  push 0
  store_global
  exit
greet:
  push_base
  push "hi "
  push 0
  fetch
  add
)" + std::string(kReturnValue),
                    "self.int");
  runUpdates(6);
  // The mask takes in kProgBlocked because caller and exporter share one set of flags: a block set
  // after the clearing would stay and the program would not reach its exit.
  ASSERT_EQ(p->flags & (kProgExited | kProgError | kProgBlocked), kProgExited) << debug.text();
  EXPECT_EQ(text(p, global(p, 0)), "hi bob");
  EXPECT_EQ(p->returnPos, 0);
}

TEST_F(Exports, HostStartsOfAnImportedProcedureRestoreBothPrograms) {
  std::string lib = std::string(R"(
.proc start
.proc bump
start:
  set_global
  push 0
  push 0
  push &bump
  export_proc
  stop
bump:
)") + kBumpGlobal0;
  Program* exporter = load(lib, "lib.int");
  programExecute(exporter, -1);
  ASSERT_EQ(exporter->flags & kProgError, 0) << debug.text();
  Program* caller = load(".proc start\n.proc bump imported\nstart:\n  stop\n", "caller.int");
  programExecute(caller, -1);
  // The exporter's own window is 0, so 6 can be told apart from it during and after the event.
  caller->window = 6;

  // To completion: the exporter runs at once, in the caller's window.
  programRunProcedure(caller, 1);
  EXPECT_EQ(int32_t(global(exporter, 0).value), 1);
  EXPECT_EQ(caller->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(exporter->flags, kProgInRunList | kProgStopped);

  // As an event: the caller is blocked until the exporter's slices end it.
  programRunEvent(caller, 1);
  EXPECT_TRUE(caller->flags & kProgBlocked);
  EXPECT_EQ(exporter->window, 6);
  runUpdates(3);
  EXPECT_EQ(int32_t(global(exporter, 0).value), 2);
  EXPECT_EQ(caller->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(exporter->flags, kProgInRunList | kProgStopped);
  EXPECT_EQ(exporter->window, 0);
  // One cell takes 6 bytes, so 6 is global 0 alone and nothing of the event is left. The caller
  // made no global, hence its 0 below.
  EXPECT_EQ(exporter->dataPos, 6);
  EXPECT_EQ(exporter->returnPos, 0);
  EXPECT_EQ(caller->dataPos, 0);
  EXPECT_EQ(caller->returnPos, 0);
}

TEST_F(Exports, MissingExportAndWrongArgumentCount) {
  // No exporter has run yet, so the table has no greet and the call itself fails the caller.
  Program* caller = load(kCaller, "caller.int");
  programExecute(caller, -1);
  EXPECT_NE(debug.text().find("External procedure greet not found"), std::string::npos);
  EXPECT_TRUE(caller->flags & kProgError);

  Program* lib = load(kLibrary, "lib.int");
  programExecute(lib, -1);
  Program* other = load(".proc start\n.proc greet imported\nstart:\n  stop\n", "other.int");
  // The exported greet takes one argument, which an event has no means of passing, so the start is
  // refused whatever the importing entry declares.
  programRunEvent(other, 1);
  EXPECT_NE(debug.text().find("External procedure cannot take arguments in interrupt context"),
            std::string::npos);
  ProcArg result{};
  // No arguments are given where the export declares one. The call is refused before it writes a
  // result, so kind keeps its 0.
  programCallWithArgs(other, 1, &result, nullptr, 0);
  EXPECT_NE(debug.text().find("Wrong number of arguments given to greet\n"), std::string::npos);
  EXPECT_EQ(result.kind, 0);
}

TEST_F(Exports, ProcedureTableOwnershipAndNames) {
  Program* a = load(".proc start\nstart:\n  stop\n", "a.int");
  Program* b = load(".proc start\nstart:\n  stop\n", "b.int");
  EXPECT_EQ(exportDeclareProcedure(a, "Shared", 100, 0), 0);
  EXPECT_EQ(exportDeclareProcedure(a, "shared", 120, 1), 0);  // the same program updates
  // The name belongs to the first program that declared it; another one gets 1, and the entry
  // stays with a at body 120.
  EXPECT_EQ(exportDeclareProcedure(b, "SHARED", 200, 0), 1);
  int32_t body = 0, argc = 0;
  EXPECT_EQ(exportFindProcedure("shared", &body, &argc), a);
  EXPECT_EQ(body, 120);
  // Freeing the exporter drops its exports.
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) {
    if (n->program == a) {
      // The loop ends right after the removal, so next is not read from a node that has just been
      // taken off the list.
      interpRemoveProgram(n);
      break;
    }
  }
  EXPECT_EQ(exportFindProcedure("shared", nullptr, nullptr), nullptr);
  // With its owner gone the name is free, and the program refused above can now declare it.
  EXPECT_EQ(exportDeclareProcedure(b, "shared", 200, 0), 0);

  // A 40-character name is kept as its first 31 characters.
  std::string longName(40, 'n');
  EXPECT_EQ(exportDeclareProcedure(b, longName.c_str(), 1, 0), 0);
  EXPECT_EQ(exportFindProcedure(longName.substr(0, 31).c_str(), nullptr, nullptr), b);
  // The lookup cuts its name in the same way, so the full 40 characters find the entry too.
  EXPECT_EQ(exportFindProcedure(longName.c_str(), nullptr, nullptr), b);
  // The entry lies at the hash of the cut name, so the cutting comes before the hashing.
  int slot = int(exportHash(longName.substr(0, 31).c_str()));
  EXPECT_EQ(std::string(exportProcedureSlot(slot)->name), longName.substr(0, 31));
}

TEST_F(Exports, HashIgnoresCaseAndCollisionsProbeBySeven) {
  EXPECT_EQ(exportHash("Door_Key"), exportHash("door_key"));
  uint32_t h = 0;
  // Both terms read h as it was before the step. For "ab": 97, then 9 * 97 + 98 = 971, below 1013
  // and so the slot itself. "AB" must give the same, as letters are folded first.
  for (char c : std::string("ab")) h = 9 * h + uint32_t(c) + (h >> 29);
  EXPECT_EQ(exportHash("AB"), h % 1013);
  // Find two names with one slot.
  std::string first, second;
  // The first name is v0: 9 * 118 + 48 = 1110, slot 97. The search ends at v1321, whose sum 814549
  // also leaves 97.
  for (int i = 0; i < 5000 && second.empty(); ++i) {
    std::string name = "v" + std::to_string(i);
    if (first.empty()) {
      first = name;
    } else if (exportHash(name.c_str()) == exportHash(first.c_str())) {
      second = name;
    }
  }
  ASSERT_FALSE(second.empty());
  // The order of the two declarations matters: the first takes the slot both names hash to, and
  // the second moves on by seven, from 97 to 104.
  EXPECT_EQ(exportDeclareVariable("owner", first.c_str()), 0);
  EXPECT_EQ(exportDeclareVariable("owner", second.c_str()), 0);
  int slot = int(exportHash(first.c_str()));
  int next = (slot + 7) % 1013;
  EXPECT_EQ(std::string(exportVariableSlot(slot)->name), first);
  EXPECT_EQ(std::string(exportVariableSlot(next)->name), second);
  EXPECT_EQ(exportSetVariableText(second.c_str(), VT_INT, 9, nullptr), 0);
  ValueType tag = 0;
  uint32_t value = 0;
  EXPECT_EQ(exportGetVariableRaw(second.c_str(), &tag, &value, nullptr), 1);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(exportDeclareVariable("somebody else", first.c_str()), 1);
}

TEST_F(Exports, VariablesFromScriptsShareTheirTextInTheReader) {
  std::string src = R"(
.proc start
start:
  push $motto
  export_var
  push "a"
  push "b"
  add
  push $motto
  store_external
  push $motto
  fetch_external
  push $motto
  fetch_external
  push 2.5
  push $ratio
  store_external
  stop
)";
  Program* p = load(src);
  // The script does not declare ratio. Its store succeeds although the owner is "host", so
  // ownership limits declaring and not storing.
  exportDeclareVariable("host", "ratio");
  programExecute(p, -1);
  ASSERT_EQ(p->flags & kProgError, 0) << debug.text();
  // The stores used up their operands, so the two fetched values are the top cells, 12 and 6 bytes
  // below the end of the stack.
  ScriptValue one = cell(p, p->dataPos - 12);
  ScriptValue two = cell(p, p->dataPos - 6);
  EXPECT_EQ(one.tag, VT_HEAP_STRING);
  EXPECT_EQ(one.value, two.value);
  // The second fetch found the text of the first on the reader's heap and added a reference to it,
  // one for each cell.
  EXPECT_EQ(heapRef(p, one.value), 2);
  EXPECT_EQ(text(p, one), "ab");
  const char* stored = nullptr;
  ValueType tag = 0;
  uint32_t value = 0;
  EXPECT_EQ(exportGetVariableRaw("MOTTO", &tag, &value, &stored), 1);
  EXPECT_EQ(tag, VT_HEAP_STRING);
  EXPECT_STREQ(stored, "ab");
  int count = 0;
  char** list = exportListVariables(&count);
  ASSERT_EQ(count, 2);
  // The entries are joined and searched, so the test does not depend on the order of the list.
  std::string all = std::string(list[0]) + "|" + list[1];
  EXPECT_NE(all.find("motto:STR:'ab'"), std::string::npos);
  EXPECT_NE(all.find("ratio:FLOAT:2.500000"), std::string::npos);
  exportFreeList(list, count);

  // Declaring again by the same owner resets it; another owner is refused.
  Program* q = load(".proc start\nstart:\n  push $motto\n  export_var\n  stop\n", "other.int");
  programExecute(q, -1);
  EXPECT_NE(debug.text().find("External variable motto already exists"), std::string::npos);
  Program* r = load(".proc start\nstart:\n  push $nothing\n  fetch_external\n  stop\n", "r.int");
  programExecute(r, -1);
  EXPECT_NE(debug.text().find("External variable nothing does not exist\n"), std::string::npos);
}

// Named events.
class Events : public ScriptTest {
 protected:
  // The program's start must have run before an event is bound to it: it makes global 0, which
  // procedure 1 adds to, and then leaves the program stopped.
  Program* counter() {
    std::string src = std::string(R"(
.proc start
.proc bump
start:
  set_global
  push 0
  stop
bump:
)") + kBumpGlobal0;
    Program* p = load(src);
    programExecute(p, -1);
    return p;
  }
  static int32_t count(Program* p) { return int32_t(global(p, 0).value); }
};

TEST_F(Events, ASignalRunsTheBoundProcedureOnceAtTheNextUpdates) {
  Program* p = counter();
  // The last argument chooses between a one-shot event, 0, and a lasting one, 1; the 1 before it
  // is the procedure.
  EXPECT_EQ(nevs_addevent("Alarm", p, 1, 0), 0);
  EXPECT_EQ(nevs_signal("alarm"), 0);
  EXPECT_EQ(nevs_anyhits(), 1u);
  runUpdates(2);  // the event starts in one update and runs in the next
  EXPECT_EQ(count(p), 1);
  EXPECT_EQ(nevs_find("alarm"), nullptr);  // one-shot
  EXPECT_EQ(nevs_signal("alarm"), 1);
}

TEST_F(Events, ALastingEventSignalledTwiceRunsOnTwoUpdates) {
  Program* p = counter();
  nevs_addevent("tick", p, 1, 1);
  nevs_signal("tick");
  nevs_signal("TICK");
  interpUpdate();
  // An update uses up one hit of an event, so two signals leave one for the next update.
  EXPECT_EQ(nevs_find("tick")->hits, 1);
  EXPECT_EQ(nevs_anyhits(), 1u);
  runUpdates(3);
  EXPECT_EQ(count(p), 2);
  EXPECT_NE(nevs_find("tick"), nullptr);
}

TEST_F(Events, BindingLimitsAndRebinding) {
  Program* p = counter();
  for (int i = 0; i < kNamedEventSlots; ++i) {
    EXPECT_EQ(nevs_addevent(("e" + std::to_string(i)).c_str(), p, 1, 1), 0);
  }
  EXPECT_EQ(nevs_addevent("one too many", p, 1, 1), 1);
  nevs_signal("e3");
  NamedEvent* e = nevs_find("e3");
  // The table is full at this point, and the binding succeeds because an existing name, in any
  // case, is given its own slot again.
  EXPECT_EQ(nevs_addevent("E3", p, 1, 0), 0);  // the same slot, hits kept
  EXPECT_EQ(nevs_find("e3"), e);
  EXPECT_EQ(e->hits, 1);
  EXPECT_EQ(nevs_clearevent("e5"), 0);
  EXPECT_EQ(nevs_clearevent("e5"), 1);
  // This new name fits only because e5 was cleared; "one too many" was refused while the table was
  // full.
  EXPECT_EQ(nevs_addevent("zero", p, 0, 1), 0);
  EXPECT_EQ(nevs_signal("zero"), 1);  // procedure 0 and no function: not bound
  EXPECT_EQ(nevs_signal("nobody"), 1);
  EXPECT_EQ(nevs_find("e3")->hits, 1);
}

std::string g_called;
void hostEvent(const char* name) { g_called += name; }

TEST_F(Events, HostFunctionsAndDeletedPrograms) {
  g_called.clear();
  EXPECT_EQ(nevs_addCevent("host", hostEvent, 0), 0);
  nevs_signal("host");
  // A single update is enough for a host function, as it is called from the update itself, while a
  // script procedure is started there and runs in the next.
  interpUpdate();
  EXPECT_EQ(g_called, "host");

  Program* p = counter();
  // A lasting event would stay bound after a signal, so its absence below comes from the removal
  // of its program.
  nevs_addevent("gone", p, 1, 1);
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) {
    if (n->program == p) {
      interpRemoveProgram(n);
      break;
    }
  }
  EXPECT_EQ(nevs_find("gone"), nullptr);

  Program* q =
      load(std::string(".proc start\n.proc five\nstart:\n  stop\nfive:\n  push_base\n  push 5\n") +
           kReturnValue);
  nevs_addevent("call", q, 1, 0);
  ProcArg result{};
  // Calling an event needs no signal and no update: the procedure runs at once and its result is
  // returned. A one-shot event is unbound by it all the same.
  EXPECT_EQ(nevs_callevent("call", &result, nullptr, 0), 0);
  EXPECT_EQ(result.kind, kArgInt);
  EXPECT_EQ(result.intValue, 5);
  EXPECT_EQ(nevs_find("call"), nullptr);
}

}  // namespace

namespace {

// Saves the export table's variables to a file and loads them into an emptied table, then feeds
// the loader two damaged copies.
class SavedVariables : public ScriptTest {};

TEST_F(SavedVariables, RoundTripAndRefusedStreams) {
  testsupport::TempDir dir;
  std::string path = (dir.path() / "vars.bin").string();
  exportDeclareVariable("owner.int", "count");
  exportSetVariableText("count", VT_INT, 12, nullptr);
  exportDeclareVariable("other.int", "title");
  exportSetVariableString("title", "The Keep");
  XFile* out = db_fopen_trusted(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(exportSaveVariables(out), 0);
  db_fclose(out);

  // The table must be empty before the load, or the values checked below could be those set above.
  exportClearVariables();
  ValueType tag = 0;
  uint32_t value = 0;
  EXPECT_EQ(exportGetVariableRaw("count", &tag, &value, nullptr), 0);
  XFile* in = db_fopen_trusted(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(exportLoadVariables(in), 0);
  db_fclose(in);
  const char* text = nullptr;
  EXPECT_EQ(exportGetVariableRaw("count", &tag, &value, nullptr), 1);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(exportGetVariableRaw("title", &tag, &value, &text), 1);
  EXPECT_EQ(tag, VT_HEAP_STRING);
  EXPECT_STREQ(text, "The Keep");
  // The owner's name is saved too, so the same owner may declare count again and a stranger may
  // not. This comes after the value checks because a new declaration by the owner resets the
  // variable.
  EXPECT_EQ(exportDeclareVariable("owner.int", "count"), 0);
  EXPECT_EQ(exportDeclareVariable("stranger", "count"), 1);

  // A cut stream and a hostile length are refused.
  std::ifstream whole(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  std::string cut = (dir.path() / "cut.bin").string();
  // The stream is a temporary, closed at the end of the statement, so the shortened bytes are on
  // disk before the file is opened again. Three bytes fewer cut into the last record.
  std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() - 3));
  in = db_fopen_trusted(cut.c_str(), "rb");
  EXPECT_EQ(exportLoadVariables(in), -1);
  db_fclose(in);
  std::string hostile = bytes;
  int32_t huge = 5000;
  // The first four bytes of the file hold the number of variables. 5000 is more than the table's
  // 1013 slots, so the load must give -1.
  std::memcpy(hostile.data(), &huge, 4);  // more variables than slots
  std::string bad = (dir.path() / "bad.bin").string();
  std::ofstream(bad, std::ios::binary).write(hostile.data(), std::streamsize(hostile.size()));
  in = db_fopen_trusted(bad.c_str(), "rb");
  EXPECT_EQ(exportLoadVariables(in), -1);
  db_fclose(in);
}

}  // namespace
