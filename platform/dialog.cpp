#include "platform/dialog.h"

// interim: replaced by the library's "Debug" window.
int win_debug(const char* text) { return 0; }
