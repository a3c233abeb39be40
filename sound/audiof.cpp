/*
 * Binds the shared stream table to files of the operating system through the standard library.
 * Only opening has steps of its own: the name is checked, matched to the letter case on disk and
 * then opened. The rest forwards to the audio_module_ functions with g_audiof, whose handles are
 * numbered apart from those of g_audio, so a handle belongs to the module that gave it.
 */
#include "sound/audiof.h"

#include <cstdio>
#include <string>

#include "files/xfile.h"
#include "platform/debug.h"
#include "sound/audio_internal.h"
#include "sound/sound.h"

namespace {

// The name on disk: the data name confined and found without regard to
// letter case; null when it may not be opened.
void* plain_open(const char* name, const char* mode) {
  if (xfile_name_is_safe(name) == 0) {
    debug_printf("AudiofOpen: %s is outside the game's folders\n", name);
    return nullptr;
  }
  // The path found may be longer than the name, hence the extra room; c_str below ends at the
  // first zero, so the unused tail does no harm.
  std::string disk(std::string(name).size() + 4096, '\0');
  if (xfile_resolve_case(name, disk.data(), disk.size()) < 0) return nullptr;
  return std::fopen(disk.c_str(), mode);
}
int plain_close(void* file) { return std::fclose(static_cast<FILE*>(file)); }
size_t plain_read(void* file, void* buffer, size_t bytes) {
  return std::fread(buffer, 1, bytes, static_cast<FILE*>(file));
}
int plain_seek(void* file, long offset, int origin) {
  return std::fseek(static_cast<FILE*>(file), offset, origin);
}
long plain_tell(void* file) { return std::ftell(static_cast<FILE*>(file)); }
// Measures by going to the end and back, so the stream is left where it was and the first read
// still starts at byte 0. A -1 becomes size 0 in audio_module_open.
long plain_length(void* file) {
  FILE* f = static_cast<FILE*>(file);
  const long at = std::ftell(f);
  if (at < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(f);
  std::fseek(f, at, SEEK_SET);
  return length;
}

// With no open_failed a missing file gives -1 without a log line; plain_open logs only the names
// it refuses.
const AudioFileLayer kPlainFiles = {
    plain_open,   plain_close,       plain_read, plain_seek,        plain_tell,
    plain_length, AudiofDecoderRead, nullptr,    "..\\int\\audiof", "AudiofOpen",
};

AudioModule g_audiof = {&kPlainFiles, AudiofDefaultQueryCompressed, nullptr, 0};

}  // namespace

int AudiofDefaultQueryCompressed(char* name, size_t size) {
  return audio_default_query(name, size);
}

void AudiofInit(AudioQueryCompressedFunc hook) {
  audio_module_init(&g_audiof, &kPlainFiles, hook != nullptr ? hook : AudiofDefaultQueryCompressed);
  // AudioInit sets the same defaults, so the later of the two calls decides which streams the
  // sound library uses.
  soundSetDefaultFileIO(AudiofOpen, AudiofClose, AudiofRead, AudiofWrite, AudiofSeek, AudiofTell,
                        AudiofFileSize);
}

void AudiofExit() { audio_module_exit(&g_audiof); }

int AudiofOpen(const char* name, int flags) { return audio_module_open(&g_audiof, name, flags); }
int AudiofClose(int handle) { return audio_module_close(&g_audiof, handle); }
int AudiofRead(int handle, void* buffer, unsigned int bytes) {
  return audio_module_read(&g_audiof, handle, buffer, bytes);
}
int AudiofWrite(int, const void*, unsigned int) {
  debug_printf("AudiofWrite shouldn't be ever called\n");
  return 0;
}
long AudiofSeek(int handle, long offset, int origin) {
  return audio_module_seek(&g_audiof, handle, offset, origin);
}
long AudiofTell(int handle) { return audio_module_tell(&g_audiof, handle); }
long AudiofFileSize(int handle) { return audio_module_size(&g_audiof, handle); }
int AudiofDecoderRead(int handle, void* buffer, unsigned int bytes) {
  return audio_module_raw_read(&g_audiof, handle, buffer, bytes);
}
