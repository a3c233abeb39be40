/*
 * Plays sounds through host buffers, either loaded whole into memory or streamed through a ring of
 * chunks refilled behind the play cursor. Apart from the pure volume conversion, the public
 * functions hold lib_lock while helpers do the work, and most record their error code for
 * soundError. The usual order is soundInit, soundAllocate, the settings, soundLoad,
 * soundPlayHandle, then soundContinueAll at regular intervals. That servicing refills rings,
 * detects the end of sounds and carries out what finished fades ask for, while a timer thread only
 * steps fade volumes. Callbacks run with the lock held and may delete their own sound, so freeing
 * is put off while a sound is busy.
 */
#include "sound/sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/debug.h"
#include "platform/host/host.h"

namespace {

// The wave format of a sound (PCM), as the buffer is made from it.
struct SoundFormat {
  int tag;
  int channels;
  int rate;
  int bytes_per_second;
  int block_align;
  int bits;
  int extra;
};

// Flags of a sound's buffer description, from its type bits.
constexpr int kDescPosition2 = 0x10000;
constexpr int kDescVolume = 0x80;
constexpr int kDescPan = 0x40;
constexpr int kDescFrequency = 0x20;

constexpr int kFormatPcm = 1;
// The open callback must report failure with exactly this value: soundLoad tests for equality, so
// another negative number would count as an open file.
constexpr int kNoHandle = -1;
constexpr long kNoLoopEnd = -1;
constexpr int kLoopEndless = -1;
constexpr int kFadePeriodMs = 40;
constexpr int kFadeTicksPerLength = 1000;  // a length of 1000 is 25 ticks
constexpr int kVolumeReadBackSlack = 20;
constexpr int kInitialUnusedOption = 2;
// Shorter in-memory files are padded up to this size.
constexpr long kMinBufferBytes = 4;
constexpr int kChunkAlign = 4;  // one frame of 16-bit stereo

}  // namespace

// Allocated as zeroed raw memory, so no constructor runs: a new field must either be valid as zero
// bytes or be set in soundAllocate.
struct Sound {
  SoundFileIO io;
  int handle;
  unsigned char* read_buffer;
  // Made at the first load and kept until the sound is freed, so a later load has to fit into
  // buffer_bytes.
  int buffer;  // the host buffer, 0 for none
  int desc_flags;
  uint32_t buffer_bytes;
  SoundFormat* format;
  // Holds the caller's type bits and also progress flags of the stream: kSoundFileEndRead once the
  // file gave its last data, kSoundPastEnd once playback is to end.
  int type;
  int state;
  int mode;
  uint32_t paused_position;
  int volume;
  // Returns to loop_start still to be made: 0 means the present pass is the last, and a negative
  // count is endless because fill_stream only counts down positive ones.
  int loop_count;
  long loop_start;
  // File offset just past the last looped byte, or kNoLoopEnd to loop at the end of the file.
  long loop_end;
  // A refill waits until at least this many chunks have been left behind.
  int refill_threshold;
  long data_length;
  // Position within the data, at most data_length after a refill; a one-shot stream ends when it
  // reaches data_length.
  long bytes_played;
  // The most bytes one refill takes, rounded up to whole chunks.
  int read_limit;
  // Ring index of the chunk the next refill writes first.
  int next_chunk;
  uint32_t last_cursor;
  // The wanted ring size; a short file gets a smaller ring, so code that walks the ring uses
  // ring_chunks instead.
  int chunk_count;
  int chunk_size;
  int user_data;
  SoundCallback end_callback;
  void* end_data;
  SoundDeleteCallback delete_callback;
  void* delete_data;
  Sound* next;
  Sound* prev;
  // The stream counted from its start, across loops: bytes played and bytes
  // written into the ring, and where the data ends once a counted loop has
  // run out (-1 before).
  int64_t played_total;
  int64_t written_total;
  int64_t end_total;
  uint32_t service_pass;  // the soundContinueAll pass that last serviced it
  // Callbacks running on the sound: a delete they ask for waits until the
  // library is done with the record.
  int busy;
  bool delete_pending;
  bool deleting;
};

