/*
 * Reads named entries out of an archive whose directory sits at its end, plain or zlib-packed, and
 * matches names against wildcards. Opening an archive loads and checks the whole directory, then
 * closes the file; a stream then opens its own handle on the same path, so streams do not disturb
 * each other's place. A stream hangs on its archive's list and points at the archive's entry, so
 * closing the archive closes its streams before it frees the entries. Byte and line reads go
 * through read_char, block reads and packed seeks through inflate_read, and they share the
 * stream's position, packed-byte count, flags and one-byte holds.
 */
#include "files/dfile.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/debug.h"

namespace {

// Packed bytes are read from disk in pieces of this size; a whole-entry read with no more than
// this left to fetch also stays on the buffered path.
constexpr size_t kInBufferSize = 1024;
// Whole-entry reads above this many packed bytes go through the input buffer.
constexpr uint32_t kWholeReadLimit = 64u << 20;
// The smallest directory record: length word, one name byte, flags, three words.
constexpr uint32_t kMinRecordSize = 4 + 1 + 1 + 4 + 4 + 4;

// Active in every build, as it does not depend on NDEBUG. The do-while makes it a single
// statement, so it can stand before an else.
#define DFILE_ASSERT(x, name)                            \
  do {                                                   \
    if (!(x)) file_assert_fail(name, "dfile", __LINE__); \
  } while (0)

// ASCII letters only, whatever the locale. Taking unsigned char keeps bytes above 127 positive, so
// they compare in a fixed order.
int fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Assembles the archive's little-endian words byte by byte, so host byte order and alignment do
// not matter: bytes 10 02 00 00 (hex) give 0x210, which is 528. The widening before each shift
// keeps a high top byte out of the sign bit of an int.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// `count` is the number of entries whose name has been set, which during loading can be less than
// the array's size.
void free_entries(DatEntry* entries, int count) {
  if (entries == nullptr) return;
  for (int i = 0; i < count; i++) std::free(entries[i].name);
  std::free(entries);
}

// Refuses a damaged archive with one debug line.
DatArchive* refuse(const char* file_name, const char* why, FILE* file, uint8_t* dir,
                   DatEntry* entries, int count) {
  // Takes over file, dir and entries, and null stands for one not yet made or already released.
  // The null result lets dfile_open_archive clean up and return in one statement.
  debug_printf("dfile: %s refused as an archive: %s\n", file_name, why);
  if (file != nullptr) std::fclose(file);
  std::free(dir);
  free_entries(entries, count);
  return nullptr;
}

z_stream* zs(DFileStream* s) { return static_cast<z_stream*>(s->inflater); }

bool compressed(const DFileStream* s) { return (s->entry->flags & kDatCompressed) != 0; }

// Offsets in the directory count from the archive's base, which is not the start of the file when
// other data precede the archive.
long entry_start(const DFileStream* s) { return s->archive->base + long(s->entry->offset); }

// Inflates exactly n bytes into buffer; false when the data end early or are
// corrupt.
bool inflate_read(DFileStream* s, uint8_t* buffer, size_t n) {
  // The looked-ahead byte has already left zlib, so it must go out first or the data would be out
  // of order. read_char did not count it in position, hence the increment here.
  size_t delivered = 0;
  if (s->flags & kDFileLookahead) {
    buffer[0] = uint8_t(s->lookahead);
    s->flags &= ~kDFileLookahead;
    s->position++;
    delivered = 1;
    if (n == 1) return true;
  }
  z_stream* z = zs(s);
  size_t want = n - delivered;
  z->next_out = buffer + delivered;
  z->avail_out = uInt(want);
  // A read of the whole rest of the entry inflates all of it in one call:
  // zlib then keeps no sliding window and runs as fast as uncompress.
  uint32_t left = s->entry->packed_length - s->packed_used;
  // The comparison means that the caller wants everything still undelivered. Packed bytes already
  // waiting in the input buffer are copied in front of the rest from disk, because inflate must
  // see one unbroken run.
  if (want == size_t(s->entry->length - s->position) && left > kInBufferSize &&
      left <= kWholeReadLimit) {
    std::vector<uint8_t> packed(size_t(z->avail_in) + left);
    std::memcpy(packed.data(), z->next_in, z->avail_in);
    size_t got = std::fread(packed.data() + z->avail_in, 1, left, s->file);
    s->packed_used += uint32_t(got);
    z->next_in = packed.data();
    z->avail_in = uInt(z->avail_in + got);
    inflate(z, Z_FINISH);
    // The local vector is about to be destroyed, so next_in must point back at the stream's own
    // buffer. If the single call fell short, the loop below finds output still wanted and either
    // reads on or stops.
    z->next_in = s->in_buffer;
    z->avail_in = 0;
  }
  while (z->avail_out > 0) {
    if (z->avail_in == 0) {
      // packed_used counts bytes fetched from disk, not bytes zlib has consumed. Limiting the
      // chunk by it keeps the read from running into the next entry: with 2500 packed bytes the
      // chunks are 1024, 1024 and 452.
      uint32_t left = s->entry->packed_length - s->packed_used;
      size_t chunk = left < kInBufferSize ? left : kInBufferSize;
      if (chunk == 0) break;
      size_t got = std::fread(s->in_buffer, 1, chunk, s->file);
      if (got == 0) break;
      s->packed_used += uint32_t(got);
      z->next_in = s->in_buffer;
      z->avail_in = uInt(got);
    }
    int rc = inflate(z, Z_NO_FLUSH);
    // The end of the packed data also leaves the loop here, since it is not Z_OK. Success is
    // therefore judged by the bytes produced, not by rc.
    if (rc != Z_OK) break;
  }
  size_t produced = want - z->avail_out;
  if (produced != want) return false;
  s->position += uint32_t(produced);
  return true;
}

// One byte of the entry, with CR LF read as LF in text mode; -1 at the end
// (or on corrupt data, which also sets the error state).
int read_char(DFileStream* s) {
  // Position counts unpacked bytes, so this stops a plain entry at its own end although the
  // archive file goes on behind it.
  if (s->position >= s->entry->length) return -1;
  bool text = (s->flags & kDFileText) != 0;
  if (compressed(s)) {
    uint8_t c;
    if (!inflate_read(s, &c, 1)) {
      s->flags |= kDFileError;
      return -1;
    }
    // A CR that is the entry's last byte has no partner to look for and is returned as it is.
    if (text && c == '\r' && s->position < s->entry->length) {
      uint8_t next;
      if (!inflate_read(s, &next, 1)) {
        s->flags |= kDFileError;
        return -1;
      }
      if (next == '\n') return '\n';
      s->lookahead = next;
      s->flags |= kDFileLookahead;
      // The byte after a lone CR has been inflated but not delivered, so it is taken out of the
      // count. From position 3, the CR makes it 4, the next byte 5, and this puts it back to 4
      // until inflate_read hands the held byte out.
      s->position--;
    }
    return c;
  }
  int c = std::fgetc(s->file);
  if (c == EOF) return -1;
  s->position++;
  if (text && c == '\r' && s->position < s->entry->length) {
    int next = std::fgetc(s->file);
    if (next == '\n') {
      s->position++;
      return '\n';
    }
    // A plain entry uses the C library's push-back instead of the lookahead field, so a later
    // fread or fgetc on the same file sees the byte again.
    if (next != EOF) std::ungetc(next, s->file);
  }
  return c;
}

// Zeroing the struct selects zlib's default allocators and leaves state null, which dfile_open
// tests after a failure. With avail_in at 0 the next read refills from disk, and packed bytes left
// from before a restart are dropped.
bool start_inflate(DFileStream* s) {
  z_stream* z = zs(s);
  std::memset(z, 0, sizeof(*z));
  z->next_in = s->in_buffer;
  z->avail_in = 0;
  return inflateInit(z) == Z_OK;
}

// Back to the entry's first byte.
bool restart(DFileStream* s) {
  // A false result can leave file, inflater and position out of step, so dfile_seek puts the
  // stream in the error state when it gets one.
  if (std::fseek(s->file, entry_start(s), SEEK_SET) != 0) return false;
  if (compressed(s)) {
    inflateEnd(zs(s));
    if (!start_inflate(s)) return false;
    // A byte held from the old place would otherwise be delivered as the entry's first byte.
    s->flags &= ~kDFileLookahead;
  }
  s->position = 0;
  s->packed_used = 0;
  return true;
}

// Tests one character, already folded by the caller, against a set, and on a properly closed set
// leaves p just past the ']'. A backquote makes the next character literal, and a set cut short by
// the end of the pattern matches nothing, even when negated.
bool set_matches(const char*& p, int c) {
  // p points after '['.
  bool negate = false;
  if (*p == '!') {
    negate = true;
    p++;
  }
  bool matched = false;
  // The scan goes on after a hit, because p has to reach the closing bracket for the rest of the
  // pattern to be read from the right place.
  while (*p != ']') {
    if (*p == '\0') return false;
    int lo = static_cast<unsigned char>(*p);
    if (lo == '`') {
      p++;
      lo = static_cast<unsigned char>(*p);
      if (lo == 0) return false;
    }
    p++;
    if (*p == '-') {
      p++;
      int hi = static_cast<unsigned char>(*p);
      if (hi == '`') {
        p++;
        hi = static_cast<unsigned char>(*p);
      }
      if (hi == 0) return false;
      p++;
      int a = fold(uint8_t(lo));
      int b = fold(uint8_t(hi));
      // Ends may come in either order and either case: [f-B] folds to f and b, is swapped to b..f,
      // and so accepts 'd' and 'D'.
      if (a > b) {
        int t = a;
        a = b;
        b = t;
      }
      if (c >= a && c <= b) matched = true;
    } else if (fold(uint8_t(lo)) == c) {
      matched = true;
    }
  }
  p++;
  return matched != negate;
}

// The matcher remembers the result of every (pattern place, name place) it
// has tried, so that runs of stars cost a table, not an exponential search.
struct Matcher {
  const char* pattern;
  const char* name;
  size_t name_size;
  std::vector<uint8_t> memo;  // 0 unknown, 1 no, 2 yes

