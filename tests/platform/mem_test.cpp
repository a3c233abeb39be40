/*
 * Checks the guarded allocator and the debug output behind it through their public calls, reading
 * the words around a block directly where its layout matters. The counters and the chosen debug
 * sink are shared by the whole process, so memory tests compare with a snapshot taken at their
 * start. Corruption reports and the usage summary travel through the debug sink, where
 * DebugCapture collects them as text. Tests that pick a sink themselves set it back to null before
 * they end.
 */
#include "platform/mem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/debug.h"
#include "support/support.h"

using testsupport::DebugCapture;

TEST(Mem, ZeroSizeGivesNullAndCountsNothing) {
  MemStats before = mem_get_stats();
  EXPECT_EQ(internal_malloc(0), nullptr);
  MemStats after = mem_get_stats();
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.bytes, before.bytes);
}

TEST(Mem, BlocksAreGuardedAndCounted) {
  MemStats before = mem_get_stats();
  auto* p = static_cast<unsigned char*>(internal_malloc(10));
  ASSERT_NE(p, nullptr);
  uint32_t size, head, tail;
  // The size word lies 8 bytes before the returned pointer, a guard 4 bytes before it, and a
  // second guard right after the requested bytes. The stored size counts all of it: 4 + 4 + 10 + 4
  // = 22. memcpy is used because p + 10 need not be aligned for a uint32_t.
  std::memcpy(&size, p - 8, 4);
  std::memcpy(&head, p - 4, 4);
  std::memcpy(&tail, p + 10, 4);
  EXPECT_EQ(size, 22u);
  EXPECT_EQ(head, 0xFEEDFACEu);
  EXPECT_EQ(tail, 0xBEEFCAFEu);
  EXPECT_EQ(mem_get_stats().blocks, before.blocks + 1);
  EXPECT_EQ(mem_get_stats().bytes, before.bytes + 22);
  internal_free(p);
  EXPECT_EQ(mem_get_stats().blocks, before.blocks);
  EXPECT_EQ(mem_get_stats().bytes, before.bytes);
}

TEST(Mem, StrdupOfEmptyTextTakesTwoBytes) {
  char* p = internal_strdup("");
  ASSERT_NE(p, nullptr);
  uint32_t size;
  std::memcpy(&size, p - 8, 4);
  // 14 less the 12 bytes of size word and guards leaves 2 for the text.
  EXPECT_EQ(size, 14u);
  EXPECT_STREQ(p, "");
  internal_free(p);
  EXPECT_EQ(internal_strdup(nullptr), nullptr);
}