namespace {

// A record sits either in lib.fades, doubly linked, or in lib.free_fades, linked through next
// alone. Records are reused and their memory goes back only in soundClose. A sound has at most
// one, since fade looks for an existing record first.
struct SoundFade {
  Sound* sound;
  int step;
  int target;
  int start;
  int current;
  bool pause_at_zero;
  bool at_once;  // a fade of no length: its target at the first tick
  // The fade reached silence; its stop, pause or delete waits for the next
  // soundContinueAll on the program thread.
  bool reached;
  SoundFade* prev;
  SoundFade* next;
};

// The default file set: the system's low-level file calls.
int default_open(const char* name, int flags) {
  if (name == nullptr) return kNoHandle;
  int oflags = O_RDONLY;
  if (flags & kSoundOpenReadWrite) {
    oflags = O_RDWR;
  } else if (flags & kSoundOpenWrite) {
    oflags = O_WRONLY | O_CREAT | O_TRUNC;
  }
  int fd = ::open(name, oflags | O_CLOEXEC, 0644);
  return fd < 0 ? kNoHandle : fd;
}

int default_close(int handle) { return ::close(handle); }

int default_read(int handle, void* buffer, unsigned int bytes) {
  ssize_t n = 0;
  // A signal can interrupt the read before data arrives; without the retry, read_bytes would take
  // that as the end of the file.
  do {
    n = ::read(handle, buffer, bytes);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : int(n);
}

int default_write(int handle, const void* buffer, unsigned int bytes) {
  ssize_t n = ::write(handle, buffer, bytes);
  return n < 0 ? -1 : int(n);
}

long default_seek(int handle, long offset, int origin) {
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  return long(::lseek(handle, off_t(offset), whence));
}

long default_tell(int handle) { return long(::lseek(handle, 0, SEEK_CUR)); }

long default_filesize(int handle) {
  // The position is saved and put back, so asking for the size does not disturb the next read.
  off_t here = ::lseek(handle, 0, SEEK_CUR);
  if (here < 0) return -1;
  off_t end = ::lseek(handle, 0, SEEK_END);
  ::lseek(handle, here, SEEK_SET);
  return long(end);
}

constexpr SoundFileIO kDefaultFileIO = {default_open, default_close, default_read,    default_write,
                                        default_seek, default_tell,  default_filesize};

const char* default_name_hook(const char* name, int /*flags*/) { return name; }

// Indexed directly by error code, so the order must match the codes; the assertion below checks
// only the number of entries.
constexpr const char* kErrorTexts[] = {
    "sound: No error",
    "sound: SOS driver not loaded",
    "sound: SOS invalid pointer",
    "sound: SOS detect initialized",
    "sound: SOS fail on file open",
    "sound: SOS memory fail",
    "sound: SOS invalid driver ID",
    "sound: SOS no driver found",
    "sound: SOS detection failure",
    "sound: SOS driver loaded",
    "sound: SOS invalid handle",
    "sound: SOS no handles",
    "sound: SOS paused",
    "sound: SOS not paused",
    "sound: SOS invalid data",
    "sound: SOS drv file fail",
    "sound: SOS invalid port",
    "sound: SOS invalid IRQ",
    "sound: SOS invalid DMA",
    "sound: SOS invalid DMA IRQ",
    "sound: no device",
    "sound: not initialized",
    "sound: no sound",
    "sound: function not supported",
    "sound: no buffers available",
    "sound: file not found",
    "sound: already playing",
    "sound: not playing",
    "sound: already paused",
    "sound: not paused",
    "sound: invalid handle",
    "sound: no memory available",
    "sound: unknown error",
};
static_assert(std::size(kErrorTexts) == SOUND_ERROR + 1);

struct Library {
  bool initialized = false;
  bool device_ready = false;
  int rate = kHostMixRate;
  int chunk_count = 0;
  int chunk_size = 0;
  // Scales each sound's own volume when it is sent to the host; the stored volumes stay unscaled.
  int master_volume = kSoundMaxVolume;
  int last_error = SOUND_OK;
  Sound* head = nullptr;
  int playing_count = 0;
  SoundFade* fades = nullptr;
  SoundFade* free_fades = nullptr;
  // Host timer id, negative while there is none. It stays set while the timer is idle, which lets
  // start_fade_timer take the same timer up again.
  int fade_timer = -1;
  uint32_t fade_timer_number = 0;
  // The tick found no fade to step: the program thread stops the timer at
  // its next service, or a new fade takes it up again.
  bool fade_timer_idle = false;
  uint32_t service_pass = 0;
  SoundFileIO file_io = kDefaultFileIO;
  SoundNameHook name_hook = default_name_hook;
  SoundMallocFunc allocate = std::malloc;
  SoundReallocFunc reallocate = std::realloc;
  SoundFreeFunc free_block = std::free;
  int unused_option = kInitialUnusedOption;
};

// Guarded by lib_lock, which is recursive because callbacks run with it held and may call the
// public functions again from the same thread.
Library lib;
// Held by every operation and by the fade tick.
std::recursive_mutex lib_lock;
// The number of the fade timer whose ticks step the fades (0 while none
// should): a tick of any other timer does nothing. Changed before a timer
// is stopped, so that a tick waiting for the lock gives up and the stop
// never waits on a tick that waits on the lock.
std::atomic<uint32_t> armed_fade_timer{0};
uint32_t fade_timer_count = 0;

using Hold = std::lock_guard<std::recursive_mutex>;

// Remembers the code for soundError(-1) and hands it back, so that a public function can return
// through it. Successes overwrite earlier errors too.
int result(int error) {
  lib.last_error = error;
  return error;
}

void* alloc_zeroed(size_t bytes) {
  void* block = lib.allocate(bytes);
  if (block != nullptr) std::memset(block, 0, bytes);
  return block;
}

// 21 when the library is off, 22 for no sound, else 0.
int check(Sound* sound) {
  if (!lib.initialized) return SOUND_NOT_INITIALIZED;
  if (sound == nullptr) return SOUND_NO_SOUND;
  return SOUND_OK;
}

int check_buffer(Sound* sound) {
  int error = check(sound);
  if (error == SOUND_OK && sound->buffer == 0) error = SOUND_NO_SOUND;
  return error;
}

bool is_real_loop(const Sound* sound) {
  return (sound->type & kSoundLooping) != 0 && (sound->type & kSoundNotRealLoop) == 0;
}

bool is_streamed(const Sound* sound) { return (sound->mode & kSoundStreamed) != 0; }

// The byte rate is built from the block size, so the block size comes first: 16 bits, 2 channels
// at 22050 give 16 * 2 / 8 = 4 bytes a frame and 88200 bytes a second. The format's bits and rate
// must be set before.
void set_format_channels(SoundFormat* format, int channels) {
  format->channels = channels;
  format->block_align = format->bits * channels / 8;
  format->bytes_per_second = format->rate * format->block_align;
}

// Reads up to `bytes` through the sound's read callback, as many calls as
// it takes; a failure (-1) is 0 bytes, and a callback claiming more than it
// was asked for gave what was asked.
long read_bytes(Sound* sound, unsigned char* buffer, long bytes) {
  if (sound->io.read == nullptr) return 0;
  long got = 0;
  while (got < bytes) {
    int n = sound->io.read(sound->handle, buffer + got, unsigned(bytes - got));
    if (n <= 0) break;
    got += std::min<long>(n, bytes - got);
  }
  return got;
}

void seek_to(Sound* sound, long offset) {
  // Origin 0 counts from the start of the file. The result is not checked; a caller notices a
  // failed seek only by what the next read brings.
  if (sound->io.seek != nullptr) sound->io.seek(sound->handle, offset, 0);
}

// While busy is raised, a delete from inside the callback only sets delete_pending, so the record
// stays valid here. Callers must look at delete_pending afterwards, and the outermost operation
// frees the sound.
void call_end(Sound* sound, SoundCallback end, int reason) {
  if (end == nullptr) return;
  ++sound->busy;
  end(sound->end_data, reason);
  --sound->busy;
}

// The bytes a read may take before the loop's end.
long readable(Sound* sound, long wanted) {
  // Without a loop end, or without a way to ask for the position, the read is not limited and the
  // file's end is what stops it.
  if (sound->loop_end < 0 || sound->io.tell == nullptr) return wanted;
  long here = sound->io.tell(sound->handle);
  if (here < 0) return wanted;
  // With the loop end at 1000 and the file at 900, a wish for 256 bytes gives 100. At or past the
  // loop end it gives 0, which sends fill_stream back to the loop start.
  return std::clamp(sound->loop_end - here, 0L, wanted);
}

// Fills `bytes` bytes of stream data starting at stream offset `at`. A
// real loop goes back to its loop start as often as the block needs,
// counting its loops down; once they run out, or for anything else, the
// rest after the file's end is silence. True when the file's end was read.
bool fill_stream(Sound* sound, unsigned char* block, long bytes, int64_t at) {
  // Once the end was read, blocks are pure silence until soundSetPosition or a rewind clears the
  // flag.
  if (sound->type & kSoundFileEndRead) {
    std::memset(block, 0, size_t(bytes));
    return true;
  }
  long got = read_bytes(sound, block, readable(sound, bytes));
  while (got < bytes && is_real_loop(sound)) {
    if (sound->loop_count == 0) {
      // The last loop: the rest once more, then the data ends here.
      sound->loop_start = 0;
      // Clearing the loop end lets this last read run on to the end of the file, past the point
      // where earlier passes turned back.
      sound->loop_end = kNoLoopEnd;
      // Without this bit is_real_loop turns false, so later blocks no longer loop. The host
      // buffer, started as a looping ring, keeps turning until service stops it.
      sound->type &= ~kSoundLooping;
      got += read_bytes(sound, block + got, bytes - got);
      // Stream offset just past the last real byte: a block starting at 4096 that got 1000 bytes
      // ends the data at 5096. The refill compares played_total with this.
      sound->end_total = at + got;
      break;
    }
    // A count of 2 therefore plays the looped part three times: the first pass and two returns.
    if (sound->loop_count > 0) --sound->loop_count;
    seek_to(sound, sound->loop_start);
    call_end(sound, sound->end_callback, kSoundEventLooped);
    // The callback deleted the sound: the rest of the block becomes silence and the record is
    // freed further up.
    if (sound->delete_pending) break;
    long more = read_bytes(sound, block + got, readable(sound, bytes - got));
    // Without this an empty loop, such as one whose start lies at its end, would spin here
    // forever.
    if (more == 0) break;  // nothing to loop over
    got += more;
  }
  if (got == bytes) return false;
  std::memset(block + got, 0, size_t(bytes - got));
  return true;
}

// Writes `bytes` of `data` into the sound's buffer from its start, making
// the buffer on the first call.
int set_data(Sound* sound, const unsigned char* data, uint32_t bytes) {
  // The host hands out a locked range in up to two pieces, because a range in a ring can wrap
  // round; the data is split across them in order.
  if (sound->buffer == 0) {
    HostSoundFormat format;
    format.rate = sound->format->rate;
    format.channels = sound->format->channels;
    format.bits = sound->format->bits;
    sound->buffer = host_sound_create(format, bytes);
    if (sound->buffer == 0) return SOUND_ERROR;
    sound->buffer_bytes = bytes;
  }
  void* first = nullptr;
  void* second = nullptr;
  uint32_t first_bytes = 0;
  uint32_t second_bytes = 0;
  if (!host_sound_lock(sound->buffer, 0, bytes, &first, &first_bytes, &second, &second_bytes)) {
    return SOUND_ERROR;
  }
  // Both sizes are cut to what is left of the data, so a larger region from the host never makes
  // the copy read past its end.
  uint32_t in_first = std::min(first_bytes, bytes);
  std::memcpy(first, data, in_first);
  uint32_t in_second = std::min(second_bytes, bytes - in_first);
  if (in_second > 0) std::memcpy(second, data + in_first, in_second);
  if (!host_sound_unlock(sound->buffer, first, in_first, second, in_second)) return SOUND_ERROR;
  return SOUND_OK;
}

// Reads the start of the sound's data (from stream offset `at`) into its
// buffer: the whole file, or a streamed sound's first ring.
int preload_data(Sound* sound, int64_t at) {
  long length = sound->io.filesize != nullptr ? sound->io.filesize(sound->handle) : -1;
  sound->data_length = length;
  // A sound without data would never fill a chunk, nor end.
  if (length <= 0) return SOUND_ERROR;
  long load = 0;
  if (is_streamed(sound)) {
    // The host must loop the ring even for a sound that plays once, so the looping bit is set.
    // kSoundNotRealLoop keeps is_real_loop false, so the file itself is not repeated.
    if ((sound->type & kSoundLooping) == 0) sound->type |= kSoundLooping | kSoundNotRealLoop;
    // Whole chunks, and two at least: a ring of one chunk could never be
    // refilled behind the play cursor.
    const long size = sound->chunk_size;
    const long ring = sound->chunk_count * size;
    // With 4 chunks of 4096 bytes, a file of 20000 loads the full ring of 16384, one of 5000 loads
    // 8192, and one of 1000 also loads 8192 because of the minimum of two chunks.
    load = length > ring ? ring : std::max((length + size - 1) / size, 2L) * size;
  } else {
    sound->mode = (sound->mode | kSoundInMemory) & ~kSoundStreamed;
    if (length > kSoundMaxInMemoryBytes) return SOUND_NO_MEMORY;
    load = std::max(length, kMinBufferBytes);
  }
  // The buffer keeps the size of the first load, so a later load that needs more is refused.
  if (sound->buffer != 0 && uint32_t(load) > sound->buffer_bytes) return SOUND_ERROR;

  // A temporary block, given back below whether or not the copy into the host buffer worked.
  auto* block = static_cast<unsigned char*>(lib.allocate(size_t(load)));
  if (block == nullptr) return SOUND_NO_MEMORY;
  if (is_streamed(sound)) {
    fill_stream(sound, block, load, at);
  } else {
    long got = read_bytes(sound, block, length);
    // A short read of a looping sound repeats what came; nothing at all is
    // silence.
    long filled = got;
    if (is_real_loop(sound) && got > 0) {
      // The source is always the block's start and a copy is never longer than what came, so the
      // two ranges cannot overlap. With 3 bytes read and 4 to fill, one more byte is copied from
      // the front.
      for (; filled < load; filled += std::min(got, load - filled)) {
        std::memcpy(block + filled, block, size_t(std::min(got, load - filled)));
      }
    }
    std::memset(block + filled, 0, size_t(load - filled));
  }
  int error = set_data(sound, block, uint32_t(load));
  lib.free_block(block);
  if (error != SOUND_OK) return error;
  sound->written_total = at + load;

  // An in-memory sound needs its file no longer. A streamed one keeps it open for the refills
  // until the sound is loaded again or freed.
  if (!is_streamed(sound)) {
    if (sound->io.close != nullptr) sound->io.close(sound->handle);
    sound->handle = kNoHandle;
  } else if (sound->read_buffer == nullptr) {
    // Holds one chunk: refill builds each chunk here, since its place in the ring may be split in
    // two.
    sound->read_buffer = static_cast<unsigned char*>(lib.allocate(size_t(sound->chunk_size)));
    if (sound->read_buffer == nullptr) return SOUND_NO_MEMORY;
  }
  return SOUND_OK;
}

// The public operation that called this frees the sound when a callback
// asked for its delete on the way.
int preload(Sound* sound, int64_t at) {
  // Filling the ring can run the loop callback, so busy stays raised until preload_data has
  // finished with the record.
  ++sound->busy;
  int error = preload_data(sound, at);
  --sound->busy;
  return error;
}

// The ring's real size, which is below chunk_count for short files.
int ring_chunks(const Sound* sound) {
  return int(sound->buffer_bytes / uint32_t(sound->chunk_size));
}

// Writes the chunks that playback has left behind with the file's next data.
void refill(Sound* sound) {
  // Works in a fixed order: count what was played, decide whether the sound is over, then write
  // from next_chunk up to the chunk now playing. The host reports only a place in the ring, so a
  // whole turn between two calls would go uncounted; service must come more often than the ring
  // takes to play.
  if (sound->type & kSoundPastEnd) return;
  // Ends the sound at once; it also keeps the remainder by data_length further down from dividing
  // by zero.
  if (sound->data_length <= 0) {
    sound->type |= kSoundPastEnd | kSoundFileEndRead;
    return;
  }
  uint32_t play = 0;
  uint32_t write = 0;
  if (!host_sound_get_position(sound->buffer, &play, &write)) return;
  // A cursor below the last one has wrapped: in a ring of 16384, going from 15000 to 1000 is 1000
  // + 16384 - 15000 = 2384 bytes.
  uint32_t moved = play >= sound->last_cursor ? play - sound->last_cursor
                                              : play + sound->buffer_bytes - sound->last_cursor;
  sound->bytes_played += long(moved);
  sound->played_total += moved;

  // A one-shot stream ends by default when data_length bytes were played. With kSoundEndAtFileEnd
  // it ends at the first refill after the one that read the file's end. kSoundPastEnd is acted on
  // by the next service call, and with kSoundFileEndRead set the chunks written until then are
  // silence.
  if (sound->type & kSoundNotRealLoop) {
    if ((sound->mode & kSoundEndAtFileEnd) == 0) {
      if (sound->bytes_played >= sound->data_length)
        sound->type |= kSoundPastEnd | kSoundFileEndRead;
    } else if (sound->type & kSoundFileEndRead) {
      sound->type |= kSoundPastEnd;
    }
  } else if (sound->end_total >= 0) {
    // A counted loop that has run out ends where its data ended.
    if ((sound->mode & kSoundEndAtFileEnd) != 0 || sound->played_total >= sound->end_total) {
      sound->type |= kSoundPastEnd | kSoundFileEndRead;
    }
  }

  sound->last_cursor = play;
  // Brings the count back into 1 to data_length as a loop goes round: with 1000 bytes of data,
  // 2500 becomes 500 and 2000 becomes 1000, not 0.
  if (sound->bytes_played > sound->data_length) {
    sound->bytes_played = (sound->bytes_played - 1) % sound->data_length + 1;
  }

  const int size = sound->chunk_size;
  const int count = ring_chunks(sound);
  int play_chunk = int(play / uint32_t(size));
  // The cursor is still in the chunk to be written next, so nothing has been left behind. The
  // chunk being played is never overwritten.
  if (play_chunk == sound->next_chunk) return;
  int chunks = play_chunk - sound->next_chunk;
  // In a ring of 4 with the cursor in chunk 1 and chunk 3 next, 1 - 3 + 4 = 2 chunks are free: 3
  // and 0.
  if (chunks < 0) chunks += count;
  if (int64_t(chunks) * size >= sound->read_limit) {
    // Rounds the limit up to whole chunks: 5000 bytes with chunks of 4096 allow 2. A limit of 0
    // allows none, so the refill returns below.
    chunks = int((int64_t(sound->read_limit) + size - 1) / size);
  }
  if (chunks < sound->refill_threshold || chunks <= 0) return;

  const uint32_t wanted = uint32_t(chunks) * uint32_t(size);
  unsigned char* region[2] = {nullptr, nullptr};
  uint32_t region_bytes[2] = {0, 0};
  // The range may run past the ring's end; the second region is then its part at the start of the
  // ring.
  if (!host_sound_lock(sound->buffer, uint32_t(sound->next_chunk) * uint32_t(size), wanted,
                       reinterpret_cast<void**>(&region[0]), &region_bytes[0],
                       reinterpret_cast<void**>(&region[1]), &region_bytes[1])) {
    return;
  }
  uint32_t got = region_bytes[0] + region_bytes[1];
  if (got != wanted) {
    debug_printf("locked memory region not big enough, wanted %d (%d * %d), got %d (%d + %d)\n",
                 int(wanted), chunks, size, int(got), int(region_bytes[0]), int(region_bytes[1]));
    // Only whole chunks are written, so that next_chunk keeps falling on a chunk boundary.
    int fit = int(got / uint32_t(size));
    debug_printf("Resetting readBuffers from %d to %d\n", chunks, fit);
    chunks = fit;
    if (chunks < sound->refill_threshold) {
      debug_printf("No longer above read buffer size, returning\n");
      // The lock must be given back on this path too; the zero sizes say that nothing was written.
      host_sound_unlock(sound->buffer, region[0], 0, region[1], 0);
      return;
    }
  }

  int part = 0;
  uint32_t offset = 0;
  // A callback run by fill_stream may delete the sound, in which case the remaining chunks are not
  // worth reading.
  for (int i = 0; i < chunks && !sound->delete_pending; ++i) {
    if (fill_stream(sound, sound->read_buffer, size, sound->written_total)) {
      sound->type |= kSoundFileEndRead;
    }
    sound->written_total += size;
    uint32_t done = 0;
    while (done < uint32_t(size)) {
      // The first region is used up, which can happen in the middle of a chunk; the rest of the
      // chunk goes on at the start of the second.
      if (offset == region_bytes[part]) {
        if (part == 1 || region[1] == nullptr) {
          debug_printf(
              "Hm, no second write pointer, but buffer not big enough, this shouldn't happen\n");
          break;
        }
        part = 1;
        offset = 0;
      }
      uint32_t n = std::min(uint32_t(size) - done, region_bytes[part] - offset);
      std::memcpy(region[part] + offset, sound->read_buffer + done, n);
      offset += n;
      done += n;
    }
  }
  host_sound_unlock(sound->buffer, region[0], region_bytes[0], region[1], region_bytes[1]);
  // The chunks a read limit left out are filled by the next refill.
  sound->next_chunk = (sound->next_chunk + chunks) % count;
}

// Scales by the master volume in 64 bits, so the product cannot overflow. A result outside the
// range, negative ones included, counts as full volume.
int attenuation_for(int volume) {
  int64_t effective = int64_t(volume) * lib.master_volume / kSoundMaxVolume;
  if (effective < 0 || effective > kSoundMaxVolume) effective = kSoundMaxVolume;
  return soundVolumeToAttenuation(int(effective));
}

// The volume is remembered even without a buffer; play sends it to the host once there is one.
int set_volume(Sound* sound, int volume) {
  sound->volume = volume;
  if (sound->buffer == 0) return SOUND_OK;
  return host_sound_set_attenuation(sound->buffer, attenuation_for(volume)) ? SOUND_OK
                                                                            : SOUND_ERROR;
}

// Asks the host and undoes both the attenuation curve and the master scaling, to notice a level
// that differs from the stored one. Without a buffer or an answer, the stored volume is returned.
int get_volume(Sound* sound) {
  int32_t attenuation = 0;
  if (sound->buffer == 0 || !host_sound_get_attenuation(sound->buffer, &attenuation)) {
    return sound->volume;
  }
  // With the master at 0 the scaling cannot be undone, and the division below would be by zero.
  if (lib.master_volume == 0) return 0;
  int64_t actual = 0;
  if (attenuation > kSoundSilentAttenuation) {
    // The inverse of soundVolumeToAttenuation: each 1000 of attenuation halves the volume. At or
    // below the silent limit it stays 0.
    actual = int64_t(kSoundMaxVolume / std::pow(2.0, -attenuation / 1000.0));
  }
  actual = actual * kSoundMaxVolume / lib.master_volume;
  int64_t diff = actual - sound->volume;
  // Going through a whole-number attenuation and back loses a little, so small differences are put
  // down to rounding and the stored value is returned.
  if (diff > kVolumeReadBackSlack || diff < -kVolumeReadBackSlack) {
    debug_printf(
        "Actual sound volume differs significantly from noted volume actual %x stored %x, diff "
        "%d.\n",
        unsigned(actual), unsigned(sound->volume), int(diff));
    return int(actual);
  }
  return sound->volume;
}

// --- Fades --------------------------------------------------------------

// Stops the fade timer; never called from its own tick (the program thread
// stops it).
void kill_fade_timer() {
  if (lib.fade_timer < 0) return;
  int id = lib.fade_timer;
  lib.fade_timer = -1;
  lib.fade_timer_idle = false;
  armed_fade_timer.store(0);
  host_timer_stop(id);
}

void unlink_fade(SoundFade* fade);

// Steps each running fade; the caller holds the lock. Reaching zero only marks the record, because
// stopping or deleting the sound may run callbacks, which belong on the program thread. Another
// target needs no such work, so that fade ends here.
void fade_tick_locked() {
  bool active = false;
  for (SoundFade* fade = lib.fades; fade != nullptr;) {
    // Taken before the body, since unlink_fade reuses the next field for the free list.
    SoundFade* next = fade->next;
    if (!fade->reached) {
      int64_t after = int64_t(fade->current) + fade->step;
      // The present level tells the direction: going down from 100 to 0 by -30 gives 70, 40, 10,
      // and the step to -20 counts as reached. A fade that starts at its target is reached at its
      // first tick.
      bool reached = fade->current <= fade->target ? after >= fade->target : after <= fade->target;
      if (reached && fade->at_once) set_volume(fade->sound, fade->target & 0xFFFF);
      if (!reached) {
        fade->current = int(after);
        set_volume(fade->sound, fade->current & 0xFFFF);
        active = true;
      } else if (fade->target == 0) {
        fade->reached = true;
      } else {
        fade->sound->state &= ~kSoundStateFading;
        unlink_fade(fade);
      }
    }
    fade = next;
  }
  if (!active) {
    // The timer cannot be stopped from its own tick, so it is only disarmed; continue_all stops it
    // later.
    armed_fade_timer.store(0);
    lib.fade_timer_idle = true;
  }
}

void fade_timer_func(void* data) {
  // The timer's number travels in the data pointer itself, so a late tick of an old timer can be
  // told apart without touching freed memory.
  const auto number = uint32_t(reinterpret_cast<uintptr_t>(data));
  // Waits for the lock while this timer is still the running one.
  while (!lib_lock.try_lock()) {
    if (armed_fade_timer.load() != number) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::lock_guard<std::recursive_mutex> hold(lib_lock, std::adopt_lock);
  // Looked at again under the lock, as the timer may have been disarmed between the last look and
  // getting the lock.
  if (armed_fade_timer.load() != number) return;
  fade_tick_locked();
}

int start_fade_timer() {
  if (lib.fade_timer >= 0) {
    // An idle timer is still running at the host, so arming its number again is enough to make its
    // ticks count.
    lib.fade_timer_idle = false;
    armed_fade_timer.store(lib.fade_timer_number);
    return SOUND_OK;
  }
  uint32_t number = ++fade_timer_count;
  // 0 means that no timer is armed, so it is skipped when the counter wraps.
  if (number == 0) number = ++fade_timer_count;
  // Armed before the start, since the first tick may come before host_timer_start returns and
  // would otherwise be dropped.
  armed_fade_timer.store(number);
  int id =
      host_timer_start(kFadePeriodMs, fade_timer_func, reinterpret_cast<void*>(uintptr_t(number)));
  if (id <= 0) {
    armed_fade_timer.store(0);
    return SOUND_ERROR;
  }
  lib.fade_timer = id;
  lib.fade_timer_number = number;
  lib.fade_timer_idle = false;
  return SOUND_OK;
}

SoundFade* find_fade(Sound* sound) {
  for (SoundFade* fade = lib.fades; fade != nullptr; fade = fade->next) {
    if (fade->sound == sound) return fade;
  }
  return nullptr;
}

// Moves the record to the free list. Only its links change, so a caller may still read its other
// fields until the record is taken for a new fade.
void unlink_fade(SoundFade* fade) {
  if (fade->prev != nullptr) fade->prev->next = fade->next;
  if (fade->next != nullptr) fade->next->prev = fade->prev;
  if (lib.fades == fade) lib.fades = fade->next;
  fade->prev = nullptr;
  fade->next = lib.free_fades;
  lib.free_fades = fade;
}

int play(Sound* sound);
int stop(Sound* sound);
int pause(Sound* sound);
void free_sound(Sound* sound);
bool free_if_pending(Sound* sound);

// Starts a fade from the volume the sound has now, or turns its running fade toward the new
// target. It may start playback, which can rewind and run callbacks, so the public callers finish
// with free_if_pending.
int fade(Sound* sound, int length, int volume, bool pause_at_zero) {
  if (!lib.device_ready) return SOUND_NOT_INITIALIZED;
  if (sound == nullptr) return SOUND_NO_SOUND;
  SoundFade* record = find_fade(sound);
  if (record == nullptr) {
    record = lib.free_fades;
    if (record != nullptr) {
      lib.free_fades = record->next;
    } else {
      record = static_cast<SoundFade*>(alloc_zeroed(sizeof(SoundFade)));
      if (record == nullptr) return SOUND_NO_MEMORY;
    }
    record->sound = sound;
    record->prev = nullptr;
    record->next = lib.fades;
    if (lib.fades != nullptr) lib.fades->prev = record;
    lib.fades = record;
  }
  record->target = volume;
  record->start = get_volume(sound);
  record->current = record->start;
  record->pause_at_zero = pause_at_zero;
  record->reached = false;
  record->at_once = length <= 0;
  int64_t change = int64_t(volume) - record->start;
  // The division drops fractions: a change of -16000 over a length of 1000 is -16000 * 1000 /
  // (1000 * 40) = -400 a tick, which takes 40 ticks. Without a length the whole change is a single
  // step.
  record->step = length > 0 ? int(change * kFadeTicksPerLength / (int64_t(length) * kFadePeriodMs))
                            : int(change);
  sound->state |= kSoundStateFading;
  // A fade also starts a stopped or paused sound. The result is ignored, and the fade is set up
  // even if the sound cannot play.
  if ((sound->state & kSoundStatePlaying) == 0) play(sound);
  return start_fade_timer();
}

// The fades that reached silence stop, pause or delete their sounds.
void finish_fades() {
  for (SoundFade* fade = lib.fades; fade != nullptr;) {
    SoundFade* next = fade->next;
    if (fade->reached) {
      Sound* sound = fade->sound;
      unlink_fade(fade);
      sound->state &= ~kSoundStateFading;
      if (fade->pause_at_zero) {
        pause(sound);
        // The volume from before the fade comes back once the sound is paused, so that resuming it
        // is not silent.
        set_volume(sound, fade->start);
      } else if (sound->mode & kSoundAutoDelete) {
        free_sound(sound);
        next = lib.fades;  // the delete may have changed the list
      } else {
        stop(sound);
        // Here the volume stays at 0: a later play is silent until a volume is set or a fade
        // raises it.
        set_volume(sound, 0);
      }
    }
    fade = next;
  }
}

// --- Sounds -----------------------------------------------------------------

void link_sound(Sound* sound) {
  // The caller must make sure the sound is not linked yet; a second insertion would make the list
  // loop.
  sound->prev = nullptr;
  sound->next = lib.head;
  if (lib.head != nullptr) lib.head->prev = sound;
  lib.head = sound;
}

void unlink_sound(Sound* sound) {
  if (sound->prev != nullptr) sound->prev->next = sound->next;
  if (sound->next != nullptr) sound->next->prev = sound->prev;
  if (lib.head == sound) lib.head = sound->next;
  sound->next = sound->prev = nullptr;
}

// Compares addresses and never reads through the pointer it is given.
bool is_live(const Sound* sound) {
  for (Sound* s = lib.head; s != nullptr; s = s->next) {
    if (s == sound) return true;
  }
  return false;
}

// Makes the next play begin at the start. An in-memory sound only needs its cursor moved; a stream
// goes back in its file and fills the ring anew. The caller must have checked that there is a
// buffer.
int rewind(Sound* sound) {
  if (is_streamed(sound)) {
    seek_to(sound, 0);
    sound->next_chunk = 0;
    sound->last_cursor = 0;
    sound->bytes_played = 0;
    sound->played_total = 0;
    sound->end_total = -1;
    // Must come before the preload: with kSoundFileEndRead still set, fill_stream would fill the
    // ring with silence.
    sound->type &= ~(kSoundPastEnd | kSoundFileEndRead);
    if (!host_sound_set_position(sound->buffer, 0)) return SOUND_ERROR;
    if (preload(sound, 0) != SOUND_OK) return SOUND_ERROR;
  } else if (!host_sound_set_position(sound->buffer, 0)) {
    return SOUND_ERROR;
  }
  // Cleared only after success, so a failed rewind is tried again by the next play.
  sound->state &= ~kSoundStateDone;
  return SOUND_OK;
}

int play(Sound* sound) {
  int error = check_buffer(sound);
  if (error != SOUND_OK) return error;
  // A sound that ran to its end starts over, whereas one that was stopped goes on from where the
  // host's cursor stands.
  if (sound->state & kSoundStateDone) {
    error = rewind(sound);
    if (error != SOUND_OK) return error;
  }
  set_volume(sound, sound->volume);
  if (!host_sound_play(sound->buffer, (sound->type & kSoundLooping) != 0)) return SOUND_ERROR;
  uint32_t cursor = 0;
  uint32_t write = 0;
  if (host_sound_get_position(sound->buffer, &cursor, &write)) {
    // Starts the bookkeeping at the chunk under the cursor: the first refill waits until playback
    // has left it.
    sound->next_chunk = int(cursor / uint32_t(sound->chunk_size));
  }
  // Playing an already playing sound restarts the host buffer but must not be counted twice.
  if ((sound->state & kSoundStatePlaying) == 0) ++lib.playing_count;
  sound->state = (sound->state | kSoundStatePlaying) & ~kSoundStatePaused;
  return SOUND_OK;
}

int stop(Sound* sound) {
  int error = check(sound);
  if (error != SOUND_OK) return error;
  // A paused sound has no playing bit, so it gets this error too and stays paused.
  if ((sound->state & kSoundStatePlaying) == 0) return SOUND_NOT_PLAYING;
  if (!host_sound_stop(sound->buffer)) return SOUND_ERROR;
  sound->state &= ~kSoundStatePlaying;
  --lib.playing_count;
  return SOUND_OK;
}

int pause(Sound* sound) {
  int error = check_buffer(sound);
  if (error != SOUND_OK) return error;
  if (sound->state & kSoundStatePaused) return SOUND_ALREADY_PAUSED;
  if ((sound->state & kSoundStatePlaying) == 0) return SOUND_NOT_PLAYING;
  uint32_t cursor = 0;
  uint32_t write = 0;
  if (!host_sound_get_position(sound->buffer, &cursor, &write)) return SOUND_ERROR;
  if (!host_sound_stop(sound->buffer)) return SOUND_ERROR;
  // Kept because resume sets the cursor itself instead of relying on the host to hold it.
  sound->paused_position = cursor;
  sound->state = (sound->state | kSoundStatePaused) & ~kSoundStatePlaying;
  --lib.playing_count;
  return SOUND_OK;
}

// Unlike play, this leaves next_chunk alone, so a stream goes on refilling exactly where it was
// when paused.
int resume(Sound* sound) {
  int error = check_buffer(sound);
  if (error != SOUND_OK) return error;
  if ((sound->state & kSoundStatePlaying) != 0 || (sound->state & kSoundStatePaused) == 0) {
    return SOUND_NOT_PAUSED;
  }
  if (!host_sound_set_position(sound->buffer, sound->paused_position)) return SOUND_ERROR;
  sound->state &= ~kSoundStatePaused;
  sound->paused_position = 0;
  if (!host_sound_play(sound->buffer, (sound->type & kSoundLooping) != 0)) return SOUND_ERROR;
  sound->state |= kSoundStatePlaying;
  ++lib.playing_count;
  return SOUND_OK;
}

// Unless a callback is running on it, the sound is gone when this returns. It leaves the list
// first, so that callbacks and list walks no longer meet it, then gives up its file, fade and host
// buffer, and its memory goes last, after the delete callback has run.
void free_sound(Sound* sound) {
  if (sound->deleting) return;  // deleted again from one of its callbacks
  if (sound->busy > 0) {
    sound->delete_pending = true;
    return;
  }
  sound->deleting = true;
  unlink_sound(sound);
  if (sound->handle != kNoHandle) {
    if (sound->io.close != nullptr) sound->io.close(sound->handle);
    sound->handle = kNoHandle;
  }
  if (SoundFade* record = find_fade(sound)) unlink_fade(record);
  if (sound->buffer != 0) {
    if (sound->state & kSoundStatePlaying) {
      host_sound_stop(sound->buffer);
      sound->state &= ~kSoundStatePlaying;
      --lib.playing_count;
    }
    SoundCallback end = sound->end_callback;
    // Taken out before the call, so it cannot run a second time. The end callback is skipped for a
    // sound that never had a buffer; the delete callback below still runs.
    sound->end_callback = nullptr;
    if (end != nullptr) end(sound->end_data, kSoundEventFreed);
    host_sound_release(sound->buffer);
    sound->buffer = 0;
  }
  if (sound->delete_callback != nullptr) sound->delete_callback(sound->delete_data);
  if (sound->read_buffer != nullptr) lib.free_block(sound->read_buffer);
  if (sound->format != nullptr) lib.free_block(sound->format);
  lib.free_block(sound);
}

// Frees a sound whose callbacks asked for its delete: true when it is gone.
bool free_if_pending(Sound* sound) {
  // When this returns true the pointer is dead, so callers may use nothing of the sound
  // afterwards.
  if (!sound->delete_pending || sound->busy > 0) return false;
  sound->delete_pending = false;
  free_sound(sound);
  return true;
}

// Deletes every live sound; one whose callbacks are running goes when they
// return.
void delete_all() {
  // Starts again from the head after each delete, as callbacks may have changed the list. Busy
  // sounds are only marked, and the loop ends once no others are left.
  for (;;) {
    Sound* sound = lib.head;
    while (sound != nullptr && sound->busy > 0) {
      sound->delete_pending = true;
      sound = sound->next;
    }
    if (sound == nullptr) break;
    free_sound(sound);
  }
}

// Keeps a playing sound going or winds it up. An in-memory sound that plays once is over when the
// host reports it no longer playing; a stream is over when refill has set kSoundPastEnd. The sound
// may be freed here, so callers must not use it afterwards.
int service(Sound* sound) {
  int error = check(sound);
  if (error != SOUND_OK) return error;
  if ((sound->state & kSoundStatePlaying) == 0 || (sound->state & kSoundStatePaused) != 0) {
    return SOUND_NOT_PLAYING;
  }
  uint32_t status = host_sound_status(sound->buffer);
  if ((sound->type & kSoundPastEnd) == 0 && (status & kHostSoundPlaying) != 0) {
    if (is_streamed(sound)) {
      ++sound->busy;
      refill(sound);
      --sound->busy;
      free_if_pending(sound);
    }
    return SOUND_OK;
  }
  SoundCallback end = sound->end_callback;
  // The end is reported once: to hear of it again after a replay, the program must set the
  // callback anew.
  sound->end_callback = nullptr;
  call_end(sound, end, kSoundEventFreed);
  if (sound->delete_pending || (sound->mode & kSoundAutoDelete)) {
    sound->delete_pending = false;
    free_sound(sound);
  } else {
    // Makes the next play rewind first; soundDone reports it until then.
    sound->state |= kSoundStateDone;
    stop(sound);
  }
  return SOUND_OK;
}

void continue_all() {
  // Fades come before servicing, so sounds they stop are no longer refilled in this pass.
  finish_fades();
  if (lib.fade_timer_idle) kill_fade_timer();
  // Each live sound once, whatever its callbacks delete on the way.
  uint32_t pass = ++lib.service_pass;
  // Looks from the head again after each sound, since a saved next pointer could be freed by a
  // callback. The pass number keeps a sound from being serviced twice, and one allocated during
  // the pass is still picked up.
  for (;;) {
    Sound* sound = lib.head;
    while (sound != nullptr && sound->service_pass == pass) sound = sound->next;
    if (sound == nullptr) break;
    sound->service_pass = pass;
    service(sound);
  }
}

bool valid_chunks(int count, int size) {
  // Two chunks at least, so one can be refilled while the other plays, and a size in whole 16-bit
  // stereo frames, so a frame never straddles chunks. The product is taken in 64 bits to avoid
  // overflow.
  return count >= 2 && size >= kChunkAlign && size % kChunkAlign == 0 &&
         int64_t(count) * size <= kSoundMaxRingBytes;
}

}  // namespace

// --- The library -----------------------------------------------------------

void soundSetMemoryProcs(SoundMallocFunc allocate, SoundReallocFunc reallocate,
                         SoundFreeFunc free_block) {
  // A null argument keeps the present function. Blocks are released with whatever function is set
  // at that moment, so a new pair belongs before the first allocation.
  Hold hold(lib_lock);
  if (allocate != nullptr) lib.allocate = allocate;
  if (reallocate != nullptr) lib.reallocate = reallocate;
  if (free_block != nullptr) lib.free_block = free_block;
}

int soundInit(int /*unused1*/, int chunk_count, int /*unused2*/, int chunk_size, int rate) {
  Hold hold(lib_lock);
  if (!host_audio_device_open()) {
    lib.device_ready = false;
    return result(SOUND_SOS_DETECTION_FAILURE);
  }
  // Checked before anything is stored, so bad arguments leave earlier settings as they were.
  if (!valid_chunks(chunk_count, chunk_size) || rate < kSoundMinRate || rate > kSoundMaxRate) {
    return result(SOUND_ERROR);
  }
  // Sounds copy these when they are allocated; existing ones keep their own.
  lib.rate = rate;
  lib.chunk_size = chunk_size;
  lib.chunk_count = chunk_count;
  lib.initialized = true;
  lib.device_ready = true;
  // The device mixes at one format, whatever the sounds' rates.
  debug_printf("soundInit: Primary buffer settings set to: %d bit, %d channels, %d rate\n", 16,
               kHostMixChannels, kHostMixRate);
  lib.master_volume = kSoundMaxVolume;
  return result(SOUND_OK);
}

void soundClose() {
  Hold hold(lib_lock);
  // Sounds go first, because freeing them puts their fade records on the free list emptied below.
  // File callbacks, the name hook and memory functions stay set for a later soundInit.
  delete_all();
  kill_fade_timer();
  while (lib.free_fades != nullptr) {
    SoundFade* next = lib.free_fades->next;
    lib.free_block(lib.free_fades);
    lib.free_fades = next;
  }
  lib.playing_count = 0;
  lib.initialized = false;
  lib.device_ready = false;
  lib.last_error = SOUND_OK;
}

int soundIsInitialized() {
  Hold hold(lib_lock);
  return lib.initialized ? 1 : 0;
}

// A null argument keeps the present callback. Sounds copy the set when allocated, so existing ones
// do not change.
int soundSetDefaultFileIO(SoundOpenFunc open, SoundCloseFunc close, SoundReadFunc read,
                          SoundWriteFunc write, SoundSeekFunc seek, SoundTellFunc tell,
                          SoundFileSizeFunc filesize) {
  Hold hold(lib_lock);
  SoundFileIO& io = lib.file_io;
  if (open != nullptr) io.open = open;
  if (close != nullptr) io.close = close;
  if (read != nullptr) io.read = read;
  if (write != nullptr) io.write = write;
  if (seek != nullptr) io.seek = seek;
  if (tell != nullptr) io.tell = tell;
  if (filesize != nullptr) io.filesize = filesize;
  return result(SOUND_OK);
}

SoundFileIO soundGetDefaultFileIO() {
  Hold hold(lib_lock);
  return lib.file_io;
}

int soundSetNameHook(SoundNameHook hook) {
  Hold hold(lib_lock);
  lib.name_hook = hook != nullptr ? hook : default_name_hook;
  return result(SOUND_OK);
}

int soundSetMasterVolume(int volume) {
  Hold hold(lib_lock);
  if (volume < 0 || volume > kSoundMaxVolume) return result(SOUND_ERROR);
  lib.master_volume = volume;
  // Sends each sound's own volume again, since the host only knows the scaled level.
  for (Sound* sound = lib.head; sound != nullptr; sound = sound->next) {
    set_volume(sound, sound->volume);
  }
  return result(SOUND_OK);
}

int soundGetMasterVolume() {
  Hold hold(lib_lock);
  return lib.master_volume;
}

// -1 asks for the last recorded error, and any other number outside the table gives the
// unknown-error text.
const char* soundError(int n) {
  Hold hold(lib_lock);
  if (n == -1) n = lib.last_error;
  if (n < 0 || n > SOUND_ERROR) n = SOUND_ERROR;
  return kErrorTexts[n];
}

void soundContinueAll() {
  Hold hold(lib_lock);
  continue_all();
}

void soundContinueAll2() {
  Hold hold(lib_lock);
  continue_all();
}

void soundDeleteAll() {
  Hold hold(lib_lock);
  delete_all();
}

void soundDeleteAllAndKillTimer() {
  Hold hold(lib_lock);
  delete_all();
  kill_fade_timer();
}

int soundPauseAll() {
  Hold hold(lib_lock);
  for (Sound* sound = lib.head; sound != nullptr; sound = sound->next) {
    int error = result(pause(sound));
    // Sounds that are not playing land here as well; their errors are logged and do not change the
    // overall result.
    if (error != SOUND_OK) debug_printf("soundPauseAll: %s\n", kErrorTexts[error]);
  }
  return result(SOUND_OK);
}

int soundResumeAll() {
  Hold hold(lib_lock);
  for (Sound* sound = lib.head; sound != nullptr; sound = sound->next) result(resume(sound));
  return result(SOUND_OK);
}

int soundPauseFadeAll(int length, int volume) {
  Hold hold(lib_lock);
  for (Sound* sound = lib.head; sound != nullptr;) {
    // Saved first, since the sound may be freed before the loop moves on.
    Sound* next = sound->next;
    int error = result(fade(sound, length, volume, true));
    if (error != SOUND_OK) debug_printf("soundPauseFadeAll: %s\n", kErrorTexts[error]);
    free_if_pending(sound);
    sound = next;
  }
  return result(SOUND_OK);
}

int soundPlayingCount() {
  Hold hold(lib_lock);
  return lib.playing_count;
}

int soundStartTimer() {
  Hold hold(lib_lock);
  // Without a fade to step, the first tick marks the timer idle and the next soundContinueAll
  // stops it.
  return result(start_fade_timer());
}

int soundSetUnusedOption(int value) {
  Hold hold(lib_lock);
  lib.unused_option = value;
  return result(SOUND_OK);
}

int soundNotSupported() {
  Hold hold(lib_lock);
  return result(SOUND_FUNC_NOT_SUPPORTED);
}

int soundLink(Sound* sound) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  if (!is_live(sound)) link_sound(sound);
  return result(SOUND_OK);
}

int soundVolumeToAttenuation(int volume) {
  // A negative volume turns into a huge unsigned number and so counts as the maximum.
  unsigned v = std::min(unsigned(volume), unsigned(kSoundMaxVolume));
  if (v == 0) return kSoundSilentAttenuation;
  // Each halving costs 1000: the maximum gives 0, half of it about -1000 and a quarter about
  // -2000. Zero was handled above, as it would divide by zero.
  int attenuation = int(-1000.0 * std::log2(double(kSoundMaxVolume) / v));
  return std::max(attenuation, kSoundSilentAttenuation);
}

// --- Per sound -----------------------------------------------------------

Sound* soundAllocate(int mode, int type) {
  Hold hold(lib_lock);
  if (!lib.initialized) {
    result(SOUND_NOT_INITIALIZED);
    return nullptr;
  }
  auto* sound = static_cast<Sound*>(alloc_zeroed(sizeof(Sound)));
  auto* format = static_cast<SoundFormat*>(alloc_zeroed(sizeof(SoundFormat)));
  // Either allocation may have failed alone, so the one that worked is given back.
  if (sound == nullptr || format == nullptr) {
    if (sound != nullptr) lib.free_block(sound);
    if (format != nullptr) lib.free_block(format);
    result(SOUND_NO_MEMORY);
    return nullptr;
  }
  sound->io = lib.file_io;
  sound->handle = kNoHandle;
  format->tag = kFormatPcm;
  format->rate = lib.rate;
  format->bits = (type & kSound16Bit) ? 16 : 8;
  // Sounds start as mono. Bits and rate must be set already, as the block size and byte rate come
  // from them.
  set_format_channels(format, 1);
  sound->format = format;
  sound->type = type | kSoundVolumeControl;
  sound->desc_flags = kDescPosition2 | kDescVolume;
  if (type & kSoundPanControl) sound->desc_flags |= kDescPan;
  if (type & kSoundFrequencyControl) sound->desc_flags |= kDescFrequency;
  sound->mode = mode;
  sound->chunk_count = lib.chunk_count;
  sound->chunk_size = lib.chunk_size;
  sound->read_limit = lib.chunk_count * lib.chunk_size;
  sound->volume = kSoundMaxVolume;
  // This mode is how a sound gets the endless count; soundSetLooping stores only counts from 0 to
  // 65535.
  if (mode & kSoundLoopForever) {
    sound->loop_count = kLoopEndless;
    sound->type |= kSoundLooping;
  }
  sound->loop_end = kNoLoopEnd;
  sound->refill_threshold = 1;
  sound->end_total = -1;
  link_sound(sound);
  result(SOUND_OK);
  return sound;
}

int soundSetFileIO(Sound* sound, SoundOpenFunc open, SoundCloseFunc close, SoundReadFunc read,
                   SoundWriteFunc write, SoundSeekFunc seek, SoundTellFunc tell,
                   SoundFileSizeFunc filesize) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  // Set these before loading: an open handle would otherwise be read and closed by functions that
  // did not open it. A null argument keeps the present one.
  SoundFileIO& io = sound->io;
  if (open != nullptr) io.open = open;
  if (close != nullptr) io.close = close;
  if (read != nullptr) io.read = read;
  if (write != nullptr) io.write = write;
  if (seek != nullptr) io.seek = seek;
  if (tell != nullptr) io.tell = tell;
  if (filesize != nullptr) io.filesize = filesize;
  return result(SOUND_OK);
}

