/*
 * Opens, reads, writes, lists and replaces files that are looked up through an ordered list of
 * folders and archives. A name is first checked against the folders it may reach, then tried in
 * the list from the front, and last as a name of its own; on disk, spelling that differs only in
 * letter case is matched to the real one. An open yields a stream tagged plain, archive or gzip,
 * and the stream operations switch on that tag. Saving goes through a temporary file:
 * xfile_save_open, the writes, then xfile_save_finish, which renames it over the target. The list
 * and a search version counter are shared by the whole module.
 */
#include "files/xfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/dfile.h"
#include "files/foldernames.h"
#include "platform/debug.h"

namespace {

#define XFILE_ASSERT(x, name)                            \
  do {                                                   \
    if (!(x)) file_assert_fail(name, "xfile", __LINE__); \
  } while (0)

// One entry of the search list. It owns its archive, which close_entry closes together with the
// entry.
struct SearchPath {
  std::string path;   // as given
  DatArchive* dfile;  // null for a folder
  int flags;          // bit 0: archive
  SearchPath* next;
};

constexpr int kPathIsArchive = 0x01;

// Head of the list, searched first. xfile_add_path puts new and repeated paths here, so the latest
// one added hides the same names in older ones.
SearchPath* paths = nullptr;
// Keeps xfile_add_path from registering the exit handler more than once.
bool exit_registered = false;
// Bumped by everything that can change what a search finds.
uint32_t search_version = 0;

bool is_sep(char c) { return c == '/' || c == '\\'; }

// True for a name ending in ".dat" (in any letter case): an archive's name.
bool names_archive(const char* name) {
  size_t n = std::strlen(name);
  // The length test must come first, since name + n - 4 would point before a shorter name.
  return n >= 4 && strcasecmp(name + n - 4, ".dat") == 0;
}

bool has_drive(const char* name) {
  return ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) &&
         name[1] == ':';
}

bool has_sep(const char* name) { return std::strpbrk(name, "\\/") != nullptr; }

// A name with a drive, or whose folder part begins with '.', '/' or '\',
// skips the search list.
bool bypasses_list(const char* name) {
  if (has_drive(name)) return true;
  // A bare name goes through the list even when it begins with a dot: ".cfg" is searched for,
  // while "./cfg" is not.
  if (!has_sep(name)) return false;
  return name[0] == '.' || is_sep(name[0]);
}

std::string to_slash(const char* name) {
  std::string s(name);
  for (char& c : s) {
    if (c == '\\') c = '/';
  }
  return s;
}

// Puts a folder before a name, adding a separator only when the folder lacks one: "data" and
// "a.txt" give "data\a.txt". The backslash is turned into '/' later, by resolve. An empty folder
// leaves the name as it is.
std::string join(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  std::string s = folder;
  if (!is_sep(s.back())) s += '\\';
  s += name;
  return s;
}

std::string current_dir() {
  char buffer[4096];
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return "/";
  return buffer;
}

