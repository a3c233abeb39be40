// The automap: the maps the player has seen, kept in "AUTOMAP.DB".
#pragma once

// Start-up step: a fresh automap database; 0, non-zero ends start-up.
int automap_init();
// New-game step: a fresh database.
void automap_reset();
// Shutdown step: the working "AUTOMAP.DB" is deleted.
void automap_exit();
