// The automap: the maps the player has seen, kept in "AUTOMAP.DB".
#pragma once

struct XFile;

// Start-up step: a fresh automap database; 0, non-zero ends start-up.
// interim: the fresh database is its header alone.
int automap_init();
// New-game step: a fresh database.
// interim: the fresh database is its header alone.
void automap_reset();
// Shutdown step: the working "AUTOMAP.DB" is deleted.
// interim: nothing else is kept to free.
void automap_exit();

// interim: the automap window (in-game flag, scanner flag).
void automap_run(int in_game, int scanner);
// interim: records the current map and elevation in the automap database.
int automap_vex_save();
// interim: saved-game row: automap flags (1 int32). 0, or -1.
int automap_save(XFile* stream);
int automap_load(XFile* stream);
