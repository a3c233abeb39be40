#include "sound/movie/mveaudio.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/host/host.h"
#include "sound/movie/mve_internal.h"

namespace {

constexpr int32_t kMostAttenuation = -10000;
constexpr int32_t kMostPan = 10000;

// The steps of compressed audio: 0..43 as they are, then growing steps up to
// 127, the negatives of 1..127 from 255 down, and 128 as 1.
constexpr std::array<int16_t, 256> kDelta = [] {
  constexpr int16_t kUpper[84] = {
      47,    51,    56,    61,    66,     72,     79,     86,     94,     102,    112,   122,
      133,   145,   158,   173,   189,    206,    225,    245,    267,    292,    318,   348,
      379,   414,   452,   493,   538,    587,    640,    699,    763,    832,    908,   991,
      1081,  1180,  1288,  1405,  1534,   1673,   1826,   1993,   2175,   2373,   2590,  2826,
      3084,  3365,  3672,  4008,  4373,   4772,   5208,   5683,   6202,   6767,   7385,  8059,
      8794,  9597,  10472, 11428, 12471,  13609,  14851,  16206,  17685,  19298,  21060, 22981,
      25078, 27367, 29864, 32589, -29973, -26728, -23186, -19322, -15105, -10503, -5481, -1};
  std::array<int16_t, 256> t{};
  for (int i = 0; i < 44; ++i) t[size_t(i)] = int16_t(i);
  for (int i = 44; i < 128; ++i) t[size_t(i)] = kUpper[i - 44];
  for (int i = 1; i < 128; ++i) t[size_t(256 - i)] = int16_t(-uint16_t(t[size_t(i)]));
  t[128] = 1;
  return t;
}();

MoviePlayer& player() { return mvePlayer(); }
MovieClock& clock_state() { return mvePlayer().clock; }
MovieAudio& stream() { return mvePlayer().audio; }

// --- The frame clock ---------------------------------------------------------

int32_t clock_value() {
  const uint32_t us = host_ticks() * 1000u;
  return int32_t(us + uint32_t(clock_state().offset));
}

// Waits, 1 ms at a time, until the clock reads `value` or more; the reading
// then, and whether it had to wait.
int32_t wait_for(int32_t value, bool* waited) {
  int32_t now = clock_value();
  while (now < value) {
    if (waited != nullptr) *waited = true;
    host_delay(1);
    now = clock_value();
  }
  return now;
}

void next_deadline() {
  MovieClock& c = clock_state();
  c.offset = int32_t(uint32_t(c.offset) - uint32_t(c.period));
}

// --- The sound host ----------------------------------------------------------

int host_create(int rate, int channels, int bits, uint32_t bytes) {
  HostSoundFormat format;
  format.rate = rate;
  format.channels = channels;
  format.bits = bits;
  return host_sound_create(format, bytes);
}

bool host_status(int buffer, uint32_t* status) {
  *status = (host_sound_status(buffer) & kHostSoundPlaying) ? kMovieSoundPlaying : 0;
  return true;
}

bool host_position(int buffer, uint32_t* play) {
  uint32_t write = 0;
  return host_sound_get_position(buffer, play, &write);
}

bool host_play(int buffer) { return host_sound_play(buffer, true); }

constexpr MovieDirectSound kHostSound = {
    host_create,
    host_sound_release,
    host_sound_lock,
    host_sound_unlock,
    host_status,
    host_position,
    host_sound_set_position,
    host_play,
    host_sound_stop,
    host_sound_set_attenuation,
    host_sound_set_pan,
};

// --- The audio stream --------------------------------------------------------

// v modulo size, for any v.
uint32_t wrap(int64_t v, uint32_t size) {
  const int64_t m = v % int64_t(size);
  return uint32_t(m < 0 ? m + size : m);
}

// p in the circular interval [a, b).
bool within(uint32_t p, uint32_t a, uint32_t b) {
  return a <= b ? (a <= p && p < b) : (p >= a || p < b);
}

void release_buffer() {
  MovieAudio& a = stream();
  if (a.buffer == 0) return;
  a.sound->stop(a.buffer);
  a.sound->release(a.buffer);
  a.buffer = 0;
  a.size = 0;
}

// Decodes a frame of `length` output bytes into a.frame.
void decode_frame(MovieAudio& a, const uint8_t* data, int length) {
  a.frame.resize(size_t(length));
  uint8_t* out = a.frame.data();
  if (data == nullptr) {
    std::memset(out, a.wide ? 0 : 0x80, size_t(length));
    return;
  }
  if (!a.compressed) {
    std::memcpy(out, data, size_t(length));
    return;
  }
  // A raw starting sample per channel, then one step a sample, each channel
  // from its own last sample, in wrapping 16-bit arithmetic.
  const int channels = a.stereo ? 2 : 1;
  const int samples = length / 2;
  uint16_t last[2] = {0, 0};
  for (int i = 0; i < samples; ++i) {
    const int ch = i % channels;
    if (i < channels) {
      last[ch] = uint16_t(data[0] | data[1] << 8);
      data += 2;
    } else {
      last[ch] = uint16_t(last[ch] + uint16_t(kDelta[*data++]));
    }
    out[2 * i] = uint8_t(last[ch]);
    out[2 * i + 1] = uint8_t(last[ch] >> 8);
  }
  if (length % 2 != 0) out[length - 1] = 0;
}

// Steps 4 to 7 of the frame sync: the video waits for the sound, and the
// sound starts or stops.
void sync_audio() {
  MovieAudio& a = stream();
  if (a.sound == nullptr || a.buffer == 0) return;
  MovieClock& c = clock_state();
  const uint32_t size = a.size;
  const uint32_t oldest = a.ring[a.read_index];
  // Hold the frame until the play cursor has reached the point one frame
  // before the oldest queued frame.
  const uint32_t ahead = wrap(int64_t(oldest) - a.last_length, size);
  uint32_t status = 0, play = 0;
  bool waited = false;
  const uint32_t started = host_ticks();
  for (;;) {
    if (!a.sound->status(a.buffer, &status) || !a.sound->position(a.buffer, &play)) return;
    if (!(status & kMovieSoundPlaying) || !within(ahead, play, a.write)) break;
    waited = true;
    if (host_ticks() - started >= kMovieMostAudioWaitMs) break;
    host_delay(1);
  }
  if (waited) mveStartClock(-(c.period + c.period / 4));
  if (!(status & kMovieSoundPlaying)) {
    const uint32_t from = oldest % size;
    if (within(from, play, a.write)) {
      if (!a.sound->set_position(a.buffer, from) || !a.sound->play(a.buffer)) return;
      mveStartClock(-c.period);
    }
  } else {
    // Stop it when the oldest frame's end has fallen out of the span before
    // the written part (the sound ran past what was written).
    const uint32_t end = wrap(int64_t(oldest) + a.last_length, size);
    const int64_t queued = wrap(int64_t(a.write) - play, size);
    int64_t lead = size / 2;
    if ((int64_t(size) - queued) / 2 >= int64_t(size) - queued - 1) lead = size - queued - 1;
    if (!within(end, wrap(int64_t(play) - lead, size), a.write)) a.sound->stop(a.buffer);
  }
  if (a.read_index != a.write_index) a.read_index = (a.read_index + 1) % kMovieAudioRing;
}

}  // namespace

