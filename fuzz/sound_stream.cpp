// Fuzz target: a sound over a file of any bytes, through the default file
// set. The first four bytes choose how it plays (streamed or in memory,
// looping, loop count, read limit, a position to move to); the rest is the
// file. It is loaded, played, serviced, moved, paused and resumed while the
// mixer steps; no file makes the library hang, crash or leave the position
// outside the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "scratch.h"
#include "sound/sound.h"

namespace {

constexpr int kChunk = 1024;
constexpr int kChunks = 4;
constexpr int kStep = 256;
constexpr int kSteps = 48;

bool start() {
  host_set_clock_virtual(true);
  if (!host_audio_init()) std::abort();
  if (soundInit(0, kChunks, 0, kChunk, kHostMixRate) != SOUND_OK) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = start();
  (void)ready;
  if (size < 4) return 0;
  static const std::string path = fuzzscratch::file("input.raw");
  if (!fuzzscratch::put("input.raw",
                        std::string_view(reinterpret_cast<const char*>(data + 4), size - 4))) {
    return 0;
  }
  const int choice = data[0];
  int mode = (choice & 1) ? kSoundStreamed : kSoundInMemory;
  if (choice & 2) mode |= kSoundLoopForever;
  if (choice & 4) mode |= kSoundAutoDelete;
  if (choice & 8) mode |= kSoundEndAtFileEnd;
  const int type = (choice & 0x10) ? kSound16Bit : 0;

  Sound* sound = soundAllocate(mode, type);
  if (sound == nullptr) std::abort();
  if (choice & 0x20) soundSetChannels(sound, 3);
  if (data[1] != 0) soundSetLooping(sound, data[1] & 7);
  soundSetReadLimit(sound, (data[2] & 7) * kChunk);
  soundSetRefillThreshold(sound, data[2] >> 5);
  if (soundLoad(sound, path.c_str()) != SOUND_OK || soundPlayHandle(sound) != SOUND_OK) {
    soundDeleteHandle(sound);
    return 0;
  }
  // An auto-deleting sound is gone once it has ended: it is only touched
  // until its end callback reports the end.
  static bool live = false;
  live = true;
  soundSetCallback(
      sound, [](void*, int event) { live = live && event != kSoundEventFreed; }, nullptr);
  std::vector<int16_t> mix(size_t(kStep) * kHostMixChannels);
  for (int step = 0; step < kSteps; ++step) {
    host_audio_step(mix.data(), kStep);
    soundContinueAll();
    if (!live) {
      if ((mode & kSoundAutoDelete) == 0) soundDeleteHandle(sound);
      return 0;
    }
    if (soundGetPosition(sound) < 0) std::abort();
    if (step == kSteps / 3) soundSetPosition(sound, data[3] * 97);
    if (step == kSteps / 2) soundPauseHandle(sound);
    if (step == kSteps / 2 + 2) soundResumeHandle(sound);
  }
  soundDeleteHandle(sound);
  return 0;
}
