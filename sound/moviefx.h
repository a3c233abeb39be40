// Movie effects: the palette fades that a movie's .cfg file asks for.
#pragma once

// Start-up step: 0 on success; non-zero ends start-up.
int moviefx_init();
// New-game step.
void moviefx_reset();
// Shutdown step.
void moviefx_exit();
