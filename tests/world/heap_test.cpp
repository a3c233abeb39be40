// The handle heap: the first block, splitting, merging, locks, compaction
// that moves unlocked blocks with their contents, system blocks and guard
// damage, each checked against the heap's own walk (heap_validate).
#include "world/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/support.h"

namespace {

using testsupport::DebugCapture;

// Fills a block's data with a pattern of its own.
void fill(Heap* heap, int handle, int size, uint8_t seed) {
  uint8_t* data = nullptr;
  ASSERT_EQ(heap_lock(heap, handle, &data), 1);
  for (int i = 0; i < size; i++) data[i] = uint8_t(seed + i * 7);
  ASSERT_EQ(heap_unlock(heap, handle), 1);
}

bool holds(Heap* heap, int handle, int size, uint8_t seed) {
  uint8_t* data = nullptr;
  if (heap_lock(heap, handle, &data) != 1) return false;
  bool same = true;
  for (int i = 0; i < size; i++) same = same && data[i] == uint8_t(seed + i * 7);
  heap_unlock(heap, handle);
  return same;
}

uint32_t word_at(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

class HeapTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (heap_.arena != nullptr) heap_exit(&heap_);
    EXPECT_EQ(heap_count(), 0);
  }
  Heap heap_{};
};

TEST_F(HeapTest, FreshHeapIsOneFreeBlockOfTheArena) {
  ASSERT_EQ(heap_init(&heap_, 1048576), 1);
  EXPECT_EQ(heap_.size, 1048576 + 1024);
  EXPECT_EQ(heap_.free_blocks, 1);
  EXPECT_EQ(heap_.free_size, 1048576 + 1024 - 20);
  EXPECT_EQ(heap_.handle_count, 64);
  EXPECT_EQ(word_at(heap_.arena), kHeapGuardBegin);
  EXPECT_EQ(word_at(heap_.arena + 16 + heap_.free_size), kHeapGuardEnd);
  EXPECT_EQ(heap_count(), 1);
  DebugCapture log;
  EXPECT_EQ(heap_validate(&heap_), 1);
  EXPECT_NE(log.text().find("Heap is O.K.\n"), std::string::npos);
}

TEST_F(HeapTest, SplitsOnlyWhenMoreThanTheThresholdIsLeft) {
  ASSERT_EQ(heap_init(&heap_, 4096), 1);
  const int whole = heap_.free_size;  // 4080
  int a = -1;
  ASSERT_EQ(heap_alloc(&heap_, &a, whole - 148, 1), 1);
  EXPECT_EQ(heap_.free_blocks, 0);
  EXPECT_EQ(heap_.moveable_size, whole);
  ASSERT_EQ(heap_free(&heap_, a), 1);
  ASSERT_EQ(heap_alloc(&heap_, &a, whole - 149, 1), 1);
  EXPECT_EQ(heap_.free_blocks, 1);
  EXPECT_EQ(heap_.moveable_size, whole - 149);
  EXPECT_EQ(heap_.free_size, 149 - 20);
  EXPECT_EQ(heap_validate(&heap_), 1);
}

TEST_F(HeapTest, NeighboursFreedMergeForALargerBlock) {
  ASSERT_EQ(heap_init(&heap_, 4096), 1);
  int a = -1, b = -1, c = -1;
  ASSERT_EQ(heap_alloc(&heap_, &a, 1000, 1), 1);
  ASSERT_EQ(heap_alloc(&heap_, &b, 1000, 1), 1);
  ASSERT_EQ(heap_alloc(&heap_, &c, 1900, 1), 1);
  uint8_t* first = heap_block_of(&heap_, a);
  ASSERT_EQ(heap_free(&heap_, a), 1);
  ASSERT_EQ(heap_free(&heap_, b), 1);
  int d = -1;
  ASSERT_EQ(heap_alloc(&heap_, &d, 2020, 1), 1);
  EXPECT_EQ(heap_block_of(&heap_, d), first);
  EXPECT_EQ(heap_.system_blocks, 0);
  EXPECT_EQ(heap_validate(&heap_), 1);
}

