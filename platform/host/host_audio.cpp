// The sound device and the mixer: secondary buffers of PCM that the mixer
// steps at their own frequencies and sums, with saturation, into one stereo
// 16-bit stream at the mix rate. On the wall clock SDL's device thread asks
// for the mix; on the virtual clock the program's own clock moves drive it.
// One lock guards the buffers against the device thread; writers get a
// private copy of the region they lock, so the mixer never reads memory a
// writer is filling.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/host/host_internal.h"

namespace {

// Frames the device asks for at a time, and so the mixer's read-ahead: a
// writer at the write cursor stays clear of what the next mix reads.
constexpr int kDeviceFrames = 512;
// The largest buffer the host makes (about 25 minutes of 16-bit stereo at
// 44100 Hz): a size read from a file cannot ask for all of memory.
constexpr uint32_t kMaxBufferBytes = 256u << 20;
// Frequencies a buffer may play at, as the devices of the time allowed; 0
// passed to host_sound_set_frequency restores the buffer's own rate.
constexpr uint32_t kMinFrequency = 100;
constexpr uint32_t kMaxFrequency = 200000;
// Gains are 16.16 fixed point: full volume is exactly 1.
constexpr int32_t kUnityGain = 1 << 16;
constexpr int kFractionBits = 32;

struct Buffer {
  HostSoundFormat format;
  uint32_t frame_bytes = 0;
  uint32_t frames = 0;  // whole frames in the data (a partial last one never plays)
  std::vector<uint8_t> data;
  uint32_t frequency = 0;
  uint64_t step = 0;      // source frames per mix frame, 32.32 fixed point
  uint64_t position = 0;  // source frame, 32.32 fixed point
  bool playing = false;
  bool looping = false;
  int32_t attenuation = 0;
  int32_t pan = 0;
  int32_t gain_left = kUnityGain;
  int32_t gain_right = kUnityGain;
  // The one lock a writer may hold: the regions' copies and where they go.
  bool locked = false;
  std::vector<uint8_t> staging;
  uint32_t lock_offset = 0;
  uint32_t lock_first = 0;
  uint32_t lock_second = 0;
};

struct Capture {
  std::FILE* file = nullptr;
  uint64_t data_bytes = 0;
  bool full = false;
};

struct Audio {
  std::mutex lock;
  std::map<int, std::unique_ptr<Buffer>> buffers;
  int next_id = 1;
  bool open = false;
  SDL_AudioDeviceID device = 0;  // 0 on the virtual clock's output
  uint64_t opened_us = 0;        // the virtual clock when the output opened
  uint64_t clock_frames = 0;     // frames the virtual clock's moves have mixed
  Capture capture;
};

Audio& audio() {
  // Never destroyed: the device thread may still run while statics go.
  static Audio* a = new Audio();
  return *a;
}

int32_t gain_of(int32_t attenuation) {
  if (attenuation <= kHostSoundSilent) return 0;
  if (attenuation >= 0) return kUnityGain;
  return int32_t(std::lround(kUnityGain * std::pow(10.0, attenuation / 2000.0)));
}

void update_gains(Buffer& b) {
  // A pan to one side attenuates the other side by its amount.
  int32_t left = b.attenuation - std::max<int32_t>(b.pan, 0);
  int32_t right = b.attenuation - std::max<int32_t>(-b.pan, 0);
  b.gain_left = gain_of(left);
  b.gain_right = gain_of(right);
}

void set_frequency(Buffer& b, uint32_t frequency) {
  b.frequency = frequency;
  b.step = (uint64_t(frequency) << kFractionBits) / kHostMixRate;
}

int32_t apply(int32_t sample, int32_t gain) {
  return gain == kUnityGain ? sample : (sample * gain + (1 << 15)) >> 16;
}

template <int Bits>
int32_t sample_at(const uint8_t* p) {
  if constexpr (Bits == 8) {
    return (int32_t(p[0]) - 128) << 8;
  } else {
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
  }
}

// Adds `frames` mix frames of one playing buffer into acc (interleaved
// stereo), moving its position; a buffer played once stops at its end.
template <int Bits, int Channels>
void mix_buffer(Buffer& b, int32_t* acc, size_t frames) {
  const uint64_t end = uint64_t(b.frames) << kFractionBits;
  const uint8_t* data = b.data.data();
  const int32_t gl = b.gain_left;
  const int32_t gr = b.gain_right;
  for (size_t i = 0; i < frames; ++i) {
    // A cursor moved to the end while playing: nothing there to read.
    if (b.position >= end) {
      if (!b.looping) {
        b.position = end;
        b.playing = false;
        return;
      }
      b.position %= end;
    }
    const uint8_t* p = data + size_t(b.position >> kFractionBits) * b.frame_bytes;
    int32_t left = sample_at<Bits>(p);
    int32_t right = Channels == 2 ? sample_at<Bits>(p + Bits / 8) : left;
    acc[2 * i] += apply(left, gl);
    acc[2 * i + 1] += apply(right, gr);
    b.position += b.step;
    if (b.position >= end) {
      if (!b.looping) {
        b.position = end;
        b.playing = false;
        return;
      }
      b.position %= end;
    }
  }
}

using MixFunc = void (*)(Buffer&, int32_t*, size_t);
// By [16-bit][stereo].
constexpr MixFunc kMixers[2][2] = {{mix_buffer<8, 1>, mix_buffer<8, 2>},
                                   {mix_buffer<16, 1>, mix_buffer<16, 2>}};

// Mixes `frames` frames of every playing buffer into out. The lock is held.
void mix_locked(Audio& a, int16_t* out, size_t frames) {
  int32_t acc[2 * kDeviceFrames];
  while (frames > 0) {
    size_t n = std::min<size_t>(frames, kDeviceFrames);
    std::fill(acc, acc + 2 * n, 0);
    for (auto& [id, buffer] : a.buffers) {
      Buffer& b = *buffer;
      if (!b.playing || b.frames == 0) continue;
      kMixers[b.format.bits == 16][b.format.channels == 2](b, acc, n);
    }
    for (size_t i = 0; i < 2 * n; ++i) {
      out[i] = int16_t(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
    }
    out += 2 * n;
    frames -= n;
  }
}

// --- The capture -------------------------------------------------------------

constexpr uint32_t kWavHeaderBytes = 44;
constexpr uint64_t kMaxCaptureBytes =
    uint64_t(kHostAudioCaptureMaxSeconds) * kHostMixRate * kHostMixChannels * 2;
static_assert(kMaxCaptureBytes <= 0xFFFFFFFFull - (kWavHeaderBytes - 8),
              "a WAV file's 32-bit sizes count the whole capture");

void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void wav_header(uint8_t* h, uint64_t data_bytes) {
  const uint32_t block = kHostMixChannels * 2;
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, uint32_t(data_bytes + kWavHeaderBytes - 8));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);  // PCM
  put16(h + 22, kHostMixChannels);
  put32(h + 24, kHostMixRate);
  put32(h + 28, kHostMixRate * block);
  put16(h + 32, block);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, uint32_t(data_bytes));
}

