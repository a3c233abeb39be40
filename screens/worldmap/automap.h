// The automap: the maps the player has seen, kept in "AUTOMAP.DB".
#pragma once

// Start-up step: a fresh automap database; 0, non-zero ends start-up.
// interim: no automap database is made yet.
int automap_init();
// New-game step: a fresh database.
// interim: no automap database is kept yet.
void automap_reset();
// Shutdown step: the working "AUTOMAP.DB" is deleted.
// interim: no automap database is kept yet.
void automap_exit();
