// The talking-head conversation screen.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
// interim: the conversation screen is not built yet.
int gdialog_init();
// New-game and shutdown step: stops a running lip-sync.
// interim: no conversation can run yet.
void gdialogReset();

struct Object;
// interim: 1 while a conversation runs.
int gdialogActive();
// interim: starts a conversation with the object.
void gdialogEnter(Object* target, int flags);
// interim: resumes a conversation that a script asked for.
void gdialogResume();
// interim: a critter joined or left the party; nothing until the screen is built.
void gdialogPartyChanged();
// interim: takes the conversation's head ticker off the input pump (a movie plays).
void gdialogRemoveHeadTicker();
// interim: puts the head ticker back on the input pump.
void gdialogAddHeadTicker();
