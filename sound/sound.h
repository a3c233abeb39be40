// The sound library: sounds on the host's audio device, loaded whole into a
// buffer or streamed through a ring of fixed-size chunks refilled from the
// file by polling. Sound data comes through a set of seven file callbacks,
// so one library plays raw files, decoded files and cached effects.
//
// Volumes run 0..32767 and become attenuations on a logarithmic scale,
// scaled by a library-wide master volume. Fades step every 40 ms on a host
// timer. Every operation returns a sound error number (0 on success) or a
// value, and records the last error library-wide.
//
// One recursive library-wide lock is held by every operation and by the fade
// tick. Callbacks (end, delete, file) run only on the thread that calls the
// operations: a fade that reaches silence leaves its stop, pause or delete to
// the next soundContinueAll.
#pragma once

#include <cstddef>

struct Sound;

// Mode bits of soundAllocate.
constexpr int kSoundInMemory = 0x01;
constexpr int kSoundStreamed = 0x02;
constexpr int kSoundAutoDelete = 0x04;
constexpr int kSoundLoopForever = 0x10;
// A streamed sound ends at the first refill after its file's end was read,
// rather than when playback has passed its data's length.
constexpr int kSoundEndAtFileEnd = 0x20;

// Type bits of soundAllocate (bits 0x80 and above are the library's own).
constexpr int kSoundVolumeControl = 0x02;  // always added
constexpr int kSoundPanControl = 0x04;
constexpr int kSound16Bit = 0x08;
// Passed by callers for 8-bit samples; it means nothing to the library:
// 8-bit is the absence of kSound16Bit.
constexpr int kSound8Bit = 0x10;
constexpr int kSoundLooping = 0x20;
constexpr int kSoundFrequencyControl = 0x40;
constexpr int kSoundPastEnd = 0x80;       // the next service ends the stream
constexpr int kSoundNotRealLoop = 0x100;  // a stream whose ring loops, not its data
constexpr int kSoundFileEndRead = 0x200;  // refills write silence

// State bits.
constexpr int kSoundStateDone = 0x1;
constexpr int kSoundStatePlaying = 0x2;
constexpr int kSoundStateFading = 0x4;
constexpr int kSoundStatePaused = 0x8;

// The reasons an end callback is called with: the sound ended or is freed,
// and a streamed loop went back to its loop start.
constexpr int kSoundEventFreed = 1;
constexpr int kSoundEventLooped = 0x400;

// Flags of the open callback; the library itself always opens with binary.
constexpr int kSoundOpenWrite = 0x1;
constexpr int kSoundOpenReadWrite = 0x2;
constexpr int kSoundOpenText = 0x100;
constexpr int kSoundOpenBinary = 0x200;

// Volumes.
constexpr int kSoundMaxVolume = 32767;
// Attenuation in hundredths of a decibel: 0 full, -10000 silent.
constexpr int kSoundSilentAttenuation = -10000;

// Sound errors.
enum SoundError {
  SOUND_OK = 0,
  SOUND_SOS_DETECTION_FAILURE = 8,
  SOUND_NO_DEVICE = 20,
  SOUND_NOT_INITIALIZED = 21,
  SOUND_NO_SOUND = 22,
  SOUND_FUNC_NOT_SUPPORTED = 23,
  SOUND_NO_BUFFERS_AVAILABLE = 24,
  SOUND_FILE_NOT_FOUND = 25,
  SOUND_ALREADY_PLAYING = 26,
  SOUND_NOT_PLAYING = 27,
  SOUND_ALREADY_PAUSED = 28,
  SOUND_NOT_PAUSED = 29,
  SOUND_INVALID_HANDLE = 30,
  SOUND_NO_MEMORY = 31,
  SOUND_ERROR = 32,
};

// The most bytes a sound loaded whole may hold (its decoded size): about
// twelve minutes of 16-bit stereo at 22050 Hz. A longer file is refused
// with SOUND_NO_MEMORY; stream it instead.
constexpr long kSoundMaxInMemoryBytes = 64L * 1024 * 1024;
// The largest ring a stream may have (chunk count x chunk size).
constexpr long kSoundMaxRingBytes = 16L * 1024 * 1024;
// The sample rates soundInit accepts.
constexpr int kSoundMinRate = 1000;
constexpr int kSoundMaxRate = 192000;

// The file callbacks. A handle is an int, -1 for none.
using SoundOpenFunc = int (*)(const char* name, int flags);
using SoundCloseFunc = int (*)(int handle);
using SoundReadFunc = int (*)(int handle, void* buffer, unsigned int bytes);
using SoundWriteFunc = int (*)(int handle, const void* buffer, unsigned int bytes);
// origin 0 start, 1 current, 2 end; returns the new position, -1 on failure.
using SoundSeekFunc = long (*)(int handle, long offset, int origin);
using SoundTellFunc = long (*)(int handle);
using SoundFileSizeFunc = long (*)(int handle);

struct SoundFileIO {
  SoundOpenFunc open;
  SoundCloseFunc close;
  SoundReadFunc read;
  SoundWriteFunc write;
  SoundSeekFunc seek;
  SoundTellFunc tell;
  SoundFileSizeFunc filesize;
};

using SoundCallback = void (*)(void* data, int event);
using SoundDeleteCallback = void (*)(void* data);
using SoundNameHook = const char* (*)(const char* name, int flags);
using SoundMallocFunc = void* (*)(size_t bytes);
using SoundReallocFunc = void* (*)(void* block, size_t bytes);
using SoundFreeFunc = void (*)(void* block);

// --- The library ---------------------------------------------------------

