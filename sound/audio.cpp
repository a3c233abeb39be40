/*
 * Serves sound files as numbered streams of plain bytes, decoding on the way when the name hook
 * says a file is compressed. An open runs the hook, opens the file through the module's layer and
 * takes a table slot; reads and seeks then go straight to the layer or through a decoder, which
 * fetches its raw bytes back through the same handle. The audio_module_ functions work on
 * whichever module they are given, and the last part binds them to the data files and one module,
 * g_audio. AudioExit ends every handle still open.
 */
#include "sound/audio.h"

#include <cstring>
#include <string>
#include <vector>

#include "files/db.h"
#include "int/memdbg.h"
#include "platform/debug.h"
#include "sound/audio_internal.h"
#include "sound/sound.h"

namespace {

// Room the name hook has beyond the name to rewrite it.
constexpr size_t kNameSpare = 80;
// Scratch steps of seeks: forward from the position, and from the start.
constexpr int kSkipForwardStep = 1024;
constexpr int kSkipRestartStep = 4096;

// Handle n is slot n - 1, so 0 and negatives are refused, as are numbers past the table and slots
// not in use. The pointer is into an array that audio_module_open may move, so it must not be kept
// across an open.
AudioFileEntry* entry_of(AudioModule* m, int handle) {
  if (handle < 1 || handle > m->count) return nullptr;
  AudioFileEntry* e = &m->entries[handle - 1];
  return (e->flags & kAudioEntryInUse) ? e : nullptr;
}

// Write wins over read-write, and text over binary. 0x200 gives "rb"; 0x202 gives "w+b", which in
// the standard library's meaning empties an existing file.
const char* stream_mode(int flags) {
  if (flags & kAudioOpenWrite)
    return (flags & kAudioOpenText) ? "wt" : (flags & kAudioOpenBinary) ? "wb" : "w";
  if (flags & kAudioOpenReadWrite) {
    return (flags & kAudioOpenText) ? "w+t" : (flags & kAudioOpenBinary) ? "w+b" : "w+";
  }
  return (flags & kAudioOpenText) ? "rt" : (flags & kAudioOpenBinary) ? "rb" : "r";
}

// The decoder is given the handle, not the file, and its read callback looks the entry up again.
// The in-use flag and the file must therefore be set before this is called.
bool open_decoder(AudioModule* m, AudioFileEntry* e, int handle) {
  int total = 0;
  e->decoder =
      soundDecoderOpen(m->layer->decoder_read, handle, &e->channels, &e->sample_rate, &total);
  // The total counts 16-bit samples: 22050 of them make a size of 44100 bytes.
  e->size = total * 2;
  return e->decoder != nullptr;
}

// Decodes and drops up to `bytes` bytes in steps of `step`: the bytes done.
int skip_decoded(AudioModule* m, AudioFileEntry* e, int bytes, int step) {
  if (bytes <= 0 || e->decoder == nullptr) return 0;
  auto* scratch = static_cast<char*>(intmemMalloc(size_t(step), m->layer->source, __LINE__));
  int done = 0;
  while (done < bytes) {
    // The last step is cut to what remains: 2500 bytes in steps of 1024 go as 1024, 1024 and 452.
    const int want = bytes - done < step ? bytes - done : step;
    const int got = soundDecoderRead(e->decoder, scratch, want);
    if (got <= 0) break;
    done += got;
    // A short read is taken as the end of the sound, so the result can be less than asked; callers
    // set the position from it, not from their target.
    if (got < want) break;
  }
  intmemFree(scratch, m->layer->source, __LINE__);
  return done;
}

// The decoder goes first because it reads through the entry's file. Resetting the entry drops the
// in-use flag, which frees the slot for the next open.
void clear_entry(AudioModule* m, AudioFileEntry* e) {
  soundDecoderClose(e->decoder);
  if (e->file != nullptr) m->layer->close(e->file);
  *e = AudioFileEntry{};
}

}  // namespace

// The shared table ----------------------------------------------------------------

int audio_default_query(char* name, size_t size) {
  char* dot = std::strrchr(name, '.');
  // The 5 is the dot, three letters and the closing zero: in "a.acm" the dot is at 1, so 6 bytes
  // are needed. A name with no dot or too little room stays as it is.
  if (dot != nullptr && size_t(dot - name) + 5 <= size) std::memcpy(dot + 1, "raw", 4);
  return 0;
}

