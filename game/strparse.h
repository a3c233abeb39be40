// The comma-list parser of the data-table readers. Every function takes a
// cursor into a modifiable text, lower-cases the rest of the text in place,
// reads one comma-separated token (leading blanks skipped) and moves the
// cursor past it and its comma (it stays on the terminating zero at the
// end). A null cursor does nothing and gives 0.
#pragma once

#include <cstddef>

using StrParseFunc = int (*)(const char* text, int* value);

// The token's leading decimal number (0 when there is none). Returns 0.
int strParseInt(char** cursor, int* value);
// Copies the token into buffer of `length` bytes, always terminated.
// Returns 0.
int strParseStr(char** cursor, char* buffer, size_t length);
// The index of the first of `count` texts equal to the token without regard
// to case; -1 (and index -1) when none is.
int strParseStrFromList(char** cursor, int* index, const char** list, int count);
// Converts the token with `func`; a non-zero return gives value -1 and -1.
int strParseStrFromFunc(char** cursor, int* value, StrParseFunc func);
// Reads "key<sep>number" when the token's key part equals `key`: the value
// and 0, the cursor moved on. Otherwise -1 and the cursor stays. `separator`
// gives the separating character as its first.
int strParseKeyInt(char** cursor, const char* key, int* value, const char* separator);
// As strParseKeyInt for any key, which is copied into key_buffer of
// key_size bytes (always terminated). -1 at the end of the text.
int strParseAnyKeyInt(char** cursor, char* key_buffer, size_t key_size, int* value,
                      const char* separator);
