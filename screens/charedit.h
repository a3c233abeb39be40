// The character editor.
#pragma once

// Start-up and new-game step; the result is not examined.
int CharEditInit();
