// The character editor's file menu and character sheet.
#include <cstring>

#include "screens/charedit_internal.h"

namespace charedit_detail {

// interim: the file menu and the sheet are not built yet.
int CharEditOptionsMenu() { return 0; }
int CharEditPrintSheet(const char*) { return -1; }
int CharEditFileExists(const char*) { return 0; }

char* CharEditPadSpaces(char* string, int n) {
  if (n > 0) {
    size_t length = std::strlen(string);
    std::memset(string + length, ' ', size_t(n));
    string[length + size_t(n)] = '\0';
  }
  return string;
}

char* CharEditPadDots(char* string, int n) {
  if (n > 0) {
    size_t length = std::strlen(string);
    std::memset(string + length, '.', size_t(n));
    string[length + size_t(n)] = '\0';
  }
  return string;
}

}  // namespace charedit_detail
