/*
 * Keeps relocatable blocks in one fixed arena and hands them out by handle, so a block can move
 * while it is not locked. heap_alloc gets its space from heap_find_free_block, which merges free
 * neighbours, looks for the tightest fit, then compacts, and last turns to system memory unless
 * told not to. heap_lock yields the data pointer and pins the block until heap_unlock. Blocks lie
 * end to end and are walked by their size fields, and the counters in Heap must match such a walk.
 * The work arrays serve every heap, from the first heap_init to the last heap_exit.
 */
#include "world/heap.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/debug.h"
#include "platform/mem.h"

namespace {

// Field offsets inside a block header.
constexpr int kFieldGuard = 0;
constexpr int kFieldSize = 4;
constexpr int kFieldState = 8;
constexpr int kFieldHandle = 12;

// Data sizes are not rounded, so the header after an odd-sized block can lie at an unaligned
// address; memcpy reads it there all the same.
uint32_t get_word(const uint8_t* block, int offset) {
  uint32_t v;
  std::memcpy(&v, block + offset, sizeof(v));
  return v;
}

void put_word(uint8_t* block, int offset, uint32_t v) {
  std::memcpy(block + offset, &v, sizeof(v));
}

int block_size(const uint8_t* b) { return int(get_word(b, kFieldSize)); }
int block_state(const uint8_t* b) { return int(get_word(b, kFieldState)); }
int block_handle(const uint8_t* b) { return int(get_word(b, kFieldHandle)); }
// The guard is found through the size field, so an arena block should pass block_fits first; a
// damaged size would send this read elsewhere.
uint32_t block_end_guard(const uint8_t* b) { return get_word(b, kHeapBlockHeader + block_size(b)); }
// For the last block this is the arena's end, not a block, so walks test it before reading a
// header there.
uint8_t* block_next(uint8_t* b) { return b + block_size(b) + kHeapBlockOverhead; }

void set_state(uint8_t* b, int state) { put_word(b, kFieldState, uint32_t(state)); }
void set_handle(uint8_t* b, int handle) { put_word(b, kFieldHandle, uint32_t(handle)); }
// Sets the data size and writes the end guard after it.
void set_size(uint8_t* b, int size) {
  put_word(b, kFieldSize, uint32_t(size));
  put_word(b, kHeapBlockHeader + size, kHeapGuardEnd);
}
// Writes the header and the end guard and leaves the data bytes as they were. The heap's counters
// are not touched; the caller adjusts them. A block without an owner gets handle -1.
void make_block(uint8_t* b, int size, int state, int handle) {
  put_word(b, kFieldGuard, kHeapGuardBegin);
  set_state(b, state);
  set_handle(b, handle);
  set_size(b, size);
}

// Moves one arena block of size data bytes from one state's counts to
// another's (free, moveable and locked).
void recount(Heap* heap, int from, int to, int size) {
  // The state values index these arrays, so free, moveable and locked must stay 0, 1 and 2, and a
  // system state must not be passed. Sizes count data bytes only, without headers and guards.
  int* blocks[] = {&heap->free_blocks, &heap->moveable_blocks, &heap->locked_blocks};
  int* sizes[] = {&heap->free_size, &heap->moveable_size, &heap->locked_size};
  (*blocks[from])--;
  (*sizes[from]) -= size;
  (*blocks[to])++;
  (*sizes[to]) += size;
}

// A stretch of adjacent free and moveable blocks.
struct Run {
  // Lowest block of the run; null in build_runs means that no run is open.
  uint8_t* first;
  int blocks;
  int moveable;
  // Sum of the data sizes of both kinds of block, without their overhead.
  int size;
};

// Work arrays shared by every heap: made with the first, freed with the last.
struct WorkArrays {
  // Refilled by gather_free at each search; the pointers go stale as soon as blocks are split,
  // merged or moved.
  std::vector<uint8_t*> free_list;
  std::vector<Run> runs;
  std::vector<uint8_t*> members;
  // For the member at the same position, the index in free_list it will move to, or -1 while none
  // is chosen.
  std::vector<int> destinations;
};

// Heaps opened by heap_init and not yet closed; when it drops to 0 the work arrays are freed.
int live_heaps = 0;
WorkArrays* work = nullptr;

constexpr int kFreeListStart = 128;
constexpr int kRunStart = 64;

bool work_init() {
  if (work != nullptr) return true;
  work = new (std::nothrow) WorkArrays;
  if (work == nullptr) return false;
  work->free_list.reserve(kFreeListStart);
  work->runs.reserve(kRunStart);
  work->members.reserve(kRunStart);
  work->destinations.reserve(kRunStart);
  return true;
}

void work_exit() {
  delete work;
  work = nullptr;
}

uint8_t* arena_end(const Heap* heap) { return heap->arena + heap->size; }

// True when a block header and its size fit inside the arena at b.
bool block_fits(const Heap* heap, const uint8_t* b) {
  const uint8_t* end = arena_end(heap);
  // The header must fit before its size can be read, and this also keeps the subtraction below
  // from going negative.
  if (end - b < kHeapBlockOverhead) return false;
  uint32_t size = get_word(b, kFieldSize);
  // The size is compared unsigned, so a damaged value of -1 reads as 4294967295 and is refused.
  return size <= uint32_t(end - b - kHeapBlockOverhead);
}

// Matches system blocks both locked and unlocked, since only the system bit is tested.
bool is_system(const HeapHandle& h) {
  return h.state != kHeapStateEmptyHandle && (h.state & kHeapStateSystem) != 0 &&
         h.block != nullptr;
}

bool valid_handle(const Heap* heap, int handle) {
  return handle >= 0 && handle < heap->handle_count &&
         heap->handles[handle].state != kHeapStateEmptyHandle &&
         heap->handles[handle].block != nullptr;
}

// The guard and state checks before free, lock and unlock; each finding is
// logged and the operation goes on.
void check_block(const Heap* heap, int handle, const char* during) {
  const HeapHandle& h = heap->handles[handle];
  if (get_word(h.block, kFieldGuard) != kHeapGuardBegin) {
    debug_printf("Heap Error: Bad guard begin detected during %s.\n", during);
  }
  // A damaged size in an arena block must not send the end guard's read
  // outside the arena.
  bool readable = (h.state & kHeapStateSystem) != 0 || block_fits(heap, h.block);
  if (!readable || block_end_guard(h.block) != kHeapGuardEnd) {
    debug_printf("Heap Error: Bad guard end detected during %s.\n", during);
  }
  // The state is kept twice, in the handle and in the block header, and both must change together.
  // Free, lock and unlock decide by the handle's copy.
  if (block_state(h.block) != h.state) {
    debug_printf("Heap Error: Mismatched block states detected during %s.\n", during);
  }
}

// Merges each free block with the free blocks right after it and lists the
// free blocks.
void gather_free(Heap* heap) {
  work->free_list.clear();
  uint8_t* b = heap->arena;
  uint8_t* end = arena_end(heap);
  // A block whose size does not fit ends the walk, so damage cannot lead it out of the arena.
  while (b < end && block_fits(heap, b)) {
    if (block_state(b) == kHeapStateFree) {
      uint8_t* next = block_next(b);
      while (next < end && block_fits(heap, next) && block_state(next) == kHeapStateFree) {
        // The swallowed block's header and guard become data: free blocks of 100 and 50 bytes
        // merge into one of 150 plus kHeapBlockOverhead. The free size therefore grows by the
        // overhead while the block count drops by one.
        int grown = block_size(b) + block_size(next) + kHeapBlockOverhead;
        set_size(b, grown);
        heap->free_blocks--;
        heap->free_size += kHeapBlockOverhead;
        // Taken from b again with its new size, so a whole row of free blocks folds into the
        // first.
        next = block_next(b);
      }
      work->free_list.push_back(b);
    }
    b = block_next(b);
  }
}

// The address breaks ties, which gives one fixed order although std::sort is not stable; among
// equals the lowest block comes first.
bool by_size(const uint8_t* a, const uint8_t* b) {
  int sa = block_size(a);
  int sb = block_size(b);
  return sa != sb ? sa < sb : a < b;
}

// Lists the runs of adjacent free and moveable blocks. False when the heap
// has too few such blocks to make compaction worth trying.
bool build_runs(Heap* heap) {
  work->runs.clear();
  // With two blocks the best move is one moveable block into the single free one, which opens no
  // more room than that free block already had.
  if (heap->free_blocks + heap->moveable_blocks < 3) return false;
  uint8_t* b = heap->arena;
  uint8_t* end = arena_end(heap);
  Run run = {nullptr, 0, 0, 0};
  while (b < end && block_fits(heap, b)) {
    int state = block_state(b);
    if (state == kHeapStateFree || state == kHeapStateMoveable) {
      if (run.first == nullptr) run = {b, 0, 0, 0};
      run.blocks++;
      if (state == kHeapStateMoveable) run.moveable++;
      run.size += block_size(b);
    } else if (run.first != nullptr) {
      work->runs.push_back(run);
      // A block of another state, such as a locked one, cannot move and so closes the run.
      run.first = nullptr;
    }
    b = block_next(b);
  }
  // A run that reaches the end of the arena has no later block to close it.
  if (run.first != nullptr) work->runs.push_back(run);
  return true;
}

// Evacuates the cheapest run that can hold size into free space elsewhere
// and turns it into one free block. Null when no run fits.
uint8_t* compact(Heap* heap, int size) {
  std::vector<Run>& runs = work->runs;
  // Smallest runs first, so that little data is moved; the first run that can be emptied is taken.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const Run& a, const Run& b) { return a.size < b.size; });
  const std::vector<uint8_t*>& free_list = work->free_list;
  for (const Run& run : runs) {
    // Data size of the one block that would replace the run. Blocks of 100, 40 and 60 bytes give
    // 200 plus two overheads, since one header and guard are still needed.
    int64_t whole = int64_t(run.blocks) * kHeapBlockOverhead + run.size - kHeapBlockOverhead;
    if (whole < size) continue;
    const uint8_t* run_end = run.first + whole + kHeapBlockOverhead;
    work->members.clear();
    uint8_t* b = run.first;
    for (int i = 0; i < run.blocks; i++, b = block_next(b)) {
      if (block_state(b) == kHeapStateMoveable) work->members.push_back(b);
    }
    if (int(work->members.size()) != run.moveable) continue;
    // The free list is already in ascending size, so with the members sorted likewise each takes
    // the smallest block left that holds it. Members of 30 and 80 bytes with free blocks of 50 and
    // 90 go to 50 and 90. A free block takes one member at most.
    std::stable_sort(
        work->members.begin(), work->members.end(),
        [](const uint8_t* x, const uint8_t* y) { return block_size(x) < block_size(y); });
    work->destinations.assign(work->members.size(), -1);
    std::vector<bool> taken(free_list.size(), false);
    bool all = true;
    // Every member gets its place before anything is moved, so a run that cannot be emptied
    // entirely is left untouched.
    for (size_t m = 0; m < work->members.size() && all; m++) {
      int need = block_size(work->members[m]);
      all = false;
      for (size_t f = 0; f < free_list.size(); f++) {
        const uint8_t* dest = free_list[f];
        if (taken[f] || block_size(dest) < need) continue;
        // Free blocks inside the run are no use as destinations, because they become part of the
        // new free block.
        if (dest >= run.first && dest < run_end) continue;
        taken[f] = true;
        work->destinations[m] = int(f);
        all = true;
        break;
      }
    }
    if (!all) continue;
    for (size_t m = 0; m < work->members.size(); m++) {
      uint8_t* from = work->members[m];
      uint8_t* to = free_list[size_t(work->destinations[m])];
      int moved = block_size(from);
      // Must be read before the copy below, which overwrites the destination's header.
      int room = block_size(to);
      // Copies header, data and end guard together, so the state and the owning handle travel with
      // the block.
      std::memmove(to, from, size_t(moved) + kHeapBlockOverhead);
      // The owner's handle must follow the block to its new address. The range test keeps a
      // damaged number from writing outside the handle table.
      int owner = block_handle(to);
      if (owner >= 0 && owner < heap->handle_count) heap->handles[owner].block = to;
      int spare = room - moved;
      // A small remainder stays in the moved block, and set_size puts the end guard at its new
      // end. Only the spare bytes change sides in the counters: the moved bytes leave free space
      // here and become free at the old place.
      if (spare < kHeapSplitThreshold) {
        set_size(to, room);
        heap->free_size -= spare;
        heap->moveable_size += spare;
      } else {
        // block_next uses the size that came with the copy, so the remainder starts right after
        // the moved data. The threshold must not be below kHeapBlockOverhead, or this size could
        // be negative.
        make_block(block_next(to), spare - kHeapBlockOverhead, kHeapStateFree, -1);
        heap->free_blocks++;
        heap->free_size -= kHeapBlockOverhead;
      }
    }
    // By now all the run's blocks count as free, and the lines below turn them into one: three
    // blocks lower the count by 2 and add two overheads to the free size. The lists are stale from
    // here on, hence the immediate return.
    make_block(run.first, int(whole), kHeapStateFree, -1);
    heap->free_blocks += 1 - run.blocks;
    heap->free_size += (run.blocks - 1) * kHeapBlockOverhead;
    return run.first;
  }
  return nullptr;
}

void log_stats(const Heap* heap) {
  char text[512];
  heap_stats(heap, text, sizeof(text));
  debug_printf("\n%s\n", text);
}

}  // namespace