int soundSetChannels(Sound* sound, int channels) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  // Only the value 3 has an effect, choosing two channels; others are accepted and change nothing.
  // It has to come before the first load, when the host buffer takes over the format.
  if (channels == 3) set_format_channels(sound->format, 2);
  return result(SOUND_OK);
}

int soundSetLooping(Sound* sound, int count) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  // Only the low 16 bits count, so 65536 becomes 0 and turns looping off.
  count &= 0xFFFF;
  if (count == 0) {
    sound->loop_count = 0;
    sound->loop_start = 0;
    sound->loop_end = kNoLoopEnd;
    sound->type &= ~kSoundLooping;
  } else {
    sound->type |= kSoundLooping;
    sound->loop_count = count;
  }
  return result(SOUND_OK);
}

int soundSetCallback(Sound* sound, SoundCallback func, void* data) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  sound->end_callback = func;
  sound->end_data = data;
  return result(SOUND_OK);
}

int soundSetDeleteCallback(Sound* sound, SoundDeleteCallback func, void* data) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  sound->delete_callback = func;
  sound->delete_data = data;
  return result(SOUND_OK);
}

int soundSetReadLimit(Sound* sound, int bytes) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  sound->read_limit = bytes;
  return result(SOUND_OK);
}

int soundSetChunks(Sound* sound, int chunk_count, int chunk_size) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  // The ring is made at the first load and keeps its size.
  if (sound->buffer != 0 || !valid_chunks(chunk_count, chunk_size)) return result(SOUND_ERROR);
  sound->chunk_count = chunk_count;
  sound->chunk_size = chunk_size;
  sound->read_limit = chunk_count * chunk_size;
  // A threshold above the ring size could never be met, and the sound would never be refilled.
  sound->refill_threshold = std::min(sound->refill_threshold, chunk_count);
  if (sound->read_buffer != nullptr) {
    // The scratch block was made for the old chunk size; the next load allocates one that fits.
    lib.free_block(sound->read_buffer);
    sound->read_buffer = nullptr;
  }
  return result(SOUND_OK);
}

