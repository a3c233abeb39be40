// The script interpreter: compiled .int programs, their value stacks and
// string heaps, the opcode table, the run list and the execution loop.
//
// A compiled program is one big-endian image:
//   0   entry code (a fresh program starts at offset 0), 20 bytes
//   20  return stubs: 20 0x8020, 24 0x8021, 28 0x8022, 32 0x8023,
//       36 0x8024, 38 0x8025, 40 0x8026
//   42  procedure count N, then N entries of 24 bytes (ProcedureEntry)
//   46+24N  identifiers block: u32 length L, then NUL-terminated names
//   50+24N+L  static strings block: u32 length S, then NUL-terminated texts
//   54+24N+L+S  byte code
// Code addresses are offsets into the whole image.
//
// Run-time errors of a script never return to the opcode that raised them:
// interpRuntimeError throws ScriptRuntimeError, which the execution loop of
// the running program catches; the program is then marked exited and in
// error. With no program running the error is only printed.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- values --------------------------------------------------------------

using ValueType = uint16_t;
constexpr ValueType VT_INT = 0xC001;
constexpr ValueType VT_FLOAT = 0xA001;
constexpr ValueType VT_STRING = 0x9001;
constexpr ValueType VT_HEAP_STRING = 0x9801;
constexpr ValueType kValueHeapBit = 0x0800;
constexpr ValueType kValueStaticBit = 0x1000;

// The kind of a tag: the tag with the heap bit masked off.
inline ValueType valueKind(ValueType tag) { return tag & ~kValueHeapBit; }

// One popped or to-be-pushed cell.
struct ScriptValue {
  uint32_t value;
  ValueType tag;
};

// ---- programs ------------------------------------------------------------

enum ProgramFlags : uint16_t {
  kProgExited = 0x001,
  kProgInRunList = 0x002,
  kProgError = 0x004,
  kProgStopped = 0x008,
  kProgWaiting = 0x010,
  kProgBlocked = 0x020,
  kProgStopRun = 0x040,
  kProgCritical = 0x080,
  kProgWaitChild = 0x100,
};
constexpr uint16_t kProgStopMask = 0x16D;

// Flags of a procedure entry.
constexpr uint32_t kProcTimed = 0x01;
constexpr uint32_t kProcConditional = 0x02;
constexpr uint32_t kProcImported = 0x04;
constexpr uint32_t kProcCritical = 0x10;

constexpr int kStackSize = 4096;
constexpr int kCellSize = 6;
constexpr int kProcedureEntrySize = 24;
constexpr int kProcedureTableOffset = 42;
constexpr int kProgramMinSize = 54;

// Markers: the header offsets of the return stubs.
constexpr int kMarkerEvent = 20;
constexpr int kMarkerRun = 24;
constexpr int kMarkerExternEvent = 28;
constexpr int kMarkerExternRun = 32;
constexpr int kMarkerExternCall = 36;
constexpr int kMarkerArgs = 38;
constexpr int kMarkerExternArgs = 40;

// Words of a ProcedureEntry (each a big-endian u32).
enum ProcedureField {
  kProcName = 0,
  kProcFlags = 4,
  kProcTime = 8,
  kProcCondition = 12,
  kProcBody = 16,
  kProcArgs = 20
};

struct Program;
using WaitFunc = int (*)(Program* program);
using OpcodeHandler = void (*)(Program* program);

