#include "game/death.h"

// interim: the death screen is not built yet; it ends at once.
void ShowDeath() {}
