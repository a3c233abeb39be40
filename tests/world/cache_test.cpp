// The keyed cache over fake callbacks: hits and misses, the lock count,
// eviction under the budget in its order, discard and flush, failed loads,
// and a cache full of locked entries that still serves a miss.
#include "world/cache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/mem.h"

namespace {

// Keys the fake loader knows: their block sizes. Every load is counted.
std::map<int, int> sizes;
std::map<int, int> loads;
int failing_key = -1;

int fake_size(int key, int* size) {
  auto it = sizes.find(key);
  if (it == sizes.end()) return -1;
  *size = it->second;
  return 0;
}

int fake_read(int key, int* size, uint8_t* data) {
  loads[key]++;
  if (key == failing_key) return -1;
  for (int i = 0; i < *size; i++) data[i] = uint8_t(key + i);
  return 0;
}

void fake_free(void* data) { internal_free(data); }

bool pattern(const uint8_t* data, int key, int size) {
  for (int i = 0; i < size; i++) {
    if (data[i] != uint8_t(key + i)) return false;
  }
  return true;
}

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sizes.clear();
    loads.clear();
    failing_key = -1;
  }
  void TearDown() override { cache_exit(&cache_); }
  void make(uint32_t budget) {
    ASSERT_EQ(cache_init(&cache_, fake_size, fake_read, fake_free, budget), 1);
  }
  // Locks and unlocks a key n times.
  void touch(int key, int n) {
    for (int i = 0; i < n; i++) {
      uint8_t* data = nullptr;
      CacheEntry* e = nullptr;
      ASSERT_EQ(cache_lock(&cache_, key, &data, &e), 1) << key;
      ASSERT_EQ(cache_unlock(&cache_, e), 1);
    }
  }
  Cache cache_{};
};

TEST_F(CacheTest, MissLoadsOnceThenHits) {
  make(10000);
  sizes = {{7, 300}, {3, 200}, {9, 100}};
  uint8_t* data = nullptr;
  CacheEntry* e = nullptr;
  ASSERT_EQ(cache_lock(&cache_, 7, &data, &e), 1);
  EXPECT_TRUE(pattern(data, 7, 300));
  EXPECT_EQ(e->hits, 0u);
  ASSERT_EQ(cache_unlock(&cache_, e), 1);
  touch(7, 2);
  touch(3, 1);
  touch(9, 1);
  EXPECT_EQ(loads[7], 1);
  EXPECT_EQ(e->hits, 2u);
  EXPECT_EQ(cache_.count, 3);
  EXPECT_EQ(cache_.used, 600u);
  // Slots stay in key order.
  EXPECT_EQ(cache_.slots[0]->key, 3);
  EXPECT_EQ(cache_.slots[1]->key, 7);
  EXPECT_EQ(cache_.slots[2]->key, 9);
  EXPECT_EQ(cache_query(&cache_, 9), 1);
  EXPECT_EQ(cache_query(&cache_, 8), 0);
  uint32_t used = 0;
  ASSERT_EQ(cache_get_size(&cache_, &used), 1);
  EXPECT_EQ(used, 600u);
}

TEST_F(CacheTest, LockCountKeepsAnEntryThroughFlushAndDiscard) {
  make(10000);
  sizes = {{1, 100}, {2, 100}};
  uint8_t* data = nullptr;
  CacheEntry* e = nullptr;
  ASSERT_EQ(cache_lock(&cache_, 1, &data, &e), 1);
  ASSERT_EQ(cache_lock(&cache_, 1, &data, &e), 1);
  ASSERT_EQ(cache_unlock(&cache_, e), 1);
  touch(2, 1);
  ASSERT_EQ(cache_flush(&cache_), 1);
  EXPECT_EQ(cache_query(&cache_, 1), 1);
  EXPECT_EQ(cache_query(&cache_, 2), 0);
  EXPECT_EQ(cache_discard(&cache_, 1), 0);  // locked
  EXPECT_EQ(cache_discard(&cache_, 5), 0);  // absent
  ASSERT_EQ(cache_unlock(&cache_, e), 1);
  EXPECT_EQ(cache_unlock(&cache_, e), 0);  // already at 0
  EXPECT_EQ(cache_lock_count(e), 0u);
  EXPECT_EQ(cache_.heap.locked_blocks, 0);
  EXPECT_EQ(cache_discard(&cache_, 1), 1);
  EXPECT_EQ(cache_.count, 0);
  EXPECT_EQ(cache_.used, 0u);
}

