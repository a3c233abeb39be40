// The opcode table, the run list, the execution loop and the ways a host or
// a trigger starts a procedure.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "int/export.h"
#include "int/inthandle.h"
#include "int/intlib.h"
#include "int/intrpret.h"
#include "int/intrpret_internal.h"
#include "int/memdbg.h"
#include "platform/debug.h"

namespace {

const char kModule[] = "intrpret_run.cpp";

// Indexed by the low ten bits of an opcode word. A null slot is an undefined opcode, which the run
// loop reports as an error of the program.
OpcodeHandler g_opcodes[kOpcodeSlots];
// The core handlers of the opcodes the run loop carries out itself, and
// whether each slot still holds its core handler.
OpcodeHandler g_coreHandlers[kOpcodeSlots];
bool g_inlined[kOpcodeSlots];
int g_enabled = 1;
// Null while nothing runs. CurrentProgramScope sets it and puts the outer program back, so after a
// nested run it names the program that asked for that run.
Program* g_current = nullptr;
// Opcodes each program gets per interpUpdate; the setter keeps it at 1 or more.
int g_sliceSize = 10;
// Pauses nest: the clock counts as stopped while this is not 0, and just the outermost pause and
// resume act.
int g_pauseCount = 0;
// In raw clock ticks, taken at the outermost pause; it must be scaled before it is compared with
// interpTime values.
uint32_t g_pauseStart = 0;
// While set, runProgram refuses to run anything, so a wait callback cannot start a script from
// inside the wait test.
int g_inWaitCallback = 0;
// Doubly linked, newest program first.
RunListNode* g_runList = nullptr;

// Runs nest (children, forks, host calls from handlers); a script that
// starts itself would otherwise nest until the host's stack gives out.
constexpr int kMaxRunDepth = 64;
int g_runDepth = 0;

void pushIntCell(Program* p, int32_t v) { programPushArg(p, {uint32_t(v), VT_INT}); }
void pushReturnIntCell(Program* p, int32_t v) {
  // Value first, then tag: the four value bytes lie below the two tag bytes, the layout tagAt and
  // valueAt read.
  programReturnPushValue(p, uint32_t(v));
  programReturnPushType(p, VT_INT);
}

// A frame is pushed whole or not at all.
bool frameFits(Program* p, int64_t returnBytes, int64_t dataBytes) {
  // The sums are made in 64 bits because the data size can come from a host's argument count. Both
  // stacks are tested before anything is pushed, so a refusal leaves them untouched.
  if (p->returnPos + returnBytes < kStackSize && p->dataPos + dataBytes < kStackSize) return true;
  interpRuntimeError("pushShortStack: Stack overflow.");
  return false;
}

// Restores the current program when a run ends, also by an exception.
struct CurrentProgramScope {
  Program* previous;
  explicit CurrentProgramScope(Program* p) : previous(g_current) { g_current = p; }
  ~CurrentProgramScope() { g_current = previous; }
  CurrentProgramScope(const CurrentProgramScope&) = delete;
  CurrentProgramScope& operator=(const CurrentProgramScope&) = delete;
};

// The destructor also counts down when an exception leaves the run, so failed scripts do not use
// up the depth limit.
struct RunDepthScope {
  RunDepthScope() { ++g_runDepth; }
  ~RunDepthScope() { --g_runDepth; }
  RunDepthScope(const RunDepthScope&) = delete;
  RunDepthScope& operator=(const RunDepthScope&) = delete;
};

// Clears the flag instead of restoring an older value. That is enough because runProgram, which
// opens this scope, refuses to start while the flag is set, so two scopes cannot overlap.
struct WaitCallbackScope {
  WaitCallbackScope() { g_inWaitCallback = 1; }
  ~WaitCallbackScope() { g_inWaitCallback = 0; }
  WaitCallbackScope(const WaitCallbackScope&) = delete;
  WaitCallbackScope& operator=(const WaitCallbackScope&) = delete;
};

// Runs f as one of the program's own opcodes: a run-time error in it (an
// empty stack, a forged string) is that program's error, also when another
// program is running meanwhile. Used for what the host takes off a stack
// after a run.
template <typename F>
bool asProgram(Program* p, F f) {
  CurrentProgramScope scope(p);
  try {
    f();
    return true;
  } catch (const ScriptRuntimeError&) {
    p->flags |= kProgExited | kProgError;
    return false;
  }
}

// The opcodes the run loop carries out itself, in their common case: the
// pushes, jumps, calls and returns within a program, variables, and
// integer arithmetic and comparisons. Slots of the opcode words.
enum InlinedSlot : uint16_t {
  kSlotPush = 0x001,
  kSlotJmp = 0x004,
  kSlotCall = 0x005,
  kSlotAToD = 0x00C,
  kSlotDToA = 0x00D,
  kSlotFetchGlobal = 0x012,
  kSlotStoreGlobal = 0x013,
  kSlotSwapA = 0x019,
  kSlotPop = 0x01A,
  kSlotDup = 0x01B,
  kSlotPopReturn = 0x01C,
  kSlotPopBase = 0x029,
  kSlotPopToBase = 0x02A,
  kSlotPushBase = 0x02B,
  kSlotIf = 0x02F,
  kSlotStore = 0x031,
  kSlotFetch = 0x032,
  kSlotEqual = 0x033,
  kSlotNotEqual = 0x034,
  kSlotLessEqual = 0x035,
  kSlotGreaterEqual = 0x036,
  kSlotLess = 0x037,
  kSlotGreater = 0x038,
  kSlotAdd = 0x039,
  kSlotSub = 0x03A,
  kSlotMul = 0x03B,
  kSlotMod = 0x03D,
};
// interpInit records core handlers for these slots alone. A case in runInline whose slot is not
// listed here is never reached, since its core handler stays null and g_inlined stays false.
constexpr uint16_t kInlinedSlots[] = {
    kSlotPush,         kSlotJmp,         kSlotCall,      kSlotAToD,     kSlotDToA,
    kSlotFetchGlobal,  kSlotStoreGlobal, kSlotSwapA,     kSlotPop,      kSlotDup,
    kSlotPopReturn,    kSlotPopBase,     kSlotPopToBase, kSlotPushBase, kSlotIf,
    kSlotStore,        kSlotFetch,       kSlotEqual,     kSlotNotEqual, kSlotLessEqual,
    kSlotGreaterEqual, kSlotLess,        kSlotGreater,   kSlotAdd,      kSlotSub,
    kSlotMul,          kSlotMod,
};

using namespace interp_detail;

// The tag of the cell ending at `position`.
ValueType tagAt(const uint8_t* stack, int32_t position) { return loadBig16(stack + position - 2); }
uint32_t valueAt(const uint8_t* stack, int32_t position) {
  return loadBig32(stack + position - kCellSize);
}

// The variable cell of `index` from `base` once `top` bytes are in use, or
// null where the handler raises its error.
uint8_t* variableAt(Program* p, int32_t base, uint32_t index, int32_t top) {
  // Computed in 64 bits so a wild index cannot wrap back into the stack. With six-byte cells, base
  // 60 and index 2 give offset 72, which is accepted when top is at least 78. A negative index may
  // reach below base, but not below the stack.
  int64_t offset = int64_t(base) + int64_t(int32_t(index)) * kCellSize;
  if (base < 0 || offset < 0 || offset + kCellSize > top) return nullptr;
  return p->dataStack + offset;
}

// Replaces the index on top of the data stack by the variable it names. With typed set the index
// must be tagged VT_INT; otherwise any tag but a heap string will do.
bool fetchInline(Program* p, int32_t base, bool typed) {
  const int32_t pos = p->dataPos;
  if (!cellPresent(pos)) return false;
  const ValueType tag = tagAt(p->dataStack, pos);
  if (typed ? tag != VT_INT : tag == VT_HEAP_STRING) return false;
  // The index cell itself is not part of the variables, so the bound stops below it.
  const int32_t top = pos - kCellSize;
  const uint8_t* cell = variableAt(p, base, valueAt(p->dataStack, pos), top);
  if (cell == nullptr || !cellFits(top) || loadBig16(cell + 4) == VT_HEAP_STRING) return false;
  // The value lands on the index cell, so dataPos stays as it is.
  std::memmove(p->dataStack + top, cell, kCellSize);
  return true;
}

// Takes the index from the top cell and the value from the one below, and pops both. A heap string
// in either cell, or in the variable to be overwritten, is left to the handler.
bool storeInline(Program* p, int32_t base) {
  const int32_t pos = p->dataPos;
  if (pos < 2 * kCellSize || pos > kStackSize) return false;
  const uint8_t* stack = p->dataStack;
  if (tagAt(stack, pos) == VT_HEAP_STRING || tagAt(stack, pos - kCellSize) == VT_HEAP_STRING)
    return false;
  // With pos 90 the index is at 84 and the value at 78. The variable must end at or below 78, so a
  // store cannot hit its own operands.
  const int32_t top = pos - 2 * kCellSize;
  uint8_t* cell = variableAt(p, base, valueAt(stack, pos), top);
  if (cell == nullptr || loadBig16(cell + 4) == VT_HEAP_STRING) return false;
  std::memmove(cell, stack + top, kCellSize);
  p->dataPos = top;
  return true;
}

// Two integers on top, replaced by the result of `op` (false: the handler
// decides).
template <typename Op>
bool integersInline(Program* p, Op op) {
  const int32_t pos = p->dataPos;
  if (pos < 2 * kCellSize || pos > kStackSize) return false;
  uint8_t* stack = p->dataStack;
  if (tagAt(stack, pos) != VT_INT || tagAt(stack, pos - kCellSize) != VT_INT) return false;
  // The right operand was pushed last and lies on top.
  const int32_t r = int32_t(valueAt(stack, pos));
  const int32_t l = int32_t(valueAt(stack, pos - kCellSize));
  int32_t result = 0;
  // The operation decides before anything is written, so on false the handler finds both operands
  // in place.
  if (!op(l, r, &result)) return false;
  // Only the value bytes change, as the left cell is tagged VT_INT already. With pos 24 the
  // operands are at 12 and 18; the result goes to 12 and dataPos becomes 18.
  storeBig32(stack + pos - 2 * kCellSize, uint32_t(result));
  p->dataPos = pos - kCellSize;
  return true;
}

// Leaves 1 or 0 as an integer cell, the form kSlotIf tests.
template <typename Cmp>
bool compareInline(Program* p, Cmp cmp) {
  return integersInline(p, [cmp](int32_t l, int32_t r, int32_t* out) {
    *out = cmp(l, r) ? 1 : 0;
    return true;
  });
}

// Drops the top cell unless it holds a heap string, which needs the handler to release it.
bool popPlainCell(Program* p) {
  if (!cellPresent(p->dataPos) || tagAt(p->dataStack, p->dataPos) == VT_HEAP_STRING) return false;
  p->dataPos -= kCellSize;
  return true;
}

// Carries out the opcode in `slot` when it is in its common case; false
// leaves the program as it was for the handler.
bool runInline(Program* p, unsigned slot) {
  uint8_t* data = p->dataStack;
  const int32_t pos = p->dataPos;
  switch (slot) {
    case kSlotPush: {
      // The opcode word doubles as the tag of the pushed cell. The low ten bits selected this
      // slot, and the full word says which type the operand has.
      const ValueType tag = p->opcode;
      // The run loop has moved pc past the opcode word, so the four operand bytes start at pc and
      // must lie inside the image.
      if (tag == VT_HEAP_STRING || p->pc < 0 || uint32_t(p->pc) + 4 > p->imageSize ||
          !cellFits(pos))
        return false;
      storeCell(data + pos, {loadBig32(p->image + p->pc), tag});
      p->pc += 4;
      p->dataPos = pos + kCellSize;
      return true;
    }
    case kSlotJmp:
      if (!cellPresent(pos) || tagAt(data, pos) != VT_INT) return false;
      // The target is not tested here; the run loop checks pc before it reads the next opcode.
      p->pc = int32_t(valueAt(data, pos));
      p->dataPos = pos - kCellSize;
      return true;
    case kSlotCall: {
      if (!cellPresent(pos) || tagAt(data, pos) != VT_INT) return false;
      // The operand is a procedure index, not an address. It is popped only after all checks, so
      // the handler still finds it for an imported or invalid procedure.
      const int32_t index = int32_t(valueAt(data, pos));
      if (index < 0 || uint32_t(index) >= p->procCount) return false;
      const uint8_t* entry = programProcEntry(p, uint32_t(index));
      const uint32_t flags = loadBig32(entry + kProcFlags);
      if (flags & kProcImported) return false;
      // No return address is pushed here; a later kSlotPopReturn takes whatever address the script
      // has put on the return stack.
      p->pc = int32_t(loadBig32(entry + kProcBody));
      // From here the run loop stops counting opcodes against the slice until the flag is cleared.
      if (flags & kProcCritical) p->flags |= kProgCritical;
      p->dataPos = pos - kCellSize;
      return true;
    }
    case kSlotAToD: {
      const int32_t rpos = p->returnPos;
      if (!cellPresent(rpos) || tagAt(p->returnStack, rpos) == VT_HEAP_STRING || !cellFits(pos))
        return false;
      // The cell moves with its tag. Both stacks are checked first, so the cell cannot be taken
      // from one without room on the other.
      std::memcpy(data + pos, p->returnStack + rpos - kCellSize, kCellSize);
      p->returnPos = rpos - kCellSize;
      p->dataPos = pos + kCellSize;
      return true;
    }
    case kSlotDToA: {
      const int32_t rpos = p->returnPos;
      if (!cellPresent(pos) || tagAt(data, pos) == VT_HEAP_STRING || !cellFits(rpos)) return false;
      std::memcpy(p->returnStack + rpos, data + pos - kCellSize, kCellSize);
      p->returnPos = rpos + kCellSize;
      p->dataPos = pos - kCellSize;
      return true;
    }
    case kSlotFetchGlobal:
      return fetchInline(p, p->globalsBase, false);
    case kSlotStoreGlobal:
      return storeInline(p, p->globalsBase);
    case kSlotFetch:
      // Frame variables demand an integer index, while the global fetch above accepts other tags
      // too.
      return fetchInline(p, p->frameBase, true);
    case kSlotStore:
      return storeInline(p, p->frameBase);
    case kSlotSwapA: {
      const int32_t rpos = p->returnPos;
      uint8_t* ret = p->returnStack;
      if (rpos < 2 * kCellSize || rpos > kStackSize || !cellFits(rpos - kCellSize) ||
          tagAt(ret, rpos) == VT_HEAP_STRING || tagAt(ret, rpos - kCellSize) == VT_HEAP_STRING)
        return false;
      // One cell is parked here while the two top return cells trade places; returnPos does not
      // change.
      uint8_t a[kCellSize];
      std::memcpy(a, ret + rpos - kCellSize, kCellSize);
      std::memcpy(ret + rpos - kCellSize, ret + rpos - 2 * kCellSize, kCellSize);
      std::memcpy(ret + rpos - 2 * kCellSize, a, kCellSize);
      return true;
    }
    case kSlotPop:
      return popPlainCell(p);
    case kSlotDup:
      if (!cellPresent(pos) || tagAt(data, pos) == VT_HEAP_STRING || !cellFits(pos)) return false;
      std::memcpy(data + pos, data + pos - kCellSize, kCellSize);
      p->dataPos = pos + kCellSize;
      return true;
    case kSlotPopReturn: {
      const int32_t rpos = p->returnPos;
      if (!cellPresent(rpos) || tagAt(p->returnStack, rpos) == VT_HEAP_STRING) return false;
      // Any tag but a heap string is taken as an address, and the run loop checks its range before
      // the next opcode.
      p->pc = int32_t(valueAt(p->returnStack, rpos));
      p->returnPos = rpos - kCellSize;
      return true;
    }
    case kSlotPopBase: {
      const int32_t rpos = p->returnPos;
      // Undoes kSlotPushBase, which saved the old base as VT_INT; any other tag goes to the
      // handler.
      if (!cellPresent(rpos) || tagAt(p->returnStack, rpos) != VT_INT) return false;
      p->frameBase = int32_t(valueAt(p->returnStack, rpos));
      p->returnPos = rpos - kCellSize;
      return true;
    }
    case kSlotPopToBase:
      // Cell by cell; the handler goes on from the first it must release.
      while (p->dataPos > p->frameBase) {
        if (!popPlainCell(p)) return false;
      }
      return true;
    case kSlotPushBase: {
      if (!cellPresent(pos) || tagAt(data, pos) == VT_HEAP_STRING || !cellFits(p->returnPos))
        return false;
      const int32_t top = pos - kCellSize;
      // The top cell holds the number of arguments below it. With pos 60 and a count of 2, top is
      // 54 and the new base 42, so variable 0 is the first argument.
      const int64_t base = int64_t(top) - int64_t(int32_t(valueAt(data, pos))) * kCellSize;
      // A negative count would put the base above top, and a count larger than the stack would put
      // it below 0.
      if (base < 0 || base > top) return false;
      // The old base goes to the return stack before it is overwritten; kSlotPopBase brings it
      // back.
      storeCell(p->returnStack + p->returnPos, {uint32_t(p->frameBase), VT_INT});
      p->returnPos += kCellSize;
      p->frameBase = int32_t(base);
      p->dataPos = top;
      return true;
    }
    case kSlotIf: {
      if (pos < 2 * kCellSize || pos > kStackSize || tagAt(data, pos) == VT_HEAP_STRING ||
          tagAt(data, pos - kCellSize) == VT_HEAP_STRING)
        return false;
      // The condition lies on top of the jump address, and both are popped whichever way it goes.
      // The test is on the raw 32 bits, whatever the tag.
      const uint32_t condition = valueAt(data, pos);
      const uint32_t address = valueAt(data, pos - kCellSize);
      p->dataPos = pos - 2 * kCellSize;
      // Zero jumps; anything else goes on with the opcode that follows.
      if (condition == 0) p->pc = int32_t(address);
      return true;
    }
    case kSlotEqual:
      return compareInline(p, [](int32_t l, int32_t r) { return l == r; });
    case kSlotNotEqual:
      return compareInline(p, [](int32_t l, int32_t r) { return l != r; });
    case kSlotLessEqual:
      return compareInline(p, [](int32_t l, int32_t r) { return l <= r; });
    case kSlotGreaterEqual:
      return compareInline(p, [](int32_t l, int32_t r) { return l >= r; });
    case kSlotLess:
      return compareInline(p, [](int32_t l, int32_t r) { return l < r; });
    case kSlotGreater:
      return compareInline(p, [](int32_t l, int32_t r) { return l > r; });
    case kSlotAdd:
      // A sum past what the handler keeps as an integer becomes a float:
      // the handler's case.
      return integersInline(p, [](int32_t l, int32_t r, int32_t* out) {
        const int64_t sum = int64_t(l) + int64_t(r);
        // The lower bound is -INT32_MAX, so a sum of exactly -2147483648 also goes to the handler
        // although it would fit.
        if (sum > INT32_MAX || sum < -INT32_MAX) return false;
        *out = int32_t(sum);
        return true;
      });
    case kSlotSub:
      // Unsigned arithmetic wraps where signed overflow would be undefined: -2147483648 minus 1
      // gives 2147483647.
      return integersInline(p, [](int32_t l, int32_t r, int32_t* out) {
        *out = int32_t(uint32_t(l) - uint32_t(r));
        return true;
      });
    case kSlotMul:
      // Keeps the low 32 bits of the product, so 65536 times 65536 gives 0.
      return integersInline(p, [](int32_t l, int32_t r, int32_t* out) {
        *out = int32_t(uint32_t(l) * uint32_t(r));
        return true;
      });
    case kSlotMod:
      return integersInline(p, [](int32_t l, int32_t r, int32_t* out) {
        // Division by zero is left to the handler. A divisor of -1 is answered with 0 in advance,
        // since INT32_MIN % -1 overflows in C++.
        if (r == 0) return false;
        *out = r == -1 ? 0 : l % r;
        return true;
      });
    default:
      return false;
  }
}

}  // namespace

