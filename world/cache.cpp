/*
 * Keeps loaded data blocks in memory under a byte budget, found by integer key in an array of
 * entry pointers sorted by key. A lock tries a small table of recent hits, then a binary search,
 * and on a miss makes room, takes a heap block and has the cache's callbacks size and fill it.
 * Locks and unlocks are counted per entry, and only an entry with no open lock can be evicted,
 * discarded or flushed. Removal is in two steps: entries are marked, then one sweep closes the
 * gaps in the array and frees them. With holding switched on, the last unlock leaves the heap
 * block locked in a held list, which must be released before blocks are allocated or freed.
 */
#include "world/cache.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/mem.h"
#include "sound/sound.h"

namespace {

// Entries loaded or freed in every cache, for callers that keep what they
// drew from cached data.
uint32_t entry_changes = 0;

// The share of the bytes in use that an eviction frees beyond the request.
constexpr double kEvictShare = 0.2;
// Each failed attempt of a fetch raises the room target by this share of
// the request.
constexpr double kRoomStep = 0.25;
constexpr int kFetchAttempts = 10;

constexpr int kFound = 2;
constexpr int kAbsent = 3;

bool locked(const CacheEntry* e) { return cache_lock_count(e) != 0; }

// The multiplier spreads neighbouring keys over the table. The shift by 26 leaves the top 6 of 32
// bits, so the result is 0 to 63.
int recent_slot(int key) { return int((uint32_t(key) * 0x9E3779B1u) >> 26) & (kCacheRecent - 1); }
static_assert(kCacheRecent == 64, "recent_slot takes the top 6 bits");

// The slot may by now belong to another key with the same hash, so it is cleared only if it still
// points at this entry.
void forget_recent(Cache* cache, const CacheEntry* e) {
  CacheEntry*& slot = cache->recent[recent_slot(e->key)];
  if (slot == e) slot = nullptr;
}

// 2 with the entry's index, or 3 with the index where the key belongs.
int cache_find(const Cache* cache, int key, int* index) {
  CacheEntry** end = cache->slots + cache->count;
  CacheEntry** at = std::lower_bound(cache->slots, end, key,
                                     [](const CacheEntry* e, int k) { return e->key < k; });
  *index = int(at - cache->slots);
  return at != end && (*at)->key == key ? kFound : kAbsent;
}

// True when size more bytes fit under the budget.
bool fits(const Cache* cache, uint64_t size) {
  // The sum is taken in 64 bits, so a large request cannot wrap round and seem to fit.
  return uint64_t(cache->used) + size <= cache->budget;
}

// Refuses a capacity below the number of entries. On failure slots and capacity keep their old
// values, so the cache goes on with the array it had.
int cache_resize(Cache* cache, int capacity) {
  if (capacity < cache->count) return 0;
  void* grown = internal_realloc(cache->slots, sizeof(CacheEntry*) * size_t(capacity));
  if (grown == nullptr) return 0;
  cache->slots = static_cast<CacheEntry**>(grown);
  cache->capacity = capacity;
  return 1;
}

// Frees the block and the entry but leaves slots, count and used alone: the caller must already
// have taken the entry out of them, or never have put it in. A negative handle means there is no
// block to free.
void cache_entry_free(Cache* cache, CacheEntry* e) {
  ++entry_changes;
  forget_recent(cache, e);
  if (e->handle >= 0) heap_free(&cache->heap, e->handle);
  internal_free(e);
}

// Removes every unlocked entry marked for discard; a locked one loses its
// mark.
void cache_sweep(Cache* cache) {
  // Held blocks are still locked in the heap, and the held list points at entries that may be
  // freed below, so the list is emptied first.
  cache_release_held(cache);
  int kept = 0;
  for (int i = 0; i < cache->count; i++) {
    CacheEntry* e = cache->slots[i];
    if ((e->flags & kCacheEntryDiscard) != 0) {
      if (locked(e)) {
        e->flags &= uint16_t(~kCacheEntryDiscard);
      } else {
        cache->used -= uint32_t(e->size);
        cache_entry_free(cache, e);
        continue;
      }
    }
    // Survivors move down over the gaps in their old order, so the array stays sorted by key.
    cache->slots[kept++] = e;
  }
  cache->count = kept;
}

// Unlocked entries sort before locked ones, then fewer hits before more, then older stamps before
// newer.
bool eviction_order(const CacheEntry* a, const CacheEntry* b) {
  if (locked(a) != locked(b)) return !locked(a);
  if (a->hits != b->hits) return a->hits < b->hits;
  return a->stamp < b->stamp;
}

// Evicts unlocked entries, fewest hits and oldest first, until size fits.
int cache_make_room(Cache* cache, uint64_t size) {
  if (size > cache->budget) return 0;
  if (fits(cache, size)) return 1;
  std::vector<CacheEntry*> order(cache->slots, cache->slots + cache->count);
  std::sort(order.begin(), order.end(), eviction_order);
  // The extra share keeps the next few loads from evicting again. With a budget of 1000, 900 in
  // use and a request of 200, the target is 200 + 180 = 380 bytes.
  uint64_t target = size + uint64_t(cache->used * kEvictShare);
  uint64_t sum = 0;
  size_t stop = order.size();
  for (size_t i = 0; i < order.size(); i++) {
    CacheEntry* e = order[i];
    if (locked(e)) continue;
    // One entry that covers the whole target goes alone: zeroing sum skips the marking below, so
    // the smaller entries already passed are kept.
    if (uint64_t(e->size) >= target) {
      e->flags |= kCacheEntryDiscard;
      sum = 0;
      stop = i;
      break;
    }
    sum += uint64_t(e->size);
    if (sum >= target) {
      stop = i;
      break;
    }
  }
  if (sum > 0) {
    // If the walk ended short of the target, stop is the size of the list and every unlocked entry
    // is marked. The test of sum above also keeps an empty list out of this subtraction.
    size_t last = std::min(stop, order.size() - 1);
    for (size_t i = 0; i <= last; i++) {
      if (!locked(order[i])) order[i]->flags |= kCacheEntryDiscard;
    }
  }
  cache_sweep(cache);
  return fits(cache, size) ? 1 : 0;
}

int cache_insert(Cache* cache, CacheEntry* e, int index) {
  // Grows while one slot is still free. On a return of 0 nothing was inserted and the caller still
  // owns the entry.
  if (cache->capacity - 1 == cache->count) {
    if (cache->capacity > INT_MAX - kCacheSlotGrowth) return 0;
    if (!cache_resize(cache, cache->capacity + kCacheSlotGrowth)) return 0;
  }
  std::memmove(cache->slots + index + 1, cache->slots + index,
               sizeof(CacheEntry*) * size_t(cache->count - index));
  cache->slots[index] = e;
  cache->count++;
  cache->used += uint32_t(e->size);
  return 1;
}

// Gives the entries stamps 0, 1, 2 ... in the order of their old stamps.
void cache_renumber(Cache* cache) {
  std::vector<CacheEntry*> order(cache->slots, cache->slots + cache->count);
  std::sort(order.begin(), order.end(),
            [](const CacheEntry* a, const CacheEntry* b) { return a->stamp < b->stamp; });
  for (size_t i = 0; i < order.size(); i++) order[i]->stamp = uint32_t(i);
  // The next lock takes count + 1, above every stamp just given, so the order of use carries on.
  cache->counter = uint32_t(cache->count);
}

// Allocates s bytes for a new entry: in the arena, evicting as it goes, and
// at last from system memory.
bool fetch_block(Cache* cache, int size, int* handle) {
  cache_release_held(cache);
  uint64_t room = uint64_t(size);
  for (int attempt = 0; attempt < kFetchAttempts; attempt++) {
    if (heap_alloc(&cache->heap, handle, size, 1)) return true;
    // Room can be free in total and the arena still refuses the block, so the target rises by a
    // quarter of the request each time until eviction starts. With a budget of 1000, 800 in use
    // and a request of 100, the targets 125 to 200 already fit and evict nothing; 225 is the first
    // that does.
    room = uint64_t(double(size) * kRoomStep + double(room));
    if (room >= cache->budget || !cache_make_room(cache, room)) break;
  }
  // Last resort: everything unlocked goes, then the arena is tried once more before the final
  // argument changes to 0.
  cache_flush(cache);
  return heap_alloc(&cache->heap, handle, size, 1) || heap_alloc(&cache->heap, handle, size, 0);
}

// Loads key into a new entry and inserts it; index is where cache_find
// placed it before the load.
CacheEntry* cache_fetch(Cache* cache, int key, int index) {
  CacheEntry* e = static_cast<CacheEntry*>(internal_malloc(sizeof(CacheEntry)));
  if (e == nullptr) return nullptr;
  static uint32_t loads = 0;
  *e = CacheEntry{key, 0, nullptr, 0, 0, 0, -1, 0, 0, ++loads};
  // Counted before the load can fail, so a failed fetch moves the counter too.
  ++entry_changes;
  int size = 0;
  // A cache whose entries are all locked cannot make room by eviction; the
  // block then comes from system memory. Only a key larger than the whole
  // budget fails here.
  if (cache->size_fn(key, &size) != 0 || size <= 0 || uint32_t(size) > cache->budget) {
    internal_free(e);
    return nullptr;
  }
  cache_make_room(cache, uint64_t(size));
  if (!fetch_block(cache, size, &e->handle)) {
    // Makes sure cache_entry_free does not free a block that was never obtained.
    e->handle = -1;
    cache_entry_free(cache, e);
    return nullptr;
  }
  uint8_t* data = nullptr;
  if (!heap_lock(&cache->heap, e->handle, &data)) {
    cache_entry_free(cache, e);
    return nullptr;
  }
  // The reader may change this figure. What it leaves is what counts against the budget, while the
  // block keeps the size asked for.
  int accounted = size;
  bool read = cache->read_fn(key, &accounted, data) == 0 && accounted >= 0;
  heap_unlock(&cache->heap, e->handle);
  if (!read) {
    cache_entry_free(cache, e);
    return nullptr;
  }
  e->size = accounted;
  // Evictions since the search may have shifted the slots, so the old index is used only if the
  // key still lies strictly between its neighbours. Otherwise, and always at the end of the array,
  // the search is repeated; if the key has meanwhile been inserted, the new copy is dropped and
  // the fetch fails.
  bool keep = index < cache->count && key < cache->slots[index]->key &&
              (index == 0 || key > cache->slots[index - 1]->key);
  if (!keep && cache_find(cache, key, &index) == kFound) {
    cache_entry_free(cache, e);
    return nullptr;
  }
  if (!cache_insert(cache, e, index)) {
    cache_entry_free(cache, e);
    return nullptr;
  }
  return e;
}

// Closes all open locks at once, however many an entry has. The heap block is locked only once per
// entry, so it is unlocked only once.
void cache_unlock_all(Cache* cache) {
  cache_release_held(cache);
  for (int i = 0; i < cache->count; i++) {
    CacheEntry* e = cache->slots[i];
    if (locked(e)) heap_unlock(&cache->heap, e->handle);
    e->unlocks = e->locks;
  }
}

}  // namespace

