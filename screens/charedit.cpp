#include "screens/charedit.h"

// interim: the character editor is not built yet.
int CharEditInit() { return 0; }
