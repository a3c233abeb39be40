// The movie player's frame clock and audio stream: the timer, audio set-up,
// audio data and frame sync opcodes, and the waits of ending and holding.
//
// interim: the frame clock and the audio stream are not built yet: the
// timer's period is kept, nothing waits, no sound is made (audio frames are
// checked by the player and dropped here) and no frame is late.
#pragma once

#include <cstdint>

// interim: the sound object is kept; every movie is silent.
void SetMovieDirectSound(void* sound);
// interim: the volume and pan are kept for the sound buffer to come.
void SetMovieSoundVolume(int volume);
void SetMovieSoundPan(int pan);

// The timer opcode: period = rate x subdivision + subdivision / 2 (us).
// interim: the period is kept, the clock does not run.
void mveSetTimer(uint32_t rate, uint16_t subdivision);
// The period set by the last timer opcode, in microseconds.
int64_t mveTimerPeriod();
// The audio set-up opcode (flags: 1 stereo, 2 16-bit, 4 compressed): 1 on
// success, 0 on failure.
// interim: no sound buffer is made.
int mveAudioInit(int flags, int rate, uint32_t length);
// An audio frame of `length` output bytes (null data: silence).
// interim: the frame is dropped.
void mveAudioData(const uint8_t* data, int length);
// The frame sync opcode; leaves the player's drop flags.
// interim: no frame is late.
void mveFrameSync();
// interim: nothing to wait for.
void mveWaitDeadline();
int mveWaitFrame();
void mveTimerOff();
void mveAudioStop();
void mveAudioRelease();
// One hold step of a held movie: sets the player's hold flag.
// interim: no sound to stop, no frame to wait for.
void mvePauseStep();
