/*
 * Passes stream calls on to the xfile layer after asserting their pointers, and adds progress
 * reports, big-endian values and sorted file listings. The callback, its chunk size and the
 * running count are static and shared by all streams; reads through db_fread, db_fgetc, db_fgets
 * and, while a callback is set, db_read_to_buf advance the count. db_init adds search paths. Each
 * successful listing is recorded in a linked list, which is how db_free_file_list finds what
 * belongs to the array it is given.
 */
#include "files/db.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/dfile.h"
#include "platform/debug.h"

namespace {

// The loop wrapper makes the macro a single statement, so it can stand in an if without braces.
// The line reported is that of the call.
#define DB_ASSERT(x, name)                            \
  do {                                                \
    if (!(x)) file_assert_fail(name, "db", __LINE__); \
  } while (0)

// A null callback means progress is off. While one is set, the chunk is positive and the count
// stays below it between calls, which read_counted relies on to ask for at least one byte.
ProgressCallback progress_fn = nullptr;
int progress_chunk = 0;
int progress_count = 0;

// Every list handed out by db_get_file_list, found again by its array.
struct FileList {
  XFileList list;  // count = strings owned (duplicates included)
  FileList* next;
};
FileList* file_lists = nullptr;

// Reads `total` bytes in pieces so that the progress callback runs each
// time the count reaches the chunk size. Returns the bytes read.
size_t read_counted(uint8_t* buffer, size_t total, XFile* stream) {
  size_t done = 0;
  while (done < total) {
    // Reads just up to the next report. With a chunk of 100 and a count of 30, a request for 250
    // bytes becomes 70, 100 and 80, with two callbacks and a count of 80 left.
    size_t piece = size_t(progress_chunk - progress_count);
    if (piece > total - done) piece = total - done;
    size_t got = xfile_read(buffer + done, 1, piece, stream);
    done += got;
    progress_count += int(got);
    if (progress_count >= progress_chunk) {
      progress_fn();
      progress_count = 0;
    }
    // A short read is the end of the data or an error, and trying again would gain nothing. The
    // bytes that did arrive are already counted.
    if (got < piece) break;
  }
  return done;
}

// Points into the given string, after its last backslash, slash or colon: "art\a/b.frm" gives
// "b.frm". A path ending in a separator gives an empty name.
const char* base_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; p++) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return name;
}

}  // namespace

// Search list ---------------------------------------------------------------

int db_init(const char* path1, const char*, const char* path2, int) {
  // Only a failure of the first path is reported; the second is added on a best-effort basis. A
  // null path is skipped.
  if (path1 != nullptr && !xfile_add_path(path1)) return -1;
  if (path2 != nullptr) xfile_add_path(path2);
  return 0;
}

void db_exit() { xfile_set_paths(nullptr); }

// Any number is accepted and nothing is switched, in keeping with the constant total below.
int db_select(int) { return 0; }

int db_total() { return 1; }

void db_enable_hashing() {}

// The functions are ignored: listing records come from calloc and go back through free whatever is
// passed here.
void db_register_mem(DbMallocFunc, DbStrdupFunc, DbFreeFunc) {}

int db_get_file_list_stub() { return -1; }

// Streams ---------------------------------------------------------------------

XFile* db_fopen(const char* name, const char* mode) {
  DB_ASSERT(name != nullptr, "filename");
  DB_ASSERT(mode != nullptr, "mode");
  return xfile_open(name, mode);
}

XFile* db_fopen_trusted(const char* name, const char* mode) {
  DB_ASSERT(name != nullptr, "filename");
  DB_ASSERT(mode != nullptr, "mode");
  return xfile_open_flags(name, mode, kXFileTrusted);
}

int db_fclose(XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_close(stream);
}

size_t db_fread(void* buffer, size_t size, size_t count, XFile* stream) {
  DB_ASSERT(buffer != nullptr, "buf");
  DB_ASSERT(stream != nullptr, "stream");
  if (progress_fn == nullptr) return xfile_read(buffer, size, count, stream);
  if (size == 0 || count == 0) return 0;
  size_t total = size * count;
  // Dividing back shows whether the product wrapped around; if it did, nothing is read.
  if (total / size != count) return 0;
  // Only whole elements are reported: 10 bytes at an element size of 4 return 2, although all 10
  // are in the buffer.
  return read_counted(static_cast<uint8_t*>(buffer), total, stream) / size;
}

size_t db_fwrite(const void* buffer, size_t size, size_t count, XFile* stream) {
  DB_ASSERT(buffer != nullptr, "buf");
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_write(buffer, size, count, stream);
}

