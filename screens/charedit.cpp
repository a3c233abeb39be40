#include "screens/charedit.h"

#include <cctype>
#include <cstring>

// interim: the character editor is not built yet.
int CharEditInit() { return 0; }

// interim: the editor keeps no points until it is built.
void CharEditResetPoints() {}
// interim: the character editor is not built yet; it closes at once.
int CharEditRun(int /*mode*/) { return 0; }

// interim: the character editor's state; nothing is written until the module is built.
int CharEditSave(XFile* /*stream*/) { return 0; }

// interim: the character editor's state; nothing is read until the module is built.
int CharEditLoad(XFile* /*stream*/) { return 0; }

// interim: the name rule of the character editor: letters, digits and a few signs.
int CharEditIsNameChar(int c) {
  if (c < 0 || c > 255) return 0;
  return std::isalnum(c) != 0 || (c != 0 && std::strchr(" -_.", c) != nullptr) ? 1 : 0;
}
