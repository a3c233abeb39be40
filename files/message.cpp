/*
 * Keeps numbered texts in a sorted array and loads, edits, saves and censors them. Loading takes a
 * record through load_field three times, then parse_number, then insert, which finds the slot by
 * binary search; lookups use the same search, so the order must hold. A list starts with
 * message_init, ends with message_exit and owns copies of its strings. The configuration pointers,
 * random source, last failed file and bad-word table are shared by all lists. message_filter
 * changes nothing until badwords_init has filled that table.
 */
#include "files/message.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "files/db.h"
#include "files/xfile.h"
#include "platform/debug.h"
#include "platform/mem.h"

namespace {

constexpr char kSymbols[] = "!@#$%&*@#*!&$%#&%#*%!$&%@*$@&";
// Must equal the number of characters in kSymbols, since it bounds the index into them.
constexpr int kSymbolCount = 29;
// Buffer size with the terminator: one read takes at most 78 characters, so a longer line becomes
// several words.
constexpr int kBadWordLine = 79;

Config* games_config = nullptr;  // the game's, set by the game
Config* config_override = nullptr;
MessageRandomFunc random_func = nullptr;

Config* message_config() { return config_override != nullptr ? config_override : games_config; }

// The filter's own random numbers, until the game sets its own.
int own_random_between(int min, int max) {
  static std::minstd_rand engine;
  return std::uniform_int_distribution<int>(min, max)(engine);
}

// The last message file that could not be read.
std::string failed_file;

// A writable array because getmsg hands it out as char*. It is shared and belongs to no list, so
// callers must not free it.
char error_text[] = "Error";

// words and lengths run in parallel. count covers only the filled slots, so a partly built table
// can be freed.
struct BadWordList {
  int count = 0;
  char** words = nullptr;
  int* lengths = nullptr;
};
BadWordList bad_words;

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Binary search by number: true and the index, or false and the insertion
// index.
bool find(const MessageList* list, int num, int* index) {
  // With numbers 10, 20, 30 and num 25, mid is 1 (20), then 2 (30), which leaves lo at 2, the slot
  // before 30. An empty list starts with hi at -1 and gives index 0.
  int lo = 0;
  int hi = list->count - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int n = list->items[mid].num;
    if (n == num) {
      *index = mid;
      return true;
    }
    if (n < num) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  *index = lo;
  return false;
}

int insert(MessageList* list, int num, const char* audio, const char* text) {
  // Both strings are copied before anything is freed, so the arguments may point into this same
  // list, as those filled in by message_search do, and a failed copy leaves the list unchanged.
  char* audio_copy = internal_strdup(audio);
  char* text_copy = audio_copy != nullptr ? internal_strdup(text) : nullptr;
  if (audio_copy == nullptr || text_copy == nullptr) {
    if (audio_copy != nullptr) internal_free(audio_copy);
    return 0;
  }
  int index;
  if (find(list, num, &index)) {
    MessageListItem& item = list->items[index];
    internal_free(item.audio);
    internal_free(item.text);
    item.audio = audio_copy;
    item.text = text_copy;
    return 1;
  }
  void* grown =
      list->items == nullptr
          ? internal_malloc(sizeof(MessageListItem))
          : internal_realloc(list->items, sizeof(MessageListItem) * size_t(list->count + 1));
  if (grown == nullptr) {
    internal_free(audio_copy);
    internal_free(text_copy);
    return 0;
  }
  list->items = static_cast<MessageListItem*>(grown);
  // Opens a gap at index, for which the block now has room. Putting 25 into 10, 20, 30 gives index
  // 2 and moves one record.
  std::memmove(&list->items[index + 1], &list->items[index],
               sizeof(MessageListItem) * size_t(list->count - index));
  list->items[index] = {num, 0, audio_copy, text_copy};
  list->count++;
  return 1;
}

// One braced field into buffer (kMessageFieldMax + 1 bytes): 0 a field, 1 end
// of file before any '{', 2 mismatched delimiters, 3 end of file inside the
// field, 4 too long.
int load_field(XFile* stream, char* buffer) {
  int c;
  // Text before the brace is skipped, but a stray '}' there is an error.
  while ((c = db_fgetc(stream)) != '{') {
    if (c == -1) return 1;
    if (c == '}') {
      debug_printf("\nError reading message file - mismatched delimiters.\n");
      return 2;
    }
  }
  int stored = 0;
  while (true) {
    c = db_fgetc(stream);
    if (c == -1) {
      debug_printf("\nError reading message file - EOF reached.\n");
      return 3;
    }
    if (c == '}') break;
    // Line breaks inside a field are dropped with no space put in, so the two parts of a wrapped
    // text join directly.
    if (c == '\n') continue;
    // Tested before storing, so exactly 1024 characters still fit and the last byte stays free for
    // the terminator.
    if (stored == kMessageFieldMax) {
      debug_printf("\nError reading message file - text exceeds limit.\n");
      return 4;
    }
    buffer[stored++] = char(c);
  }
  buffer[stored] = '\0';
  return 0;
}

// An optional sign and decimal digits, nothing else, within int range.
bool parse_number(const char* text, int* out) {
  const char* p = text;
  if (*p == '\0') return false;
  if (*p == '+' || *p == '-') p++;
  for (const char* q = p; *q != '\0'; q++) {
    if (*q < '0' || *q > '9') return false;
  }
  // A sign alone counts as zero, while an empty field was refused above.
  if (*p == '\0') {
    *out = 0;
    return true;
  }
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would look like a
  // failure. The int limits catch values such as 3000000000 that fit long long only.
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE || v > INT_MAX || v < INT_MIN) return false;
  *out = int(v);
  return true;
}

