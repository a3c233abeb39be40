// The sound library: sounds on the audio device, streamed or in memory.
#pragma once

struct Sound;

// Mode bits of soundAllocate.
constexpr int kSoundInMemory = 0x01;
constexpr int kSoundStreamed = 0x02;
constexpr int kSoundAutoDelete = 0x04;
// Type bits.
constexpr int kSound16Bit = 0x08;
constexpr int kSound8Bit = 0x10;
constexpr int kSoundLooping = 0x20;
// The event a sound's callback gets when the sound is freed.
constexpr int kSoundEventFreed = 1;

using SoundCallback = void (*)(void* data, int event);

// Services every live sound once: refills streams, ends finished sounds.
// interim: no sound is live until the sound library is built.
void soundContinueAll();
// A new sound with the library's default file callbacks, or null when the
// library is not initialised.
// interim: the library is never initialised until it is built: always null.
Sound* soundAllocate(int mode, int type);
// interim: no sound exists until the sound library is built.
int soundSetCallback(Sound* sound, SoundCallback func, void* data);
// interim: no sound exists until the sound library is built.
int soundSetLooping(Sound* sound, int count);
// interim: no sound exists until the sound library is built.
int soundSetChannels(Sound* sound, int channels);
// Opens a file for the sound: 0, or a sound error (25 not found).
// interim: no sound exists until the sound library is built.
int soundLoad(Sound* sound, const char* name);
// 0, or a sound error 20..32.
// interim: no sound exists until the sound library is built.
int soundPlayHandle(Sound* sound);
// interim: no sound exists until the sound library is built.
int soundStopHandle(Sound* sound);
// interim: no sound exists until the sound library is built.
int soundPauseHandle(Sound* sound);
// interim: no sound exists until the sound library is built.
int soundResumeHandle(Sound* sound);
// Frees the sound; its callback gets event 1.
// interim: no sound exists until the sound library is built.
int soundDeleteHandle(Sound* sound);
// Non-zero while the sound plays.
// interim: no sound exists until the sound library is built.
int soundPlaying(Sound* sound);
// The given mode bits that the sound has.
// interim: no sound exists until the sound library is built.
int soundHasMode(Sound* sound, int bits);
