// The comma-list parser over arbitrary text: every reader in turn, until
// the text is used up.
#include "game/strparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/debug.h"

namespace {
// Sets the value to the text's length whether or not it accepts: "xab" gives 3 and returns 1, "ab"
// gives 2 and returns 0.
int lookup(const char* text, int* value) {
  *value = static_cast<int>(strlen(text));
  return text[0] == 'x' ? 1 : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  debug_register_func([](const char*) { return 0; });
  uint8_t selector = data[0];
  // The first byte only picks the starting reader; a one-byte input leaves an empty text and the
  // loop never runs.
  std::vector<char> text(data + 1, data + size);
  text.push_back('\0');
  char* cursor = text.data();
  const char* list[] = {"fire", "melee", "", "plasma"};
  for (int step = 0; step < 256 && *cursor != '\0'; ++step) {
    char* before = cursor;
    int value = 0;
    char small[5];
    // The readers take turns from the selector on: 7 starts at case 1, then 2, 3, 4, 5, 0.
    switch ((selector + step) % 6) {
      case 0:
        strParseInt(&cursor, &value);
        break;
      case 1:
        strParseStr(&cursor, small, sizeof(small));
        break;
      case 2:
        strParseStrFromList(&cursor, &value, list, 4);
        break;
      case 3:
        strParseStrFromFunc(&cursor, &value, lookup);
        break;
      case 4:
        strParseKeyInt(&cursor, "min", &value, ":");
        break;
      case 5:
        strParseAnyKeyInt(&cursor, small, sizeof(small), &value, "=");
        break;
    }
    // The cursor may rest on the final zero byte, at size() - 1, but never beyond it.
    if (cursor < text.data() || cursor >= text.data() + text.size()) __builtin_trap();
    if (cursor == before && (selector + step) % 6 >= 4) break;  // the key readers may stay put
  }
  return 0;
}