bool is_dir(const std::string& path) {
  struct stat st;
  // An empty path stands for the current folder. stat follows links, so a link to a folder counts
  // as a folder.
  return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Cuts at '/' and drops empty parts, so "/a//b/" gives "a" and "b". The leading and trailing
// slashes are lost; a caller that needs them must look at the path itself.
std::vector<std::string> split_components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Lexical normal form of an absolute '/' path: no ".", "..", or empty parts.
std::string normalize_absolute(const std::string& path) {
  std::vector<std::string> out;
  for (const std::string& part : split_components(path)) {
    if (part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to take back, so "/../a" becomes "/a".
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.push_back(part);
  }
  std::string s;
  for (const std::string& part : out) s += "/" + part;
  return s.empty() ? "/" : s;
}

// Works on the text alone after asking for the current folder, so the path need not exist and
// links are not followed. Backslashes must have been turned into '/' before.
std::string absolute_of(const std::string& slash_path) {
  if (!slash_path.empty() && slash_path[0] == '/') return normalize_absolute(slash_path);
  return normalize_absolute(current_dir() + "/" + slash_path);
}

bool folder_contains(const std::string& folder, const std::string& path) {
  if (folder == "/") return true;
  if (path.size() < folder.size()) return false;
  if (path.compare(0, folder.size(), folder) != 0) return false;
  // The match has to end at a separator: "/data" holds "/data/a" and "/data" itself, but not
  // "/database". Both paths must be in the form absolute_of gives, and letter case counts.
  return path.size() == folder.size() || path[folder.size()] == '/';
}

// Finds the real spelling of `component` inside folder `dir` ("" = the
// current folder).
bool find_component(const std::string& dir, const std::string& component, std::string* found) {
  const char* dir_name = dir.empty() ? "." : dir.c_str();
  // The folder is passed in its absolute form, the same form forget_folder_of uses to drop a
  // listing.
  return folder_names_find(dir_name, absolute_of(dir_name), component, found);
}

// Drops the remembered listing of the folder holding `disk`, after a file
// or folder was made there: the folder's time need not change between two
// files made in quick succession (coarse file-system clocks).
void forget_folder_of(const std::string& disk) {
  ++search_version;
  size_t slash = disk.rfind('/');
  // The folder is "." for "a.txt", "/" for "/a.txt" and "d" for "d/a.txt".
  std::string dir =
      slash == std::string::npos ? std::string(".") : disk.substr(0, slash == 0 ? 1 : slash);
  folder_names_forget(absolute_of(dir));
}

// The name to use on disk for a data name; see xfile_resolve_case.
std::string resolve(const char* name, bool* whole) {
  // Works in three stages, cheapest first: the name as given, one lookup in a folder that exists
  // as given, then a walk part by part. The result is usable even when nothing was found; `whole`,
  // which may be null, tells whether the full name was found.
  std::string path = to_slash(name);
  if (exists(path)) {
    if (whole != nullptr) *whole = true;
    return path;
  }
  // Most often only the file's own spelling differs: its folder exists as
  // given and one listing answers.
  size_t slash = path.rfind('/');
  // A name that ends in a slash or holds ".." is left to the walk below, which folds the dots and
  // puts the slash back.
  if (slash != std::string::npos && slash + 1 < path.size() &&
      path.find("..") == std::string::npos) {
    std::string dir = path.substr(0, slash == 0 ? 1 : slash);
    std::string real;
    if (is_dir(dir)) {
      bool found = find_component(dir, path.substr(slash + 1), &real);
      if (whole != nullptr) *whole = found;
      // When the file is missing, the given spelling is kept, so that a caller can create it in
      // that folder.
      return found ? path.substr(0, slash + 1) + real : path;
    }
  }
  bool absolute = !path.empty() && path[0] == '/';
  // ".." takes back the folder before it, as the names of Windows do, also
  // when that folder does not exist.
  std::vector<std::string> parts;
  for (std::string& part : split_components(path)) {
    if (part == ".") continue;
    // "a/x/../b" becomes "a/b", while "../../a" keeps both of its climbs, because there is no
    // named folder before them to take back.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string cur = absolute ? "/" : "";
  size_t i = 0;
  bool all = true;
  for (; i < parts.size(); i++) {
    const std::string& part = parts[i];
    std::string real;
    // `exact` is the next part as spelled in the name, put after the part of the path already
    // resolved.
    std::string exact = cur;
    if (!exact.empty() && exact.back() != '/') exact += '/';
    exact += part;
    if (part == "." || part == ".." || exists(exact)) {
      real = part;  // spelled as on disk already: no listing needed
    } else if (!find_component(cur, part, &real)) {
      // The first missing part ends the lookup, as nothing below it can exist. The loop after this
      // one adds the rest as spelled: with only "data" on disk, "Data/New/x.txt" gives
      // "data/New/x.txt" and `whole` is false.
      all = false;
      break;
    }
    if (!cur.empty() && cur.back() != '/') cur += '/';
    cur += real;
  }
  for (; i < parts.size(); i++) {
    if (!cur.empty() && cur.back() != '/') cur += '/';
    cur += parts[i];
  }
  // The split dropped a trailing slash; it is put back for callers that pass a folder part, such
  // as search_folder.
  if (!path.empty() && path.back() == '/' && (cur.empty() || cur.back() != '/')) cur += '/';
  if (whole != nullptr) *whole = all;
  return cur;
}

// Decides first by the text alone: a relative name that never climbs above its start passes. An
// absolute name, or a climbing one that skips the list, is made absolute and must lie in the
// current folder or in a folder of the list.
bool name_is_safe(const char* name) {
  std::string path = to_slash(name);
  if (has_drive(name)) return false;  // no drives here; only a trusted caller may name one
  if (path.empty()) return true;
  if (path[0] != '/') {
    int depth = 0;
    bool climbs = false;
    for (const std::string& part : split_components(path)) {
      if (part == ".") continue;
      if (part == "..") {
        // "a/../b" runs through depths 1, 0, 1 and does not climb; "a/../../b" reaches -1 and
        // does. The flag stays set even if later parts go down again.
        if (--depth < 0) climbs = true;
      } else {
        depth++;
      }
    }
    if (!climbs) return true;
    // A name that climbs is tried under every folder of the list, unless it
    // begins with '.': then it is opened from the current folder only, and
    // may reach a data folder that lies beside it (a patch folder the
    // configuration names as "..\patches").
    if (!bypasses_list(name)) return false;
  }
  std::string target = absolute_of(path);
  if (folder_contains(absolute_of("."), target)) return true;
  for (SearchPath* p = paths; p != nullptr; p = p->next) {
    // An archive's path names a file, so no name on disk can lie inside it.
    if (p->flags & kPathIsArchive) continue;
    if (folder_contains(absolute_of(to_slash(p->path.c_str())), target)) return true;
  }
  return false;
}

bool check_safe(const char* name, int flags, const char* what) {
  // kXFileTrusted is tested first and skips the path check altogether. A refusal is logged with
  // the action in `what`, and the caller then returns its own failure value.
  if ((flags & kXFileTrusted) || name_is_safe(name)) return true;
  debug_printf("xfile: refused to %s %s: outside the data folders\n", what, name);
  return false;
}

// Counts the modes that may create a file; "r+" needs one that exists and is not among them.
bool mode_writes(const char* mode) { return mode[0] == 'w' || mode[0] == 'a'; }
bool mode_reads(const char* mode) { return mode[0] == 'r' || std::strchr(mode, '+') != nullptr; }

bool starts_with_gzip(const std::string& disk) {
  FILE* f = std::fopen(disk.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t sig[2];
  // A file of fewer than two bytes fails the read count and is taken as not gzip.
  bool gz = std::fread(sig, 1, 2, f) == 2 && sig[0] == 0x1F && sig[1] == 0x8B;
  std::fclose(f);
  return gz;
}

XFile* make_stream(int kind) {
  // calloc leaves the other fields zero, so the text flag is off and the unused handles are null.
  // xfile_close releases the stream with free, so the two must stay a pair.
  XFile* s = static_cast<XFile*>(std::calloc(1, sizeof(XFile)));
  if (s != nullptr) s->kind = kind;
  return s;
}

XFile* open_gzip(const std::string& disk, const char* mode) {
  gzFile gz = gzopen(disk.c_str(), mode);
  if (gz == nullptr) return nullptr;
  XFile* s = make_stream(XFILE_GZIP);
  if (s == nullptr) {
    // Without a stream to own it, the handle has to be closed here.
    gzclose(gz);
    return nullptr;
  }
  s->gz = gz;
  return s;
}

// Opens a plain file (folder entry or a name used as given), switching to a
// gzip stream for files that begin with the gzip signature.
XFile* open_plain(const char* name, const char* mode) {
  bool whole = false;
  std::string disk = resolve(name, &whole);
  // "r" and "r+" both need an existing file, so a name that was not fully found fails without an
  // open.
  if (!whole && mode[0] == 'r') return nullptr;  // nothing there to read
  // Rewriting a gzip file keeps it a gzip file.
  if (mode_writes(mode) && std::strchr(mode, '+') == nullptr && starts_with_gzip(disk)) {
    // The signature was looked at before any fopen, because opening with "w" would have emptied
    // the file and lost it.
    return open_gzip(disk, mode);
  }
  FILE* f = std::fopen(disk.c_str(), mode);
  if (f == nullptr) return nullptr;
  // Done only after the open succeeded and only for a name that was missing before, as other opens
  // add no name to the folder.
  if (!whole) forget_folder_of(disk);  // a new file
  struct stat st;
  // On Linux a folder can be opened for reading with fopen, so the kind is checked on the open
  // handle.
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  if (mode_reads(mode)) {
    uint8_t sig[2];
    size_t got = std::fread(sig, 1, 2, f);
    if (got == 2 && sig[0] == 0x1F && sig[1] == 0x8B) {
      std::fclose(f);
      // The name is opened a second time, now by zlib, which starts again at the signature.
      return open_gzip(disk, mode);
    }
    // Goes back over the probed bytes and also clears the end-of-file mark that a file shorter
    // than two bytes has set.
    std::rewind(f);
  }
  XFile* s = make_stream(XFILE_PLAIN);
  if (s == nullptr) {
    std::fclose(f);
    return nullptr;
  }
  s->file = f;
  // With this flag set, xfile_getc and xfile_gets turn CR LF into a single LF.
  s->text = std::strchr(mode, 't') != nullptr;
  return s;
}

gzFile gz_of(XFile* s) { return static_cast<gzFile>(s->gz); }

void close_entry(SearchPath* p) {
  if (p->dfile != nullptr) dfile_close_archive(p->dfile);
  delete p;
}

bool same_path(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The folder part of a pattern (drive and folders, with its separator).
std::string folder_part(const char* pattern) {
  const char* last = nullptr;
  for (const char* p = pattern; *p != '\0'; p++) {
    // A colon counts only as the second character. "data\*.txt" gives "data\", "C:a.txt" gives
    // "C:", and a bare name gives "".
    if (is_sep(*p) || (p == pattern + 1 && *p == ':')) last = p;
  }
  return last == nullptr ? std::string() : std::string(pattern, size_t(last - pattern + 1));
}

bool name_matches(const char* pattern, const char* name) {
  // Taken apart from wildcard_match so that "*.*" also accepts names without a dot.
  if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  return wildcard_match(pattern, name) != 0;
}

void copy_cut(char* out, size_t size, const std::string& text) {
  // size must be at least 1, since size - 1 would wrap at zero. A longer text is cut to leave room
  // for the terminator.
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Searches one folder for `pattern` (which may hold folders), reporting each
// hit as the pattern's own folder part joined with the found name.
bool search_folder(const std::string& folder, const char* pattern, XFileFindFunc fn, void* user) {
  // The result is false only when the callback asked to stop. A folder that is missing or cannot
  // be read gives true, so that the caller goes on with the next entry.
  std::string full = folder.empty() ? std::string(pattern) : join(folder, pattern);
  std::string dir_part = folder_part(full.c_str());
  std::string name_pattern = full.substr(dir_part.size());
  if (name_pattern.empty()) return true;
  bool whole = false;
  std::string disk_dir = dir_part.empty() ? std::string() : resolve(dir_part.c_str(), &whole);
  if (!dir_part.empty() && !whole) return true;
  DIR* d = opendir(disk_dir.empty() ? "." : disk_dir.c_str());
  if (d == nullptr) return true;
  // The hits are gathered and the folder is closed before the first callback, so a callback that
  // makes or deletes files there does not disturb the readdir loop.
  std::vector<std::pair<std::string, bool>> hits;
  while (struct dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!name_matches(name_pattern.c_str(), e->d_name)) continue;
    std::string path = disk_dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += e->d_name;
    hits.emplace_back(e->d_name, is_dir(path));
  }
  closedir(d);
  // The search folder is left out of the reported name: for pattern "maps\*.map" in folder "data"
  // a hit reads "maps\a.map", a name that can go through the search list again.
  std::string reported = folder_part(pattern);
  for (const auto& hit : hits) {
    FoundFile found;
    copy_cut(found.path, sizeof(found.path), reported + hit.first);
    found.kind = hit.second ? XFILE_FOUND_FOLDER : XFILE_FOUND_FILE;
    found.user = user;
    if (fn(&found) == 0) return false;
  }
  return true;
}

// What list_one carries from hit to hit. `capacity` counts the slots allocated in list->names, and
// `failed` tells a search stopped by lack of memory from one that ran to its end.
struct ListState {
  XFileList* list;
  int capacity;
  bool failed;
};

int list_one(FoundFile* found) {
  ListState* st = static_cast<ListState*>(found->user);
  // Folders are left out of the list; returning 1 keeps the search going.
  if (found->kind == XFILE_FOUND_FOLDER) return 1;
  XFileList* list = st->list;
  if (list->count == st->capacity) {
    // Starting from an empty list the capacity grows to 16, 48, 112 and so on, so few hits need a
    // realloc.
    int grown = st->capacity * 2 + 16;
    char** names = static_cast<char**>(std::realloc(list->names, sizeof(char*) * size_t(grown)));
    if (names == nullptr) {
      // The old array is still held by list->names after a failed realloc, and xfile_list_files
      // frees it.
      st->failed = true;
      return 0;
    }
    list->names = names;
    st->capacity = grown;
  }
  // The FoundFile lives only during the callback, so the name is copied. The list owns the copy
  // until xfile_free_list.
  char* copy = strdup(found->path);
  if (copy == nullptr) {
    st->failed = true;
    return 0;
  }
  list->names[list->count++] = copy;
  return 1;
}

// Makes the folder `disk` (a name on disk) and every folder before it; an
// existing folder is no error.
bool make_folders(std::string disk) {
  while (disk.size() > 1 && disk.back() == '/') disk.pop_back();
  bool ok = true;
  // Starts at 1 so that a leading slash does not yield an empty prefix. For "/a/b/c" this loop
  // makes "/a" and "/a/b"; the last folder is made after it.
  for (size_t i = 1; ok && i < disk.size(); i++) {
    if (disk[i] != '/') continue;
    std::string prefix = disk.substr(0, i);
    // The second is_dir accepts a folder that someone else made between the first test and mkdir.
    if (!is_dir(prefix) && mkdir(prefix.c_str(), 0755) != 0 && !is_dir(prefix)) ok = false;
  }
  if (ok && mkdir(disk.c_str(), 0755) != 0 && !is_dir(disk)) ok = false;
  xfile_forget_names();  // the folders above hold new names
  return ok;
}

// Picks where a folder name belongs: under the first folder of the list, passing over archives. A
// name that skips the list, or a list without folders, leaves the path as given.
std::string dirs_target(const char* path) {
  if (bypasses_list(path)) return path;
  for (SearchPath* p = paths; p != nullptr; p = p->next) {
    if (!(p->flags & kPathIsArchive)) return join(p->path, path);
  }
  return path;
}

}  // namespace

// Path helpers ---------------------------------------------------------------

int xfile_resolve_case(const char* path, char* out, size_t size) {
  XFILE_ASSERT(path != nullptr, "path");
  XFILE_ASSERT(out != nullptr, "out");
  bool whole = false;
  std::string disk = resolve(path, &whole);
  // The terminator needs a byte too. When the result does not fit, `out` is left untouched.
  if (disk.size() + 1 > size) return -1;
  std::memcpy(out, disk.c_str(), disk.size() + 1);
  return whole ? 1 : 0;
}

void xfile_forget_names() {
  // A changed version tells callers that results they kept from an earlier search may be stale.
  ++search_version;
  folder_names_forget_all();
}

uint32_t xfile_search_version() { return search_version; }

int xfile_name_is_safe(const char* name) {
  XFILE_ASSERT(name != nullptr, "filename");
  return name_is_safe(name) ? 1 : 0;
}

// Open, close ---------------------------------------------------------------

XFile* xfile_open(const char* name, const char* mode) { return xfile_open_flags(name, mode, 0); }

XFile* xfile_open_flags(const char* name, const char* mode, int flags) {
  XFILE_ASSERT(name != nullptr, "filename");
  XFILE_ASSERT(mode != nullptr, "mode");
  if (!check_safe(name, flags, "open")) return nullptr;
  if (!bypasses_list(name)) {
    // The first entry that opens the name ends the search. This holds for writing too: a mode that
    // creates files does so in the first entry that accepts it.
    for (SearchPath* p = paths; p != nullptr; p = p->next) {
      if (p->flags & kPathIsArchive) {
        DFileStream* d = dfile_open(p->dfile, name, mode);
        if (d != nullptr) {
          XFile* s = make_stream(XFILE_ARCHIVE);
          if (s == nullptr) {
            dfile_close(d);
            return nullptr;
          }
          s->dfile = d;
          s->text = (d->flags & kDFileText) != 0;
          return s;
        }
      } else {
        XFile* s = open_plain(join(p->path, name).c_str(), mode);
        if (s != nullptr) return s;
      }
    }
  }
  // The last try for a name from the list, and the only one for a name that skips it.
  return open_plain(name, mode);
}

int xfile_close(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  int rc = 0;
  switch (s->kind) {
    case XFILE_PLAIN:
      rc = std::fclose(s->file);
      break;
    case XFILE_ARCHIVE:
      rc = dfile_close(s->dfile);
      break;
    case XFILE_GZIP:
      rc = gzclose(gz_of(s)) == Z_OK ? 0 : -1;
      break;
  }
  // The stream is freed whatever the close returned, so the caller must not use it again even
  // after an error.
  std::free(s);
  return rc;
}

XFile* xfile_reopen(const char* name, const char* mode, XFile* stream) {
  XFILE_ASSERT(name != nullptr, "filename");
  XFILE_ASSERT(mode != nullptr, "mode");
  XFILE_ASSERT(stream != nullptr, "stream");
  xfile_close(stream);
  return nullptr;
}

XFile* xfile_tmpfile() {
  // The system deletes this file by itself when it is closed, so it has no name to remove.
  FILE* f = std::tmpfile();
  if (f == nullptr) return nullptr;
  XFile* s = make_stream(XFILE_PLAIN);
  if (s == nullptr) {
    std::fclose(f);
    return nullptr;
  }
  s->file = f;
  return s;
}

char* xfile_tmpnam(char* buffer) {
  static char name[64];
  static int counter = 0;
  char* out = buffer != nullptr ? buffer : name;
  // The name takes 17 characters and a terminator, so a caller's buffer needs at least 18 bytes.
  // Process 123456 gets "vl23456000001.tmp" on its first call. With a null buffer the static array
  // is used, and the next such call overwrites it.
  std::snprintf(out, 20, "vl%05d%06d.tmp", int(getpid() % 100000), ++counter % 1000000);
  return out;
}

int xfile_remove(const char* name) {
  XFILE_ASSERT(name != nullptr, "filename");
  if (!check_safe(name, 0, "remove")) return -1;
  // The name is resolved from the current folder and not looked up in the search list;
  // xfile_rename and xfile_sync do the same.
  std::string disk = resolve(name, nullptr);
  xfile_forget_names();
  return std::remove(disk.c_str());
}

int xfile_rename(const char* from, const char* to) {
  XFILE_ASSERT(from != nullptr, "oldName");
  XFILE_ASSERT(to != nullptr, "newName");
  // Both ends are checked, as either could lie outside the data folders.
  if (!check_safe(from, 0, "rename") || !check_safe(to, 0, "rename")) return -1;
  std::string a = resolve(from, nullptr);
  // If a file with the new name exists in another letter case, its real spelling is used, so the
  // rename replaces that file and does not add a second one.
  std::string b = resolve(to, nullptr);
  xfile_forget_names();
  return std::rename(a.c_str(), b.c_str());
}

int xfile_sync(const char* name) {
  XFILE_ASSERT(name != nullptr, "filename");
  if (!check_safe(name, 0, "sync")) return -1;
  std::string disk = resolve(name, nullptr);
  // Read access is enough for fsync on Linux and also lets a folder be opened, which is how a
  // rename inside it is brought to disk.
  int fd = ::open(disk.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd == -1) return -1;
  int rc = fsync(fd);
  ::close(fd);
  return rc == 0 ? 0 : -1;
}

// The temporary file lies beside its target, so the later rename stays within one file system and
// replaces the target in one step.
std::string xfile_save_temp_name(const char* name) { return std::string(name) + ".tmp"; }

int xfile_save_finish_plain(FILE* temp_file, const char* temp, const char* name, bool written) {
  // The order matters: the C buffer goes to the system, the system's data to disk, and only then
  // comes the rename. Renaming earlier could leave the name on a half-written file after a crash.
  bool ok = written && std::fflush(temp_file) == 0 && fsync(fileno(temp_file)) == 0;
  // fclose stands first in the condition so that the file is closed even after an earlier failure.
  ok = std::fclose(temp_file) == 0 && ok;
  if (ok && std::rename(temp, name) == 0) return 1;
  // On failure only the temporary file goes; the file under the real name was not touched.
  std::remove(temp);
  return 0;
}

XFile* xfile_save_open(const char* name, const char* mode, XFileSave* save) {
  XFILE_ASSERT(name != nullptr, "filename");
  XFILE_ASSERT(mode != nullptr && save != nullptr, "mode");
  if (!check_safe(name, 0, "save")) return nullptr;
  // Candidates in order of preference: the name under each folder of the list, then the name as
  // given. The first one whose temporary file can be created is used.
  std::vector<std::string> targets;
  if (!bypasses_list(name)) {
    for (SearchPath* p = paths; p != nullptr; p = p->next) {
      if (!(p->flags & kPathIsArchive))
        targets.push_back(resolve(join(p->path, name).c_str(), nullptr));
    }
  }
  targets.push_back(resolve(name, nullptr));
  for (const std::string& target : targets) {
    std::string temp = target + ".tmp";
    // A gzip file stays a gzip file.
    XFile* s = starts_with_gzip(target) ? open_gzip(temp, mode) : nullptr;
    if (s == nullptr) {
      FILE* f = std::fopen(temp.c_str(), mode);
      // The folder may be missing or not writable, so the next candidate is tried.
      if (f == nullptr) continue;
      s = make_stream(XFILE_PLAIN);
      if (s == nullptr) {
        std::fclose(f);
        std::remove(temp.c_str());
        return nullptr;
      }
      s->file = f;
      s->text = std::strchr(mode, 't') != nullptr;
    }
    // Filled only on success. The caller must hand both names back through xfile_save_finish,
    // which renames or removes the temporary file.
    save->temp = temp;
    save->target = target;
    return s;
  }
  return nullptr;
}

int xfile_save_finish(XFile* temp_stream, const XFileSave& save, bool written) {
  XFILE_ASSERT(temp_stream != nullptr, "stream");
  bool ok = written;
  if (temp_stream->kind == XFILE_PLAIN) {
    // `ok` leads the chain, so a save the caller reports as not written skips the flush and goes
    // on to be closed and removed.
    ok = ok && std::fflush(temp_stream->file) == 0 && fsync(fileno(temp_stream->file)) == 0;
  } else {
    ok = ok && xfile_flush(temp_stream) == 0;
  }
  // The close counts as part of the write: for a gzip stream it is gzclose that writes the last
  // block and the trailer.
  ok = xfile_close(temp_stream) == 0 && ok;
  // The folder's listing is dropped on both ways out, as a temporary name has come and gone there.
  xfile_forget_names();
  if (ok && std::rename(save.temp.c_str(), save.target.c_str()) == 0) return 1;
  std::remove(save.temp.c_str());
  return 0;
}

// Stream operations ---------------------------------------------------------

size_t xfile_read(void* buffer, size_t size, size_t count, XFile* s) {
  XFILE_ASSERT(buffer != nullptr, "ptr");
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      // The result counts whole items, not bytes: with 22 bytes left, size 4 and count 10 give 5.
      return std::fread(buffer, size, count, s->file);
    case XFILE_ARCHIVE:
      return dfile_read(buffer, size, count, s->dfile);
    case XFILE_GZIP:
      if (size == 0) return 0;
      return gzfread(buffer, size, count, gz_of(s));
  }
  return 0;
}

size_t xfile_write(const void* buffer, size_t size, size_t count, XFile* s) {
  XFILE_ASSERT(buffer != nullptr, "ptr");
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fwrite(buffer, size, count, s->file);
    case XFILE_ARCHIVE:
      return dfile_write(buffer, size, count, s->dfile);
    case XFILE_GZIP:
      if (size == 0) return 0;
      return gzfwrite(buffer, size, count, gz_of(s));
  }
  return 0;
}

int xfile_getc(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN: {
      int c = std::fgetc(s->file);
      // A CR is folded only when an LF follows. Otherwise the character read ahead is pushed back
      // and the lone CR is returned.
      if (c == '\r' && s->text) {
        int next = std::fgetc(s->file);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, s->file);
      }
      return c;
    }
    case XFILE_ARCHIVE:
      return dfile_getc(s->dfile);
    case XFILE_GZIP:
      return gzgetc(gz_of(s));
  }
  return -1;
}

