// Saved games: the slot files, the save and load handler tables, and the
// save and load screens.
#pragma once

// Start-up step of the saved-game module.
// interim: the saved-game module is not built yet.
int InitLoadSave();
// New-game step.
// interim: the saved-game module is not built yet.
int ResetLoadSave();
// Deletes the working copies of visited maps under the save root.
// interim: no map copies are written yet, so none are deleted.
int DeleteMapSaves();
// The load screen. Returns -1 on error, 0 when the player cancelled, else
// the game was loaded.
// interim: there is no load screen yet; loading counts as cancelled.
int LoadGame(int mode);

// The save screen (mode 1) or the quick save (mode 2): -1 on error, 0 when
// cancelled, else saved.
// interim: there is no save screen yet; saving counts as cancelled.
int SaveGame(int mode);
