// Art ids and art lists: every picture drawn from the game's content is
// named by a fid. This module reads the eleven art lists, turns fids into
// file names, loads FRM images through the art cache and reads frame sizes,
// offsets and pixels out of a locked image.
//
// fid layout: bits 0-11 the index in the type's list; 12-15 the weapon code
// (critters) or fidget number (heads); 16-23 the animation code (critters)
// or expression code (heads); 24-27 the art type; 28-30 for critter
// animations kept one file per direction, rotation + 1 (.fr0 .. .fr5), else
// 0.
//
// Every lock is paired with one art_unlock through the handle it gave; art
// data is valid only between the two.
#pragma once

#include <cstdint>

#include "world/cache.h"
#include "world/frm.h"

enum ArtType {
  kArtItems = 0,
  kArtCritters = 1,
  kArtScenery = 2,
  kArtWalls = 3,
  kArtTiles = 4,
  kArtMisc = 5,
  kArtInterface = 6,
  kArtInventory = 7,
  kArtHeads = 8,
  kArtBackgrounds = 9,
  kArtSkilldex = 10,
};
constexpr int kArtTypeCount = 11;
// An 8.3 name and its NUL.
constexpr int kArtNameSize = 13;
constexpr int kArtPathSize = 260;

extern int art_male_base;
extern int art_female_base;
extern int art_male_jumpsuit;
extern int art_female_jumpsuit;
extern int art_player_base;
extern char art_language[32];
extern Cache art_cache;

// fid fields.
inline int art_fid_index(int fid) { return fid & 0xFFF; }
inline int art_fid_weapon(int fid) { return (fid >> 12) & 0xF; }
inline int art_fid_anim(int fid) { return (fid >> 16) & 0xFF; }
inline int art_fid_type(int fid) { return (fid >> 24) & 0xF; }
inline int art_fid_rotation(int fid) { return (fid >> 28) & 0x7; }

// Start-up, reset and shutdown. art_init: 0 or -1.
int art_init();
void art_reset();
void art_exit();

// Types and lists.
const char* art_get_type_name(int type);
int art_type_is_hidden(int type);
void art_toggle_type_hidden(int type);
int art_get_count(int type);
// Copies the list entry (at most 12 characters and a NUL). 0, or -1.
int art_get_base_name(int type, int index, char* out);
// Reads a list: names cut at the first blank, comma, semicolon, CR, tab or
// newline, at most 12 characters, kArtNameSize bytes each (internal_malloc).
int art_read_lst(const char* path, char** names, int* count);

// Ids and names.
int art_id(int type, int index, int anim, int weapon, int rotation);
// The file name in a static buffer the next call overwrites; null when the
// fid names no file.
const char* art_get_name(int fid);
int art_get_anim_letters(int anim, int weapon, char* weapon_letter, char* action_letter);
int art_exists(int fid);
int art_fid_valid(int fid);
int art_alias_fid(int fid);
int art_alias_num(int index);
int art_critter_fid_should_run(int fid);
int art_head_fidgets(int fid);

// Locking.
inline Art* art_lock(int fid, CacheEntry** handle) {
  uint8_t* data = nullptr;
  if (handle == nullptr || !cache_lock(&art_cache, fid, &data, handle)) return nullptr;
  return reinterpret_cast<Art*>(data);
}
uint8_t* art_lock_frame_data(int fid, int frame, int direction, CacheEntry** handle);
uint8_t* art_lock_frame_data_size(int fid, CacheEntry** handle, int* width, int* height);
inline int art_unlock(CacheEntry* handle) {
  if (handle == nullptr) return -1;
  return cache_unlock(&art_cache, handle) ? 0 : -1;
}
int art_flush();
int art_discard(int fid);

// Frames of a locked image.
int art_frame_fps(const Art* art);
int art_frame_action_frame(const Art* art);
int art_frame_count(const Art* art);
int art_frame_width(const Art* art, int frame, int direction);
int art_frame_height(const Art* art, int frame, int direction);
int art_frame_width_height(const Art* art, int frame, int direction, int* width, int* height);
int art_frame_offset(const Art* art, int frame, int direction, int* x, int* y);
int art_direction_shift(const Art* art, int direction, int* x, int* y);
uint8_t* art_frame_data(const Art* art, int frame, int direction);
ArtFrame* art_frame_ptr(const Art* art, int frame, int direction);

// Draws frame 0 of direction 0 centred in the box, scaled down to fit.
int art_draw_fitted(int fid, uint8_t* buffer, int width, int height, int pitch);

// The art cache's callbacks.
int art_data_size(int fid, int* size);
int art_data_load(int fid, int* size, uint8_t* data);
void art_data_free(void* data);
