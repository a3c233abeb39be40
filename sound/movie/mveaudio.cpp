#include "sound/movie/mveaudio.h"

#include "sound/movie/mve_internal.h"

namespace {

struct Stream {
  void* sound = nullptr;
  int volume = 0;
  int pan = 0;
  int64_t period = 0;
};
Stream g_stream;

}  // namespace

void SetMovieDirectSound(void* sound) { g_stream.sound = sound; }
void SetMovieSoundVolume(int volume) { g_stream.volume = volume; }
void SetMovieSoundPan(int pan) { g_stream.pan = pan; }

void mveSetTimer(uint32_t rate, uint16_t subdivision) {
  g_stream.period = int64_t(rate) * subdivision + subdivision / 2;
}

int64_t mveTimerPeriod() { return g_stream.period; }

int mveAudioInit(int, int, uint32_t) { return 1; }

void mveAudioData(const uint8_t*, int) {}

void mveFrameSync() {
  MoviePlayer& p = mvePlayer();
  p.drop_next = false;
  p.dropped_last = false;
}

void mveWaitDeadline() {}
int mveWaitFrame() { return 0; }
void mveTimerOff() {}
void mveAudioStop() {}
void mveAudioRelease() {}

void mvePauseStep() { mvePlayer().hold = true; }