char* xfile_gets(char* buffer, int size, XFile* s) {
  XFILE_ASSERT(buffer != nullptr, "s");
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN: {
      char* line = std::fgets(buffer, size, s->file);
      if (line != nullptr && s->text) {
        size_t n = std::strlen(line);
        // "ab\r\n" becomes "ab\n"; the string gets one character shorter while the file position
        // stays after the LF.
        if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
          line[n - 2] = '\n';
          line[n - 1] = '\0';
        } else if (n >= 1 && line[n - 1] == '\r') {
          // The buffer filled at a CR: a following LF makes it a line end.
          int next = std::fgetc(s->file);
          if (next == '\n') {
            line[n - 1] = '\n';
          } else if (next != EOF) {
            // The CR stays in the line, and the character after it is left for the next read.
            std::ungetc(next, s->file);
          }
        }
      }
      return line;
    }
    case XFILE_ARCHIVE:
      return dfile_gets(buffer, size, s->dfile);
    case XFILE_GZIP:
      return gzgets(gz_of(s), buffer, size);
  }
  return nullptr;
}

int xfile_putc(int c, XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fputc(c, s->file);
    case XFILE_ARCHIVE:
      return dfile_putc(c, s->dfile);
    case XFILE_GZIP:
      return gzputc(gz_of(s), c);
  }
  return -1;
}

