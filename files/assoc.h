// Sorted string-keyed arrays: {key, datum} pairs kept in key order (ASCII
// case folded) and found by binary search. Each datum is a private copy of
// a fixed size. The arrays can be written to and read from a binary file
// (big-endian header), with optional functions converting each datum.
//
// Every call returns 0 or -1 unless noted; a record without the signature is
// refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr uint32_t kAssocSignature = 0xFEBAFEBA;

using AssocReadFunc = int (*)(FILE* file, void* datum, size_t size, int flags);
using AssocWriteFunc = int (*)(FILE* file, void* datum, size_t size, int flags);
using AssocLoadFunc = int (*)();
using AssocSaveFunc = int (*)();

struct AssocFuncs {
  AssocReadFunc read_datum;
  AssocWriteFunc write_datum;
  AssocLoadFunc load_func;  // not used
  AssocSaveFunc save_func;  // not used
  AssocReadFunc load_text;  // not used
};

struct AssocPair {
  char* key;
  void* datum;
};

struct AssocArray {
  uint32_t signature;
  int count;
  int capacity;
  size_t data_size;
  AssocFuncs funcs;
  AssocPair* entries;
};

using AssocMallocFunc = void* (*)(size_t size);
using AssocReallocFunc = void* (*)(void* ptr, size_t size);
using AssocFreeFunc = void (*)(void* ptr);

int assoc_init(AssocArray* array, int capacity, size_t data_size, const AssocFuncs* funcs);
int assoc_resize(AssocArray* array, int capacity);
int assoc_free(AssocArray* array);
// 0 and the key's index, or -1 and the index at which it would go.
int assoc_find(AssocArray* array, const char* key, int* index);
// The key's index or -1.
int assoc_search(AssocArray* array, const char* key);
int assoc_insert(AssocArray* array, const char* key, const void* data);
int assoc_delete(AssocArray* array, const char* key);
// Gives the key at `index` the spelling `key`, which must compare equal to
// it (another letter case); the array is left as it was when that fails.
int assoc_set_key(AssocArray* array, int index, const char* key);
int assoc_copy(AssocArray* dst, AssocArray* src);
// The index of the next key after `index` (-1: from the prefix's place)
// that is the prefix followed by its end, " (", " [" or "/TL"; else -1.
int assoc_find_prefix(AssocArray* array, const char* prefix, int index);
int assoc_load(FILE* file, AssocArray* array, int flags);
int assoc_save(FILE* file, AssocArray* array, int flags);
// All three given: use them; any null: back to the standard library's.
void assoc_register_mem(AssocMallocFunc malloc_fn, AssocReallocFunc realloc_fn,
                        AssocFreeFunc free_fn);

// The key order: ASCII capitals folded to small letters, then unsigned
// byte order.
int assoc_compare(const char* a, const char* b);