  // Both sizes include the terminating zero, since a match can be asked for at the end of either
  // string. Above about four million cells the table stays empty and match works without it,
  // trading time for memory.
  Matcher(const char* p, const char* n) : pattern(p), name(n), name_size(std::strlen(n) + 1) {
    size_t cells = (std::strlen(p) + 1) * name_size;
    if (cells <= (size_t(1) << 22)) memo.assign(cells, 0);
  }

  int match(const char* p, const char* n) {
    if (memo.empty()) return match_here(p, n);
    // One row per pattern place: for a five-letter name a row has 6 cells, so pattern place 1 with
    // name place 2 is cell 8. The reference stays good through the recursion because memo is not
    // resized after construction, and a cell is not asked for while it is being worked out because
    // each recursive call is further along the pattern.
    uint8_t& cell = memo[size_t(p - pattern) * name_size + size_t(n - name)];
    if (cell == 0) cell = match_here(p, n) ? 2 : 1;
    return cell == 2;
  }

  int match_here(const char* p, const char* n);
};

// Walks pattern and name together and recurses through match at the two run wildcards and at '!'.
// Reaching the end of the pattern is a match only when the name is used up too.
int Matcher::match_here(const char* p, const char* n) {
  while (*p != '\0') {
    unsigned char pc = static_cast<unsigned char>(*p);
    switch (pc) {
      case '?':
        if (*n == '\0') return 0;
        p++;
        n++;
        break;
      case '*': {
        p++;
        // Tries the longest run first, down to an empty one. The test-then-decrement form lets the
        // unsigned k take the value 0 and still end the loop.
        for (size_t k = std::strlen(n) + 1; k-- > 0;) {
          if (match(p, n + k)) return 1;
        }
        return 0;
      }
      case 26: {
        p++;
        // Like '*', but the run cannot cross the next dot. Followed by ".dat" it matches "map.dat"
        // but not "map.v1.dat", where it can take at most "map".
        for (size_t k = std::strcspn(n, ".") + 1; k-- > 0;) {
          if (match(p, n + k)) return 1;
        }
        return 0;
      }
      case '!':
        p++;
        // Negates the whole remaining pattern against the whole remaining name, not just one
        // character: "!*.txt" accepts "a.dat" and rejects "a.txt". A '!' with nothing after it
        // matches nothing.
        return *p != '\0' && !match(p, n);
      case '[': {
        if (*n == '\0') return 0;
        p++;
        // set_matches moves p past the set, so only the name is advanced here.
        if (!set_matches(p, fold(static_cast<unsigned char>(*n)))) return 0;
        n++;
        break;
      }
      case '`':
        p++;
        if (*p == '\0' || *n == '\0') return 0;
        if (fold(static_cast<unsigned char>(*p)) != fold(static_cast<unsigned char>(*n))) return 0;
        p++;
        n++;
        break;
      default:
        if (*n == '\0' || fold(pc) != fold(static_cast<unsigned char>(*n))) return 0;
        p++;
        n++;
        break;
    }
  }
  return *n == '\0';
}

}  // namespace

