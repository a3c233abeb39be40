#include "ui/intface.h"

#include "platform/debug.h"

// interim: the message goes to the debug output until the interface bar is built.
void monitor_print(const char* text) { debug_printf("%s\n", text); }