int heap_count() { return live_heaps; }

// Gives the address of the block header, not of the data. For an unlocked moveable block it holds
// only until a later allocation compacts the heap.
uint8_t* heap_block_of(const Heap* heap, int handle) {
  return valid_handle(heap, handle) ? heap->handles[handle].block : nullptr;
}

int heap_init(Heap* heap, int size) {
  if (heap == nullptr || size <= 0) return 0;
  // The arena is a little larger than asked for: 1048576 bytes become 1049600. The sum is made in
  // 64 bits so that the INT_MAX test below can catch an overflow.
  int64_t arena = int64_t(size) + size / 1024;
  if (arena > INT_MAX || arena < kHeapBlockOverhead + 1) return 0;
  // Remembers whether this call made the work arrays, so a failure frees them only then and never
  // under another open heap.
  bool made_work = work == nullptr;
  if (!work_init()) return 0;
  // Clears the counters and the pointers; a heap still open must not be passed, as its arena and
  // handles would be lost.
  std::memset(heap, 0, sizeof(*heap));
  if (!heap_handles_init(heap)) {
    debug_printf("Heap Error: Could not initialize handles.\n");
    if (made_work && live_heaps == 0) work_exit();
    return 0;
  }
  heap->arena = static_cast<uint8_t*>(internal_malloc(size_t(arena)));
  if (heap->arena == nullptr) {
    heap_handles_exit(heap);
    if (made_work && live_heaps == 0) work_exit();
    return 0;
  }
  heap->size = int(arena);
  // The new arena is one free block spanning all of it, and the two counters below say the same.
  make_block(heap->arena, heap->size - kHeapBlockOverhead, kHeapStateFree, -1);
  heap->free_blocks = 1;
  heap->free_size = heap->size - kHeapBlockOverhead;
  live_heaps++;
  return 1;
}