// Compare a saved value for difference only: the counter moves on loads, on frees and on failed
// loads, and can wrap.
uint32_t cache_entry_changes() { return entry_changes; }

int cache_init(Cache* cache, CacheSizeFunc size_fn, CacheReadFunc read_fn, CacheFreeFunc free_fn,
               uint32_t budget) {
  if (cache == nullptr || size_fn == nullptr || read_fn == nullptr || free_fn == nullptr ||
      budget == 0 || budget > uint32_t(INT_MAX)) {
    return 0;
  }
  // The heap takes its size as an int, hence the upper limit on the budget above.
  if (!heap_init(&cache->heap, int(budget))) return 0;
  cache->slots =
      static_cast<CacheEntry**>(internal_malloc(sizeof(CacheEntry*) * kCacheInitialSlots));
  if (cache->slots == nullptr) {
    heap_exit(&cache->heap);
    return 0;
  }
  std::memset(cache->slots, 0, sizeof(CacheEntry*) * kCacheInitialSlots);
  cache->used = 0;
  cache->budget = budget;
  cache->count = 0;
  cache->capacity = kCacheInitialSlots;
  cache->counter = 0;
  cache->size_fn = size_fn;
  cache->read_fn = read_fn;
  cache->free_fn = free_fn;
  std::fill(std::begin(cache->recent), std::end(cache->recent), nullptr);
  cache->hold = false;
  cache->held_count = 0;
  return 1;
}

