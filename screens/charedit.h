// The character editor.
#pragma once

// Start-up and new-game step; the result is not examined.
// interim: the character editor is not built yet.
int CharEditInit();

// interim: resets the character editor's points for a new player.
void CharEditResetPoints();
// interim: runs the character editor (0 in game, 1 creation).
int CharEditRun(int mode);