// Ends with an empty table, so a second call does nothing and badwords_init can call it before
// loading.
void free_bad_words() {
  for (int i = 0; i < bad_words.count; i++) internal_free(bad_words.words[i]);
  if (bad_words.words != nullptr) internal_free(bad_words.words);
  if (bad_words.lengths != nullptr) internal_free(bad_words.lengths);
  bad_words = BadWordList();
}

}  // namespace

void message_set_config(Config* config) { config_override = config; }

void message_set_game_config(Config* config) { games_config = config; }

void message_set_random(MessageRandomFunc func) { random_func = func; }

// Overwrites the fields without freeing, so a list that holds records must go through message_exit
// first.
int message_init(MessageList* list) {
  if (list == nullptr) return 0;
  list->count = 0;
  list->items = nullptr;
  return 1;
}

int message_exit(MessageList* list) {
  if (list == nullptr) return 0;
  for (int i = 0; i < list->count; i++) {
    internal_free(list->items[i].audio);
    internal_free(list->items[i].text);
  }
  if (list->items != nullptr) internal_free(list->items);
  list->count = 0;
  list->items = nullptr;
  return 1;
}

int message_make_path(char* buffer, size_t size, const char* name) {
  if (buffer == nullptr || name == nullptr || size == 0) return 0;
  Config* config = message_config();
  char* language;
  if (config == nullptr || !config_get_string(config, "system", "language", &language)) return 0;
  int n = std::snprintf(buffer, size, "%s\\%s\\%s", "text", language, name);
  // snprintf returns the length it needed, so n equal to size already means a lost character. With
  // 260 bytes the longest path is 259. A cut path is emptied so that it cannot be opened by
  // mistake.
  if (n < 0 || size_t(n) >= size) {
    buffer[0] = '\0';
    return 0;
  }
  return 1;
}

const char* message_failed_file() { return failed_file.c_str(); }

void message_forget_failed_file() { failed_file.clear(); }

