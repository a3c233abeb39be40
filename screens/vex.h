// The Vexpad wrist-computer screen.
#pragma once

// Start-up and new-game step; does nothing.
// interim: the wrist-computer screen is not built yet (its start-up step does nothing anyway).
int vex_init();

// interim: runs the wrist-computer screen (1: the alarm-clock page).
int vex_run(int page);