int db_fgetc(XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  if (progress_fn != nullptr) {
    // Counted before the read, so an attempt at the end of the file also advances the count.
    if (++progress_count >= progress_chunk) {
      progress_fn();
      progress_count = 0;
    }
  }
  return xfile_getc(stream);
}

int db_fputc(int c, XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_putc(c, stream);
}

char* db_fgets(char* buffer, int size, XFile* stream) {
  DB_ASSERT(buffer != nullptr, "buf");
  DB_ASSERT(stream != nullptr, "stream");
  char* line = xfile_gets(buffer, size, stream);
  if (progress_fn != nullptr && line != nullptr) {
    progress_count += int(std::strlen(line));
    // A line may span several chunks, and the remainder is carried over. With a chunk of 10 and a
    // count of 4, a line of 27 characters makes 31: three callbacks, and 1 is left.
    while (progress_count >= progress_chunk) {
      progress_fn();
      progress_count -= progress_chunk;
    }
  }
  return line;
}

int db_fputs(const char* text, XFile* stream) {
  DB_ASSERT(text != nullptr, "buf");
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_puts(text, stream);
}

int db_ungetc(int c, XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_ungetc(c, stream);
}

int db_vfprintf(XFile* stream, const char* format, va_list args) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(format != nullptr, "format");
  return xfile_vfprintf(stream, format, args);
}

int db_fprintf(XFile* stream, const char* format, ...) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(format != nullptr, "format");
  va_list args;
  va_start(args, format);
  int rc = xfile_vfprintf(stream, format, args);
  va_end(args);
  return rc;
}

int db_fseek(XFile* stream, long offset, int origin) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_seek(stream, offset, origin);
}

long db_ftell(XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_tell(stream);
}

void db_rewind(XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  xfile_rewind(stream);
}

int db_feof(XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_eof(stream);
}

long db_filelength(XFile* stream) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_length(stream);
}

// Tells whether a count of records can still fit in what is left of the stream, so a caller can
// check a count before allocating or looping on it.
bool db_count_fits(XFile* stream, long long count, long bytes_each) {
  DB_ASSERT(stream != nullptr, "stream");
  if (count < 0) return false;
  const long length = xfile_length(stream);
  // Without a usable length there is nothing to compare with, so any count that is not negative
  // passes.
  if (length <= 0) return true;
  const long at = xfile_tell(stream);
  if (at < 0 || at > length) return count == 0;
  // Division avoids the overflow that count times size could cause. At position 40 of 100 with 12
  // bytes each, 60 / 12 allows 5 records and refuses 6. A size of zero or less is treated as 1.
  return count <= (length - at) / (bytes_each > 0 ? bytes_each : 1);
}

// Whole files -------------------------------------------------------------------

int db_dir_entry(const char* name, int* size) {
  DB_ASSERT(name != nullptr, "filename");
  DB_ASSERT(size != nullptr, "de");
  // The file is opened just to ask for its length. When that fails the output keeps its old value.
  XFile* stream = xfile_open(name, "rb");
  if (stream == nullptr) return -1;
  *size = int(xfile_length(stream));
  xfile_close(stream);
  return 0;
}

int db_read_to_buf(const char* name, void* buffer, size_t size) {
  DB_ASSERT(name != nullptr, "filename");
  DB_ASSERT(buffer != nullptr, "buf");
  XFile* stream = xfile_open(name, "rb");
  if (stream == nullptr) return -1;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t want;
  bool gzip = stream->kind == XFILE_GZIP;
  if (gzip) {
    want = size;  // the length of a gzip stream is not known: read to its end
  } else {
    long length = xfile_length(stream);
    // A file that is too long is refused before any byte is read, so the buffer is then unchanged.
    if (length < 0 || size_t(length) > size) {
      debug_printf("db_read_to_buf: %s holds %ld bytes, more than the buffer's %zu\n", name, length,
                   size);
      xfile_close(stream);
      return -1;
    }
    want = size_t(length);
  }
  // Both branches count in single bytes, so the result can be compared with the wanted length
  // directly.
  size_t got =
      progress_fn != nullptr ? read_counted(out, want, stream) : xfile_read(out, 1, want, stream);
  int rc = 0;
  if (gzip) {
    // A full buffer may be an exact fit or a cut, and trying for one more byte tells which. A gzip
    // stream shorter than the buffer is a success, and the caller is not told how many bytes
    // arrived.
    if (got == size && xfile_getc(stream) != -1) {
      debug_printf("db_read_to_buf: %s holds more than the buffer's %zu bytes\n", name, size);
      rc = -1;
    }
  } else if (got != want) {
    debug_printf("db_read_to_buf: %s: read %zu of %zu bytes\n", name, got, want);
    rc = -1;
  }
  xfile_close(stream);
  return rc;
}