Program* interpCurrentProgram() { return g_current; }

// Only the low ten bits count, so words that differ in their upper bits share a handler. A slot
// outside the table ends the process.
void interpRegisterOpcode(uint16_t opcode, OpcodeHandler handler) {
  unsigned slot = opcode & 0x3FF;
  if (slot >= unsigned(kOpcodeSlots)) {
    std::printf("Too many opcodes!\n");
    std::exit(1);
  }
  g_opcodes[slot] = handler;
  // Replacing a core handler turns its inline form off, so the new handler sees every such opcode.
  // Registering the core handler again turns it back on.
  g_inlined[slot] = handler != nullptr && handler == g_coreHandlers[slot];
}

// Null for an empty slot and also for one outside the table.
OpcodeHandler interpGetOpcode(uint16_t opcode) {
  unsigned slot = opcode & 0x3FF;
  return slot < unsigned(kOpcodeSlots) ? g_opcodes[slot] : nullptr;
}

void interpInit() {
  g_enabled = 1;
  interpRegisterCoreOpcodes();
  interpRegisterExpressionOpcodes();
  // Must follow the two registrations above, whose handlers it records as the core ones.
  // Registrations from here on are compared with this record.
  for (uint16_t slot : kInlinedSlots) {
    g_coreHandlers[slot] = g_opcodes[slot];
    g_inlined[slot] = g_opcodes[slot] != nullptr;
  }
  intlibInit();
  exportInit();
}

