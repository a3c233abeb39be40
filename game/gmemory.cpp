/*
 * Hands the platform's allocator to three libraries and offers wrappers that allocate through the
 * script library's layer. Call gmemory_init first, so that the wrappers reach the platform's
 * allocator; their blocks go back through gmemory_free or gmemory_realloc, not straight to the
 * platform.
 */
#include "game/gmemory.h"

#include "files/assoc.h"
#include "files/db.h"
#include "int/memdbg.h"
#include "platform/mem.h"

namespace {

void* gmemory_int_malloc(size_t size) { return internal_malloc(size); }
void* gmemory_int_realloc(void* ptr, size_t size) { return internal_realloc(ptr, size); }
void gmemory_int_free(void* ptr) { internal_free(ptr); }

}  // namespace

int gmemory_init() {
  assoc_register_mem(internal_malloc, internal_realloc, internal_free);
  db_register_mem(internal_malloc, internal_strdup, internal_free);
  intmemSetAllocators(gmemory_int_malloc, gmemory_int_realloc, gmemory_int_free);
  return 0;
}

void* gmemory_malloc(size_t size) { return intmemMalloc(size, "gmemory", 22); }
void* gmemory_realloc(void* ptr, size_t size) { return intmemRealloc(ptr, size, "gmemory", 26); }
void gmemory_free(void* ptr) { intmemFree(ptr, "gmemory", 30); }
char* gmemory_strdup(const char* text) { return intmemStrdup(text, "gmemory", 34); }
