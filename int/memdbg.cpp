/*
 * Hands out heap memory through three replaceable functions and ends the process when an
 * allocation fails, so callers need no null test. Failures are reported with the caller's file and
 * line through one replaceable printer. The message is built in a shared static buffer.
 */
#include "int/memdbg.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void default_error_printer(const char* text) { printf("%s", text); }

IntmemMallocFunc g_malloc = malloc;
IntmemReallocFunc g_realloc = realloc;
IntmemFreeFunc g_free = free;
IntmemErrorFunc g_error = default_error_printer;

char g_message[256];

}  // namespace

// The three belong together, because blocks from one allocator go to the matching realloc and
// free. Switch before the first allocation.
void intmemSetAllocators(IntmemMallocFunc malloc_func, IntmemReallocFunc realloc_func,
                         IntmemFreeFunc free_func) {
  g_malloc = malloc_func;
  g_realloc = realloc_func;
  g_free = free_func;
}

void intmemSetErrorFunc(IntmemErrorFunc func) { g_error = func; }

// Text beyond 255 characters is cut, but the returned length is that of the full text. Without a
// printer the result is 0.
int intmemErrorPrintf(const char* format, ...) {
  if (g_error == nullptr) return 0;
  va_list args;
  va_start(args, format);
  int length = vsnprintf(g_message, sizeof(g_message), format, args);
  va_end(args);
  g_error(g_message);
  return length;
}

void intmemAllocFailed(const char* operation, size_t size, const char* file, int line) {
  intmemErrorPrintf("%s: Error allocating block of size %ld (%x), %s %d\n", operation,
                    static_cast<long>(size), static_cast<unsigned>(size), file, line);
  exit(1);
}

void* intmemMalloc(size_t size, const char* file, int line) {
  void* block = g_malloc(size);
  if (block == nullptr) intmemAllocFailed("malloc", size, file, line);
  return block;
}

// A null result ends the process, also when the size was 0.
void* intmemRealloc(void* ptr, size_t size, const char* file, int line) {
  void* block = g_realloc(ptr, size);
  if (block == nullptr) intmemAllocFailed("realloc", size, file, line);
  return block;
}

void* intmemCalloc(size_t count, size_t size, const char* file, int line) {
  size_t total = count * size;
  // A product that wraps around would hand back a block smaller than asked.
  bool wrapped = size != 0 && total / size != count;
  void* block = wrapped ? nullptr : g_malloc(total);
  if (block == nullptr) intmemAllocFailed("calloc", total, file, line);
  memset(block, 0, total);
  return block;
}

char* intmemStrdup(const char* text, const char* file, int line) {
  // The terminating zero is counted in the allocation and copied along.
  size_t length = strlen(text);
  char* copy = static_cast<char*>(g_malloc(length + 1));
  if (copy == nullptr) intmemAllocFailed("strdup", length + 1, file, line);
  memcpy(copy, text, length + 1);
  return copy;
}

void intmemFree(void* ptr, const char* file, int line) {
  // Unlike the standard free, a null pointer is reported and ends the process.
  if (ptr == nullptr) {
    intmemErrorPrintf("free: free of a null ptr, %s %d\n", file, line);
    exit(1);
  }
  g_free(ptr);
}
