// The core opcodes 0x8000-0x804B other than the expression operators:
// values, variables, jumps, calls and returns, programs and schedules.
#include <strings.h>

#include <string>
#include <vector>

#include "int/export.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/intrpret_internal.h"

namespace {

using namespace interp_detail;

// Pops an argument that must be an integer; the message may name the tag
// with one %x.
int32_t popInt(Program* p, const char* message) {
  ScriptValue v = popArg(p);
  if (valueKind(v.tag) != VT_INT) interpFail(message, unsigned(v.tag));
  return int32_t(v.value);
}

// The tag is dropped unchecked; callers use the value as an address, a handle or a flags word.
int32_t popReturnCell(Program* p) { return int32_t(returnPopArg(p).value); }

void pushReturnInt(Program* p, int32_t v) { returnPushArg(p, {uint32_t(v), VT_INT}); }

// Accepts 0 up to procCount - 1 and gives back the unsigned index that the programProcField calls
// take.
uint32_t checkedProc(Program* p, int32_t index) {
  if (index < 0 || uint32_t(index) >= p->procCount) interpFail("Invalid procedure index %d", index);
  return uint32_t(index);
}

// The cell of variable `index` from `base`; it must lie in the used stack.
uint8_t* variableCell(Program* p, int32_t base, int32_t index, const char* kind) {
  // Computed in 64 bits so that a huge index cannot wrap into range. With 6-byte cells, base 12
  // and index 2 give offset 24, which needs dataPos to be at least 30.
  int64_t offset = int64_t(base) + int64_t(index) * kCellSize;
  if (base < 0 || offset < 0 || offset + kCellSize > p->dataPos)
    interpFail("Invalid %s variable %d", kind, index);
  return p->dataStack + offset;
}

void fetchVariable(Program* p, uint8_t* cell) { pushArg(p, loadCell(cell)); }

// The index lies on top of the value. Both are popped before the bounds check, so the target must
// lie below the cells just removed.
void storeVariable(Program* p, int32_t base, const char* kind) {
  int32_t index = int32_t(popArg(p).value);
  ScriptValue v = popArg(p);
  uint8_t* cell = variableCell(p, base, index, kind);
  ScriptValue old = loadCell(cell);
  // A variable's cell holds its own reference to a heap string. The old one is given up here, and
  // the new one is taken below because popArg released the stack's.
  if (old.tag == VT_HEAP_STRING) programReleaseString(p, old.tag, old.value);
  storeCell(cell, v);
  if (v.tag == VT_HEAP_STRING) programAddRef(p, v.tag, v.value);
}

// The text of a string argument, copied: later heap growth must not move it.
std::string argText(Program* p, ScriptValue v) {
  const char* text = programGetString(p, v.tag, v.value);
  return text != nullptr ? std::string(text) : std::string();
}

// Pops window, wait function and flags in that order from the data stack. The whole flags word is
// replaced, so a handler that wants to raise a flag must do so after this call.
void restoreState(Program* p) {
  p->window = int32_t(popArg(p).value);
  p->waitFunc = interpWaitFuncFromHandle(int32_t(popArg(p).value));
  p->flags = uint16_t(popArg(p).value);
}

// Restores the caller named on the exporter's return stack; returns it.
Program* restoreCaller(Program* p) {
  // The caller's handle lies on top, then its wait function and its flags. The exporter's own
  // return address is beneath them, so handlers pop it after this call.
  Program* caller = interpProgramFromHandle(popReturnCell(p));
  WaitFunc wait = interpWaitFuncFromHandle(popReturnCell(p));
  uint16_t flags = uint16_t(popReturnCell(p));
  caller->waitFunc = wait;
  caller->flags = flags;
  return caller;
}

// Gives 1 up to and including wakeTime: with wakeTime 1500 it is 1 at 1500 and 0 at 1501.
int waitTimeTest(Program* p) { return interpTime() <= p->wakeTime ? 1 : 0; }

// ---- handlers --------------------------------------------------------------------------

void op_noop(Program*) {}

void op_push(Program* p) {
  // The sign is tested first because the unsigned sum could wrap: pc -1 would become 0xFFFFFFFF +
  // 4 = 3 and pass.
  if (p->pc < 0 || uint32_t(p->pc) + 4 > p->imageSize) interpFail("Invalid address %d", p->pc);
  uint32_t value = loadBig32(p->image + p->pc);
  p->pc += 4;
  // The opcode being run doubles as the tag of the pushed value, so its type comes from the
  // instruction itself.
  pushArg(p, {value, p->opcode});
}

void op_critical_start(Program* p) { p->flags |= kProgCritical; }
void op_critical_done(Program* p) { p->flags &= ~kProgCritical; }

void op_jmp(Program* p) { p->pc = popInt(p, "Invalid type given to jmp, %x"); }

// A local call just moves pc and saves no return address. An imported one finds the exporting
// program by name, checks the argument count, moves the arguments to that program's stack and
// builds a frame there.
void op_call(Program* p) {
  uint32_t index = checkedProc(p, popInt(p, "Invalid address given to call"));
  uint32_t flags = programProcField(p, index, kProcFlags);
  if (!(flags & kProcImported)) {
    p->pc = int32_t(programProcField(p, index, kProcBody));
    if (flags & kProcCritical) p->flags |= kProgCritical;
    return;
  }
  const char* name = programProcName(p, index);
  int32_t body = 0, argc = 0;
  Program* exporter = exportFindProcedure(name, &body, &argc);
  if (exporter == nullptr) interpFail("External procedure %s not found", name);
  // The argument count lies above the arguments on the caller's stack and must equal the count the
  // procedure was exported with.
  ScriptValue given = popArg(p);
  if (valueKind(given.tag) != VT_INT || int32_t(given.value) != argc) {
    interpFail("Wrong number of arguments to external procedure %s.Expecting %d, got %d.", name,
               argc, int32_t(given.value));
  }
  // Room is checked before the arguments leave the caller. The extra cell in argc + 1 is for the
  // count pushed after them: with argc 3, the data stack must have room for 18 + 6 * 4 = 42 bytes.
  // The sum is 64-bit so a large argc cannot overflow it.
  if (exporter->returnPos + 30 >= kStackSize ||
      exporter->dataPos + 18 + int64_t(kCellSize) * (int64_t(argc) + 1) >= kStackSize) {
    interpFail("pushShortStack: Stack overflow.");
  }
  // Take the arguments off the caller first (topmost = last argument).
  std::vector<ScriptValue> args(size_t(argc > 0 ? argc : 0));
  // A string value is an offset that has meaning just in its own program, so the text is carried
  // across and pushed anew in the exporter.
  std::vector<std::string> texts(args.size());
  // Counting down puts the deepest argument in args[0], so the forward loop below pushes them in
  // their original order. With no arguments the body is skipped.
  for (size_t i = args.size(); i-- > 0;) {
    args[i] = popArg(p);
    if (valueKind(args[i].tag) == VT_STRING) texts[i] = argText(p, args[i]);
  }
  // Read before the frame is built, since that step changes flags, and the exporter may be this
  // same program.
  bool critical = (flags & kProcCritical) || (p->flags & kProgCritical);
  // Blocks the caller and points the exporter at the body. The caller is
  // blocked before the exporter's flags are cleared: a program calling its
  // own export through an imported entry is then not left blocked.
  programPushExternalCallFrame(p, exporter, body, kMarkerExternCall);
  if (exporter == p) exporter->flags &= ~kProgBlocked;
  for (size_t i = 0; i < args.size(); ++i) {
    if (valueKind(args[i].tag) == VT_STRING) {
      programPushString(exporter, texts[i].c_str());
    } else {
      pushArg(exporter, args[i]);
    }
  }
  // The count goes on top of the arguments, the same layout the caller supplied.
  pushInt(exporter, argc);
  // Set last, because building the frame clears the exporter's flags.
  if (critical) exporter->flags |= kProgCritical;
}

void op_timed_call(Program* p) {
  uint32_t index = checkedProc(p, popInt(p, "Invalid procedure type given to call"));
  int32_t delay = popInt(p, "Invalid time given to call");
  // While the clock is paused, the delay runs from the moment the pause began.
  uint32_t base = interpClockPaused() ? interpPauseStartTime() : interpTime();
  // The delay is scaled by 1000, unlike the one in op_wait: a delay of 5 at time 20000 gives
  // 25000.
  programSetProcField(p, index, kProcTime, base + uint32_t(delay) * 1000u);
  // The flag is added to those already there, so an imported or critical procedure keeps its
  // marks.
  programSetProcField(p, index, kProcFlags, programProcField(p, index, kProcFlags) | kProcTimed);
}

// The index is on top and the address of the condition below it. Just the table entry changes; pc
// stays where it is.
void op_conditional_call(Program* p) {
  uint32_t index = checkedProc(p, popInt(p, "Invalid procedure type given to conditional call"));
  int32_t address = popInt(p, "Invalid address given to conditional call");
  programSetProcField(p, index, kProcCondition, uint32_t(address));
  programSetProcField(p, index, kProcFlags,
                      programProcField(p, index, kProcFlags) | kProcConditional);
}

// The child or fork starts with its links and window in place, so that one
// ending within its first opcodes hands control back at once.
void startChild(Program* p, bool spawn) {
  // A program has a single child link, so a second child would overwrite the first.
  if (p->child != nullptr) interpFail("Error, already have a child process\n");
  ScriptValue v = popArg(p);
  if (valueKind(v.tag) != VT_STRING)
    interpFail(spawn ? "Invalid type given to spawn" : "Invalid type given to callstart");
  std::string name = argText(p, v);
  // The parent is marked before the child runs, so that a child ending at once can clear
  // kProgWaitChild through op_exit_prog. Marked afterwards, the parent would be left waiting for a
  // child already gone.
  p->flags |= spawn ? kProgWaitChild : kProgBlocked;
  Program* child = programLoad(interpMapFileName(name.c_str()));
  if (child == nullptr) interpFail("Error spawning child %s", name.c_str());
  child->parent = p;
  child->window = p->window;
  p->child = child;
  programAddToRunList(child);
  programExecute(child, 24);
  // A critical parent passes its critical state on to a spawned child, which is then run again at
  // once; callstart does not do this.
  if (spawn && (p->flags & kProgCritical)) {
    child->flags |= kProgCritical;
    programExecute(child, -1);
  }
}

void op_callstart(Program* p) { startChild(p, false); }
void op_spawn(Program* p) { startChild(p, true); }

// Sets just the window and leaves the program off the run list, so that op_exec can set the parent
// links before it starts.
Program* loadFork(Program* p) {
  ScriptValue v = popArg(p);
  if (valueKind(v.tag) != VT_STRING) interpFail("Invalid type given to fork");
  std::string name = argText(p, v);
  Program* fork = programLoad(interpMapFileName(name.c_str()));
  if (fork == nullptr) interpFail("couldn't fork script '%s'", name.c_str());
  fork->window = p->window;
  return fork;
}

// The new program gets no parent link, so a program that already has a child can still fork.
void op_fork(Program* p) {
  Program* fork = loadFork(p);
  programAddToRunList(fork);
  programExecute(fork, 24);
}

// The new program takes this one's place under its parent. Loading comes first, so a failed load
// leaves the links and flags as they were.
void op_exec(Program* p) {
  Program* fork = loadFork(p);
  fork->parent = p->parent;
  if (p->parent != nullptr) p->parent->child = fork;
  // Cleared so that this program, now ending, no longer reaches the parent that belongs to its
  // replacement.
  p->parent = nullptr;
  p->flags |= kProgExited;
  // The deleted mark, shared with op_exit_prog, makes the library notification happen once per
  // program.
  if (!p->deleted) {
    intlibNotifyProgramDeleted(p);
    p->deleted = 1;
  }
  programAddToRunList(fork);
  programExecute(fork, 24);
}

// Moves the top cell of the return stack to the data stack, tag included; op_d_to_a is the
// reverse.
void op_a_to_d(Program* p) { pushArg(p, returnPopArg(p)); }

void op_d_to_a(Program* p) { returnPushArg(p, popArg(p)); }

// Besides marking the program as exited, as op_exit does, this releases a parent waiting on a
// spawned child.
void op_exit_prog(Program* p) {
  p->flags |= kProgExited;
  if (p->parent != nullptr) p->parent->flags &= ~kProgWaitChild;
  if (!p->deleted) {
    intlibNotifyProgramDeleted(p);
    p->deleted = 1;
  }
}

void op_detach(Program* p) { programDetach(p); }
void op_exit(Program* p) { p->flags |= kProgExited; }
void op_stop(Program* p) { p->flags |= kProgStopped; }

// Global indexes count from globalsBase, which op_set_global must have set first. The index is
// taken whatever its tag.
void op_fetch_global(Program* p) {
  int32_t index = int32_t(popArg(p).value);
  fetchVariable(p, variableCell(p, p->globalsBase, index, "global"));
}

void op_store_global(Program* p) { storeVariable(p, p->globalsBase, "global"); }

// The popped value is an identifier offset, not a string argument. The value comes back with its
// own tag, so its type is kept.
void op_fetch_external(Program* p) {
  ScriptValue n = popArg(p);
  std::string name = programGetIdentifier(p, n.value);
  ValueType tag = 0;
  uint32_t value = 0;
  if (exportGetVariable(p, name.c_str(), &tag, &value) != 0) {
    interpFail("External variable %s does not exist\n", name.c_str());
  }
  pushArg(p, {value, tag});
}

// The name lies on top of the value to store.
void op_store_external(Program* p) {
  ScriptValue n = popArg(p);
  std::string name = programGetIdentifier(p, n.value);
  ScriptValue v = popArg(p);
  if (exportSetVariable(p, name.c_str(), v.tag, v.value) != 0) {
    interpFail("External variable %s does not exist\n", name.c_str());
  }
}

void op_export_var(Program* p) {
  ScriptValue n = popArg(p);
  std::string name = programGetIdentifier(p, n.value);
  if (exportDeclareVariableOf(p, name.c_str()) != 0)
    interpFail("External variable %s already exists", name.c_str());
}

// The index is on top, the argument count below. That count is what op_call later compares with
// the caller's.
void op_export_proc(Program* p) {
  uint32_t index = checkedProc(p, int32_t(popArg(p).value));
  int32_t argc = int32_t(popArg(p).value);
  const char* name = programProcName(p, index);
  if (exportDeclareProcedure(p, name, int32_t(programProcField(p, index, kProcBody)), argc) != 0) {
    interpFail("Error exporting procedure %s", name);
  }
}

void op_swap(Program* p) {
  ScriptValue a = popArg(p);
  ScriptValue b = popArg(p);
  // The former top is pushed first and so ends up below.
  pushArg(p, a);
  pushArg(p, b);
}

void op_swapa(Program* p) {
  ScriptValue a = returnPopArg(p);
  ScriptValue b = returnPopArg(p);
  returnPushArg(p, a);
  returnPushArg(p, b);
}

void op_pop(Program* p) { popArg(p); }

void op_dup(Program* p) {
  ScriptValue v = popArg(p);
  pushArg(p, v);
  pushArg(p, v);
}

void op_pop_return(Program* p) { p->pc = popReturnCell(p); }
// Raises kProgStopRun as well as returning, which the other exit forms below do too.
void op_pop_exit(Program* p) {
  p->pc = popReturnCell(p);
  p->flags |= kProgStopRun;
}
void op_pop_address(Program* p) { popReturnCell(p); }
void op_pop_flags(Program* p) { restoreState(p); }

// The saved state is on the data stack and the address on the return stack, so both stacks must be
// back at the frame's level here.
void op_pop_flags_return(Program* p) {
  restoreState(p);
  p->pc = popReturnCell(p);
}

void op_pop_flags_exit(Program* p) {
  op_pop_flags_return(p);
  // Must follow the return, because restoreState inside it replaces the whole flags word.
  p->flags |= kProgStopRun;
}

// The caller's three cells lie above the return address, so restoreCaller has to run before pc is
// popped.
void op_pop_flags_return_extern(Program* p) {
  restoreState(p);
  restoreCaller(p);
  p->pc = popReturnCell(p);
}

void op_pop_flags_exit_extern(Program* p) {
  op_pop_flags_return_extern(p);
  p->flags |= kProgStopRun;
}

void op_pop_flags_return_val_extern(Program* p) {
  // The result lies above the saved state, so it comes off first.
  ScriptValue result = popArg(p);
  // Copied as text because the caller has its own strings, and this program's offset would mean
  // nothing there.
  std::string text = valueKind(result.tag) == VT_STRING ? argText(p, result) : std::string();
  restoreState(p);
  Program* caller = restoreCaller(p);
  if (valueKind(result.tag) == VT_STRING) {
    programPushString(caller, text.c_str());
  } else {
    pushArg(caller, result);
  }
  // Tested after restoreCaller, so it sees the caller's restored flags. If the caller is critical,
  // this program gives up its own critical state.
  if (caller->flags & kProgCritical) p->flags &= ~kProgCritical;
  p->pc = popReturnCell(p);
  // Two addresses are restored: this program's from its own return stack, and the caller's from
  // the caller's stack.
  caller->pc = popReturnCell(caller);
}

// Ends a host call with arguments, leaving the result on this program's stack.
void endFrameWithResult(Program* p, bool external) {
  // The result is lifted off to reach the saved state and pushed back last. A string needs no text
  // copy, since it stays in the same program.
  ScriptValue result = popArg(p);
  restoreState(p);
  if (external) restoreCaller(p);
  p->pc = popReturnCell(p);
  p->flags |= kProgStopRun;
  pushArg(p, result);
}

void op_pop_flags_return_val_exit(Program* p) { endFrameWithResult(p, false); }
void op_pop_flags_return_val_exit_extern(Program* p) { endFrameWithResult(p, true); }

// The count is on top and the procedure index below it. The count must equal the one in the
// procedure's table entry.
void op_check_arg_count(Program* p) {
  int32_t argc = int32_t(popArg(p).value);
  uint32_t index = checkedProc(p, int32_t(popArg(p).value));
  if (programProcField(p, index, kProcArgs) != uint32_t(argc)) {
    interpFail("Wrong number of args to procedure %s\n", programProcName(p, index));
  }
}

// Names are compared without regard to case and the first match wins. The index is pushed, not the
// address; op_call takes such an index.
void op_lookup_string_proc(Program* p) {
  ScriptValue v = popArg(p);
  if (valueKind(v.tag) != VT_STRING) interpFail("Wrong type given to lookup_string_proc\n");
  std::string name = argText(p, v);
  for (uint32_t i = 1; i + 1 < p->procCount; ++i) {
    if (strcasecmp(programProcName(p, i), name.c_str()) == 0) {
      pushInt(p, int32_t(i));
      return;
    }
  }
  interpFail("Couldn't find string procedure %s\n", name.c_str());
}

// Restores the frame base saved by op_push_base. Run op_pop_to_base first, since it needs the base
// of the frame being left.
void op_pop_base(Program* p) {
  ScriptValue v = returnPopArg(p);
  if (valueKind(v.tag) != VT_INT) interpFail("Invalid type given to pop_base: %x", unsigned(v.tag));
  p->frameBase = int32_t(v.value);
}

// Cells are popped one by one rather than by moving dataPos, so that heap strings give up their
// references.
void op_pop_to_base(Program* p) {
  while (p->dataPos > p->frameBase) popArg(p);
}

// The top n cells, already pushed as arguments, become the first locals. With dataPos 30 after the
// pop and n 2, the base is 30 - 12 = 18, and the arguments are locals 0 and 1.
void op_push_base(Program* p) {
  int32_t n = int32_t(popArg(p).value);
  int64_t base = int64_t(p->dataPos) - int64_t(n) * kCellSize;
  // A count larger than the stack makes the base negative, and a negative count puts it above
  // dataPos.
  if (base < 0 || base > p->dataPos) interpFail("Invalid argument count %d", n);
  pushReturnInt(p, p->frameBase);
  p->frameBase = int32_t(base);
}

// Cells pushed from here on are the globals, with the next one at index 0.
void op_set_global(Program* p) { p->globalsBase = p->dataPos; }

void op_fetch_proc_address(Program* p) {
  uint32_t index = checkedProc(p, popInt(p, "Invalid type given to fetch_proc_address, %x"));
  pushInt(p, int32_t(programProcField(p, index, kProcBody)));
}

void op_dump(Program* p) {
  int32_t count = popInt(p, "Invalid type given to dump, %x");
  // Popping each cell releases its heap string. A zero or negative count removes nothing.
  for (int32_t i = 0; i < count; ++i) popArg(p);
}

// The condition is on top and the address below it; both are popped whether or not the jump is
// taken. The raw value is tested, so any nonzero bits count as true.
void op_if(Program* p) {
  ScriptValue cond = popArg(p);
  ScriptValue address = popArg(p);
  if (cond.value == 0) p->pc = int32_t(address.value);
}

void op_while(Program* p) {
  ScriptValue cond = popArg(p);
  // Unlike op_if, this pops the address just when the condition is zero; otherwise the address
  // stays on the stack.
  if (cond.value == 0) p->pc = int32_t(popArg(p).value);
}

// Local indexes count from frameBase, so arguments and locals share one numbering.
void op_store(Program* p) { storeVariable(p, p->frameBase, "local"); }

void op_fetch(Program* p) {
  int32_t index = popInt(p, "Invalid type given to fetch, %x");
  fetchVariable(p, variableCell(p, p->frameBase, index, "local"));
}

void op_wait(Program* p) {
  int32_t ms = popInt(p, "Invalid type given to wait\n");
  uint32_t now = interpTime();
  p->waitStart = now;
  // The delay is added unscaled: 500 at time 1000 gives 1500, and waitTimeTest holds until the
  // clock passes it.
  p->wakeTime = now + uint32_t(ms);
  p->waitFunc = waitTimeTest;
  p->flags |= kProgWaiting;
}

// The whole flags word is zeroed, not just the timed and conditional bits. The body address and
// argument count stay.
void clearEntry(Program* p, uint32_t index) {
  programSetProcField(p, index, kProcFlags, 0);
  programSetProcField(p, index, kProcTime, 0);
  programSetProcField(p, index, kProcCondition, 0);
}

void op_cancel(Program* p) {
  int32_t index = popInt(p, "invalid type given to cancel");
  if (index < 0 || uint32_t(index) >= p->procCount)
    interpFail("Invalid procedure offset given to cancel");
  clearEntry(p, uint32_t(index));
}

// Covers every entry from index 0, whether or not anything was scheduled for it.
void op_cancelall(Program* p) {
  for (uint32_t i = 0; i < p->procCount; ++i) clearEntry(p, i);
}

}  // namespace

