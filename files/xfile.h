// File streams over the search list: every file the game reads or writes is
// an XFile, found along an ordered list of folders (patch folders) and .dat
// archives, searched from the head (the last path added first). A plain file
// that starts with the gzip signature 0x1F 0x8B is read and written through
// zlib's gzip streams.
//
// Names use '\' between folders, as the data do; the folder side maps them
// to '/' and finds every path component without regard to the letter case
// of the stored files (found names are remembered).
//
// Names coming from data (maps, scripts, saves) are confined: a name that
// starts with '/', '\' or a drive, or that climbs with "..", opens only when
// it stays inside the current folder or one of the folders of the search
// list. Paths the user names (command line, configuration) are opened with
// kXFileTrusted, which lifts the confinement.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

struct DFileStream;

enum XFileKind {
  XFILE_PLAIN = 0,    // standard library file
  XFILE_ARCHIVE = 1,  // entry of a .dat archive
  XFILE_GZIP = 2,     // zlib gzip stream
};

// Open flags of xfile_open_flags.
constexpr int kXFileTrusted = 0x01;  // the name comes from the user, not from data

struct XFile {
  int kind;            // XFileKind
  FILE* file;          // XFILE_PLAIN
  DFileStream* dfile;  // XFILE_ARCHIVE
  void* gz;            // XFILE_GZIP: a gzFile
  int text;            // text mode: CR LF reads as LF on plain files
};

// What the enumeration hands to its callback.
enum XFileFoundKind {
  XFILE_FOUND_FILE = 0,
  XFILE_FOUND_FOLDER = 1,
  XFILE_FOUND_ENTRY = 2,
};

struct FoundFile {
  char path[260];
  int kind;  // XFileFoundKind
  void* user;
};

// Returns 0 to stop the enumeration.
using XFileFindFunc = int (*)(FoundFile* found);

struct XFileList {
  int count;  // names in the array; -1 after running out of memory
  char** names;
  XFileList* next;
};

struct DatArchive;

// Open, close ----------------------------------------------------------------

XFile* xfile_open(const char* name, const char* mode);
XFile* xfile_open_flags(const char* name, const char* mode, int flags);
int xfile_close(XFile* stream);
// Closes the stream; yields no stream.
XFile* xfile_reopen(const char* name, const char* mode, XFile* stream);
// A temporary standard library file as a plain stream.
XFile* xfile_tmpfile();
char* xfile_tmpnam(char* buffer);
int xfile_remove(const char* name);
int xfile_rename(const char* from, const char* to);
// Writes what the system holds of a closed file, or of a folder's list of
// names, out to the disk (a name as for xfile_remove). 0, or -1.
int xfile_sync(const char* name);

// Whole-file saves. The contents go to a temporary file beside the target
// (xfile_save_temp_name: the target's name with ".tmp"), which is flushed to
// disk and renamed over the target only when all of it was written;
// otherwise it is removed and the target stays as it was. The finish
// closes the temporary stream and returns 1 when the target was replaced.
// For data names: xfile_save_open opens the temporary file beside where a
// write of `name` would go (the first folder of the search list that takes
// it), and remembers both names on disk.
struct XFileSave {
  std::string temp;
  std::string target;
};
XFile* xfile_save_open(const char* name, const char* mode, XFileSave* save);
int xfile_save_finish(XFile* temp_stream, const XFileSave& save, bool written);
// For names as the system takes them (standard streams):
int xfile_save_finish_plain(FILE* temp_file, const char* temp, const char* name, bool written);
std::string xfile_save_temp_name(const char* name);

// Stream operations ------------------------------------------------------------

size_t xfile_read(void* buffer, size_t size, size_t count, XFile* stream);
size_t xfile_write(const void* buffer, size_t size, size_t count, XFile* stream);
int xfile_getc(XFile* stream);
char* xfile_gets(char* buffer, int size, XFile* stream);
int xfile_putc(int c, XFile* stream);
int xfile_puts(const char* text, XFile* stream);
int xfile_ungetc(int c, XFile* stream);
int xfile_fprintf(XFile* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int xfile_vfprintf(XFile* stream, const char* format, va_list args);
int xfile_fscanf(XFile* stream, const char* format, ...);  // always -1
int xfile_seek(XFile* stream, long offset, int origin);
long xfile_tell(XFile* stream);
void xfile_rewind(XFile* stream);
int xfile_eof(XFile* stream);
int xfile_error(XFile* stream);
void xfile_clearerr(XFile* stream);
int xfile_flush(XFile* stream);
int xfile_setbuf(XFile* stream, char* buffer);
int xfile_setvbuf(XFile* stream, char* buffer, int mode, size_t size);
int xfile_getpos(XFile* stream, fpos_t* pos);
int xfile_setpos(XFile* stream, const fpos_t* pos);
// Length in bytes: the file's length, an archive entry's unpacked length, 0
// for a gzip stream.
long xfile_length(XFile* stream);

// Search list ------------------------------------------------------------------

// Closes every entry, then adds each path of the ';'-separated list in order
// (null: just empties the list). 0 at the first failure, else 1.
int xfile_set_paths(const char* paths);
// Adds a folder or a .dat archive at the head (an entry already present moves
// to the head). A folder that does not exist is created. 1, or 0 on failure.
int xfile_add_path(const char* path);
int xfile_remove_path(const char* path);
// Calls fn with each path from the head until it returns 0.
void xfile_for_each_path(int (*fn)(const char* path, void* user), void* user);
void xfile_close_paths();
void xfile_exit();

// Listings and folders ---------------------------------------------------------

// Enumerates the search list then the current folder. 1 when run to the end,
// 0 when the callback stopped it.
int xfile_find_files(const char* pattern, XFileFindFunc fn, void* user);
// Appends every file matching the pattern (copies). 1, or 0 after running
// out of memory (the list is then freed and its count is -1).
int xfile_list_files(const char* pattern, XFileList* list);
void xfile_free_list(XFileList* list);
// Creates a folder and its parents under the first folder of the search list.
// 0, or -1 on failure.
int xfile_make_dirs(const char* path);
int xfile_remove_dir(const char* path);

// Path helpers (also used by tests) -------------------------------------------

// Maps '\' to '/' and finds each component of path without regard to case.
// Writes the name to use on disk into out (size bytes); when the last
// component (or a folder before it) does not exist, the remaining components
// are kept as given. Returns 1 when the whole path exists, else 0; -1 when
// the result does not fit.
int xfile_resolve_case(const char* path, char* out, size_t size);
// Forgets every remembered name (after files were made or removed outside).
void xfile_forget_names();
// Counts the changes to what a search can find that the file layer sees:
// paths added or removed, files and folders made or removed through it,
// names forgotten. Files put in a folder behind its back are not counted.
uint32_t xfile_search_version();
// 1 when the data name may be opened: it does not leave the current folder
// and the folders of the search list.
int xfile_name_is_safe(const char* name);