// Closes in the reverse order of interpInit.
void interpClose() {
  exportClose();
  intlibClose();
}

// Stops or restarts the clock together with the programs. The pause is counted while the flag is
// not: after two calls with 0, one call with 1 lets programs run, but the clock needs a second
// resume.
void interpSetEnabled(int flag) {
  g_enabled = flag;
  if (flag != 0) {
    interpResume();
  } else {
    interpPause();
  }
}

// The lower limit matters because programExecute reads 0 as no ordinary opcodes and a negative
// number as a run to completion.
void interpSetSliceSize(int n) { g_sliceSize = n < 1 ? 1 : n; }

void interpPause() {
  if (g_pauseCount++ == 0) g_pauseStart = interpRawTime();
}

void interpResume() {
  // A resume without a pause is ignored, so the count cannot go negative.
  if (g_pauseCount == 0) return;
  if (--g_pauseCount != 0) return;
  // The 32-bit subtraction stays right when the raw clock wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ticks.
  uint64_t raw = uint32_t(interpRawTime() - g_pauseStart);
  // Multiplied in 64 bits before the division, to keep the precision: 50 ticks at 100 units make
  // 500.
  uint32_t paused = uint32_t(raw * 1000u / uint64_t(interpTimeUnits()));
  // Deadlines move by the length of the pause, so time spent paused does not count. A procedure
  // due at 5000 before a pause of 500 is now due at 5500.
  for (RunListNode* n = g_runList; n != nullptr; n = n->next) {
    Program* p = n->program;
    for (uint32_t i = 0; i < p->procCount; ++i) {
      if (programProcField(p, i, kProcFlags) & kProcTimed) {
        programSetProcField(p, i, kProcTime, programProcField(p, i, kProcTime) + paused);
      }
    }
  }
}

