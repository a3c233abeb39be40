// Sound file streams over the data files (folders and .dat archives). When
// the name hook says a file is compressed, reads deliver its decoded 16-bit
// samples and the size is the decoded size, so the sound library sees plain
// PCM bytes. Handles are 1-based; -1 is a failure.
#pragma once

#include <cstddef>

// Open flags the sound library passes (as the standard library numbers them).
constexpr int kAudioOpenWrite = 0x1;
constexpr int kAudioOpenReadWrite = 0x2;
constexpr int kAudioOpenText = 0x100;
constexpr int kAudioOpenBinary = 0x200;

// The name hook: gets a modifiable copy of the name in a buffer of `size`
// bytes (the name and room to change it), may rewrite it there, and
// returns non-zero when the file is compressed.
using AudioQueryCompressedFunc = int (*)(char* name, size_t size);

// The built-in hook: the name with "raw" after its last '.', uncompressed.
int AudioDefaultQueryCompressed(char* name, size_t size);

// Stores the hook (null: the built-in one), starts an empty table and makes
// the seven operations below the sound library's default file set.
void AudioInit(AudioQueryCompressedFunc hook);
// Closes every open file and frees the table.
void AudioExit();

int AudioOpen(const char* name, int flags);
int AudioClose(int handle);
int AudioRead(int handle, void* buffer, unsigned int bytes);
int AudioWrite(int handle, const void* buffer, unsigned int bytes);
// origin 0 start, 1 current, 2 end: the new position, or -1.
long AudioSeek(int handle, long offset, int origin);
long AudioTell(int handle);
long AudioFileSize(int handle);
// The decoder's read callback over the handle's file.
int AudioDecoderRead(int handle, void* buffer, unsigned int bytes);
