#include "screens/endgame.h"

// interim: the death-ending table is not read yet.
int endgameDeathEndingInit() { return 0; }

// interim: no table was read.
void endgameDeathEndingExit() {}

// interim: no narration exists yet to choose from.
void endgameSetupDeathEnding(int /*reason*/) {}

// interim: there are no slides yet.
void endgamePlaySlideshow() {}

// interim: there is no finale yet.
void endgamePlayFinale() {}

// interim: one neutral narration until the death-ending table is read.
const char* endgameGetDeathEndingFileName() { return "narrator\\ending"; }