int xfile_puts(const char* text, XFile* s) {
  XFILE_ASSERT(text != nullptr, "s");
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fputs(text, s->file);
    case XFILE_ARCHIVE:
      return dfile_puts(text, s->dfile);
    case XFILE_GZIP:
      return gzputs(gz_of(s), text);
  }
  return -1;
}

int xfile_ungetc(int c, XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::ungetc(c, s->file);
    case XFILE_ARCHIVE:
      return dfile_ungetc(c, s->dfile);
    case XFILE_GZIP:
      return 0;
  }
  return -1;
}

int xfile_vfprintf(XFile* s, const char* format, va_list args) {
  XFILE_ASSERT(s != nullptr, "stream");
  XFILE_ASSERT(format != nullptr, "format");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::vfprintf(s->file, format, args);
    case XFILE_ARCHIVE:
      return -1;
    case XFILE_GZIP: {
      va_list copy;
      // The arguments are walked twice, once to measure and once to print, and a va_list cannot be
      // used again after vsnprintf has consumed it.
      va_copy(copy, args);
      int n = std::vsnprintf(nullptr, 0, format, copy);
      va_end(copy);
      if (n < 0) return -1;
      // The extra byte holds the terminator, which is not written to the stream.
      std::vector<char> text(size_t(n) + 1);
      std::vsnprintf(text.data(), text.size(), format, args);
      if (n == 0) return 0;
      return gzwrite(gz_of(s), text.data(), unsigned(n)) == n ? n : -1;
    }
  }
  return -1;
}