const MovieDirectSound* movieHostSound() { return &kHostSound; }

void SetMovieDirectSound(const MovieDirectSound* sound) {
  MovieAudio& a = stream();
  if (sound != a.sound) release_buffer();
  a.sound = sound;
}

void SetMovieSoundVolume(int volume) {
  MovieAudio& a = stream();
  a.volume = std::clamp(volume, kMostAttenuation, 0);
  if (a.buffer != 0) a.sound->set_volume(a.buffer, a.volume);
}

void SetMovieSoundPan(int pan) {
  MovieAudio& a = stream();
  a.pan = std::clamp(pan, -kMostPan, kMostPan);
  if (a.buffer != 0) a.sound->set_pan(a.buffer, a.pan);
}

void mveSetTimer(uint32_t rate, uint16_t subdivision) {
  MovieClock& c = clock_state();
  const uint64_t wanted = uint64_t(rate) * subdivision + subdivision / 2;
  const int32_t period = int32_t(std::min<uint64_t>(wanted, kMovieMostFramePeriodUs));
  if (c.running && period == c.period) return;
  mveWaitFrame();
  c.period = period;
  mveStartClock(-period);
}

int32_t mveTimerPeriod() { return clock_state().period; }

int mveAudioInit(int flags, int rate, uint32_t length) {
  MovieAudio& a = stream();
  if (a.sound == nullptr) return 1;
  mveWaitDeadline();
  release_buffer();
  a.stereo = (flags & 1) != 0;
  a.compressed = (flags & 4) != 0;
  // Compressed frames decode to 16-bit samples, whatever the flags say.
  a.wide = (flags & 2) != 0 || a.compressed;
  const uint64_t asked = uint64_t(length) + length / 2;
  const uint32_t size = uint32_t(std::min<uint64_t>(asked, kMovieAudioMostBytes)) & ~3u;
  a.read_index = a.write_index = 0;
  a.write = 0;
  a.buffer = a.sound->create(rate, a.stereo ? 2 : 1, a.wide ? 16 : 8, size);
  if (a.buffer == 0) return 0;
  a.size = size;
  a.sound->set_volume(a.buffer, a.volume);
  a.sound->set_pan(a.buffer, a.pan);
  return 1;
}