int heap_exit(Heap* heap) {
  if (heap == nullptr) return 0;
  // System blocks can be reached only through their handles, so this loop must run before the
  // handle table is freed.
  for (int i = 0; i < heap->handle_count; i++) {
    // A system block still locked at exit is returned too, or it would leak.
    if (is_system(heap->handles[i])) {
      internal_free(heap->handles[i].block);
    }
  }
  // Noted before the heap is zeroed below, which would wipe out the evidence that it was open.
  bool live = heap->arena != nullptr;
  heap_handles_exit(heap);
  internal_free(heap->arena);
  std::memset(heap, 0, sizeof(*heap));
  // A heap closed twice (or never opened) is not counted again.
  if (live && live_heaps > 0 && --live_heaps == 0) work_exit();
  return 1;
}

int heap_handles_init(Heap* heap) {
  heap->handles = static_cast<HeapHandle*>(internal_malloc(sizeof(HeapHandle) * kHeapHandleGrowth));
  if (heap->handles == nullptr) return 0;
  heap->handle_count = kHeapHandleGrowth;
  // handle_count must already be set, because heap_clear_handles checks its range against it.
  heap_clear_handles(heap, 0, kHeapHandleGrowth);
  return 1;
}

int heap_handles_exit(Heap* heap) {
  if (heap == nullptr) return 0;
  internal_free(heap->handles);
  heap->handles = nullptr;
  heap->handle_count = 0;
  return 1;
}

