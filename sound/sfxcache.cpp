/*
 * Presents sound effects to the sound library as open files of decoded samples, while memory holds
 * only the files' own bytes. Opening turns a path into a tag, locks that tag's cache entry and
 * fills a slot; closing unlocks the entry and empties the slot. A read of a compressed effect runs
 * a new decoder over the slot's bytes and decodes forward to the wanted position. The cache loads
 * by tag through the effect list, so the list is started before the cache and ended after it.
 */
#include "sound/sfxcache.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "files/config.h"
#include "files/db.h"
#include "game/game.h"
#include "platform/debug.h"
#include "platform/mem.h"
#include "sound/sfxlist.h"
#include "sound/sounddecoder.h"
#include "world/cache.h"

namespace {

// The scratch block that decoded bytes before a read's position go to.
constexpr int kSkipStep = 4096;

struct SfxcHandle {
  bool in_use;
  CacheEntry* entry;
  int tag;
  int full_size;
  int cached_size;
  int position;     // in decoded bytes
  int read_offset;  // of the decoder's reader in the cached bytes
  const uint8_t* data;
};

bool initialized = false;
int debug_sfxc = 1;
Cache* cache = nullptr;
SfxcHandle slots[kSfxcSlots];

SfxcHandle* slot_of(int handle) {
  if (handle < 0 || handle >= kSfxcSlots || !slots[handle].in_use) return nullptr;
  return &slots[handle];
}

int effect_size(int tag, int* size) { return sfxl_size_cached(tag, size) == 0 ? 0 : 1; }

// Reads the whole file into the block sized by the list. A file that does
// not hold exactly the listed bytes (changed since the list was written) is
// refused: it would overrun the block or leave part of it unset.
int effect_load(int tag, int* size, uint8_t* data) {
  char* path = nullptr;
  if (sfxl_name(tag, &path) != 0) return 1;
  int rc = 1;
  XFile* stream = db_fopen(path, "rb");
  if (stream == nullptr) {
    debug_printf("sfxc: cannot open %s\n", path);
  } else {
    const size_t got = db_fread(data, 1, size_t(*size), stream);
    // The extra read must meet the end of the file: with 1000 bytes listed, a file of 1001 passes
    // the count but fails here.
    if (got != size_t(*size) || db_fgetc(stream) != -1) {
      debug_printf("sfxc: %s does not hold the %d bytes its list gives: refused\n", path, *size);
    } else {
      rc = 0;
    }
    db_fclose(stream);
  }
  // sfxl_name hands over a string of its own, which is released whether or not the load worked.
  internal_free(path);
  return rc;
}

void effect_free(void* data) { internal_free(data); }

// The decoder's reader over a slot's cached bytes.
int cached_bytes_read(int handle, void* buffer, unsigned int bytes) {
  SfxcHandle* h = slot_of(handle);
  if (h == nullptr) return -1;
  const int left = h->cached_size - h->read_offset;
  // The request is cut to what remains: with 1000 bytes cached and 900 read, asking for 512 gives
  // 100, and the next call gives 0, which marks the end.
  const int n = std::min(int(std::min(bytes, 0x7fffffffu)), std::max(left, 0));
  std::memcpy(buffer, h->data + h->read_offset, size_t(n));
  h->read_offset += n;
  return n;
}

// The decoder may deliver less than asked, so it is called until the block is full. False means
// the stream ended or failed early, with part of the block possibly written.
bool decode_into(SoundDecoderStream* stream, uint8_t* out, int bytes) {
  int done = 0;
  while (done < bytes) {
    const int got = soundDecoderRead(stream, out + done, bytes - done);
    if (got <= 0) break;
    done += got;
  }
  return done == bytes;
}

// Moves a new decoder forward by decoding into a block that is thrown away: 10000 bytes go as
// 4096, 4096 and 1808. Zero bytes succeed at once.
bool skip_decoded(SoundDecoderStream* stream, int bytes) {
  std::vector<uint8_t> scratch(size_t(std::min(bytes, kSkipStep)));
  while (bytes > 0) {
    const int want = std::min(bytes, kSkipStep);
    if (!decode_into(stream, scratch.data(), want)) return false;
    bytes -= want;
  }
  return true;
}

void close_all() {
  for (int i = 0; i < kSfxcSlots; i++) {
    if (slots[i].in_use) sfxc_cached_close(i);
  }
}

}  // namespace

int sfxc_init(int cache_size, const char* folder) {
  if (initialized) sfxc_exit();
  int value = 1;
  debug_sfxc = config_get_value(&game_config, "sound", "debug_sfxc", &value) ? value : 1;
  if (cache_size < kSfxcMinBytes) {
    debug_printf("sfxc: a cache of %d bytes is below the %d it needs\n", cache_size, kSfxcMinBytes);
    return -1;
  }
  const int rc = sfxl_init(folder != nullptr ? folder : "", kSfxListCompressed, debug_sfxc);
  if (rc != 0) return rc;
  for (SfxcHandle& h : slots) h = SfxcHandle{};
  cache = new (std::nothrow) Cache{};
  if (cache == nullptr ||
      !cache_init(cache, effect_size, effect_load, effect_free, uint32_t(cache_size))) {
    delete cache;
    cache = nullptr;
    // The list was already started, so it is undone here; a failed start leaves nothing behind for
    // sfxc_exit to release.
    sfxl_exit();
    return -1;
  }
  initialized = true;
  return 0;
}