TEST_F(HeapTest, LocksAndUnlocksAreCheckedAndCounted) {
  ASSERT_EQ(heap_init(&heap_, 4096), 1);
  int a = -1;
  ASSERT_EQ(heap_alloc(&heap_, &a, 100, 1), 1);
  uint8_t* data = nullptr;
  ASSERT_EQ(heap_lock(&heap_, a, &data), 1);
  EXPECT_EQ(data, heap_block_of(&heap_, a) + 16);
  EXPECT_EQ(heap_.locked_blocks, 1);
  DebugCapture log;
  EXPECT_EQ(heap_lock(&heap_, a, &data), 0);
  EXPECT_EQ(log.text(),
            "Heap Error: Attempt to lock a previously locked block.\n"
            "Heap Error: Could not lock block.\n");
  EXPECT_EQ(heap_.locked_blocks, 1);
  EXPECT_EQ(heap_.moveable_blocks, 0);
  log.clear();
  EXPECT_EQ(heap_free(&heap_, a), 0);
  EXPECT_EQ(log.text(),
            "Heap Error: Attempt to deallocate locked block.\n"
            "Heap Error: Could not deallocate block.\n");
  ASSERT_EQ(heap_unlock(&heap_, a), 1);
  log.clear();
  EXPECT_EQ(heap_unlock(&heap_, a), 0);
  EXPECT_EQ(log.text(),
            "Heap Error: Attempt to unlock a previously unlocked block.\n"
            "Heap Error: Could not unlock block.\n");
  // Handles that name nothing are refused, never followed.
  EXPECT_EQ(heap_lock(&heap_, 63, &data), 0);
  EXPECT_EQ(heap_free(&heap_, -1), 0);
  EXPECT_EQ(heap_unlock(&heap_, 1000), 0);
  EXPECT_EQ(heap_validate(&heap_), 1);
}

// Ten blocks fill the arena; four free ones lie between others, two locked
// blocks cut the arena into runs. A request larger than every free block
// but within the free bytes is served by evacuating the cheapest run that
// can hold it.
TEST_F(HeapTest, CompactionMovesUnlockedBlocksAndKeepsTheirContents) {
  ASSERT_EQ(heap_init(&heap_, 4096), 1);
  int h[10];
  for (int i = 0; i < 10; i++) ASSERT_EQ(heap_alloc(&heap_, &h[i], 380, 1), 1);
  EXPECT_EQ(heap_.free_blocks, 0);
  for (int i = 0; i < 10; i++) fill(&heap_, h[i], 380, uint8_t(i * 31));
  for (int i : {1, 3, 5, 7}) ASSERT_EQ(heap_free(&heap_, h[i]), 1);
  uint8_t* ignored = nullptr;
  ASSERT_EQ(heap_lock(&heap_, h[4], &ignored), 1);
  ASSERT_EQ(heap_lock(&heap_, h[8], &ignored), 1);
  uint8_t* block1 = heap_.arena + 400;
  uint8_t* block5 = heap_.arena + 5 * 400;
  int big = -1;
  ASSERT_EQ(heap_alloc(&heap_, &big, 700, 1), 1);
  EXPECT_EQ(heap_.system_blocks, 0);
  // The run of blocks 5..7 was cleared: block 6 went to the first free
  // block outside it, and the request took the run's place.
  EXPECT_EQ(heap_block_of(&heap_, h[6]), block1);
  EXPECT_EQ(heap_block_of(&heap_, big), block5);
  for (int i : {0, 2, 4, 6, 8, 9}) {
    if (i == 4 || i == 8) {
      ASSERT_EQ(heap_unlock(&heap_, h[i]), 1);
    }
    EXPECT_TRUE(holds(&heap_, h[i], 380, uint8_t(i * 31))) << "block " << i;
  }
  EXPECT_EQ(heap_validate(&heap_), 1);
}

