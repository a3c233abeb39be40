// Programs: hooks, loading and freeing, run-time errors, value stacks and the
// reference-counted string heap.
#include "int/intrpret.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/db.h"
#include "int/inthandle.h"
#include "int/intlib.h"
#include "int/memdbg.h"
#include "platform/debug.h"
#include "platform/input.h"

namespace {

// Passed with __LINE__ to each intmem call in this file as the source location of the allocation
// or free.
const char kModule[] = "intrpret.cpp";

uint32_t defaultTime() { return get_time(); }
const char* defaultFileName(const char* name) { return name; }
int defaultOutput(const char*) { return 1; }

// The time and file name hooks are never null: their setters swap a null argument for the default,
// so callers use them without a test.
InterpTimeFunc g_timeFunc = defaultTime;
int g_timeUnits = 1000;
InterpFileNameFunc g_fileNameFunc = defaultFileName;
InterpOutputFunc g_outputFunc = defaultOutput;

// Heap entry headers are two native i16 words.
int16_t loadI16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void storeI16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }
uint32_t heapTotal(const uint8_t* heap) {
  uint32_t v;
  std::memcpy(&v, heap, 4);
  return v;
}
void setHeapTotal(uint8_t* heap, uint32_t v) { std::memcpy(heap, &v, 4); }

// -32768 has no positive counterpart in 16 bits, and the longest free block is stored as -32766,
// so no block length can be mistaken for the marker.
constexpr int16_t kHeapEndMarker = -32768;
constexpr int kMaxHeapEntry = 32766;  // the largest even i16 length

// The header of the heap entry whose text lies at distance `value` from the
// first entry, or null when no entry starts there. Forged offsets find
// nothing, so no reference count outside an entry header is ever touched.
uint8_t* heapEntry(Program* program, uint32_t value, bool liveOnly) {
  // Offsets below 4 cannot name a text, because the first text follows a 4-byte header. That
  // leaves 0 free as a "no string" result.
  uint8_t* heap = program->stringHeap;
  if (heap == nullptr || value < 4) return nullptr;
  uint32_t total = heapTotal(heap);
  if (value > total) return nullptr;
  uint8_t* first = heap + 4;
  uint32_t e = 0;
  // Walks the chain from the start, so each lookup costs time in proportion to the number of
  // entries before it. With a first entry of length 6, texts start at 4 and 14: value 14 steps
  // from e = 0 to e = 10 and matches there, while value 12 matches nothing.
  while (e + 4 <= total) {
    int16_t len = loadI16(first + e);
    if (len == kHeapEndMarker) return nullptr;
    // A negative length marks a free block. With liveOnly false its header is still returned, so a
    // text that was freed but not yet overwritten can be reached.
    if (e + 4 == value) return (liveOnly && len < 0) ? nullptr : first + e;
    e += 4 + static_cast<uint32_t>(len < 0 ? -len : len);
  }
  return nullptr;
}

void vformatBounded(char* buffer, size_t size, const char* format, va_list args) {
  int n = std::vsnprintf(buffer, size, format, args);
  // The buffer contents are not dependable after a failed format, so it becomes an empty string
  // that callers can print.
  if (n < 0) buffer[0] = '\0';
}

}  // namespace

// ---- hooks ---------------------------------------------------------------------

void interpSetTimeFunc(InterpTimeFunc func, int unitsPerSecond) {
  g_timeFunc = func != nullptr ? func : defaultTime;
  // interpTime divides by the units, so zero and negative values fall back to 1000.
  g_timeUnits = unitsPerSecond > 0 ? unitsPerSecond : 1000;
}
void interpSetFileNameFunc(InterpFileNameFunc func) {
  g_fileNameFunc = func != nullptr ? func : defaultFileName;
}
// Unlike the other two hooks, null is kept here, and interpOutput then prints nothing and returns
// 0.
void interpSetOutputFunc(InterpOutputFunc func) { g_outputFunc = func; }
const char* interpMapFileName(const char* name) { return g_fileNameFunc(name); }

uint32_t interpRawTime() { return g_timeFunc(); }
int interpTimeUnits() { return g_timeUnits; }
uint32_t interpTime() {
  uint64_t raw = g_timeFunc();
  // The product is formed in 64 bits because raw * 1000 overflows 32 bits once raw passes about
  // 4.29 million. With 60 units per second, a raw value of 90 gives 1500 ms.
  return static_cast<uint32_t>(raw * 1000u / static_cast<uint64_t>(g_timeUnits));
}

