// Shared fixture of the interpreter tests: a started interpreter with a
// test clock, programs assembled from text, and readers of their state.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "int/export.h"
#include "int/intrpret.h"
#include "support/support.h"
#include "tools/asm/asm.h"

namespace scripttest {

inline uint32_t g_now = 0;
inline uint32_t testTime() { return g_now; }

// The procedure tail that drops the locals and returns (no result), and the
// one that returns the value on top of the data stack.
inline const char* kReturn = "  pop_to_base\n  pop_base\n  pop_return\n";
inline const char* kReturnValue =
    "  d_to_a\n  pop_to_base\n  swapa\n  pop_base\n  a_to_d\n  pop_return\n";
// A procedure body that adds 1 to global 0 and returns.
inline const std::string kBumpGlobal0 =
    std::string(
        "  push_base\n  push 0\n  fetch_global\n  push 1\n  add\n  push 0\n  store_global\n") +
    kReturn;

inline std::vector<uint8_t> assembleOrDie(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  bool ok = vlasm::assemble(source, bytes, error);
  EXPECT_TRUE(ok) << error << "\n" << source;
  return bytes;
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    interpSetTimeFunc(testTime, 1000);
    interpInit();
  }
  void TearDown() override {
    interpFreeAllPrograms();
    exportClearVariables();
    interpClose();
    interpSetFileNameFunc(nullptr);
  }

  // Assembles and loads a program, and puts it in the run list.
  Program* load(const std::string& source, const char* name = "test.int", bool list = true) {
    std::vector<uint8_t> bytes = assembleOrDie(source);
    Program* p = programLoadImage(name, bytes.data(), bytes.size());
    EXPECT_NE(p, nullptr);
    if (p != nullptr && list) programAddToRunList(p);
    return p;
  }

  static ScriptValue cell(Program* p, int32_t offset) {
    return {interpReadLong(p->dataStack, size_t(offset)),
            interpReadShort(p->dataStack, size_t(offset + 4))};
  }
  static ScriptValue global(Program* p, int index) { return cell(p, p->globalsBase + 6 * index); }
  static ScriptValue top(Program* p) { return cell(p, p->dataPos - 6); }
  static std::string text(Program* p, ScriptValue v) {
    const char* t = programGetString(p, v.tag, v.value);
    return t != nullptr ? t : "<null>";
  }
  static float asFloat(ScriptValue v) {
    float f;
    std::memcpy(&f, &v.value, 4);
    return f;
  }
  static int16_t heapRef(Program* p, uint32_t offset) {
    int16_t r;
    std::memcpy(&r, p->stringHeap + 4 + offset - 2, 2);
    return r;
  }
  static int16_t heapLen(Program* p, uint32_t offset) {
    int16_t r;
    std::memcpy(&r, p->stringHeap + 4 + offset - 4, 2);
    return r;
  }
  static void runUpdates(int n) {
    for (int i = 0; i < n; ++i) interpUpdate();
  }

  testsupport::DebugCapture debug;
};

}  // namespace scripttest