void capture_open(Capture& c) {
  const char* path = std::getenv("VL_HOST_AUDIO_CAPTURE");
  if (path == nullptr || *path == 0) return;
  c.file = std::fopen(path, "wb");
  c.data_bytes = 0;
  c.full = false;
  uint8_t header[kWavHeaderBytes];
  wav_header(header, 0);
  if (c.file == nullptr || std::fwrite(header, 1, sizeof header, c.file) != sizeof header) {
    std::fprintf(stderr, "host: cannot write the sound capture %s\n", path);
    if (c.file != nullptr) std::fclose(c.file);
    c.file = nullptr;
  }
}

// Appends mixed frames (little-endian samples, as the file holds them).
void capture_write(Capture& c, const int16_t* samples, size_t frames) {
  if (c.file == nullptr || c.full) return;
  constexpr size_t kFrameBytes = kHostMixChannels * 2;
  const uint64_t room = (kMaxCaptureBytes - c.data_bytes) / kFrameBytes;
  if (frames > room) {
    // Filled up to the cap, then no more.
    std::fprintf(stderr, "host: the sound capture is full; the rest is not written\n");
    c.full = true;
    frames = size_t(room);
  }
  const size_t bytes = frames * kFrameBytes;
  uint8_t block[2 * kHostMixChannels * kDeviceFrames];
  size_t done = 0;
  while (done < frames) {
    size_t n = std::min<size_t>(frames - done, kDeviceFrames);
    for (size_t i = 0; i < n * kHostMixChannels; ++i) {
      put16(block + 2 * i, uint16_t(samples[done * kHostMixChannels + i]));
    }
    if (std::fwrite(block, 1, n * kHostMixChannels * 2, c.file) != n * kHostMixChannels * 2) {
      c.full = true;
      return;
    }
    done += n;
  }
  c.data_bytes += bytes;
}

void capture_close(Capture& c) {
  if (c.file == nullptr) return;
  uint8_t header[kWavHeaderBytes];
  wav_header(header, c.data_bytes);
  if (std::fseek(c.file, 0, SEEK_SET) != 0 ||
      std::fwrite(header, 1, sizeof header, c.file) != sizeof header) {
    std::fprintf(stderr, "host: cannot complete the sound capture\n");
  }
  std::fclose(c.file);
  c.file = nullptr;
}

