/*
 * Drives the intmem allocation wrappers through replaceable hooks and checks what comes back:
 * block contents, a count of frees, captured text, or the exit code and standard error of a child
 * process. The allocators and the error printer are shared by the whole process, so the fixture
 * puts them back after each test. Failures end the process, so those cases install their hooks
 * inside the child, and the parent's stay as they were.
 */
#include "int/memdbg.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int g_frees = 0;
std::string g_printed;

void* null_malloc(size_t) { return nullptr; }
void* null_realloc(void*, size_t) { return nullptr; }
void counting_free(void* p) {
  ++g_frees;
  free(p);
}
void capture_printer(const char* text) { g_printed += text; }

class Memdbg : public ::testing::Test {
 protected:
  void SetUp() override {
    g_frees = 0;
    g_printed.clear();
  }
  // A null printer silences messages instead of bringing back the default one, which is why the
  // default printer needs a process of its own.
  void TearDown() override {
    intmemSetAllocators(malloc, realloc, free);
    intmemSetErrorFunc(nullptr);
  }
};

}  // namespace

TEST_F(Memdbg, CallocGivesZeroedBytesAndStrdupCopies) {
  intmemSetAllocators(malloc, realloc, counting_free);
  auto* p = static_cast<unsigned char*>(intmemCalloc(3, 4, "test", 1));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p[i], 0) << i;
  // Byte 11 is the last of the 3 x 4 = 12 zeroed bytes, so it must survive the growth to 100; the
  // bytes after it are not checked.
  p = static_cast<unsigned char*>(intmemRealloc(p, 100, "test", 2));
  EXPECT_EQ(p[11], 0);
  intmemFree(p, "test", 3);
  char* copy = intmemStrdup("hello", "test", 4);
  EXPECT_STREQ(copy, "hello");
  intmemFree(copy, "test", 5);
  // One free for the resized block and one for the copy; the resize goes through the realloc hook
  // and is not counted.
  EXPECT_EQ(g_frees, 2);
}

TEST_F(Memdbg, ErrorPrinterFormatsOrDoesNothing) {
  intmemSetErrorFunc(nullptr);
  EXPECT_EQ(intmemErrorPrintf("%d", 5), 0);
  intmemSetErrorFunc(capture_printer);
  // The result is the length of the formatted text, 4 for "x=42"; with no printer it is 0.
  EXPECT_EQ(intmemErrorPrintf("x=%d", 42), 4);
  EXPECT_EQ(g_printed, "x=42");
}

TEST_F(Memdbg, FailedAllocationsAreFatalWithSizeFileAndLine) {
  // Each case runs in a child; the default printer writes to standard output,
  // so the message is checked through a printer that writes to standard error.
  struct Case {
    const char* name;
    void (*run)();
    // A regular expression, hence the escaped parentheses. The size appears in decimal, then hex:
    // 100 is 64, and strdup of "abc" asks for 3 + 1 = 4.
    const char* message;
  };
  const Case cases[] = {
      {"malloc", [] { intmemMalloc(100, "FONTMGR", 77); },
       "malloc: Error allocating block of size 100 \\(64\\), FONTMGR 77"},
      {"realloc", [] { intmemRealloc(nullptr, 255, "interpret", 9); },
       "realloc: Error allocating block of size 255 \\(ff\\), interpret 9"},
      {"calloc", [] { intmemCalloc(3, 4, "nevs", 12); },
       "calloc: Error allocating block of size 12 \\(c\\), nevs 12"},
      {"strdup", [] { intmemStrdup("abc", "intlib", 3); },
       "strdup: Error allocating block of size 4 \\(4\\), intlib 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          intmemSetAllocators(null_malloc, null_realloc, free);
          intmemSetErrorFunc([](const char* text) { fputs(text, stderr); });
          c.run();
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

// The allocators here are working ones that could supply 2 bytes, so the exit must come from the
// check on the product.
TEST_F(Memdbg, CallocWhoseProductWrapsIsFatal) {
  // (2^63 + 1) x 2 wraps to 2 bytes: handing those out would let the caller
  // write far past them.
  EXPECT_EXIT(
      {
        intmemSetErrorFunc([](const char* text) { fputs(text, stderr); });
        intmemCalloc((SIZE_MAX / 2) + 2, 2, "widget", 5);
      },
      ::testing::ExitedWithCode(1), "calloc: Error allocating block of size 2 \\(2\\), widget 5");
}

TEST_F(Memdbg, FreeOfNullIsFatalAndNeverReachesTheHook) {
  // The free hook exits with 7, so a null that reached it would fail the expected code 1.
  EXPECT_EXIT(
      {
        intmemSetAllocators(malloc, realloc, [](void*) { _exit(7); });
        intmemSetErrorFunc([](const char* text) { fputs(text, stderr); });
        intmemFree(nullptr, "window", 40);
      },
      ::testing::ExitedWithCode(1), "free: free of a null ptr, window 40");
}

TEST(MemdbgDefault, PrinterWritesToStandardOutput) {
  // Re-run in a fresh process, so that the hooks are the defaults.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);  // the matcher reads standard error
        intmemSetAllocators(null_malloc, null_realloc, free);
        intmemMalloc(8, "gmemory", 22);
      },
      ::testing::ExitedWithCode(1), "malloc: Error allocating block of size 8 \\(8\\), gmemory 22");
}