int message_load(MessageList* list, const char* name) {
  if (list == nullptr || name == nullptr) return 0;
  char path[260];
  if (!message_make_path(path, sizeof(path), name)) return 0;
  XFile* stream = db_fopen(path, "rt");
  // The path is remembered for a file that does not open and for a damaged one below, but not when
  // no path could be made.
  if (stream == nullptr) {
    failed_file = path;
    return 0;
  }
  char num_field[kMessageFieldMax + 1];
  char audio[kMessageFieldMax + 1];
  char text[kMessageFieldMax + 1];
  bool ok = false;
  while (true) {
    int rc = load_field(stream, num_field);
    // End of file in front of a number is the normal end. The same result from the audio or text
    // field means a broken record and fails the load.
    if (rc == 1) {
      ok = true;
      break;
    }
    if (rc != 0) break;
    if (load_field(stream, audio) != 0) {
      debug_printf("\nError loading audio field.\n");
      break;
    }
    if (load_field(stream, text) != 0) {
      debug_printf("\nError loading text field.\n");
      break;
    }
    int num;
    if (!parse_number(num_field, &num)) {
      debug_printf("\nError parsing number.\n");
      break;
    }
    if (!insert(list, num, audio, text)) {
      debug_printf("\nError adding message.\n");
      break;
    }
  }
  if (!ok) {
    debug_printf("\nError loading message file %s at offset %lx.\n.", path, db_ftell(stream));
    failed_file = path;
  }
  db_fclose(stream);
  return ok ? 1 : 0;
}

int message_search(MessageList* list, MessageListItem* item) {
  if (list == nullptr || item == nullptr || list->count == 0) return 0;
  int index;
  if (!find(list, item->num, &index)) return 0;
  item->flags = list->items[index].flags;
  // The item borrows the list's own strings. They are freed when the record is replaced or deleted
  // or the list is closed, so it must not free them or keep them longer.
  item->audio = list->items[index].audio;
  item->text = list->items[index].text;
  return 1;
}

char* getmsg(MessageList* list, MessageListItem* item, int num) {
  if (item == nullptr) return error_text;
  item->num = num;
  if (!message_search(list, item)) {
    // On a miss only the text is set; flags and audio keep what the item held before.
    item->text = error_text;
    debug_printf("\n ** String not found @ getmsg(), MESSAGE **\n");
  }
  return item->text;
}

int message_add(MessageList* list, MessageListItem* item) {
  if (list == nullptr || item == nullptr || item->audio == nullptr || item->text == nullptr)
    return 0;
  return insert(list, item->num, item->audio, item->text);
}

int message_delete(MessageList* list, int num) {
  if (list == nullptr) return 0;
  int index;
  if (!find(list, num, &index)) return 0;
  internal_free(list->items[index].audio);
  internal_free(list->items[index].text);
  std::memmove(&list->items[index], &list->items[index + 1],
               sizeof(MessageListItem) * size_t(list->count - index - 1));
  list->count--;
  // An emptied list goes back to null items, which insert takes as the sign to allocate a new
  // block.
  if (list->count == 0) {
    internal_free(list->items);
    list->items = nullptr;
    return 1;
  }
  void* shrunk = internal_realloc(list->items, sizeof(MessageListItem) * size_t(list->count));
  if (shrunk == nullptr) return 0;
  list->items = static_cast<MessageListItem*>(shrunk);
  return 1;
}

int message_save(MessageList* list, const char* name) {
  if (list == nullptr || name == nullptr) return 0;
  char path[260];
  if (!message_make_path(path, sizeof(path), name)) return 0;
  // Written whole beside the file, then put in its place.
  XFileSave save;
  XFile* stream = xfile_save_open(path, "wt", &save);
  if (stream == nullptr) return 0;
  bool ok = true;
  for (int i = 0; i < list->count; i++) {
    const MessageListItem& item = list->items[i];
    // The newline falls outside the braces, so load_field skips it. Number 5 with audio a and text
    // Hi is written as {5}{a}{Hi}.
    if (db_fprintf(stream, "%c%d%c%c%s%c%c%s%c\n", '{', item.num, '}', '{', item.audio, '}', '{',
                   item.text, '}') < 0) {
      // The loop goes on after a failed write; ok carries the failure to xfile_save_finish, which
      // is called either way.
      ok = false;
    }
  }
  return xfile_save_finish(stream, save, ok);
}