int soundSetRefillThreshold(Sound* sound, int chunks) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  sound->refill_threshold = std::clamp(chunks, 1, std::max(sound->chunk_count, 1));
  return result(SOUND_OK);
}

int soundLoad(Sound* sound, const char* name) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  if (sound->handle != kNoHandle) {
    if (sound->io.close != nullptr) sound->io.close(sound->handle);
    sound->handle = kNoHandle;
  }
  // The hook may replace the name, and a null from it counts as file not found.
  const char* path = name != nullptr ? lib.name_hook(name, kSoundOpenBinary) : nullptr;
  sound->handle = path != nullptr && sound->io.open != nullptr
                      ? sound->io.open(path, kSoundOpenBinary)
                      : kNoHandle;
  if (sound->handle == kNoHandle) return result(SOUND_FILE_NOT_FOUND);
  error = preload(sound, 0);
  free_if_pending(sound);
  return result(error);
}

int soundPlayHandle(Sound* sound) {
  Hold hold(lib_lock);
  int error = play(sound);
  // Repeats the conditions play has checked itself, because free_if_pending reads through the
  // pointer. The error is a local copy and stays valid if the sound goes.
  if (sound != nullptr && lib.initialized) free_if_pending(sound);
  return result(error);
}

int soundStopHandle(Sound* sound) {
  Hold hold(lib_lock);
  return result(stop(sound));
}

