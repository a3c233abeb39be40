// The character editor's panels, info card and folders.
#include <cstdio>

#include "screens/charedit_internal.h"

namespace charedit_detail {

// interim: the editor's panels are not built yet; nothing is drawn.
void CharEditDrawStat(int, int, int) {}
void CharEditDrawBigNum(int, int, int, int, int, int) {}
void CharEditDrawDerived() {}
void CharEditDrawSkills(int) {}
void CharEditDrawLevelInfo() {}
void CharEditDrawTraits() {}
void CharEditDrawNameButton() {}
void CharEditDrawAgeButton() {}
void CharEditDrawSexButton() {}
void CharEditDrawCard() {}
int CharEditShowCard(int, const char*, const char*, const char*) { return -1; }
void CharEditDrawFolder() {}
void CharEditFolderBegin() {}
int CharEditFolderHeading(const char*) { return 0; }
int CharEditFolderLine(const char*) { return 0; }
int CharEditFolderCountLine(const char*, int) { return 0; }
void CharEditFolderSetCard(int, const char*, const char*, const char*) {}
void CharEditListPerks() {}
void CharEditListKills() {}
void CharEditFolderTabClick() {}
void CharEditScrollFolder(int) {}
int CharEditAddFolderScroll() { return 0; }
void CharEditRemoveFolderScroll() {}
void CharEditPaintFolderTabs() {}
void CharEditAddSkillButtons() {}
void CharEditDeletePanelButtons() {}
void ce_draw_text(const char*, int, int, int, int) {}

// interim: plain digits until the panels are built.
char* CharEditFormatThousands(int number, char* buffer) {
  if (number < 0) {
    buffer[0] = '\0';
  } else {
    std::snprintf(buffer, 16, "%d", number);
  }
  return buffer;
}

}  // namespace charedit_detail
