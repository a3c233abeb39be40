#include "ui/gdialog.h"

// interim: the conversation screen is not built yet.
int gdialog_init() { return 0; }

// interim: no conversation can run yet.
void gdialogReset() {}