// Mixes frames for the output (the device or the virtual clock) and keeps
// them in the capture. The lock is held.
void mix_output_locked(Audio& a, int16_t* out, size_t frames) {
  mix_locked(a, out, frames);
  capture_write(a.capture, out, frames);
}

void SDLCALL device_callback(void*, Uint8* stream, int len) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  size_t frames = size_t(len) / (kHostMixChannels * sizeof(int16_t));
  mix_output_locked(a, reinterpret_cast<int16_t*>(stream), frames);
}

bool open_device(Audio& a) {
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = kHostMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kHostMixChannels;
  want.samples = kDeviceFrames;
  want.callback = device_callback;
  // SDL converts the mix to whatever the device takes.
  a.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  return a.device != 0;
}

Buffer* find(Audio& a, int id) {
  auto it = a.buffers.find(id);
  return it == a.buffers.end() ? nullptr : it->second.get();
}

uint32_t play_cursor(const Buffer& b) {
  return uint32_t(b.position >> kFractionBits) * b.frame_bytes;
}

}  // namespace

// --- Start-up and shut-down --------------------------------------------------

bool host_audio_init() {
  hostimpl::install_exit_hook();
  Audio& a = audio();
  if (a.open) return true;
  if (host_clock_virtual()) {
    // The program's clock drives the mixer; no device thread runs.
    std::lock_guard<std::mutex> hold(a.lock);
    a.open = true;
    a.device = 0;
    a.opened_us = hostimpl::virtual_clock_now_us();
    a.clock_frames = 0;
    capture_open(a.capture);
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !open_device(a)) {
    // A machine without a sound device still plays, silently: SDL's dummy
    // driver takes the sound. Only a library that cannot start at all fails.
    std::fprintf(stderr, "host: no sound device (%s); sound is off\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (!open_device(a)) return true;  // the library runs, without a device
  }
  {
    std::lock_guard<std::mutex> hold(a.lock);
    a.open = true;
    capture_open(a.capture);
  }
  SDL_PauseAudioDevice(a.device, 0);
  return true;
}

namespace hostimpl {

void audio_clock_moved(uint64_t clock_us) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  if (!a.open || a.device != 0 || clock_us < a.opened_us) return;
  uint64_t due = (clock_us - a.opened_us) * kHostMixRate / 1000000;
  int16_t block[kHostMixChannels * kDeviceFrames];
  while (a.clock_frames < due) {
    size_t n = size_t(std::min<uint64_t>(due - a.clock_frames, kDeviceFrames));
    mix_output_locked(a, block, n);
    a.clock_frames += n;
  }
}

void audio_shutdown() {
  Audio& a = audio();
  if (a.device != 0) SDL_CloseAudioDevice(a.device);  // waits for the device thread
  std::lock_guard<std::mutex> hold(a.lock);
  a.device = 0;
  a.open = false;
  a.buffers.clear();
  capture_close(a.capture);
}

}  // namespace hostimpl

bool host_audio_device_open() {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  return a.open;
}

// --- Buffers -----------------------------------------------------------------