int interpOutput(const char* format, ...) {
  if (g_outputFunc == nullptr) return 0;
  char buffer[256];
  va_list args;
  va_start(args, format);
  // n is the length of the full text, so it can exceed the 255 characters that fit in the buffer
  // and are printed.
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return 0;
  // The text goes through "%s" so that a percent sign in it is not read as a format a second time.
  debug_printf("%s", buffer);
  return n;
}

namespace {

// The procedure is found from the current pc, so this must run before the throw, while the failing
// program is still the current one.
void reportError(const char* format, va_list args) {
  char buffer[256];
  vformatBounded(buffer, sizeof(buffer), format, args);
  debug_printf("\nError during execution: %s\n", buffer);
  Program* current = interpCurrentProgram();
  if (current != nullptr) {
    debug_printf("Current script: %s, procedure %s", current->name,
                 programProcedureNameAt(current));
  } else {
    debug_printf("No current script");
  }
}

}  // namespace

// Returns normally when no program is running. Callers in this file therefore follow it with a
// fallback return or a harmless value, and those lines must stay.
void interpRuntimeError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  reportError(format, args);
  va_end(args);
  if (interpCurrentProgram() != nullptr) throw ScriptRuntimeError{};
}

void interpFail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  reportError(format, args);
  va_end(args);
  throw ScriptRuntimeError{};
}

// ---- big-endian access -----------------------------------------------------------

uint16_t interpReadShort(const uint8_t* b, size_t o) {
  // Built from single bytes, so neither host byte order nor alignment matters: bytes C0 01 give
  // 0xC001. There is no bounds check; the caller must know that o + 1 is inside the buffer.
  return static_cast<uint16_t>((b[o] << 8) | b[o + 1]);
}
uint32_t interpReadLong(const uint8_t* b, size_t o) {
  // Each byte is widened to unsigned before the shift, since shifting a promoted int left by 24
  // could run into its sign bit.
  return (uint32_t(b[o]) << 24) | (uint32_t(b[o + 1]) << 16) | (uint32_t(b[o + 2]) << 8) |
         uint32_t(b[o + 3]);
}
void interpWriteShort(uint8_t* b, size_t o, uint16_t v) {
  b[o] = uint8_t(v >> 8);
  b[o + 1] = uint8_t(v);
}
void interpWriteLong(uint8_t* b, size_t o, uint32_t v) {
  b[o] = uint8_t(v >> 24);
  b[o + 1] = uint8_t(v >> 16);
  b[o + 2] = uint8_t(v >> 8);
  b[o + 3] = uint8_t(v);
}
// The cursor carries no length, so the caller has to make sure that the bytes are there before it
// reads.
uint16_t interpCursorReadShort(InterpCursor* c) {
  uint16_t v = interpReadShort(c->buffer, c->position);
  c->position += 2;
  return v;
}
uint32_t interpCursorReadLong(InterpCursor* c) {
  uint32_t v = interpReadLong(c->buffer, c->position);
  c->position += 4;
  return v;
}

// ---- procedure table ------------------------------------------------------------

uint8_t* programProcEntry(Program* program, uint32_t index) {
  // The 4 skips the count word. Entry 2 starts 4 + 48 = 52 bytes into the table, which is image
  // offset 94.
  return program->procedures + 4 + size_t(index) * kProcedureEntrySize;
}
uint32_t programProcField(Program* program, uint32_t index, ProcedureField field) {
  return interpReadLong(programProcEntry(program, index), field);
}
void programSetProcField(Program* program, uint32_t index, ProcedureField field, uint32_t value) {
  // This writes into the program's own copy of the image, so the change lasts as long as the
  // program does.
  interpWriteLong(programProcEntry(program, index), field, value);
  // The mark is only ever raised here. Clearing a procedure's flags leaves it set, because another
  // procedure may still be timed or conditional.
  if (field == kProcFlags && (value & (kProcTimed | kProcConditional)) != 0)
    program->mayHaveTimers = 1;
}
const char* programProcName(Program* program, uint32_t index) {
  // Names are checked by the loader.
  return reinterpret_cast<const char*>(program->identifiers) +
         programProcField(program, index, kProcName);
}
// False is returned only when no program is running; otherwise a bad index leaves by exception.
// The sign is tested first, since a negative index would turn into a huge unsigned one.
bool programCheckProcedure(Program* program, int32_t index) {
  if (index >= 0 && uint32_t(index) < program->procCount) return true;
  interpRuntimeError("Invalid procedure index %d", index);
  return false;
}

