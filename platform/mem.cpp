/*
 * Routes allocation, resizing and freeing through three hooks and supplies the default ones, which
 * wrap each block in a size word and two guard words. Callers get a pointer 8 bytes into the real
 * heap block, so memory from the default hooks must go back through them and not straight to
 * std::free. Resizing and freeing read the stored size to find the tail guard and to correct the
 * byte count.
 */
#include "platform/mem.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/debug.h"

namespace {

MemAllocFunc alloc_hook = mem_debug_malloc;
MemReallocFunc realloc_hook = mem_debug_realloc;
MemFreeFunc free_hook = mem_debug_free;
bool hooks_locked = false;

MemStats stats = {};

// Layout of a block: [total size][head guard][data ...][tail guard]. The
// tail guard follows the data directly, so it may be unaligned.
uint32_t read_word(const unsigned char* p) {
  // Copying bytes avoids an unaligned 32-bit access: 10 bytes of data put the tail guard at offset
  // 18.
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void write_word(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

unsigned char* block_of(void* data) { return static_cast<unsigned char*>(data) - 8; }

void add_bytes(uint32_t n) {
  stats.bytes += n;
  if (stats.bytes > stats.max_bytes) stats.max_bytes = stats.bytes;
}

void add_block() {
  stats.blocks++;
  if (stats.blocks > stats.max_blocks) stats.max_blocks = stats.blocks;
}

// Only prints what it finds, so the caller carries on with the block either way. It has to run
// before the block is freed or its guards are rewritten.
void mem_check_block(unsigned char* block) {
  uint32_t total = read_word(block);
  if (read_word(block + 4) != kMemHeadGuard) debug_printf("Memory header stomped.\n");
  // A write before the block that reached its size word too would send the
  // footer test outside the block: such a size is not followed.
  if (total < kMemOverhead || total > malloc_usable_size(block)) return;
  if (read_word(block + total - 4) != kMemTailGuard) debug_printf("Memory footer stomped.\n");
}

}  // namespace

void* internal_malloc(size_t size) { return alloc_hook(size); }
void* internal_realloc(void* ptr, size_t size) { return realloc_hook(ptr, size); }
void internal_free(void* ptr) { free_hook(ptr); }

char* internal_strdup(const char* text) {
  if (text == nullptr) return nullptr;
  size_t len = std::strlen(text);
  char* copy = static_cast<char*>(internal_malloc(len == 0 ? 2 : len + 1));
  if (copy != nullptr) std::memcpy(copy, text, len + 1);
  return copy;
}

void mem_register_func(MemAllocFunc alloc, MemReallocFunc realloc, MemFreeFunc free) {
  if (hooks_locked) return;
  alloc_hook = alloc;
  realloc_hook = realloc;
  free_hook = free;
}

void mem_lock_hooks() { hooks_locked = true; }

void mem_check() {
  // The counters are kept by the default hooks alone, so with another allocator there is nothing
  // meaningful to print.
  if (alloc_hook != mem_debug_malloc) return;
  debug_printf("Current memory allocated: %6d blocks, %9u bytes total\n", stats.blocks,
               stats.bytes);
  debug_printf("Max memory allocated:     %6d blocks, %9u bytes total\n", stats.max_blocks,
               stats.max_bytes);
}

MemStats mem_get_stats() { return stats; }

void* mem_prep_block(void* raw, size_t total_size) {
  auto* block = static_cast<unsigned char*>(raw);
  write_word(block, uint32_t(total_size));
  write_word(block + 4, kMemHeadGuard);
  write_word(block + total_size - 4, kMemTailGuard);
  return block + 8;
}

void* mem_debug_malloc(size_t size) {
  // The limit keeps the total, overhead included, within the 32-bit size word.
  if (size == 0 || size > 0xFFFFFFFFu - kMemOverhead) return nullptr;
  void* raw = std::malloc(size + kMemOverhead);
  if (raw == nullptr) return nullptr;
  void* data = mem_prep_block(raw, size + kMemOverhead);
  add_block();
  add_bytes(uint32_t(size + kMemOverhead));
  return data;
}

void* mem_debug_realloc(void* ptr, size_t size) {
  if (ptr == nullptr) return alloc_hook(size);
  if (size > 0xFFFFFFFFu - kMemOverhead) return nullptr;
  unsigned char* block = block_of(ptr);
  uint32_t old_total = read_word(block);
  // The old size comes off before the new one is added, so the peak never counts both for one
  // block.
  stats.bytes -= old_total;
  mem_check_block(block);
  if (size == 0) {
    std::free(block);
    stats.blocks--;
    return nullptr;
  }
  void* raw = std::realloc(block, size + kMemOverhead);
  if (raw == nullptr) {
    // A failed std::realloc leaves the old block intact, so its bytes count again and the caller
    // still owns ptr.
    stats.bytes += old_total;
    debug_printf("(%s,%u): ", "Memory", 195u);
    debug_printf("Realloc failure.\n");
    return nullptr;
  }
  add_bytes(uint32_t(size + kMemOverhead));
  // The tail guard has to move with the end of the data: growing from 10 to 20 bytes takes it from
  // offset 18 to 28.
  return mem_prep_block(raw, size + kMemOverhead);
}

void mem_debug_free(void* ptr) {
  if (ptr == nullptr) return;
  unsigned char* block = block_of(ptr);
  mem_check_block(block);
  stats.bytes -= read_word(block);
  std::free(block);
  stats.blocks--;
}