bool interpClockPaused() { return g_pauseCount != 0; }
uint32_t interpPauseStartTime() {
  return uint32_t(uint64_t(g_pauseStart) * 1000u / uint64_t(interpTimeUnits()));
}

// ---- handles ----------------------------------------------------------------------

int32_t interpWaitFuncHandle(WaitFunc func) {
  // A null callback is handle 0, and interpWaitFuncFromHandle turns 0 back into null.
  if (func == nullptr) return 0;
  void* record = reinterpret_cast<void*>(func);
  // A known callback keeps its handle, so pushing frames again and again does not add a record
  // each time.
  int32_t h = intHandleFind(kHandleWaitFunc, record);
  return h != 0 ? h : intHandleAdd(kHandleWaitFunc, record);
}

WaitFunc interpWaitFuncFromHandle(int32_t handle) {
  if (handle == 0) return nullptr;
  void* record = intHandleGet(kHandleWaitFunc, handle);
  if (record == nullptr) {
    interpRuntimeError("Invalid wait callback handle %d", handle);
    return nullptr;
  }
  return reinterpret_cast<WaitFunc>(record);
}

Program* interpProgramFromHandle(int32_t handle) {
  Program* p = static_cast<Program*>(intHandleGet(kHandleProgram, handle));
  if (p == nullptr) interpRuntimeError("Invalid program handle %d", handle);
  return p;
}