// A procedure is taken to run from its body address up to the body of the next entry, which relies
// on the table being in address order. With bodies at 200 and 300, pc 250 belongs to the first. A
// pc in the entry code, before the first body, finds no name.
const char* programProcedureNameAt(Program* program) {
  for (uint32_t i = 1; i < program->procCount; ++i) {
    uint32_t lo = programProcField(program, i - 1, kProcBody);
    uint32_t hi = programProcField(program, i, kProcBody);
    uint32_t pc = uint32_t(program->pc);
    if (lo <= pc && pc < hi) return programProcName(program, i - 1);
  }
  // The last procedure runs to the end of the image.
  if (program->procCount > 0) {
    const uint32_t last = program->procCount - 1;
    const uint32_t lo = programProcField(program, last, kProcBody);
    if (lo <= uint32_t(program->pc) && uint32_t(program->pc) < program->imageSize)
      return programProcName(program, last);
  }
  return "<couldn't find proc>";
}

// ---- load and free --------------------------------------------------------------

namespace {

bool badImage(const char* name, const char* why) {
  debug_report("programLoad: %s is not a valid program: %s\n", name, why);
  return false;
}

// Checks the block layout and every procedure name against the image, so
// that nothing is ever read outside it.
bool checkImage(const char* name, const uint8_t* b, size_t size, uint32_t* procCount,
                uint32_t* identLength, uint32_t* staticLength) {
  // The minimum size guarantees that the procedure count at offset 42 can be read.
  if (size < kProgramMinSize) return badImage(name, "shorter than its header");
  // Counts and lengths are held in 64 bits so that a huge value from the image cannot wrap round
  // and pass a size test. With N = 2, L = 10 and S = 0 the blocks start at 94 and 108, and the
  // image needs at least 112 bytes.
  uint64_t n = interpReadLong(b, kProcedureTableOffset);
  uint64_t identAt = 46 + 24 * n;
  // Each length word is tested to be inside the image before it is read, so these checks must keep
  // their order.
  if (identAt + 4 > size) return badImage(name, "procedure table runs past the end");
  uint64_t l = interpReadLong(b, size_t(identAt));
  uint64_t staticAt = identAt + 4 + l;
  if (staticAt + 4 > size) return badImage(name, "identifiers run past the end");
  uint64_t s = interpReadLong(b, size_t(staticAt));
  if (staticAt + 4 + s > size) return badImage(name, "static strings run past the end");
  const uint8_t* ident = b + identAt;
  for (uint64_t i = 0; i < n; ++i) {
    uint32_t off = interpReadLong(b, size_t(46 + 24 * i));
    // Name offsets count from the identifiers length word, so anything below 4 would point into
    // that word. The search for a NUL stops at the end of the block, which lets programProcName
    // return a plain C string without checking again.
    if (off < 4 || off >= 4 + l || std::memchr(ident + off, 0, size_t(4 + l - off)) == nullptr) {
      return badImage(name, "a procedure name lies outside the identifiers");
    }
  }
  *procCount = uint32_t(n);
  *identLength = uint32_t(l);
  *staticLength = uint32_t(s);
  return true;
}

// Reads a whole file through the file layer. The length is only a hint: a
// gzip stream reports 0, so the file is read until it ends.
bool readWholeFile(const char* path, uint8_t** data, size_t* size) {
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) return false;
  long hint = db_filelength(stream);
  // The extra byte leaves room for one more read after a file of exactly the hinted length, so its
  // end is noticed without growing the buffer.
  size_t capacity = hint > 0 ? size_t(hint) + 1 : 4096;
  uint8_t* bytes = static_cast<uint8_t*>(intmemMalloc(capacity, kModule, __LINE__));
  size_t used = 0;
  for (;;) {
    // A full buffer has to grow before the next read: a request for 0 bytes would return 0 and
    // look like the end of the file.
    if (used == capacity) {
      capacity *= 2;
      bytes = static_cast<uint8_t*>(intmemRealloc(bytes, capacity, kModule, __LINE__));
    }
    size_t got = db_fread(bytes + used, 1, capacity - used, stream);
    if (got == 0) break;
    used += got;
  }
  db_fclose(stream);
  *data = bytes;
  *size = used;
  return true;
}

