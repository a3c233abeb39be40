// Sorted arrays of integer-keyed records: each record is {key, first value,
// second value}, kept in ascending key order with unique keys. The file form
// is big-endian: count, capacity, then count records.
//
// Every call returns 0 or -1.
#pragma once

#include <cstdint>

struct XFile;

struct SortRecord {
  int32_t key;
  int32_t value1;
  int32_t value2;
};

struct SortArray {
  int32_t count;
  int32_t capacity;
  SortRecord* records;
};

// An empty array with room for `capacity` records (above 0).
int sortarray_create(SortArray* array, int capacity);
// Frees the records; count and capacity become 0.
int sortarray_free(SortArray* array);
// A new capacity, refused below the count.
int sortarray_grow(SortArray* array, int capacity);
// Found: 0 and its index. Not found: -1 and the index at which the key
// would be inserted (0 for an empty array).
int sortarray_find_index(const SortArray* array, int32_t key, int* index);
// The record of a key, or null.
SortRecord* sortarray_find(SortArray* array, int32_t key);
// Inserts in key order, doubling the capacity when full; -1 when the key is
// present.
int sortarray_insert(SortArray* array, const SortRecord* record);
// -1 when the key is absent.
int sortarray_remove(SortArray* array, int32_t key);
// dest becomes a new array of the source's capacity holding its records.
int sortarray_copy(SortArray* dest, const SortArray* source);

// The whole array: header and records. Reading allocates the records by the
// capacity read; a header whose count exceeds its capacity is refused.
int sortarray_read(XFile* stream, SortArray* array);
int sortarray_write(XFile* stream, const SortArray* array);
// Only the `count` records after the header.
int sortarray_read_records(XFile* stream, SortArray* array);
int sortarray_write_records(XFile* stream, const SortArray* array);
