/*
 * Keeps string-keyed pairs in one contiguous array ordered by assoc_compare, so lookup is a binary
 * search and inserting or deleting shifts the tail. assoc_find yields either the match or the
 * place where the key belongs, and the insert, delete, search and prefix calls build on that.
 * assoc_init sets the signature last, and calls that need an existing array refuse one without it.
 * Keys and data are copied into blocks from three allocation functions shared by all arrays.
 * Saving and loading use the same layout: four big-endian words, then for each pair a length byte,
 * the key and the datum.
 */
#include "files/assoc.h"

#include <cstdlib>
#include <cstring>

#include "files/dfile.h"

namespace {

void* std_malloc(size_t size) { return std::malloc(size); }
void* std_realloc(void* ptr, size_t size) { return std::realloc(ptr, size); }
void std_free(void* ptr) { std::free(ptr); }

// The three are replaced as a set, because a block must go back through the partner of the
// function that made it. Changing them while an array still holds blocks would mix allocators.
AssocMallocFunc mem_alloc = std_malloc;
AssocReallocFunc mem_realloc = std_realloc;
AssocFreeFunc mem_free = std_free;

bool valid(const AssocArray* array) {
  return array != nullptr && array->signature == kAssocSignature;
}

// Folds ASCII capitals only, whatever the locale: 'Q' (81) becomes 'q' (113), and bytes from 128
// up pass unchanged.
int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int write_be32(FILE* file, uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return std::fwrite(b, 1, 4, file) == 4 ? 0 : -1;
}

int read_be32(FILE* file, uint32_t* v) {
  uint8_t b[4];
  if (std::fread(b, 1, 4, file) != 4) return -1;
  *v = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  return 0;
}

// Leaves the signature, data size and functions alone, so assoc_load can refill the same record.
// Each datum is freed as a flat block; whatever its bytes point to must be released by the caller
// first, as config_exit does.
void free_pairs(AssocArray* array) {
  for (int i = 0; i < array->count; i++) {
    if (array->entries[i].key != nullptr) mem_free(array->entries[i].key);
    if (array->entries[i].datum != nullptr) mem_free(array->entries[i].datum);
  }
  if (array->entries != nullptr) mem_free(array->entries);
  array->entries = nullptr;
  array->count = 0;
}

}  // namespace

// Keys sort as archive names do.
int assoc_compare(const char* a, const char* b) { return dfile_compare_names(a, b); }

void assoc_register_mem(AssocMallocFunc malloc_fn, AssocReallocFunc realloc_fn,
                        AssocFreeFunc free_fn) {
  if (malloc_fn != nullptr && realloc_fn != nullptr && free_fn != nullptr) {
    mem_alloc = malloc_fn;
    mem_realloc = realloc_fn;
    mem_free = free_fn;
  } else {
    mem_alloc = std_malloc;
    mem_realloc = std_realloc;
    mem_free = std_free;
  }
}

int assoc_init(AssocArray* array, int capacity, size_t data_size, const AssocFuncs* funcs) {
  if (array == nullptr) return -1;
  // Stays zero until the end, so a record whose allocation failed is refused by later calls.
  array->signature = 0;
  array->capacity = capacity;
  array->data_size = data_size;
  array->count = 0;
  if (funcs != nullptr) {
    array->funcs = *funcs;
  } else {
    std::memset(&array->funcs, 0, sizeof(array->funcs));
  }
  array->entries = nullptr;
  if (capacity > 0) {
    array->entries = static_cast<AssocPair*>(mem_alloc(sizeof(AssocPair) * size_t(capacity)));
    if (array->entries == nullptr) return -1;
  } else {
    // A negative capacity is stored as zero, which the growth formula in assoc_insert can start
    // from.
    array->capacity = 0;
  }
  array->signature = kAssocSignature;
  return 0;
}

int assoc_resize(AssocArray* array, int capacity) {
  if (!valid(array) || capacity < array->count || capacity < 0) return -1;
  if (capacity == 0) {
    if (array->entries != nullptr) mem_free(array->entries);
    array->entries = nullptr;
    array->capacity = 0;
    return 0;
  }
  // The result is held apart until it is known to be non-null, so a failed call leaves the old
  // entries and capacity usable. An array without entries goes to mem_alloc, so the registered
  // realloc never receives a null pointer from here.
  void* grown = array->entries == nullptr
                    ? mem_alloc(sizeof(AssocPair) * size_t(capacity))
                    : mem_realloc(array->entries, sizeof(AssocPair) * size_t(capacity));
  if (grown == nullptr) return -1;
  array->entries = static_cast<AssocPair*>(grown);
  array->capacity = capacity;
  return 0;
}

int assoc_free(AssocArray* array) {
  if (!valid(array)) return -1;
  free_pairs(array);
  // Wiping the record also removes the signature, so freeing it a second time just returns -1.
  std::memset(array, 0, sizeof(*array));
  return 0;
}