// Takes ownership of image: a rejected image is freed here, an accepted one is freed by
// programFree. Callers must not touch the buffer afterwards.
Program* buildProgram(const char* name, uint8_t* image, size_t size) {
  uint32_t n = 0, l = 0, s = 0;
  if (!checkImage(name, image, size, &n, &l, &s)) {
    intmemFree(image, kModule, __LINE__);
    return nullptr;
  }
  // Zeroed memory supplies the remaining defaults: pc 0, which is the entry code, empty stacks, no
  // flags, no parent or child, and no string heap.
  Program* p = static_cast<Program*>(intmemCalloc(1, sizeof(Program), kModule, __LINE__));
  p->name = intmemStrdup(name, kModule, __LINE__);
  p->image = image;
  p->imageSize = uint32_t(size);
  p->procCount = n;
  p->identLength = l;
  p->staticLength = s;
  p->procedures = image + kProcedureTableOffset;
  p->identifiers = image + 46 + 24 * size_t(n);
  // The identifiers and static strings pointers aim at their length words, not at the first text,
  // so readers have to allow for those 4 bytes.
  p->staticStrings = p->identifiers + 4 + l;
  p->frameBase = -1;
  p->globalsBase = -1;
  p->startTime = 0xFFFFFFFFu;
  p->mayHaveTimers = 1;  // the image may hold timed procedures
  p->dataStack = static_cast<uint8_t*>(intmemCalloc(1, kStackSize, kModule, __LINE__));
  p->returnStack = static_cast<uint8_t*>(intmemCalloc(1, kStackSize, kModule, __LINE__));
  p->handle = intHandleAdd(kHandleProgram, p);
  return p;
}

}  // namespace

Program* programLoad(const char* path) {
  uint8_t* image = nullptr;
  size_t size = 0;
  if (!readWholeFile(path, &image, &size)) {
    char message[256];
    std::snprintf(message, sizeof(message), "Couldn't open %s for read\n", path);
    // While a script is running this throws, so the null return is seen only by a host that loads
    // with no program current.
    interpRuntimeError("%s", message);
    return nullptr;
  }
  return buildProgram(path, image, size);
}

Program* programLoadImage(const char* name, const uint8_t* bytes, size_t size) {
  // One spare byte keeps the request above zero for an empty image, which checkImage then rejects
  // as too short.
  uint8_t* image = static_cast<uint8_t*>(intmemMalloc(size + 1, kModule, __LINE__));
  if (size > 0) std::memcpy(image, bytes, size);
  return buildProgram(name, image, size);
}

void programDetach(Program* program) {
  Program* parent = program->parent;
  if (parent == nullptr) return;
  // Both waiting flags are cleared, since the parent would otherwise stay blocked on a child that
  // can no longer wake it.
  parent->flags &= ~(kProgBlocked | kProgWaitChild);
  // The parent may have taken another child since, and that link must survive.
  if (parent->child == program) parent->child = nullptr;
  // A detached program no longer names its parent, which may be freed first.
  program->parent = nullptr;
}

// Frees this program only. Its descendants are reported as deleted and unlinked from each other,
// but their memory stays with whoever frees them later.
void programFree(Program* program) {
  programDetach(program);
  for (Program* c = program->child; c != nullptr;) {
    Program* next = c->child;
    // The deleted mark makes the notification happen once per program, so a descendant reported
    // here is not reported again when it is freed itself.
    if (!c->deleted) {
      intlibNotifyProgramDeleted(c);
      c->deleted = 1;
    }
    if (c->parent != nullptr) c->parent->child = nullptr;
    c->parent = nullptr;
    c = next;
  }
  if (!program->deleted) {
    // The notification comes before any memory is released, so the receiver still gets an intact
    // Program.
    intlibNotifyProgramDeleted(program);
    program->deleted = 1;
  }
  // No listed program may keep a link to this one.
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) {
    if (n->program->parent == program) n->program->parent = nullptr;
    if (n->program->child == program) n->program->child = nullptr;
  }
  // The handle goes before the memory, so that a script cell still holding it cannot lead to a
  // freed program.
  intHandleRemove(program->handle);
  if (program->stringHeap != nullptr) intmemFree(program->stringHeap, kModule, __LINE__);
  intmemFree(program->image, kModule, __LINE__);
  intmemFree(program->name, kModule, __LINE__);
  intmemFree(program->dataStack, kModule, __LINE__);
  intmemFree(program->returnStack, kModule, __LINE__);
  intmemFree(program, kModule, __LINE__);
}

// ---- stacks ---------------------------------------------------------------------