// Listings ----------------------------------------------------------------------

int db_get_file_list(const char* pattern, char*** names, char*** ignored1, int) {
  DB_ASSERT(pattern != nullptr, "filespec");
  DB_ASSERT(names != nullptr, "filelist");
  (void)ignored1;
  // Zeroed, so the list starts out empty when it is handed to xfile_list_files. On either failure
  // the function returns 0 and leaves the caller's pointer unset.
  FileList* record = static_cast<FileList*>(std::calloc(1, sizeof(FileList)));
  if (record == nullptr) return 0;
  if (!xfile_list_files(pattern, &record->list)) {
    std::free(record);
    return 0;
  }
  XFileList& list = record->list;
  auto less = [](const char* a, const char* b) { return strcasecmp(a, b) < 0; };
  // Ignoring case puts names that differ only in case next to each other, so the loop below need
  // only compare neighbours.
  std::sort(list.names, list.names + list.count, less);
  // Sorted and told apart on the full names, then each cut to its file
  // name. Kept names go to the front of the array; duplicates and dropped
  // names stay behind them, still owned (and freed) by the list.
  bool star = pattern[0] == '*';
  std::vector<char*> kept;
  std::vector<char*> rest;
  // Must be a copy, because the loop shortens each kept name in place. Since full names are
  // compared, files of the same name in two folders are both kept.
  std::string previous;  // the full name before the last one was cut
  for (int i = 0; i < list.count; i++) {
    char* name = list.names[i];
    bool duplicate = i > 0 && strcasecmp(previous.c_str(), name) == 0;
    previous = name;
    // A pattern starting with a star also drops names that contain a backslash. For "*.frm" and
    // the names "art\a.frm", "b.frm" and "B.FRM", one of the last two is kept and the result is 1.
    if (duplicate || (star && std::strchr(name, '\\') != nullptr)) {
      rest.push_back(name);
      continue;
    }
    const char* file = base_name(name);
    // Source and target overlap in the same string, which memcpy does not allow. The pointer
    // itself does not change, so it can still be freed.
    std::memmove(name, file, std::strlen(file) + 1);
    kept.push_back(name);
  }
  int n = 0;
  // Only reorders the same pointers. The list's own count still covers all of them, while the
  // caller is told just the number kept.
  for (char* name : kept) list.names[n++] = name;
  for (char* name : rest) list.names[n++] = name;
  int result = int(kept.size());
  record->next = file_lists;
  file_lists = record;
  *names = list.names;
  return result;
}

void db_free_file_list(char*** names, char***) {
  DB_ASSERT(names != nullptr, "file_list");
  // Walks the links rather than the records, so the first record is unlinked in the same way as
  // any other.
  for (FileList** link = &file_lists; *link != nullptr; link = &(*link)->next) {
    // The match is by the array's address, so the caller must hand back the pointer it received.
    // An array that is not in the list is left alone.
    if ((*link)->list.names == *names) {
      FileList* found = *link;
      *link = found->next;
      xfile_free_list(&found->list);
      std::free(found);
      *names = nullptr;
      return;
    }
  }
}

// Progress ----------------------------------------------------------------------

void db_register_callback(ProgressCallback fn, int chunk) {
  // Refusing a chunk of zero or less keeps read_counted from asking for empty pieces for ever.
  // Registering or switching off also restarts the count.
  if (fn == nullptr || chunk <= 0) {
    progress_fn = nullptr;
    progress_chunk = 0;
  } else {
    progress_fn = fn;
    progress_chunk = chunk;
  }
  progress_count = 0;
}

int db_progress_count() { return progress_count; }

// Big-endian typed values ---------------------------------------------------------

int db_fread_byte(XFile* stream, uint8_t* value) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(value != nullptr, "c");
  int c = db_fgetc(stream);
  if (c == -1) return -1;
  *value = uint8_t(c);
  return 0;
}

int db_fread_short(XFile* stream, uint16_t* value) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(value != nullptr, "s");
  // The high byte comes first: 0x12 then 0x34 gives 0x1234.
  int hi = db_fgetc(stream);
  if (hi == -1) return -1;
  *value = uint16_t((hi & 0xFF) << 8);  // a failing second byte leaves the first stored
  int lo = db_fgetc(stream);
  if (lo == -1) return -1;
  *value = uint16_t(*value | (lo & 0xFF));
  return 0;
}

int db_fread_int(XFile* stream, int* value) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(value != nullptr, "i");
  uint8_t b[4];
  // Goes straight to xfile, so these four bytes do not count as progress. The value is stored only
  // when all four arrive.
  if (xfile_read(b, 1, 4, stream) != 4) return -1;
  *value = int(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  return 0;
}