TEST(Mem, ReallocOfNullAllocatesAndToZeroFrees) {
  MemStats before = mem_get_stats();
  void* p = internal_realloc(nullptr, 8);
  ASSERT_NE(p, nullptr);
  // Eight bytes take in the terminator, so the string comparison after the move to a larger block
  // is valid.
  std::memcpy(p, "abcdefg", 8);
  p = internal_realloc(p, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(static_cast<char*>(p), "abcdefg");
  // Growing replaces the block: the count stays one above the start, and the bytes are those of
  // the new size alone, 100 + 12.
  EXPECT_EQ(mem_get_stats().blocks, before.blocks + 1);
  EXPECT_EQ(mem_get_stats().bytes, before.bytes + 112);
  EXPECT_EQ(internal_realloc(p, 0), nullptr);
  EXPECT_EQ(mem_get_stats().blocks, before.blocks);
  EXPECT_EQ(mem_get_stats().bytes, before.bytes);
}

TEST(Mem, StompedGuardsAreReportedAndTheBlockStillFreed) {
  DebugCapture capture;
  MemStats before = mem_get_stats();
  auto* p = static_cast<unsigned char*>(internal_malloc(4));
  p[4] = 0;   // one past the end
  p[-1] = 0;  // one before the start
  internal_free(p);
  // The header is reported first, although the footer was damaged first here.
  EXPECT_EQ(capture.text(), "Memory header stomped.\nMemory footer stomped.\n");
  EXPECT_EQ(mem_get_stats().blocks, before.blocks);
}

// An underrun that also overwrote the size word: the header is reported,
// nothing is read outside the block, and the block is still freed.
TEST(Mem, StompedSizeWordIsNotFollowed) {
  DebugCapture capture;
  MemStats before = mem_get_stats();
  // One value is far larger than the block, the other smaller than the 12 bytes of overhead.
  // Either would put the footer in the wrong place, so no footer line may appear.
  for (uint32_t size_word : {0xFFFFFFF0u, 3u}) {
    capture.clear();
    auto* p = static_cast<unsigned char*>(internal_malloc(4));
    ASSERT_NE(p, nullptr);
    std::memcpy(p - 8, &size_word, 4);
    std::memset(p - 4, 0, 4);
    internal_free(p);
    EXPECT_EQ(capture.text(), "Memory header stomped.\n") << size_word;
  }
  EXPECT_EQ(mem_get_stats().blocks, before.blocks);
}

TEST(Debug, WithoutSinkNothingIsFormatted) {
  debug_register_func(nullptr);
  EXPECT_EQ(debug_printf("%s", "x"), -1);
  EXPECT_EQ(debug_puts("x"), -1);
}

TEST(Debug, LongMessagesAreCutTo255Characters) {
  DebugCapture capture;
  std::string long_text(400, 'a');
  debug_printf("%s", long_text.c_str());
  EXPECT_EQ(capture.text(), std::string(255, 'a'));
}

TEST(Debug, MonoPageWrapsTabsAndScrolls) {
  debug_register_mono();
  debug_puts("ab\tc\b\bd\n");
  // The d lands in column 4 and no trace of c is left.
  EXPECT_EQ(debug_mono_row(0).substr(0, 6), "ab  d ");
  for (int i = 0; i < 30; ++i) debug_printf("line %d\n", i);
  EXPECT_EQ(debug_mono_row(23).substr(0, 7), "line 29");
  EXPECT_EQ(debug_mono_row(24), std::string(80, ' '));
  debug_register_func(nullptr);
}

TEST(Mem, CheckPrintsCurrentAndGreatestUse) {
  DebugCapture capture;
  void* a = internal_malloc(100);
  void* b = internal_malloc(50);
  internal_free(b);
  // Taken while a is still held and before mem_check, so both lines print these same numbers.
  MemStats s = mem_get_stats();
  mem_check();
  char want[200];
  std::snprintf(want, sizeof want,
                "Current memory allocated: %6d blocks, %9u bytes total\n"
                "Max memory allocated:     %6d blocks, %9u bytes total\n",
                s.blocks, s.bytes, s.max_blocks, s.max_bytes);
  EXPECT_EQ(capture.text(), want);
  // Both blocks were live at once, so the peak is at least one above the present count. Earlier
  // tests may have raised it further.
  EXPECT_GE(s.max_blocks, s.blocks + 1);
  internal_free(a);
}

// The log sink: only the modes "wt" and "at", each text written and flushed
// at once; choosing another sink closes the file.
TEST(Debug, LogFileModesAndClosing) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "x.log").string();
  auto contents = [&] {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    if (f == nullptr) return std::string("<none>");
    for (int c; (c = std::fgetc(f)) != EOF;) text += char(c);
    std::fclose(f);
    return text;
  };
  for (const char* refused : {"w", "a", "rt", "wb", ""}) {
    // With no sink left from before, -1 shows that the refused mode installed none.
    debug_register_func(nullptr);
    debug_register_log(path.c_str(), refused);
    EXPECT_EQ(debug_puts("x"), -1) << refused;
    EXPECT_EQ(contents(), "<none>") << refused;
  }
  debug_register_log(path.c_str(), "wt");
  EXPECT_EQ(debug_printf("one %d\n", 1), 0);
  EXPECT_EQ(contents(), "one 1\n");  // flushed, not held back
  debug_register_log(path.c_str(), "at");
  debug_puts("two\n");
  EXPECT_EQ(contents(), "one 1\ntwo\n");
  debug_register_log(path.c_str(), "wt");
  debug_puts("three\n");
  EXPECT_EQ(contents(), "three\n");
  debug_register_mono();  // closes the log
  debug_puts("four\n");
  EXPECT_EQ(contents(), "three\n");
  EXPECT_EQ(debug_mono_row(0).substr(0, 4), "four");
  debug_register_func(nullptr);
}

// DEBUGACTIVE names the sink, in any case; other values change nothing.
TEST(Debug, EnvironmentChoosesTheSink) {
  testsupport::TempDir dir;
  // "debug.log" lands here; the tests after this one run where they started.
  const std::filesystem::path started = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  struct Case {
    const char* value;
    const char* expect;  // where "hello\n" ends up
  };
  // The monochrome page keeps its text after it is left: it comes last.
  for (Case c : {Case{"LoG", "log"}, Case{"screen", "screen"}, Case{"nothing", "none"},
                 Case{"logx", "none"}, Case{"Mono", "mono"}}) {
    debug_register_func(nullptr);
    // A log left by an earlier case would be taken for this one's output. Removing a file that
    // does not exist is no error.
    std::filesystem::remove(dir.path() / "debug.log");
    setenv("DEBUGACTIVE", c.value, 1);
    debug_register_env();
    testing::internal::CaptureStdout();
    int result = debug_puts("hello\n");
    std::string out = testing::internal::GetCapturedStdout();
    debug_register_func(nullptr);  // closes the log file
    std::string where = "none";
    if (std::filesystem::exists(dir.path() / "debug.log")) where = "log";
    if (out == "hello\n") where = "screen";
    // Checked last, so a match here overrides the other two.
    if (debug_mono_row(0).substr(0, 5) == "hello") where = "mono";
    EXPECT_EQ(where, c.expect) << c.value;
    EXPECT_EQ(result, std::string(c.expect) == "none" ? -1 : 0) << c.value;
  }
  unsetenv("DEBUGACTIVE");
  std::filesystem::current_path(started);
}
