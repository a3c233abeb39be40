// The sound library: sounds on the audio device, streamed or in memory.
#pragma once

// Services every live sound once: refills streams, ends finished sounds.
// interim: no sound is live until the sound library is built.
void soundContinueAll();