int xfile_fprintf(XFile* s, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int rc = xfile_vfprintf(s, format, args);
  va_end(args);
  return rc;
}

int xfile_fscanf(XFile* s, const char* format, ...) {
  XFILE_ASSERT(s != nullptr, "stream");
  XFILE_ASSERT(format != nullptr, "format");
  return -1;
}

int xfile_seek(XFile* s, long offset, int origin) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fseek(s->file, offset, origin);
    case XFILE_ARCHIVE:
      return dfile_seek(s->dfile, offset, origin);
    case XFILE_GZIP:
      // gzseek returns the new offset, which is reduced to the 0 or -1 of fseek. zlib does not
      // support SEEK_END, so that origin gives -1.
      return gzseek(gz_of(s), offset, origin) == -1 ? -1 : 0;
  }
  return -1;
}

long xfile_tell(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::ftell(s->file);
    case XFILE_ARCHIVE:
      return dfile_tell(s->dfile);
    case XFILE_GZIP:
      // The offset counts uncompressed bytes, the same measure xfile_seek takes.
      return long(gztell(gz_of(s)));
  }
  return -1;
}

void xfile_rewind(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      std::rewind(s->file);
      break;
    case XFILE_ARCHIVE:
      dfile_rewind(s->dfile);
      break;
    case XFILE_GZIP:
      gzrewind(gz_of(s));
      break;
  }
}

