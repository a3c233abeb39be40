// The sound-effect list: every effect file of the effects folder by name,
// with its decoded size and its file size, each under a small integer tag.
// It is read from the folder's SNDLIST.LST or, when that is missing or
// unusable, built by scanning the folder and written back.
//
// SNDLIST.LST is text, one value a line: the count, then per effect its
// file name, decoded size, file size and a fourth number (written as 0,
// ignored on reading). The names are kept in ascending order compared
// without regard to case; lookups search them by halves.
//
// The tag of list index i is 2 x i + 2.
#pragma once

// What the folder holds: compressed files (*.ACM, their decoded size from
// the decoder) or raw ones (*.SND, decoded size = file size).
enum SfxListKind {
  kSfxListCompressed = 0,
  kSfxListUncompressed = 1,
};

// The most effects a list holds.
constexpr int kSfxListMaxCount = 10000;

struct SfxListEntry {
  char* name;  // name and extension, as listed in the folder
  int full_size;
  int cached_size;
  int extra;  // the fourth number
};

// Reads or builds the list of `folder` (with or without a trailing '\'):
// 0, or non-zero when no list could be made (the list is then unusable).
// The debug flag is kept.
int sfxl_init(const char* folder, int kind, int debug);
void sfxl_exit();
int sfxl_is_initialized();
// The list's kind, as sfxl_init took it.
int sfxl_kind();
// The effects listed (0 when not initialised).
int sfxl_count();
// The entry of a list index, or null.
const SfxListEntry* sfxl_entry(int index);

// 0 and the tag of a full path; 1 when the path does not start with the
// folder (letter case aside) or its rest is not listed.
int sfxl_name_to_tag(const char* path, int* tag);
// 0 and a new string (internal_malloc; the caller frees it with
// internal_free) of folder and name; non-zero for an invalid tag.
int sfxl_name(int tag, char** path);
// 0 and the decoded size or the file size; 1 for an invalid tag.
int sfxl_size_full(int tag, int* bytes);
int sfxl_size_cached(int tag, int* bytes);
// 1 when the tag is positive, even and names a listed effect.
int sfxl_tag_is_valid(int tag);
// 0 and the index; 2 for an invalid tag.
int sfxl_tag_to_index(int tag, int* index);
// 0 and the tag; 1 for an index outside the list.
int sfxl_index_to_tag(int index, int* tag);

// 1 when a list file's name line is a plain file name: not empty, no
// folder separators, drive or control characters, not "." or "..".
int sfxl_name_is_plain(const char* name);

// Every file matching the pattern over the data files, sorted by name with
// letter case counting: the names (count in *count), or null when there
// are none. Freed with free_sorted_file_list.
char** get_sorted_file_list(const char* pattern, int* count);
void free_sorted_file_list(char** names, int count);