void sfxc_exit() {
  if (!initialized) return;
  // Must run while the cache exists and initialized is still true, because sfxc_cached_close
  // unlocks an entry only under that flag.
  close_all();
  cache_exit(cache);
  delete cache;
  cache = nullptr;
  sfxl_exit();
  initialized = false;
}

int sfxc_is_initialized() { return initialized ? 1 : 0; }

void sfxc_flush() {
  if (initialized) cache_flush(cache);
}

int sfxc_cached_open(const char* path, int /*flags*/) {
  if (!initialized || path == nullptr) return -1;
  int tag = 0;
  if (sfxl_name_to_tag(path, &tag) != 0) return -1;
  int free_slot = -1;
  for (int i = 0; i < kSfxcSlots && free_slot < 0; i++) {
    if (!slots[i].in_use) free_slot = i;
  }
  if (free_slot < 0) return -1;
  // An effect plays from memory: one that decodes to more than a sound in
  // memory may hold would only be refused by the sound library, after a
  // long decode.
  int full_size = 0;
  if (sfxl_size_full(tag, &full_size) != 0 || full_size > kSoundMaxInMemoryBytes) {
    debug_printf("sfxc: %s decodes to %d bytes, more than an effect may\n", path, full_size);
    return -1;
  }
  uint8_t* data = nullptr;
  CacheEntry* entry = nullptr;
  // The slot is filled only after the lock succeeds, so a failed load leaves it free. The lock is
  // held until the close, as the slot keeps a bare pointer into the entry's bytes.
  if (!cache_lock(cache, tag, &data, &entry)) return -1;
  SfxcHandle& h = slots[free_slot];
  h = SfxcHandle{};
  h.in_use = true;
  h.entry = entry;
  h.tag = tag;
  h.full_size = full_size;
  sfxl_size_cached(tag, &h.cached_size);
  h.data = data;
  return free_slot;
}

int sfxc_cached_close(int handle) {
  SfxcHandle* h = slot_of(handle);
  if (h == nullptr) return -1;
  if (initialized) cache_unlock(cache, h->entry);
  *h = SfxcHandle{};
  return 0;
}

int sfxc_cached_read(int handle, void* buffer, unsigned int bytes) {
  SfxcHandle* h = slot_of(handle);
  if (h == nullptr || buffer == nullptr || h->position > h->full_size ||
      !sfxl_tag_is_valid(h->tag)) {
    return -1;
  }
  // The check above keeps position at or below full_size, so this subtraction cannot wrap. At 900
  // of 1000 decoded bytes a request for 512 becomes 100.
  const int n = int(std::min<unsigned>(bytes, unsigned(h->full_size - h->position)));
  if (n == 0) return 0;
  // Raw files need no decoder: the decoded position is also the offset in the cached bytes.
  if (sfxl_kind() == kSfxListUncompressed) {
    if (h->position + n > h->cached_size) return -1;
    std::memcpy(buffer, h->data + h->position, size_t(n));
    h->position += n;
    return n;
  }
  // The new decoder starts at the file's first byte, so the offset left by an earlier read must be
  // cleared. A read therefore costs more the further on its position lies.
  h->read_offset = 0;
  SoundDecoderStream* stream =
      soundDecoderOpen(cached_bytes_read, handle, nullptr, nullptr, nullptr);
  if (stream == nullptr) return -1;
  const bool ok =
      skip_decoded(stream, h->position) && decode_into(stream, static_cast<uint8_t*>(buffer), n);
  soundDecoderClose(stream);
  if (!ok) return -1;
  // Advanced only after a full decode, so a failed read leaves the position where it was.
  h->position += n;
  return n;
}

int sfxc_cached_write(int /*handle*/, const void* /*buffer*/, unsigned int /*bytes*/) { return -1; }

long sfxc_cached_seek(int handle, long offset, int origin) {
  SfxcHandle* h = slot_of(handle);
  if (h == nullptr) return -1;
  long base = 0;
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = h->position;
      break;
    case 2:
      base = h->full_size;
      break;
    default:
      return -1;
  }
  if (offset < 0 && base + offset < 0) return -1;
  // A forward offset is cut to the remaining bytes before it is added, so a huge one cannot
  // overflow: from 900 of 1000, any offset above 100 ends at 1000. From the end, -200 gives 800.
  const long target = offset < 0 ? base + offset : base + std::min(offset, h->full_size - base);
  h->position = int(target);
  return target;
}

long sfxc_cached_tell(int handle) {
  SfxcHandle* h = slot_of(handle);
  return h != nullptr ? h->position : -1;
}

long sfxc_cached_file_size(int handle) {
  SfxcHandle* h = slot_of(handle);
  return h != nullptr ? h->full_size : 0;
}

SoundFileIO sfxc_file_io() {
  return SoundFileIO{sfxc_cached_open, sfxc_cached_close, sfxc_cached_read,     sfxc_cached_write,
                     sfxc_cached_seek, sfxc_cached_tell,  sfxc_cached_file_size};
}

void sfxc_handle_destroy(int handle) {
  if (handle >= 0 && handle < kSfxcSlots) slots[handle] = SfxcHandle{};
}

int sfxc_mode_is_valid(int flags) {
  return (flags & (kSoundOpenWrite | kSoundOpenReadWrite | kSoundOpenText)) == 0 ? 1 : 0;
}
