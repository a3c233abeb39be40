// The sound-effect cache: the compressed files of the effect list kept in
// memory in a keyed cache (by tag) under a byte budget, and a set of seven
// file callbacks over up to four open effects that hand the sound library
// decoded samples. A read decodes the cached bytes from the file's start.
#pragma once

#include "sound/sound.h"

// The effects open at a time.
constexpr int kSfxcSlots = 4;
// The smallest cache budget sfxc_init takes.
constexpr int kSfxcMinBytes = 0x40000;

// Starts the list of `folder` and the cache over it: 0; -1 for a budget
// below kSfxcMinBytes or a cache that cannot be set up, else the list's
// error. The section "sound" key "debug_sfxc" of the game's configuration
// is the list's debug flag.
int sfxc_init(int cache_size, const char* folder);
// Closes every open effect, frees the cache and the list.
void sfxc_exit();
int sfxc_is_initialized();
// Discards every cached effect that is not open.
void sfxc_flush();

// The file callbacks, in the sound library's order. A handle is a slot
// number 0..3.
// The slot of an effect in the list, or -1 (not listed, outside the
// folder, no slot free, or its file does not read as listed).
int sfxc_cached_open(const char* path, int flags);
int sfxc_cached_close(int handle);
// Decoded bytes delivered, 0 at the end, -1 on failure.
int sfxc_cached_read(int handle, void* buffer, unsigned int bytes);
// -1 always.
int sfxc_cached_write(int handle, const void* buffer, unsigned int bytes);
// origin 0 start, 1 current, 2 end; the position stays within the decoded
// bytes: the new position, or -1 for one before the start.
long sfxc_cached_seek(int handle, long offset, int origin);
long sfxc_cached_tell(int handle);
// The decoded size, 0 for a handle not open.
long sfxc_cached_file_size(int handle);
// The seven as a set.
SoundFileIO sfxc_file_io();

// Marks a slot free without unlocking its effect.
void sfxc_handle_destroy(int handle);
// 1 when open flags ask for none of writing, reading and writing, or text.
int sfxc_mode_is_valid(int flags);
