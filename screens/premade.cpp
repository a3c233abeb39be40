#include "screens/premade.h"

// interim: no characters to choose from yet; the player's character is taken as it is.
int premade_select_run() { return kPremadeTaken; }
