// What the two sound file stream modules share: the table of open entries
// and the seven operations over it. Each module gives its own file layer.
#pragma once

#include <cstddef>

#include "sound/audio.h"
#include "sound/sounddecoder.h"

// Entry flags.
constexpr int kAudioEntryInUse = 0x1;
constexpr int kAudioEntryCompressed = 0x2;

struct AudioFileEntry {
  int flags;
  void* file;
  SoundDecoderStream* decoder;  // compressed files only
  int size;                     // file length, or decoded bytes (samples x 2)
  int sample_rate;
  int channels;
  int position;  // bytes delivered by reads, or set by a seek
};

// The file layer of a module.
struct AudioFileLayer {
  void* (*open)(const char* name, const char* mode);
  int (*close)(void* file);
  size_t (*read)(void* file, void* buffer, size_t bytes);
  int (*seek)(void* file, long offset, int origin);
  long (*tell)(void* file);
  long (*length)(void* file);
  SoundDecoderReadFunc decoder_read;
  void (*open_failed)(const char* name);  // its log line, or null for none
  const char* source;                     // the module's name for the allocation wrappers
  const char* label;                      // the module's name in log lines
};

struct AudioModule {
  const AudioFileLayer* layer;
  AudioQueryCompressedFunc hook;
  AudioFileEntry* entries;
  int count;
};

void audio_module_init(AudioModule* m, const AudioFileLayer* layer, AudioQueryCompressedFunc hook);
void audio_module_exit(AudioModule* m);
int audio_module_open(AudioModule* m, const char* name, int flags);
int audio_module_close(AudioModule* m, int handle);
int audio_module_read(AudioModule* m, int handle, void* buffer, unsigned int bytes);
long audio_module_seek(AudioModule* m, int handle, long offset, int origin);
long audio_module_tell(AudioModule* m, int handle);
long audio_module_size(AudioModule* m, int handle);
// The decoder's read callback: raw bytes of the entry's file.
int audio_module_raw_read(AudioModule* m, int handle, void* buffer, unsigned int bytes);
// Replaces everything after the last '.' by "raw"; 0 (not compressed).
int audio_default_query(char* name, size_t size);