struct Program {
  char* name;
  uint8_t* image;
  Program* parent;
  Program* child;
  int32_t pc;
  int32_t frameBase;
  int32_t globalsBase;
  uint8_t* dataStack;
  uint8_t* returnStack;
  int32_t dataPos;
  int32_t returnPos;
  uint8_t* staticStrings;  // the static strings length word
  uint8_t* stringHeap;     // null until the first string is added
  uint8_t* identifiers;    // the identifiers length word
  uint8_t* procedures;     // the procedure count word (image + 42)
  uint32_t wakeTime;
  uint32_t waitStart;
  uint32_t startTime;
  WaitFunc waitFunc;
  uint16_t flags;
  uint16_t opcode;
  int32_t window;
  int32_t deleted;
  // Checked bounds of the image, kept at load.
  uint32_t imageSize;
  uint32_t procCount;
  uint32_t identLength;
  uint32_t staticLength;
  int32_t handle;  // this program's entry in the handle table
  // 0 only while no procedure is timed or conditional: the timed check
  // then passes over the program.
  int32_t mayHaveTimers;
};

// A host-side argument or result of a procedure.
enum ProcArgKind : int32_t { kArgString = 1, kArgFloat = 2, kArgInt = 3 };
struct ProcArg {
  int32_t kind;
  union {
    const char* text;  // a result's text lives in the program's heap: copy it at once
    float floatValue;
    int32_t intValue;
  };
};

// Thrown by interpRuntimeError while a program runs; caught by programExecute.
struct ScriptRuntimeError {};

// ---- hooks, load and free --------------------------------------------------

using InterpTimeFunc = uint32_t (*)();
using InterpFileNameFunc = const char* (*)(const char* name);
using InterpOutputFunc = int (*)(const char* text);

void interpSetTimeFunc(InterpTimeFunc func, int unitsPerSecond);
void interpSetFileNameFunc(InterpFileNameFunc func);
void interpSetOutputFunc(InterpOutputFunc func);
const char* interpMapFileName(const char* name);
// Script time in milliseconds.
uint32_t interpTime();
// The raw value of the time hook, and its units per second.
uint32_t interpRawTime();
int interpTimeUnits();

int interpOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void interpRuntimeError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// As interpRuntimeError, for opcode handlers: never returns (throws even when
// no program is current, which only a host calling a handler directly sees).
[[noreturn]] void interpFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

Program* programLoad(const char* path);
// Builds a program from an image in memory (the loader's second half); the
// bytes are copied. Null with a debug line when the image is inconsistent.
Program* programLoadImage(const char* name, const uint8_t* bytes, size_t size);
void programFree(Program* program);
void programDetach(Program* program);
const char* programProcedureNameAt(Program* program);

// Big-endian accessors.
uint16_t interpReadShort(const uint8_t* buffer, size_t offset);
uint32_t interpReadLong(const uint8_t* buffer, size_t offset);
void interpWriteShort(uint8_t* buffer, size_t offset, uint16_t value);
void interpWriteLong(uint8_t* buffer, size_t offset, uint32_t value);
struct InterpCursor {
  const uint8_t* buffer;
  size_t position;
};
uint16_t interpCursorReadShort(InterpCursor* cursor);
uint32_t interpCursorReadLong(InterpCursor* cursor);

// Procedure table access; index must be < procCount (checked by the callers
// that take indexes from scripts: programCheckProcedure).
uint8_t* programProcEntry(Program* program, uint32_t index);
uint32_t programProcField(Program* program, uint32_t index, ProcedureField field);
void programSetProcField(Program* program, uint32_t index, ProcedureField field, uint32_t value);
const char* programProcName(Program* program, uint32_t index);
// Raises "Invalid procedure index %d" unless 0 <= index < N.
bool programCheckProcedure(Program* program, int32_t index);

// ---- stacks and strings ----------------------------------------------------

void pushShortStack(uint8_t* buffer, int32_t* position, uint16_t value);
void pushLongStack(uint8_t* buffer, int32_t* position, uint32_t value);
uint16_t popShortStack(uint8_t* buffer, int32_t* position);
uint32_t popLongStack(uint8_t* buffer, int32_t* position);

void programPushValue(Program* program, uint32_t value);
uint32_t programPopValue(Program* program);
void programPushType(Program* program, ValueType tag);
ValueType programPopType(Program* program);
void programReturnPushValue(Program* program, uint32_t value);
uint32_t programReturnPopValue(Program* program);
void programReturnPushType(Program* program, ValueType tag);
ValueType programReturnPopType(Program* program);