int cache_exit(Cache* cache) {
  if (cache == nullptr) return 0;
  // Locks are dropped first because the flush skips locked entries, and the flush comes before
  // heap_exit because it gives blocks back to that heap.
  cache_unlock_all(cache);
  cache_flush(cache);
  heap_exit(&cache->heap);
  internal_free(cache->slots);
  cache->slots = nullptr;
  cache->used = 0;
  cache->budget = 0;
  cache->count = 0;
  cache->capacity = 0;
  cache->counter = 0;
  cache->size_fn = nullptr;
  cache->read_fn = nullptr;
  cache->free_fn = nullptr;
  std::fill(std::begin(cache->recent), std::end(cache->recent), nullptr);
  cache->hold = false;
  return 1;
}

namespace {

// A lock of a key not among the recent hits: the search of the slots, and
// the load on a miss.
[[gnu::noinline]] CacheEntry* cache_lock_slow(Cache* cache, int key) {
  int index = 0;
  CacheEntry* e = nullptr;
  if (cache_find(cache, key, &index) == kFound) {
    e = cache->slots[index];
    e->hits++;
  } else {
    if (cache->count == INT_MAX) return nullptr;
    e = cache_fetch(cache, key, index);
    if (e == nullptr) return nullptr;
    soundContinueAll();
  }
  // Set only after the fetch, whose evictions may clear slots. A key with the same hash simply
  // replaces the earlier one.
  cache->recent[recent_slot(key)] = e;
  return e;
}

// The heap block of an entry is locked while the entry is, and while it
// is in the held list.
bool block_locked(const CacheEntry* e) { return locked(e) || (e->flags & kCacheEntryHeld) != 0; }

}  // namespace

