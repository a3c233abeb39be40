// Fuzz target: the checked formatter with a random format and random
// arguments. The input is the format, a zero byte, then one letter per
// argument ('d' a number from the next four bytes, anything else a text of
// the next byte's length from what follows).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/textfmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  const void* zero = std::memchr(data, 0, size);
  const size_t format_length =
      zero != nullptr ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
  std::string format(begin, format_length);
  std::vector<std::string> texts;
  texts.reserve(size);
  std::vector<TextArg> args;
  size_t at = format_length + 1;
  while (at < size && args.size() < 16) {
    const char kind = begin[at++];
    if (kind == 'd') {
      uint32_t word = 0;
      for (int i = 0; i < 4 && at < size; ++i) word = word << 8 | data[at++];
      args.push_back(text_arg(int64_t(int32_t(word))));
    } else {
      size_t length = at < size ? data[at++] : 0;
      if (length > size - at) length = size - at;
      texts.emplace_back(begin + at, length);
      at += length;
      args.push_back(text_arg(texts.back().c_str()));
    }
  }
  char small[8];
  const size_t whole =
      text_format(small, sizeof(small), format.c_str(), args.data(), int(args.size()));
  if (std::strlen(small) > 7) __builtin_trap();
  std::vector<char> big(whole + 1);
  if (text_format(big.data(), big.size(), format.c_str(), args.data(), int(args.size())) != whole ||
      std::strlen(big.data()) > whole)
    __builtin_trap();
  // The result never holds more than the format and the arguments.
  size_t most = format.size();
  for (const std::string& t : texts) most += t.size();
  if (whole > most + 12 * args.size()) __builtin_trap();
  return 0;
}