void pushShortStack(uint8_t* buffer, int32_t* position, uint16_t value) {
  // A push that would bring the position to 4096 is refused: 4092 may grow to 4094, but 4094 may
  // not grow. When no exception is thrown, buffer and position are left as they were.
  if (*position < 0 || *position + 2 >= kStackSize) {
    interpRuntimeError("pushShortStack: Stack overflow.");
    return;
  }
  interpWriteShort(buffer, size_t(*position), value);
  *position += 2;
}

void pushLongStack(uint8_t* buffer, int32_t* position, uint32_t value) {
  if (*position < 0 || *position + 4 >= kStackSize) {
    interpRuntimeError("pushShortStack: Stack overflow.");
    return;
  }
  interpWriteLong(buffer, size_t(*position), value);
  *position += 4;
}

uint16_t popShortStack(uint8_t* buffer, int32_t* position) {
  // An underflow leaves the position unchanged and yields 0 if the error call returns.
  if (*position < 2 || *position > kStackSize) {
    interpRuntimeError("\nStack underflow short.");
    return 0;
  }
  *position -= 2;
  return interpReadShort(buffer, size_t(*position));
}

uint32_t popLongStack(uint8_t* buffer, int32_t* position) {
  if (*position < 4 || *position > kStackSize) {
    interpRuntimeError("\nStack underflow long.");
    return 0;
  }
  *position -= 4;
  return interpReadLong(buffer, size_t(*position));
}

void programPushValue(Program* p, uint32_t value) {
  pushLongStack(p->dataStack, &p->dataPos, value);
}
uint32_t programPopValue(Program* p) { return popLongStack(p->dataStack, &p->dataPos); }

// The value must already be on the stack, because the reference is counted from the 4 bytes below
// the tag. After a push onto an empty stack the value lies at 0, the tag at 4, and dataPos is 6.
void programPushType(Program* p, ValueType tag) {
  int32_t before = p->dataPos;
  pushShortStack(p->dataStack, &p->dataPos, tag);
  // The position has not moved if the push failed without throwing, and then no reference may be
  // counted.
  if (tag == VT_HEAP_STRING && p->dataPos > before && p->dataPos >= kCellSize) {
    programAddRef(p, tag, interpReadLong(p->dataStack, size_t(p->dataPos - kCellSize)));
  }
}

// Does not release a heap string, unlike programReturnPopType. Whoever pops the tag here must pop
// the value and release it, as programPopArg does.
ValueType programPopType(Program* p) { return popShortStack(p->dataStack, &p->dataPos); }

void programReturnPushValue(Program* p, uint32_t value) {
  pushLongStack(p->returnStack, &p->returnPos, value);
}
uint32_t programReturnPopValue(Program* p) { return popLongStack(p->returnStack, &p->returnPos); }

void programReturnPushType(Program* p, ValueType tag) {
  int32_t before = p->returnPos;
  pushShortStack(p->returnStack, &p->returnPos, tag);
  if (tag == VT_HEAP_STRING && p->returnPos > before && p->returnPos >= kCellSize) {
    programAddRef(p, tag, interpReadLong(p->returnStack, size_t(p->returnPos - kCellSize)));
  }
}

ValueType programReturnPopType(Program* p) {
  ValueType tag = popShortStack(p->returnStack, &p->returnPos);
  // The value is still on the stack below the tag, so it is only peeked at here; the caller pops
  // it next and must not release it a second time.
  if (tag == VT_HEAP_STRING && p->returnPos >= 4) {
    programReleaseString(p, tag, interpReadLong(p->returnStack, size_t(p->returnPos - 4)));
  }
  return tag;
}

ScriptValue programPopArg(Program* p) {
  ScriptValue v;
  v.tag = programPopType(p);
  v.value = programPopValue(p);
  // Releasing only lowers the count. The text stays readable through programGetString until
  // programCollectStrings or programMarkFree frees its entry and a new string reuses the space.
  if (v.tag == VT_HEAP_STRING) programReleaseString(p, v.tag, v.value);
  return v;
}

void programPushArg(Program* p, ScriptValue v) {
  // The value goes first because programPushType looks below the tag to count the reference.
  programPushValue(p, v.value);
  programPushType(p, v.tag);
}

void programPushFloat(Program* p, float f) {
  uint32_t bits;
  // Copies the bit pattern without converting the number, so 1.0 is stored as 0x3F800000;
  // valueAsFloat reverses this.
  std::memcpy(&bits, &f, 4);
  programPushArg(p, {bits, VT_FLOAT});
}

