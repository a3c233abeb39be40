// The Vexpad wrist-computer screen.
#pragma once

// Start-up and new-game step; does nothing.
int vex_init();