TEST_F(CacheTest, EvictionTakesFewestHitsThenOldest) {
  make(1100);
  sizes = {{1, 600}, {2, 200}, {3, 200}, {4, 300}};
  touch(1, 2);  // 1 hit
  touch(2, 3);  // 2 hits
  touch(3, 4);  // 3 hits
  touch(4, 1);  // needs room: the 1-hit entry alone is enough
  EXPECT_EQ(cache_query(&cache_, 1), 0);
  EXPECT_EQ(cache_query(&cache_, 2), 1);
  EXPECT_EQ(cache_query(&cache_, 3), 1);
  EXPECT_EQ(cache_query(&cache_, 4), 1);
  EXPECT_EQ(cache_.used, 700u);

  Cache& c = cache_;
  cache_exit(&c);
  make(1300);
  sizes = {{5, 600}, {6, 600}, {7, 300}};
  touch(6, 1);
  touch(5, 1);
  touch(7, 1);  // equal hits: the one locked longest ago goes
  EXPECT_EQ(cache_query(&cache_, 6), 0);
  EXPECT_EQ(cache_query(&cache_, 5), 1);
}

TEST_F(CacheTest, KeyLargerThanTheBudgetFailsAndTouchesNothing) {
  make(1000);
  sizes = {{1, 400}, {2, 400}, {3, 1001}};
  touch(1, 1);
  touch(2, 1);
  uint8_t* data = nullptr;
  CacheEntry* e = reinterpret_cast<CacheEntry*>(&data);
  EXPECT_EQ(cache_lock(&cache_, 3, &data, &e), 0);
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(cache_.count, 2);
  EXPECT_EQ(loads[3], 0);
  EXPECT_EQ(cache_lock(&cache_, 99, &data, &e), 0);  // unknown to the loader
}

TEST_F(CacheTest, FullOfLockedEntriesAMissComesFromSystemMemory) {
  make(1000);
  sizes = {{1, 480}, {2, 480}, {3, 400}};
  uint8_t* d1 = nullptr;
  uint8_t* d2 = nullptr;
  uint8_t* d3 = nullptr;
  CacheEntry* e1 = nullptr;
  CacheEntry* e2 = nullptr;
  CacheEntry* e3 = nullptr;
  ASSERT_EQ(cache_lock(&cache_, 1, &d1, &e1), 1);
  ASSERT_EQ(cache_lock(&cache_, 2, &d2, &e2), 1);
  EXPECT_EQ(cache_.heap.system_blocks, 0);
  EXPECT_EQ(cache_.heap.free_blocks, 0);  // the arena is full, all of it locked
  ASSERT_EQ(cache_lock(&cache_, 3, &d3, &e3), 1);
  EXPECT_EQ(cache_.heap.system_blocks, 1);
  EXPECT_TRUE(pattern(d3, 3, 400));
  EXPECT_TRUE(pattern(d1, 1, 480));
  EXPECT_EQ(cache_.count, 3);
  EXPECT_EQ(cache_.used, 1360u);
  ASSERT_EQ(cache_unlock(&cache_, e3), 1);
  ASSERT_EQ(cache_unlock(&cache_, e2), 1);
  ASSERT_EQ(cache_unlock(&cache_, e1), 1);
  // Over budget, the next miss evicts instead of counting the room as free.
  sizes[4] = 300;
  touch(4, 1);
  EXPECT_LE(cache_.used, cache_.budget);
}

TEST_F(CacheTest, FailedLoadLeavesNoEntryAndIsTriedAgain) {
  make(1000);
  sizes = {{1, 100}};
  failing_key = 1;
  uint8_t* data = nullptr;
  CacheEntry* e = nullptr;
  EXPECT_EQ(cache_lock(&cache_, 1, &data, &e), 0);
  EXPECT_EQ(cache_.count, 0);
  EXPECT_EQ(cache_.heap.moveable_blocks + cache_.heap.locked_blocks, 0);
  failing_key = -1;
  touch(1, 1);
  EXPECT_EQ(loads[1], 2);
}