int heap_clear_handles(Heap* heap, int first, int count) {
  if (heap == nullptr || first < 0 || count < 0 || first + count > heap->handle_count) return 0;
  for (int i = first; i < first + count; i++) heap->handles[i] = {kHeapStateEmptyHandle, nullptr};
  return 1;
}

// Empties the table entry only; the block it pointed to must be dealt with by the caller first.
int heap_release_handle(Heap* heap, int handle) {
  if (heap == nullptr || handle < 0 || handle >= heap->handle_count) return 0;
  heap->handles[handle] = {kHeapStateEmptyHandle, nullptr};
  return 1;
}

// Finds the lowest empty entry, or grows the table. The entry stays marked empty until the caller
// fills it, so a second call before that returns the same index.
int heap_acquire_handle(Heap* heap, int* handle) {
  for (int i = 0; i < heap->handle_count; i++) {
    if (heap->handles[i].state == kHeapStateEmptyHandle) {
      *handle = i;
      return 1;
    }
  }
  int old = heap->handle_count;
  if (old > INT_MAX - kHeapHandleGrowth) return 0;
  // The table may move, so pointers and references to its entries do not survive this call. When
  // it fails, the old table stays in use.
  void* grown =
      internal_realloc(heap->handles, sizeof(HeapHandle) * size_t(old + kHeapHandleGrowth));
  if (grown == nullptr) return 0;
  heap->handles = static_cast<HeapHandle*>(grown);
  heap->handle_count = old + kHeapHandleGrowth;
  heap_clear_handles(heap, old, kHeapHandleGrowth);
  *handle = old;
  return 1;
}