int xfile_eof(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      // Set only after a read has run into the end, not when the last byte has been read; gzeof
      // works the same way.
      return std::feof(s->file);
    case XFILE_ARCHIVE:
      return dfile_eof(s->dfile);
    case XFILE_GZIP:
      return gzeof(gz_of(s));
  }
  return 0;
}

int xfile_error(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::ferror(s->file);
    case XFILE_ARCHIVE:
      return dfile_error(s->dfile);
    case XFILE_GZIP: {
      int err = Z_OK;
      gzerror(gz_of(s), &err);
      // zlib's error codes are negative, while Z_OK and Z_STREAM_END are not errors.
      return err < 0 ? 1 : 0;
    }
  }
  return 0;
}

void xfile_clearerr(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      std::clearerr(s->file);
      break;
    case XFILE_ARCHIVE:
      dfile_clearerr(s->dfile);
      break;
    case XFILE_GZIP:
      gzclearerr(gz_of(s));
      break;
  }
}

int xfile_flush(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fflush(s->file);
    case XFILE_ARCHIVE:
      return dfile_flush(s->dfile);
    case XFILE_GZIP:
      // Brings the pending data out to a byte boundary without ending the gzip stream. Flushing
      // often makes the compression worse.
      return gzflush(gz_of(s), Z_SYNC_FLUSH) == Z_OK ? 0 : -1;
  }
  return -1;
}

