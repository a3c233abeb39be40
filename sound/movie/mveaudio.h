// The movie player's frame clock and audio stream: the timer, audio set-up,
// audio data and frame sync opcodes, and the waits of ending and holding.
//
// The frame clock counts microseconds on host_ticks: it reads negative up to
// the deadline of the current frame, 0 at it. Every wait here sleeps 1 ms at
// a time through host_delay, so that the program's clock (the virtual one of
// recorded runs too) moves on and no core spins.
//
// The audio stream is one streaming sound buffer per movie, made by the
// sound device given to the player (none: every movie is silent and paced by
// the clock alone). Audio frames go into it as a ring; the frame sync starts
// it when the oldest queued frame lies in the written part, holds the video
// until the play cursor has come near that frame and stops it when it runs
// past the written part (it starts again on a later frame).
#pragma once

#include <cstdint>

// The longest frame period a timer opcode can set (1 s); longer ones are cut
// to it, so that no frame waits longer.
constexpr int32_t kMovieMostFramePeriodUs = 1000000;
// The largest sound buffer a movie can ask for (the set-up's length and a
// half); larger ones are cut to it.
constexpr uint32_t kMovieAudioMostBytes = 4u << 20;
// The longest the frame sync holds the video for the play cursor; past it the
// frame goes on as if the sound had caught up.
constexpr uint32_t kMovieMostAudioWaitMs = 1000;
// Audio frames a movie can queue ahead of the frame sync (one slot of the
// ring stays free).
constexpr int kMovieAudioRing = 60;

// The sound buffer's status bit.
constexpr uint32_t kMovieSoundPlaying = 0x1;

// A maker of streaming sound buffers: 8-bit unsigned or 16-bit signed PCM,
// 1 or 2 channels. Every call that can fail says so: a buffer that cannot be
// made fails the movie's audio set-up, a failing lock drops that audio frame,
// and a failing status, position or play call ends that frame's audio step.
struct MovieDirectSound {
  // A stopped buffer of `bytes` bytes of silence: a handle > 0, or 0.
  int (*create)(int rate, int channels, int bits, uint32_t bytes);
  void (*release)(int buffer);
  // `bytes` from `offset`: the part up to the buffer's end, and the part
  // that wraps to its start (null, 0 when none).
  bool (*lock)(int buffer, uint32_t offset, uint32_t bytes, void** first, uint32_t* first_bytes,
               void** second, uint32_t* second_bytes);
  bool (*unlock)(int buffer, void* first, uint32_t first_bytes, void* second,
                 uint32_t second_bytes);
  bool (*status)(int buffer, uint32_t* status);
  bool (*position)(int buffer, uint32_t* play);
  bool (*set_position)(int buffer, uint32_t play);
  // Plays from the play cursor, looping round the buffer.
  bool (*play)(int buffer);
  bool (*stop)(int buffer);
  // Attenuation in hundredths of a decibel (-10000 silent .. 0 full), pan
  // -10000 (left) .. 10000 (right).
  bool (*set_volume)(int buffer, int32_t attenuation);
  bool (*set_pan)(int buffer, int32_t pan);
};

// The host's sound buffers (platform/host).
const MovieDirectSound* movieHostSound();

// The sound device of the movies to come; null makes every movie silent.
// A buffer made by the device given before is released.
void SetMovieDirectSound(const MovieDirectSound* sound);
// An attenuation (-10000 .. 0, hundredths of a decibel; values outside are
// taken as the nearest end), applied at once to the current sound buffer and
// to every buffer made later.
void SetMovieSoundVolume(int volume);
// A pan (-10000 .. 10000), applied the same way.
void SetMovieSoundPan(int pan);

// The timer opcode: period = rate x subdivision + subdivision / 2 (us), at
// most kMovieMostFramePeriodUs. A new period waits for the current deadline
// and starts the clock one period before the next one; the same period
// again changes nothing.
void mveSetTimer(uint32_t rate, uint16_t subdivision);
// The period set by the last timer opcode, in microseconds.
int32_t mveTimerPeriod();
// The audio set-up opcode (flags: 1 stereo, 2 16-bit, 4 compressed, which
// decodes to 16-bit samples): 1 on success, 0 when the sound buffer cannot
// be made. Without a sound device it does nothing and succeeds.
int mveAudioInit(int flags, int rate, uint32_t length);
// An audio frame of `length` output bytes: data holding them in the set-up's
// format (compressed: 2 bytes a channel, then a byte a sample), or null for
// silence. The player checks that the data lies in the opcode's body.
void mveAudioData(const uint8_t* data, int length);
// The frame sync opcode: paces the frame against the clock and the sound,
// and leaves the player's drop flags for the show-frame opcode.
void mveFrameSync();
// Waits while the clock runs and reads before the deadline.
void mveWaitDeadline();
// Waits for the deadline and moves it a period on: 1 when it had to wait,
// 0 when it did not (or the clock is stopped).
int mveWaitFrame();
// Starts the clock reading `value` now.
void mveStartClock(int32_t value);
void mveTimerOff();
// The clock's reading, or 0 while it is stopped.
int32_t mveTimeNow();
// Stops the sound buffer; releasing also frees it.
void mveAudioStop();
void mveAudioRelease();
// One hold step of a held movie: the first stops the sound and sets the
// player's hold flag; every one waits a frame.
void mvePauseStep();