// Bad-word filter -------------------------------------------------------------

int badwords_init() {
  free_bad_words();
  XFile* stream = db_fopen("data\\badwords.txt", "rt");
  if (stream == nullptr) return -1;
  char line[kBadWordLine];
  // The first pass counts lines to size both arrays. The second must use the same buffer size, so
  // that long lines split at the same places and the counts agree.
  int lines = 0;
  while (db_fgets(line, sizeof(line), stream) != nullptr) lines++;
  if (lines == 0) {
    db_fclose(stream);
    return -1;
  }
  bad_words.words = static_cast<char**>(internal_malloc(sizeof(char*) * size_t(lines)));
  bad_words.lengths = static_cast<int*>(internal_malloc(sizeof(int) * size_t(lines)));
  if (bad_words.words == nullptr || bad_words.lengths == nullptr) {
    db_fclose(stream);
    free_bad_words();
    return -1;
  }
  db_rewind(stream);
  int stored = 0;
  while (stored < lines && db_fgets(line, sizeof(line), stream) != nullptr) {
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') line[--n] = '\0';
    char* word = static_cast<char*>(internal_malloc(n + 1));
    if (word == nullptr) break;
    // Runs to n inclusive to copy the terminator. Words are stored in capitals because
    // message_filter compares them with a capitalised copy of the text.
    for (size_t i = 0; i <= n; i++) word[i] = upper(line[i]);
    bad_words.words[stored] = word;
    bad_words.lengths[stored] = int(n);
    stored++;
    // Kept current after each word, so that free_bad_words releases just the words stored so far
    // if a later step fails.
    bad_words.count = stored;
  }
  db_fclose(stream);
  if (stored != lines) {
    free_bad_words();
    return -1;
  }
  return 0;
}

void badwords_exit() { free_bad_words(); }

int message_filter(MessageList* list) {
  if (list == nullptr) return 0;
  if (list->count == 0 || bad_words.count == 0) return 1;
  Config* config = message_config();
  int on = 0;
  // No configuration, no key or a value other than 1 leaves the texts alone and still counts as
  // success.
  if (config == nullptr || !config_get_value(config, "preferences", "language_filter", &on) ||
      on != 1)
    return 1;
  // Turns a draw of 1 to 29 into an index of 0 to 28. There is one draw per call; later symbols
  // follow in order, wrapping from 28 to 0 and running on across messages.
  int symbol = (random_func != nullptr ? random_func : own_random_between)(1, kSymbolCount) - 1;
  char work[kMessageFieldMax + 1];
  for (int r = 0; r < list->count; r++) {
    MessageListItem& item = list->items[r];
    size_t length = std::strlen(item.text);
    if (length > kMessageFieldMax) length = kMessageFieldMax;
    // Matching uses this copy while symbols go only into item.text, so a word already overwritten
    // can still match another that overlaps it. Offsets are the same in both.
    for (size_t i = 0; i < length; i++) work[i] = upper(item.text[i]);
    work[length] = '\0';
    for (int w = 0; w < bad_words.count; w++) {
      size_t n = size_t(bad_words.lengths[w]);
      if (n == 0 || n > length) continue;  // an empty line of the word file matches nothing
      const char* word = bad_words.words[w];
      for (size_t at = 0; at + n <= length; at++) {
        if (std::memcmp(work + at, word, n) != 0) continue;
        // A letter on either side means the match is part of a longer word: with HAM in the table,
        // "ham!" is overwritten and "shame" is not. At the end of the text the next character is
        // the terminator, which is no letter.
        if (at > 0 && is_letter(work[at - 1])) continue;
        if (is_letter(work[at + n])) continue;
        item.flags |= kMessageCensored;
        for (size_t k = 0; k < n; k++) {
          item.text[at + k] = kSymbols[symbol];
          symbol = (symbol + 1) % kSymbolCount;
        }
      }
    }
  }
  return 1;
}
