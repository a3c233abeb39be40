// The Vexpad wrist-computer screen.
#pragma once

struct XFile;

// Start-up and new-game step; does nothing.
// interim: the wrist-computer screen is not built yet (its start-up step does nothing anyway).
int vex_init();

// interim: runs the wrist-computer screen (1: the alarm-clock page).
int vex_run(int page);
// interim: saved-game row of the wrist computer; writes and reads nothing. 0.
int vex_save_load(XFile* stream);