void programReleaseString(Program* program, ValueType tag, uint32_t value);
void programAddRef(Program* program, ValueType tag, uint32_t value);
uint32_t programAddString(Program* program, const char* text);
const char* programGetString(Program* program, ValueType tag, uint32_t value);
const char* programGetIdentifier(Program* program, uint32_t offset);
void programCollectStrings(Program* program);
void programCheckStrings(Program* program);
void interpCheckAllStrings();
void interpDumpStrings();
void programMarkFree(Program* program, uint32_t offset);
void programDumpStack(const char* fileName, Program* program, int count);

// Handler conveniences over the convention: pop tag then value (releasing a
// heap string), push value then tag.
ScriptValue programPopArg(Program* program);
void programPushArg(Program* program, ScriptValue v);
inline void programPushInt(Program* program, int32_t v) {
  programPushArg(program, {uint32_t(v), VT_INT});
}
void programPushFloat(Program* program, float v);
// Adds text to the heap and pushes it as VT_HEAP_STRING.
void programPushString(Program* program, const char* text);
float valueAsFloat(ScriptValue v);

// ---- execution ---------------------------------------------------------------

constexpr int kOpcodeSlots = 342;

void interpInit();
void interpClose();
void interpRegisterOpcode(uint16_t opcode, OpcodeHandler handler);
// The handler in the slot of an opcode word, or null.
OpcodeHandler interpGetOpcode(uint16_t opcode);
void interpSetEnabled(int flag);
void interpSetSliceSize(int n);
void interpPause();
void interpResume();
bool interpClockPaused();
// Script time when the clock was paused.
uint32_t interpPauseStartTime();
Program* interpCurrentProgram();

struct RunListNode {
  Program* program;
  RunListNode* next;
  RunListNode* prev;
};
RunListNode* interpRunList();
void programAddToRunList(Program* program);
void interpRemoveProgram(RunListNode* node);
void interpFreeAllPrograms();
Program* interpStartProgram(const char* name);
void interpRemoveFirstProgram();
char** interpListPrograms(int* count);
void interpFreeProgramList(char** list, int count);

// Runs up to n opcodes of the program (n < 0: until it stops). A run to
// completion (n < 0, or a critical program) that executes more than
// kRunawayOpcodeBudget opcodes never ends by itself: it is ended as a
// run-time error of the program ("runaway procedure <name>").
constexpr long kRunawayOpcodeBudget = 20'000'000;
void programExecute(Program* program, int n);
int programFindProcedure(Program* program, const char* name);
void programRunEvent(Program* program, int index);
void programRunProcedure(Program* program, int index);
void programCallWithArgs(Program* program, int index, ProcArg* result, const ProcArg* args,
                         int count);
void programPushArgs(Program* program, int count, const ProcArg* args);
void programRunEventWithArgs(Program* program, int index, const ProcArg* args, int count);
void programRunProcedureWithArgs(Program* program, int index, const ProcArg* args, int count);
// Both push the whole frame or, when it does not fit, nothing (false).
bool programPushCallFrame(Program* program, int32_t body, int32_t marker);
bool programPushExternalCallFrame(Program* caller, Program* exporter, int32_t body, int32_t marker);
void interpUpdate();
void interpCheckTimedProcedures();

// Names a wait callback by a 32-bit stack cell and back (0 = none).
int32_t interpWaitFuncHandle(WaitFunc func);
WaitFunc interpWaitFuncFromHandle(int32_t handle);
// The program a cell names; raises "Invalid program handle %d" for a forged
// or stale handle.
Program* interpProgramFromHandle(int32_t handle);

// Registration of the core handlers (control and expressions).
void interpRegisterCoreOpcodes();
void interpRegisterExpressionOpcodes();