// Returns either an arena block still marked and counted as free, perhaps larger than asked, or a
// new system block not yet counted and without a handle. heap_alloc does the splitting, counting
// and linking.
int heap_find_free_block(Heap* heap, int size, uint8_t** out, int heap_only) {
  if (heap == nullptr || out == nullptr || size <= 0) return 0;
  gather_free(heap);
  std::vector<uint8_t*>& free_list = work->free_list;
  if (!free_list.empty() && heap->free_size >= size) {
    // Needed by the search below and also by compact, which relies on ascending sizes.
    std::sort(free_list.begin(), free_list.end(), by_size);
    if (block_size(free_list.back()) >= size) {
      // The tightest fit: of free blocks of 20, 64 and 200 bytes, a request for 50 gets 64. The
      // test of the largest block above ensures that there is a match.
      auto fit = std::lower_bound(free_list.begin(), free_list.end(), size,
                                  [](const uint8_t* b, int want) { return block_size(b) < want; });
      *out = *fit;
      return 1;
    }
    if (build_runs(heap)) {
      uint8_t* block = compact(heap, size);
      if (block != nullptr) {
        *out = block;
        return 1;
      }
    } else {
      debug_printf("<[couldn't build moveable list]>\n");
    }
  }
  log_stats(heap);
  // Only the value 1 forbids system memory; any other value lets the request go on.
  if (heap_only == 1) return 0;
  debug_printf("Allocating block from system memory...\n");
  if (size > INT_MAX - kHeapBlockOverhead) return 0;
  uint8_t* block = static_cast<uint8_t*>(internal_malloc(size_t(size) + kHeapBlockOverhead));
  if (block == nullptr) {
    debug_printf("fatal error: internal_malloc() failed in heap_find_free_block()!\n");
    return 0;
  }
  make_block(block, size, kHeapStateSystem, -1);
  *out = block;
  return 1;
}

int heap_alloc(Heap* heap, int* handle, int size, int heap_only) {
  if (heap == nullptr || handle == nullptr || size <= 0) {
    debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", size);
    return 0;
  }
  uint8_t* block = nullptr;
  if (!heap_find_free_block(heap, size, &block, heap_only)) {
    debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", size);
    return 0;
  }
  int index = -1;
  // Without a handle an arena block simply stays free, but a system block has to be returned at
  // the end of this function.
  bool ok = heap_acquire_handle(heap, &index) != 0;
  int state = block_state(block);
  if (ok && state == kHeapStateFree) {
    int have = block_size(block);
    if (have - size > kHeapSplitThreshold) {
      // The size must shrink first, since block_next finds the start of the remainder through it.
      // With 1000 bytes free and 100 wanted, the remainder holds 900 less one overhead.
      set_size(block, size);
      make_block(block_next(block), have - size - kHeapBlockOverhead, kHeapStateFree, -1);
      heap->free_blocks++;
      heap->free_size -= kHeapBlockOverhead;
    }
    // Read again because it depends on the split: the size asked for, or the whole block with its
    // small surplus, all of which then counts as moveable.
    int got = block_size(block);
    set_state(block, kHeapStateMoveable);
    set_handle(block, index);
    heap->handles[index] = {kHeapStateMoveable, block};
    recount(heap, kHeapStateFree, kHeapStateMoveable, got);
    *handle = index;
    return 1;
  }
  if (ok && state == kHeapStateSystem) {
    set_handle(block, index);
    heap->handles[index] = {kHeapStateSystem, block};
    heap->system_blocks++;
    heap->system_size += size;
    *handle = index;
    return 1;
  }
  if (ok) {
    heap_release_handle(heap, index);
    debug_printf("Heap Error: Unknown block state during allocation.\n");
  }
  debug_printf("Heap Error: Could not acquire handle for new block.\n");
  if (state == kHeapStateSystem) internal_free(block);
  debug_printf("Heap Warning: Could not allocate block of %d bytes.\n", size);
  return 0;
}