void mveAudioData(const uint8_t* data, int length) {
  MovieAudio& a = stream();
  a.last_length = length;
  if (a.buffer == 0 || length <= 0) return;
  if ((a.write_index + 1) % kMovieAudioRing == a.read_index) return;  // the ring is full
  void* first = nullptr;
  void* second = nullptr;
  uint32_t first_bytes = 0, second_bytes = 0;
  if (!a.sound->lock(a.buffer, a.write, uint32_t(length), &first, &first_bytes, &second,
                     &second_bytes)) {
    return;
  }
  decode_frame(a, data, length);
  const uint32_t in_first = std::min<uint32_t>(first_bytes, uint32_t(length));
  const uint32_t in_second = std::min<uint32_t>(second_bytes, uint32_t(length) - in_first);
  std::memcpy(first, a.frame.data(), in_first);
  if (in_second > 0) std::memcpy(second, a.frame.data() + in_first, in_second);
  a.sound->unlock(a.buffer, first, in_first, second, in_second);
  const uint32_t start = a.write;
  a.write = uint32_t((uint64_t(a.write) + in_first + in_second) % a.size);
  a.ring[a.write_index] = start;
  a.write_index = (a.write_index + 1) % kMovieAudioRing;
}

void mveFrameSync() {
  MoviePlayer& p = player();
  MovieClock& c = clock_state();
  // A movie that set no timer is not paced (a stopped clock has no
  // deadline to wait for).
  p.drop_next = false;
  if (c.running) {
    const int32_t quarter = c.period / 4;
    const int32_t late = wait_for(quarter, nullptr) - quarter;
    next_deadline();
    // More than three quarters of a period late, and the last frame shown.
    p.drop_next = late > c.period / 2 && !p.dropped_last;
  }
  p.dropped_last = false;
  sync_audio();
}

void mveWaitDeadline() {
  if (clock_state().running) wait_for(0, nullptr);
}

int mveWaitFrame() {
  if (!clock_state().running) return 0;
  bool waited = false;
  wait_for(0, &waited);
  next_deadline();
  return waited ? 1 : 0;
}

void mveStartClock(int32_t value) {
  MovieClock& c = clock_state();
  c.running = true;
  c.offset = int32_t(uint32_t(value) - host_ticks() * 1000u);
}

void mveTimerOff() { clock_state().running = false; }

int32_t mveTimeNow() { return clock_state().running ? clock_value() : 0; }

void mveAudioStop() {
  MovieAudio& a = stream();
  if (a.buffer != 0) a.sound->stop(a.buffer);
}

void mveAudioRelease() { release_buffer(); }

void mvePauseStep() {
  MoviePlayer& p = player();
  if (!p.hold) {
    mveAudioStop();
    p.hold = true;
  }
  mveWaitFrame();
}
