// Guarded memory: every block the library and game modules obtain comes
// through three replaceable hooks. The default hooks put a guard word on
// each side of the data and keep counts of blocks and bytes.
#pragma once

#include <cstddef>
#include <cstdint>

using MemAllocFunc = void* (*)(size_t size);
using MemReallocFunc = void* (*)(void* ptr, size_t size);
using MemFreeFunc = void (*)(void* ptr);

constexpr uint32_t kMemHeadGuard = 0xFEEDFACE;
constexpr uint32_t kMemTailGuard = 0xBEEFCAFE;
constexpr size_t kMemOverhead = 12;  // total size, head guard, tail guard

void* internal_malloc(size_t size);
void* internal_realloc(void* ptr, size_t size);
void internal_free(void* ptr);
char* internal_strdup(const char* text);

// Replaces the three hooks; ignored once the window system runs.
void mem_register_func(MemAllocFunc alloc, MemReallocFunc realloc, MemFreeFunc free);
// Prints the statistics through debug_printf (default hooks only).
void mem_check();
// Writes the size and both guards into a raw block of total_size bytes and
// returns the data address.
void* mem_prep_block(void* raw, size_t total_size);

void* mem_debug_malloc(size_t size);
void* mem_debug_realloc(void* ptr, size_t size);
void mem_debug_free(void* ptr);

struct MemStats {
  int blocks;
  int max_blocks;
  uint32_t bytes;
  uint32_t max_bytes;
};
MemStats mem_get_stats();

// Called by the window system when it starts: the hooks are fixed from then on.
void mem_lock_hooks();