void programPushString(Program* p, const char* text) {
  // A newly added string has a count of 0 and gains its first reference in the push. A collection
  // between the two steps would free it.
  uint32_t offset = programAddString(p, text);
  programPushArg(p, {offset, VT_HEAP_STRING});
}

float valueAsFloat(ScriptValue v) {
  if (valueKind(v.tag) == VT_FLOAT) {
    float f;
    std::memcpy(&f, &v.value, 4);
    return f;
  }
  // Every tag that is not a float is read as a signed integer, so 0xFFFFFFFF becomes -1.0. A
  // string tag would give its offset as a number.
  return static_cast<float>(static_cast<int32_t>(v.value));
}

// ---- string heap ------------------------------------------------------------------

void programReleaseString(Program* p, ValueType tag, uint32_t value) {
  if (tag != VT_HEAP_STRING) return;
  uint8_t* entry = heapEntry(p, value, false);
  if (entry == nullptr) {
    interpRuntimeError("Invalid string offset %u", value);
    return;
  }
  int16_t ref = loadI16(entry + 2);
  if (ref != 0) {
    --ref;
    storeI16(entry + 2, ref);
  } else {
    debug_printf("Reference count zero for %s!\n", reinterpret_cast<const char*>(entry + 4));
  }
  if (ref < 0) debug_printf("String ref went negative, this shouldn't ever happen\n");
}

void programAddRef(Program* p, ValueType tag, uint32_t value) {
  if (tag != VT_HEAP_STRING) return;
  // Only live entries can gain a reference, so a freed block cannot be brought back by pushing its
  // old offset.
  uint8_t* entry = heapEntry(p, value, true);
  if (entry == nullptr) {
    interpRuntimeError("Invalid string offset %u", value);
    return;
  }
  int16_t ref = loadI16(entry + 2);
  // The count stops at 32767, since one more would wrap to a negative number.
  if (ref < 32767) storeI16(entry + 2, int16_t(ref + 1));
}

// Returns the offset of a text equal to the given one, sharing a live entry when the walk meets it
// before a free block that is large enough. The count is left alone on a match and is 0 for a new
// entry, so the caller must take the reference.
uint32_t programAddString(Program* p, const char* text) {
  if (p == nullptr) return 0;
  size_t textLength = std::strlen(text);
  if (textLength + 1 > size_t(kMaxHeapEntry)) {
    interpRuntimeError("String too long for the string heap (%zu bytes)", textLength);
    // Reached only when no program is running; an empty string is then stored in place of the long
    // one.
    text = "";
    textLength = 0;
  }
  int n = int(textLength) + 1;
  // Lengths include the NUL and are rounded up to even: "abc" takes 4 bytes and "abcd" takes 6.
  if (n & 1) ++n;

  if (p->stringHeap == nullptr) {
    // An empty heap is the 4-byte total, here 0, followed by a 4-byte end marker entry. The total
    // covers entries with their headers, but neither itself nor the marker.
    p->stringHeap = static_cast<uint8_t*>(intmemMalloc(8, kModule, __LINE__));
    setHeapTotal(p->stringHeap, 0);
    storeI16(p->stringHeap + 4, kHeapEndMarker);
    storeI16(p->stringHeap + 6, 1);
  } else {
    uint8_t* first = p->stringHeap + 4;
    uint32_t total = heapTotal(p->stringHeap);
    uint32_t e = 0;
    while (e + 4 <= total) {
      uint8_t* entry = first + e;
      int16_t len = loadI16(entry);
      if (len == kHeapEndMarker) break;
      if (len < 0) {
        int size = -len;
        if (size > n) {
          // A block that exceeds the request by 4 or more leaves a free
          // block (possibly of 0 bytes) after the new entry.
          if (size - n >= 4) {
            // Splitting a free block of 20 for a request of 6 gives an entry of 6 and a free block
            // of 10: with the second header, 6 + 4 + 10 fills the same 20 bytes, so the chain
            // stays unbroken.
            storeI16(entry, int16_t(n));
            storeI16(entry + 4 + n, int16_t(-(size - n - 4)));
            storeI16(entry + 4 + n + 2, 0);
          } else {
            // Fewer than 4 spare bytes cannot hold a header, so the entry keeps the whole block
            // and the padding is zeroed below.
            storeI16(entry, int16_t(size));
          }
          int area = loadI16(entry);
          storeI16(entry + 2, 0);
          std::memset(entry + 4, 0, size_t(area));
          std::memcpy(entry + 4, text, textLength);
          entry[4 + area - 1] = 0;
          return e + 4;
        }
        e += 4 + uint32_t(size);
        continue;
      }
      // Equal rounded lengths do not prove equal texts. "ab" and "abc" both take 4 bytes and agree
      // in the first two, so the NUL test is what tells them apart.
      if (len == n && std::memcmp(entry + 4, text, textLength) == 0 && entry[4 + textLength] == 0) {
        return e + 4;
      }
      e += 4 + uint32_t(len);
    }
  }

  uint32_t total = heapTotal(p->stringHeap);
  // The 12 extra bytes are the total word, the new entry's header and the new end marker. The
  // block may move, so pointers obtained earlier from programGetString must not be used after a
  // string is added.
  p->stringHeap = static_cast<uint8_t*>(
      intmemRealloc(p->stringHeap, size_t(total) + size_t(n) + 12, kModule, __LINE__));
  // The new entry overwrites the old end marker, and a fresh marker is written behind it. Adding
  // "abc" to an empty heap sets the total to 8, puts the marker at byte 12 and returns 4.
  uint8_t* end = p->stringHeap + 4 + total;
  if (loadI16(end) != kHeapEndMarker) {
    interpRuntimeError("Internal consistancy error, string table mangled");
    return 0;
  }
  setHeapTotal(p->stringHeap, total + uint32_t(n) + 4);
  storeI16(end, int16_t(n));
  storeI16(end + 2, 0);
  std::memset(end + 4, 0, size_t(n));
  std::memcpy(end + 4, text, textLength);
  storeI16(end + 4 + n, kHeapEndMarker);
  storeI16(end + 4 + n + 2, 1);
  return total + 4;
}

