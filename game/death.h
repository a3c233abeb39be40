// The death screen shown after the player died.
#pragma once

// Shows the death screen with the chosen narration and waits for the
// player.
// interim: the death screen is not built yet; it ends at once.
void ShowDeath();