int xfile_setbuf(XFile* s, char* buffer) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      std::setbuf(s->file, buffer);
      return 0;
    case XFILE_ARCHIVE:
      return dfile_setbuf(s->dfile, buffer);
    default:
      return 0;
  }
}

int xfile_setvbuf(XFile* s, char* buffer, int mode, size_t size) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::setvbuf(s->file, buffer, mode, size);
    case XFILE_ARCHIVE:
      return dfile_setvbuf(s->dfile, buffer, mode, size);
    default:
      return 0;
  }
}

int xfile_getpos(XFile* s, fpos_t* pos) {
  XFILE_ASSERT(s != nullptr, "stream");
  XFILE_ASSERT(pos != nullptr, "pos");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fgetpos(s->file, pos);
    case XFILE_ARCHIVE: {
      long at = 0;
      dfile_getpos(s->dfile, &at);
      // An archive position is a plain long, kept in the first bytes of the caller's fpos_t with
      // the rest zeroed. xfile_setpos reads the same bytes back, so a position is valid only for a
      // stream of the kind it came from.
      std::memset(pos, 0, sizeof(*pos));
      std::memcpy(pos, &at, sizeof(at) < sizeof(*pos) ? sizeof(at) : sizeof(*pos));
      return 0;
    }
    default:
      return 0;
  }
}

int xfile_setpos(XFile* s, const fpos_t* pos) {
  XFILE_ASSERT(s != nullptr, "stream");
  XFILE_ASSERT(pos != nullptr, "pos");
  switch (s->kind) {
    case XFILE_PLAIN:
      return std::fsetpos(s->file, pos);
    case XFILE_ARCHIVE: {
      long at = 0;
      std::memcpy(&at, pos, sizeof(at) < sizeof(*pos) ? sizeof(at) : sizeof(*pos));
      return dfile_setpos(s->dfile, &at);
    }
    default:
      return 0;
  }
}

long xfile_length(XFile* s) {
  XFILE_ASSERT(s != nullptr, "stream");
  switch (s->kind) {
    case XFILE_PLAIN: {
      struct stat st;
      // fstat sees only what has reached the system: with 100 bytes in the file and 20 appended
      // but still buffered it would say 100. The test leaves a stream with nothing to write
      // unflushed, so its read position is not disturbed.
      if (__fpending(s->file) > 0) std::fflush(s->file);  // count what waits to be written
      if (fstat(fileno(s->file), &st) != 0) return -1;
      return long(st.st_size);
    }
    case XFILE_ARCHIVE:
      return dfile_length(s->dfile);
    case XFILE_GZIP:
      return 0;
  }
  return 0;
}

// Search list ---------------------------------------------------------------

int xfile_add_path(const char* path) {
  XFILE_ASSERT(path != nullptr, "path");
  ++search_version;
  if (!exit_registered) {
    // Closes the archives at normal program end, even if the caller never clears the list.
    std::atexit(xfile_exit);
    exit_registered = true;
  }
  // `link` points at the pointer that leads to the entry, so the head and a middle entry are
  // unlinked in the same way.
  SearchPath** link = &paths;
  while (*link != nullptr) {
    if (same_path((*link)->path, path)) {
      SearchPath* found = *link;
      *link = found->next;
      // A path already listed moves to the front without being opened again: adding A to the list
      // C, B, A gives A, C, B. Letter case makes no difference in this comparison.
      found->next = paths;
      paths = found;
      return 1;
    }
    link = &(*link)->next;
  }
  bool whole = false;
  std::string disk = resolve(path, &whole);
  SearchPath* entry = new SearchPath{path, nullptr, 0, nullptr};
  // Only a path that exists is tried as an archive; a null result leaves the entry to be treated
  // as a folder.
  if (whole) entry->dfile = dfile_open_archive(disk.c_str());
  if (entry->dfile != nullptr) {
    entry->flags |= kPathIsArchive;
  } else if (!is_dir(disk)) {
    // A missing archive is never made a folder: the search would find
    // nothing there, and the folder would keep the file from coming back.
    if (!exists(disk) && names_archive(path)) {
      debug_printf("xfile: the archive %s is missing\n", path);
      delete entry;
      return 0;
    }
    // A folder that does not exist yet is made where it will be searched.
    if (!make_folders(disk)) {
      // An existing file that did not open as an archive ends here too: mkdir fails on it and it
      // is no folder.
      delete entry;
      return 0;
    }
  }
  // Linked in only after the checks, so a path that failed is never searched.
  entry->next = paths;
  paths = entry;
  return 1;
}

