#include "screens/charedit.h"

// interim: the character editor is not built yet.
int CharEditInit() { return 0; }

// interim: the editor keeps no points until it is built.
void CharEditResetPoints() {}
// interim: the character editor is not built yet; it closes at once.
int CharEditRun(int /*mode*/) { return 0; }
