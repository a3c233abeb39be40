/*
 * Expands a format text against a checked argument list in one pass over its characters. Each
 * piece of output goes through one sink, which stores what fits and counts the rest too. The
 * string version relies on that count: it runs the pass once without a buffer to measure, then
 * again into a string of that length.
 */
#include "files/textfmt.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Collects the result, keeping what fits into the caller's buffer.
struct Sink {
  char* out;
  size_t size;
  // Counts past the cut as well, so it can end up larger than size.
  size_t length = 0;

  void put(const char* text, size_t n) {
    // Zero is tested first because size - 1 would wrap. With size 4 and length 2, a put of 3 bytes
    // stores 1 and raises length to 5.
    if (size > 0 && length < size - 1) {
      size_t room = size - 1 - length;
      std::memcpy(out + length, text, n < room ? n : room);
    }
    length += n;
  }
  void finish() {
    if (size == 0) return;
    out[length < size - 1 ? length : size - 1] = '\0';
  }
};

}  // namespace

size_t text_format(char* out, size_t size, const char* format, const TextArg* args, int count) {
  Sink sink{out, size};
  int next = 0;
  for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
    if (*p != '%') {
      sink.put(p, 1);
      continue;
    }
    const char kind = p[1];
    // "%.Nd" (N one digit) is a number given at least N digits.
    if (kind == '.' && p[2] >= '1' && p[2] <= '9' && p[3] == 'd' && next < count) {
      const TextArg& arg = args[next++];
      if (arg.kind == TextArg::kNumber) {
        char number[32];
        int n = std::snprintf(number, sizeof(number), "%.*" PRId64, p[2] - '0', arg.number);
        sink.put(number, size_t(n));
      } else {
        // The argument is used up even though it did not fit, so later conversions keep their
        // places.
        sink.put(p, 4);
      }
      p += 3;
      continue;
    }
    if (kind == '%') {
      sink.put("%", 1);
      ++p;
    } else if ((kind == 'd' || kind == 's') && next < count) {
      // The conversion takes the next argument; of the other kind, it
      // stays as it is written.
      const TextArg& arg = args[next++];
      if (kind == 'd' && arg.kind == TextArg::kNumber) {
        char number[24];
        int n = std::snprintf(number, sizeof(number), "%" PRId64, arg.number);
        sink.put(number, size_t(n));
      } else if (kind == 's' && arg.kind == TextArg::kText) {
        const char* text = arg.text != nullptr ? arg.text : "";
        sink.put(text, std::strlen(text));
      } else {
        sink.put(p, 2);
      }
      ++p;
    } else {
      // Only the percent sign is copied here; what follows it goes out as plain text in the next
      // rounds.
      sink.put("%", 1);
    }
  }
  sink.finish();
  return sink.length;
}

std::string text_format(const char* format, std::initializer_list<TextArg> args) {
  size_t length = text_format(nullptr, 0, format, args.begin(), int(args.size()));
  std::string out(length, '\0');
  // The extra byte is the string's own terminator, which finish() overwrites with the same zero.
  text_format(out.data(), length + 1, format, args.begin(), int(args.size()));
  return out;
}
