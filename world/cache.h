// A keyed cache of variable-sized data blocks, loaded on demand through
// three callbacks and held in a handle heap under a byte budget. A user
// locks an entry to use its data and unlocks it afterwards; unlocked
// entries may be moved by the heap or evicted to make room. The cache knows
// nothing of what the data is: art and sound effects keep caches of their
// own with their own callbacks.
//
// Operations return 1 on success and 0 on failure unless stated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/heap.h"

// The number of bytes to allocate for key: 0 on success.
using CacheSizeFunc = int (*)(int key, int* size);
// Fills data (size bytes) for key and may change size, which becomes the
// entry's accounted size: 0 on success.
using CacheReadFunc = int (*)(int key, int* size, uint8_t* data);
// Releases a block; kept in the record, never called by the cache.
using CacheFreeFunc = void (*)(void* data);

constexpr uint16_t kCacheEntryDiscard = 0x01;
constexpr int kCacheInitialSlots = 100;
constexpr int kCacheSlotGrowth = 50;

struct CacheEntry {
  int key;
  int size;
  uint8_t* data;  // valid only while locked
  uint32_t lock_count;
  uint32_t hits;
  uint16_t flags;
  uint32_t stamp;  // access counter at the last lock
  int handle;      // in the cache's heap
};

struct Cache {
  uint32_t used;
  uint32_t budget;
  int count;
  int capacity;
  uint32_t counter;
  CacheEntry** slots;  // sorted by key, ascending
  CacheSizeFunc size_fn;
  CacheReadFunc read_fn;
  CacheFreeFunc free_fn;
  Heap heap;
};

// Which keys cache_create_list gathers.
enum CacheListKind {
  kCacheListAll = 0,
  kCacheListLocked = 1,
  kCacheListUnlocked = 2,
};

int cache_init(Cache* cache, CacheSizeFunc size_fn, CacheReadFunc read_fn, CacheFreeFunc free_fn,
               uint32_t budget);
int cache_exit(Cache* cache);
// Loads the key on a miss; the data stays put until the matching unlock.
int cache_lock(Cache* cache, int key, uint8_t** data, CacheEntry** entry);
// key1 when cached, else key2 when cached; else loads key1, then key2.
int cache_lock_either(Cache* cache, int key1, int key2, uint8_t** data, CacheEntry** entry);
int cache_unlock(Cache* cache, CacheEntry* entry);
int cache_query(Cache* cache, int key);
// Drops an unlocked key.
int cache_discard(Cache* cache, int key);
// Drops every unlocked entry.
int cache_flush(Cache* cache);
int cache_get_size(Cache* cache, uint32_t* bytes);
int cache_stats(Cache* cache, char* text, size_t size);
// A new array (internal_malloc) of the keys of one kind, in key order.
int cache_create_list(Cache* cache, int** keys, int* count, int kind);
int cache_destroy_list(int** keys);
