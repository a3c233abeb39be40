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
// In the cache's list of held entries: its heap block stays locked while
// the entry is unlocked (see cache_hold_blocks).
constexpr uint16_t kCacheEntryHeld = 0x02;
constexpr int kCacheInitialSlots = 100;
constexpr int kCacheSlotGrowth = 50;
// The recent hits remembered, by key; the most blocks held locked.
constexpr int kCacheRecent = 64;
constexpr int kCacheHeldMax = 32;
// The access counter renumbers the stamps when it reaches this.
constexpr uint32_t kCacheLastStamp = 0xFFFFFFFF;

// An entry's lock count is its locks less its unlocks (two counters, so
// that a lock and its unlock each write a field of their own).
struct CacheEntry {
  int key;
  int size;
  uint8_t* data;  // valid only while locked
  uint32_t locks;
  uint16_t flags;
  uint32_t stamp;  // access counter at the last lock
  int handle;      // in the cache's heap
  uint32_t hits;
  uint32_t unlocks;
  uint32_t serial;  // of the load, unique for the program's run
};

// Counts the entries loaded and freed in all caches: unchanged, every entry
// that was in a cache is still there with the same data.
uint32_t cache_entry_changes();

inline uint32_t cache_lock_count(const CacheEntry* e) { return e->locks - e->unlocks; }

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
  // Entries found lately, by a hash of their key (a memo in front of the
  // search of slots); an entry leaves it when it is freed.
  CacheEntry* recent[kCacheRecent];
  // With hold on, an entry unlocked for the last time keeps its heap block
  // locked (it is held) until the heap next allocates, moves or frees a
  // block, so that a lock and unlock in a loop touch no heap block.
  bool hold;
  int held_count;
  CacheEntry* held[kCacheHeldMax];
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
inline int cache_lock(Cache* cache, int key, uint8_t** data, CacheEntry** entry);
// key1 when cached, else key2 when cached; else loads key1, then key2.
int cache_lock_either(Cache* cache, int key1, int key2, uint8_t** data, CacheEntry** entry);
inline int cache_unlock(Cache* cache, CacheEntry* entry);
// Turns holding on or off (off at start; off unlocks the held blocks).
void cache_hold_blocks(Cache* cache, bool on);
// Unlocks the heap blocks of the held entries: the heap's counts are then
// those of the entries' locks.
void cache_release_held(Cache* cache);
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

// The paths of a lock and an unlock beyond the quick ones below.
int cache_lock_search(Cache* cache, int key, uint8_t** data, CacheEntry** entry);
int cache_unlock_last(Cache* cache, CacheEntry* entry);

inline int cache_recent_slot(int key) {
  static_assert(kCacheRecent == 64, "the slot is the top 6 bits of the hash");
  return int((uint32_t(key) * 0x9E3779B1u) >> 26);
}

// Quick: a recent hit on an entry whose block is locked already.
inline int cache_lock(Cache* cache, int key, uint8_t** data, CacheEntry** entry) {
  if (cache != nullptr && data != nullptr && entry != nullptr) {
    CacheEntry* e = cache->recent[cache_recent_slot(key)];
    if (e != nullptr && e->key == key &&
        (cache_lock_count(e) != 0 || (e->flags & kCacheEntryHeld) != 0) &&
        cache->counter + 1 != kCacheLastStamp) {
      e->hits++;
      e->locks++;
      e->stamp = ++cache->counter;
      *data = e->data;
      *entry = e;
      return 1;
    }
  }
  return cache_lock_search(cache, key, data, entry);
}

// Quick: an unlock that leaves the block locked.
inline int cache_unlock(Cache* cache, CacheEntry* entry) {
  if (cache != nullptr && entry != nullptr &&
      (cache_lock_count(entry) > 1 ||
       (cache_lock_count(entry) == 1 && (entry->flags & kCacheEntryHeld) != 0))) {
    entry->unlocks++;
    return 1;
  }
  return cache_unlock_last(cache, entry);
}
