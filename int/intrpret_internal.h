// What the interpreter's source files share among themselves: the inline
// big-endian reads and the value cells of the stacks with one bounds test.
// Each fast form does what its general form does when the cell fits and
// holds no heap string; otherwise it calls the general form, which raises
// the errors and keeps the reference counts.
#pragma once

#include <cstdint>
#include <cstring>

#include "int/intrpret.h"

namespace interp_detail {

inline uint16_t loadBig16(const uint8_t* at) {
  uint16_t v;
  std::memcpy(&v, at, 2);
  return __builtin_bswap16(v);
}

inline uint32_t loadBig32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return __builtin_bswap32(v);
}

inline void storeBig16(uint8_t* at, uint16_t v) {
  v = __builtin_bswap16(v);
  std::memcpy(at, &v, 2);
}

inline void storeBig32(uint8_t* at, uint32_t v) {
  v = __builtin_bswap32(v);
  std::memcpy(at, &v, 4);
}

// A cell is its value (4 bytes) then its tag (2 bytes), the tag on top.
inline ScriptValue loadCell(const uint8_t* at) { return {loadBig32(at), loadBig16(at + 4)}; }

inline void storeCell(uint8_t* at, ScriptValue v) {
  storeBig32(at, v.value);
  storeBig16(at + 4, v.tag);
}

// One whole cell can be pushed onto a stack at `position`.
inline bool cellFits(int32_t position) {
  return position >= 0 && position + kCellSize < kStackSize;
}

// The cell ending at `position` can be popped.
inline bool cellPresent(int32_t position) {
  return position >= kCellSize && position <= kStackSize;
}

inline void pushArg(Program* p, ScriptValue v) {
  if (v.tag == VT_HEAP_STRING || !cellFits(p->dataPos)) {
    programPushArg(p, v);
    return;
  }
  storeCell(p->dataStack + p->dataPos, v);
  p->dataPos += kCellSize;
}

inline void pushInt(Program* p, int32_t v) { pushArg(p, {uint32_t(v), VT_INT}); }

inline ScriptValue popArg(Program* p) {
  if (!cellPresent(p->dataPos)) return programPopArg(p);
  p->dataPos -= kCellSize;
  ScriptValue v = loadCell(p->dataStack + p->dataPos);
  if (v.tag == VT_HEAP_STRING) programReleaseString(p, v.tag, v.value);
  return v;
}

inline void returnPushArg(Program* p, ScriptValue v) {
  if (v.tag == VT_HEAP_STRING || !cellFits(p->returnPos)) {
    programReturnPushValue(p, v.value);
    programReturnPushType(p, v.tag);
    return;
  }
  storeCell(p->returnStack + p->returnPos, v);
  p->returnPos += kCellSize;
}

inline ScriptValue returnPopArg(Program* p) {
  if (!cellPresent(p->returnPos)) {
    ScriptValue v;
    v.tag = programReturnPopType(p);
    v.value = programReturnPopValue(p);
    return v;
  }
  p->returnPos -= kCellSize;
  ScriptValue v = loadCell(p->returnStack + p->returnPos);
  if (v.tag == VT_HEAP_STRING) programReleaseString(p, v.tag, v.value);
  return v;
}

}  // namespace interp_detail