const char* programGetString(Program* p, ValueType tag, uint32_t value) {
  // The heap bit must be tested first, because VT_HEAP_STRING (0x9801) also carries the static bit
  // 0x1000. Integer and float tags have neither bit and yield null.
  if (tag & kValueHeapBit) {
    uint8_t* entry = heapEntry(p, value, false);
    if (entry == nullptr) {
      interpRuntimeError("Invalid string offset %u", value);
      return "";
    }
    return reinterpret_cast<const char*>(entry + 4);
  }
  if (tag & kValueStaticBit) {
    const uint8_t* block = p->staticStrings + 4;
    // Static offsets count from the first text, after the length word. The search for a NUL keeps
    // a text from running past the block.
    if (value >= p->staticLength ||
        std::memchr(block + value, 0, p->staticLength - value) == nullptr) {
      interpRuntimeError("Invalid string offset %u", value);
      return "";
    }
    return reinterpret_cast<const char*>(block + value);
  }
  return nullptr;
}

const char* programGetIdentifier(Program* p, uint32_t offset) {
  if (p == nullptr) return nullptr;
  // Identifier offsets count from the length word itself, unlike static string offsets, so the
  // valid range is 4 to L + 3.
  uint32_t end = p->identLength + 4;
  if (offset < 4 || offset >= end ||
      std::memchr(p->identifiers + offset, 0, end - offset) == nullptr) {
    interpRuntimeError("Invalid identifier offset %u", offset);
    return "";
  }
  return reinterpret_cast<const char*>(p->identifiers + offset);
}

// Frees entries with no references and joins free neighbours in one pass. Nothing is moved, so
// offsets held in stack cells stay valid.
void programCollectStrings(Program* p) {
  if (p->stringHeap == nullptr) return;
  uint8_t* first = p->stringHeap + 4;
  uint32_t total = heapTotal(p->stringHeap);
  uint32_t e = 0;
  while (e + 4 <= total) {
    uint8_t* entry = first + e;
    int len = loadI16(entry);
    if (len == kHeapEndMarker) break;
    if (len > 0) {
      // An entry freed here is not joined with its neighbour until a later call, because the walk
      // moves straight on.
      if (loadI16(entry + 2) == 0) storeI16(entry, int16_t(-len));
      e += 4 + uint32_t(len);
      continue;
    }
    int size = -len;
    uint32_t next = e + 4 + uint32_t(size);
    // Keeps the look-ahead inside the entries, so that the end marker is not taken for a
    // neighbour.
    if (next + 4 <= total) {
      int nextLen = loadI16(first + next);
      // A split can leave a free block of 0 bytes, so zero counts as free here.
      if (nextLen <= 0 && nextLen != kHeapEndMarker) {
        // The neighbour's header becomes usable space too: blocks of 10 and 6 join into one of 20.
        int merged = size + (-nextLen) + 4;
        if (merged < 32766) {
          storeI16(entry, int16_t(-merged));
          // The walk steps past the joined block, so a third free block in a row is joined to this
          // one only by a later call.
          e += 4 + uint32_t(merged);
          continue;
        }
        debug_printf("merged string would be too long, size %d %d\n", -nextLen + 4, size);
      }
    }
    e = next;
  }
}