int soundPauseHandle(Sound* sound) {
  Hold hold(lib_lock);
  return result(pause(sound));
}

int soundResumeHandle(Sound* sound) {
  Hold hold(lib_lock);
  return result(resume(sound));
}

int soundRewindHandle(Sound* sound) {
  Hold hold(lib_lock);
  int error = check_buffer(sound);
  if (error != SOUND_OK) return result(error);
  error = rewind(sound);
  free_if_pending(sound);
  return result(error);
}

int soundDeleteHandle(Sound* sound) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  free_sound(sound);
  return result(SOUND_OK);
}

int soundContinue(Sound* sound) {
  Hold hold(lib_lock);
  return result(service(sound));
}

int soundPlaying(Sound* sound) {
  Hold hold(lib_lock);
  // Returns the flag bit itself rather than 1, so test it against zero; the queries below do the
  // same.
  return check(sound) == SOUND_OK ? sound->state & kSoundStatePlaying : 0;
}

int soundDone(Sound* sound) {
  Hold hold(lib_lock);
  return check(sound) == SOUND_OK ? sound->state & kSoundStateDone : 0;
}

int soundFading(Sound* sound) {
  Hold hold(lib_lock);
  return check(sound) == SOUND_OK ? sound->state & kSoundStateFading : 0;
}