int heap_free(Heap* heap, int handle) {
  if (heap == nullptr || !valid_handle(heap, handle)) {
    debug_printf("Heap Error: Could not deallocate block.\n");
    return 0;
  }
  check_block(heap, handle, "deallocate");
  HeapHandle& h = heap->handles[handle];
  uint8_t* block = h.block;
  // Read now, because a system block is gone by the time the counter needs its size.
  int size = block_size(block);
  switch (h.state) {
    case kHeapStateMoveable:
      // The block is only marked free; gather_free merges it with its neighbours at the next
      // search.
      set_state(block, kHeapStateFree);
      set_handle(block, -1);
      recount(heap, kHeapStateMoveable, kHeapStateFree, size);
      break;
    case kHeapStateSystem:
      internal_free(block);
      heap->system_blocks--;
      heap->system_size -= size;
      break;
    // A locked block is refused before its handle is released, so both stay usable and it can be
    // freed after heap_unlock.
    case kHeapStateLocked:
    case kHeapStateSystem | kHeapStateLocked:
      debug_printf("Heap Error: Attempt to deallocate locked block.\n");
      debug_printf("Heap Error: Could not deallocate block.\n");
      return 0;
    default:
      debug_printf("Heap Error: Unknown block state during deallocation.\n");
      debug_printf("Heap Error: Attempt to deallocate locked block.\n");
      debug_printf("Heap Error: Could not deallocate block.\n");
      return 0;
  }
  // From here on the number can be given to another block, so the caller must drop it.
  heap_release_handle(heap, handle);
  return 1;
}

// Locks do not nest: a second lock of the same block fails, and one unlock releases it.
int heap_lock(Heap* heap, int handle, uint8_t** data) {
  if (heap == nullptr || data == nullptr || !valid_handle(heap, handle)) {
    debug_printf("Heap Error: Could not lock block.\n");
    return 0;
  }
  check_block(heap, handle, "lock");
  HeapHandle& h = heap->handles[handle];
  int size = block_size(h.block);
  switch (h.state) {
    case kHeapStateMoveable:
      // A locked block breaks the runs that compact works on, which is what keeps the returned
      // pointer valid.
      h.state = kHeapStateLocked;
      set_state(h.block, kHeapStateLocked);
      recount(heap, kHeapStateMoveable, kHeapStateLocked, size);
      break;
    case kHeapStateSystem:
      // No recount here: the system counters cover locked and unlocked blocks alike.
      h.state = kHeapStateSystem | kHeapStateLocked;
      set_state(h.block, h.state);
      break;
    case kHeapStateLocked:
    case kHeapStateSystem | kHeapStateLocked:
      debug_printf("Heap Error: Attempt to lock a previously locked block.\n");
      debug_printf("Heap Error: Could not lock block.\n");
      return 0;
    default:
      debug_printf("Heap Error: Unknown block state during lock.\n");
      debug_printf("Heap Error: Attempt to lock a previously locked block.\n");
      debug_printf("Heap Error: Could not lock block.\n");
      return 0;
  }
  *data = h.block + kHeapBlockHeader;
  return 1;
}

