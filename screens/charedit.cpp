#include "screens/charedit.h"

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

// interim: the name rule of the character editor: a letter or digit of the C
// locale, or one of a few signs.
int CharEditIsNameChar(int c) {
  constexpr char kSigns[] = "#@!$`'~^&()-_=[]{}";
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return 1;
  return c > 0 && c < 128 && std::strchr(kSigns, c) != nullptr ? 1 : 0;
}