int db_fread_byte_count(XFile* stream, uint8_t* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "c");
  // On failure the values read before it stay in the array, and the return value does not say how
  // many there are.
  for (int i = 0; i < count; i++) {
    if (db_fread_byte(stream, &values[i]) != 0) return -1;
  }
  return 0;
}

int db_fread_short_count(XFile* stream, uint16_t* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "s");
  for (int i = 0; i < count; i++) {
    if (db_fread_short(stream, &values[i]) != 0) return -1;
  }
  return 0;
}

int db_fread_int_count(XFile* stream, int* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "i");
  // A negative count is an error here, while the loops of the byte and short versions treat it as
  // nothing to do.
  if (count <= 0) return count == 0 ? 0 : -1;
  // Asks for the whole array as one element, so anything less than all of it fails. The array may
  // then hold raw bytes that were not converted.
  if (db_fread(values, size_t(count) * 4, 1, stream) != 1) return -1;
  for (int i = 0; i < count; i++) {
    uint8_t* b = reinterpret_cast<uint8_t*>(&values[i]);
    // All four bytes are read before the result overwrites them, so converting in place works
    // whatever the machine's byte order. FF FF FF FE becomes -2.
    values[i] = int(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
  }
  return 0;
}

int db_fread_int_count_each(XFile* stream, int* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "i");
  for (int i = 0; i < count; i++) {
    // Reads and converts one value at a time, so after a failure the earlier values are usable,
    // unlike with the block read above. It causes no progress reports.
    if (db_fread_int(stream, &values[i]) != 0) return -1;
  }
  return 0;
}

int db_fwrite_byte(XFile* stream, uint8_t value) {
  DB_ASSERT(stream != nullptr, "stream");
  return xfile_putc(value, stream) == -1 ? -1 : 0;
}

int db_fwrite_short(XFile* stream, uint16_t value) {
  DB_ASSERT(stream != nullptr, "stream");
  // High byte first, matching db_fread_short. If the second write fails, the first byte has
  // already been passed on.
  if (db_fwrite_byte(stream, uint8_t(value >> 8)) != 0) return -1;
  return db_fwrite_byte(stream, uint8_t(value));
}

int db_fwrite_int(XFile* stream, int value) {
  DB_ASSERT(stream != nullptr, "stream");
  uint32_t v = uint32_t(value);
  // Splits into halves and those into bytes, so 0x01020304 goes out as 01 02 03 04.
  if (db_fwrite_short(stream, uint16_t(v >> 16)) != 0) return -1;
  return db_fwrite_short(stream, uint16_t(v));
}

int db_fwrite_int_bytewise(XFile* stream, int value) {
  DB_ASSERT(stream != nullptr, "stream");
  uint32_t v = uint32_t(value);
  // Shifts of 24, 16, 8 and 0 give the same four bytes in the same order as db_fwrite_int.
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (db_fwrite_byte(stream, uint8_t(v >> shift)) != 0) return -1;
  }
  return 0;
}

int db_fwrite_float(XFile* stream, float value) {
  DB_ASSERT(stream != nullptr, "stream");
  int bits;
  // Copies the bit pattern without converting the number, so 1.0 goes out as 3F 80 00 00. Float
  // and int must be the same size.
  std::memcpy(&bits, &value, sizeof(bits));
  return db_fwrite_int(stream, bits);
}

int db_fwrite_byte_count(XFile* stream, const uint8_t* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "c");
  // Stops at the first failed write, with the earlier values already passed on. A count of zero or
  // less writes nothing and succeeds, as in the other array writers below.
  for (int i = 0; i < count; i++) {
    if (db_fwrite_byte(stream, values[i]) != 0) return -1;
  }
  return 0;
}

int db_fwrite_short_count(XFile* stream, const uint16_t* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "s");
  for (int i = 0; i < count; i++) {
    if (db_fwrite_short(stream, values[i]) != 0) return -1;
  }
  return 0;
}

int db_fwrite_int_count(XFile* stream, const int* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "i");
  for (int i = 0; i < count; i++) {
    if (db_fwrite_int(stream, values[i]) != 0) return -1;
  }
  return 0;
}

int db_fwrite_int_count_bytewise(XFile* stream, const int* values, int count) {
  DB_ASSERT(stream != nullptr, "stream");
  DB_ASSERT(values != nullptr, "i");
  for (int i = 0; i < count; i++) {
    if (db_fwrite_int_bytewise(stream, values[i]) != 0) return -1;
  }
  return 0;
}

// The same writes as db_fwrite_int_count.
int db_fwrite_int_count_each(XFile* stream, const int* values, int count) {
  return db_fwrite_int_count(stream, values, count);
}
