// Script dialogue: the reply window and its options, driven by the
// dialogue opcodes of the script library.
#pragma once

// Starts the dialogue module (the library's start-up).
// interim: the dialogue is not built yet; nothing to start.
void dialogInit();
// Frees the scroll controls' image names (the library's shutdown).
// interim: the dialogue is not built yet; nothing to free.
void dialogClose();
// Toggles bits of the mode word; the new word.
// interim: only the mode word is kept until the dialogue is built.
int dialogToggleModeFlags(int bits);
// The mode word (2 at start; bit 0x08 the one-option pause).
// interim: only the mode word is kept until the dialogue is built.
int dialogGetModeFlags();
// The open dialogue level, -1 when none.
// interim: no dialogue can be open until the dialogue is built.
int dialogGetLevel();
