// The compressed-audio decoder: turns the game's compressed sound files into
// 16-bit PCM samples on demand. It knows nothing of files: it pulls raw
// bytes through the read callback given at open.
//
// A file is a 14-byte header, then blocks of C x R values (C = 2^L columns,
// R rows), each value coded per column by one of the packing modes and
// scaled by the block's step; the decoder unpacks a block, runs the inverse
// filter over it in L stages and shifts the values right by L.
#pragma once

#include <cstdint>

struct SoundDecoderStream;

// read(handle, buffer, bytes): the bytes delivered, 0 (or less) at the end
// of the input.
using SoundDecoderReadFunc = int (*)(int handle, void* buffer, unsigned int bytes);

// The largest block a file may declare (C x R values, 4 bytes each): a
// header asking for more is refused at open.
constexpr int64_t kSoundDecoderMaxBlockValues = int64_t{1} << 20;
// The most samples a file may declare: their decoded bytes must fit an int.
constexpr int64_t kSoundDecoderMaxSamples = 0x3fffffff;

// Opens a stream over the callback: the stream, with its channel count,
// sample rate and total samples (all channels together) in the outputs; or
// null with all three 0 when the header is wrong (magic, version, no rows
// for a stream with samples, sizes past the limits above) or memory runs
// out. Any output may be null.
SoundDecoderStream* soundDecoderOpen(SoundDecoderReadFunc read, int handle, int* channels,
                                     int* sample_rate, int* total_samples);
// Fills buffer with up to bytes / 2 samples; the bytes produced. Fewer at
// the end of the stream, or when a block is damaged (a later read goes on
// from where the damaged block stopped).
int soundDecoderRead(SoundDecoderStream* stream, void* buffer, int bytes);
// Frees the stream; null is ignored.
void soundDecoderClose(SoundDecoderStream* stream);

// The number of streams open now (the amplitude area lives while one is).
int soundDecoderOpenCount();