int cache_lock_search(Cache* cache, int key, uint8_t** data, CacheEntry** entry) {
  if (cache == nullptr || data == nullptr || entry == nullptr) return 0;
  *entry = nullptr;
  CacheEntry* e = cache->recent[recent_slot(key)];
  if (e != nullptr && e->key == key) {
    e->hits++;
  } else {
    e = cache_lock_slow(cache, key);
    if (e == nullptr) return 0;
  }
  // Only the first lock reaches the heap. Later locks, and a lock of a held entry, reuse the data
  // pointer stored then.
  if (!block_locked(e) && !heap_lock(&cache->heap, e->handle, &e->data)) return 0;
  e->locks++;
  e->stamp = ++cache->counter;
  // Renumbering comes after this entry got its stamp, so it still ranks as the newest.
  if (cache->counter == kCacheLastStamp) cache_renumber(cache);
  *data = e->data;
  *entry = e;
  return 1;
}

// Prefers key1, unless only key2 is already loaded, which saves a load. With neither loaded, key2
// is tried if key1 fails.
int cache_lock_either(Cache* cache, int key1, int key2, uint8_t** data, CacheEntry** entry) {
  if (cache == nullptr) return 0;
  if (!cache_query(cache, key1) && cache_query(cache, key2)) {
    return cache_lock(cache, key2, data, entry);
  }
  return cache_lock(cache, key1, data, entry) || cache_lock(cache, key2, data, entry);
}

