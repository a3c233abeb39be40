// Sound file streams over plain files of the operating system (music
// folders), otherwise as the data-file streams of audio.h. Names are data
// names ('\' between folders, any letter case); a name that leaves the
// current folder and the search list's folders is refused.
#pragma once

#include "sound/audio.h"

// The built-in hook: the name with "raw" after its last '.', uncompressed.
int AudiofDefaultQueryCompressed(char* name, size_t size);

// As AudioInit: the hook, an empty table, the sound library's default set.
void AudiofInit(AudioQueryCompressedFunc hook);
void AudiofExit();

int AudiofOpen(const char* name, int flags);
int AudiofClose(int handle);
int AudiofRead(int handle, void* buffer, unsigned int bytes);
int AudiofWrite(int handle, const void* buffer, unsigned int bytes);
long AudiofSeek(int handle, long offset, int origin);
long AudiofTell(int handle);
long AudiofFileSize(int handle);
int AudiofDecoderRead(int handle, void* buffer, unsigned int bytes);
