// Allocation wrappers of the script library. Every block comes through three
// replaceable hooks (the standard allocator by default); each call carries the
// caller's module name and line, never returns null, and ends the process with
// a message when memory runs out.
#pragma once

#include <cstddef>

using IntmemMallocFunc = void* (*)(size_t size);
using IntmemReallocFunc = void* (*)(void* ptr, size_t size);
using IntmemFreeFunc = void (*)(void* ptr);
using IntmemErrorFunc = void (*)(const char* text);

void intmemSetAllocators(IntmemMallocFunc malloc_func, IntmemReallocFunc realloc_func,
                         IntmemFreeFunc free_func);
void intmemSetErrorFunc(IntmemErrorFunc func);

void* intmemMalloc(size_t size, const char* file, int line);
void* intmemRealloc(void* ptr, size_t size, const char* file, int line);
void* intmemCalloc(size_t count, size_t size, const char* file, int line);
char* intmemStrdup(const char* text, const char* file, int line);
void intmemFree(void* ptr, const char* file, int line);

// Prints the failure through the error printer and exits with status 1.
[[noreturn]] void intmemAllocFailed(const char* operation, size_t size, const char* file, int line);

// printf-style output through the error printer; 0 and nothing when none is set.
int intmemErrorPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