// ---- run list ----------------------------------------------------------------------

RunListNode* interpRunList() { return g_runList; }

// Inserts at the head, so a program started during an interpUpdate is not reached by that pass
// over the list.
void programAddToRunList(Program* program) {
  program->flags |= kProgInRunList;
  RunListNode* node =
      static_cast<RunListNode*>(intmemMalloc(sizeof(RunListNode), kModule, __LINE__));
  node->program = program;
  node->prev = nullptr;
  node->next = g_runList;
  if (g_runList != nullptr) g_runList->prev = node;
  g_runList = node;
}

// Unlinks the node, then frees both the program and the node. A caller walking the list must read
// next beforehand.
void interpRemoveProgram(RunListNode* node) {
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    g_runList = node->next;
  }
  if (node->next != nullptr) node->next->prev = node->prev;
  programFree(node->program);
  intmemFree(node, kModule, __LINE__);
}

void interpFreeAllPrograms() {
  while (g_runList != nullptr) interpRemoveProgram(g_runList);
}

// Runs up to 24 opcodes at once and leaves the rest to interpUpdate. Null means the load failed; a
// program that fails in its first opcodes is still returned and stays listed.
Program* interpStartProgram(const char* name) {
  Program* p = programLoad(interpMapFileName(name));
  if (p == nullptr) return nullptr;
  programAddToRunList(p);
  programExecute(p, 24);
  return p;
}

void interpRemoveFirstProgram() {
  if (g_runList != nullptr) interpRemoveProgram(g_runList);
}

// The names are copies, so the list outlives the programs. It is released with
// interpFreeProgramList and the same count.
char** interpListPrograms(int* count) {
  int n = 0;
  for (RunListNode* node = g_runList; node != nullptr; node = node->next) ++n;
  // At least one slot is requested, because malloc may answer a size of 0 with null and
  // intmemMalloc would end the process over it.
  char** list =
      static_cast<char**>(intmemMalloc(sizeof(char*) * size_t(n > 0 ? n : 1), kModule, __LINE__));
  int i = 0;
  for (RunListNode* node = g_runList; node != nullptr; node = node->next) {
    list[i++] = intmemStrdup(node->program->name, kModule, __LINE__);
  }
  *count = n;
  return list;
}

