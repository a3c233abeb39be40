// Saved games: the slot files, the save and load handler tables, and the
// save and load screens.
#pragma once

// Start-up step of the saved-game module.
int InitLoadSave();
// New-game step.
int ResetLoadSave();
// Deletes the working copies of visited maps under the save root.
int DeleteMapSaves();
// The load screen. Returns -1 on error, 0 when the player cancelled, else
// the game was loaded.
int LoadGame(int mode);
