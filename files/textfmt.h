// The checked formatter: a text from a data file (a message, a table entry)
// used as a format. Each "%d" and "%s" takes the next of the caller's
// arguments and is expanded when that argument is of its kind (a number, a
// text); "%.Nd" with one digit N takes a number given at least N digits
// (zero-padded, as in a table); "%%" is one percent sign. A conversion whose argument is of the
// other kind, any conversion after the arguments run out and every other
// conversion are copied as they stand, so a data text can never read a
// value that was not given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

struct TextArg {
  enum Kind { kNumber, kText } kind;
  int64_t number;
  const char* text;  // null prints as ""
};

inline TextArg text_arg(int64_t number) { return TextArg{TextArg::kNumber, number, nullptr}; }
inline TextArg text_arg(const char* text) { return TextArg{TextArg::kText, 0, text}; }

// Formats into out (size bytes, always terminated when size > 0; longer
// results are cut). Returns the length of the whole result, as if uncut.
// A null format gives "".
size_t text_format(char* out, size_t size, const char* format, const TextArg* args, int count);
std::string text_format(const char* format, std::initializer_list<TextArg> args);