void interpFreeProgramList(char** list, int count) {
  for (int i = 0; i < count; ++i) intmemFree(list[i], kModule, __LINE__);
  intmemFree(list, kModule, __LINE__);
}

// ---- execution loop ------------------------------------------------------------------

namespace {

// One run of the program; false when it ended in a run-time error (the
// program's flags then carry the error; after a frame that came back they
// are the saved ones, which may carry an earlier error).
bool runProgram(Program* p, int n) {
  // A run that is refused counts as no error, hence true. The waiting flag is not tested here, as
  // the loop itself polls the wait callback.
  if (!g_enabled || g_inWaitCallback || p->deleted || (p->flags & (kProgBlocked | kProgWaitChild)))
    return true;
  if (g_runDepth >= kMaxRunDepth) {
    // An error of the program whose opcode asked for this run.
    interpRuntimeError("Script runs nested too deeply (%d)", g_runDepth);
    return true;
  }
  RunDepthScope depth;
  // 0xFFFFFFFF marks a program that has not run yet; later runs keep the first start time.
  if (p->startTime == 0xFFFFFFFFu) p->startTime = interpTime();
  {
    CurrentProgramScope scope(p);
    try {
      // Opcodes are not counted while the program is critical, so this is what remains once the
      // critical part ends. It also turns the 0 passed by programRunEvent into 3.
      if ((p->flags & kProgCritical) && n < 3) n = 3;
      long budget = kRunawayOpcodeBudget;  // of a run to completion
      for (;;) {
        // A positive n counts down to 0 and ends the slice, while a negative n never gets there
        // and runs until a stop flag or an error.
        if (!(p->flags & kProgCritical)) {
          if (n == 0) break;
          if (n > 0) --n;
        }
        // Tested before each opcode, so a handler ends the run by setting a flag and returning.
        if ((p->flags & kProgStopMask) || p->deleted) break;
        if (p->flags & kProgWaiting) {
          int keepWaiting;
          {
            WaitCallbackScope waiting;
            keepWaiting = p->waitFunc != nullptr && p->waitFunc(p) != 0;
          }
          // A poll costs one of n like an opcode, so a waiting program with a slice of 10 asks its
          // callback at most 10 times. A missing callback counts as a finished wait.
          if (keepWaiting) continue;
          p->waitFunc = nullptr;
          p->flags &= ~kProgWaiting;
        }
        // Limits the runs that n does not. The budget covers the whole run, not one procedure.
        if ((n < 0 || (p->flags & kProgCritical)) && --budget < 0)
          interpFail("More than %ld opcodes in one call: runaway procedure %s",
                     kRunawayOpcodeBudget, programProcedureNameAt(p));
        // This is the one range check for addresses set by jumps, calls and returns. Both bytes of
        // the opcode word must lie in the image.
        if (p->pc < 0 || uint32_t(p->pc) + 2 > p->imageSize)
          interpFail("Invalid address %d", p->pc);
        uint16_t op = loadBig16(p->image + p->pc);
        // Advanced before the opcode is carried out, so a push finds its operand at pc and a frame
        // pushed by a handler saves the address of the next opcode.
        p->pc += 2;
        p->opcode = op;
        if (!(op & 0x8000)) interpFail("Bad opcode %x %c %d.", op, op & 0xFF, op);
        unsigned slot = op & 0x3FF;
        if (slot >= unsigned(kOpcodeSlots) || g_opcodes[slot] == nullptr)
          interpFail("Undefined opcode %x.", op);
        // When runInline declines, the handler gets the same opcode and raises any error itself.
        if (!g_inlined[slot] || !runInline(p, slot)) g_opcodes[slot](p);
      }
    } catch (const ScriptRuntimeError&) {
      p->flags |= kProgExited | kProgError;
      return false;
    }
    // A child that has exited wakes the parent it blocked, and both links are cut so neither keeps
    // a pointer to the other.
    if ((p->flags & kProgExited) && p->parent != nullptr && (p->parent->flags & kProgBlocked)) {
      p->parent->flags &= ~kProgBlocked;
      p->parent->child = nullptr;
      p->parent = nullptr;
    }
    // This flag ends one run only; left set, it would stop the next one before its first opcode.
    p->flags &= ~kProgStopRun;
  }
  programCollectStrings(p);
  return true;
}

}  // namespace

// n is the number of opcodes, 0 to run just a critical part, or negative to run until the program
// stops.
void programExecute(Program* p, int n) { runProgram(p, n); }

// Ignores case and returns the first match, or -1 when there is none.
int programFindProcedure(Program* p, const char* name) {
  for (uint32_t i = 0; i < p->procCount; ++i) {
    if (strcasecmp(programProcName(p, i), name) == 0) return int(i);
  }
  return -1;
}

// ---- frames and host calls ---------------------------------------------------------------

bool programPushCallFrame(Program* p, int32_t body, int32_t marker) {
  // Two return cells take 12 bytes and three data cells 18. The extra 6 reserve the argument count
  // that pushStartFrame adds afterwards.
  if (!frameFits(p, 12, 18 + 6)) return false;
  pushReturnIntCell(p, p->pc);
  // The marker lies above the saved pc, so a return from the body takes the marker first.
  pushReturnIntCell(p, marker);
  pushIntCell(p, p->flags);
  pushIntCell(p, interpWaitFuncHandle(p->waitFunc));
  pushIntCell(p, p->window);
  // Cleared after the old flags were saved. A program that was waiting or blocked can thus run the
  // new procedure, which runProgram would otherwise refuse or hold up.
  p->flags = 0;
  p->pc = body;
  return true;
}