// Does not return, so code after DFILE_ASSERT can rely on its condition.
void file_assert_fail(const char* what, const char* module, int line) {
  debug_printf("Assertion failed: %s, file %s, line %d\n", what, module, line);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", what, module, line);
  std::abort();
}

// Gives a negative, zero or positive result as strcmp does, with ASCII case ignored. This is the
// order in which dfile_find_entry expects the directory to be sorted.
int dfile_compare_names(const char* a, const char* b) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  while (true) {
    int x = fold(*p);
    int y = fold(*q);
    if (x != y) return x - y;
    if (x == 0) return 0;
    p++;
    q++;
  }
}

// Archives ------------------------------------------------------------------

DatArchive* dfile_open_archive(const char* file_name) {
  DFILE_ASSERT(file_name != nullptr, "filename");
  struct stat st;
  if (stat(file_name, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return nullptr;
  if (std::fseek(file, 0, SEEK_END) != 0)
    return refuse(file_name, "cannot seek", file, nullptr, nullptr, 0);
  long file_length = std::ftell(file);
  // The smallest archive is the 8-byte trailer and a directory holding just its 4-byte entry
  // count.
  if (file_length < 12)
    return refuse(file_name, "too short for a directory", file, nullptr, nullptr, 0);
  uint8_t trailer[8];
  if (std::fseek(file, file_length - 8, SEEK_SET) != 0 || std::fread(trailer, 1, 8, file) != 8) {
    return refuse(file_name, "trailer unreadable", file, nullptr, nullptr, 0);
  }
  uint32_t dir_size = le32(trailer);
  uint32_t archive_size = le32(trailer + 4);
  // The sum is made in 64 bits, because a directory size near the 32-bit limit would wrap around
  // and pass.
  if (dir_size < 4 || uint64_t(dir_size) + 8 > uint64_t(file_length)) {
    return refuse(file_name, "directory size outside the file", file, nullptr, nullptr, 0);
  }
  if (uint64_t(archive_size) > uint64_t(file_length)) {
    return refuse(file_name, "archive size larger than the file", file, nullptr, nullptr, 0);
  }
  long base = file_length - long(archive_size);
  long dir_start = file_length - long(dir_size) - 8;
  if (dir_start < base)
    return refuse(file_name, "directory before the archive base", file, nullptr, nullptr, 0);
  uint8_t* dir = static_cast<uint8_t*>(std::malloc(dir_size));
  if (dir == nullptr) return refuse(file_name, "out of memory", file, nullptr, nullptr, 0);
  if (std::fseek(file, dir_start, SEEK_SET) != 0 ||
      std::fread(dir, 1, dir_size, file) != dir_size) {
    return refuse(file_name, "directory unreadable", file, dir, nullptr, 0);
  }
  std::fclose(file);
  file = nullptr;

  uint32_t count = le32(dir);
  // Bounds the allocation below by what the directory can really hold: at 18 bytes a record, a
  // 40-byte directory has room for two. A huge count is refused before memory is asked for.
  if (count > (dir_size - 4) / kMinRecordSize)
    return refuse(file_name, "entry count too large", nullptr, dir, nullptr, 0);
  // An empty archive is valid; asking for at least one element avoids calloc(0), which may return
  // null and look like a lack of memory. Zeroed names also let free_entries run on a partly filled
  // array.
  DatEntry* entries = static_cast<DatEntry*>(std::calloc(count > 0 ? count : 1, sizeof(DatEntry)));
  if (entries == nullptr) return refuse(file_name, "out of memory", nullptr, dir, nullptr, 0);
  uint64_t data_end = uint64_t(dir_start - base);  // entry data lie before the directory
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; i++) {
    // `at` stays at or below dir_size throughout the loop, so this unsigned subtraction cannot
    // wrap.
    if (dir_size - at < 4)
      return refuse(file_name, "directory truncated", nullptr, dir, entries, int(i));
    uint32_t name_length = le32(dir + at);
    at += 4;
    if (name_length == 0)
      return refuse(file_name, "empty entry name", nullptr, dir, entries, int(i));
    // The order of the two tests matters: the second subtraction is only meaningful once the name
    // is known to fit. The 13 bytes are the flags byte and the three words that follow the name.
    if (name_length > dir_size - at || dir_size - at - name_length < 13) {
      return refuse(file_name, "entry name runs past the directory", nullptr, dir, entries, int(i));
    }
    // Names are compared as C strings, so a zero inside one would silently cut it short.
    if (std::memchr(dir + at, 0, name_length) != nullptr) {
      return refuse(file_name, "entry name holds a zero byte", nullptr, dir, entries, int(i));
    }
    char* name = static_cast<char*>(std::malloc(size_t(name_length) + 1));
    if (name == nullptr) return refuse(file_name, "out of memory", nullptr, dir, entries, int(i));
    std::memcpy(name, dir + at, name_length);
    name[name_length] = '\0';
    at += name_length;
    DatEntry& e = entries[i];
    e.name = name;
    e.flags = dir[at];
    e.length = le32(dir + at + 1);
    e.packed_length = le32(dir + at + 5);
    e.offset = le32(dir + at + 9);
    at += 13;
    // A packed entry takes up packed_length bytes on disk and a plain one its full length, so that
    // is the figure tested against the data area.
    uint64_t stored = (e.flags & kDatCompressed) ? e.packed_length : e.length;
    if (uint64_t(e.offset) + stored > data_end) {
      // From here on this entry owns its name, so the count to free includes it; the refusals
      // above pass i alone.
      return refuse(file_name, "entry data outside the file", nullptr, dir, entries, int(i) + 1);
    }
    // Keeps lengths and positions positive when they are returned as a long, even where that has
    // 32 bits.
    if (e.length > 0x7FFFFFFF)
      return refuse(file_name, "entry length too large", nullptr, dir, entries, int(i) + 1);
  }
  std::free(dir);

  DatArchive* archive = static_cast<DatArchive*>(std::calloc(1, sizeof(DatArchive)));
  char* name_copy = static_cast<char*>(std::malloc(std::strlen(file_name) + 1));
  if (archive == nullptr || name_copy == nullptr) {
    std::free(archive);
    std::free(name_copy);
    free_entries(entries, int(count));
    return nullptr;
  }
  std::strcpy(name_copy, file_name);
  archive->file_name = name_copy;
  archive->base = base;
  archive->count = int(count);
  archive->entries = entries;
  archive->streams = nullptr;
  return archive;
}

// dfile_close unlinks the stream it is given, so closing the head of the list until none is left
// ends. The streams go first because closing one still uses the archive's list. Stream pointers
// held elsewhere are dangling afterwards.
int dfile_close_archive(DatArchive* archive) {
  DFILE_ASSERT(archive != nullptr, "dfile");
  while (archive->streams != nullptr) dfile_close(archive->streams);
  free_entries(archive->entries, archive->count);
  std::free(archive->file_name);
  std::free(archive);
  return 0;
}

// A binary search, so it depends on the directory being sorted as dfile_compare_names orders it.
// The result points into the archive and lasts as long as the archive does.
DatEntry* dfile_find_entry(DatArchive* archive, const char* name) {
  DFILE_ASSERT(archive != nullptr, "dfile");
  DFILE_ASSERT(name != nullptr, "name");
  int lo = 0;
  int hi = archive->count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int cmp = dfile_compare_names(name, archive->entries[mid].name);
    if (cmp == 0) return &archive->entries[mid];
    if (cmp < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

// Streams -------------------------------------------------------------------

DFileStream* dfile_open(DatArchive* archive, const char* name, const char* mode) {
  DFILE_ASSERT(archive != nullptr, "dfile");
  DFILE_ASSERT(name != nullptr, "filename");
  DFILE_ASSERT(mode != nullptr, "mode");
  DatEntry* entry = dfile_find_entry(archive, name);
  // Entries can be opened for reading only; a write or append mode gets null, just as an unknown
  // name does.
  if (entry == nullptr || mode[0] != 'r') return nullptr;
  DFileStream* s = static_cast<DFileStream*>(std::calloc(1, sizeof(DFileStream)));
  if (s == nullptr) return nullptr;
  s->archive = archive;
  s->entry = entry;
  s->next = archive->streams;
  // Linked in before anything can fail, so dfile_close can undo each later failure: it unlinks the
  // stream and copes with parts that are still null.
  archive->streams = s;
  s->file = std::fopen(archive->file_name, "rb");
  if (s->file == nullptr || std::fseek(s->file, entry_start(s), SEEK_SET) != 0) {
    dfile_close(s);
    return nullptr;
  }
  if (entry->flags & kDatCompressed) {
    s->inflater = std::calloc(1, sizeof(z_stream));
    s->in_buffer = static_cast<uint8_t*>(std::malloc(kInBufferSize));
    if (s->inflater == nullptr || s->in_buffer == nullptr || !start_inflate(s)) {
      // A null state means that inflateInit did not succeed or was not reached. Dropping the
      // struct here keeps dfile_close from calling inflateEnd on it.
      if (s->inflater != nullptr && zs(s)->state == nullptr) {
        std::free(s->inflater);
        s->inflater = nullptr;
      }
      dfile_close(s);
      return nullptr;
    }
  }
  if (mode[1] == 't') s->flags |= kDFileText;
  return s;
}

// Opens another entry of the same archive. The old stream is closed first, so it is gone even when
// the new name is not found and null is returned.
DFileStream* dfile_reopen(const char* name, const char* mode, DFileStream* stream) {
  DFILE_ASSERT(stream != nullptr, "stream");
  DatArchive* archive = stream->archive;
  dfile_close(stream);
  return dfile_open(archive, name, mode);
}

// Returns -1 when zlib reports an error on shutdown, but the stream is unlinked and freed all the
// same.
int dfile_close(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  int rc = 0;
  if (s->inflater != nullptr) {
    if (inflateEnd(zs(s)) != Z_OK) rc = -1;
    std::free(s->inflater);
  }
  std::free(s->in_buffer);
  if (s->file != nullptr) std::fclose(s->file);
  DFileStream** link = &s->archive->streams;
  while (*link != nullptr && *link != s) link = &(*link)->next;
  if (*link == s) *link = s->next;
  std::free(s);
  return rc;
}

// Returns whole items and copies raw bytes, without CR LF translation, also in text mode. Asking
// for more than is left sets end of file; reading exactly up to the end does not. With 2 bytes
// left, one item of 4 returns 0, yet both bytes are in the buffer and the position has moved to
// the end.
size_t dfile_read(void* buffer, size_t size, size_t count, DFileStream* s) {
  DFILE_ASSERT(buffer != nullptr, "ptr");
  DFILE_ASSERT(s != nullptr, "stream");
  if (s->flags & (kDFileEof | kDFileError)) return 0;
  if (size == 0 || count == 0) return 0;
  // A pushed-back byte does not lower position, so it is counted separately as one more byte to
  // deliver.
  size_t available = size_t(s->entry->length - s->position) + ((s->flags & kDFileUngot) ? 1 : 0);
  size_t wanted = size * count;
  // The division detects a product that overflowed size_t; such a request is cut to what is
  // available, like one that is merely too large.
  if (wanted / size != count || wanted > available) {
    s->flags |= kDFileEof;
    wanted = available;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t delivered = 0;
  if ((s->flags & kDFileUngot) && wanted > 0) {
    out[0] = uint8_t(s->ungot);
    s->flags &= ~kDFileUngot;
    delivered = 1;
  }
  size_t rest = wanted - delivered;
  if (rest > 0) {
    if (compressed(s)) {
      if (!inflate_read(s, out + delivered, rest)) {
        s->flags |= kDFileError;
        return 0;
      }
      delivered += rest;
    } else {
      size_t got = std::fread(out + delivered, 1, rest, s->file);
      s->position += uint32_t(got);
      delivered += got;
    }
  }
  return delivered / size;
}

size_t dfile_write(const void*, size_t, size_t count, DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return count > 0 ? count - 1 : 0;
}

int dfile_getc(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  if (s->flags & (kDFileEof | kDFileError)) return -1;
  if (s->flags & kDFileUngot) {
    s->flags &= ~kDFileUngot;
    return s->ungot;
  }
  int c = read_char(s);
  // Corrupt data arrive here as -1 too, so the stream can end up with both the error and the
  // end-of-file flag set.
  if (c == -1) s->flags |= kDFileEof;
  return c;
}

// Keeps the newline, as fgets does, and stops after size - 1 bytes. A size of 1 or less gives null
// and leaves the buffer untouched.
char* dfile_gets(char* buffer, int size, DFileStream* s) {
  DFILE_ASSERT(buffer != nullptr, "s");
  DFILE_ASSERT(s != nullptr, "stream");
  if (s->flags & (kDFileEof | kDFileError)) return nullptr;
  if (size <= 1) return nullptr;
  int stored = 0;
  if (s->flags & kDFileUngot) {
    s->flags &= ~kDFileUngot;
    buffer[stored++] = char(s->ungot);
    if (s->ungot == '\n') {
      buffer[stored] = '\0';
      return buffer;
    }
  }
  while (stored < size - 1) {
    int c = read_char(s);
    if (c == -1) {
      s->flags |= kDFileEof;
      break;
    }
    buffer[stored++] = char(c);
    if (c == '\n') break;
  }
  // A last line without a newline is still returned; null comes when the end was met before a byte
  // was stored.
  if (stored == 0) return nullptr;
  buffer[stored] = '\0';
  return buffer;
}

// Holds one byte, so a second push-back before a read is refused. Clearing end of file matters
// because dfile_getc, dfile_gets and dfile_read give up at once while that flag is set.
int dfile_ungetc(int c, DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  if (c == -1 || (s->flags & kDFileUngot)) return -1;
  s->ungot = c & 0xFF;
  s->flags |= kDFileUngot;
  s->flags &= ~kDFileEof;
  return s->ungot;
}

// Archive entries are read-only, so this and the text writers below fail with -1 whatever they are
// given.
int dfile_putc(int, DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return -1;
}

int dfile_puts(const char*, DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return -1;
}

int dfile_printf(DFileStream* s, const char* format, ...) {
  DFILE_ASSERT(s != nullptr, "stream");
  DFILE_ASSERT(format != nullptr, "format");
  return -1;
}

int dfile_vprintf(DFileStream* s, const char* format, va_list) {
  DFILE_ASSERT(s != nullptr, "stream");
  DFILE_ASSERT(format != nullptr, "format");
  return -1;
}

int dfile_flush(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return 0;
}

int dfile_setbuf(DFileStream* s, char*) {
  DFILE_ASSERT(s != nullptr, "stream");
  return 0;
}

int dfile_setvbuf(DFileStream* s, char*, int, size_t) {
  DFILE_ASSERT(s != nullptr, "stream");
  return 1;
}

int dfile_seek(DFileStream* s, long offset, int origin) {
  DFILE_ASSERT(s != nullptr, "stream");
  if (s->flags & kDFileError) return 1;
  // In text mode the characters returned need not equal the bytes passed, so a relative distance
  // has no clear meaning. Absolute targets and a zero offset are still accepted.
  if ((s->flags & kDFileText) && offset != 0 && (origin == SEEK_CUR || origin == SEEK_END))
    return 1;
  long long target;
  switch (origin) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = (long long)offset + s->position;
      break;
    case SEEK_END:
      target = (long long)offset + s->entry->length;
      break;
    default:
      return 1;
  }
  // The end itself is outside the range: a 10-byte entry accepts targets 0 to 9 and refuses 10.
  if (target < 0 || target >= (long long)s->entry->length) return 1;
  if (target != (long long)s->position) {
    if (target == 0) {
      if (!restart(s)) {
        s->flags |= kDFileError;
        return 1;
      }
    } else if (compressed(s)) {
      // Packed data can only be unpacked forwards, so going back means starting again: from
      // position 5000 to 100, the entry is restarted and 100 bytes are thrown away. Seeking
      // backwards again and again in a large packed entry is therefore slow.
      if (target < (long long)s->position && !restart(s)) {
        s->flags |= kDFileError;
        return 1;
      }
      // Bytes are discarded untranslated, also in text mode: a CR LF read
      // as one LF would carry the position past a target between the two.
      uint8_t scratch[4096];
      while ((long long)s->position < target) {
        long long left = target - s->position;
        // From 0 to 10000 the steps are 4096, 4096 and 1808, so the loop lands exactly on the
        // target.
        size_t n = left < (long long)sizeof(scratch) ? size_t(left) : sizeof(scratch);
        if (!inflate_read(s, scratch, n)) {
          s->flags |= kDFileError;
          return 1;
        }
      }
    } else {
      if (std::fseek(s->file, entry_start(s) + long(target), SEEK_SET) != 0) {
        s->flags |= kDFileError;
        return 1;
      }
      s->position = uint32_t(target);
    }
  }
  // Reached after each successful seek, even one to the current position: a pushed-back byte
  // belongs to the old place and is dropped.
  s->flags &= ~(kDFileUngot | kDFileEof);
  return 0;
}

long dfile_tell(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return long(s->position);
}

int dfile_getpos(DFileStream* s, long* pos) {
  DFILE_ASSERT(s != nullptr, "stream");
  DFILE_ASSERT(pos != nullptr, "pos");
  *pos = dfile_tell(s);
  return 0;
}

int dfile_setpos(DFileStream* s, const long* pos) {
  DFILE_ASSERT(s != nullptr, "stream");
  DFILE_ASSERT(pos != nullptr, "pos");
  return dfile_seek(s, *pos, SEEK_SET);
}

void dfile_rewind(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  dfile_seek(s, 0, SEEK_SET);
  s->flags &= ~kDFileError;
}

// Set by a read that met the end or asked for too much, not by delivering the last byte.
int dfile_eof(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return (s->flags & kDFileEof) ? 1 : 0;
}

int dfile_error(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return (s->flags & kDFileError) ? 1 : 0;
}

void dfile_clearerr(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  s->flags &= ~(kDFileEof | kDFileError);
}

long dfile_length(DFileStream* s) {
  DFILE_ASSERT(s != nullptr, "stream");
  return long(s->entry->length);
}

// Entry search ----------------------------------------------------------------

namespace {

// `size` must be at least 1, as the last byte is kept for the terminator. Longer text is cut
// without notice.
void copy_cut(char* out, size_t size, const char* text) {
  size_t n = std::strlen(text);
  if (n >= size) n = size - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// A name too long for the record is cut there, so the index, not the name, is what the search
// continues from. When nothing matches, the record stays as it was.
int find_from(DatArchive* archive, DFileFind* find, int start, const char* pattern) {
  for (int i = start; i < archive->count; i++) {
    if (wildcard_match(pattern, archive->entries[i].name)) {
      copy_cut(find->name, sizeof(find->name), archive->entries[i].name);
      find->index = i;
      return 1;
    }
  }
  return 0;
}

}  // namespace

int dfile_find_first(DatArchive* archive, DFileFind* find, const char* pattern) {
  DFILE_ASSERT(archive != nullptr, "dfile");
  DFILE_ASSERT(find != nullptr, "find_data");
  DFILE_ASSERT(pattern != nullptr, "pattern");
  // A pattern that does not fit the record would match differently on the
  // next call, so it finds nothing.
  if (std::strlen(pattern) >= sizeof(find->pattern)) return 0;
  copy_cut(find->pattern, sizeof(find->pattern), pattern);
  find->name[0] = '\0';
  find->index = -1;
  return find_from(archive, find, 0, find->pattern);
}

// Continues after the entry last reported, using the pattern stored by dfile_find_first, which
// must have accepted it. The archive's directory order is the order of the results.
int dfile_find_next(DatArchive* archive, DFileFind* find) {
  DFILE_ASSERT(archive != nullptr, "dfile");
  DFILE_ASSERT(find != nullptr, "find_data");
  find->pattern[sizeof(find->pattern) - 1] = '\0';
  return find_from(archive, find, find->index + 1, find->pattern);
}

void dfile_find_close(DatArchive* archive, DFileFind* find) {
  DFILE_ASSERT(archive != nullptr, "dfile");
  DFILE_ASSERT(find != nullptr, "find_data");
}

// Wildcards -----------------------------------------------------------------

int wildcard_valid(const char* pattern) {
  if (pattern == nullptr) return 0;
  const char* p = pattern;
  while (*p != '\0') {
    switch (*p) {
      case '`':
      case '!':
        if (p[1] == '\0') return 0;
        p += (*p == '`') ? 2 : 1;
        break;
      case '[':
        p++;
        if (*p == '!') p++;
        while (*p != ']') {
          if (*p == '\0') return 0;
          if (*p == '`') {
            if (p[1] == '\0') return 0;
            p++;
          }
          p++;
          if (*p == '-') {
            p++;
            if (*p == '\0' || *p == ']') return 0;
            if (*p == '`') {
              if (p[1] == '\0') return 0;
              p++;
            }
            p++;
          }
        }
        p++;
        break;
      default:
        p++;
        break;
    }
  }
  return 1;
}

// Skips the syntax check and gives an empty name no special treatment, so "*" matches "" here but
// not in wildcard_match.
int wildcard_match_plain(const char* pattern, const char* name) {
  if (pattern == nullptr || name == nullptr) return 0;
  Matcher m(pattern, name);
  return m.match(pattern, name);
}

int wildcard_match(const char* pattern, const char* name) {
  if (pattern == nullptr || name == nullptr || !wildcard_valid(pattern)) return 0;
  // An empty name is matched by an empty pattern alone, not even by "*".
  if (*name == '\0') return *pattern == '\0' ? 1 : 0;
  Matcher m(pattern, name);
  return m.match(pattern, name);
}
