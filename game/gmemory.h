// The memory hooks: the platform's allocator handed to the libraries that
// allocate through hooks, and allocation wrappers over the script library's
// allocator.
#pragma once

#include <cstddef>

// Hands the platform's allocator to the sorted string-keyed arrays, the file
// layer and the script library. 0.
int gmemory_init();
void* gmemory_malloc(size_t size);
void* gmemory_realloc(void* ptr, size_t size);
void gmemory_free(void* ptr);
char* gmemory_strdup(const char* text);
