#include "sound/gsound.h"

// interim: the sound layer is not built yet; the game runs silent.
int gsound_init() { return 0; }

// interim: nothing plays yet.
void gsound_reset() {}

// interim: nothing plays yet.
void gsound_exit() {}

// interim: no music is played yet.
void gsound_background_play_music(const char* /*name*/, int /*flags*/) {}

// interim: no music is played yet.
void gsound_background_stop() {}

// interim: no music is played yet.
int gsound_background_is_enabled() { return 0; }

// interim: no speech is played yet.
int gsound_speech_is_enabled() { return 0; }