// The jump from 0x8032 to 0x8047 leaves room for the codes that interpRegisterExpressionOpcodes
// fills. 0x804A and 0x804B share the handlers of 0x8002 and 0x8003.
void interpRegisterCoreOpcodes() {
  static const struct {
    uint16_t opcode;
    OpcodeHandler handler;
  } kCore[] = {
      {0x8000, op_noop},
      {0x8001, op_push},
      {0x8002, op_critical_start},
      {0x8003, op_critical_done},
      {0x8004, op_jmp},
      {0x8005, op_call},
      {0x8006, op_timed_call},
      {0x8007, op_conditional_call},
      {0x8008, op_callstart},
      {0x8009, op_exec},
      {0x800A, op_spawn},
      {0x800B, op_fork},
      {0x800C, op_a_to_d},
      {0x800D, op_d_to_a},
      {0x800E, op_exit_prog},
      {0x800F, op_detach},
      {0x8010, op_exit},
      {0x8011, op_stop},
      {0x8012, op_fetch_global},
      {0x8013, op_store_global},
      {0x8014, op_fetch_external},
      {0x8015, op_store_external},
      {0x8016, op_export_var},
      {0x8017, op_export_proc},
      {0x8018, op_swap},
      {0x8019, op_swapa},
      {0x801A, op_pop},
      {0x801B, op_dup},
      {0x801C, op_pop_return},
      {0x801D, op_pop_exit},
      {0x801E, op_pop_address},
      {0x801F, op_pop_flags},
      {0x8020, op_pop_flags_return},
      {0x8021, op_pop_flags_exit},
      {0x8022, op_pop_flags_return_extern},
      {0x8023, op_pop_flags_exit_extern},
      {0x8024, op_pop_flags_return_val_extern},
      {0x8025, op_pop_flags_return_val_exit},
      {0x8026, op_pop_flags_return_val_exit_extern},
      {0x8027, op_check_arg_count},
      {0x8028, op_lookup_string_proc},
      {0x8029, op_pop_base},
      {0x802A, op_pop_to_base},
      {0x802B, op_push_base},
      {0x802C, op_set_global},
      {0x802D, op_fetch_proc_address},
      {0x802E, op_dump},
      {0x802F, op_if},
      {0x8030, op_while},
      {0x8031, op_store},
      {0x8032, op_fetch},
      {0x8047, op_wait},
      {0x8048, op_cancel},
      {0x8049, op_cancelall},
      {0x804A, op_critical_start},
      {0x804B, op_critical_done},
  };
  for (const auto& entry : kCore) interpRegisterOpcode(entry.opcode, entry.handler);
}
