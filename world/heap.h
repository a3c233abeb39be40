// The handle heap: one arena of moveable blocks named by handles. A block is
// locked in place while its data is used; unlocked blocks may be moved by
// compaction during any allocation. When the arena cannot serve a request a
// block may come from system memory instead. Every block carries a guard
// word on each side, checked and reported by every operation.
//
// Block layout (arena and system blocks alike): begin guard, data size,
// state, handle index (32 bits each), the data, end guard. Blocks follow
// one another at any byte offset, so their fields are read and written
// through byte copies.
//
// Operations return 1 on success and 0 on failure, and log through
// debug_printf.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kHeapGuardBegin = 0xDEADC0DE;
constexpr uint32_t kHeapGuardEnd = 0xACDCACDC;
// Header (four words) and end guard around the data of every block.
constexpr int kHeapBlockHeader = 16;
constexpr int kHeapBlockOverhead = 20;
// A free block is split only when more than this many bytes are left over.
constexpr int kHeapSplitThreshold = 148;
constexpr int kHeapHandleGrowth = 64;

enum HeapBlockState {
  kHeapStateFree = 0,
  kHeapStateMoveable = 1,
  kHeapStateLocked = 2,  // also the lock bit of a system block
  kHeapStateSystem = 4,
};
constexpr int kHeapStateEmptyHandle = -1;

struct HeapHandle {
  int state;       // a HeapBlockState, kHeapStateEmptyHandle when unused
  uint8_t* block;  // the block header, null when unused
};

struct Heap {
  int size;  // bytes of the arena
  int free_blocks;
  int moveable_blocks;
  int locked_blocks;
  int system_blocks;
  int handle_count;
  // Sums of data sizes (block overhead not counted).
  int free_size;
  int moveable_size;
  int locked_size;
  int system_size;
  HeapHandle* handles;
  uint8_t* arena;
};

// The arena holds size + size / 1024 bytes, one free block at first.
int heap_init(Heap* heap, int size);
int heap_exit(Heap* heap);
// heap_only 1 keeps the request inside the arena; any other value allows a
// block from system memory.
int heap_alloc(Heap* heap, int* handle, int size, int heap_only);
int heap_free(Heap* heap, int handle);
// The data address stays fixed until the unlock.
int heap_lock(Heap* heap, int handle, uint8_t** data);
int heap_unlock(Heap* heap, int handle);
// The statistics as text, cut to the buffer's size.
int heap_stats(const Heap* heap, char* text, size_t size);
// Walks the arena and the system blocks; 1 when every count, size and guard
// is right.
int heap_validate(Heap* heap);
// The search behind heap_alloc: merging, best fit, compaction, then system
// memory.
int heap_find_free_block(Heap* heap, int size, uint8_t** block, int heap_only);

int heap_handles_init(Heap* heap);
int heap_handles_exit(Heap* heap);
int heap_acquire_handle(Heap* heap, int* handle);
int heap_release_handle(Heap* heap, int handle);
int heap_clear_handles(Heap* heap, int first, int count);

// The number of heaps alive.
int heap_count();
// A block's fields (for the tests of damaged heaps).
uint8_t* heap_block_of(const Heap* heap, int handle);