bool programPushExternalCallFrame(Program* caller, Program* exporter, int32_t body,
                                  int32_t marker) {
  // Five return cells make 30 bytes, because the caller's state is kept on the exporter's stack
  // besides the exporter's own.
  if (!frameFits(exporter, 30, 18 + 6)) return false;
  pushReturnIntCell(exporter, exporter->pc);
  // Saved before the caller is marked blocked below, so the saved copy is the caller's state
  // before the call.
  pushReturnIntCell(exporter, caller->flags);
  pushReturnIntCell(exporter, interpWaitFuncHandle(caller->waitFunc));
  pushReturnIntCell(exporter, caller->handle);
  pushReturnIntCell(exporter, marker);
  pushIntCell(exporter, exporter->flags);
  pushIntCell(exporter, interpWaitFuncHandle(exporter->waitFunc));
  pushIntCell(exporter, exporter->window);
  exporter->flags = 0;
  exporter->pc = body;
  // The exported procedure works in the caller's window; the exporter's own was saved just above.
  exporter->window = caller->window;
  // The caller stands still while the exporter works for it.
  caller->flags |= kProgBlocked;
  return true;
}

namespace {

// The export behind an imported entry, with the checks of an event start.
Program* findImport(Program* p, uint32_t index, int32_t* body, int32_t* argc) {
  const char* name = programProcName(p, index);
  Program* exporter = exportFindProcedure(name, body, argc);
  if (exporter == nullptr) interpOutput("External procedure %s not found\n", name);
  return exporter;
}

// Pushes the frame of a start without arguments (followed by the count 0)
// and returns the program that runs it: the exporter of an imported entry,
// else the program itself. Null when the start is refused.
Program* pushStartFrame(Program* p, int index, int32_t localMarker, int32_t externMarker,
                        uint32_t* flags) {
  if (!programCheckProcedure(p, index)) return nullptr;
  *flags = programProcField(p, uint32_t(index), kProcFlags);
  Program* target = p;
  if (*flags & kProcImported) {
    int32_t body = 0, argc = 0;
    target = findImport(p, uint32_t(index), &body, &argc);
    if (target == nullptr) return nullptr;
    // A start from here brings no arguments, so an export that expects some is refused before any
    // frame is pushed.
    if (argc != 0) {
      interpOutput("External procedure cannot take arguments in interrupt context");
      return nullptr;
    }
    if (!programPushExternalCallFrame(p, target, body, externMarker)) return nullptr;
  } else if (!programPushCallFrame(p, int32_t(programProcField(p, uint32_t(index), kProcBody)),
                                   localMarker)) {
    return nullptr;
  }
  // Fits without a test, since the frame check counted this cell.
  pushIntCell(target, 0);
  return target;
}

}  // namespace

// An ordinary event just gets its frame and starts in a later slice. A critical one runs at once,
// because the loop does not count opcodes while the flag is set.
void programRunEvent(Program* p, int index) {
  uint32_t flags = 0;
  Program* target = pushStartFrame(p, index, kMarkerEvent, kMarkerExternEvent, &flags);
  if (target != nullptr && (flags & kProcCritical)) {
    // Set after the frame was pushed, as pushing it zeroes the flags.
    target->flags |= kProgCritical;
    programExecute(target, 0);
  }
}

// Runs the procedure before returning, unlike an ordinary event, unless runProgram refuses.
void programRunProcedure(Program* p, int index) {
  uint32_t flags = 0;
  Program* target = pushStartFrame(p, index, kMarkerRun, kMarkerExternRun, &flags);
  if (target != nullptr) programExecute(target, -1);
}

// Pushed in order, so the last argument ends up on top. The caller must have checked the room and
// adds the count itself.
void programPushArgs(Program* p, int count, const ProcArg* args) {
  for (int i = 0; i < count; ++i) {
    switch (args[i].kind) {
      case kArgString:
        programPushString(p, args[i].text != nullptr ? args[i].text : "");
        break;
      case kArgFloat:
        programPushFloat(p, args[i].floatValue);
        break;
      case kArgInt:
        pushIntCell(p, args[i].intValue);
        break;
      default:
        break;
    }
  }
}

namespace {

// Pushes the frame and the arguments of a host call with arguments; returns
// the program that will run it, or null when the call is refused.
Program* pushArgsCall(Program* p, int index, const ProcArg* args, int count, int32_t localMarker,
                      int32_t externMarker) {
  if (!programCheckProcedure(p, index)) return nullptr;
  uint32_t flags = programProcField(p, uint32_t(index), kProcFlags);
  Program* target;
  if (flags & kProcImported) {
    int32_t body = 0, argc = 0;
    target = findImport(p, uint32_t(index), &body, &argc);
    if (target == nullptr) return nullptr;
    if (argc != count) {
      interpOutput("Wrong number of arguments given to %s\n", programProcName(p, uint32_t(index)));
      return nullptr;
    }
    // Tests the room for frame, arguments and count together: 3 arguments need 18 + 6 * 4 = 42
    // data bytes. The smaller check in the frame push then cannot fail, so its result is not
    // looked at.
    if (!frameFits(target, 30, 18 + 6 * (int64_t(count) + 1))) return nullptr;
    programPushExternalCallFrame(p, target, body, externMarker);
  } else {
    if (uint32_t(count) != programProcField(p, uint32_t(index), kProcArgs)) {
      const char* name = programProcName(p, uint32_t(index));
      debug_printf("Wrong number of args to procedure %s\n", name);
      interpOutput("Wrong number of args to procedure %s\n", name);
      return nullptr;
    }
    target = p;
    if (!frameFits(target, 12, 18 + 6 * (int64_t(count) + 1))) return nullptr;
    programPushCallFrame(p, int32_t(programProcField(p, uint32_t(index), kProcBody)), localMarker);
  }
  programPushArgs(target, count, args);
  // The count goes on top of the arguments, where kSlotPushBase looks for it.
  pushIntCell(target, count);
  return target;
}

}  // namespace