int cache_unlock_last(Cache* cache, CacheEntry* entry) {
  if (cache == nullptr || entry == nullptr || !locked(entry)) return 0;
  entry->unlocks++;
  // An entry relocked while held is still in the list, so it must not be added a second time.
  if (locked(entry) || (entry->flags & kCacheEntryHeld) != 0) return 1;
  if (!cache->hold) {
    heap_unlock(&cache->heap, entry->handle);
    return 1;
  }
  // A full list is emptied as a whole, which guarantees a free place for this entry.
  if (cache->held_count == kCacheHeldMax) cache_release_held(cache);
  entry->flags |= kCacheEntryHeld;
  cache->held[cache->held_count++] = entry;
  return 1;
}

void cache_release_held(Cache* cache) {
  if (cache == nullptr) return;
  for (int i = 0; i < cache->held_count; i++) {
    CacheEntry* e = cache->held[i];
    e->flags &= uint16_t(~kCacheEntryHeld);
    // A relocked entry keeps its block locked, now for its own lock.
    if (!locked(e)) heap_unlock(&cache->heap, e->handle);
  }
  cache->held_count = 0;
}

void cache_hold_blocks(Cache* cache, bool on) {
  if (cache == nullptr) return;
  // Switching off unlocks what is held at once, since later unlocks would no longer add to the
  // list or empty it when full.
  if (!on) cache_release_held(cache);
  cache->hold = on;
}

// Looks only: hits, stamps and the recent table stay as they are, so asking does not protect an
// entry from eviction.
int cache_query(Cache* cache, int key) {
  if (cache == nullptr) return 0;
  int index = 0;
  return cache_find(cache, key, &index) == kFound ? 1 : 0;
}

// Returns 0 for a key that is absent or locked. The sweep also releases all held blocks, not just
// this entry's.
int cache_discard(Cache* cache, int key) {
  if (cache == nullptr) return 0;
  int index = 0;
  if (cache_find(cache, key, &index) != kFound) return 0;
  CacheEntry* e = cache->slots[index];
  if (locked(e)) return 0;
  e->flags |= kCacheEntryDiscard;
  cache_sweep(cache);
  return 1;
}

int cache_flush(Cache* cache) {
  if (cache == nullptr) return 0;
  for (int i = 0; i < cache->count; i++) {
    if (!locked(cache->slots[i])) cache->slots[i]->flags |= kCacheEntryDiscard;
  }
  cache_sweep(cache);
  // Gives back spare slots but leaves room for growth. A failed shrink is harmless, as the larger
  // array stays in use.
  if (cache->capacity > cache->count + kCacheSlotGrowth) {
    cache_resize(cache, cache->count + kCacheSlotGrowth);
  }
  return 1;
}

int cache_get_size(Cache* cache, uint32_t* bytes) {
  if (cache == nullptr || bytes == nullptr) return 0;
  *bytes = cache->used;
  return 1;
}

int cache_stats(Cache* cache, char* text, size_t size) {
  if (cache == nullptr || text == nullptr || size == 0) return 0;
  std::snprintf(text, size, "Cache stats are disabled.%s", "\n");
  return 1;
}

int cache_create_list(Cache* cache, int** keys, int* count, int kind) {
  if (cache == nullptr || keys == nullptr || count == nullptr) return 0;
  *count = 0;
  // At least one element is allocated, so an empty cache still yields a list that
  // cache_destroy_list can free. The caller owns the list; a kind that matches none of the three
  // gives a count of 0.
  int* list = static_cast<int*>(internal_malloc(sizeof(int) * size_t(std::max(cache->count, 1))));
  if (list == nullptr) return 0;
  for (int i = 0; i < cache->count; i++) {
    const CacheEntry* e = cache->slots[i];
    bool take = kind == kCacheListAll || (kind == kCacheListLocked && locked(e)) ||
                (kind == kCacheListUnlocked && !locked(e));
    if (take) list[(*count)++] = e->key;
  }
  *keys = list;
  return 1;
}

int cache_destroy_list(int** keys) {
  if (keys == nullptr || *keys == nullptr) return 0;
  internal_free(*keys);
  *keys = nullptr;
  return 1;
}
