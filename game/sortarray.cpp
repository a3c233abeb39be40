/*
 * Keeps records in one heap block sorted by key, so that a single binary search serves lookup,
 * insertion and removal. The search yields a position even on a miss, and insertion opens its gap
 * there; removal closes the gap again, so the block stays dense. Growth may move the block, so a
 * record pointer obtained earlier must not be used after an insertion. The stream functions
 * transfer the records field by field and stop at the first failure.
 */
#include "game/sortarray.h"

#include <cstring>

#include "files/db.h"
#include "platform/mem.h"

namespace {

// A bound on capacities read from files, far above any real use, so that a
// damaged header cannot ask for an absurd block.
constexpr int32_t kMaxFileCapacity = 1 << 20;

}  // namespace

// The fields are cleared before anything can fail, so a failed call leaves an empty array that
// sortarray_free accepts. An array that still owns records must be freed first, because its
// pointer is overwritten here.
int sortarray_create(SortArray* array, int capacity) {
  array->count = 0;
  array->capacity = 0;
  array->records = nullptr;
  if (capacity <= 0) return -1;
  auto* records =
      static_cast<SortRecord*>(internal_malloc(sizeof(SortRecord) * static_cast<size_t>(capacity)));
  if (records == nullptr) return -1;
  array->records = records;
  array->capacity = capacity;
  return 0;
}

int sortarray_free(SortArray* array) {
  if (array->records != nullptr) internal_free(array->records);
  array->records = nullptr;
  array->count = 0;
  array->capacity = 0;
  return 0;
}

int sortarray_grow(SortArray* array, int capacity) {
  if (capacity < array->count || capacity <= 0) return -1;
  auto* records = static_cast<SortRecord*>(
      internal_realloc(array->records, sizeof(SortRecord) * static_cast<size_t>(capacity)));
  // The fields change only after the allocation succeeds; on failure the array keeps its old
  // pointer and capacity.
  if (records == nullptr) return -1;
  array->records = records;
  array->capacity = capacity;
  return 0;
}

int sortarray_find_index(const SortArray* array, int32_t key, int* index) {
  int low = 0;
  int high = array->count - 1;
  // Keys before low are smaller than the wanted key and keys after high are larger, so low is the
  // insertion point once the range is empty. With keys 10, 20, 30 and key 25, mid 1 sets low to 2,
  // mid 2 sets high to 1, and the index is 2.
  while (low <= high) {
    int mid = low + (high - low) / 2;
    int32_t here = array->records[mid].key;
    if (here == key) {
      *index = mid;
      return 0;
    }
    if (here < key) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  *index = low;
  return -1;
}

SortRecord* sortarray_find(SortArray* array, int32_t key) {
  int index;
  if (sortarray_find_index(array, key, &index) != 0) return nullptr;
  return &array->records[index];
}

int sortarray_insert(SortArray* array, const SortRecord* record) {
  int index;
  if (sortarray_find_index(array, record->key, &index) == 0) return -1;
  if (array->count >= array->capacity) {
    // Doubling 0 would give no room, so an array without capacity starts at 1.
    int capacity = array->capacity > 0 ? array->capacity * 2 : 1;
    if (sortarray_grow(array, capacity) != 0) return -1;
  }
  // The ranges overlap, hence memmove. An insertion at the end moves zero bytes.
  memmove(&array->records[index + 1], &array->records[index],
          sizeof(SortRecord) * static_cast<size_t>(array->count - index));
  array->records[index] = *record;
  array->count++;
  return 0;
}

int sortarray_remove(SortArray* array, int32_t key) {
  int index;
  if (sortarray_find_index(array, key, &index) != 0) return -1;
  memmove(&array->records[index], &array->records[index + 1],
          sizeof(SortRecord) * static_cast<size_t>(array->count - index - 1));
  array->count--;
  return 0;
}

int sortarray_copy(SortArray* dest, const SortArray* source) {
  if (sortarray_create(dest, source->capacity) != 0) return -1;
  for (int i = 0; i < source->count; ++i) {
    // A failed insertion abandons the whole copy, so dest is never left partly filled.
    if (sortarray_insert(dest, &source->records[i]) != 0) {
      sortarray_free(dest);
      return -1;
    }
  }
  return 0;
}

int sortarray_read_records(XFile* stream, SortArray* array) {
  for (int i = 0; i < array->count; ++i) {
    SortRecord* record = &array->records[i];
    if (db_fread_int(stream, &record->key) != 0) return -1;
    if (db_fread_int(stream, &record->value1) != 0) return -1;
    if (db_fread_int(stream, &record->value2) != 0) return -1;
  }
  return 0;
}

int sortarray_write_records(XFile* stream, const SortArray* array) {
  for (int i = 0; i < array->count; ++i) {
    const SortRecord* record = &array->records[i];
    if (db_fwrite_int(stream, record->key) != 0) return -1;
    if (db_fwrite_int(stream, record->value1) != 0) return -1;
    if (db_fwrite_int(stream, record->value2) != 0) return -1;
  }
  return 0;
}

int sortarray_read(XFile* stream, SortArray* array) {
  int count;
  int capacity;
  array->count = 0;
  array->capacity = 0;
  array->records = nullptr;
  if (db_fread_int(stream, &count) != 0) return -1;
  if (db_fread_int(stream, &capacity) != 0) return -1;
  if (count < 0 || capacity <= 0 || count > capacity || capacity > kMaxFileCapacity) return -1;
  if (sortarray_create(array, capacity) != 0) return -1;
  // The count must be set before the records are read, because sortarray_read_records takes its
  // loop bound from it.
  array->count = count;
  if (sortarray_read_records(stream, array) != 0) {
    sortarray_free(array);
    return -1;
  }
  return 0;
}

int sortarray_write(XFile* stream, const SortArray* array) {
  if (db_fwrite_int(stream, array->count) != 0) return -1;
  if (db_fwrite_int(stream, array->capacity) != 0) return -1;
  return sortarray_write_records(stream, array);
}
