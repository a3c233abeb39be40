#include "sound/sound.h"

// interim: no sound is live until the sound library is built.
void soundContinueAll() {}