TEST_F(CacheTest, KeyListsAndStampRenumbering) {
  make(10000);
  sizes = {{4, 10}, {2, 10}, {8, 10}};
  touch(4, 1);
  touch(2, 1);
  uint8_t* data = nullptr;
  CacheEntry* e = nullptr;
  ASSERT_EQ(cache_lock(&cache_, 8, &data, &e), 1);
  struct Case {
    int kind;
    std::vector<int> keys;
  };
  for (const Case& c : {Case{kCacheListAll, {2, 4, 8}}, Case{kCacheListLocked, {8}},
                        Case{kCacheListUnlocked, {2, 4}}}) {
    int* keys = nullptr;
    int count = -1;
    ASSERT_EQ(cache_create_list(&cache_, &keys, &count, c.kind), 1);
    EXPECT_EQ(std::vector<int>(keys, keys + count), c.keys) << c.kind;
    ASSERT_EQ(cache_destroy_list(&keys), 1);
    EXPECT_EQ(keys, nullptr);
    EXPECT_EQ(cache_destroy_list(&keys), 0);
  }
  ASSERT_EQ(cache_unlock(&cache_, e), 1);
  // The stamp counter reaching its last value renumbers the stamps in order.
  cache_.counter = 0xFFFFFFFE;
  touch(4, 1);
  EXPECT_EQ(cache_.counter, 3u);
  EXPECT_EQ(cache_.slots[1]->stamp, 2u);  // key 4: the latest
  EXPECT_EQ(cache_.slots[0]->stamp, 0u);  // key 2: the oldest
  char text[64];
  ASSERT_EQ(cache_stats(&cache_, text, sizeof(text)), 1);
  EXPECT_STREQ(text, "Cache stats are disabled.\n");
}

TEST_F(CacheTest, HeldBlocksStayLockedUntilTheHeapHasWorkAndThenCountTrue) {
  make(1000);
  cache_hold_blocks(&cache_, true);
  sizes = {{1, 200}, {2, 700}, {3, 300}};
  touch(1, 1);
  touch(2, 1);  // a miss: the heap allocates, so key 1's block is unlocked first
  EXPECT_EQ(cache_.heap.locked_blocks, 1);
  touch(1, 2);
  // Unlocked entries whose blocks stay locked in the heap.
  EXPECT_EQ(cache_.heap.locked_blocks, 2);
  EXPECT_EQ(cache_lock_count(cache_.slots[0]), 0u);
  EXPECT_EQ(cache_.slots[0]->hits, 2u);
  // A miss that needs room frees them first: eviction and compaction see
  // both unlocked, and the one with fewer hits goes.
  touch(3, 1);
  EXPECT_EQ(cache_query(&cache_, 2), 0);
  EXPECT_EQ(cache_query(&cache_, 1), 1);
  EXPECT_EQ(cache_.heap.locked_blocks, 1);  // key 3, held since
  ASSERT_EQ(heap_validate(&cache_.heap), 1);
  // A held entry locked again is locked for itself: a flush keeps it, and
  // releasing the held blocks leaves its block locked.
  uint8_t* data = nullptr;
  CacheEntry* e = nullptr;
  ASSERT_EQ(cache_lock(&cache_, 3, &data, &e), 1);
  EXPECT_TRUE(pattern(data, 3, 300));
  ASSERT_EQ(cache_flush(&cache_), 1);
  EXPECT_EQ(cache_query(&cache_, 3), 1);
  EXPECT_EQ(cache_query(&cache_, 1), 0);
  EXPECT_EQ(cache_.heap.locked_blocks, 1);
  ASSERT_EQ(cache_unlock(&cache_, e), 1);
  EXPECT_EQ(cache_unlock(&cache_, e), 0);
  cache_hold_blocks(&cache_, false);
  EXPECT_EQ(cache_.heap.locked_blocks, 0);
  // A discarded key forgotten by the memo of recent hits is loaded anew.
  touch(3, 1);
  ASSERT_EQ(cache_discard(&cache_, 3), 1);
  touch(3, 1);
  EXPECT_EQ(loads[3], 2);
}

TEST_F(CacheTest, MoreHeldEntriesThanTheListHoldsReleaseTheEarlierOnes) {
  make(100000);
  cache_hold_blocks(&cache_, true);
  for (int k = 0; k <= kCacheHeldMax; k++) sizes[k] = 10;
  for (int k = 0; k <= kCacheHeldMax; k++) touch(k, 1);
  // The last one began a new list.
  EXPECT_EQ(cache_.heap.locked_blocks, 1);
  ASSERT_EQ(heap_validate(&cache_.heap), 1);
}

TEST_F(CacheTest, BadArgumentsAreRefused) {
  EXPECT_EQ(cache_init(&cache_, fake_size, fake_read, fake_free, 0), 0);
  EXPECT_EQ(cache_init(&cache_, nullptr, fake_read, fake_free, 100), 0);
  make(100);
  uint8_t* data = nullptr;
  CacheEntry* e = nullptr;
  EXPECT_EQ(cache_lock(&cache_, 1, nullptr, &e), 0);
  EXPECT_EQ(cache_lock(&cache_, 1, &data, nullptr), 0);
  EXPECT_EQ(cache_unlock(&cache_, nullptr), 0);
  EXPECT_EQ(cache_exit(nullptr), 0);
}

}  // namespace
