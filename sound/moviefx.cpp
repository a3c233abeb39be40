#include "sound/moviefx.h"

// interim: no movie effects are read yet.
int moviefx_init() { return 0; }

// interim: no movie effects are kept yet.
void moviefx_reset() {}

// interim: no movie effects are kept yet.
void moviefx_exit() {}
