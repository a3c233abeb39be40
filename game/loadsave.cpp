#include "game/loadsave.h"

// interim: the saved-game module is not built yet.
int InitLoadSave() { return 0; }

// interim: the saved-game module is not built yet.
int ResetLoadSave() { return 0; }

// interim: no map copies are written yet, so none are deleted.
int DeleteMapSaves() { return 0; }

// interim: there is no load screen yet; loading counts as cancelled.
int LoadGame(int /*mode*/) { return 0; }

// interim: there is no save screen yet; saving counts as cancelled.
int SaveGame(int /*mode*/) { return 0; }