void audio_module_init(AudioModule* m, const AudioFileLayer* layer, AudioQueryCompressedFunc hook) {
  // Old entries are closed before the layer changes, since they must be closed by the layer that
  // opened them.
  audio_module_exit(m);
  m->layer = layer;
  m->hook = hook;
}

// The layer and hook stay set, so a later open simply begins a new table.
void audio_module_exit(AudioModule* m) {
  for (int i = 0; i < m->count; i++) {
    if (m->entries[i].flags & kAudioEntryInUse) clear_entry(m, &m->entries[i]);
  }
  if (m->entries != nullptr) intmemFree(m->entries, m->layer->source, __LINE__);
  m->entries = nullptr;
  m->count = 0;
}

int audio_module_open(AudioModule* m, const char* name, int flags) {
  if (m->layer == nullptr || name == nullptr) return -1;
  // The hook rewrites a copy; the copy holds the whole name however long.
  std::vector<char> copy(std::strlen(name) + 1 + kNameSpare, '\0');
  std::memcpy(copy.data(), name, std::strlen(name));
  const bool compressed = m->hook != nullptr && m->hook(copy.data(), copy.size()) != 0;
  // Keeps the name terminated even if the hook filled the buffer to its last byte.
  copy.back() = '\0';

  void* file = m->layer->open(copy.data(), stream_mode(flags));
  if (file == nullptr) {
    if (m->layer->open_failed != nullptr) m->layer->open_failed(copy.data());
    return -1;
  }
  // The first free slot is reused, so handle numbers come back: with 1 to 3 open, closing 2 makes
  // the next open return 2.
  int index = 0;
  while (index < m->count && (m->entries[index].flags & kAudioEntryInUse)) index++;
  if (index == m->count) {
    m->entries = static_cast<AudioFileEntry*>(intmemRealloc(
        m->entries, sizeof(AudioFileEntry) * size_t(m->count + 1), m->layer->source, __LINE__));
    m->count++;
  }
  AudioFileEntry* e = &m->entries[index];
  *e = AudioFileEntry{};
  e->flags = kAudioEntryInUse | (compressed ? kAudioEntryCompressed : 0);
  e->file = file;
  const int handle = index + 1;
  if (compressed) {
    // A file that does not decode is refused: a handle over it would read
    // as an empty sound.
    if (!open_decoder(m, e, handle)) {
      debug_printf("%s: %s is not a sound file that decodes\n", m->layer->label, copy.data());
      clear_entry(m, e);
      return -1;
    }
  } else {
    // A length that cannot be had counts as 0, and one beyond an int is held at the largest int.
    const long length = m->layer->length(file);
    e->size = length < 0 ? 0 : length > 0x7fffffff ? 0x7fffffff : int(length);
  }
  return handle;
}

int audio_module_close(AudioModule* m, int handle) {
  AudioFileEntry* e = entry_of(m, handle);
  if (e == nullptr) return -1;
  clear_entry(m, e);
  return 0;
}

int audio_module_read(AudioModule* m, int handle, void* buffer, unsigned int bytes) {
  AudioFileEntry* e = entry_of(m, handle);
  if (e == nullptr || buffer == nullptr) return -1;
  // The cap is the largest even int, so a capped request still covers whole 16-bit samples.
  const int want = bytes > 0x7ffffffeu ? 0x7ffffffe : int(bytes);
  int got = 0;
  if (e->flags & kAudioEntryCompressed) {
    got = soundDecoderRead(e->decoder, buffer, want);
  } else {
    got = int(m->layer->read(e->file, buffer, size_t(want)));
  }
  // For a compressed entry this counts decoded bytes, the same unit as its size.
  e->position += got;
  return got;
}