void programCallWithArgs(Program* p, int index, ProcArg* result, const ProcArg* args, int count) {
  if (count < 0) count = 0;
  Program* target = pushArgsCall(p, index, args, count, kMarkerArgs, kMarkerExternArgs);
  if (target == nullptr) return;
  // A run that failed leaves its frame half unwound: there is no result.
  // (The flags cannot tell: a frame that came back restores the saved ones,
  // with the error bit of an earlier failure.)
  if (!runProgram(target, -1)) return;
  // Collected here first, so an error while taking the value leaves the caller's result as it was.
  ProcArg got{};
  bool popped = asProgram(target, [&] {
    // Popped even when the caller wants no result, so the value does not stay on the stack.
    ScriptValue r = programPopArg(target);
    switch (valueKind(r.tag)) {
      case VT_STRING:
        got.kind = kArgString;
        got.text = programGetString(target, r.tag, r.value);
        break;
      case VT_FLOAT:
        got.kind = kArgFloat;
        got.floatValue = valueAsFloat(r);
        break;
      case VT_INT:
        got.kind = kArgInt;
        got.intValue = int32_t(r.value);
        break;
      default:
        break;
    }
  });
  // Any other tag leaves the result unchanged.
  if (popped && result != nullptr && got.kind != 0) *result = got;
}

void programRunEventWithArgs(Program* p, int index, const ProcArg* args, int count) {
  if (count < 0) count = 0;
  Program* target = pushArgsCall(p, index, args, count, kMarkerEvent, kMarkerExternEvent);
  // The new frame cleared the flags, so a run of 0 opcodes ends before the body begins; it starts
  // in a later slice.
  if (target != nullptr) programExecute(target, 0);
}

void programRunProcedureWithArgs(Program* p, int index, const ProcArg* args, int count) {
  if (count < 0) count = 0;
  Program* target = pushArgsCall(p, index, args, count, kMarkerRun, kMarkerExternRun);
  // Any value the procedure returns is not taken off the stack here; programCallWithArgs does
  // that.
  if (target != nullptr) programExecute(target, -1);
}

// ---- update and triggers -----------------------------------------------------------------

void interpUpdate() {
  for (RunListNode* node = g_runList; node != nullptr;) {
    // Read before the removal below can free the node.
    RunListNode* next = node->next;
    programExecute(node->program, g_sliceSize);
    // An update reached from inside a run (a handler that pumps input) frees
    // nothing: the running programs and the outer update's next node must
    // stay. The outermost update frees the deleted programs.
    if (node->program->deleted && g_runDepth == 0) interpRemoveProgram(node);
    node = next;
  }
  // Follows the slices, so an ordinary event started here first runs in the next update.
  interpCheckTimedProcedures();
  intlibUpdate();
}

void interpCheckTimedProcedures() {
  // A stopped clock holds back conditional procedures as well as timed ones.
  if (g_pauseCount != 0) return;
  uint32_t now = interpTime();
  for (RunListNode* node = g_runList; node != nullptr; node = node->next) {
    Program* p = node->program;
    if (p->deleted || !p->mayHaveTimers) continue;
    // Set again by any procedure found waiting, or set meanwhile.
    p->mayHaveTimers = 0;
    for (uint32_t i = 0; i < p->procCount; ++i) {
      uint32_t flags = programProcField(p, i, kProcFlags);
      if (flags & (kProcTimed | kProcConditional)) p->mayHaveTimers = 1;
      if (flags & kProcConditional) {
        // A condition can only be asked while programs may run.
        if (!g_enabled || g_inWaitCallback) continue;
        // The condition borrows the program without a frame: flags and pc are kept in locals, and
        // cleared flags let it run even when the program is waiting or blocked.
        uint16_t savedFlags = p->flags;
        int32_t savedPc = p->pc;
        p->flags = 0;
        p->pc = int32_t(programProcField(p, i, kProcCondition));
        programExecute(p, -1);
        if (p->flags & kProgError) continue;
        ScriptValue v{};
        // The condition leaves its answer on the data stack. It must be popped before the old pc
        // is restored, or the interrupted code would find an extra cell.
        if (!asProgram(p, [&] { v = programPopArg(p); })) continue;
        p->flags = savedFlags;
        p->pc = savedPc;
        if (v.value != 0) {
          // Cleared before the start so the procedure fires once, not at every check.
          programSetProcField(p, i, kProcFlags, 0);
          programRunEvent(p, int(i));
        }
      } else if ((flags & kProcTimed) && programProcField(p, i, kProcTime) < now) {
        programSetProcField(p, i, kProcFlags, 0);
        programRunEvent(p, int(i));
      }
    }
  }
}