TEST_F(HeapTest, ArenaOnlyFailsWhereSystemMemoryServes) {
  ASSERT_EQ(heap_init(&heap_, 1024), 1);
  int a = -1;
  DebugCapture log;
  EXPECT_EQ(heap_alloc(&heap_, &a, 2000, 1), 0);
  EXPECT_NE(log.text().find("[Heap]\nTotal free blocks: 1\n"), std::string::npos);
  EXPECT_NE(log.text().find("Heap Warning: Could not allocate block of 2000 bytes.\n"),
            std::string::npos);
  EXPECT_EQ(log.text().find("system memory"), std::string::npos);
  log.clear();
  ASSERT_EQ(heap_alloc(&heap_, &a, 2000, 0), 1);
  EXPECT_NE(log.text().find("Allocating block from system memory...\n"), std::string::npos);
  EXPECT_EQ(heap_.system_blocks, 1);
  EXPECT_EQ(heap_.system_size, 2000);
  EXPECT_EQ(heap_.handles[a].state, kHeapStateSystem);
  uint8_t* data = nullptr;
  ASSERT_EQ(heap_lock(&heap_, a, &data), 1);
  EXPECT_EQ(heap_.handles[a].state, kHeapStateSystem | kHeapStateLocked);
  std::memset(data, 0x5A, 2000);
  EXPECT_EQ(heap_validate(&heap_), 1);
  ASSERT_EQ(heap_unlock(&heap_, a), 1);
  EXPECT_EQ(heap_.handles[a].state, kHeapStateSystem);
  ASSERT_EQ(heap_free(&heap_, a), 1);
  EXPECT_EQ(heap_.system_blocks, 0);
  // A system block left locked at exit is returned too (the sanitizer build
  // would report it otherwise).
  ASSERT_EQ(heap_alloc(&heap_, &a, 3000, 0), 1);
  ASSERT_EQ(heap_lock(&heap_, a, &data), 1);
}

TEST_F(HeapTest, GuardDamageIsReportedAndTheOperationGoesOn) {
  ASSERT_EQ(heap_init(&heap_, 4096), 1);
  int a = -1, b = -1;
  ASSERT_EQ(heap_alloc(&heap_, &a, 100, 1), 1);
  ASSERT_EQ(heap_alloc(&heap_, &b, 100, 1), 1);
  uint8_t* block = heap_block_of(&heap_, a);
  const uint32_t bad = 0x12345678;
  std::memcpy(block, &bad, 4);
  DebugCapture log;
  uint8_t* data = nullptr;
  EXPECT_EQ(heap_lock(&heap_, a, &data), 1);
  EXPECT_EQ(log.text(), "Heap Error: Bad guard begin detected during lock.\n");
  log.clear();
  EXPECT_EQ(heap_validate(&heap_), 0);
  EXPECT_EQ(log.text(), "Validating heap...\nBad guard begin detected during validate.\n");
  std::memcpy(block, &kHeapGuardBegin, 4);
  // The end guard sits right after the data: a write of one word too many.
  std::memcpy(data + 100, &bad, 4);
  log.clear();
  EXPECT_EQ(heap_unlock(&heap_, a), 1);
  EXPECT_EQ(log.text(), "Heap Error: Bad guard end detected during unlock.\n");
  log.clear();
  EXPECT_EQ(heap_validate(&heap_), 0);
  EXPECT_EQ(log.text(), "Validating heap...\nBad guard end detected during validate.\n");
  std::memcpy(data + 100, &kHeapGuardEnd, 4);
  // A state that disagrees with the handle's.
  const uint32_t locked = kHeapStateLocked;
  std::memcpy(heap_block_of(&heap_, b) + 8, &locked, 4);
  log.clear();
  EXPECT_EQ(heap_free(&heap_, b), 1);
  EXPECT_EQ(log.text(), "Heap Error: Mismatched block states detected during deallocate.\n");
}

TEST_F(HeapTest, StatisticsTextAndHandleGrowth) {
  ASSERT_EQ(heap_init(&heap_, 65536), 1);
  std::vector<int> handles(70);
  for (int& h : handles) ASSERT_EQ(heap_alloc(&heap_, &h, 16, 1), 1);
  EXPECT_EQ(heap_.handle_count, 128);
  EXPECT_EQ(handles[64], 64);
  char text[512];
  ASSERT_EQ(heap_stats(&heap_, text, sizeof(text)), 1);
  EXPECT_EQ(std::string(text).substr(0, 45), "[Heap]\nTotal free blocks: 1\nTotal free size: ");
  EXPECT_NE(std::string(text).find("Total moveable blocks: 70\n"), std::string::npos);
  EXPECT_NE(std::string(text).find("Total handles: 128\nTotal heaps: 1"), std::string::npos);
  EXPECT_EQ(heap_stats(nullptr, text, sizeof(text)), 0);
  EXPECT_EQ(heap_validate(&heap_), 1);
  // Closing a heap that is not open leaves the count of live heaps alone.
  Heap other{};
  EXPECT_EQ(heap_exit(&other), 1);
  EXPECT_EQ(heap_count(), 1);
}

}  // namespace
