#include "ui/skilldex.h"

// interim: the panel is not built yet; it closes at once.
int skilldex_select() { return 0; }
