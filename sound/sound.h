// The sound library: sounds on the audio device, streamed or in memory.
#pragma once

// interim: what the script widgets call until the sound library is built.
// Services every live sound once: refills streams, ends finished sounds.
void soundContinueAll();
