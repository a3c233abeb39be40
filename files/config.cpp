/*
 * Holds settings as text in two levels of sorted arrays: the outer one maps a section name to an
 * embedded array record, the inner one maps a key to a single string pointer. The setters, the
 * line parser and the command line all end in config_set_string, which creates sections on demand
 * and owns the strings; the typed getters convert the text anew at each call. Loading feeds lines
 * to config_parse_line, which remembers the section in a static buffer shared by all
 * configurations. The arrays free flat blocks only, so config_exit must release the strings and
 * inner arrays before the outer one.
 */
#include "files/config.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/db.h"
#include "files/xfile.h"
#include "platform/debug.h"
#include "platform/mem.h"

namespace {

constexpr int kInitialEntries = 10;
constexpr size_t kLineSize = 256;
constexpr size_t kWordPartSize = 260;

char current_section[256] = "unknown";

// A fixed set instead of isspace, so the locale has no say and negative char values are harmless.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Copies text[begin, end) trimmed into out (size bytes, cut to fit).
void copy_trimmed(const char* begin, const char* end, char* out, size_t size) {
  while (begin < end && is_space(*begin)) begin++;
  while (end > begin && is_space(end[-1])) end--;
  // Text that is all spaces gives an empty string. The size must be at least 1, since one byte is
  // kept for the terminator.
  size_t n = size_t(end - begin);
  if (n >= size) n = size - 1;
  std::memcpy(out, begin, n);
  out[n] = '\0';
}

// The record returned is its own block, not part of the entries array, so the pointer stays good
// while other sections are added.
AssocArray* find_section(Config* config, const char* section) {
  int index = assoc_search(config, section);
  if (index == -1) return nullptr;
  return static_cast<AssocArray*>(config->entries[index].datum);
}

char** find_value(Config* config, const char* section, const char* key) {
  AssocArray* keys = find_section(config, section);
  if (keys == nullptr) return nullptr;
  int index = assoc_search(keys, key);
  if (index == -1) return nullptr;
  return static_cast<char**>(keys->entries[index].datum);
}

// Standard decimal conversion with the result kept in int range.
int to_int(const char* text) {
  errno = 0;
  // Leading spaces are skipped and reading stops at the first non-digit: "12abc" gives 12, "abc"
  // gives 0 and "3000000000" gives 2147483647.
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

// One of the two targets is set and receives the text. A failure sticks, so the saving loop can
// write on without checks and ask once at the end.
struct Output {
  FILE* file = nullptr;
  XFile* stream = nullptr;
  bool failed = false;

  // Each format must consume exactly two strings; callers pass "" for one they do not need.
  void put(const char* format, const char* a, const char* b) {
    int rc = file != nullptr ? std::fprintf(file, format, a, b) : db_fprintf(stream, format, a, b);
    if (rc < 0) failed = true;
  }
};

}  // namespace

const char* config_current_section() { return current_section; }

void config_reset_current_section() { std::strcpy(current_section, "unknown"); }

int config_init(Config* config) {
  if (config == nullptr) return 0;
  // The datum size is that of a whole array record, because each section's record is stored by
  // value. The 0 of assoc_init becomes this interface's 1.
  return assoc_init(config, kInitialEntries, sizeof(AssocArray), nullptr) == 0 ? 1 : 0;
}

// Works from the inside out: strings, then each section's array, then the sections. A second call
// does nothing, since assoc_free has cleared the signature.
void config_exit(Config* config) {
  if (config == nullptr || config->signature != kAssocSignature) return;
  for (int i = 0; i < config->count; i++) {
    AssocArray* keys = static_cast<AssocArray*>(config->entries[i].datum);
    if (keys == nullptr) continue;
    for (int k = 0; k < keys->count; k++) {
      char** value = static_cast<char**>(keys->entries[k].datum);
      if (value != nullptr && *value != nullptr) internal_free(*value);
    }
    assoc_free(keys);
  }
  assoc_free(config);
}

int config_add_section(Config* config, const char* section) {
  if (config == nullptr || section == nullptr) return 0;
  // An existing section counts as success and keeps its keys.
  if (assoc_search(config, section) != -1) return 1;
  AssocArray keys;
  if (assoc_init(&keys, kInitialEntries, sizeof(char*), nullptr) != 0) return 0;
  // The insert copies the record's bytes, so on success the stored copy owns the entries block and
  // the local record is simply dropped. Only a failure leaves that block for this function to
  // free.
  if (assoc_insert(config, section, &keys) != 0) {
    assoc_free(&keys);
    return 0;
  }
  return 1;
}

int config_get_string(Config* config, const char* section, const char* key, char** value) {
  if (config == nullptr || section == nullptr || key == nullptr || value == nullptr) return 0;
  char** stored = find_value(config, section, key);
  if (stored == nullptr) return 0;
  *value = *stored;
  return 1;
}

int config_set_string(Config* config, const char* section, const char* key, const char* value) {
  if (config == nullptr || section == nullptr || key == nullptr || value == nullptr) return 0;
  AssocArray* keys = find_section(config, section);
  if (keys == nullptr) {
    if (!config_add_section(config, section)) return 0;
    // Looked up again because the record to fill is the copy held by the configuration.
    keys = find_section(config, section);
    if (keys == nullptr) return 0;
  }
  // The copy is made first, so that a failure leaves the old value in place.
  char* copy = internal_strdup(value);
  if (copy == nullptr) return 0;
  int index = assoc_search(keys, key);
  if (index != -1) {
    // The key takes the caller's spelling, as a new key would.
    if (std::strcmp(keys->entries[index].key, key) != 0 && assoc_set_key(keys, index, key) != 0) {
      internal_free(copy);
      return 0;
    }
    char** stored = static_cast<char**>(keys->entries[index].datum);
    // Since the copy came first, the new value may be the very string being released here.
    internal_free(*stored);
    *stored = copy;
    return 1;
  }
  // What is stored is the pointer, so on success the array takes over the string; on failure it is
  // still ours to free.
  if (assoc_insert(keys, key, &copy) != 0) {
    internal_free(copy);
    return 0;
  }
  return 1;
}

// Succeeds for any text that is present: a setting that is not a number reads as 0. The output is
// untouched when the key is missing.
int config_get_value(Config* config, const char* section, const char* key, int* value) {
  if (value == nullptr) return 0;
  char* text;
  if (!config_get_string(config, section, key, &text)) return 0;
  *value = to_int(text);
  return 1;
}

int config_get_values(Config* config, const char* section, const char* key, int* values,
                      int count) {
  if (values == nullptr || count < 2) return 0;
  char* text;
  if (!config_get_string(config, section, key, &text)) return 0;
  // The separators are overwritten below, so the work is done on a copy to keep the stored text
  // whole. Only the first 255 characters take part.
  char copy[256];
  std::strncpy(copy, text, sizeof(copy) - 1);
  copy[sizeof(copy) - 1] = '\0';
  char* part = copy;
  int stored = 0;
  // "1,2,3" with a count of 2 stores 1 and 2 and succeeds, ignoring the rest. "7" with a count of
  // 2 stores 7 and then fails, so a failure can leave part of the output written.
  while (stored < count) {
    char* comma = std::strchr(part, ',');
    if (comma != nullptr) *comma = '\0';
    values[stored++] = to_int(part);
    if (comma == nullptr) break;
    part = comma + 1;
  }
  return stored == count ? 1 : 0;
}

int config_set_value(Config* config, const char* section, const char* key, int value) {
  char text[24];
  std::snprintf(text, sizeof(text), "%d", value);
  return config_set_string(config, section, key, text);
}

int config_set_values(Config* config, const char* section, const char* key, const int* values,
                      int count) {
  // A count of zero is allowed and stores an empty string.
  if (values == nullptr || count < 0) return 0;
  std::string text;
  for (int i = 0; i < count; i++) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return config_set_string(config, section, key, text.c_str());
}

int config_get_double(Config* config, const char* section, const char* key, double* value) {
  if (value == nullptr) return 0;
  char* text;
  if (!config_get_string(config, section, key, &text)) return 0;
  *value = std::strtod(text, nullptr);
  return 1;
}

int config_set_double(Config* config, const char* section, const char* key, double value) {
  // The largest double has 309 digits before the point; with sign, point, six decimals and
  // terminator that makes 318 bytes. Six decimals are kept, so 0.1234567 is stored as 0.123457.
  char text[400];
  std::snprintf(text, sizeof(text), "%.6f", value);
  return config_set_string(config, section, key, text);
}

int config_split_line(const char* line, char* key, char* value, size_t size) {
  if (line == nullptr || key == nullptr || value == nullptr || size == 0) return 0;
  const char* eq = std::strchr(line, '=');
  if (eq == nullptr) return 0;
  copy_trimmed(line, eq, key, size);
  // Runs to the end of the line, so later equals signs stay in the value: "a = b=c" gives "a" and
  // "b=c". Trimming also removes the line break.
  copy_trimmed(eq + 1, eq + std::strlen(eq), value, size);
  return 1;
}

int config_parse_line(Config* config, char* line) {
  if (config == nullptr || line == nullptr) return 0;
  char* comment = std::strchr(line, ';');
  // Cuts the caller's buffer before anything else is looked for, so brackets and equals signs
  // inside a comment have no effect.
  if (comment != nullptr) *comment = '\0';
  char* open = std::strchr(line, '[');
  if (open != nullptr) {
    char* close = std::strchr(open + 1, ']');
    // A bracket pair anywhere in the line makes it a section line, even after an equals sign. An
    // unclosed bracket falls through to the key test.
    if (close != nullptr) {
      copy_trimmed(open + 1, close, current_section, sizeof(current_section));
      return 1;
    }
  }
  char key[kLineSize];
  char value[kLineSize];
  // Blank lines and lines without an equals sign are passed over as success.
  if (!config_split_line(line, key, value, sizeof(key))) return 1;
  return config_set_string(config, current_section, key, value);
}

int config_cmd_line_parse(Config* config, int argc, char** argv) {
  if (config == nullptr || (argc > 0 && argv == nullptr)) return 0;
  for (int i = 0; i < argc; i++) {
    const char* word = argv[i];
    if (word == nullptr) continue;
    const char* open = std::strchr(word, '[');
    if (open == nullptr) continue;
    const char* close = std::strchr(open + 1, ']');
    if (close == nullptr) continue;
    char key[kWordPartSize];
    char value[kWordPartSize];
    // Words that do not have the full form are skipped, which also takes care of the program's
    // name.
    if (!config_split_line(close + 1, key, value, sizeof(key))) continue;
    // "[sound]volume=5" sets volume to 5 in section sound. The section name is taken untrimmed,
    // and the line parser's current section is not changed.
    std::string section(open + 1, size_t(close - open - 1));
    if (!config_set_string(config, section.c_str(), key, value)) return 0;
  }
  return 1;
}

// Loading merges: settings already present stay unless the file sets them again. The command line
// therefore has to be parsed after loading to have the last word.
int config_load(Config* config, const char* file_name, int use_db) {
  if (config == nullptr || file_name == nullptr) return 0;
  char line[kLineSize];
  if (use_db == 1) {
    XFile* stream = db_fopen(file_name, "rt");
    if (stream == nullptr) return 1;
    while (db_fgets(line, sizeof(line), stream) != nullptr) config_parse_line(config, line);
    db_fclose(stream);
  } else {
    // Only a regular file is read: a device or a pipe (a configuration linked
    // to /dev/zero) could be read for ever.
    struct stat st;
    if (stat(file_name, &st) == 0 && !S_ISREG(st.st_mode)) {
      debug_printf("config: %s is not a regular file; it is not read\n", file_name);
      return 1;
    }
    FILE* file = std::fopen(file_name, "rt");
    if (file == nullptr) return 1;
    while (std::fgets(line, sizeof(line), file) != nullptr) config_parse_line(config, line);
    std::fclose(file);
  }
  return 1;
}

int config_save(Config* config, const char* file_name, int use_db) {
  if (config == nullptr || file_name == nullptr || config->signature != kAssocSignature) return 0;
  // Written whole beside the file, then put in its place: a failed save
  // leaves the old file as it was.
  const std::string temp = xfile_save_temp_name(file_name);
  XFileSave save;
  Output out;
  if (use_db == 1) {
    out.stream = xfile_save_open(file_name, "wt", &save);
    if (out.stream == nullptr) return 0;
  } else {
    out.file = std::fopen(temp.c_str(), "wt");
    if (out.file == nullptr) return 0;
  }
  // Sections and keys come out in sorted order, and comments from a loaded file are not written,
  // since parsing dropped them.
  for (int i = 0; i < config->count; i++) {
    out.put("[%s]%s\n", config->entries[i].key, "");
    AssocArray* keys = static_cast<AssocArray*>(config->entries[i].datum);
    for (int k = 0; keys != nullptr && k < keys->count; k++) {
      char** value = static_cast<char**>(keys->entries[k].datum);
      out.put("%s=%s\n", keys->entries[k].key, value != nullptr && *value != nullptr ? *value : "");
    }
    out.put("%s%s\n", "", "");
  }
  // Both finishing calls are told whether every write succeeded, and their result is the result of
  // the save.
  if (out.file != nullptr) {
    return xfile_save_finish_plain(out.file, temp.c_str(), file_name, !out.failed);
  }
  return xfile_save_finish(out.stream, save, !out.failed);
}
