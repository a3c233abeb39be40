// The character editor.
#pragma once

// Start-up and new-game step; the result is not examined.
// interim: the character editor is not built yet.
int CharEditInit();
