#include "screens/charedit.h"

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