// Replaces the memory callbacks (before soundInit); null ones stay.
void soundSetMemoryProcs(SoundMallocFunc allocate, SoundReallocFunc reallocate,
                         SoundFreeFunc free_block);
// Sets the library up over the host's audio device: 0; 8 without a device
// (the program then runs silent); 32 for a chunk count (2 or more), a chunk
// size (a multiple of 4) or a rate the library cannot use. The first and
// third arguments are ignored.
int soundInit(int unused1, int chunk_count, int unused2, int chunk_size, int rate);
// Deletes every sound, stops the fade timer and turns the library off.
void soundClose();
// Non-zero while the library is initialised.
int soundIsInitialized();
// Replaces the members of the default file set that are not null; 0.
int soundSetDefaultFileIO(SoundOpenFunc open, SoundCloseFunc close, SoundReadFunc read,
                          SoundWriteFunc write, SoundSeekFunc seek, SoundTellFunc tell,
                          SoundFileSizeFunc filesize);
SoundFileIO soundGetDefaultFileIO();
// The hook every name passes through before it is opened; 0. Null restores
// the default (the name unchanged).
int soundSetNameHook(SoundNameHook hook);
// 32 outside 0..32767; else stores it and re-applies every sound's volume.
int soundSetMasterVolume(int volume);
int soundGetMasterVolume();
// The text of error n; of the last error for -1; of 32 for other values
// outside 0..32.
const char* soundError(int n);
// Services every live sound once (refills streams, ends finished sounds),
// after finishing the fades that reached silence.
void soundContinueAll();
// The same again (a second entry point).
void soundContinueAll2();
void soundDeleteAll();
void soundDeleteAllAndKillTimer();
// Pauses or resumes every live sound; pause failures are logged.
int soundPauseAll();
int soundResumeAll();
// A pausing fade on every live sound; failures are logged.
int soundPauseFadeAll(int length, int volume);
// The number of sounds started and not yet stopped.
int soundPlayingCount();
// Starts the fade timer when none runs: 0, or 32.
int soundStartTimer();
int soundSetUnusedOption(int value);
// 23.
int soundNotSupported();
// Links a record that is not live at the head of the live list.
int soundLink(Sound* sound);

// A volume 0..32767 (taken as unsigned and capped) as an attenuation in
// hundredths of a decibel: -1000 x log2(32767 / v), 0 gives -10000.
int soundVolumeToAttenuation(int volume);

// --- Per sound -------------------------------------------------------------
// Unless noted, these return a sound error and store it as the last error:
// 21 while the library is off, 22 for a null sound (and for one without a
// buffer where one is needed).

// A new sound with the library's default file callbacks, or null (last
// error 21 when the library is off, 31 without memory).
Sound* soundAllocate(int mode, int type);
int soundSetFileIO(Sound* sound, SoundOpenFunc open, SoundCloseFunc close, SoundReadFunc read,
                   SoundWriteFunc write, SoundSeekFunc seek, SoundTellFunc tell,
                   SoundFileSizeFunc filesize);
// 3 makes the sound stereo; any other value changes nothing.
int soundSetChannels(Sound* sound, int channels);
// 0 ends looping; else the sound loops `count` (16-bit) more times.
int soundSetLooping(Sound* sound, int count);
int soundSetCallback(Sound* sound, SoundCallback func, void* data);
int soundSetDeleteCallback(Sound* sound, SoundDeleteCallback func, void* data);
// The most bytes one refill of a stream may read.
int soundSetReadLimit(Sound* sound, int bytes);
// The ring of a stream not loaded yet; 32 for sizes the library cannot use.
int soundSetChunks(Sound* sound, int chunk_count, int chunk_size);
// Chunks that must be free before a refill writes, clamped to 1..chunk count.
int soundSetRefillThreshold(Sound* sound, int chunks);
// Opens the file and preloads it: 25 when it cannot be opened, 31 when a
// sound loaded whole is larger than kSoundMaxInMemoryBytes or memory runs
// out, 32 for a file with no data or a host buffer that fails.
int soundLoad(Sound* sound, const char* name);
int soundPlayHandle(Sound* sound);
int soundStopHandle(Sound* sound);
int soundPauseHandle(Sound* sound);
int soundResumeHandle(Sound* sound);
int soundRewindHandle(Sound* sound);
// Closes the file and frees the sound: its end callback gets event 1 when
// still set, then its delete callback is called; 0.
int soundDeleteHandle(Sound* sound);
int soundContinue(Sound* sound);
// State bits (0 while the library is off or for a null sound).
int soundPlaying(Sound* sound);
int soundDone(Sound* sound);
int soundFading(Sound* sound);
int soundPaused(Sound* sound);
// The type or mode bits ANDed with the mask.
int soundHasType(Sound* sound, int bits);
int soundHasMode(Sound* sound, int bits);
// The data's length in whole seconds, rounded up.
int soundLength(Sound* sound);
int soundSetVolume(Sound* sound, int volume);
// The volume as the device has it.
int soundGetVolume(Sound* sound);
// Pan 0 (left) .. 65535 (right); needs kSoundPanControl.
int soundSetPan(Sound* sound, int pan);
// The play position in bytes (a value, not an error).
int soundGetPosition(Sound* sound);
int soundSetPosition(Sound* sound, int position);
// Fades to `volume` over `length` (a fade of 2000 takes 80 ticks of 40 ms);
// a sound that is not playing starts. A length of 0 or less reaches its
// target at the first tick.
int soundFade(Sound* sound, int length, int volume);
// As soundFade; a fade that reaches 0 pauses the sound and restores its
// volume from before the fade.
int soundPauseFade(Sound* sound, int length, int volume);
int soundSetUserData(Sound* sound, int data);
int soundGetUserData(Sound* sound);