int heap_unlock(Heap* heap, int handle) {
  if (heap == nullptr || !valid_handle(heap, handle)) {
    debug_printf("Heap Error: Could not unlock block.\n");
    return 0;
  }
  check_block(heap, handle, "unlock");
  HeapHandle& h = heap->handles[handle];
  int size = block_size(h.block);
  if (h.state == kHeapStateLocked) {
    h.state = kHeapStateMoveable;
    set_state(h.block, kHeapStateMoveable);
    // The block may move again, so a data pointer from heap_lock must not be used past this point.
    recount(heap, kHeapStateLocked, kHeapStateMoveable, size);
    return 1;
  }
  if (h.state == (kHeapStateSystem | kHeapStateLocked)) {
    h.state = kHeapStateSystem;
    set_state(h.block, kHeapStateSystem);
    return 1;
  }
  debug_printf("Heap Error: Attempt to unlock a previously unlocked block.\n");
  debug_printf("Heap Error: Could not unlock block.\n");
  return 0;
}

int heap_stats(const Heap* heap, char* text, size_t size) {
  if (heap == nullptr || text == nullptr || size == 0) return 0;
  // Text too long for the buffer is cut and still terminated, and the result is 1 even then.
  std::snprintf(text, size,
                "[Heap]\nTotal free blocks: %d\nTotal free size: %d\nTotal moveable blocks: "
                "%d\nTotal moveable size: %d\nTotal locked blocks: %d\nTotal locked size: "
                "%d\nTotal system blocks: %d\nTotal system size: %d\nTotal handles: %d\nTotal "
                "heaps: %d",
                heap->free_blocks, heap->free_size, heap->moveable_blocks, heap->moveable_size,
                heap->locked_blocks, heap->locked_size, heap->system_blocks, heap->system_size,
                heap->handle_count, live_heaps);
  return 1;
}

int heap_validate(Heap* heap) {
  if (heap == nullptr) return 0;
  debug_printf("Validating heap...\n");
  // The walk is led by the counters, not by the arena's end, so a count that is too high runs off
  // the end and is reported.
  int total = heap->free_blocks + heap->moveable_blocks + heap->locked_blocks;
  int counts[3] = {0, 0, 0};
  int sizes[3] = {0, 0, 0};
  uint8_t* b = heap->arena;
  for (int i = 0; i < total; i++) {
    if (!block_fits(heap, b)) {
      debug_printf("Ran off end of heap during validate!\n");
      return 0;
    }
    if (get_word(b, kFieldGuard) != kHeapGuardBegin) {
      debug_printf("Bad guard begin detected during validate.\n");
      return 0;
    }
    if (block_end_guard(b) != kHeapGuardEnd) {
      debug_printf("Bad guard end detected during validate.\n");
      return 0;
    }
    int state = block_state(b);
    // A block in any other state is left uncounted and so shows up below as a wrong number of
    // blocks.
    if (state >= 0 && state <= kHeapStateLocked) {
      counts[state]++;
      sizes[state] += block_size(b);
    }
    b = block_next(b);
  }
  const struct {
    int found;
    int kept;
    const char* text;
  } checks[] = {
      {counts[0], heap->free_blocks, "Invalid number of free blocks.\n"},
      {sizes[0], heap->free_size, "Invalid size of free blocks.\n"},
      {counts[1], heap->moveable_blocks, "Invalid number of moveable blocks.\n"},
      {sizes[1], heap->moveable_size, "Invalid size of moveable blocks.\n"},
      {counts[2], heap->locked_blocks, "Invalid number of locked blocks.\n"},
      {sizes[2], heap->locked_size, "Invalid size of locked blocks.\n"},
  };
  for (const auto& c : checks) {
    if (c.found != c.kept) {
      debug_printf("%s", c.text);
      return 0;
    }
  }
  // This speaks for the arena only; the system blocks checked next can still make the result 0.
  debug_printf("Heap is O.K.\n");
  int system_count = 0;
  int system_size = 0;
  for (int i = 0; i < heap->handle_count; i++) {
    const HeapHandle& h = heap->handles[i];
    if (!is_system(h)) continue;
    if (get_word(h.block, kFieldGuard) != kHeapGuardBegin) {
      debug_printf("Bad guard begin detected in system block during validate.\n");
      return 0;
    }
    if (block_end_guard(h.block) != kHeapGuardEnd) {
      debug_printf("Bad guard end detected in system block during validate.\n");
      return 0;
    }
    // Locked system blocks are included, as they are in the heap's own counters.
    system_count++;
    system_size += block_size(h.block);
  }
  if (system_count != heap->system_blocks) {
    debug_printf("Invalid number of system blocks.\n");
    return 0;
  }
  if (system_size != heap->system_size) {
    debug_printf("Invalid size of system blocks.\n");
    return 0;
  }
  return 1;
}
