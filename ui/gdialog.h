// The talking-head conversation screen.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
int gdialog_init();
// New-game and shutdown step: stops a running lip-sync.
void gdialogReset();
