// Movie effects: the palette fades that a movie's .cfg file asks for.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
// interim: no movie effects are read yet.
int moviefx_init();
// New-game step.
// interim: no movie effects are kept yet.
void moviefx_reset();
// Shutdown step.
// interim: no movie effects are kept yet.
void moviefx_exit();