int assoc_find(AssocArray* array, const char* key, int* index) {
  if (!valid(array) || key == nullptr) {
    if (index != nullptr) *index = 0;
    return -1;
  }
  if (array->count == 0) {
    if (index != nullptr) *index = 0;
    return -1;
  }
  int lo = 0;
  int hi = array->count - 1;
  int mid = 0;
  int cmp = 0;
  while (lo <= hi) {
    mid = (lo + hi) / 2;
    cmp = assoc_compare(key, array->entries[mid].key);
    if (cmp == 0) {
      if (index != nullptr) *index = mid;
      return 0;
    }
    if (cmp < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  // The last probe always borders the gap, so the key belongs just after it when greater, else in
  // its place. With keys a, c, e and the search key d, the probes are c at 1 (greater) and e at 2
  // (smaller), giving index 2.
  if (index != nullptr) *index = cmp > 0 ? mid + 1 : mid;
  return -1;
}

int assoc_search(AssocArray* array, const char* key) {
  int index;
  return assoc_find(array, key, &index) == 0 ? index : -1;
}

int assoc_insert(AssocArray* array, const char* key, const void* data) {
  if (!valid(array) || key == nullptr) return -1;
  int index;
  if (assoc_find(array, key, &index) == 0) return -1;
  if (array->count == array->capacity) {
    // Bounds the doubling below so that it stays within int. From zero the capacity grows 2, 6,
    // 14, 30; from 10 it grows 22, 46.
    if (array->capacity > (1 << 29)) return -1;
    if (assoc_resize(array, 2 * array->capacity + 2) != 0) return -1;
  }
  size_t key_size = std::strlen(key) + 1;
  char* key_copy = static_cast<char*>(mem_alloc(key_size));
  if (key_copy == nullptr) return -1;
  std::memcpy(key_copy, key, key_size);
  void* datum = nullptr;
  // With null data or a data size of zero the pair is kept with a null datum, which readers of the
  // entries must expect.
  if (data != nullptr && array->data_size > 0) {
    datum = mem_alloc(array->data_size);
    if (datum == nullptr) {
      mem_free(key_copy);
      return -1;
    }
    std::memcpy(datum, data, array->data_size);
  }
  // Both copies exist by now, so any earlier failure has left the pairs as they were. Inserting at
  // the end moves zero bytes.
  std::memmove(&array->entries[index + 1], &array->entries[index],
               sizeof(AssocPair) * size_t(array->count - index));
  array->entries[index].key = key_copy;
  array->entries[index].datum = datum;
  array->count++;
  return 0;
}

int assoc_set_key(AssocArray* array, int index, const char* key) {
  if (!valid(array) || key == nullptr || index < 0 || index >= array->count) return -1;
  // A key that compares equal keeps its place in the order, so nothing has to be moved.
  if (assoc_compare(array->entries[index].key, key) != 0) return -1;
  size_t key_size = std::strlen(key) + 1;
  char* key_copy = static_cast<char*>(mem_alloc(key_size));
  if (key_copy == nullptr) return -1;
  std::memcpy(key_copy, key, key_size);
  // The old key goes only after the copy is made, so the argument may even be the stored string
  // itself.
  mem_free(array->entries[index].key);
  array->entries[index].key = key_copy;
  return 0;
}

int assoc_delete(AssocArray* array, const char* key) {
  if (!valid(array) || key == nullptr) return -1;
  int index;
  if (assoc_find(array, key, &index) != 0) return -1;
  mem_free(array->entries[index].key);
  if (array->entries[index].datum != nullptr) mem_free(array->entries[index].datum);
  // Closes the gap: with five pairs and index 1, three pairs move down. The capacity is not
  // reduced.
  std::memmove(&array->entries[index], &array->entries[index + 1],
               sizeof(AssocPair) * size_t(array->count - index - 1));
  array->count--;
  return 0;
}

// The destination is initialised without freeing what it held, so it must be new or already freed.
// Data are copied byte for byte, so pointers inside them end up shared by both arrays. If an
// insert fails, the destination is still valid and holds the pairs copied so far, which assoc_free
// can release.
int assoc_copy(AssocArray* dst, AssocArray* src) {
  if (dst == nullptr || !valid(src)) return -1;
  if (assoc_init(dst, src->capacity, src->data_size, &src->funcs) != 0) return -1;
  for (int i = 0; i < src->count; i++) {
    if (assoc_insert(dst, src->entries[i].key, src->entries[i].datum) != 0) return -1;
  }
  return 0;
}

int assoc_find_prefix(AssocArray* array, const char* prefix, int index) {
  if (!valid(array) || prefix == nullptr) return -1;
  int at;
  if (index == -1) {
    // The result is ignored on purpose: an exact match and the insertion point are both the first
    // place where a key starting with the prefix can stand.
    assoc_find(array, prefix, &at);
  } else {
    at = index + 1;
  }
  // Just this one candidate is tested, so a walk that passes each result back in ends at the first
  // key that does not qualify.
  if (at < 0 || at >= array->count) return -1;
  const char* key = array->entries[at].key;
  size_t n = std::strlen(prefix);
  for (size_t i = 0; i < n; i++) {
    if (key[i] == '\0' ||
        fold(static_cast<unsigned char>(key[i])) != fold(static_cast<unsigned char>(prefix[i]))) {
      return -1;
    }
  }
  const char* rest = key + n;
  // For the prefix "sword" this accepts "Sword", "sword (2)" and "sword/TL" but not "swords". Each
  // later character is read only when the one before it matched, so the test never runs past the
  // terminator.
  if (rest[0] == '\0' || (rest[0] == ' ' && (rest[1] == '(' || rest[1] == '[')) ||
      (rest[0] == '/' && rest[1] == 'T' && rest[2] == 'L')) {
    return at;
  }
  return -1;
}

int assoc_save(FILE* file, AssocArray* array, int flags) {
  if (file == nullptr || !valid(array)) return -1;
  if (write_be32(file, uint32_t(array->count)) != 0) return -1;
  if (write_be32(file, uint32_t(array->capacity)) != 0) return -1;
  if (write_be32(file, uint32_t(array->data_size)) != 0) return -1;
  // The reader consumes this fourth word and ignores its value.
  if (write_be32(file, 0) != 0) return -1;
  for (int i = 0; i < array->count; i++) {
    const AssocPair& pair = array->entries[i];
    size_t len = std::strlen(pair.key);
    if (len > 255) return -1;  // the length is one byte in the file
    if (std::fputc(int(len), file) == EOF) return -1;
    if (len > 0 && std::fwrite(pair.key, 1, len, file) != len) return -1;
    if (array->data_size > 0) {
      if (array->funcs.write_datum != nullptr) {
        // The function is also called for a null datum and has to write something its reading
        // counterpart can take back.
        if (array->funcs.write_datum(file, pair.datum, array->data_size, flags) != 0) return -1;
      } else if (pair.datum != nullptr) {
        if (std::fwrite(pair.datum, 1, array->data_size, file) != array->data_size) return -1;
      } else {
        // A null datum is written as zero bytes so that the record keeps its size.
        for (size_t k = 0; k < array->data_size; k++) {
          if (std::fputc(0, file) == EOF) return -1;
        }
      }
    }
  }
  return 0;
}

// Replaces the old contents. The functions are not part of the file, so the array must already
// have been given its read_datum through assoc_init.
int assoc_load(FILE* file, AssocArray* array, int flags) {
  if (file == nullptr || !valid(array)) return -1;
  free_pairs(array);
  array->capacity = 0;
  uint32_t count, capacity, data_size, reserved;
  if (read_be32(file, &count) != 0 || read_be32(file, &capacity) != 0 ||
      read_be32(file, &data_size) != 0 || read_be32(file, &reserved) != 0) {
    return -1;
  }
  // Sizes from the file are bounded before anything is allocated from them.
  if (int32_t(capacity) <= 0) {
    array->data_size = data_size;
    return 0;
  }
  if (count > capacity || capacity > (1u << 24) || data_size > (1u << 24)) return -1;
  array->entries = static_cast<AssocPair*>(mem_alloc(sizeof(AssocPair) * capacity));
  if (array->entries == nullptr) return -1;
  array->capacity = int(capacity);
  array->data_size = data_size;
  for (uint32_t i = 0; i < count; i++) {
    int len = std::fgetc(file);
    if (len == EOF) return -1;
    // The length byte is at most 255, so the key block never exceeds 256 bytes.
    char* key = static_cast<char*>(mem_alloc(size_t(len) + 1));
    if (key == nullptr) return -1;
    if (len > 0 && std::fread(key, 1, size_t(len), file) != size_t(len)) {
      mem_free(key);
      return -1;
    }
    key[len] = '\0';
    void* datum = nullptr;
    if (data_size > 0) {
      datum = mem_alloc(data_size);
      if (datum == nullptr) {
        mem_free(key);
        return -1;
      }
      int rc = array->funcs.read_datum != nullptr
                   ? array->funcs.read_datum(file, datum, data_size, flags)
                   : (std::fread(datum, 1, data_size, file) == data_size ? 0 : -1);
      if (rc != 0) {
        mem_free(key);
        mem_free(datum);
        return -1;
      }
    }
    array->entries[i].key = key;
    array->entries[i].datum = datum;
    // Raised only once the pair is complete, so after a failure assoc_free releases exactly the
    // pairs stored so far. Pairs keep the file's order, and searching relies on that being the key
    // order assoc_save writes.
    array->count = int(i) + 1;
  }
  return 0;
}