int xfile_set_paths(const char* list) {
  // The old list is closed before the new one is read, so a null or empty text simply clears it.
  xfile_close_paths();
  if (list == nullptr) return 1;
  std::string all(list);
  size_t start = 0;
  // With `<=`, a text that ends in ';' gives one last empty piece, which is skipped, and start
  // then passes the size and ends the loop.
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string one = all.substr(start, end - start);
    // Each path goes to the front, so "a;b;c" is searched as c, b, a. A failure stops here and
    // leaves the paths added so far in the list.
    if (!one.empty() && !xfile_add_path(one.c_str())) return 0;
    start = end + 1;
  }
  return 1;
}

int xfile_remove_path(const char* path) {
  XFILE_ASSERT(path != nullptr, "path");
  ++search_version;
  for (SearchPath** link = &paths; *link != nullptr; link = &(*link)->next) {
    if (same_path((*link)->path, path)) {
      SearchPath* found = *link;
      *link = found->next;
      // Unlinked first, then closed, so the list never leads to a deleted entry.
      close_entry(found);
      return 1;
    }
  }
  return 0;
}

void xfile_for_each_path(int (*fn)(const char* path, void* user), void* user) {
  XFILE_ASSERT(fn != nullptr, "func");
  for (SearchPath* p = paths; p != nullptr; p = p->next) {
    // A result of 0 ends the walk. The callback must not remove the entry it is given, because its
    // `next` is read after the call returns.
    if (fn(p->path.c_str(), user) == 0) break;
  }
}

void xfile_close_paths() {
  ++search_version;
  while (paths != nullptr) {
    SearchPath* p = paths;
    // The head moves on before the entry is deleted, as its `next` is gone afterwards.
    paths = p->next;
    close_entry(p);
  }
}

// Also fit to be called by hand before the program ends: the later call from atexit then finds an
// empty list.
void xfile_exit() { xfile_close_paths(); }

// Listings and folders ------------------------------------------------------

int xfile_find_files(const char* pattern, XFileFindFunc fn, void* user) {
  XFILE_ASSERT(pattern != nullptr, "filespec");
  XFILE_ASSERT(fn != nullptr, "enumfunc");
  // A refused pattern gives 1, like a search without hits; 0 means only that the callback stopped
  // the search.
  if (!check_safe(pattern, 0, "list")) return 1;
  if (!bypasses_list(pattern)) {
    for (SearchPath* p = paths; p != nullptr; p = p->next) {
      if (p->flags & kPathIsArchive) {
        DatArchive* a = p->dfile;
        for (int i = 0; i < a->count; i++) {
          // The pattern is compared whole with the entry's stored name, while search_folder splits
          // off the folders and matches only the last part.
          if (!wildcard_match(pattern, a->entries[i].name)) continue;
          FoundFile found;
          copy_cut(found.path, sizeof(found.path), a->entries[i].name);
          found.kind = XFILE_FOUND_ENTRY;
          found.user = user;
          if (fn(&found) == 0) return 0;
        }
      } else if (!search_folder(p->path, pattern, fn, user)) {
        return 0;
      }
    }
  }
  // The current folder comes last, with the pattern as given. A name present in several places is
  // reported once for each.
  return search_folder(std::string(), pattern, fn, user) ? 1 : 0;
}

int xfile_list_files(const char* pattern, XFileList* list) {
  XFILE_ASSERT(pattern != nullptr, "filespec");
  XFILE_ASSERT(list != nullptr, "filelist");
  // New names are appended after those already in the list, and its count is taken as the
  // capacity. The list must therefore come in empty (null names, count 0) or as an earlier
  // successful call left it.
  ListState st{list, list->count, false};
  xfile_find_files(pattern, list_one, &st);
  if (st.failed) {
    xfile_free_list(list);
    // A count of -1 marks the failure. xfile_free_list accepts such a list, but it must be reset
    // before it is filled again.
    list->count = -1;
    return 0;
  }
  return 1;
}

void xfile_free_list(XFileList* list) {
  XFILE_ASSERT(list != nullptr, "filelist");
  for (int i = 0; i < list->count; i++) std::free(list->names[i]);
  std::free(list->names);
  // Leaves an empty list, so it can be filled again and a second free does nothing.
  list->names = nullptr;
  list->count = 0;
}

int xfile_make_dirs(const char* path) {
  XFILE_ASSERT(path != nullptr, "path");
  if (!check_safe(path, 0, "make folders")) return -1;
  // The name is checked as the caller gave it; dirs_target then picks the folder and resolve
  // reuses parts that exist in another letter case.
  return make_folders(resolve(dirs_target(path).c_str(), nullptr)) ? 0 : -1;
}

int xfile_remove_dir(const char* path) {
  XFILE_ASSERT(path != nullptr, "path");
  if (!check_safe(path, 0, "remove the folder")) return -1;
  // The target is chosen as in xfile_make_dirs, so with an unchanged list the same name reaches
  // the folder made there.
  std::string disk = resolve(dirs_target(path).c_str(), nullptr);
  xfile_forget_names();
  // rmdir removes only an empty folder, so one that still holds files gives -1 and keeps them.
  return rmdir(disk.c_str()) == 0 ? 0 : -1;
}