long audio_module_seek(AudioModule* m, int handle, long offset, int origin) {
  AudioFileEntry* e = entry_of(m, handle);
  if (e == nullptr) return -1;
  if (!(e->flags & kAudioEntryCompressed)) {
    // The file layer seeks; the position follows it.
    if (m->layer->seek(e->file, offset, origin) != 0) return -1;
    const long at = m->layer->tell(e->file);
    if (at < 0) return -1;
    e->position = at > 0x7fffffff ? 0x7fffffff : int(at);
    return at;
  }
  long long target = 0;
  switch (origin) {
    case 0:
      target = offset;
      break;
    case 1:
      target = (long long)e->position + offset;
      break;
    case 2:
      target = (long long)e->size + offset;
      break;
    default:
      return -1;
  }
  if (target < 0) return -1;
  // A target past the end stops at the end instead of failing.
  if (target > e->size) target = e->size;
  // Going forward decodes and drops the gap: from 10000 to 12000 that is 1024 and then 976 bytes.
  // A target at or before the position takes the restart below.
  if (target > e->position) {
    e->position += skip_decoded(m, e, int(target - e->position), kSkipForwardStep);
    return e->position;
  }
  // The decoder cannot go back: decode again from the start.
  soundDecoderClose(e->decoder);
  // Cleared at once, so that if the rewind fails clear_entry does not close the same decoder
  // again.
  e->decoder = nullptr;
  e->position = 0;
  // The file must be back at its start before a new decoder reads it. On failure the entry stays
  // in use with size 0 and still has to be closed.
  if (m->layer->seek(e->file, 0, 0) != 0 || !open_decoder(m, e, handle)) {
    e->size = 0;
    return -1;
  }
  e->position = skip_decoded(m, e, int(target), kSkipRestartStep);
  return e->position;
}

long audio_module_tell(AudioModule* m, int handle) {
  AudioFileEntry* e = entry_of(m, handle);
  return e == nullptr ? -1 : e->position;
}

long audio_module_size(AudioModule* m, int handle) {
  AudioFileEntry* e = entry_of(m, handle);
  return e == nullptr ? -1 : e->size;
}

// A bad handle gives 0 here, not the -1 of audio_module_read. The entry's position is left alone
// because it counts delivered bytes, not raw ones.
int audio_module_raw_read(AudioModule* m, int handle, void* buffer, unsigned int bytes) {
  AudioFileEntry* e = entry_of(m, handle);
  if (e == nullptr || buffer == nullptr) return 0;
  return int(m->layer->read(e->file, buffer, bytes));
}

// The data-file streams -------------------------------------------------------------

namespace {

void* db_open(const char* name, const char* mode) { return db_fopen(name, mode); }
int db_close(void* file) { return db_fclose(static_cast<XFile*>(file)); }
size_t db_read(void* file, void* buffer, size_t bytes) {
  return db_fread(buffer, 1, bytes, static_cast<XFile*>(file));
}
int db_seek(void* file, long offset, int origin) {
  return db_fseek(static_cast<XFile*>(file), offset, origin);
}
long db_tell(void* file) { return db_ftell(static_cast<XFile*>(file)); }
long db_length(void* file) { return db_filelength(static_cast<XFile*>(file)); }

void db_open_failed(const char* name) {
  debug_printf("AudioOpen: Couldn't open %s for read\n", name);
}

// AudioDecoderRead looks handles up in g_audio, so this layer fits no other module.
const AudioFileLayer kDataFiles = {
    db_open,   db_close,         db_read,        db_seek,          db_tell,
    db_length, AudioDecoderRead, db_open_failed, "..\\int\\audio", "AudioOpen",
};

// Filled in statically, so AudioOpen works before AudioInit; only the sound library's default set
// waits for that call.
AudioModule g_audio = {&kDataFiles, AudioDefaultQueryCompressed, nullptr, 0};

}  // namespace

int AudioDefaultQueryCompressed(char* name, size_t size) { return audio_default_query(name, size); }

void AudioInit(AudioQueryCompressedFunc hook) {
  audio_module_init(&g_audio, &kDataFiles, hook != nullptr ? hook : AudioDefaultQueryCompressed);
  soundSetDefaultFileIO(AudioOpen, AudioClose, AudioRead, AudioWrite, AudioSeek, AudioTell,
                        AudioFileSize);
}

void AudioExit() { audio_module_exit(&g_audio); }

int AudioOpen(const char* name, int flags) { return audio_module_open(&g_audio, name, flags); }
int AudioClose(int handle) { return audio_module_close(&g_audio, handle); }
int AudioRead(int handle, void* buffer, unsigned int bytes) {
  return audio_module_read(&g_audio, handle, buffer, bytes);
}
int AudioWrite(int, const void*, unsigned int) {
  debug_printf("AudioWrite shouldn't be ever called\n");
  return 0;
}
long AudioSeek(int handle, long offset, int origin) {
  return audio_module_seek(&g_audio, handle, offset, origin);
}
long AudioTell(int handle) { return audio_module_tell(&g_audio, handle); }
long AudioFileSize(int handle) { return audio_module_size(&g_audio, handle); }
int AudioDecoderRead(int handle, void* buffer, unsigned int bytes) {
  return audio_module_raw_read(&g_audio, handle, buffer, bytes);
}