int soundPaused(Sound* sound) {
  Hold hold(lib_lock);
  return check(sound) == SOUND_OK ? sound->state & kSoundStatePaused : 0;
}

int soundHasType(Sound* sound, int bits) {
  Hold hold(lib_lock);
  return check(sound) == SOUND_OK ? sound->type & bits : 0;
}

int soundHasMode(Sound* sound, int bits) {
  Hold hold(lib_lock);
  return check(sound) == SOUND_OK ? sound->mode & bits : 0;
}

int soundLength(Sound* sound) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  int64_t per_second = sound->format->bytes_per_second;
  if (per_second <= 0 || sound->data_length <= 0) return 0;
  // Whole seconds, rounded up: 100000 bytes at 88200 a second give 2.
  return int((sound->data_length + per_second - 1) / per_second);
}

int soundSetVolume(Sound* sound, int volume) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  return result(set_volume(sound, volume));
}

int soundGetVolume(Sound* sound) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  return get_volume(sound);
}

int soundSetPan(Sound* sound, int pan) {
  Hold hold(lib_lock);
  int error = check_buffer(sound);
  if (error != SOUND_OK) return result(error);
  // Panning has to be asked for with kSoundPanControl when the sound is allocated.
  if ((sound->desc_flags & kDescPan) == 0) return result(SOUND_ERROR);
  int64_t p = std::clamp(pan, 0, 0xFFFF);
  // Maps 0 to 65535 onto -10000 to 10000: 0 gives -10000, 32768 gives 0 and 65535 gives 10000.
  int32_t host_pan = int32_t(p * 20000 / 0xFFFF - 10000);
  return result(host_sound_set_pan(sound->buffer, host_pan) ? SOUND_OK : SOUND_ERROR);
}