void programCheckStrings(Program* p) {
  if (p->stringHeap == nullptr) return;
  uint8_t* first = p->stringHeap + 4;
  uint32_t total = heapTotal(p->stringHeap);
  uint32_t e = 0;
  while (e < total) {
    int len = loadI16(first + e);
    int ref = loadI16(first + e + 2);
    if (len < 0 && ref != 0)
      debug_printf("Warning, reference count on invalid string is not zero!\n");
    uint32_t next = e + 4 + uint32_t(len < 0 ? -len : len);
    // Damage is not repaired: all heaps are printed and the process ends with status 1.
    if (next > total + 4 || len == kHeapEndMarker) {
      interpDumpStrings();
      debug_printf(
          "Program %s string table trashed, got length %d(%x)\nnext %d(%x), table end is %d(%x)\n",
          p->name, len, unsigned(len), int(next), next, int(total), total);
      std::exit(1);
    }
    e = next;
  }
}

void interpCheckAllStrings() {
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) programCheckStrings(n->program);
}

void interpDumpStrings() {
  for (RunListNode* n = interpRunList(); n != nullptr; n = n->next) {
    Program* p = n->program;
    if (p->stringHeap == nullptr) {
      debug_printf("No string heap for program %s\n", p->name);
      continue;
    }
    debug_printf("Program %s\n", p->name);
    uint8_t* first = p->stringHeap + 4;
    uint32_t total = heapTotal(p->stringHeap);
    uint32_t e = 0, sum = 0;
    while (e + 4 <= total) {
      int len = loadI16(first + e);
      if (len == kHeapEndMarker) break;
      if (len >= 0) {
        debug_printf("Size: %d, ref: %d, string %s\n", len, loadI16(first + e + 2),
                     reinterpret_cast<const char*>(first + e + 4));
      } else {
        debug_printf("Free space, length %d\n", len);
      }
      uint32_t step = 4 + uint32_t(len < 0 ? -len : len);
      // The sum includes headers, so it equals the stored total when the chain is intact.
      sum += step;
      e += step;
    }
    debug_printf("Total length of heap %d, stored length %d\n", int(sum), int(total));
  }
}

// Frees an entry whatever its count, so cells that still hold the offset lose their text once the
// space is reused. Unknown offsets and entries already free are ignored.
void programMarkFree(Program* p, uint32_t offset) {
  uint8_t* entry = heapEntry(p, offset, true);
  if (entry == nullptr) return;
  storeI16(entry, int16_t(-loadI16(entry)));
  // programCheckStrings warns about a free block with a count other than 0.
  storeI16(entry + 2, 0);
}

void programDumpStack(const char* fileName, Program* p, int count) {
  FILE* out = std::fopen(fileName, "wt");
  if (out == nullptr) return;
  // Walks down from the top on a copy of the position, so the stack and the reference counts stay
  // as they are. It assumes whole 6-byte cells, value below tag.
  int32_t pos = p->dataPos;
  for (int i = 0; i < count && pos >= kCellSize; ++i) {
    ValueType tag = interpReadShort(p->dataStack, size_t(pos - 2));
    uint32_t value = interpReadLong(p->dataStack, size_t(pos - 6));
    pos -= kCellSize;
    // Masking off the heap bit brings static and heap strings to one case; programGetString still
    // receives the full tag to tell them apart.
    switch (valueKind(tag)) {
      case VT_STRING: {
        const char* text = programGetString(p, tag, value);
        std::fprintf(out, "%s\n", text != nullptr ? text : "");
        break;
      }
      case VT_FLOAT:
        std::fprintf(out, "%f\n", double(valueAsFloat({value, tag})));
        break;
      case VT_INT:
        std::fprintf(out, "%d\n", int32_t(value));
        break;
      default:
        std::fprintf(out, "Unknown\n");
        break;
    }
  }
  std::fclose(out);
}
