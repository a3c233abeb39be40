// Message lists: numbered texts loaded from .msg files under the language's
// text folder ("text\\<language>\\<name>"), looked up by number. A record is
// three braced fields, {number}{audio}{text}; anything outside braces is
// ignored.
//
// The bad-word filter: words from "data\\badwords.txt" that, with the
// language filter on, are overwritten in a list's texts with symbols.
//
// Calls return 1 for success and 0 for failure unless noted.
#pragma once

#include <cstddef>

#include "files/config.h"

struct MessageListItem {
  int num;
  int flags;  // bit 0: censored by the bad-word filter
  char* audio;
  char* text;
};

struct MessageList {
  int count;
  MessageListItem* items;  // sorted by number, no duplicates
};

constexpr int kMessageCensored = 0x01;
constexpr int kMessageFieldMax = 1024;

int message_init(MessageList* list);
int message_exit(MessageList* list);
// The name (as searched for) of the last message file that message_load
// could not read, missing or damaged; "" when none since it was forgotten.
const char* message_failed_file();
void message_forget_failed_file();
// 1 when the whole file was read; 0 on any error (records read before it
// stay in the list).
int message_load(MessageList* list, const char* name);
// Fills item->flags, audio and text for item->num; 0 when absent.
int message_search(MessageList* list, MessageListItem* item);
// The text of `num`, or "Error" when the list lacks it.
char* getmsg(MessageList* list, MessageListItem* item, int num);
// Inserts or replaces by number with copies of the item's audio and text.
int message_add(MessageList* list, MessageListItem* item);
int message_delete(MessageList* list, int num);
// "text\\<language>\\<name>" into buffer (size bytes); 0 when the language
// key is missing or the name does not fit.
int message_make_path(char* buffer, size_t size, const char* name);
int message_save(MessageList* list, const char* name);
// Applies the bad-word filter; 1, or 0 for a null list.
int message_filter(MessageList* list);

// The configuration that holds system.language and
// preferences.language_filter: the game's configuration unless another is
// set here (null goes back to the game's).
void message_set_config(Config* config);
// The game's configuration, set by the game where it defines it (the game
// lies above this level). None (null) until then: no language, no filter.
void message_set_game_config(Config* config);
// Where the bad-word filter draws its random numbers, a number from `min` to
// `max` inclusive: the game sets its own when it starts, so that recorded
// games replay them. Null (the default) uses the filter's own source.
using MessageRandomFunc = int (*)(int min, int max);
void message_set_random(MessageRandomFunc func);

// 0, or -1 when the file is missing, empty, or memory runs out.
int badwords_init();
void badwords_exit();
