#include <gtest/gtest.h>

#include <cstring>

#include "platform/debug.h"
#include "platform/mem.h"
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
  EXPECT_EQ(size, 14u);
  EXPECT_STREQ(p, "");
  internal_free(p);
  EXPECT_EQ(internal_strdup(nullptr), nullptr);
}

TEST(Mem, ReallocOfNullAllocatesAndToZeroFrees) {
  MemStats before = mem_get_stats();
  void* p = internal_realloc(nullptr, 8);
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abcdefg", 8);
  p = internal_realloc(p, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(static_cast<char*>(p), "abcdefg");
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
  EXPECT_EQ(capture.text(), "Memory header stomped.\nMemory footer stomped.\n");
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
  EXPECT_EQ(debug_mono_row(0).substr(0, 6), "ab  d ");
  for (int i = 0; i < 30; ++i) debug_printf("line %d\n", i);
  EXPECT_EQ(debug_mono_row(23).substr(0, 7), "line 29");
  EXPECT_EQ(debug_mono_row(24), std::string(80, ' '));
  debug_register_func(nullptr);
}