int soundGetPosition(Sound* sound) {
  Hold hold(lib_lock);
  if (check_buffer(sound) != SOUND_OK) return 0;
  uint32_t play = 0;
  uint32_t write = 0;
  if (!host_sound_get_position(sound->buffer, &play, &write)) return 0;
  if (!is_streamed(sound)) return int(play);
  // Adds what was played since the last refill without storing it, so the next refill does not
  // miss those bytes.
  uint32_t moved = play >= sound->last_cursor ? play - sound->last_cursor
                                              : play + sound->buffer_bytes - sound->last_cursor;
  return int(sound->bytes_played + long(moved));
}

int soundSetPosition(Sound* sound, int position) {
  Hold hold(lib_lock);
  int error = check_buffer(sound);
  if (error != SOUND_OK) return result(error);
  if (position < 0) return result(SOUND_ERROR);
  if (!is_streamed(sound)) {
    return result(host_sound_set_position(sound->buffer, uint32_t(position)) ? SOUND_OK
                                                                             : SOUND_ERROR);
  }
  // The ring is filled anew from the chunk that holds the position, the
  // position landing at the same offset in the ring's first chunk.
  const long size = sound->chunk_size;
  // With chunks of 4096, position 10000 reads the file from 8192 and puts the cursor at 1808 in
  // the ring.
  const long aligned = position - position % size;
  seek_to(sound, aligned);
  // Cleared before the preload, which would otherwise produce only silence after the end had been
  // read.
  sound->type &= ~(kSoundPastEnd | kSoundFileEndRead);
  sound->end_total = -1;
  error = preload(sound, aligned);
  // The order matters: the sound may be freed by the first test, and nothing below may touch it
  // then.
  if (free_if_pending(sound) || error != SOUND_OK) return result(error);
  const uint32_t offset = uint32_t(position % size);
  if (!host_sound_set_position(sound->buffer, offset)) return result(SOUND_ERROR);
  sound->last_cursor = offset;
  // Counts from the exact position, not the aligned one, because the cursor also skips the first
  // bytes of the chunk.
  sound->bytes_played = position;
  sound->played_total = position;
  sound->next_chunk = 0;
  // Comes last because service may free the sound.
  if (sound->state & kSoundStatePlaying) service(sound);
  return result(SOUND_OK);
}

int soundFade(Sound* sound, int length, int volume) {
  Hold hold(lib_lock);
  // When this fade reaches zero, the next soundContinueAll stops the sound, or deletes it if it
  // has kSoundAutoDelete.
  int error = fade(sound, length, volume, false);
  if (sound != nullptr && lib.initialized) free_if_pending(sound);
  return result(error);
}

int soundPauseFade(Sound* sound, int length, int volume) {
  Hold hold(lib_lock);
  // At zero the sound is paused and gets its old volume back, even if it has kSoundAutoDelete.
  int error = fade(sound, length, volume, true);
  if (sound != nullptr && lib.initialized) free_if_pending(sound);
  return result(error);
}

int soundSetUserData(Sound* sound, int data) {
  Hold hold(lib_lock);
  int error = check(sound);
  if (error != SOUND_OK) return result(error);
  sound->user_data = data;
  return result(SOUND_OK);
}

int soundGetUserData(Sound* sound) {
  Hold hold(lib_lock);
  return check(sound) == SOUND_OK ? sound->user_data : 0;
}
