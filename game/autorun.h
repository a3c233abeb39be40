// The single-instance guard of the game's main routine.
#pragma once

// 1 when this is the only running copy (the guard is now held), 0 when
// another copy holds it.
int autorun_mutex_create();
// Releases the guard when it is held.
void autorun_mutex_close();
