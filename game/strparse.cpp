#include "game/strparse.h"

#include <strings.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/debug.h"

namespace {

void lower_rest(char* text) {
  for (char* p = text; *p != '\0'; ++p)
    *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
}

// A token of the text at *cursor: its start and end (the ',' or the zero
// after it). Leading blanks are skipped.
struct Token {
  char* start;
  char* end;
};

Token find_token(char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  char* end = text;
  while (*end != '\0' && *end != ',') ++end;
  return {text, end};
}

// Where the cursor goes after a token: past its ',' or onto the end.
char* after(const Token& token) { return *token.end == ',' ? token.end + 1 : token.end; }

// Runs fn on the token, temporarily terminated, and restores the text.
template <typename Fn>
auto with_token(const Token& token, Fn fn) {
  char saved = *token.end;
  *token.end = '\0';
  auto result = fn(token.start);
  *token.end = saved;
  return result;
}

// The leading decimal number of a text (0 when there is none), held to the
// int range.
int leading_int(const char* text) {
  long value = strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool usable(char** cursor) { return cursor != nullptr && *cursor != nullptr; }

// Splits "key<sep>number" for the two key readers. Returns false when the
// text is at its end or the token has no separator.
struct KeyPart {
  Token token;
  char* sep;
};

bool split_key(char** cursor, const char* separator, KeyPart* out) {
  char* text = *cursor;
  if (*text == '\0') return false;
  if (*text == ',') ++text;
  out->token = find_token(text);
  out->sep = nullptr;
  if (separator == nullptr || separator[0] == '\0') return false;
  for (char* p = out->token.start; p < out->token.end; ++p) {
    if (*p == separator[0]) {
      out->sep = p;
      break;
    }
  }
  return out->sep != nullptr;
}

// The number after the separator; the cursor moves past the token and its
// ','. 0.
int take_key_value(char** cursor, const KeyPart& part, int* value) {
  Token number{part.sep + 1, part.token.end};
  *value = with_token(number, [](char* text) { return leading_int(text); });
  *cursor = after(part.token);
  return 0;
}

}  // namespace

int strParseInt(char** cursor, int* value) {
  if (!usable(cursor)) return 0;
  lower_rest(*cursor);
  Token token = find_token(*cursor);
  *value = with_token(token, [](char* text) { return leading_int(text); });
  *cursor = after(token);
  return 0;
}

int strParseStr(char** cursor, char* buffer, size_t length) {
  if (!usable(cursor)) return 0;
  lower_rest(*cursor);
  Token token = find_token(*cursor);
  if (length > 0) {
    // The token is cut to the buffer, which always ends with a zero.
    buffer[length - 1] = '\0';
    with_token(token, [&](char* text) {
      strncpy(buffer, text, length - 1);
      return 0;
    });
  }
  *cursor = after(token);
  return 0;
}

int strParseStrFromList(char** cursor, int* index, const char** list, int count) {
  if (!usable(cursor)) return 0;
  lower_rest(*cursor);
  Token token = find_token(*cursor);
  int found = with_token(token, [&](char* text) {
    for (int i = 0; i < count; ++i) {
      if (list[i] != nullptr && strcasecmp(list[i], text) == 0) return i;
    }
    debug_printf("\nstrParseStrFromList Error: Couldn't find match for string: %s!", text);
    return -1;
  });
  *cursor = after(token);
  *index = found;
  return found == -1 ? -1 : 0;
}

int strParseStrFromFunc(char** cursor, int* value, StrParseFunc func) {
  if (!usable(cursor)) return 0;
  lower_rest(*cursor);
  Token token = find_token(*cursor);
  int result = with_token(token, [&](char* text) {
    if (func(text, value) != 0) {
      debug_printf("\nstrParseStrFromFunc Error: Couldn't find match for string: %s!", text);
      *value = -1;
      return -1;
    }
    return 0;
  });
  *cursor = after(token);
  return result;
}

int strParseKeyInt(char** cursor, const char* key, int* value, const char* separator) {
  if (!usable(cursor)) return 0;
  lower_rest(*cursor);
  KeyPart part;
  if (!split_key(cursor, separator, &part)) return -1;
  size_t key_length = static_cast<size_t>(part.sep - part.token.start);
  if (key == nullptr || strlen(key) != key_length ||
      strncmp(part.token.start, key, key_length) != 0) {
    return -1;
  }
  return take_key_value(cursor, part, value);
}

int strParseAnyKeyInt(char** cursor, char* key_buffer, size_t key_size, int* value,
                      const char* separator) {
  if (!usable(cursor)) return 0;
  lower_rest(*cursor);
  KeyPart part;
  if (!split_key(cursor, separator, &part)) return -1;
  size_t key_length = static_cast<size_t>(part.sep - part.token.start);
  if (key_size > 0) {
    size_t n = key_length < key_size - 1 ? key_length : key_size - 1;
    memcpy(key_buffer, part.token.start, n);
    key_buffer[n] = '\0';
  }
  return take_key_value(cursor, part, value);
}