int host_sound_create(const HostSoundFormat& format, uint32_t bytes) {
  bool format_ok = (format.bits == 8 || format.bits == 16) &&
                   (format.channels == 1 || format.channels == 2) &&
                   format.rate >= int(kMinFrequency) && format.rate <= int(kMaxFrequency);
  if (!format_ok || bytes < 4 || bytes > kMaxBufferBytes) return 0;
  auto b = std::unique_ptr<Buffer>(new (std::nothrow) Buffer());
  if (b == nullptr) return 0;
  b->format = format;
  b->frame_bytes = uint32_t(format.channels * format.bits / 8);
  b->frames = bytes / b->frame_bytes;
  try {
    // Silence: the middle value of unsigned 8-bit samples, zero for 16-bit.
    b->data.assign(bytes, format.bits == 8 ? 0x80 : 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  set_frequency(*b, uint32_t(format.rate));
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  if (!a.open) return 0;
  while (a.buffers.count(a.next_id) != 0 || a.next_id <= 0) {
    a.next_id = a.next_id <= 0 ? 1 : a.next_id + 1;
  }
  int id = a.next_id++;
  a.buffers[id] = std::move(b);
  return id;
}

void host_sound_release(int buffer) {
  std::unique_ptr<Buffer> gone;
  Audio& a = audio();
  {
    std::lock_guard<std::mutex> hold(a.lock);
    auto it = a.buffers.find(buffer);
    if (it == a.buffers.end()) return;
    gone = std::move(it->second);
    a.buffers.erase(it);
  }
}

bool host_sound_lock(int buffer, uint32_t offset, uint32_t bytes, void** first,
                     uint32_t* first_bytes, void** second, uint32_t* second_bytes) {
  if (first == nullptr || first_bytes == nullptr) return false;
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  uint32_t size = b != nullptr ? uint32_t(b->data.size()) : 0;
  if (b == nullptr || b->locked || bytes == 0 || offset >= size || bytes > size) return false;
  uint32_t one = std::min(bytes, size - offset);
  uint32_t two = bytes - one;
  if (two > 0 && (second == nullptr || second_bytes == nullptr)) return false;
  try {
    b->staging.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The regions as they are now, so that a writer may read them too.
  std::memcpy(b->staging.data(), b->data.data() + offset, one);
  if (two > 0) std::memcpy(b->staging.data() + one, b->data.data(), two);
  b->locked = true;
  b->lock_offset = offset;
  b->lock_first = one;
  b->lock_second = two;
  *first = b->staging.data();
  *first_bytes = one;
  if (second != nullptr) *second = two > 0 ? b->staging.data() + one : nullptr;
  if (second_bytes != nullptr) *second_bytes = two;
  return true;
}

bool host_sound_unlock(int buffer, void* first, uint32_t first_bytes, void* second,
                       uint32_t second_bytes) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr || !b->locked) return false;
  uint8_t* one = b->staging.data();
  uint8_t* two = b->lock_second > 0 ? one + b->lock_first : nullptr;
  bool second_ok = second == two || (second == nullptr && second_bytes == 0);
  if (first != one || !second_ok || first_bytes > b->lock_first || second_bytes > b->lock_second) {
    return false;
  }
  std::memcpy(b->data.data() + b->lock_offset, one, first_bytes);
  if (second_bytes > 0) std::memcpy(b->data.data(), two, second_bytes);
  b->locked = false;
  return true;
}

bool host_sound_play(int buffer, bool looping) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr) return false;
  b->looping = looping;
  const uint64_t end = uint64_t(b->frames) << kFractionBits;
  if (b->position >= end) {
    if (!looping) {
      b->playing = false;  // a buffer played once and at its end has nothing left
      return true;
    }
    b->position = 0;
  }
  b->playing = true;
  return true;
}

bool host_sound_stop(int buffer) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr) return false;
  b->playing = false;
  return true;
}

uint32_t host_sound_status(int buffer) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr || !b->playing) return 0;
  return kHostSoundPlaying | (b->looping ? kHostSoundLooping : 0);
}

bool host_sound_get_position(int buffer, uint32_t* play, uint32_t* write) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr) return false;
  uint32_t cursor = play_cursor(*b);
  uint32_t ahead = 0;
  if (b->playing) {
    // The source frames the next device request reads.
    uint64_t frames =
        (b->step * kDeviceFrames + (uint64_t(1) << kFractionBits) - 1) >> kFractionBits;
    ahead = uint32_t(std::min<uint64_t>(frames, b->frames) * b->frame_bytes);
  }
  uint32_t size = uint32_t(b->data.size());
  if (play != nullptr) *play = cursor;
  if (write != nullptr) *write = uint32_t((uint64_t(cursor) + ahead) % size);
  return true;
}

bool host_sound_set_position(int buffer, uint32_t play) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  // The end is a place too: a buffer played once leaves its cursor there.
  if (b == nullptr || play > b->data.size()) return false;
  b->position = uint64_t(std::min(play / b->frame_bytes, b->frames)) << kFractionBits;
  return true;
}

bool host_sound_set_attenuation(int buffer, int32_t attenuation) {
  if (attenuation < kHostSoundSilent || attenuation > 0) return false;
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr) return false;
  b->attenuation = attenuation;
  update_gains(*b);
  return true;
}

bool host_sound_get_attenuation(int buffer, int32_t* attenuation) {
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr || attenuation == nullptr) return false;
  *attenuation = b->attenuation;
  return true;
}

bool host_sound_set_pan(int buffer, int32_t pan) {
  if (pan < kHostSoundSilent || pan > -kHostSoundSilent) return false;
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr) return false;
  b->pan = pan;
  update_gains(*b);
  return true;
}

bool host_sound_set_frequency(int buffer, uint32_t frames_per_second) {
  if (frames_per_second != 0 &&
      (frames_per_second < kMinFrequency || frames_per_second > kMaxFrequency)) {
    return false;
  }
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  Buffer* b = find(a, buffer);
  if (b == nullptr) return false;
  set_frequency(*b, frames_per_second == 0 ? uint32_t(b->format.rate) : frames_per_second);
  return true;
}

size_t host_audio_step(int16_t* out, size_t frames) {
  if (out == nullptr) return 0;
  Audio& a = audio();
  std::lock_guard<std::mutex> hold(a.lock);
  if (!a.open) return 0;
  mix_locked(a, out, frames);
  return frames;
}
