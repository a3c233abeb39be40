#include "ui/gdialog.h"

// interim: the conversation screen is not built yet.
int gdialog_init() { return 0; }

// interim: no conversation can run yet.
void gdialogReset() {}

// interim: no conversation can run yet.
int gdialogActive() { return 0; }
// interim: the conversation screen is not built yet.
void gdialogEnter(Object* /*target*/, int /*flags*/) {}
// interim: the conversation screen is not built yet.
void gdialogResume() {}
// interim: no conversation can run yet.
void gdialogPartyChanged() {}

// interim: no head ticker runs until the conversation screen is built.
void gdialogRemoveHeadTicker() {}

// interim: no head ticker runs until the conversation screen is built.
void gdialogAddHeadTicker() {}
