#include "sound/sound.h"

// The sound library's "not initialised" result.
constexpr int kSoundNotInitialized = 21;

// interim: no sound is live until the sound library is built.
void soundContinueAll() {}

// interim: the library is never initialised until it is built: always null.
Sound* soundAllocate(int /*mode*/, int /*type*/) { return nullptr; }

// interim: no sound exists until the sound library is built.
int soundSetCallback(Sound* /*sound*/, SoundCallback /*func*/, void* /*data*/) {
  return kSoundNotInitialized;
}

// interim: no sound exists until the sound library is built.
int soundSetLooping(Sound* /*sound*/, int /*count*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundSetChannels(Sound* /*sound*/, int /*channels*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundLoad(Sound* /*sound*/, const char* /*name*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundPlayHandle(Sound* /*sound*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundStopHandle(Sound* /*sound*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundPauseHandle(Sound* /*sound*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundResumeHandle(Sound* /*sound*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundDeleteHandle(Sound* /*sound*/) { return kSoundNotInitialized; }

// interim: no sound exists until the sound library is built.
int soundPlaying(Sound* /*sound*/) { return 0; }

// interim: no sound exists until the sound library is built.
int soundHasMode(Sound* /*sound*/, int /*bits*/) { return 0; }
