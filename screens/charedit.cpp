#include "screens/charedit.h"

#include <cstring>

#include "screens/charedit_internal.h"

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

// interim: the file-name helper of the editor.
char* CharEditChangeExtension(char* destination, const char* source, const char* extension) {
  size_t n = std::strcspn(source, ".");
  std::memmove(destination, source, n);
  destination[n] = '.';
  std::strcpy(destination + n + 1, extension);
  return destination;
}

namespace charedit_detail {

EditorState& ce_state() {
  static EditorState state;
  return state;
}

// interim: the editor's window is not built yet.
uint8_t* ce_window_buf() { return nullptr; }
// interim: the editor's texts are not loaded yet.
const char* ce_text(int /*number*/) { return ""; }
// interim: the editor's colours are not built yet.
int ce_color(Colour /*role*/) { return 0; }

// interim: the editor's screen is not built yet; every step below does nothing.
int CharEditSetup() { return -1; }
void CharEditShutdown() {}
int CharEditTextInput(int, int, char*, int, int, int, int, int, int) { return -1; }
void CharEditNameWindow() {}
void CharEditAgeWindow() {}
void CharEditSexWindow() {}
void CharEditAdjustStat(int) {}
void CharEditAdjustSkill(int) {}
void CharEditToggleTag(int) {}
void CharEditToggleTrait(int) {}
void CharEditAreaClick(int) {}
void CharEditRedrawAll() {}
void CharEditSnapshot() {}
void CharEditRestore() {}
int CharEditStatOverTen() { return 0; }
void CharEditCountTagsAndTraits() {}
void ce_repeat_pass(Repeat& /*repeat*/, double /*threshold*/, bool* step, int* wait_ms) {
  *step = false;
  *wait_ms = 0;
}

}  // namespace charedit_detail
