/*
 * Keeps a sorted table of effect files from which paths, tags and sizes are looked up. sfxl_init
 * tries the list file first; if that fails it scans the folder, sorts what it finds and writes the
 * list file for later starts. A tag is computed from a position in the table, so both routes sort
 * with the same order and the table stays fixed until sfxl_exit. The lookups share one global list
 * and fail until a start has succeeded.
 */
#include "sound/sfxlist.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "sound/sound.h"
#include "sound/sounddecoder.h"

namespace {

constexpr char kListFileName[] = "SNDLIST.LST";
// The bytes read from a file at a time while scanning it.
constexpr size_t kScanStep = 16384;

struct SfxList {
  std::string folder;
  std::string list_path;
  int kind = kSfxListCompressed;
  int debug = 1;
  // The entries own their names, which come from strdup and so go back through std::free. Copying
  // an entry copies only the pointer, so just one table may free it.
  std::vector<SfxListEntry> entries;
  bool initialized = false;
  // A program that ends without sfxl_exit (std::exit from a close request or
  // a signal) frees the names with the entries that hold them.
  ~SfxList() {
    for (SfxListEntry& e : entries) std::free(e.name);
  }
};

SfxList list;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool folder_ends_in_separator(const std::string& folder) {
  return !folder.empty() && is_separator(folder.back());
}

// The folder and a name in it.
std::string path_in_folder(const std::string& folder, const char* name) {
  std::string path = folder;
  // A separator is added only when one is needed: "sfx" and "sfx\" both give "sfx\A.ACM", and an
  // empty folder gives the bare name.
  if (!path.empty() && !folder_ends_in_separator(path)) path += '\\';
  return path + name;
}

void free_entries(std::vector<SfxListEntry>& entries) {
  for (SfxListEntry& e : entries) std::free(e.name);
  entries.clear();
}

// Letter case only breaks ties, so names differing in case alone still get a fixed order:
// "HIT.ACM" comes before "Hit.acm".
bool name_less(const SfxListEntry& a, const SfxListEntry& b) {
  const int c = strcasecmp(a.name, b.name);
  return c != 0 ? c < 0 : std::strcmp(a.name, b.name) < 0;
}

// One line of any length without its line end (LF, CR LF or CR): false at
// the end of the file.
bool read_line(XFile* stream, std::string& line) {
  line.clear();
  char chunk[256];
  // Tells an empty line, which was read, from the end of the file, where nothing was.
  bool any = false;
  // A piece holds at most 255 characters, so a longer line is joined from several until one ends
  // in a line feed.
  while (db_fgets(chunk, int(sizeof(chunk)), stream) != nullptr) {
    any = true;
    line += chunk;
    if (!line.empty() && line.back() == '\n') break;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return any;
}

// A decimal number 0..INT_MAX, blanks around it allowed.
bool parse_count(const std::string& text, int* value) {
  const char* start = text.c_str();
  while (*start == ' ' || *start == '\t') start++;
  // Asking for a digit first refuses the signs and other white space that strtol would accept:
  // "-3" and "+3" both fail.
  if (*start < '0' || *start > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(start, &end, 10);
  while (*end == ' ' || *end == '\t') end++;
  // errno catches numbers too big for a long, and the upper limit those that fit a wide long but
  // not an int. Text left over, as in "12 x", also fails.
  if (errno != 0 || *end != '\0' || v < 0 || v > 0x7fffffffL) return false;
  *value = int(v);
  return true;
}

// Reads the list file: the entries sorted, or false when it is missing or
// unusable (then the list is built anew).
bool read_list_file(std::vector<SfxListEntry>& entries) {
  XFile* stream = db_fopen(list.list_path.c_str(), "rt");
  if (stream == nullptr) return false;
  std::string line;
  int count = 0;
  bool ok = read_line(stream, line) && parse_count(line, &count);
  // The count is checked before it sizes the reservation below, so a damaged file cannot ask for a
  // huge block.
  if (!ok || count < 1 || count > kSfxListMaxCount) {
    debug_printf("SFXLIST: %s: the effect count is missing or outside 1..%d\n",
                 list.list_path.c_str(), kSfxListMaxCount);
    db_fclose(stream);
    return false;
  }
  entries.reserve(size_t(count));
  for (int i = 0; i < count && ok; i++) {
    SfxListEntry e{};
    std::string full, cached, extra;
    // The fourth line has to be read even though its value is unused; otherwise the next entry
    // would take it for a name.
    ok = read_line(stream, line) && read_line(stream, full) && read_line(stream, cached) &&
         read_line(stream, extra);
    if (!ok) {
      debug_printf("SFXLIST: %s: entry %d of %d is missing\n", list.list_path.c_str(), i + 1,
                   count);
      break;
    }
    if (!sfxl_name_is_plain(line.c_str()) || !parse_count(full, &e.full_size) ||
        !parse_count(cached, &e.cached_size)) {
      debug_printf("SFXLIST: %s: entry %d is not a file name and two sizes\n",
                   list.list_path.c_str(), i + 1);
      ok = false;
      break;
    }
    e.name = strdup(line.c_str());
    if (e.name == nullptr) {
      ok = false;
      break;
    }
    entries.push_back(e);
  }
  db_fclose(stream);
  // A list that breaks off part way is dropped whole. The vector must go back empty, because
  // sfxl_init passes the same one on to build_list.
  if (!ok) {
    free_entries(entries);
    return false;
  }
  // Lookups search by halves: a list written out of order still finds.
  std::sort(entries.begin(), entries.end(), name_less);
  debug_printf("Reading SNDLIST.LST Sound FX Count: %d\n", count);
  return true;
}

// The decoder's reader over a block of bytes held by `scan`.
struct ScanSource {
  const std::vector<uint8_t>* bytes;
  size_t at;
};
ScanSource scan_source;

int scan_read(int /*handle*/, void* buffer, unsigned int bytes) {
  const std::vector<uint8_t>& data = *scan_source.bytes;
  const size_t left = data.size() - scan_source.at;
  // At the end of the block this becomes 0, which tells the decoder there is no more.
  const size_t n = std::min(size_t(bytes), left);
  std::memcpy(buffer, data.data() + scan_source.at, n);
  scan_source.at += n;
  return int(n);
}

// The whole of a file as the data files deliver it (a packed file in a
// patch folder unpacked): false when it cannot be opened or is too large.
bool read_whole(const std::string& path, std::vector<uint8_t>& bytes) {
  XFile* stream = db_fopen(path.c_str(), "rb");
  if (stream == nullptr) return false;
  bytes.clear();
  bool ok = true;
  while (true) {
    const size_t at = bytes.size();
    if (at > size_t(kSoundMaxInMemoryBytes)) {
      ok = false;
      break;
    }
    // The buffer grows by a full step and is then cut to what arrived; a short step marks the end.
    // A file of 40000 bytes comes as 16384, 16384 and 7232.
    bytes.resize(at + kScanStep);
    const size_t got = db_fread(bytes.data() + at, 1, kScanStep, stream);
    bytes.resize(at + got);
    if (got < kScanStep) break;
  }
  db_fclose(stream);
  return ok;
}

// Fills in an entry's sizes from its file: false when it is missing, empty
// or too large.
bool scan_entry(SfxListEntry& e) {
  const std::string path = path_in_folder(list.folder, e.name);
  std::vector<uint8_t> bytes;
  if (!read_whole(path, bytes) || bytes.empty()) {
    debug_printf("SFXLIST: %s is missing, empty or too large\n", path.c_str());
    return false;
  }
  e.cached_size = int(bytes.size());
  if (list.kind != kSfxListCompressed) {
    e.full_size = e.cached_size;
    return true;
  }
  // Must be set before the decoder is opened, since opening it reads through scan_read.
  scan_source = ScanSource{&bytes, 0};
  int samples = 0;
  SoundDecoderStream* stream = soundDecoderOpen(scan_read, 0, nullptr, nullptr, &samples);
  soundDecoderClose(stream);
  // This is only logged: the entry stays in the list, so one file that does not decode does not
  // stop the build.
  if (stream == nullptr) debug_printf("SFXLIST: %s does not decode\n", path.c_str());
  // A decoded sample takes two bytes: 22050 samples make 44100 bytes.
  e.full_size = samples * 2;
  return true;
}

// Writes four lines an entry, in the order read_list_file expects. A failure is only logged,
// because the table in memory is usable without the file and a later start can scan the folder
// again.
void write_list_file(const std::vector<SfxListEntry>& entries) {
  XFileSave save;
  XFile* stream = xfile_save_open(list.list_path.c_str(), "wt", &save);
  if (stream == nullptr) {
    debug_printf("SFXLIST: Can't open file for write %s\n", list.list_path.c_str());
    return;
  }
  // Once a print fails, written stays false and the remaining prints are skipped; the result is
  // handed to xfile_save_finish.
  bool written = db_fprintf(stream, "%d\n", int(entries.size())) >= 0;
  for (const SfxListEntry& e : entries) {
    written = written && db_fprintf(stream, "%s\n", e.name) >= 0 &&
              db_fprintf(stream, "%d\n", e.full_size) >= 0 &&
              db_fprintf(stream, "%d\n", e.cached_size) >= 0 &&
              db_fprintf(stream, "%d\n", e.extra) >= 0;
  }
  if (xfile_save_finish(stream, save, written) != 1)
    debug_printf("SFXLIST: Can't open file for write %s\n", list.list_path.c_str());
}

bool build_list(std::vector<SfxListEntry>& entries) {
  const std::string pattern =
      path_in_folder(list.folder, list.kind == kSfxListCompressed ? "*.ACM" : "*.SND");
  char** names = nullptr;
  const int count = db_get_file_list(pattern.c_str(), &names, nullptr, 0);
  if (names == nullptr || count <= 0 || count > kSfxListMaxCount) {
    debug_printf("SFXLIST: %d effect files in %s: none, or more than %d\n", count < 0 ? 0 : count,
                 list.folder.c_str(), kSfxListMaxCount);
    // A file list can be returned even when its count is refused, so it is freed on this way out
    // too.
    if (names != nullptr) db_free_file_list(&names, nullptr);
    return false;
  }
  bool ok = true;
  for (int i = 0; i < count && ok; i++) {
    // A name the list file could not carry back is left out.
    if (!sfxl_name_is_plain(names[i])) {
      debug_printf("SFXLIST: %s is left out: not a plain file name\n", names[i]);
      continue;
    }
    SfxListEntry e{};
    e.name = strdup(names[i]);
    ok = e.name != nullptr;
    if (ok) {
      // Stored before it is scanned, so that free_entries also releases this name if the scan
      // fails. A missing, empty or too large file ends the whole build, unlike a name that is not
      // plain, which is passed over.
      entries.push_back(e);
      ok = scan_entry(entries.back());
    }
  }
  db_free_file_list(&names, nullptr);
  if (!ok || entries.empty()) {
    free_entries(entries);
    return false;
  }
  std::sort(entries.begin(), entries.end(), name_less);
  write_list_file(entries);
  return true;
}

}  // namespace

int sfxl_name_is_plain(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return 0;
  for (const char* c = name; *c != '\0'; c++) {
    // The cast keeps letters above 127 from counting as negative and being refused as control
    // characters. Refusing line ends matters most, as a name holding one would spread over two
    // lines of the list file.
    if (is_separator(*c) || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return 0;
  }
  return 1;
}

int sfxl_init(const char* folder, int kind, int debug) {
  // Starting again drops the old table first, so its names are freed and tags from the earlier
  // list lose their meaning.
  sfxl_exit();
  list.folder = folder != nullptr ? folder : "";
  list.kind = kind == kSfxListUncompressed ? kSfxListUncompressed : kSfxListCompressed;
  list.debug = debug;
  list.list_path = path_in_folder(list.folder, kListFileName);
  std::vector<SfxListEntry> entries;
  // On failure the folder and kind are already set, but initialized stays false, which is what the
  // lookups test.
  if (!read_list_file(entries) && !build_list(entries)) return 1;
  // Ownership of the names moves with the entries. The table was emptied by sfxl_exit above, so no
  // older names are lost.
  list.entries = std::move(entries);
  list.initialized = true;
  return 0;
}

// The kind and debug flag are kept, so sfxl_kind still gives the last kind after this.
void sfxl_exit() {
  free_entries(list.entries);
  list.folder.clear();
  list.list_path.clear();
  list.initialized = false;
}

int sfxl_is_initialized() { return list.initialized ? 1 : 0; }

int sfxl_kind() { return list.kind; }

int sfxl_count() { return list.initialized ? int(list.entries.size()) : 0; }

const SfxListEntry* sfxl_entry(int index) {
  if (!list.initialized || index < 0 || index >= int(list.entries.size())) return nullptr;
  return &list.entries[size_t(index)];
}

int sfxl_name_to_tag(const char* path, int* tag) {
  if (!list.initialized || path == nullptr || tag == nullptr) return 1;
  const size_t n = list.folder.size();
  if (std::strlen(path) < n) return 1;
  for (size_t i = 0; i < n; i++) {
    const char a = path[i];
    const char b = list.folder[i];
    // Either slash matches the other, so "sfx/a.acm" is found in the folder "sfx\".
    if (is_separator(a) && is_separator(b)) continue;
    if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
      return 1;
  }
  const char* rest = path + n;
  if (n != 0 && !folder_ends_in_separator(list.folder)) {
    // The folder's name has to end here: with the folder "sfx", the path "sfxold\a.acm" matches
    // three letters but is refused.
    if (!is_separator(*rest)) return 1;
    rest++;
  }
  size_t low = 0;
  size_t high = list.entries.size();
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    // This comparison ignores case, as the main key of name_less does; searching by halves works
    // only while the two agree. A hit at index 3 gives tag 8.
    const int c = strcasecmp(rest, list.entries[mid].name);
    if (c == 0) {
      *tag = int(mid) * 2 + 2;
      return 0;
    }
    if (c < 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return 1;
}

// With five effects the valid tags are 2, 4, 6, 8 and 10. Tag 0 and odd numbers are refused, and
// 12 would be index 5, one past the end.
int sfxl_tag_is_valid(int tag) {
  return list.initialized && tag > 0 && tag % 2 == 0 && tag / 2 - 1 < int(list.entries.size()) ? 1
                                                                                               : 0;
}

int sfxl_tag_to_index(int tag, int* index) {
  if (!sfxl_tag_is_valid(tag) || index == nullptr) return 2;
  *index = tag / 2 - 1;
  return 0;
}

// The inverse of sfxl_tag_to_index: index 4 gives tag 10, and 10 / 2 - 1 is 4 again.
int sfxl_index_to_tag(int index, int* tag) {
  if (!list.initialized || index < 0 || index >= int(list.entries.size()) || tag == nullptr)
    return 1;
  *tag = index * 2 + 2;
  return 0;
}

int sfxl_name(int tag, char** path) {
  int index = 0;
  if (path == nullptr || sfxl_tag_to_index(tag, &index) != 0) return 1;
  const std::string full = path_in_folder(list.folder, list.entries[size_t(index)].name);
  char* copy = static_cast<char*>(internal_malloc(full.size() + 1));
  if (copy == nullptr) return 1;
  // The extra byte carries the closing zero across.
  std::memcpy(copy, full.c_str(), full.size() + 1);
  *path = copy;
  return 0;
}

// On failure the caller's value is left untouched, as in sfxl_size_cached, so callers should set
// it beforehand or test the result.
int sfxl_size_full(int tag, int* bytes) {
  int index = 0;
  if (bytes == nullptr || sfxl_tag_to_index(tag, &index) != 0) return 1;
  *bytes = list.entries[size_t(index)].full_size;
  return 0;
}

int sfxl_size_cached(int tag, int* bytes) {
  int index = 0;
  if (bytes == nullptr || sfxl_tag_to_index(tag, &index) != 0) return 1;
  *bytes = list.entries[size_t(index)].cached_size;
  return 0;
}

char** get_sorted_file_list(const char* pattern, int* count) {
  // Cleared before the other checks, so a caller that ignores a null result still sees no names.
  if (count != nullptr) *count = 0;
  if (pattern == nullptr || count == nullptr) return nullptr;
  char** names = nullptr;
  const int n = db_get_file_list(pattern, &names, nullptr, 0);
  if (names == nullptr || n <= 0) {
    if (names != nullptr) db_free_file_list(&names, nullptr);
    return nullptr;
  }
  // Only the pointers in the array are reordered. Unlike the effect table, upper case sorts before
  // lower here: "B" comes before "a".
  std::sort(names, names + n, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  *count = n;
  return names;
}

void free_sorted_file_list(char** names, int /*count*/) {
  // This clears at most the local copy of the pointer; the caller's own still holds the old
  // address and must not be used again.
  if (names != nullptr) db_free_file_list(&names, nullptr);
}
